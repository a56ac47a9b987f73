/*
 * Carries character formatting between a text run and keyed text values. A Write method reads the
 * host attributes in force at a text index, builds the text in fCurrentValue and hands it to
 * TwAttributes::Write; an Apply method parses the held value and adds host attributes to the
 * caller's list. The two methods of a class share one text format, so a field added, dropped or
 * moved in one must be matched in the other. The font face attribute also reaches the font style
 * attribute through the owning style, because a font needs both names. Attributes that are a plain
 * number, word or switch have only a data row here.
 */
#include "TwCharAttributes.h"

#include "ArdoGlobalData.h"
#include "HostFontManager.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ILanguages.h"
#include "ILayout.h"
#include "IStyles.h"
#include "TwAttrValues.h"
#include "TwFileUtils.h"
#include "TwStyle.h"

#include <xercesc/dom/DOM.hpp>

XERCES_CPP_NAMESPACE_USE

namespace TwCharRows {
// These const rows are visible to other sources only because the included header declares them
// extern first; without that declaration they would be local to this source.
const TwSimpleAttrRow kFontSize{L"CFONTSIZE", 6915, TwGrammar::kReal};
const TwSimpleAttrRow kLeading{L"CLEADING", 6939, TwGrammar::kRealOrAuto};
const TwSimpleAttrRow kBaselineShift{L"CBLSHIFT", 6928, TwGrammar::kNegated};
const TwSimpleAttrRow kScript{L"CSCRIPT", 6972, TwGrammar::kWords, {L"none", L"superscript", L"subscript"}, L"none", 0};
const TwSimpleAttrRow kCap{L"CCAP", 6929, TwGrammar::kWords,
                           {L"none", L"all", L"small_lowercase", L"small_everything"}, L"none", 0};
const TwSimpleAttrRow kLigature{L"CLIGATURE", 6920, TwGrammar::kSwitch};
const TwSimpleAttrRow kNoBreak{L"CNOBREAK", 6948, TwGrammar::kSwitch};
const TwSimpleAttrRow kTracking{L"CTRACKING", 6923, TwGrammar::kPercent};
const TwSimpleAttrRow kHScale{L"CHSCALE", 6918, TwGrammar::kPercent};
const TwSimpleAttrRow kVScale{L"CVSCALE", 6933, TwGrammar::kPercent};
}  // namespace TwCharRows

// Each code and each pair of numbers must stay unique: Write takes the first matching pair, Apply
// the last matching code. For example en_GB is identifier 4 * 256 + 13 = 1037.
const TwLanguageCode kTwLanguageCodes[10] = {
    {L"en_US", 13, 1}, {L"en_CA", 13, 2}, {L"en_GB", 13, 4}, {L"fr_FR", 18, 1}, {L"fr_CA", 18, 3},
    {L"es_CA", 7, 0},  {L"de_DE", 19, 1}, {L"pt_PO", 32, 1}, {L"pt_BR", 32, 2}, {L"es_ES", 38, 1},
};

