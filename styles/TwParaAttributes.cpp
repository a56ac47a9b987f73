/*
 * Converts paragraph formatting between host text attributes and text values, most of them fields
 * joined by colons. Each Write reads the attributes at a text index, builds fCurrentValue and
 * passes on to TwAttributes::Write; each Apply goes the other way, splitting the taken value and
 * adding new attributes to the given list. Values that are a plain run of typed fields are
 * described by tables and served by TwCompositeAttr, while lists, rules and tab stops have layouts
 * of their own. Fields are known by position, so a Write and its Apply have to change together.
 */
#include "TwParaAttributes.h"

#include "ArdoLoginData.h"

#include "IStyles.h"
#include "TwAttrValues.h"
#include "TwFileUtils.h"
#include "TwStyle.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <iterator>

XERCES_CPP_NAMESPACE_USE

namespace TwParaRows {
const TwSimpleAttrRow kAlign{L"PALIGN", 7038, TwGrammar::kWords,
                             {L"left", L"center", L"right", L"justified", L"justified left", L"justified center",
                              L"justified right"},
                             L"default", 7};
const TwSimpleAttrRow kLeftIndent{L"PLINDENT", 6934, TwGrammar::kReal};
const TwSimpleAttrRow kRightIndent{L"PRINDENT", 6935, TwGrammar::kReal};
const TwSimpleAttrRow kFirstLineIndent{L"PFLINDENT", 6936, TwGrammar::kReal};
const TwSimpleAttrRow kLastLineIndent{L"PLLINDENT", 7013, TwGrammar::kReal};
const TwSimpleAttrRow kSpaceAfter{L"PSAFTER", 6951, TwGrammar::kReal};
const TwSimpleAttrRow kSpaceBefore{L"PSBEFORE", 6950, TwGrammar::kReal};
const TwSimpleAttrRow kDropCapChars{L"PDCCHARS", 6925, TwGrammar::kInt16};
const TwSimpleAttrRow kDropCapLines{L"PDCLINES", 6926, TwGrammar::kInt16};
// Grid mode 1 (all lines) is "on"; any other mode "off".
const TwSimpleAttrRow kAlignToGrid{L"PALIGNBLINE", 16998, TwGrammar::kWords, {L"off", L"on"}, L"off", 0};
const TwSimpleAttrRow kAlignFirstLine{L"PALIGNOFL", 16997, TwGrammar::kWriteOnly};
const TwSimpleAttrRow kBalance{L"PBLINE", 7027, TwGrammar::kBalance};
}  // namespace TwParaRows

