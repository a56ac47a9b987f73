/*
 * Writes the paragraph and character styles of a host document as an XML tree, one STYLE element
 * per style with a section for each family of formats. BuildStyles chooses the host database,
 * creates the DOM document and calls WriteStyle for each selected style; ExportStyles serialises
 * the result to bytes. Most values come from tables that pair an element name with an attribute
 * class and a text form, and the rest are written by hand where a value needs a lookup or depends
 * on another. An attribute the style does not hold generally yields no element, which keeps "not
 * set" apart from a value of 0. The DOM document is owned by the object and replaced by the next
 * build.
 */
#include "DLExportStylesUtil.h"

#include "ArdoLoginData.h"
#include "HostLayoutIDs.h"
#include "IClipboard.h"
#include "ILanguages.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PMString.h"
#include "TwDomWriter.h"
#include "TwOxColors.h"
#include "TwUCSConv.h"

#include <cmath>
#include <cwctype>

XERCES_CPP_NAMESPACE_USE

namespace {

// ---- Reading attribute values ----

template <class Value>
InterfacePtr<Value> Query(const AttributeBossList& list, uint32_t attributeClass)
{
    // Null when the list has no such attribute or its value is of another type; the readers below
    // probe for the type this way.
    return InterfacePtr<Value>(
        static_cast<Value*>(list.QueryByClassID(ClassID(attributeClass), Value::kDefaultIID)));
}

bool Has(const AttributeBossList& list, uint32_t attributeClass) { return list.ContainsClass(ClassID(attributeClass)); }

// Reads a number whatever type the attribute stores it in, the real type first. The answer 0 also
// stands for an absent attribute, so callers that must tell the two apart ask Has first.
double RealOf(const AttributeBossList& list, uint32_t c)
{
    if (auto real = Query<ITextAttrRealNumber>(list, c))
        return real->Get();
    if (auto whole = Query<ITextAttrInt32>(list, c))
        return whole->Get();
    if (auto small = Query<ITextAttrInt16>(list, c))
        return small->Get();
    if (auto flag = Query<ITextAttrBoolean>(list, c))
        return flag->Get() ? 1 : 0;
    return 0;
}

// The whole-number types come before the real one, which loses its fraction: 2.9 reads as 2. A UID
// value is returned as its plain number.
int32_t IntOf(const AttributeBossList& list, uint32_t c)
{
    if (auto whole = Query<ITextAttrInt32>(list, c))
        return whole->Get();
    if (auto small = Query<ITextAttrInt16>(list, c))
        return small->Get();
    if (auto flag = Query<ITextAttrBoolean>(list, c))
        return flag->Get() ? 1 : 0;
    if (auto real = Query<ITextAttrRealNumber>(list, c))
        return static_cast<int32_t>(real->Get());
    if (auto uid = Query<ITextAttrUID>(list, c))
        return static_cast<int32_t>(uid->Get().Get());
    return 0;
}

// An absent attribute and one of another type both give kInvalidUID.
UID UIDOf(const AttributeBossList& list, uint32_t c)
{
    auto uid = Query<ITextAttrUID>(list, c);
    return uid ? uid->Get() : kInvalidUID;
}

// Empty for an absent attribute as well as for an empty text; Has tells them apart.
std::wstring TextOf(const AttributeBossList& list, uint32_t c)
{
    auto text = Query<ITextAttrString>(list, c);
    return text ? text->Get().GetWideString() : std::wstring();
}

// ---- Value forms ----

std::wstring RealText(double value)
{
    PMString text;
    text.AppendNumber(value, -1);
    return text.GetWideString();
}

std::wstring IntText(int32_t value)
{
    PMString text;
    text.AppendNumber(value);
    return text.GetWideString();
}

std::wstring TintText(double value)
{
    // Anything outside 0 to 100 is written as "100", negative values included: 40 gives "40", -1
    // gives "100". The small margin keeps a value that misses a limit only by rounding.
    return value < -0.00000001 || value > 100.00000001 ? std::wstring(L"100") : RealText(value);
}

std::wstring AutoRealText(double value)
{
    // -9999 is the stored value for automatic; it is compared with a tolerance because it arrives
    // as a floating-point number.
    return std::fabs(value - -9999.0) < 0.00000001 ? std::wstring(L"auto") : RealText(value);
}

// Selects the text form of a value and, with it, whether the attribute is read through RealOf or
// IntOf. A colour has no text form here; it needs an element with attributes of its own.
enum class Kind { kReal, kInteger, kBoolean, kEnumReal, kTint, kAutoReal, kPercent, kColour };

std::wstring Format(const AttributeBossList& list, uint32_t c, Kind kind)
{
    switch (kind) {
    case Kind::kReal: return RealText(RealOf(list, c));
    case Kind::kInteger: return IntText(IntOf(list, c));
    case Kind::kBoolean: return IntOf(list, c) != 0 ? L"1" : L"0";
    // Read as a whole number but formatted by the routine for reals, unlike kInteger.
    case Kind::kEnumReal: return RealText(static_cast<double>(IntOf(list, c)));
    case Kind::kTint: return TintText(RealOf(list, c));
    case Kind::kAutoReal: return AutoRealText(RealOf(list, c));
    // The attribute holds a fraction: 0.8 is written as 80.
    case Kind::kPercent: return RealText(RealOf(list, c) * 100);
    // Callers send colours to Colour before they get here, so the empty text is not written for
    // them.
    case Kind::kColour: break;
    }
    return std::wstring();
}

// One value element of a section: written when the style holds the
// attribute (a colour only when its UID is not 0).
struct Row {
    const wchar_t* element;
    uint32_t attributeClass;
    Kind kind;
};

// In this and the following tables the order of the rows is the order of the elements in the
// section.
const Row kBasicRows[] = {
    {L"TRACKING", 0x1B0B, Kind::kReal},      {L"CASE", 0x1B11, Kind::kEnumReal},
    {L"POSITIONMODE", 0x1B3C, Kind::kEnumReal}, {L"UNDERLINEMODE", 0x1B2A, Kind::kInteger},
    {L"LIGATURES", 0x1B08, Kind::kBoolean},  {L"NOBREAK", 0x1B24, Kind::kBoolean},
    {L"STRIKETHROUGH", 0x1B3D, Kind::kBoolean},
};
const Row kAdvancedRows[] = {
    {L"HORIZONTALSCALE", 0x1B06, Kind::kReal},
    {L"VERTIALSCALE", 0x1B15, Kind::kReal},
    {L"BASELINESHIFT", 0x1B10, Kind::kReal},
    {L"SKEWANGLE", 0x1B4B, Kind::kReal},
};
const Row kColourRows[] = {{L"COLOR", 0x1B01, Kind::kColour}, {L"TINT", 0x1B42, Kind::kTint}};
// Weight and offset may be automatic, so they use the form that can answer "auto".
const Row kUnderlineRows[] = {
    {L"WEIGHT", 0x1B94, Kind::kAutoReal}, {L"OFFSET", 0x1B91, Kind::kAutoReal},
    {L"COLOR", 0x1B8D, Kind::kColour},    {L"GAPCOLOR", 0x1B8E, Kind::kColour},
    {L"TINT", 0x1B93, Kind::kTint},       {L"GAPTINT", 0x1B90, Kind::kTint},
    {L"OVERPRINTSTROKE", 0x1B92, Kind::kBoolean}, {L"OVERPRINTGAP", 0x1B8F, Kind::kBoolean},
};
const Row kStrikethroughRows[] = {
    {L"COLOR", 0x1B96, Kind::kColour},    {L"GAPCOLOR", 0x1B97, Kind::kColour},
    {L"WEIGHT", 0x1B9E, Kind::kAutoReal}, {L"TINT", 0x1B9C, Kind::kTint},
    {L"GAPTINT", 0x1B99, Kind::kTint},    {L"OFFSET", 0x1B9A, Kind::kAutoReal},
    {L"OVERPRINTSTROKE", 0x1B9B, Kind::kBoolean}, {L"OVERPRINTGAP", 0x1B98, Kind::kBoolean},
};
const Row kIndentRows[] = {
    {L"ALIGNMENT", 0x1B7E, Kind::kEnumReal}, {L"BALANCERAGGEDLINE", 0x1B73, Kind::kEnumReal},
    {L"LEFTINDENT", 0x1B16, Kind::kReal},    {L"RIGHTINDENT", 0x1B17, Kind::kReal},
    {L"FIRSTLINEINDENT", 0x1B18, Kind::kReal}, {L"SPACEBEFORE", 0x1B26, Kind::kReal},
    {L"SPACEAFTER", 0x1B27, Kind::kReal},
};
const Row kHyphenationRows[] = {
    {L"HYPHENATE", 0x1B1F, Kind::kInteger},   {L"WORDATLEAST", 0x1B23, Kind::kInteger},
    {L"AFTERFIRST", 0x1B21, Kind::kInteger},  {L"BEFORELAST", 0x1B20, Kind::kInteger},
    {L"HYPHENLIMIT", 0x1B14, Kind::kInteger}, {L"ZONE", 0x1B25, Kind::kReal},
    {L"CAPITALIZEDWORD", 0x1B22, Kind::kBoolean}, {L"LASTWORD", 0x1B68, Kind::kBoolean},
    {L"ACROSSCOLUMN", 0x1B85, Kind::kBoolean}, {L"WEIGHT", 0x1B83, Kind::kInteger},
};
const Row kDropCapRows[] = {{L"LINES", 0x1B0E, Kind::kInteger}, {L"CHARACTERS", 0x1B0D, Kind::kInteger}};
const Row kSpanColumnRows[] = {
    {L"SCTYPE", 0x1BBD, Kind::kInteger},       {L"SCCOUNT", 0x1BBE, Kind::kInteger},
    {L"SCSPACEBEFORE", 0x1BC3, Kind::kReal},   {L"SCSPACEAFTER", 0x1BC4, Kind::kReal},
    {L"SCINSIDEGUTTER", 0x1BBF, Kind::kReal},  {L"SCOUTSIDEGUTTER", 0x1BC0, Kind::kReal},
};

// A paragraph rule's rows: the element, the above and below classes.
struct RuleRow {
    const wchar_t* element;
    // WriteParagraphRule takes one of these two classes, depending on which rule it writes, so
    // both rules share one table and the same element order.
    uint32_t above;
    uint32_t below;
    Kind kind;
    bool alwaysColour;
};
const RuleRow kRuleRows[] = {
    {L"WEIGHT", 0x1B4D, 0x1B54, Kind::kReal, false},     {L"STROKETYPE", 0x1B71, 0x1B72, Kind::kInteger, false},
    {L"COLOR", 0x1B4C, 0x1B53, Kind::kColour, true},      {L"OVERPRINTSTROKE", 0x1B5A, 0x1B5B, Kind::kBoolean, false},
    {L"TINT", 0x1B4E, 0x1B55, Kind::kTint, false},        {L"GAPCOLOR", 0x1B77, 0x1B7B, Kind::kColour, true},
    {L"OVERPRINTGAP", 0x1B79, 0x1B7D, Kind::kBoolean, false}, {L"GAPTINT", 0x1B78, 0x1B7C, Kind::kTint, false},
    {L"WIDTH", 0x1B52, 0x1B59, Kind::kEnumReal, false},   {L"OFFSET", 0x1B4F, 0x1B56, Kind::kReal, false},
    {L"LEFTINDENT", 0x1B50, 0x1B57, Kind::kReal, false},  {L"RIGHTINDENT", 0x1B51, 0x1B58, Kind::kReal, false},
};

// The numbering formats by class.
struct NumberingFormat {
    // Matched against the number stored in the style's numbering format attribute.
    uint32_t formatClass;
    const wchar_t* code;
};
const NumberingFormat kNumberingFormats[] = {
    {0x1A472, L"K"},  {0x1A473, L"DZ"}, {0x1A474, L"TZ"}, {0x1A475, L"KM"}, {0x1A476, L"KT"}, {0x1A477, L"A"},
    {0x1A478, L"RU"}, {0x1A479, L"RL"}, {0x1A47A, L"LU"}, {0x1A47B, L"LL"}, {0x1A497, L"SZ"},
};

// Replaces a value already set under that name. The converted strings are temporaries that last
// until the end of the statement, which is enough because the DOM keeps its own copy.
void SetAttribute(DOMElement* element, const wchar_t* name, const std::wstring& value)
{
    element->setAttribute(TwUCSConv(name).GetText(), TwUCSConv(value).GetText());
}

// Converts character by character, so the length stays the same; used to compare style name
// prefixes without regard to case.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

PMIID TableIID(bool paragraph) { return paragraph ? IID_IPARASTYLENAMETABLE : IID_ICHARSTYLENAMETABLE; }

// A UID that is no style gives an empty name.
std::wstring StyleName(IDataBase* db, UID style)
{
    InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
    return info ? info->GetName().GetWideString() : std::wstring();
}

}  // namespace