namespace {

constexpr ClassID kFontFamilyClass{6955};
constexpr ClassID kFontStyleClass{6914};
constexpr ClassID kFillColorClass{6913};
constexpr ClassID kFillTintClass{6978};
constexpr ClassID kLanguageClass{6941};
constexpr ClassID kKerningMethodClass{6919};
constexpr ClassID kKerningAmountClass{6931};
constexpr ClassID kOTFeaturesClass{17070};
constexpr int32_t kOpticalKerning = 79875;
constexpr int32_t kMetricsKerning = 15972;

// Filled by position, so the numbers must follow the member order of TwLineRow. The line
// attributes keep a reference to their row, which is why the rows are constants that live as long
// as the program.
const TwLineRow kUnderlineRow{6954, 7060, 7057, 7061, 7053, 7059, 7058, 7056, 7055, true};
const TwLineRow kStrikethroughRow{6973, 7070, 7066, 7069, 7062, 7068, 7067, 7065, 7064, false};

// The family and style names of the run's font; false when none is found.
bool FontNames(const TwAttributes& attribute, int32_t textIndex, std::wstring& family, std::wstring& style)
{
    InterfacePtr<ITextAttrUID> familyUID(attribute.QueryRunValue<ITextAttrUID>(textIndex, kFontFamilyClass));
    InterfacePtr<ITextAttrString> styleName(attribute.QueryRunValue<ITextAttrString>(textIndex, kFontStyleClass));
    ITextModel* story = attribute.GetHostObject();
    if (!familyUID || !styleName || story == nullptr)
        return false;
    // The family attribute holds only a UID, which has meaning just inside the story's database,
    // so its name is looked up there; the style attribute already holds text. The outputs are
    // assigned after the last check and stay untouched on failure.
    InterfacePtr<IFontFamilyName> name(::GetDataBase(story), familyUID->Get(), IID_IFONTFAMILYNAME);
    if (!name)
        return false;
    family = name->GetFamilyName().GetWideString();
    style = styleName->Get().GetWideString();
    return true;
}

// The UID of the style in force at the index on the strand, and its name.
bool StyleAt(ITextModel* story, ClassID strandClass, int32_t textIndex, UID& style, std::wstring& name)
{
    if (story == nullptr)
        return false;
    InterfacePtr<IAttributeStrand> strand(story->QueryStrand(strandClass));
    if (!strand)
        return false;
    // The UID is stored before the name is looked up, so a false result can still leave it
    // changed, while the name is untouched. TwCStyleNameAttr::Write relies on that to end with an
    // empty value.
    style = strand->GetStyleUID(textIndex);
    InterfacePtr<IStyleInfo> info(::GetDataBase(story), style, IID_ISTYLEINFO);
    if (!info)
        return false;
    name = info->GetName().GetWideString();
    return true;
}

// Gives null when the reference has no database. The caller puts the result straight into an
// InterfacePtr, which releases it.
IFontFamilyList* QueryFamilyList(const UIDRef& document)
{
    return static_cast<IFontFamilyList*>(
        document.GetDataBase() != nullptr ? document.GetDataBase()->Instantiate(document.GetUID(), IID_IFONTFAMILYLIST)
                                          : nullptr);
}

}  // namespace

std::wstring TwFindFontName(const std::vector<std::unique_ptr<TwFontUsed>>& fonts, const std::wstring& family,
                            const std::wstring& style)
{
    // Entries are dereferenced unchecked, so the list must hold no null pointers.
    for (const auto& font : fonts) {
        if (font->fFamily == family && font->fStyle == style)
            return font->fPostScriptName;
    }
    return {};
}

// ---- Font face and style ----

bool TwCFontFaceAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    std::wstring family, style;
    // A run whose font can't be named ends here with false and an empty value, without reaching
    // the base Write.
    if (!FontNames(*this, textIndex, family, style))
        return false;
    // Family and style name one font together, so a change in either resets both attributes. Going
    // from family A Bold to family B Bold resets the style attribute too, although its own text is
    // still Bold.
    TwAttributes* styleAttr = GetStyle() != nullptr ? GetStyle()->FindAttribute(L"CFONTSTYLE") : nullptr;
    if (styleAttr != nullptr && (Differs(family) || styleAttr->Differs(style))) {
        Reset();
        styleAttr->Reset();
    }
    fCurrentValue = family;
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCFontFaceAttr::Apply(TwAttrList list)
{
    // The family is looked up together with the style name, so without the sibling attribute
    // nothing is added and the answer is false.
    TwAttributes* styleAttr = GetStyle() != nullptr ? GetStyle()->FindAttribute(L"CFONTSTYLE") : nullptr;
    if (!IsSet() || styleAttr == nullptr)
        return false;
    HostFontManager* fonts = HostSessionFontManager();
    InterfacePtr<IFontFamilyList> families(QueryFamilyList(GetDocumentRef()));
    // The answer tells whether a value is held, not whether an attribute was added: with no font
    // manager or family list it is still true.
    if (fonts == nullptr || !families)
        return IsSet();
    const PMString family(GetValue());
    const PMString style(styleAttr->GetValue());
    // Must start out invalid, because the test after the font lookup uses that to tell that no
    // installed font was found.
    UID uid;
    if (HostFont* font = fonts->QueryFont(family, style)) {
        // The family name reported by the font is used rather than the text asked for. It is
        // copied into a PMString before the font is released, as the reference from QueryFont is
        // owned here.
        uid = families->FindOrAddFamily(PMString(font->GetFamilyName()));
        font->Release();
    }
    // Nothing in this program records PostScript names (the fonts-used
    // list stays empty), so a family that is not installed keeps its
    // names: the text gets a missing font of that family.
    if (uid == kInvalidUID)
        uid = families->FindOrAddFamily(family);
    AddAttribute(*list, HostNewUIDAttribute(kFontFamilyClass, uid));
    return IsSet();
}