namespace {

using K = TwFieldKind;

// Where a Write and an Apply deal with the same list or tab attribute, both go through the same
// constant here, so that what is read and what is set cannot drift apart.
constexpr ClassID kListTypeClass{107521};
constexpr ClassID kBulletCharClass{107526};
constexpr ClassID kBulletCharStyleClass{107551};
constexpr ClassID kBulletFontStyleClass{107540};
constexpr ClassID kBulletFontClass{107539};
constexpr ClassID kTextAfterClass{107556};
constexpr ClassID kListLevelClass{107544};
constexpr ClassID kNumberFormatClass{107531};
constexpr ClassID kNumberExpressionClass{107555};
constexpr ClassID kNumberCharStyleClass{107552};
constexpr ClassID kContinueClass{107545};
constexpr ClassID kStartAtClass{107527};
constexpr ClassID kRestartClass{107549};
constexpr ClassID kRestartPolicyClass{107550};
constexpr ClassID kListAlignmentClass{107554};
constexpr ClassID kTabsClass{6953};

// The casts are unchecked: they hold only for an attribute that was queried with the interface
// FieldInterface gives for the same kind. A new kind needs its case in both functions and in
// NewFieldAttribute.
std::wstring FieldValue(const TwCompositeField& field, IPMUnknown* attribute)
{
    switch (field.kind) {
    case K::kReal:
        return TwRealText(static_cast<ITextAttrRealNumber*>(attribute)->Get());
    case K::kPercent:
        // The host holds a fraction and the text a percentage, so 0.8 goes out as 80;
        // NewFieldAttribute divides by 100 on the way back.
        return TwRealText(static_cast<ITextAttrRealNumber*>(attribute)->Get() * 100);
    case K::kInt:
        return TwIntText(static_cast<ITextAttrInt32*>(attribute)->Get());
    case K::kInt16:
        return TwIntText(static_cast<ITextAttrInt16*>(attribute)->Get());
    case K::kFlag:
        return static_cast<ITextAttrBoolean*>(attribute)->Get() ? L"1" : L"0";
    case K::kFlagNotSet:
        return static_cast<ITextAttrBoolean*>(attribute)->Get() ? L"0" : L"1";
    }
    return {};
}

PMIID FieldInterface(TwFieldKind kind)
{
    switch (kind) {
    case K::kInt:
        return IID_ITEXTATTRINT;
    case K::kInt16:
        return IID_ITEXTATTRINT16;
    case K::kFlag:
    case K::kFlagNotSet:
        return IID_ITEXTATTRBOOL;
    // Covers kReal and kPercent, which differ only in the text. A new kind that is not a real
    // number must get its own case, or it would be queried through the wrong interface.
    default:
        return IID_ITEXTATTRREAL;
    }
}

// Hands over a new attribute that the caller has to own; TwCompositeAttr::Apply puts it into an
// InterfacePtr at once. A kind without a case gives nullptr, which ends the loop there.
IPMUnknown* NewFieldAttribute(const TwCompositeField& field, const std::wstring& text)
{
    const ClassID hostClass(field.hostClass);
    switch (field.kind) {
    case K::kReal:
        return HostNewRealAttribute(hostClass, TwReadReal(text));
    case K::kPercent:
        return HostNewRealAttribute(hostClass, TwReadReal(text) / 100);
    case K::kInt:
        return HostNewIntAttribute(hostClass, TwReadInt(text));
    case K::kInt16:
        // The number is cut to 16 bits without a range check, so a field of 70000 would become
        // 70000 - 65536 = 4464.
        return HostNewInt16Attribute(hostClass, static_cast<int16_t>(TwReadInt(text)));
    case K::kFlag:
    case K::kFlagNotSet:
        return HostNewBoolAttribute(hostClass, static_cast<int16_t>(TwReadInt(text)) != 0);
    }
    return nullptr;
}

// The name of the object through the interface; false when it has none.
template <class T>
bool NameOf(IDataBase* db, UID uid, PMIID iid, std::wstring& name)
{
    InterfacePtr<T> object(db, uid, iid);
    if (!object)
        return false;
    // The branch not chosen is discarded at compile time, which lets one template serve two
    // interfaces whose name getters differ.
    if constexpr (std::is_same_v<T, IStyleInfo>)
        name = object->GetName().GetWideString();
    else
        name = object->GetFamilyName().GetWideString();
    return true;
}

// "-1::" for none, else the id, ":", the name and ":"; false when the
// object cannot be had.
bool AppendIdAndName(std::wstring& value, IDataBase* db, UID uid, bool style)
{
    if (uid == kInvalidUID) {
        value += L"-1::";
        return true;
    }
    // The name is fetched before anything is appended, so on failure the value is left as it was.
    // An object with id 45 and the name Sans adds "45:Sans:".
    std::wstring name;
    if (!(style ? NameOf<IStyleInfo>(db, uid, IID_ISTYLEINFO, name)
                : NameOf<IFontFamilyName>(db, uid, IID_IFONTFAMILYNAME, name)))
        return false;
    value += TwIntText(static_cast<int32_t>(uid.Get())) + L":" + name + L":";
    return true;
}

// Gives nullptr outside 0 to 2. The callers then leave the whole field out instead of writing it
// empty, which is why the readers below must test whether a letter is there.
const wchar_t* AlignmentLetter(int32_t alignment)
{
    static const wchar_t* const letters[] = {L"L", L"C", L"R"};
    return alignment >= 0 && alignment < 3 ? letters[alignment] : nullptr;
}

// Whatever is neither C nor R counts as 0, the number of L.
int32_t AlignmentOfLetter(const std::wstring& letter)
{
    return letter == L"C" ? 1 : letter == L"R" ? 2 : 0;
}

// A format class that is not in the table gives an empty code, so the field keeps its place in the
// value. The code is only written: Apply skips it and uses the number in front of it.
const wchar_t* FormatCode(int32_t formatClass)
{
    struct Code {
        int32_t formatClass;
        const wchar_t* code;
    };
    static const Code codes[] = {{107634, L"K"},  {107635, L"DZ"}, {107636, L"TZ"}, {107637, L"KM"},
                                 {107638, L"KT"}, {107639, L"A"},  {107640, L"RU"}, {107641, L"RL"},
                                 {107642, L"LU"}, {107643, L"LL"}, {107671, L"SZ"}};
    for (const Code& c : codes) {
        if (c.formatClass == formatClass)
            return c.code;
    }
    return L"";
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && TwEqualsNoCase(text.substr(0, prefix.size()), prefix, std::locale());
}

// The paragraph style of the document with that name (any case) and list
// level (none counting as 1); kInvalidUID when none.
UID FindListParaStyle(const UIDRef& document, const std::wstring& name, int32_t level)
{
    InterfacePtr<IStyleNameTable> styles(document, IID_IPARASTYLENAMETABLE);
    if (!styles)
        return kInvalidUID;
    IDataBase* db = document.GetDataBase();
    // The first match in the order of the table wins. Name and level must both agree, so a style
    // with the right name but another level is passed over, and a style that lacks one of the two
    // interfaces is skipped without ending the search.
    for (UID style : styles->GetStyles()) {
        InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
        InterfacePtr<ITextAttributes> attributes(db, style, IID_ITEXTATTRIBUTES);
        if (!info || !attributes || !TwEqualsNoCase(info->GetName().GetWideString(), name, std::locale()))
            continue;
        InterfacePtr<ITextAttrInt16> styleLevel(static_cast<ITextAttrInt16*>(
            attributes->GetAttributes().QueryByClassID(kListLevelClass, IID_ITEXTATTRINT16)));
        if ((styleLevel ? styleLevel->Get() : 1) == level)
            return style;
    }
    return kInvalidUID;
}

}  // namespace

// Nothing is kept here between calls: both names are asked for again each time a list value is
// written or applied.
TwListStyleNames TwGetListStyleNames()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    return {login.GetServerPref60(), login.GetServerPref62()};
}