// The implementation belongs to the Xerces registry and is not released here. Xerces must be
// initialised before an object is constructed; a null implementation makes BuildStyles answer
// false.
DLExportStylesUtil::DLExportStylesUtil(const UIDRef& document)
    : fImplementation(DOMImplementationRegistry::getDOMImplementation(TwUCSConv("Core").GetText())),
      fHostDocument(document)
{
}

// Releasing the document frees its nodes too, so element pointers taken from it must not outlive
// this object.
DLExportStylesUtil::~DLExportStylesUtil()
{
    if (fDocument != nullptr)
        fDocument->release();
}

// Needs fDocument, which BuildStyles creates. A null text leaves the element without content, for
// sections and elements that carry only attributes. The element returned belongs to the document.
DOMElement* DLExportStylesUtil::Append(DOMElement* parent, const wchar_t* name, const std::wstring* text)
{
    DOMElement* element = fDocument->createElement(TwUCSConv(name).GetText());
    if (text != nullptr)
        element->setTextContent(TwUCSConv(*text).GetText());
    parent->appendChild(element);
    return element;
}

// The swatch name becomes the text, while the colour name and UID go into attributes. If the UID
// leads to no swatch, the element has no text but still gets both attributes.
DOMElement* DLExportStylesUtil::Colour(DOMElement* parent, const wchar_t* name, UID uid)
{
    InterfacePtr<ISwatchName> swatch(fStylesDb, uid, IID_ISWATCHNAME);
    const std::wstring swatchName = swatch ? swatch->GetSwatchName().GetWideString() : std::wstring();
    DOMElement* element = Append(parent, name, swatch ? &swatchName : nullptr);
    SetAttribute(element, L"color", TwColorToName(uid, fHostDocument));
    SetAttribute(element, L"uid", IntText(static_cast<int32_t>(uid.Get())));
    return element;
}

