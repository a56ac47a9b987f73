/*
 * Breaks a story's text into lines inside a rectangle. Set walks the characters, takes widths from
 * Advance and fonts and sizes from RunAt, and returns lines with positions, heights and a shown
 * flag. The setter caches the current run, the fonts and the widths, so one setter serves one text
 * model. HostSetTable sets table cells this way, HostSetColumn sets a column with its overset
 * lines, and HostFitColumn counts the characters that fit.
 */
#include "HostTextSetting.h"

#include "HostFontManager.h"
#include "HostLayoutInternal.h"
#include "IDrawingData.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextModel.h"

#include <algorithm>
#include <cmath>

using namespace HostInternal;

namespace {

constexpr double kDefaultPointSize = 12;
constexpr double kLeading = 1.2;  // of the point size
constexpr PMReal kEdge = 0.01;    // rounding at the area's edges

bool EndsLine(wchar_t c) { return c == kTextChar_CR || c == 0x0A; }
// A break may follow these; they hang past the line's end.
bool BreaksAfter(wchar_t c) { return c == L' ' || c == 0x00AD || c == 0x200B; }

}  // namespace

// The run of characters one font and size set.
struct HostTextSetter::Run {
    int32_t start = 0;
    int32_t end = 0;
    const HostFont* font = nullptr;
    double size = kDefaultPointSize;
};

// Holds the model by reference without owning it, so the text must outlive the setter.
HostTextSetter::HostTextSetter(const ITextModel& text) : fText(text) {}

// fFonts owns one reference per entry that has a font; the font pointers in the run and in the
// width cache are borrowed from it and end here.
HostTextSetter::~HostTextSetter()
{
    for (auto& [key, font] : fFonts)
        if (font != nullptr)
            font->Release();
}

bool HostTextSetter::Draws(wchar_t c)
{
    return c > 0x20 && c != 0x00AD && c != 0x200B && c != kTextChar_ZeroSpaceNoBreak &&
           c != kTextChar_ObjectReplacementCharacter && c != kTextChar_Table && c != kTextChar_TableContinued;
}

const HostFont* HostTextSetter::FontAt(int32_t index) { return RunAt(index).font; }

double HostTextSetter::SizeAt(int32_t index) { return RunAt(index).size; }

// Caches one run, counted from the index asked for, so an earlier index builds it anew. The
// reference is good only until a call for an index outside the run.
const HostTextSetter::Run& HostTextSetter::RunAt(int32_t index)
{
    if (fRun && index >= fRun->start && index < fRun->end)
        return *fRun;
    fRun = std::make_unique<Run>();
    // A one-character run with default values comes first, so that the early returns below leave a
    // usable run of 12 points without a font.
    fRun->start = index;
    fRun->end = index + 1;
    InterfacePtr<IComposeScanner> scanner(&fText, IID_ICOMPOSESCANNER);
    if (!scanner)
        return *fRun;
    fRun->end = index + std::max(1, scanner->GetRunLength(index));
    InterfacePtr<ITextAttrRealNumber> size(static_cast<ITextAttrRealNumber*>(
        scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
    if (size && size->Get() > 0)
        fRun->size = static_cast<double>(size->Get());
    HostFontManager* fonts = HostSessionFontManager();
    if (fonts == nullptr)
        return *fRun;
    InterfacePtr<ITextAttrUID> familyUID(static_cast<ITextAttrUID*>(
        scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kFontFamily, IID_ITEXTATTRUID)));
    InterfacePtr<ITextAttrString> style(static_cast<ITextAttrString*>(
        scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kFontStyle, IID_ITEXTATTRSTRING)));
    PMString family;
    if (familyUID) {
        InterfacePtr<IFontFamilyName> name(::GetDataBase(&fText), familyUID->Get(), IID_IFONTFAMILYNAME);
        if (name)
            family = name->GetFamilyName();
    }
    const PMString styleName = style ? style->Get() : PMString();
    auto key = std::make_pair(family.GetWideString(), styleName.GetWideString());
    auto found = fFonts.find(key);
    if (found == fFonts.end()) {
        // An empty or unknown family falls back to the default font, and the outcome is stored
        // even if it is null, so each pair is looked up once per setter.
        HostFont* font = family.IsEmpty() ? nullptr : fonts->QueryFont(family, styleName);
        if (font == nullptr)
            font = fonts->QueryDefaultFont();
        found = fFonts.emplace(std::move(key), font).first;
    }
    fRun->font = found->second;
    return *fRun;
}

