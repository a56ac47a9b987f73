/*
 * Marks the editorial state of text while it is drawn on screen: red brackets around tagged
 * stretches, red pins at insertion points and a colour fill behind untagged text. Each Draw takes
 * one wax run, stops at once on the printing flags, then takes the tags from the story's character
 * attribute strand and the geometry from the run's line and glyphs, and paints into the graphics
 * port. Nothing is kept between calls, so tags and preferences are read afresh. The brackets and
 * pins test their preference in Draw, whereas the fill leaves that test to IsActiveFor.
 */
#include "TwTextAdornments.h"

#include "ArdoLoginData.h"
#include "AttributeBossList.h"
#include "DLDocument.h"
#include "HostGraphicsPort.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDrwEvtHandler.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwUIIDs.h"

#include <algorithm>

namespace {

// Printing, PDF output and the host's second mode without adornments.
bool DrawsNothing(int32_t flags) { return (flags & (kDrawFlagPrinting | kDrawFlagNoAdornments)) != 0; }

ITwDLPreferences* QueryPreferences() { return TwQuerySessionInterface<ITwDLPreferences>(); }

HostGraphicsPort* GraphicsPortOf(GraphicsData* gd) { return gd != nullptr ? gd->GetGraphicsPort() : nullptr; }

// The run's width without a trailing glyph that shows nothing (a return).
PMReal RunWidth(const IWaxGlyphs& glyphs)
{
    // Only the last glyph is looked at: widths of 6, 5 and 4 with a last id of -1 give 15 - 4 =
    // 11. The count test keeps an empty run from reading index -1.
    PMReal width = glyphs.GetTotalWidth();
    const int32_t count = glyphs.GetGlyphCount();
    if (count > 0 && glyphs.GetGlyphIDs()[count - 1] == -1)
        width -= glyphs.GetGlyphWidths()[count - 1];
    return width;
}

// The tag attribute of the character attribute run at the index (a list
// of that one attribute, empty when the run is not tagged), with the
// characters from the index to the run's end.
AttributeBossList TagAt(const IAttributeStrand& strand, int32_t index, int32_t* length = nullptr)
{
    // Reducing the overrides to the tag makes runs that differ only in other character attributes
    // compare as equal, so FindTagRange can join them.
    return strand.GetLocalOverrides(index, length).Select(kTwDLTagAttrBoss);
}

}  // namespace

// ---- Tag brackets ----

void CTwDLTextAdornment::Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run)
{
    if (DrawsNothing(flags) || run == nullptr)
        return;
    InterfacePtr<ITwDLPreferences> preferences(QueryPreferences());
    // Without a preferences interface the brackets are still drawn; the pins and the fill are not.
    if (preferences && !preferences->GetTagHilited())
        return;
    if (run->GetWaxLine() == nullptr)
        return;
    DrawBrackets(gd, *run, IsRangeBoundary(*run, true), IsRangeBoundary(*run, false));
}

bool CTwDLTextAdornment::FindTagRange(const ITextModel& text, int32_t start, int32_t count, Range& range)
{
    InterfacePtr<IAttributeStrand> strand(text.QueryStrand(kCharAttrStrandBoss));
    if (!strand || start < 0 || start >= text.TotalLength())
        return false;
    int32_t length = 0;
    const AttributeBossList tag = TagAt(*strand, start, &length);
    if (tag.IsEmpty())
        return false;
    // The start goes back to the attribute run's start; the end is cut at the shorter of the two
    // runs. For an attribute run from 10 to 30 and a wax run of 5 characters at 15, length is 15
    // and the range becomes 10 to 20.
    const int32_t runStart = strand->GetRunStart(start);
    range = {runStart, start + std::min(count, length)};
    if (runStart > 0 && TagAt(*strand, runStart - 1) == tag)
        range.start = strand->GetRunStart(runStart - 1);
    // Looks one step past the end. In the example, position 20 has the same tag with 10 characters
    // left, so the end moves to 30 and a wax run that stops at 20 gets no closing bracket.
    int32_t next = 0;
    if (range.end < text.TotalLength() && TagAt(*strand, range.end, &next) == tag && next > 0)
        range.end += next;
    return true;
}