// Builds the DOM afresh for the given mode. After a false result the document may be absent or
// hold only some of the styles, so it should be used only after true.
bool DLExportStylesUtil::BuildStyles(int mode)
{
    if (fImplementation == nullptr)
        return false;
    // The old tree goes first, so a build that fails early cannot leave the previous result in
    // place.
    if (fDocument != nullptr) {
        fDocument->release();
        fDocument = nullptr;
    }
    fMode = mode;
    // Only these two modes are known; any other ends the build before a document is created.
    const wchar_t* rootName = mode == kWorkspaceStyles ? L"WORKSPACESTYLES"
                              : mode == kDocumentStyles ? L"DOCUMENTSTYLES"
                                                        : nullptr;
    if (rootName == nullptr)
        return false;
    fDocument = fImplementation->createDocument(nullptr, TwUCSConv(rootName).GetText(), nullptr);
    // The document given at construction is used only for document styles. Workspace mode, or an
    // object built without a document, turns to the active context below.
    UIDRef database = fHostDocument;
    if (database.GetDataBase() == nullptr || mode == kWorkspaceStyles) {
        // The active context's document; the stand-in host keeps workspace
        // styles nowhere else.
        IActiveContext* context = GetActiveContext();
        IPMUnknown* front = context != nullptr ? context->GetContextDocument() : nullptr;
        IDataBase* db = ::GetDataBase(front);
        database = db != nullptr ? UIDRef(db, db->GetRootUID()) : UIDRef();
    }
    fStylesDb = database.GetDataBase();
    if (fStylesDb == nullptr)
        return false;
    // An object built without a document adopts the one found, because Colour passes fHostDocument
    // on for the colour name. It stays adopted, so a later build for document styles uses it
    // without asking the active context.
    if (fHostDocument.GetDataBase() == nullptr)
        fHostDocument = database;
    // Paragraph styles are written before character styles.
    for (const bool paragraph : {true, false}) {
        InterfacePtr<IStyleNameTable> table(database, TableIID(paragraph));
        // Checked before the selection, so both tables must exist even when only one kind is
        // wanted.
        if (!table)
            return false;
        // A selection of one kind skips the pass of the other; any other selection value writes
        // both.
        if (fSelection == (paragraph ? kCharacterStyles : kParagraphStyles))
            continue;
        for (const UID style : table->GetStyles())
            WriteStyle(UIDRef(fStylesDb, style));
    }
    return true;
}

