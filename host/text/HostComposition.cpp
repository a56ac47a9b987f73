// Composition: the lines each frame column shows, broken greedily to the
// column's width with the advance widths of the font manager.

#include "HostFontManager.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr double kDefaultPointSize = 12;

bool EndsLine(wchar_t c) { return c == kTextChar_CR || c == 0x0A; }

// The advance of single characters in the fonts of a story's runs; half an
// em for a run whose font is not installed (and without a font manager).
class CharacterWidths {
public:
    explicit CharacterWidths(IComposeScanner* scanner) : fScanner(scanner) {}
    CharacterWidths(const CharacterWidths&) = delete;
    CharacterWidths& operator=(const CharacterWidths&) = delete;
    ~CharacterWidths()
    {
        for (auto& [key, font] : fFonts) {
            if (font != nullptr)
                font->Release();
        }
    }

    double Width(int32_t index, wchar_t c)
    {
        if (c == 0x00AD || c == 0xFEFF || c == 0x200B || (c < 0x20 && c != 0x09))
            return 0;
        const double size = PointSize(index);
        const HostFont* font = FontAt(index);
        if (font == nullptr)
            return size / 2;
        std::u16string text;
        if (c > 0xFFFF) {
            const char32_t v = static_cast<char32_t>(c) - 0x10000;
            text = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
        } else {
            text = {static_cast<char16_t>(c)};
        }
        return font->GetAdvanceWidth(text, size);
    }

private:
    double PointSize(int32_t index) const
    {
        InterfacePtr<ITextAttrRealNumber> size(static_cast<ITextAttrRealNumber*>(
            fScanner->QueryAttributeAt(index, index + 1, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
        return size && size->Get() > 0 ? static_cast<double>(size->Get()) : kDefaultPointSize;
    }
    const HostFont* FontAt(int32_t index)
    {
        HostFontManager* fonts = HostSessionFontManager();
        if (fonts == nullptr)
            return nullptr;
        InterfacePtr<ITextAttrUID> familyUID(static_cast<ITextAttrUID*>(
            fScanner->QueryAttributeAt(index, index + 1, HostTextAttr::kFontFamily, IID_ITEXTATTRUID)));
        InterfacePtr<ITextAttrString> style(static_cast<ITextAttrString*>(
            fScanner->QueryAttributeAt(index, index + 1, HostTextAttr::kFontStyle, IID_ITEXTATTRSTRING)));
        PMString family;
        if (familyUID) {
            InterfacePtr<IFontFamilyName> name(::GetDataBase(fScanner), familyUID->Get(), IID_IFONTFAMILYNAME);
            if (name)
                family = name->GetFamilyName();
        }
        const PMString styleName = style ? style->Get() : PMString();
        auto key = std::make_pair(family.GetWideString(), styleName.GetWideString());
        auto found = fFonts.find(key);
        if (found != fFonts.end())
            return found->second;
        HostFont* font = family.IsEmpty() ? nullptr : fonts->QueryFont(family, styleName);
        if (font == nullptr)
            font = fonts->QueryDefaultFont();
        fFonts.emplace(std::move(key), font);
        return font;
    }

    IComposeScanner* fScanner;
    std::map<std::pair<std::wstring, std::wstring>, HostFont*> fFonts;
};

class ComposedLinesImpl final : public CPMUnknown<IComposedLines> {
public:
    using CPMUnknown::CPMUnknown;

    std::vector<ComposedLine> GetLines(int32_t start, int32_t end) const override
    {
        std::vector<ComposedLine> lines;
        InterfacePtr<ITextModel> text(this, IID_ITEXTMODEL);
        InterfacePtr<IFrameList> frames(this, IID_IFRAMELIST);
        InterfacePtr<IComposeScanner> scanner(this, IID_ICOMPOSESCANNER);
        if (!text || !frames || !scanner || start >= end)
            return lines;
        CharacterWidths widths(scanner.get());
        for (int32_t i = 0; i < frames->GetFrameCount(); ++i) {
            const int32_t from = frames->GetTextStart(i);
            const int32_t span = frames->GetTextSpan(i);
            if (span <= 0 || from + span <= start || from >= end)
                continue;
            ComposeColumn(*text, widths, frames->GetNthFrameUID(i), from, from + span, start, end, lines);
        }
        return lines;
    }

private:
    // Breaks [from, to) into lines and keeps those that reach into
    // [start, end).
    void ComposeColumn(const ITextModel& text, CharacterWidths& widths, UID column, int32_t from, int32_t to,
                       int32_t start, int32_t end, std::vector<ComposedLine>& lines) const
    {
        const double width = ColumnWidth(column);
        const std::wstring characters = text.CopyRange(from, to - from);
        auto keep = [&](int32_t first, int32_t last, bool hyphenated) {
            if (last < start || first >= end)
                return;
            ComposedLine line{first, last - first + 1, column, hyphenated, 0};
            if (text.GetChar(last) == kTextChar_CR)
                line.breakKind = StartPosition(last);
            lines.push_back(line);
        };
        int32_t lineStart = from;
        double x = 0;
        int32_t breakAfter = -1;  // the last index the line may end at
        bool breakHyphenated = false;
        for (int32_t i = from; i < to; ++i) {
            const wchar_t c = characters[static_cast<size_t>(i - from)];
            if (EndsLine(c)) {
                keep(lineStart, i, false);
                lineStart = i + 1;
                x = 0;
                breakAfter = -1;
                continue;
            }
            const double advance = widths.Width(i, c);
            // Spaces hang past the edge; a break opportunity follows them.
            if (c == L' ' || c == 0x00AD || c == 0x200B) {
                x += advance;
                breakAfter = i;
                breakHyphenated = c == 0x00AD;
                continue;
            }
            if (x + advance > width && i > lineStart) {
                const int32_t last = breakAfter >= lineStart ? breakAfter : i - 1;
                keep(lineStart, last, breakAfter >= lineStart && breakHyphenated);
                lineStart = last + 1;
                breakAfter = -1;
                i = last;  // the next line starts over at lineStart
                x = 0;
                continue;
            }
            x += advance;
            if (c == L'-') {
                breakAfter = i;
                breakHyphenated = false;
            }
        }
        if (lineStart < to)
            keep(lineStart, to - 1, false);
    }

    double ColumnWidth(UID column) const
    {
        InterfacePtr<IGeometry> geometry(::GetDataBase(this), column, IID_IGEOMETRY);
        return geometry ? std::max(0.0, static_cast<double>(geometry->GetPathBoundingBox().Width())) : 0;
    }

    int32_t StartPosition(int32_t index) const
    {
        InterfacePtr<IComposeScanner> scanner(this, IID_ICOMPOSESCANNER);
        InterfacePtr<ITextAttrInt32> start(static_cast<ITextAttrInt32*>(
            scanner ? scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kStartParagraph, IID_ITEXTATTRINT)
                    : nullptr));
        return start ? start->Get() : 0;
    }
};

enum : uint32_t {
    kComposedLinesImpl = 0x7F0AB0,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<ComposedLinesImpl, ImplKind::kPlain>(kComposedLinesImpl, "ComposedLinesImpl"),
};

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {},
        {{kTextStoryBoss, {{IID_ICOMPOSEDLINES, ImplementationID(kComposedLinesImpl)}}}}};
    return resources;
}

}  // namespace

void RegisterHostComposition(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