// Cuts from the end of numberText as many characters as there are visible ones among the first
// count characters of the story. With "3.abc", a count of 4 and one invisible character among
// those four, n is 3 and 5 - 3 = 2 characters stay: "3.". A count of zero or less keeps the whole
// text, and a count beyond its length gives an empty one.
std::wstring TwListNumberField(const std::wstring& numberText, int32_t count, const std::wstring& storyText)
{
    auto invisible = [](wchar_t c) {
        // Widened to an unsigned 32-bit number first, so the range tests below work the same
        // whatever the size and sign of wchar_t on the platform.
        const uint32_t u = static_cast<uint32_t>(c);
        return u == 0x3 || u == 0x4 || u == 0x5 || u == 0x7 || u == 0xA || u == 0xD || (u >= 0x16 && u <= 0x1A) ||
               u == 0xAD || (u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202E) || u == 0x2063 ||
               (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF || (u >= 0xFFFC && u <= 0xFFFF);
    };
    int32_t n = std::max(0, count);
    for (size_t i = 0; i < storyText.size() && static_cast<int32_t>(i) < count; ++i) {
        if (invisible(storyText[i]))
            n = std::max(0, n - 1);
    }
    const int32_t keep = std::max(0, static_cast<int32_t>(numberText.size()) - n);
    return numberText.substr(0, static_cast<size_t>(keep));
}

// ---- Composite values ----

TwPHyphenAttr::TwPHyphenAttr(TwStyle* style)
    : TwCompositeAttr(style, L"PHYPHEN",
                      {{6943, K::kInt}, {6947, K::kInt16}, {6944, K::kInt16}, {6945, K::kInt16}, {6932, K::kInt16},
                       {6949, K::kReal}, {6946, K::kFlag}, {7016, K::kFlagNotSet}, {7045, K::kFlagNotSet}})
{
}

// The order of the pairs is the order of the fields in the text, so a pair inserted in the middle
// would shift the meaning of values already stored. Here ten percentages come first and a plain
// integer last.
TwPJustifyAttr::TwPJustifyAttr(TwStyle* style)
    : TwCompositeAttr(style, L"PJUSTIFY",
                      {{6959, K::kPercent}, {6957, K::kPercent}, {6958, K::kPercent}, {6962, K::kPercent},
                       {6960, K::kPercent}, {6961, K::kPercent}, {6965, K::kPercent}, {6963, K::kPercent},
                       {6964, K::kPercent}, {6938, K::kPercent}, {7019, K::kInt}})
{
}

TwPKOptionsAttr::TwPKOptionsAttr(TwStyle* style)
    : TwCompositeAttr(style, L"PKOPTIONS",
                      {{6969, K::kInt16}, {6970, K::kInt16}, {6971, K::kInt16}, {6968, K::kFlag}, {6967, K::kInt},
                       {6976, K::kFlag}})
{
}

TwPSpanColumnAttr::TwPSpanColumnAttr(TwStyle* style)
    : TwCompositeAttr(style, L"SPANCOL",
                      {{7101, K::kInt16}, {7102, K::kInt16}, {7107, K::kReal}, {7108, K::kReal}, {7103, K::kReal},
                       {7104, K::kReal}})
{
}

// All or nothing: the value holds every field of the table or is empty.
bool TwCompositeAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    std::wstring value;
    for (const TwCompositeField& field : fFields) {
        InterfacePtr<IPMUnknown> attribute(
            QueryRunAttribute(textIndex, ClassID(field.hostClass), FieldInterface(field.kind)));
        // The fields carry no names, so leaving one out would move the later ones into the wrong
        // places. A single missing attribute therefore empties the value, including the fields
        // already collected.
        if (!attribute) {
            value.clear();
            break;
        }
        value += (value.empty() ? L"" : L":") + FieldValue(field, attribute.get());
    }
    fCurrentValue = value;
    return TwAttributes::Write(textIndex, document, element);
}

// Walks the table and the text side by side. A value with fewer fields than the table is accepted:
// the leading attributes are added and the others are left out of the list.
bool TwCompositeAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    TwFieldReader fields(TwSplitFields(GetValue()));
    for (const TwCompositeField& field : fFields) {
        if (!fields.HasNext())
            break;
        InterfacePtr<IPMUnknown> attribute(NewFieldAttribute(field, fields.Next()));
        if (!attribute)
            break;
        list->ApplyAttribute(attribute.get());
    }
    // Tells that a value was taken, not that every field reached the list; an early end of the
    // loop gives the same result.
    return IsSet();
}

// ---- Border colour and style name ----

bool TwPBoderColorAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrBoolean> border(QueryRunValue<ITextAttrBoolean>(textIndex, HostTextAttr::kParagraphBorder));
    InterfacePtr<ITextAttrUID> color(QueryRunValue<ITextAttrUID>(textIndex, HostTextAttr::kParagraphBorderColor));
    // The colour counts only while the border itself is on. With the border off, or without a
    // valid colour, the value stays empty even if a colour attribute is present.
    if (border && border->Get() && color && color->Get() != kInvalidUID)
        fCurrentValue = ColorName(color->Get());
    return TwAttributes::Write(textIndex, document, element);
}

bool TwPStyleNameAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    ITextModel* story = GetHostObject();
    // The name comes from the style the paragraph strand reports at this index, not from a run
    // attribute as with the other values. Without a story, a strand or style information the value
    // stays empty.
    InterfacePtr<IAttributeStrand> strand(story != nullptr ? story->QueryStrand(kParaAttrStrandBoss) : nullptr);
    if (strand) {
        InterfacePtr<IStyleInfo> info(::GetDataBase(story), strand->GetStyleUID(textIndex), IID_ISTYLEINFO);
        if (info)
            fCurrentValue = info->GetName().GetWideString();
    }
    return TwAttributes::Write(textIndex, document, element);
}

// ---- Bullets and numbering ----