// The selection is stored in the object and therefore also applies to later direct calls of
// BuildStyles.
bool DLExportStylesUtil::ExportStyles(int selection, std::vector<unsigned char>& out)
{
    fSelection = selection;
    if (!BuildStyles(kDocumentStyles))
        return false;
    // A styles XML that cannot be written leaves no bytes behind.
    return TwDomWriter::Write(fDocument, out);
}

// Writes one style as a STYLE element below the root. The order of the calls here is the order of
// the sections in the output. Without style info, or before BuildStyles has made a document,
// nothing is written.
void DLExportStylesUtil::WriteStyle(const UIDRef& style)
{
    IDataBase* db = style.GetDataBase();
    InterfacePtr<IStyleInfo> info(style, IID_ISTYLEINFO);
    if (db == nullptr || fDocument == nullptr || fDocument->getDocumentElement() == nullptr || !info)
        return;
    // Attached at once, so a style without text attributes still appears with its name, base and
    // type.
    DOMElement* element = Append(fDocument->getDocumentElement(), L"STYLE");
    SetAttribute(element, L"Name", info->GetName().GetWideString());
    const std::wstring basedOn = info->GetBasedOn() != kInvalidUID ? StyleName(db, info->GetBasedOn()) : L"";
    // "[Root]" stands for a style based on nothing, and also for a base whose name cannot be read.
    SetAttribute(element, L"BasedOn", basedOn.empty() ? L"[Root]" : basedOn);
    SetAttribute(element, L"StyleType", IntText(info->GetStyleKind()));
    InterfacePtr<ITextAttributes> attributes(style, IID_ITEXTATTRIBUTES);
    if (!attributes)
        return;
    // These are the attributes of the style itself; values of the style it is based on are not
    // merged in, and BasedOn is the link to them.
    const AttributeBossList list = attributes->GetAttributes();
    WriteBasicCharFormats(element, list);
    DOMElement* advanced = Append(element, L"ADVANCEDCHARFORMATS");
    WriteRows(advanced, list, kAdvancedRows, std::size(kAdvancedRows));
    // The value is a UID that has to be resolved to a name, so it cannot be a table row. A
    // language that cannot be found leaves an element with empty text.
    if (Has(list, 0x1B1D)) {
        InterfacePtr<ILanguage> language(db, UIDOf(list, 0x1B1D), IID_ILANGUAGE);
        const std::wstring name = language ? language->GetName().GetWideString() : std::wstring();
        Append(advanced, L"LANGUAGE", &name);
    }
    WriteRows(Append(element, L"CHARACTERCOLOR"), list, kColourRows, std::size(kColourRows));
    Append(element, L"OPENTYPEFEATURES");
    WriteUnderlineOrStrikethrough(element, list, true);
    WriteUnderlineOrStrikethrough(element, list, false);
    // Character styles end here; the sections below apply to kind 1, the paragraph styles.
    if (info->GetStyleKind() != 1)
        return;
    WriteIndentsAndSpacing(element, list);
    WriteParagraphRule(element, list, true);
    WriteParagraphRule(element, list, false);
    WriteKeepOptions(element, list);
    WriteTabs(element, list);
    WriteRows(Append(element, L"HYPHENATION"), list, kHyphenationRows, std::size(kHyphenationRows));
    WriteJustification(element, list);
    WriteRows(Append(element, L"DROPCAPS"), list, kDropCapRows, std::size(kDropCapRows));
    // Both elements are created before the list type is looked at, so each paragraph style has
    // them, possibly empty.
    DOMElement* bullets = Append(element, L"BULLETS");
    DOMElement* numbering = Append(element, L"NUMBERING");
    if (Has(list, 0x1A401)) {
        // 1 is a bullet list and 2 a numbered one. With 1, BULLETS gets enable "1" and its details
        // while NUMBERING stays empty. With 0, a style based on nothing writes both sets of
        // details with enable "0", and a derived style writes neither.
        const int32_t listType = IntOf(list, 0x1A401);
        const bool root = info->GetBasedOn() == kInvalidUID;
        if (listType == 1 || (listType == 0 && root)) {
            SetAttribute(bullets, L"enable", listType == 1 ? L"1" : L"0");
            WriteBullets(bullets, list);
        }
        if (listType == 2 || (listType == 0 && root)) {
            SetAttribute(numbering, L"enable", listType == 2 ? L"1" : L"0");
            WriteNumbering(numbering, list, style);
        }
    }
    WriteRows(Append(element, L"SPANCOLUMN"), list, kSpanColumnRows, std::size(kSpanColumnRows));
}