bool TwCFontStyleAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    // A font that can't be read counts as neither bold nor italic, so leaving a bold run for such
    // a run still writes a change to off.
    std::wstring bold = L"off", italic = L"off";
    InterfacePtr<IComposeScanner> scanner(QueryComposeScanner());
    std::wstring family, style;
    if (scanner && FontNames(*this, textIndex, family, style)) {
        // Bit value 2 is bold and 1 is italic: 3 turns both on, 0 turns both off.
        const int32_t bits = scanner->GetFontStyleBits(textIndex);
        bold = (bits & 2) != 0 ? L"on" : L"off";
        italic = (bits & 1) != 0 ? L"on" : L"off";
        fCurrentValue = style;
    }
    // The remembered state starts as empty text, which equals neither on nor off, so the first
    // Write puts out both instructions even for a regular font. Later ones appear only on a
    // change.
    if (bold != fLastBold) {
        AppendInstruction(document, element, L"CBOLD", bold);
        fLastBold = bold;
    }
    if (italic != fLastItalic) {
        AppendInstruction(document, element, L"CITALIC", italic);
        fLastBold = bold;
        fLastItalic = italic;
    }
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCFontStyleAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    // The attribute is made inside the lambda, which reads the value through this object, so the
    // object must be alive when the lambda is called.
    AddAttributeFor(*list, GetValue(),
                    [this] { return HostNewStringAttribute(kFontStyleClass, PMString(GetValue())); });
    return IsSet();
}

// ---- Colour ----

bool TwCColorAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrUID> color(QueryRunValue<ITextAttrUID>(textIndex, kFillColorClass));
    InterfacePtr<ITextAttrRealNumber> tint(QueryRunValue<ITextAttrRealNumber>(textIndex, kFillTintClass));
    // Both attributes are required; with one absent the value stays empty. A colour gives three
    // fields, such as Red:120:auto for a swatch named Red with UID 120. Without a colour only the
    // tint is written, as in auto, and Apply recognises that by its single field.
    if (color && tint) {
        if (color->Get() != kInvalidUID)
            fCurrentValue = ColorName(color->Get()) + L":" + TwIntText(static_cast<int32_t>(color->Get().Get())) + L":";
        fCurrentValue += TwNear(tint->Get(), kTwAutoValue) ? L"auto" : TwTintText(tint->Get());
    }
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCColorAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    TwFieldReader fields(TwSplitFields(GetValue()));
    std::wstring tint;
    if (fields.Remaining() == 1) {
        // A value without a colour is the tint alone.
        tint = fields.Next();
    } else if (fields.HasNext()) {
        // Taken in a statement of its own because the order in which call arguments are evaluated
        // is not fixed, and the name has to be consumed before the number. At least two fields are
        // present in this branch.
        const std::wstring colorName = fields.Next();
        const UID swatch = ResolveSwatch(fields.Next(), colorName);
        // A swatch that can't be resolved leaves the colour alone, but the tint is still added
        // below.
        if (swatch != kInvalidUID)
            AddAttributeFor(*list, L"swatch " + TwIntText(static_cast<int32_t>(swatch.Get())),
                            [swatch] { return HostNewUIDAttribute(kFillColorClass, swatch); });
        tint = fields.NextOr();
    }
    // A missing tint counts as 0, so Red:120 gives tint 0. The word auto becomes the special
    // number that Write turns back into auto.
    const double tintValue = tint.empty() ? 0 : tint == L"auto" ? kTwAutoValue : TwReadReal(tint);
    AddAttributeFor(*list, L"tint " + tint, [tintValue] { return HostNewRealAttribute(kFillTintClass, tintValue); });
    return IsSet();
}

// ---- Language ----