bool CTwDLTextAdornment::IsRangeBoundary(const IWaxRun& run, bool atStart)
{
    InterfacePtr<ITextModel> text(run.GetWaxLine() != nullptr ? run.GetWaxLine()->QueryTextModel() : nullptr);
    if (!text)
        return false;
    const int32_t s = run.TextIndex();
    const int32_t n = run.GetCharCount();
    Range range;
    FindTagRange(*text, s, n, range);
    if (atStart)
        return s == range.start;
    return s + n == range.end || s + n == text->TotalLength();
}

void CTwDLTextAdornment::DrawBrackets(GraphicsData* gd, const IWaxRun& run, bool isStart, bool isEnd)
{
    const IWaxLine* line = run.GetWaxLine();
    const PMLineSeg* segment = line != nullptr ? line->GetLineSeg() : nullptr;
    const IWaxGlyphs* glyphs = run.GetGlyphs();
    HostGraphicsPort* port = GraphicsPortOf(gd);
    if (segment == nullptr || glyphs == nullptr || port == nullptr)
        return;
    const PMReal x = run.GetXPosition();
    const PMReal top = segment->top;
    const PMReal height = segment->height;

    // An inline object shows a bar in place of brackets.
    const IWaxInlineRun* inlineRun = run.GetInlineRun();
    // The bar is drawn whatever isStart and isEnd say. If either reference is null, the run goes
    // on to the brackets instead.
    if (inlineRun != nullptr && inlineRun->IsInlineObject() && inlineRun->GetInline() != UIDRef::gNull
        && inlineRun->GetInlineContent() != UIDRef::gNull) {
        port->newpath();
        port->setlinewidth(15.0);
        port->moveto(x, top);
        port->lineto(x, top + 10);
        port->closepath();
        port->setrgbcolor(1, 0, 0);
        port->fill();
        return;
    }
    // A bar of 2 points along the line with arms of 5 points into the text.
    auto bracket = [&](PMReal barLeft, PMReal armFrom, PMReal armTo) {
        port->newpath();
        port->moveto(barLeft, top);
        port->lineto(barLeft + 2, top);
        port->lineto(barLeft + 2, top + height);
        port->lineto(barLeft, top + height);
        port->lineto(barLeft, top);
        port->moveto(armFrom, top);
        port->lineto(armTo, top);
        port->moveto(armFrom, top + height);
        port->lineto(armTo, top + height);
        port->closepath();
        port->setrgbcolor(1, 0, 0);
        port->fill();
    };
    // One run can get both brackets. With x at 100, the opening bar covers 100 to 102 and its arms
    // reach 107.
    if (isStart)
        bracket(x, x + 2, x + 7);
    if (isEnd) {
        // Taking off the bar's 2 points keeps it inside the run: x at 100 and a width of 50 put
        // the bar at 148 to 150, with arms back to 143.
        const PMReal end = x + RunWidth(*glyphs) - 2;
        bracket(end, end, end - 5);
    }
}

// ---- Insertion-point pins ----

void ArdoInsPointAdornment::Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run)
{
    if (DrawsNothing(flags))
        return;
    InterfacePtr<ITwDLPreferences> preferences(QueryPreferences());
    // The glyphs are tested here because DrawPin dereferences them without a check.
    if (!preferences || !preferences->GetShowInsertionPoints() || run == nullptr || run->GetGlyphs() == nullptr)
        return;
    DrawPin(gd, *run);
}

void ArdoInsPointAdornment::DrawPin(GraphicsData* gd, const IWaxRun& run)
{
    const IWaxGlyphs& glyphs = *run.GetGlyphs();
    PMReal top = 0;
    PMReal bottom = 0;
    HostGraphicsPort* port = GraphicsPortOf(gd);
    if (!glyphs.GetSegment(top, bottom) || port == nullptr)
        return;
    // The pin scales with the line. For top 100 and bottom 120, quarter is 5 and half is 2.5: the
    // stem runs from 120 to 105, and the diamond from 105 to 100 is widest at 102.5.
    const PMReal quarter = (bottom - top) * 0.25;
    const PMReal half = quarter * 0.5;
    const PMReal x = glyphs.GetXOffset(0) + run.GetXPosition();
    // A stem from the line's bottom up to a diamond that touches its top.
    auto pin = [&] {
        port->moveto(x, bottom);
        port->lineto(x, top + quarter);
        port->lineto(x - half, top + half);
        port->lineto(x, top);
        port->lineto(x + half, top + half);
        port->lineto(x, top + quarter);
        port->closepath();
    };
    // The save and restore keep the pin's line width and colour from reaching whatever is drawn
    // next.
    port->gsave();
    port->setlinewidth(2.0);
    port->newpath();
    pin();
    port->setrgbcolor(1, 0, 0);
    port->stroke();
    port->setlinewidth(2.0);
    port->newpath();
    pin();
    port->setrgbcolor(1, 0, 0);
    port->fill();
    port->grestore();
}