// rowsData must point to an array of count Row entries; the pointer is untyped, so the compiler
// cannot check this. Pass the array together with its own std::size.
void DLExportStylesUtil::WriteRows(DOMElement* section, const AttributeBossList& list, const void* rowsData,
                                   size_t count)
{
    const auto* rows = static_cast<const Row*>(rowsData);
    for (size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        if (!Has(list, row.attributeClass))
            continue;
        // Colours leave the loop here because they are written as an element with attributes,
        // which Format cannot supply.
        if (row.kind == Kind::kColour) {
            const UID uid = UIDOf(list, row.attributeClass);
            if (uid != kInvalidUID)
                Colour(section, row.element, uid);
            continue;
        }
        const std::wstring text = Format(list, row.attributeClass, row.kind);
        Append(section, row.element, &text);
    }
}

void DLExportStylesUtil::WriteBasicCharFormats(DOMElement* style, const AttributeBossList& list)
{
    DOMElement* section = Append(style, L"BASICHARFORMATS");
    // Created unattached, since it is only known after the three checks whether there is anything
    // to put into it.
    DOMElement* font = fDocument->createElement(TwUCSConv("FONT").GetText());
    bool fontUsed = false;
    if (Has(list, 0x1B2B)) {
        InterfacePtr<IFontFamilyName> family(fStylesDb, UIDOf(list, 0x1B2B), IID_IFONTFAMILYNAME);
        // A family that cannot be resolved does not count as font information by itself.
        if (family) {
            SetAttribute(font, L"family", family->GetFamilyName().GetWideString());
            fontUsed = true;
        }
    }
    if (Has(list, 0x1B02)) {
        SetAttribute(font, L"type", TextOf(list, 0x1B02));
        fontUsed = true;
    }
    if (Has(list, 0x1B03)) {
        SetAttribute(font, L"size", RealText(RealOf(list, 0x1B03)));
        fontUsed = true;
    }
    // An unused element is released by hand; otherwise it would occupy memory until the whole
    // document goes. Xerces allows this only for a node without a parent, so it must not be
    // appended first.
    if (fontUsed)
        section->appendChild(font);
    else
        font->release();
    if (Has(list, 0x1B1A) || Has(list, 0x1B1B)) {
        // Automatic leading wins over a fixed value when the style holds both. The automatic
        // factor itself is written by WriteJustification as AUTOLEADING.
        const std::wstring leading = Has(list, 0x1B1A) ? L"auto" : RealText(RealOf(list, 0x1B1B));
        Append(section, L"LEADING", &leading);
    }
    if (Has(list, 0x1B07)) {
        const int32_t method = IntOf(list, 0x1B07);
        // A method other than these three still writes the element, with empty text.
        const std::wstring text = method == 0x221 ? L"None" : method == 0x3E64 ? L"Metrics"
                                                          : method == 0x13803 ? L"Optical"
                                                                               : L"";
        Append(section, L"KERNING", &text);
    }
    WriteRows(section, list, kBasicRows, std::size(kBasicRows));
}