bool TwCLanguageAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrUID> uid(QueryRunValue<ITextAttrUID>(textIndex, kLanguageClass));
    // The language is a UID too and is opened in the story's database; without a story the pointer
    // stays empty and so does the value.
    InterfacePtr<ILanguage> language(uid && GetHostObject() != nullptr
                                         ? InterfacePtr<ILanguage>(::GetDataBase(GetHostObject()), uid->Get(),
                                                                   IID_ILANGUAGE)
                                         : InterfacePtr<ILanguage>());
    if (language) {
        const int32_t id = language->GetLanguageID();
        for (const TwLanguageCode& entry : kTwLanguageCodes) {
            // The lowest byte is the primary language and the next byte the sub-language: 1037
            // splits into 13 and 4, which is en_GB. Higher bits are ignored.
            if (entry.primary == (id & 0xFF) && entry.sub == ((id >> 8) & 0xFF)) {
                fCurrentValue = entry.code;
                break;
            }
        }
        // A language outside the table is written by its host name, which Apply finds again
        // through its search by name.
        if (fCurrentValue.empty())
            fCurrentValue = language->GetName().GetWideString();
    }
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCLanguageAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    ITextModel* story = GetHostObject();
    IDataBase* db = story != nullptr ? ::GetDataBase(story) : nullptr;
    InterfacePtr<ILanguageList> documentList(db, db != nullptr ? db->GetRootUID() : kInvalidUID, IID_ILANGUAGELIST);
    InterfacePtr<ILanguageList> appList(static_cast<ILanguageList*>(QueryPreferences(IID_ILANGUAGELIST)));
    if (!documentList)
        return IsSet();
    // While this is -1 the search goes by name; a code of the table replaces it with an
    // identifier.
    int32_t id = -1;
    for (const TwLanguageCode& entry : kTwLanguageCodes) {
        if (GetValue() == entry.code)
            id = entry.sub * 256 + entry.primary;
    }
    const PMString name(GetValue(), PMString::kDontTranslateDuringCall);
    // Captures the identifier by reference, so that setting it to -1 later switches this same
    // function from identifiers to names. A null list finds nothing, so the application list is
    // used below only when it exists. The table's largest identifier is 1037, which fits the
    // 16-bit cast.
    auto find = [&](const ILanguageList* list) {
        if (list == nullptr)
            return kInvalidUID;
        return id >= 0 ? list->FindByID(static_cast<int16_t>(id)) : list->FindByName(name);
    };
    UID language = find(documentList.get());
    // A UID of the application's list is not valid in the document, so a language found only there
    // is first added to the document's list, and the UID that results is the one applied.
    if (language == kInvalidUID && find(appList.get()) != kInvalidUID) {
        InterfacePtr<ILanguage> source(::GetDataBase(appList.get()), find(appList.get()), IID_ILANGUAGE);
        language = HostAddLanguage(documentList.get(), source.get());
    }
    if (language == kInvalidUID && id >= 0) {
        // A code of the table whose identifier no list knows: by its name.
        id = -1;
        language = find(documentList.get());
        if (language == kInvalidUID && find(appList.get()) != kInvalidUID) {
            InterfacePtr<ILanguage> source(::GetDataBase(appList.get()), find(appList.get()), IID_ILANGUAGE);
            language = HostAddLanguage(documentList.get(), source.get());
        }
    }
    // An unknown language adds nothing and the text keeps the one it has, yet the answer is still
    // true.
    if (language != kInvalidUID)
        AddAttribute(*list, HostNewUIDAttribute(kLanguageClass, language));
    return IsSet();
}

// ---- Kerning ----

bool TwCKerningAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrInt32> method(QueryRunValue<ITextAttrInt32>(textIndex, kKerningMethodClass));
    InterfacePtr<ITextAttrRealNumber> amount(QueryRunValue<ITextAttrRealNumber>(textIndex, kKerningAmountClass));
    if (method && amount) {
        const double value = amount->Get();
        // Two special numbers both become auto; other amounts are multiplied by 1000, so 0.025 is
        // written as 25 and Apply divides it again. Apply reads auto as kTwAutoKerning, whichever
        // of the two it came from.
        fCurrentValue = TwNear(value, kTwAutoValue) || TwNear(value, kTwAutoKerning) ? L"auto:"
                                                                                      : TwRealText(value * 1000) + L":";
        // Methods other than optical are written as metrics, and Apply treats unknown words the
        // same way.
        fCurrentValue += method->Get() == kOpticalKerning ? L"optical" : L"metrics";
    }
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCKerningAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    TwFieldReader fields(TwSplitFields(GetValue()));
    const std::wstring first = fields.NextOr();
    const double amount = first == L"auto" ? kTwAutoKerning : TwReadReal(first) / 1000;
    // A value of one field serves as amount and method at once: 25 alone gives 0.025 with metrics,
    // and auto alone gives the automatic amount with metrics.
    const std::wstring method = fields.HasNext() ? fields.Next() : first;
    InterfacePtr<IPMUnknown> amountAttr(HostNewRealAttribute(kKerningAmountClass, amount));
    InterfacePtr<IPMUnknown> methodAttr(
        HostNewIntAttribute(kKerningMethodClass, method == L"optical" ? kOpticalKerning : kMetricsKerning));
    // Applied as a pair or not at all, so an amount never arrives without its method.
    if (amountAttr && methodAttr) {
        list->ApplyAttribute(amountAttr.get());
        list->ApplyAttribute(methodAttr.get());
    }
    return IsSet();
}