bool TwPBNAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    ITextModel* story = GetHostObject();
    InterfacePtr<ITextAttrInt32> listType(QueryRunValue<ITextAttrInt32>(textIndex, kListTypeClass));
    // Without a list type there is nothing to describe, and an empty value is passed on. That
    // differs from type 0, which is written as "none".
    if (!listType || story == nullptr)
        return TwAttributes::Write(textIndex, document, element);
    IDataBase* db = ::GetDataBase(story);
    auto intValue = [&](ClassID c, int32_t fallback) {
        InterfacePtr<ITextAttrInt32> v(QueryRunValue<ITextAttrInt32>(textIndex, c));
        return v ? v->Get() : fallback;
    };
    // A missing attribute gives kInvalidUID, which AppendIdAndName writes as "-1::", so it reads
    // the same as an attribute that names no object.
    auto uidValue = [&](ClassID c) {
        InterfacePtr<ITextAttrUID> v(QueryRunValue<ITextAttrUID>(textIndex, c));
        return v ? v->Get() : kInvalidUID;
    };
    // The found flag separates an attribute that is missing from one that holds an empty string;
    // the returned text is empty in both cases. The onOff helper uses it in the same way, since a
    // missing flag also gives "OFF:".
    auto textValue = [&](ClassID c, bool& found) {
        InterfacePtr<ITextAttrString> v(QueryRunValue<ITextAttrString>(textIndex, c));
        found = bool(v);
        return v ? v->Get().GetWideString() : std::wstring();
    };
    auto onOff = [&](ClassID c, bool& found) {
        InterfacePtr<ITextAttrBoolean> v(QueryRunValue<ITextAttrBoolean>(textIndex, c));
        found = bool(v);
        return std::wstring(v && v->Get() ? L"ON:" : L"OFF:");
    };
    const int32_t type = listType->Get();
    // The fields are gathered here and join fCurrentValue only once all required ones were read.
    // If a step breaks off, the value is just "B:" or "N:", never a half-filled list whose fields
    // could be mistaken for others.
    std::wstring part;
    bool complete = false;
    if (type == 0) {
        fCurrentValue = L"none";
    } else if (type == 1) {
        fCurrentValue = L"B:";
        // The loop runs once; it is there so that a break can leave the chain of steps from any
        // point without setting complete.
        do {
            if (const wchar_t* letter = AlignmentLetter(intValue(kListAlignmentClass, 0)))
                part += std::wstring(letter) + L":";
            InterfacePtr<ITextAttrPair> bullet(QueryRunValue<ITextAttrPair>(textIndex, kBulletCharClass));
            // Without a bullet attribute kind and code are both 0, which is written as "U:0:".
            const int32_t kind = bullet ? bullet->GetFirst() : 0;
            const int32_t code = bullet ? bullet->GetSecond() : 0;
            if (kind == 0 || kind == 1) {
                part += std::wstring(kind == 0 ? L"U:" : L"F:") + TwIntText(code) + L":";
            } else if (kind == 2) {
                // A glyph of the bullet's font; without the font nothing
                // follows the kind. The stand-in host holds the glyph number
                // as the bullet's code.
                part += L"G:";
                InterfacePtr<IFontFamilyName> font(db, uidValue(kBulletFontClass), IID_IFONTFAMILYNAME);
                if (font)
                    part += TwIntText(code) + L":";
            }
            if (!AppendIdAndName(part, db, uidValue(kBulletCharStyleClass), true))
                break;
            bool found = false;
            // A missing font style is tolerated and leaves an empty field. The flag is not tested
            // until the text after has overwritten it.
            part += textValue(kBulletFontStyleClass, found) + L":";
            if (!AppendIdAndName(part, db, uidValue(kBulletFontClass), false))
                break;
            const std::wstring after = textValue(kTextAfterClass, found);
            if (!found)
                break;
            // Last and without a closing colon, so it may hold colons itself. Alignment 0, kind 0
            // with code 8226, no character style, font style Regular, font 45 named Sans and the
            // text x give "B:L:U:8226:-1::Regular:45:Sans:x".
            part += after;
            complete = true;
        } while (false);
    } else if (type == 2) {
        fCurrentValue = L"N:";
        do {
            InterfacePtr<ITextAttrInt16> level(QueryRunValue<ITextAttrInt16>(textIndex, kListLevelClass));
            // The level is required, unlike the format, the alignment and the start number, which
            // fall back to 0, 0 and 1.
            if (!level)
                break;
            part += TwIntText(level->Get()) + L":";
            const int32_t format = intValue(kNumberFormatClass, 0);
            part += TwIntText(format) + L":" + FormatCode(format) + L":";
            bool found = false;
            const std::wstring expression = textValue(kNumberExpressionClass, found);
            if (!found)
                break;
            part += expression + L":";
            if (const wchar_t* letter = AlignmentLetter(intValue(kListAlignmentClass, 0)))
                part += std::wstring(letter) + L":";
            if (!AppendIdAndName(part, db, uidValue(kNumberCharStyleClass), true))
                break;
            part += onOff(kContinueClass, found);
            if (!found)
                break;
            part += TwIntText(intValue(kStartAtClass, 1)) + L":";
            part += onOff(kRestartClass, found);
            // The number of the policy is not written; the attribute only has to be present for
            // the value to count as complete.
            InterfacePtr<ITextAttrInt32> policy(QueryRunValue<ITextAttrInt32>(textIndex, kRestartPolicyClass));
            InterfacePtr<IAttributeStrand> strand(story->QueryStrand(kParaAttrStrandBoss));
            std::wstring styleName;
            if (!found || !policy || !strand ||
                !NameOf<IStyleInfo>(db, strand->GetStyleUID(textIndex), IID_ISTYLEINFO, styleName))
                break;
            // An empty preference name begins every style name.
            const TwListStyleNames names = TwGetListStyleNames();
            // The numbered name is tested first, so it wins when a style name begins with both.
            if (StartsWithNoCase(styleName, names.numbered))
                part += L"N:";
            else if (StartsWithNoCase(styleName, names.bulleted))
                part += L"B:";
            else
                part += L":";
            // The stand-in host composes no list numbers: the number text
            // is empty.
            part += TwListNumberField(std::wstring(), 0, std::wstring()) + L":";
            // Level 1, format 107639, expression "^#.", alignment 0, no character style, continue
            // on, start at 1, restart off and a style name that begins with the numbered one give
            // "N:1:107639:A:^#.:L:-1::ON:1:OFF:N::".
            complete = true;
        } while (false);
    }
    if (complete)
        fCurrentValue += part;
    return TwAttributes::Write(textIndex, document, element);
}