void DLExportStylesUtil::WriteUnderlineOrStrikethrough(DOMElement* style, const AttributeBossList& list,
                                                       bool underline)
{
    DOMElement* section = Append(style, underline ? L"UNDERLINEOPTIONS" : L"STRIKETHROUGHOPTIONS");
    // The same attribute also appears among the basic formats. For underline it is written as a
    // number, which keeps values other than 0 and 1; for strikethrough it is reduced to "1" or
    // "0".
    const uint32_t enable = underline ? 0x1B2A : 0x1B3D;
    if (Has(list, enable))
        SetAttribute(section, L"enable", Format(list, enable, underline ? Kind::kInteger : Kind::kBoolean));
    if (underline)
        WriteRows(section, list, kUnderlineRows, std::size(kUnderlineRows));
    else
        WriteRows(section, list, kStrikethroughRows, std::size(kStrikethroughRows));
}

void DLExportStylesUtil::WriteIndentsAndSpacing(DOMElement* style, const AttributeBossList& list)
{
    DOMElement* section = Append(style, L"INDENTSANDSPACING");
    WriteRows(section, list, kIndentRows, std::size(kIndentRows));
    // Two attributes share the one ALIGNTOGRID element, which is written when either is held.
    if (!Has(list, 0x4266) && !Has(list, 0x4265))
        return;
    std::wstring text;
    // 0 gives "None" and 1 "All Lines"; any other number leaves the text empty.
    if (Has(list, 0x4266))
        text = IntOf(list, 0x4266) == 0 ? L"None" : IntOf(list, 0x4266) == 1 ? L"All Lines" : L"";
    // Overrides the text chosen above: with 1 in the first attribute and a non-zero value here,
    // the result is "First Line Only".
    if (Has(list, 0x4265) && IntOf(list, 0x4265) != 0)
        text = L"First Line Only";
    Append(section, L"ALIGNTOGRID", &text);
}