double HostTextSetter::Advance(int32_t index, wchar_t c)
{
    // Soft hyphens, zero-width characters and controls take no room; a tab passes on and is
    // measured like a letter.
    if (c == 0x00AD || c == 0x200B || c == kTextChar_ZeroSpaceNoBreak || (c < 0x20 && c != 0x09))
        return 0;
    const Run& run = RunAt(index);
    if (c == kTextChar_ObjectReplacementCharacter) {
        // An inline object takes its content's width.
        IDataBase* db = ::GetDataBase(&fText);
        const UID owned = fText.GetOwnedItemAt(index);
        if (owned != kInvalidUID && db->GetClass(owned) == kInlineBoss) {
            const std::vector<UID> content = Children(db, owned);
            InterfacePtr<IGeometry> geometry(db, content.empty() ? kInvalidUID : content.front(), IID_IGEOMETRY);
            return geometry ? std::max(0.0, static_cast<double>(geometry->GetPathBoundingBox().Width())) : 0;
        }
        return 0;
    }
    if (run.font == nullptr)
        return run.size / 2;
    const auto key = std::make_pair(run.font, std::make_pair(run.size, c));
    if (auto found = fAdvances.find(key); found != fAdvances.end())
        return found->second;
    std::u16string text;
    // Only a 32-bit wchar_t gets here. 0x1F600 less 0x10000 is 0xF600, whose upper bits give
    // 0xD83D and lower ten bits 0xDE00.
    if (c > 0xFFFF) {
        const char32_t v = static_cast<char32_t>(c) - 0x10000;
        text = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    } else {
        text = {static_cast<char16_t>(c)};
    }
    const double advance = run.font->GetAdvanceWidth(text, run.size);
    fAdvances.emplace(key, advance);
    return advance;
}

// Lays out [from, to) line by line. With `fitting` it stops at the first line whose baseline falls
// below the area and leaves that line out; otherwise all lines come back, the ones too low with
// shown false.
std::vector<HostSetLine> HostTextSetter::Set(int32_t from, int32_t to, const PMRect& area, bool fitting)
{
    std::vector<HostSetLine> lines;
    if (from >= to)
        return lines;
    const std::wstring characters = fText.CopyRange(from, to - from);
    const auto at = [&](int32_t i) { return characters[static_cast<size_t>(i - from)]; };
    const PMReal width = std::max<PMReal>(0, area.Width());
    PMReal top = area.Top();
    HostSetLine line;
    // Ends the line: its height and baseline from its characters' sizes.
    const auto finish = [&](HostSetLine& done) {
        double size = 0;
        double ascent = 0;
        for (int32_t i = done.start; i < done.start + std::max(1, done.count) && i < to; ++i) {
            const double s = SizeAt(i);
            size = std::max(size, s);
            const HostFont* font = FontAt(i);
            ascent = std::max(ascent, font != nullptr ? font->GetAscent(s) : 0.8 * s);
        }
        if (size <= 0)
            size = kDefaultPointSize;
        done.top = top;
        // The largest size in the line rules: 10 and 20 points together give a height of 24, and
        // the next line starts 24 lower.
        done.height = kLeading * size;
        done.baseline = top + ascent;
        // The baseline decides, not the line's full height, so descenders may hang below the area.
        done.shown = done.baseline <= area.Bottom() + kEdge;
        top += done.height;
        lines.push_back(std::move(done));
    };
    const auto full = [&] { return fitting && !lines.empty() && !lines.back().shown; };
    PMReal x = 0;
    int32_t breakAfter = -1;  // the last index the line may end at
    bool breakHyphenated = false;
    // Starts the next line at the index.
    const auto restart = [&](int32_t start) {
        line = HostSetLine();
        line.start = start;
        x = 0;
        breakAfter = -1;
    };
    restart(from);
    for (int32_t i = from; i < to; ++i) {
        const wchar_t c = at(i);
        if (c == kTextChar_Table || c == kTextChar_TableContinued) {
            // A table stands on a line of its own, so pending characters are closed off first; if
            // they no longer fit, the table is not reached.
            if (line.count > 0) {
                finish(line);
                if (full())
                    break;
            }
            HostSetLine table;
            table.start = i;
            table.count = 1;
            table.table = fText.GetOwnedItemAt(i);
            InterfacePtr<ITableFrame> frame(::GetDataBase(&fText), table.table, IID_ITABLEFRAME);
            const PMRect box = frame ? frame->GetBoundingBox() : PMRect();
            table.x.push_back(area.Left());
            table.width.push_back(box.Width());
            table.top = top;
            table.height = box.Height();
            table.baseline = top + box.Height();
            table.shown = table.baseline <= area.Bottom() + kEdge;
            top += table.height;
            lines.push_back(std::move(table));
            if (full())
                break;
            restart(i + 1);
            continue;
        }
        int32_t next = -1;  // where the next line starts when this one ends here
        if (EndsLine(c)) {
            line.x.push_back(area.Left() + x);
            line.width.push_back(0);
            ++line.count;
            next = i + 1;
        } else if (const double advance = Advance(i, c);
                   !BreaksAfter(c) && x + advance > width + kEdge && i > line.start) {
            // The line ends at the last break that fits, else before this
            // character; what follows starts the next line.
            const int32_t last = breakAfter >= line.start ? breakAfter : i - 1;
            // With characters 10 wide and a width of 40, "ab cd" fails at d (50 > 40); the break
            // after index 2 gives a line of 3, and c is measured again from index 3. With no break
            // the line ends before the character, and the i > line.start test leaves at least one
            // character per line, however narrow the area.
            line.count = last - line.start + 1;
            line.x.resize(static_cast<size_t>(line.count));
            line.width.resize(static_cast<size_t>(line.count));
            line.hyphenated = breakAfter >= line.start && breakHyphenated;
            next = last + 1;
        } else {
            line.x.push_back(area.Left() + x);
            line.width.push_back(advance);
            ++line.count;
            x += advance;
            // Spaces are added even past the edge, and the next character with a width then breaks
            // the line. A hyphen also allows a break but has to fit itself.
            if (BreaksAfter(c) || c == L'-') {
                breakAfter = i;
                breakHyphenated = c == 0x00AD;
            }
            continue;
        }
        finish(line);
        if (full())
            break;
        restart(next);
        // The loop's increment brings i to next; characters past the break are read a second time
        // for the new line.
        i = next - 1;
    }
    // After a stop on a full area the line was already finished but its count is still set, so
    // full() keeps it from being added twice.
    if (line.count > 0 && !full())
        finish(line);
    if (full())
        lines.pop_back();
    return lines;
}