namespace {

bool IsAlignmentLetter(const std::wstring& field) { return field == L"L" || field == L"C" || field == L"R"; }

// The fields from `from` on, joined again: the last field of a value may
// hold ":".
std::wstring Rest(const std::vector<std::wstring>& fields, size_t from)
{
    std::wstring rest;
    for (size_t i = from; i < fields.size(); ++i)
        rest += (i > from ? L":" : L"") + fields[i];
    return rest;
}

// A list value in the order it is read, whichever form it came in: the
// form written here (an alignment letter, a name after each id, every field
// in its place) or the short form (no alignment, no names, empty fields
// dropped). Missing trailing fields are left out.
struct ListFields {
    std::wstring alignment;           // the letter, empty when none
    std::vector<std::wstring> fields; // bullets: kind, code, character style id, font style, font id, text after;
                                      // numbering: level, format, its code, expression, alignment, character
                                      // style id, continue, start at, restart, list style letter
};

// Brings both forms of a bullet value to one list of fields, so that Apply needs a single order.
// The caller must have seen "B" as the first field that is not empty.
ListFields ReadBulletFields(const std::wstring& value)
{
    const std::vector<std::wstring> placed = TwSplitAllFields(value);
    ListFields read;
    const bool aligned = placed.size() > 1 && IsAlignmentLetter(placed[1]);
    // Eight places are the least a complete written value has without its alignment letter, as in
    // "B:G:-1::Regular:-1::x", a glyph bullet without a font. Fewer places and no letter therefore
    // mean the short form.
    if (!aligned && placed.size() < 8) {
        const std::vector<std::wstring> fields = TwSplitFields(value);
        // The leading "B" is dropped and at most six fields are taken. Starting at begin() + 1 is
        // valid only because the caller found that first field, so the list is not empty.
        read.fields.assign(fields.begin() + 1, fields.begin() + std::min<size_t>(fields.size(), 7));
        return read;
    }
    size_t at = 1;
    if (aligned)
        read.alignment = placed[at++];
    if (at >= placed.size())
        return read;
    const std::wstring& kind = placed[at++];
    read.fields.push_back(kind);
    // A glyph bullet without its font has no code: the font's id is then
    // "-1" and its name empty where the code's layout has the font style
    // and the font's id.
    const bool noCode = kind == L"G" && at + 4 < placed.size() && placed[at + 3] == L"-1" && placed[at + 4].empty();
    // The 0 fills the place of the code so that the later fields stand where Apply expects them.
    // In "B:G:-1::Regular:-1::x" the place after the kind is 2, place 5 is "-1" and place 6 is
    // empty, so the result is G, 0, -1, Regular, -1, x.
    if (noCode)
        read.fields.push_back(L"0");
    // Code, character style id and its name, font style, font id and its
    // name, then the text after (the rest).
    enum Step { kTake, kSkip };
    static const Step withCode[] = {kTake, kTake, kSkip, kTake, kTake, kSkip};
    // Step and place advance together. When the code is absent the steps start at 1, since its
    // place does not exist in the text. The skipped places are the names, which only accompany
    // their ids: Apply finds styles and fonts by id.
    for (size_t i = noCode ? 1 : 0; i < std::size(withCode) && at < placed.size(); ++i, ++at) {
        if (withCode[i] == kTake)
            read.fields.push_back(placed[at]);
    }
    // Whatever is left belongs to the text after, so a text such as "a:b" comes back whole and not
    // cut at its colon.
    if (at < placed.size())
        read.fields.push_back(Rest(placed, at));
    return read;
}

// The counterpart of ReadBulletFields for numbering: the result has the order Apply reads, with
// the name of the character style and the number text dropped.
ListFields ReadNumberingFields(const std::wstring& value)
{
    const std::vector<std::wstring> placed = TwSplitAllFields(value);
    ListFields read;
    // Thirteen places cover every index used below, the highest being 6 + 5 = 11 when the
    // alignment letter is present. This check has to stay in front of the direct indexing.
    if (placed.size() < 13) {
        const std::vector<std::wstring> fields = TwSplitFields(value);
        // As with the bullets, the leading "N" is dropped, here with at most ten fields after it,
        // and the caller's test guarantees that it exists.
        read.fields.assign(fields.begin() + 1, fields.begin() + std::min<size_t>(fields.size(), 11));
        return read;
    }
    // Level, format, its code, expression, alignment (its letter may be
    // missing), character style id and name, continue, start at, restart,
    // list style letter, number text.
    const bool aligned = IsAlignmentLetter(placed[5]);
    // The place of the character style id; its name follows at + 1 and is passed over. In
    // "N:1:107639:A:^#.:L:-1::ON:1:OFF:N::" it is 6, so ON, 1, OFF and N are found at places 8 to
    // 11.
    const size_t at = aligned ? 6 : 5;
    read.alignment = aligned ? placed[5] : std::wstring();
    // The alignment entry is put in even when it is empty, because Apply skips one field at that
    // position and takes the letter from read.alignment.
    read.fields = {placed[1], placed[2], placed[3], placed[4], read.alignment, placed[at],
                   placed[at + 2], placed[at + 3], placed[at + 4], placed[at + 5]};
    return read;
}

}  // namespace