// ---- OpenType features ----

bool TwCOTFeaturesAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITextAttrOTFeatures> features(QueryRunValue<ITextAttrOTFeatures>(textIndex, kOTFeaturesClass));
    if (features) {
        for (const OneOTFeature& feature : features->Get()) {
            // The first character of a tag sits in the lowest byte. Tags that don't begin with a
            // letter or digit are left out, and Apply uses the same test. The unsigned type
            // matters, as isalnum is undefined for negative values.
            const auto first = static_cast<unsigned char>(feature.tag & 0xFF);
            if (!std::isalnum(first))
                continue;
            // Lowest byte first: 0x6167696C is written as liga. Tags follow one another without a
            // separator, so each must give exactly four characters or Apply would cut the rest in
            // the wrong places.
            for (int byte = 0; byte < 4; ++byte)
                fCurrentValue.push_back(static_cast<wchar_t>((feature.tag >> (8 * byte)) & 0xFF));
        }
    }
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCOTFeaturesAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    // Each tag is four characters of one byte each, in the order written;
    // a value of any length is read whole.
    OTFeatureList features;
    const std::wstring& value = GetValue();
    // Steps through whole groups of four; ten characters give two tags and the last two characters
    // are ignored.
    for (size_t at = 0; at + 4 <= value.size(); at += 4) {
        uint32_t tag = 0;
        bool bytes = true;
        for (int byte = 0; byte < 4; ++byte) {
            const auto c = static_cast<uint32_t>(value[at + static_cast<size_t>(byte)]);
            // One character above 0xFF spoils its whole tag, since masking it would turn it into a
            // different letter. The loop still runs on, and the next group is judged afresh.
            bytes = bytes && c <= 0xFF;
            tag |= (c & 0xFF) << (8 * byte);
        }
        // Only the tag comes from the text; the second member is set to 0, as Write doesn't record
        // it.
        if (bytes && std::isalnum(static_cast<unsigned char>(tag & 0xFF)))
            features.push_back({tag, 0});
    }
    InterfacePtr<ITextAttrOTFeatures> attribute(TwNewValue<ITextAttrOTFeatures>(kOTFeaturesClass));
    if (attribute) {
        // Set even when no tag passed the tests, in which case an empty list is applied.
        attribute->Set(features);
        list->ApplyAttribute(attribute.get());
    }
    return IsSet();
}

// ---- Underline and strikethrough ----

TwCUnderlineAttr::TwCUnderlineAttr(TwStyle* style) : TwLineAttr(style, L"CUNDERLINE", kUnderlineRow) {}
TwCStrikethroughAttr::TwCStrikethroughAttr(TwStyle* style)
    : TwLineAttr(style, L"CSTRIKETHROUGH", kStrikethroughRow)
{
}

