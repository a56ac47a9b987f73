/*
 * Builds short-lived wax lines, runs and glyphs from a column's set text and hands them to the
 * text adornments, which draw into graphics ports. HostDrawSpreadAdornments gathers the columns
 * from the item tree and passes them one by one to HostDrawColumnAdornments. That function cuts
 * the shown lines into runs, asks the Adornments helper which adornments apply to a run and calls
 * Draw on them in priority order. A priority below zero selects the behind port, any other the
 * front port. The wax objects live on the stack and point at one another without owning anything,
 * so they are valid only during the Draw call.
 */
#include "HostTextAdornments.h"

#include "AttributeBossList.h"
#include "HostGraphicsPort.h"
#include "HostLayoutInternal.h"
#include "HostTextSetting.h"
#include "HostUtils.h"
#include "IDrwEvtHandler.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ISession.h"
#include "ITextAdornment.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace HostInternal;

namespace {

// Keeps the text model as a plain pointer without a reference, so a line must not outlive the
// InterfacePtr in HostDrawColumnAdornments that holds the model.
class WaxLine final : public IWaxLine {
public:
    WaxLine(ITextModel* text, PMReal top, PMReal height) : fText(text), fSegment{top, height} {}
    ITextModel* QueryTextModel() const override
    {
        // The caller receives a reference of its own to release; without the AddRef that release
        // would drop one held elsewhere.
        if (fText != nullptr)
            fText->AddRef();
        return fText;
    }
    const PMLineSeg* GetLineSeg() const override { return &fSegment; }

private:
    ITextModel* fText;
    PMLineSeg fSegment;
};

// Holds two parallel vectors with one id and one width per character, so a glyph index counts from
// the run's first character, not from the line's.
class WaxGlyphs final : public IWaxGlyphs {
public:
    int32_t GetGlyphCount() const override { return static_cast<int32_t>(fIds.size()); }
    const int32_t* GetGlyphIDs() const override { return fIds.data(); }
    const PMReal* GetGlyphWidths() const override { return fWidths.data(); }
    PMReal GetTotalWidth() const override { return GetXOffset(static_cast<int32_t>(fWidths.size())); }
    // Adds up the widths in front of the glyph. An index past the end yields the total, and zero
    // or less yields 0: with widths 5, 7 and 4, glyph 2 starts at 12 and glyph 9 gives 16.
    PMReal GetXOffset(int32_t glyph) const override
    {
        PMReal offset = 0;
        for (int32_t i = 0; i < glyph && static_cast<size_t>(i) < fWidths.size(); ++i)
            offset += fWidths[static_cast<size_t>(i)];
        return offset;
    }
    bool GetSegment(PMReal& top, PMReal& bottom) const override
    {
        top = fTop;
        bottom = fTop + fHeight;
        return true;
    }

    std::vector<int32_t> fIds;
    std::vector<PMReal> fWidths;
    PMReal fTop = 0;
    PMReal fHeight = 0;
};

class WaxInlineRun final : public IWaxInlineRun {
public:
    bool IsInlineObject() const override { return true; }
    UIDRef GetInline() const override { return fInline; }
    UIDRef GetInlineContent() const override { return fContent; }

    UIDRef fInline = UIDRef::gNull;
    UIDRef fContent = UIDRef::gNull;
};

class WaxRun final : public IWaxRun {
public:
    PMReal GetXPosition() const override { return fX; }
    int32_t TextIndex() const override { return fIndex; }
    // One id is pushed per character, a carriage return included, so the number of ids is also the
    // number of characters.
    int32_t GetCharCount() const override { return static_cast<int32_t>(fGlyphs.fIds.size()); }
    const IWaxLine* GetWaxLine() const override { return fLine; }
    const IWaxGlyphs* GetGlyphs() const override { return &fGlyphs; }
    // A null reference in fInline marks an ordinary run, which answers with a null pointer.
    const IWaxInlineRun* GetInlineRun() const override { return fInline.GetInline() != UIDRef::gNull ? &fInline : nullptr; }