// ---- Untagged text ----

void ArdoGTAServiceProvider::GetName(PMString* name)
{
    if (name != nullptr)
        *name = PMString("ArdoGTAServiceProvider", PMString::kDontTranslateDuringCall);
}

bool ArdoGlobalTextAdornment::IsActiveFor(const UIDRef& textFrame) const
{
    IDataBase* db = textFrame.GetDataBase();
    if (db == nullptr)
        return false;
    // A database whose root is not a document has no text to mark.
    InterfacePtr<IDocument> document(db, db->GetRootUID(), IID_IDOCUMENT);
    if (!document)
        return false;
    const DLDocument editorial(UIDRef(db, db->GetRootUID()));
    InterfacePtr<ITwDLPreferences> preferences(QueryPreferences());
    return editorial.IsValid() && editorial.GetDocumentType() == 1 && preferences
        && preferences->GetShowUntaggedText();
}

bool ArdoGlobalTextAdornment::IsRunTagged(const IWaxRun& run)
{
    InterfacePtr<ITextModel> text(run.GetWaxLine() != nullptr ? run.GetWaxLine()->QueryTextModel() : nullptr);
    InterfacePtr<IAttributeStrand> strand(text ? text->QueryStrand(kCharAttrStrandBoss) : nullptr);
    // A run whose text cannot be looked up counts as untagged.
    if (!strand || run.TextIndex() < 0 || run.TextIndex() >= text->TotalLength())
        return false;
    InterfacePtr<ITwDLDataTagTextAttr> tag(static_cast<ITwDLDataTagTextAttr*>(
        strand->GetLocalOverrides(run.TextIndex()).QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR)));
    // A tag with object id 0 also counts as untagged, so its text gets the fill.
    return tag && tag->GetObjectId() != 0;
}

void ArdoGlobalTextAdornment::Draw(GraphicsData* gd, int32_t flags, const IWaxRun* run)
{
    if (DrawsNothing(flags) || run == nullptr || IsRunTagged(*run))
        return;
    const IWaxLine* line = run->GetWaxLine();
    const PMLineSeg* segment = line != nullptr ? line->GetLineSeg() : nullptr;
    const IWaxGlyphs* glyphs = run->GetGlyphs();
    HostGraphicsPort* port = GraphicsPortOf(gd);
    if (segment == nullptr || glyphs == nullptr || port == nullptr)
        return;
    const auto colour = static_cast<uint32_t>(ArdoLoginData::GetInstance().GetAdornmentColour());
    // The colour is packed as 0xRRGGBB, and higher bits are ignored: 0xFF8000 gives red 1.0, green
    // 128 / 255 (about 0.5) and blue 0.
    port->setrgbcolor(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
    // From the line's bottom up to its top (a negative height).
    port->rectfill(run->GetXPosition(), segment->Bottom(), RunWidth(*glyphs), segment->top - segment->Bottom());
}

// These ids are the ones the class table in TwUIResources.cpp names; both sides must agree for the
// host to find the class.
CREATE_PMINTERFACE(CTwDLTextAdornment, kCTwDLTextAdornmentImpl.Get());
CREATE_PMINTERFACE(ArdoInsPointAdornment, kArdoInsPointAdornmentImpl.Get());
CREATE_PMINTERFACE(ArdoGTAServiceProvider, kArdoGTAServiceProviderImpl.Get());
CREATE_PMINTERFACE(ArdoGlobalTextAdornment, kArdoGlobalTextAdornmentImpl.Get());