void DLExportStylesUtil::WriteParagraphRule(DOMElement* style, const AttributeBossList& list, bool above)
{
    DOMElement* rules = nullptr;
    // Both rules share one PARAGRAPHRULES element. The call for the rule above creates it, and the
    // call for the rule below finds it here.
    for (DOMElement* child = style->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
        if (TwUCSConv::ToWString(child->getTagName()) == L"PARAGRAPHRULES")
            rules = child;
    if (rules == nullptr)
        rules = Append(style, L"PARAGRAPHRULES");
    DOMElement* rule = Append(rules, above ? L"ABOVE" : L"BELOW");
    const uint32_t on = above ? 0x1B5C : 0x1B5D;
    // An attribute that is absent counts as switched off.
    const bool isOn = Has(list, on) && IntOf(list, on) != 0;
    SetAttribute(rule, L"IsRuleOn", isOn ? L"1" : L"0");
    // A rule that is off is written with IsRuleOn "0" only, even if the style holds values for it.
    if (!isOn)
        return;
    for (const RuleRow& row : kRuleRows) {
        const uint32_t c = above ? row.above : row.below;
        if (!Has(list, c))
            continue;
        // Unlike WriteRows, a colour attribute is written here even when its UID is invalid.
        if (row.kind == Kind::kColour) {
            Colour(rule, row.element, UIDOf(list, c));
        } else if (std::wstring(row.element) == L"STROKETYPE") {
            // The stroke type goes into a ClassID attribute, not into the text as with the other
            // rows.
            SetAttribute(Append(rule, row.element), L"ClassID", IntText(IntOf(list, c)));
        } else {
            const std::wstring text = Format(list, c, row.kind);
            Append(rule, row.element, &text);
        }
    }
}

void DLExportStylesUtil::WriteKeepOptions(DOMElement* style, const AttributeBossList& list)
{
    DOMElement* section = Append(style, L"KEEPOPTIONS");
    if (Has(list, 0x1B39))
        SetAttribute(Append(section, L"KEEPWITHNEXT"), L"NumOfLines", IntText(IntOf(list, 0x1B39)));
    if (Has(list, 0x1B40)) {
        // The details below are written only when keeping lines together is switched on; when off,
        // the element says so and nothing follows.
        const bool enabled = IntOf(list, 0x1B40) != 0;
        SetAttribute(Append(section, L"KEEPLINESTOGETHER"), L"IsEnabled", enabled ? L"1" : L"0");
        // It is the presence of the all-lines attribute that decides, not its value: if held,
        // ALLLINES is written with "1" or "0" and the start and end counts are left out.
        if (enabled && Has(list, 0x1B38)) {
            const std::wstring all = IntOf(list, 0x1B38) != 0 ? L"1" : L"0";
            Append(section, L"ALLLINES", &all);
        } else if (enabled) {
            // Start and End are independent; either may be absent from the element.
            DOMElement* together = Append(section, L"KEEPTOGETHER");
            if (Has(list, 0x1B3A))
                SetAttribute(together, L"Start", IntText(IntOf(list, 0x1B3A)));
            if (Has(list, 0x1B3B))
                SetAttribute(together, L"End", IntText(IntOf(list, 0x1B3B)));
        }
    }
    if (Has(list, 0x1B37)) {
        const std::wstring start = IntText(IntOf(list, 0x1B37));
        Append(section, L"STARTPARAGRAPH", &start);
    }
}

void DLExportStylesUtil::WriteTabs(DOMElement* style, const AttributeBossList& list)
{
    DOMElement* section = Append(style, L"TABS");
    // The tab stops are one attribute holding a whole table. Without it the section stays empty,
    // which differs from a style that merely has other tabs.
    auto tabs = Query<ITextAttrTabStops>(list, 0x1B29);
    if (!tabs)
        return;
    const TabStopTable table = tabs->Get();
    for (int32_t i = 0; i < table.Count(); ++i) {
        DOMElement* tab = Append(section, L"TAB");
        SetAttribute(tab, L"alignment", IntText(table[i].alignment));
        SetAttribute(tab, L"position", RealText(table[i].position));
        SetAttribute(tab, L"leader", table[i].leader);
        // The character to align on has meaning only for this alignment, so other tabs do not
        // carry the attribute.
        if (table[i].alignment == TabStop::kCharacter)
            SetAttribute(tab, L"alignon", std::wstring(1, table[i].alignOn));
    }
}

void DLExportStylesUtil::WriteJustification(DOMElement* style, const AttributeBossList& list)
{
    DOMElement* section = Append(style, L"JUSTIFICATION");
    const struct {
        const wchar_t* element;
        uint32_t min, desired, max;
    } groups[] = {{L"WORDSPACING", 0x1B2F, 0x1B2D, 0x1B2E},
                  {L"LETTERSPACING", 0x1B32, 0x1B30, 0x1B31},
                  {L"GLYPHSPACING", 0x1B35, 0x1B33, 0x1B34}};
    for (const auto& group : groups) {
        // A spacing group gets its element as soon as one of its three limits is held; limits that
        // are not held are left off it.
        if (!Has(list, group.min) && !Has(list, group.desired) && !Has(list, group.max))
            continue;
        DOMElement* element = Append(section, group.element);
        const std::pair<const wchar_t*, uint32_t> values[] = {
            {L"min", group.min}, {L"desired", group.desired}, {L"max", group.max}};
        for (const auto& [name, c] : values)
            if (Has(list, c))
                SetAttribute(element, name, Format(list, c, Kind::kPercent));
    }
    // The factor for automatic leading, written as a percentage: 1.2 becomes 120.
    if (Has(list, 0x1B1A)) {
        const std::wstring text = Format(list, 0x1B1A, Kind::kPercent);
        Append(section, L"AUTOLEADING", &text);
    }
    if (Has(list, 0x1B6B)) {
        const std::wstring text = IntText(IntOf(list, 0x1B6B));
        Append(section, L"SINGLEWORD", &text);
    }
}

void DLExportStylesUtil::WriteBullets(DOMElement* bullets, const AttributeBossList& list)
{
    if (Has(list, 0x1A421)) {
        const std::wstring text = IntText(IntOf(list, 0x1A421));
        Append(bullets, L"ALIGNMENT", &text);
    }
    if (Has(list, 0x1A406)) {
        // The bullet character: its kind and code in one pair value.
        auto pair = Query<ITextAttrPair>(list, 0x1A406);
        // A value that is not a pair is read as the kind alone, with code 0.
        const int32_t kind = pair ? pair->GetFirst() : IntOf(list, 0x1A406);
        const std::wstring code = IntText(pair ? pair->GetSecond() : 0);
        if (kind == 0 || kind == 1) {
            // The code is written as a decimal number, not as the character; type tells the reader
            // whether a font belongs to it.
            SetAttribute(Append(bullets, L"BNCHARACTER", &code), L"type", kind == 0 ? L"UNICODE" : L"UNICODEWITHFONT");
        } else if (kind == 2) {
            // A glyph: the stand-in host has no glyph-to-character table,
            // the glyph id stands for itself.
            if (Has(list, 0x1A413) && Has(list, 0x1A414) &&
                InterfacePtr<IFontFamilyName>(fStylesDb, UIDOf(list, 0x1A413), IID_IFONTFAMILYNAME))
                SetAttribute(Append(bullets, L"BNCHARACTER", &code), L"type", L"GLYPHWITHFONT");
        } else {
            // Any other kind leaves an element without code or type.
            Append(bullets, L"BNCHARACTER");
        }
    }
    if (Has(list, 0x1A41F)) {
        // The name is empty if the UID is no style; the UID is written either way.
        const UID uid = UIDOf(list, 0x1A41F);
        const std::wstring name = StyleName(fStylesDb, uid);
        SetAttribute(Append(bullets, L"BNCHARSTYLE", &name), L"uid", IntText(static_cast<int32_t>(uid.Get())));
    }
    if (Has(list, 0x1A414)) {
        const std::wstring text = TextOf(list, 0x1A414);
        Append(bullets, L"BNFONTSTYLE", &text);
    }
    if (Has(list, 0x1A413)) {
        const UID uid = UIDOf(list, 0x1A413);
        InterfacePtr<IFontFamilyName> family(fStylesDb, uid, IID_IFONTFAMILYNAME);
        // As with the character style, an unresolved family keeps its UID and has empty text.
        const std::wstring name = family ? family->GetFamilyName().GetWideString() : std::wstring();
        SetAttribute(Append(bullets, L"BNFONTFAMILY", &name), L"uid", IntText(static_cast<int32_t>(uid.Get())));
    }
    if (Has(list, 0x1A424)) {
        const std::wstring text = TextOf(list, 0x1A424);
        Append(bullets, L"BNTEXTAFTER", &text);
    }
}

void DLExportStylesUtil::WriteNumbering(DOMElement* numbering, const AttributeBossList& list, const UIDRef& style)
{
    if (Has(list, 0x1A418)) {
        const std::wstring text = IntText(IntOf(list, 0x1A418));
        Append(numbering, L"BNLISTLEVEL", &text);
    }
    if (Has(list, 0x1A40B)) {
        const int32_t format = IntOf(list, 0x1A40B);
        // A format that is not in the table leaves the code empty, but its number still appears in
        // the uid attribute. The comparison is unsigned because the table holds class numbers.
        std::wstring code;
        for (const NumberingFormat& known : kNumberingFormats)
            if (static_cast<uint32_t>(format) == known.formatClass)
                code = known.code;
        SetAttribute(Append(numbering, L"BNNUMBERINGSTYLE", &code), L"uid", IntText(format));
    }
    if (Has(list, 0x1A423)) {
        const std::wstring text = TextOf(list, 0x1A423);
        Append(numbering, L"BNNUMBER", &text);
    }
    if (Has(list, 0x1A422)) {
        const std::wstring text = IntText(IntOf(list, 0x1A422));
        Append(numbering, L"ALIGNMENT", &text);
    }
    if (Has(list, 0x1A420)) {
        const UID uid = UIDOf(list, 0x1A420);
        // Stricter than WriteBullets: if the UID does not lead to a style, the element is left out
        // altogether.
        if (InterfacePtr<IStyleInfo>(fStylesDb, uid, IID_ISTYLEINFO)) {
            const std::wstring name = StyleName(fStylesDb, uid);
            SetAttribute(Append(numbering, L"BNCHARSTYLE", &name), L"uid", IntText(static_cast<int32_t>(uid.Get())));
        }
    }
    // The plain values, each with its class and text form, written in this order when held.
    const std::pair<const wchar_t*, std::pair<uint32_t, Kind>> values[] = {
        {L"BNCFPREVIOUS", {0x1A419, Kind::kBoolean}},
        {L"BNSTARTAT", {0x1A407, Kind::kInteger}},
        {L"BNRESTART", {0x1A41D, Kind::kBoolean}},
    };
    for (const auto& [element, value] : values) {
        if (Has(list, value.first)) {
            const std::wstring text = Format(list, value.first, value.second);
            Append(numbering, element, &text);
        }
    }
    if (Has(list, 0x1A41E))
        Append(numbering, L"BNRESTARTPOLICY");
    if (Has(list, 0x1A417))
        SetAttribute(Append(numbering, L"BNLISTSTYLE"), L"uid",
                     IntText(static_cast<int32_t>(UIDOf(list, 0x1A417).Get())));
    std::wstring type;
    // This comes from the style's name, not from its attributes, so it is written even when none
    // of the numbering attributes above is held.
    if (GetListStyleType(style, type))
        SetAttribute(Append(numbering, L"BNSTYLEINFOLISTTYPE"), L"uid", type);
}

// Tells the list type from the beginning of the style's name, ignoring case. The two prefixes come
// from the login data; with a first prefix of "num_", a style named "NUM_Steps" gives "N". The
// first match wins, so the order of the prefixes matters when one begins with the other.
bool DLExportStylesUtil::GetListStyleType(const UIDRef& style, std::wstring& out) const
{
    const std::wstring name = Upper(StyleName(style.GetDataBase(), style.GetUID()));
    const std::pair<std::wstring, const wchar_t*> prefixes[] = {
        {Upper(ArdoLoginData::GetInstance().GetServerPref60()), L"N"},
        {Upper(ArdoLoginData::GetInstance().GetServerPref62()), L"B"},
    };
    for (const auto& [prefix, kind] : prefixes) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            // Appended, not assigned, so the caller passes an empty string; without a match it
            // stays untouched.
            out += kind;
            return true;
        }
    }
    return false;
}