    PMReal fX = 0;
    int32_t fIndex = 0;
    const WaxLine* fLine = nullptr;
    WaxGlyphs fGlyphs;
    WaxInlineRun fInline;
};

// An adornment to draw on a run, with its priority.
struct Adornment {
    int32_t priority;
    ITextAdornment* text;          // one of the two
    IGlobalTextAdornment* global;
};

// The adornment objects of one column's drawing, made once per class.
class Adornments {
public:
    // Asks the global adornments once whether they are active for the frame, and that answer then
    // holds for the whole column. Without a registry the list stays empty.
    explicit Adornments(const UIDRef& frame)
    {
        InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
        for (int32_t i = 0; registry && i < registry->GetServiceProviderCount(kGlobalTextAdornmentService); ++i) {
            InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kGlobalTextAdornmentService, i));
            InterfacePtr<IGlobalTextAdornment> global(provider.get(), IID_IGLOBALTEXTADORNMENT);
            if (global && global->IsActiveFor(frame))
                fGlobals.push_back(global);
        }
    }

    // The run's adornments, in drawing order.
    std::vector<Adornment> ForRun(const UIDRef& story, int32_t index)
    {
        std::vector<Adornment> found;
        // Without text utilities there are no requests, but the global adornments below are still
        // added.
        for (const TextAdornmentRequest& request : fTextUtils ? fTextUtils->GetRunAdornments(story, index)
                                                              : std::vector<TextAdornmentRequest>()) {
            ITextAdornment* adornment = Of(request.adornment);
            if (adornment != nullptr)
                found.push_back({adornment->GetDrawPriority(), adornment, nullptr});
        }
        for (const auto& global : fGlobals)
            found.push_back({global->GetDrawPriority(), nullptr, global.get()});
        // The sort must be stable so that equal priorities keep the order of insertion, requested
        // adornments before global ones. Requests with priorities 10 and -5 and a global with 10
        // come out as -5, the requested 10, the global 10.
        std::stable_sort(found.begin(), found.end(),
                         [](const Adornment& a, const Adornment& b) { return a.priority < b.priority; });
        return found;
    }

private:
    // Creates the adornment on first use and keeps it for later runs. A null result is kept too,
    // so a class that could not be created is not tried again for this column.
    ITextAdornment* Of(ClassID adornmentClass)
    {
        auto made = fMade.find(adornmentClass);
        if (made == fMade.end())
            made = fMade
                       .emplace(adornmentClass, InterfacePtr<ITextAdornment>(static_cast<ITextAdornment*>(
                                                    CreateObject(adornmentClass, IID_ITEXTADORNMENT))))
                       .first;
        return made->second.get();
    }

    Utils<ITextUtils> fTextUtils;
    std::vector<InterfacePtr<IGlobalTextAdornment>> fGlobals;
    std::map<ClassID, InterfacePtr<ITextAdornment>> fMade;
};

// The text frame a column belongs to (its multi-column item's parent).
UIDRef FrameOf(IDataBase* db, UID column)
{
    // Climbs two parents, and falls back to the column itself when either is missing.
    const UID multiColumn = Parent(db, column);
    const UID frame = multiColumn != kInvalidUID ? Parent(db, multiColumn) : kInvalidUID;
    return UIDRef(db, frame != kInvalidUID ? frame : column);
}

// The inline object anchored at the index, for its run of its own.
bool InlineAt(IDataBase* db, const ITextModel& text, int32_t index, WaxInlineRun& run)
{
    // The placeholder character alone is not enough: the position must also own an item of class
    // kInlineBoss. The run is written only after both tests pass, so a failed probe leaves it
    // null.
    if (text.GetChar(index) != kTextChar_ObjectReplacementCharacter)
        return false;
    const UID owned = text.GetOwnedItemAt(index);
    if (owned == kInvalidUID || db->GetClass(owned) != kInlineBoss)
        return false;
    run.fInline = UIDRef(db, owned);
    const std::vector<UID> content = Children(db, owned);
    // An inline without children still counts as an inline run, with null content.
    run.fContent = content.empty() ? UIDRef::gNull : UIDRef(db, content.front());
    return true;
}

}  // namespace