HostSetTable::HostSetTable(IDataBase* db, UID tableFrame, const PMPoint& topLeft)
{
    constexpr double kCellInset = 4;
    InterfacePtr<ITableFrame> frame(db, tableFrame, IID_ITABLEFRAME);
    InterfacePtr<ITableModel> model(frame ? frame->QueryModel() : nullptr);
    InterfacePtr<ITableTextContainer> container(model.get(), IID_ITABLETEXTCONTAINER);
    if (!model || !container)
        return;
    text = static_cast<ITextModel*>(db->Instantiate(model->GetTableTextModelUID(), IID_ITEXTMODEL));
    if (text == nullptr)
        return;
    characters = text->CopyRange(0, text->TotalLength());
    setter = std::make_unique<HostTextSetter>(*text);
    for (const GridAddress& anchor : model->GetCellAnchors()) {
        const PMRect cell = model->GetCellBounds(anchor);
        Cell set{PMRect(topLeft.X() + cell.Left(), topLeft.Y() + cell.Top(), topLeft.X() + cell.Right(),
                        topLeft.Y() + cell.Bottom()),
                 {}};
        int32_t from = 0, to = 0;
        if (container->GetCellTextRange(anchor, from, to) && to > from) {
            // Insets are 4 at the sides, 2 on top and none below. The maximum keeps a narrow cell
            // from turning inside out: at 100 to 106, the right edge would be 102 and becomes 104.
            const PMRect area(set.box.Left() + kCellInset, set.box.Top() + kCellInset / 2,
                              std::max(set.box.Left() + kCellInset, set.box.Right() - kCellInset), set.box.Bottom());
            set.lines = setter->Set(from, to, area, true);
        }
        cells.push_back(std::move(set));
    }
}

HostSetTable::~HostSetTable()
{
    setter.reset();
    if (text != nullptr)
        text->Release();
}

PMRect HostColumnTextArea(IDataBase* db, UID column)
{
    InterfacePtr<IGeometry> geometry(db, column, IID_IGEOMETRY);
    if (!geometry)
        return PMRect();
    PMRect bounds = InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    InterfacePtr<ITextFrameOptions> options(db, Parent(db, column), IID_ITEXTFRAMEOPTIONS);
    if (options) {
        const TextFrameOptions inset = options->Get();
        // Insets larger than the column collapse the area to nothing at the left or top inset
        // rather than giving a negative size.
        bounds = PMRect(bounds.Left() + inset.insetLeft, bounds.Top() + inset.insetTop,
                        std::max(bounds.Left() + inset.insetLeft, bounds.Right() - inset.insetRight),
                        std::max(bounds.Top() + inset.insetTop, bounds.Bottom() - inset.insetBottom));
    }
    return bounds;
}

std::vector<HostSetLine> HostSetColumn(IDataBase* db, UID column)
{
    InterfacePtr<ITextFrameColumn> data(db, column, IID_ITEXTFRAMECOLUMN);
    InterfacePtr<ITextModel> text(data ? data->QueryTextModel() : nullptr);
    if (!text)
        return {};
    const int32_t start = data->TextStart();
    HostTextSetter setter(*text);
    // No fitting here: overset lines are returned too, marked as not shown.
    return setter.Set(start, start + data->TextSpan(), HostColumnTextArea(db, column));
}

int32_t HostFitColumn(IDataBase* db, UID column, const ITextModel& text, int32_t from, int32_t to)
{
    HostTextSetter setter(text);
    const std::vector<HostSetLine> lines = setter.Set(from, to, HostColumnTextArea(db, column), true);
    // Counts up to the end of the last fitting line: from 200, a last line at 240 with 12
    // characters gives 52. Nothing fitting gives 0.
    return lines.empty() ? 0 : lines.back().start + lines.back().count - from;
}