// Adds the attributes one by one in the order of the fields and stops at the first that is missing
// or cannot be made. What was added before that point stays in the list.
bool TwPBNAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    AttributeBossList& out = *list;
    const std::vector<std::wstring> dropped = TwSplitFields(GetValue());
    const std::wstring first = dropped.empty() ? std::wstring() : dropped[0];
    // Stays 0 for a value that begins with neither "B" nor "N", so such a value, "none" among
    // them, sets the list type to no list.
    int32_t listType = 0;
    // Takes over the new attribute it is given and releases it on return. The false result for a
    // null attribute is what breaks the chains below.
    auto add = [&](IPMUnknown* attribute) {
        InterfacePtr<IPMUnknown> held(attribute);
        if (!held)
            return false;
        out.ApplyAttribute(held.get());
        return true;
    };
    // An id of -1 means no object: nothing is added, yet the step counts as done and the chain
    // goes on.
    auto addId = [&](ClassID c, const std::wstring& field) {
        const int32_t id = TwReadInt(field);
        return id == -1 || add(HostNewUIDAttribute(c, UID(static_cast<uint32_t>(id))));
    };
    if (first == L"B") {
        listType = 1;
        const ListFields read = ReadBulletFields(GetValue());
        TwFieldReader fields(read.fields);
        do {
            if (!read.alignment.empty() &&
                !add(HostNewIntAttribute(kListAlignmentClass, AlignmentOfLetter(read.alignment))))
                break;
            // Kind and code go into one pair attribute, so both have to be there before either is
            // used.
            if (fields.Remaining() < 2)
                break;
            const std::wstring kind = fields.Next();
            const int32_t code = TwReadInt(fields.Next());
            InterfacePtr<ITextAttrPair> bullet(TwNewValue<ITextAttrPair>(kBulletCharClass));
            if (!bullet)
                break;
            // Any kind other than U and F is taken as 2, the number Write turns into G.
            bullet->Set(kind == L"U" ? 0 : kind == L"F" ? 1 : 2, code);
            out.ApplyAttribute(bullet.get());
            if (!fields.HasNext() || !addId(kBulletCharStyleClass, fields.Next()))
                break;
            if (!fields.HasNext() || !add(HostNewStringAttribute(kBulletFontStyleClass, PMString(fields.Next()))))
                break;
            if (!fields.HasNext() || !addId(kBulletFontClass, fields.Next()))
                break;
            // The text after may be missing, and as nothing follows it the result of add is not
            // needed.
            if (fields.HasNext())
                add(HostNewStringAttribute(kTextAfterClass, PMString(fields.Next())));
        } while (false);
    } else if (first == L"N") {
        listType = 2;
        const ListFields read = ReadNumberingFields(GetValue());
        TwFieldReader fields(read.fields);
        do {
            if (!fields.HasNext())
                break;
            // Kept in a variable because the search for the paragraph style at the end needs the
            // level again.
            const int32_t level = TwReadInt(fields.Next());
            if (!add(HostNewInt16Attribute(kListLevelClass, static_cast<int16_t>(level))) || !fields.HasNext() ||
                !add(HostNewIntAttribute(kNumberFormatClass, TwReadInt(fields.Next()))))
                break;
            fields.Skip();  // the format's code
            if (!fields.HasNext() || !add(HostNewStringAttribute(kNumberExpressionClass, PMString(fields.Next()))))
                break;
            fields.Skip();  // the alignment, applied from its letter in the written form
            if (!read.alignment.empty() &&
                !add(HostNewIntAttribute(kListAlignmentClass, AlignmentOfLetter(read.alignment))))
                break;
            if (!fields.HasNext() || !addId(kNumberCharStyleClass, fields.Next()))
                break;
            // Only the exact word "ON" switches this on; any other text, "on" included, switches
            // it off. The restart field below is read in the same way.
            if (!fields.HasNext() || !add(HostNewBoolAttribute(kContinueClass, fields.Next() == L"ON")))
                break;
            if (!fields.HasNext() || !add(HostNewIntAttribute(kStartAtClass, TwReadInt(fields.Next()))))
                break;
            if (!fields.HasNext() || !add(HostNewBoolAttribute(kRestartClass, fields.Next() == L"ON")))
                break;
            const std::wstring letter = fields.NextOr();
            const TwListStyleNames names = TwGetListStyleNames();
            // A letter other than N and B, or a preference that is empty, gives an empty name, and
            // the chain ends without looking for a paragraph style.
            const std::wstring name = letter == L"N" ? names.numbered : letter == L"B" ? names.bulleted : L"";
            if (name.empty())
                break;
            const UIDRef document = GetDocumentRef();
            // The level takes part in the search, so a value of level 2 gets the style of that
            // name whose own list level is 2.
            const UID style = FindListParaStyle(document, name, level);
            InterfacePtr<ITextAttributes> attributes(document.GetDataBase(), style, IID_ITEXTATTRIBUTES);
            if (attributes)
                out.ApplyAttributes(attributes->GetAttributes());
        } while (false);
    }
    // Added on every path, also when a chain stopped early, and after the attributes of the
    // paragraph style, which may hold a list type of their own.
    add(HostNewIntAttribute(kListTypeClass, listType));
    return IsSet();
}

// ---- Rules ----

namespace {

// Both tables below are filled by position, so a new member has to be added to each at the same
// place. The first seven are plain numbers, turned into a ClassID where they are used.
struct RuleClasses {
    uint32_t on, type, width, weight, offset, left, right;
    ClassID color, tint, overprint, gapColor, gapTint, gapOverprint;
};
const RuleClasses kRuleAbove{7004,
                             7025,
                             6994,
                             6989,
                             6991,
                             6992,
                             6993,
                             HostTextAttr::kRuleAboveColor,
                             HostTextAttr::kRuleAboveTint,
                             HostTextAttr::kRuleAboveOverprint,
                             HostTextAttr::kRuleAboveGapColor,
                             HostTextAttr::kRuleAboveGapTint,
                             HostTextAttr::kRuleAboveGapOverprint};
const RuleClasses kRuleBelow{7005,
                             7026,
                             7001,
                             6996,
                             6998,
                             6999,
                             7000,
                             HostTextAttr::kRuleBelowColor,
                             HostTextAttr::kRuleBelowTint,
                             HostTextAttr::kRuleBelowOverprint,
                             HostTextAttr::kRuleBelowGapColor,
                             HostTextAttr::kRuleBelowGapTint,
                             HostTextAttr::kRuleBelowGapOverprint};

}  // namespace