void HostDrawColumnAdornments(IDataBase* db, UID column, HostGraphicsPort& behind, HostGraphicsPort& front,
                              int32_t flags)
{
    InterfacePtr<ITextFrameColumn> data(db, column, IID_ITEXTFRAMECOLUMN);
    InterfacePtr<ITextModel> text(data ? data->QueryTextModel() : nullptr);
    InterfacePtr<IGeometry> geometry(db, column, IID_IGEOMETRY);
    if (!text || !geometry)
        return;
    InterfacePtr<IAttributeStrand> characters(text->QueryStrand(kCharAttrStrandBoss));
    const UIDRef story = ::GetUIDRef(text);
    const int32_t start = data->TextStart();
    // This copy begins at the column's first character, so it is indexed by story position minus
    // start, while the line's x and width arrays are indexed from line.start.
    const std::wstring shown = text->CopyRange(start, data->TextSpan());
    Adornments adornments(FrameOf(db, column));
    GraphicsData behindData(&behind, false, false);
    GraphicsData frontData(&front, false, false);
    for (const HostSetLine& line : HostSetColumn(db, column)) {
        // The first line that is not shown ends the column; lines after it are not looked at.
        if (!line.shown)
            break;
        const WaxLine waxLine(text.get(), line.top, line.height);
        const int32_t end = line.start + line.count;
        // Cuts the line into runs. For a line covering 10 to 17 in one attribute run with an
        // inline at 14, the runs are 10 to 13, then 14 alone, then 15 to 17.
        for (int32_t s = line.start; s < end;) {
            WaxRun run;
            run.fX = line.x[static_cast<size_t>(s - line.start)];
            run.fIndex = s;
            run.fLine = &waxLine;
            run.fGlyphs.fTop = line.top;
            run.fGlyphs.fHeight = line.height;
            int32_t n = 1;
            if (!InlineAt(db, *text, s, run.fInline)) {
                const int32_t attributeRun = characters ? characters->GetRunLength(s) : end - s;
                // At least 1 keeps the loop advancing, and at most end - s keeps an attribute run
                // that continues on the next line from reading past this line's arrays. The loop
                // condition guarantees that the upper bound is not below 1.
                n = std::clamp(attributeRun, 1, end - s);
                // An inline's anchor starts a run of its own.
                for (int32_t i = s + 1; i < s + n; ++i) {
                    WaxInlineRun probe;
                    if (InlineAt(db, *text, i, probe)) {
                        n = i - s;
                        break;
                    }
                }
            }
            for (int32_t i = s; i < s + n; ++i) {
                const wchar_t c = shown[static_cast<size_t>(i - start)];
                // A carriage return has no glyph to show, so it gets id -1, but it keeps its place
                // and width so that the indices stay aligned.
                run.fGlyphs.fIds.push_back(c == kTextChar_CR ? -1 : static_cast<int32_t>(c));
                run.fGlyphs.fWidths.push_back(line.width[static_cast<size_t>(i - line.start)]);
            }
            // Requests are looked up at the run's first character only and apply to the whole run,
            // which is why a run must not cross an attribute boundary.
            for (const Adornment& adornment : adornments.ForRun(story, s)) {
                GraphicsData* gd = adornment.priority < 0 ? &behindData : &frontData;
                if (adornment.text != nullptr)
                    adornment.text->Draw(gd, flags, &run);
                else
                    adornment.global->Draw(gd, flags, &run);
            }
            s += n;
        }
    }
}

namespace {

// Collects columns depth first. A hidden item returns before its children are visited, so
// everything below it is left out as well.
void SpreadColumns(IDataBase* db, UID item, std::vector<UID>& columns)
{
    InterfacePtr<IItemVisibility> visibility(db, item, IID_IITEMVISIBILITY);
    if (visibility && visibility->IsHidden())
        return;
    if (db->GetClass(item) == kFrameItemBoss)
        columns.push_back(item);
    for (UID child : Children(db, item))
        SpreadColumns(db, child, columns);
    // The item's second text column comes after those of its children, so its adornments are
    // recorded later.
    InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
    if (second && second->GetTextFrameColumnUID() != kInvalidUID)
        columns.push_back(second->GetTextFrameColumnUID());
}

}  // namespace

void HostDrawSpreadAdornments(const UIDRef& spread, HostGraphicsPort& port, int32_t flags)
{
    IDataBase* db = spread.GetDataBase();
    if (db == nullptr)
        return;
    std::vector<UID> columns;
    SpreadColumns(db, spread.GetUID(), columns);
    // Both targets are the same port here, so the adornments end up in one sequence, run after
    // run, with priority deciding the order only inside a run.
    for (UID column : columns)
        HostDrawColumnAdornments(db, column, port, port, flags);
}