bool TwLineAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    auto real = [&](uint32_t c) { return InterfacePtr<ITextAttrRealNumber>(QueryRunValue<ITextAttrRealNumber>(textIndex, ClassID(c))); };
    auto flag = [&](uint32_t c) { return InterfacePtr<ITextAttrBoolean>(QueryRunValue<ITextAttrBoolean>(textIndex, ClassID(c))); };
    bool on = false;
    // The two kinds of line differ in how being on is stored. For a mode, only 1 counts as on.
    // When the attribute is absent the value stays empty, which is different from off.
    if (fRow.onIsMode) {
        InterfacePtr<ITextAttrInt32> mode(QueryRunValue<ITextAttrInt32>(textIndex, ClassID(fRow.on)));
        if (!mode)
            return TwAttributes::Write(textIndex, document, element);
        on = mode->Get() == 1;
    } else {
        auto value = flag(fRow.on);
        if (!value)
            return TwAttributes::Write(textIndex, document, element);
        on = value->Get();
    }
    // The remaining settings are dropped for a line that is off, so they can't be restored from
    // the text.
    if (!on) {
        fCurrentValue = L"off";
        return TwAttributes::Write(textIndex, document, element);
    }
    auto weight = real(fRow.weight), offset = real(fRow.offset), tint = real(fRow.tint), gapTint = real(fRow.gapTint);
    auto overprint = flag(fRow.overprint), gapOverprint = flag(fRow.gapOverprint);
    InterfacePtr<ITextAttrPair> type(QueryRunValue<ITextAttrPair>(textIndex, ClassID(fRow.type)));
    InterfacePtr<ITextAttrUID> color(QueryRunValue<ITextAttrUID>(textIndex, ClassID(fRow.color)));
    InterfacePtr<ITextAttrUID> fill(QueryRunValue<ITextAttrUID>(textIndex, kFillColorClass));
    // All or nothing: one absent attribute leaves the value empty instead of shifting the fields.
    // The text's fill is needed only when the line has no colour of its own, and this check is
    // what allows it to be read below.
    if (!weight || !offset || !tint || !gapTint || !overprint || !gapOverprint || !type || !color ||
        (color->Get() == kInvalidUID && !fill))
        return TwAttributes::Write(textIndex, document, element);
    // A line without its own colour is written with the colour of the text.
    const UID colorUID = color->Get() != kInvalidUID ? color->Get() : fill->Get();
    // A line without any colour leaves its colour field empty.
    const std::wstring colorText = colorUID != kInvalidUID ? ColorName(colorUID) : std::wstring();
    // Always ten fields. The fourth (0) and the eighth (#000000) are constants rather than values
    // read from the run, and Apply skips both.
    fCurrentValue = L"on:" + TwRealOrAuto(weight->Get()) + L":" + TwRealOrAuto(offset->Get()) + L":0:" + colorText +
                    L":" + TwTintText(tint->Get()) + L":" + (overprint->Get() ? L"1" : L"0") + L":#000000:" +
                    TwTintText(gapTint->Get()) + L":" + (gapOverprint->Get() ? L"1" : L"0");
    return TwAttributes::Write(textIndex, document, element);
}

bool TwLineAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    // A line that is on is written with ten fields in their places, its
    // colour field empty when it has no colour: read so, by place; any
    // other value with empty fields dropped.
    std::vector<std::wstring> placed = TwSplitAllFields(GetValue());
    // With empty fields dropped, on:1:2:0::50:1:#000000:50:0 would lose its fifth field; the skip
    // of two would then swallow the 50, and the overprint flag would be read as the tint.
    TwFieldReader fields(placed.size() == 10 && placed[0] == L"on" ? std::move(placed) : TwSplitFields(GetValue()));
    // Empty text or a first field other than on switches the line off.
    const bool on = fields.NextOr() == L"on";
    AddAttribute(*list, fRow.onIsMode ? HostNewIntAttribute(ClassID(fRow.on), on ? 1 : 0)
                                      : HostNewBoolAttribute(ClassID(fRow.on), on));
    if (!on)
        return IsSet();
    // Missing fields add nothing.
    auto real = [&](uint32_t c) {
        if (!fields.HasNext())
            return;
        // The field is consumed before it is tested, so auto adds no attribute but still keeps the
        // later fields in step.
        const std::wstring& field = fields.Next();
        if (field != L"auto")
            AddAttribute(*list, HostNewRealAttribute(ClassID(c), TwReadReal(field)));
    };
    auto flag = [&](uint32_t c) {
        if (fields.HasNext())
            AddAttribute(*list, HostNewBoolAttribute(ClassID(c), fields.Next() == L"1"));
    };
    // These calls share one reader, so their order is the field order of Write and can't be
    // changed here alone.
    real(fRow.weight);
    real(fRow.offset);
    fields.Skip(2);  // stroke type and colour are not applied
    real(fRow.tint);
    flag(fRow.overprint);
    fields.Skip();  // gap colour
    real(fRow.gapTint);
    flag(fRow.gapOverprint);
    return IsSet();
}