bool TwPRuleAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    const RuleClasses& c = fAbove ? kRuleAbove : kRuleBelow;
    // These helpers give each place a text even when its attribute is missing: 0 for a number, "0"
    // for a flag and "auto" for a colour. The fields behind it thus keep their positions.
    auto real = [&](ClassID cls) {
        InterfacePtr<ITextAttrRealNumber> v(QueryRunValue<ITextAttrRealNumber>(textIndex, cls));
        return v ? v->Get() : 0.0;
    };
    auto flag = [&](ClassID cls) {
        InterfacePtr<ITextAttrBoolean> v(QueryRunValue<ITextAttrBoolean>(textIndex, cls));
        return v && v->Get() ? L"1" : L"0";
    };
    auto color = [&](ClassID cls) {
        InterfacePtr<ITextAttrUID> v(QueryRunValue<ITextAttrUID>(textIndex, cls));
        return v && v->Get() != kInvalidUID ? ColorName(v->Get()) : std::wstring(L"auto");
    };
    InterfacePtr<ITextAttrBoolean> on(QueryRunValue<ITextAttrBoolean>(textIndex, ClassID(c.on)));
    // Without the switch attribute the value stays empty, which is not the same as a rule that is
    // switched off: that one is written as "above:off" or "below:off".
    if (!on)
        return TwAttributes::Write(textIndex, document, element);
    std::wstring value = fAbove ? L"above:" : L"below:";
    if (!on->Get()) {
        fCurrentValue = value + L"off";
        return TwAttributes::Write(textIndex, document, element);
    }
    InterfacePtr<ITextAttrPair> type(QueryRunValue<ITextAttrPair>(textIndex, ClassID(c.type)));
    InterfacePtr<ITextAttrInt32> width(QueryRunValue<ITextAttrInt32>(textIndex, ClassID(c.width)));
    value += L"on:" + TwIntText(type ? type->GetFirst() : 0) + L":" + TwIntText(type ? type->GetSecond() : 0) + L":";
    // Indexed by the number of the width mode, so 1 gives "columnwidth". Apply turns the words
    // back into the same numbers, and the two must be changed together.
    static const wchar_t* const widths[] = {L"none", L"columnwidth", L"textwidth"};
    const int32_t mode = width ? width->Get() : 0;
    if (mode >= 0 && mode <= 2)
        value += std::wstring(widths[mode]) + L":";
    value += TwRealText(real(ClassID(c.weight))) + L":" + TwRealText(real(ClassID(c.offset))) + L":" +
             TwRealText(real(ClassID(c.left))) + L":" + TwRealText(real(ClassID(c.right))) + L":" +
             TwRealText(real(c.tint)) + L":" + color(c.color) + L":" + flag(c.overprint) + L":" +
             TwRealText(real(c.gapTint)) + L":" + color(c.gapColor) + L":" + flag(c.gapOverprint);
    fCurrentValue = value;
    return TwAttributes::Write(textIndex, document, element);
}

// The rules above and below are two attributes under the one key PRULE, and the first field
// decides whose value it is. The false result matters: it says that this attribute did not take
// the value, so "below:off" is refused by the rule above.
bool TwPRuleAttr::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    if (key != L"PRULE")
        return false;
    const std::vector<std::wstring> fields = TwSplitFields(value);
    if (fields.empty() || fields[0] != (fAbove ? L"above" : L"below"))
        return false;
    return TakeValue(key, value);
}

bool TwPRuleAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    const RuleClasses& c = fAbove ? kRuleAbove : kRuleBelow;
    AttributeBossList& out = *list;
    TwFieldReader fields(TwSplitFields(GetValue()));
    // Passes over "above" or "below", which SetValueForKey has already checked.
    fields.Skip();
    const bool on = fields.NextOr() == L"on";
    InterfacePtr<IPMUnknown> onAttr(HostNewBoolAttribute(ClassID(c.on), on));
    if (!onAttr)
        return IsSet();
    out.ApplyAttribute(onAttr.get());
    // A rule that is off needs nothing but its switch; any word other than "on" ends here as well.
    if (!on)
        return IsSet();
    // The declarators are evaluated from left to right, so first gets the earlier field. Either
    // may be missing and then counts as 0 in the pair.
    const std::wstring first = fields.NextOr(), second = fields.NextOr();
    InterfacePtr<ITextAttrPair> type(TwNewValue<ITextAttrPair>(ClassID(c.type)));
    if (!type)
        return IsSet();
    type->Set(first.empty() ? 0 : TwReadInt(first), second.empty() ? 0 : TwReadInt(second));
    out.ApplyAttribute(type.get());
    // A missing or unknown width word and missing reals add nothing.
    if (!fields.HasNext())
        return IsSet();
    const std::wstring width = fields.Next();
    if (width == L"columnwidth" || width == L"textwidth" || width == L"none") {
        InterfacePtr<IPMUnknown> widthAttr(
            HostNewIntAttribute(ClassID(c.width), width == L"columnwidth" ? 1 : width == L"textwidth" ? 2 : 0));
        if (!widthAttr)
            return IsSet();
        out.ApplyAttribute(widthAttr.get());
    }
    // The classes stand in the order in which Write puts out the numbers. The first missing field
    // ends the loop, so a shorter value sets only the leading ones.
    for (uint32_t cls : {c.weight, c.offset, c.left, c.right}) {
        if (!fields.HasNext())
            break;
        InterfacePtr<IPMUnknown> attribute(HostNewRealAttribute(ClassID(cls), TwReadReal(fields.Next())));
        if (!attribute)
            break;
        out.ApplyAttribute(attribute.get());
    }
    return IsSet();
}