// ---- Style names ----

bool TwCStyleNameAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    UID style;
    // The result can be ignored: on failure the name stays empty as cleared above.
    StyleAt(GetHostObject(), kCharAttrStrandBoss, textIndex, style, fCurrentValue);
    return TwAttributes::Write(textIndex, document, element);
}

bool TwCCPIStyleNameAttr::Write(int32_t textIndex, DOMDocument* document, DOMElement* element)
{
    // Stays off unless the style's full path matches a definition, so this value is never empty.
    fCurrentValue = L"off";
    UID style;
    std::wstring path;
    ITextModel* story = GetHostObject();
    if (StyleAt(story, kCharAttrStrandBoss, textIndex, style, path)) {
        IDataBase* db = ::GetDataBase(story);
        InterfacePtr<IStyleGroupHierarchy> node(db, style, IID_ISTYLEGROUPHIERARCHY);
        if (node) {
            UID parent = node->GetParentUID();
            // Climbs from the style to the outermost group, putting each name in front: Bold
            // becomes Brand/Bold, then Print/Brand/Bold. The climb ends at a node that isn't a
            // group. The limit of 64 levels keeps a loop in the parent links from running forever.
            for (int guard = 0; guard < 64 && parent != kInvalidUID; ++guard) {
                InterfacePtr<IStyleGroupHierarchy> group(db, parent, IID_ISTYLEGROUPHIERARCHY);
                if (!group || group->GetNodeKind() != IStyleGroupHierarchy::kGroup)
                    break;
                InterfacePtr<IStyleGroupInfo> info(db, parent, IID_ISTYLEGROUPINFO);
                // A group without a readable name still adds its slash, so the depth of the path
                // is kept.
                path = (info ? info->GetName().GetWideString() : std::wstring()) + L"/" + path;
                parent = group->GetParentUID();
            }
            for (const auto& [id, definition] : ArdoGlobalData::GetInstance().GetCustomPIData()) {
                const int kind = definition.GetValue5();
                // Only definitions of kind 1 or 2 take part. The first whose name equals the path,
                // ignoring case, wins; identifier 12 gives on:12.
                if ((kind == 1 || kind == 2) && TwEqualsNoCase(definition.GetName(), path, std::locale())) {
                    fCurrentValue = L"on:" + TwIntText(id);
                    break;
                }
            }
        }
    }
    return TwAttributes::Write(textIndex, document, element);
}

// The two style name attributes are not in this list; TwCharStyle registers CSTYLENAME separately.
std::vector<std::unique_ptr<TwAttributes>> TwMakeCharacterAttributes(TwStyle* owner)
{
    std::vector<std::unique_ptr<TwAttributes>> list;
    // The face must stay ahead of the style: its Write may reset the style attribute, which has to
    // happen before that one writes itself.
    list.push_back(std::make_unique<TwCFontFaceAttr>(owner));
    list.push_back(std::make_unique<TwCFontStyleAttr>(owner));
    list.push_back(std::make_unique<TwCFontSizeAttr>(owner));
    list.push_back(std::make_unique<TwCLeadingAttr>(owner));
    list.push_back(std::make_unique<TwCBLShiftAttr>(owner));
    list.push_back(std::make_unique<TwCScriptAttr>(owner));
    list.push_back(std::make_unique<TwCCapAttr>(owner));
    list.push_back(std::make_unique<TwCLigatureAttr>(owner));
    list.push_back(std::make_unique<TwCNoBreakAttr>(owner));
    list.push_back(std::make_unique<TwCColorAttr>(owner));
    list.push_back(std::make_unique<TwCLanguageAttr>(owner));
    list.push_back(std::make_unique<TwCTrackingAttr>(owner));
    list.push_back(std::make_unique<TwCKerningAttr>(owner));
    list.push_back(std::make_unique<TwCHScaleAttr>(owner));
    list.push_back(std::make_unique<TwCVScaleAttr>(owner));
    list.push_back(std::make_unique<TwCUnderlineAttr>(owner));
    list.push_back(std::make_unique<TwCStrikethroughAttr>(owner));
    list.push_back(std::make_unique<TwCOTFeaturesAttr>(owner));
    return list;
}