// ---- Tab stops ----

bool TwPTabsAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrTabStops> tabs(QueryRunValue<ITextAttrTabStops>(textIndex, kTabsClass));
    if (!tabs)
        return TwAttributes::Write(textIndex, document, element);
    const TabStopTable table = tabs->Get();
    // An empty table is written as "off", while a missing attribute leaves the value empty.
    if (table.Count() == 0) {
        fCurrentValue = L"off";
        return TwAttributes::Write(textIndex, document, element);
    }
    static const wchar_t* const letters[] = {L"l", L"c", L"r", L"d"};
    std::wstring value = L"on:";
    // One piece per tab stop, with "|" only between pieces. A stop of alignment 0 at 36 with the
    // leader "." and one of alignment 2 at 72 without a leader give "on:l:36:.:|r:72::".
    for (int32_t i = 0; i < table.Count(); ++i) {
        const TabStop& stop = table[i];
        if (stop.alignment >= 0 && stop.alignment <= 3)
            value += std::wstring(letters[stop.alignment]) + L":";
        value += TwRealText(stop.position) + L":" + stop.leader + L":";
        // The character is written only for stops that align on one; for the others the piece ends
        // with the colon after the leader.
        if (stop.alignment == TabStop::kCharacter)
            value += std::wstring(1, stop.alignOn);
        if (i + 1 < table.Count())
            value += L"|";
    }
    fCurrentValue = value;
    return TwAttributes::Write(textIndex, document, element);
}

// Builds a whole new table and adds it as one attribute, so the stops are not merged with those
// the text had before.
bool TwPTabsAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    TabStopTable table;
    // Carried from stop to stop: a piece that names an align-on character also sets it for the
    // later pieces that name none.
    wchar_t defaultAlignOn = L'.';
    bool firstPiece = true;
    for (const std::wstring& piece : TwSplitFields(GetValue(), L'|')) {
        // Every field keeps its place, as written: an empty leader stays
        // empty and the align-on character after it is not taken for it.
        std::vector<std::wstring> placed = TwSplitAllFields(piece);
        if (firstPiece) {
            firstPiece = false;
            // Only the first piece carries the on or off word. Anything but "on" leaves the loop
            // with an empty table, which is still added below, so "off" sets a paragraph to no tab
            // stops.
            if (placed[0] != L"on")
                break;
            placed.erase(placed.begin());
        }
        if (std::all_of(placed.begin(), placed.end(), [](const std::wstring& f) { return f.empty(); }))
            continue;  // no tab stop in the piece ("on:" alone)
        TwFieldReader fields(std::move(placed));
        TabStop stop;
        stop.alignOn = defaultAlignOn;
        const std::wstring letter = fields.NextOr();
        // An unknown or missing letter counts as 0, the same as "l".
        stop.alignment = letter == L"c" ? 1 : letter == L"r" ? 2 : letter == L"d" ? 3 : 0;
        stop.position = TwReadReal(fields.NextOr());
        if (fields.HasNext())
            stop.SetLeader(fields.Next());
        const std::wstring alignOn = fields.NextOr();
        // A character given here overrides the letter. The piece "l:100::," becomes a stop at 100
        // with an empty leader that aligns on the comma, although its letter is l.
        if (!alignOn.empty()) {
            stop.alignOn = alignOn[0];
            stop.alignment = TabStop::kCharacter;
            defaultAlignOn = alignOn[0];
        }
        table.Insert(stop);
    }
    InterfacePtr<ITextAttrTabStops> tabs(TwNewValue<ITextAttrTabStops>(kTabsClass));
    if (tabs) {
        tabs->Set(table);
        list->ApplyAttribute(tabs.get());
    }
    return IsSet();
}

// Builds a fresh set for one style; the caller owns the attributes, and each is given the plain
// pointer to its owner. The rule class appears twice, once for each side, because a paragraph can
// have both rules. TwPStyleNameAttr is left out, as TwNamedStyle keeps the style name outside the
// list.
std::vector<std::unique_ptr<TwAttributes>> TwMakeParagraphAttributes(TwStyle* owner)
{
    std::vector<std::unique_ptr<TwAttributes>> list;
    list.push_back(std::make_unique<TwPAlignAttr>(owner));
    list.push_back(std::make_unique<TwPLIndentAttr>(owner));
    list.push_back(std::make_unique<TwPRIndentAttr>(owner));
    list.push_back(std::make_unique<TwPFLIndentAttr>(owner));
    list.push_back(std::make_unique<TwPLLIndentAttr>(owner));
    list.push_back(std::make_unique<TwPSAfterAttr>(owner));
    list.push_back(std::make_unique<TwPSBeforeAttr>(owner));
    list.push_back(std::make_unique<TwPDCCharsAttr>(owner));
    list.push_back(std::make_unique<TwPDCLinesAttr>(owner));
    list.push_back(std::make_unique<TwPAlignBLineAttr>(owner));
    list.push_back(std::make_unique<TwPAlignOFLAttr>(owner));
    list.push_back(std::make_unique<TwPRuleAttr>(owner, true));
    list.push_back(std::make_unique<TwPRuleAttr>(owner, false));
    list.push_back(std::make_unique<TwPKOptionsAttr>(owner));
    list.push_back(std::make_unique<TwPTabsAttr>(owner));
    list.push_back(std::make_unique<TwPBLineAttr>(owner));
    list.push_back(std::make_unique<TwPHyphenAttr>(owner));
    list.push_back(std::make_unique<TwPJustifyAttr>(owner));
    list.push_back(std::make_unique<TwPBNAttr>(owner));
    list.push_back(std::make_unique<TwPSpanColumnAttr>(owner));
    list.push_back(std::make_unique<TwPBoderColorAttr>(owner));
    return list;
}
