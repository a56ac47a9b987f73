/*
 * Moves one formatting value between a story and XML processing instructions. On export, Write
 * appends fCurrentValue when it differs from fLastValue; on import, TakeValue stores into that
 * same fLastValue, so the two directions affect each other unless Reset comes between them. Host
 * values are read through a compose scanner fetched from the story on first need. Colours are
 * matched by their text against the document's swatches. Found swatches and made attributes are
 * kept in maps that Reset leaves alone.
 */
#include "TwAttributes.h"

#include "IClipboard.h"
#include "IDocument.h"
#include "IStyles.h"
#include "TwAttrValues.h"
#include "TwDomBuild.h"
#include "TwOxColors.h"
#include "TwStyle.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>

XERCES_CPP_NAMESPACE_USE

TwAttributes::TwAttributes(TwStyle* style, const wchar_t* key) : fStyle(style), fKey(key) {}

TwAttributes::~TwAttributes() = default;

// After this the next non-empty value is written even if it equals the one written before;
// fCurrentValue, the story and its scanner stay.
void TwAttributes::Reset()
{
    fLastValue.clear();
    fSet = false;
}

bool TwAttributes::Write(int32_t, DOMDocument* document, DOMElement* element)
{
    // An empty value is skipped without touching fLastValue: the values 12, 12, empty, 12, 14 in
    // turn give two instructions, 12 and 14.
    if (!Differs(fCurrentValue))
        return false;
    if (fKeyText.empty())
        fKeyText = TwUCSConv(fKey).GetText();
    AppendInstruction(document, element, fKeyText.c_str(), fCurrentValue);
    // Recorded only after the append, so a value whose append throws still counts as unwritten.
    fLastValue = fCurrentValue;
    return true;
}

void TwAttributes::AppendInstruction(DOMDocument* document, DOMElement* element, const wchar_t* target,
                                     const std::wstring& data)
{
    AppendInstruction(document, element, TwUCSConv(target).GetText(), data);
}

void TwAttributes::AppendInstruction(DOMDocument* document, DOMElement* element, const XMLCh* target,
                                     const std::wstring& data)
{
    TwDomBuild::AppendNew(element, document->createProcessingInstruction(target, TwUCSConv(data).GetText()));
}

void TwAttributes::SetHostObject(ITextModel* hostObject)
{
    if (hostObject == fHostObject.get())
        return;
    // The new reference is taken first because fHostObject takes over a reference without adding
    // one.
    if (hostObject != nullptr)
        hostObject->AddRef();
    fHostObject.reset(hostObject);
    // The scanner belongs to the previous story; kept, it would answer for the wrong text.
    // Scanner() asks the new story when next needed.
    fScanner.reset(nullptr);
}

bool TwAttributes::SetValueForKey(const std::wstring&, const std::wstring&) { return false; }

// The keys are compared by content. An empty value also counts as taken, and a later value with
// the same key replaces the earlier one.
bool TwAttributes::TakeValue(const std::wstring& key, const std::wstring& value)
{
    if (key != fKey)
        return false;
    fLastValue = value;
    fSet = true;
    return true;
}

bool TwAttributes::Apply(TwAttrList) { return false; }

void TwAttributes::AddAttribute(AttributeBossList& list, IPMUnknown* attribute)
{
    // Takes over the caller's reference and drops it on return, so callers pass a new object and
    // must not release it themselves.
    InterfacePtr<IPMUnknown> held(attribute);
    if (held)
        list.ApplyAttribute(held.get());
}

void TwAttributes::AddAttributeFor(AttributeBossList& list, const std::wstring& value,
                                   const std::function<IPMUnknown*()>& make)
{
    // Enough for the values one attribute meets in a story; more are made
    // again rather than held.
    constexpr size_t kKept = 32;
    auto found = fMade.find(value);
    if (found == fMade.end()) {
        // A null from make leaves this list empty, and the empty list is stored too: later runs
        // with the value add nothing and do not call make again.
        AttributeBossList made;
        AddAttribute(made, make());
        // Clearing comes before the insertion, so found never points into a cleared map. The 33rd
        // distinct value empties the map and is then its only entry.
        if (fMade.size() >= kKept)
            fMade.clear();
        found = fMade.emplace(value, std::move(made)).first;
    }
    list.ApplyAttributes(found->second);
}

bool TwAttributes::Differs(const std::wstring& value) const { return !value.empty() && value != fLastValue; }

IDocument* TwAttributes::GetStyleDocument() const { return fStyle != nullptr ? fStyle->GetSource() : nullptr; }

IDocument* TwAttributes::GetDocument() const
{
    if (IDocument* document = GetStyleDocument())
        return document;
    IActiveContext* context = GetActiveContext();
    IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
    if (document == nullptr)
        return nullptr;
    InterfacePtr<IDocument> asDocument(document, IID_IDOCUMENT);
    return asDocument.get();  // the document holds it; not referenced for the caller
}

UIDRef TwAttributes::GetDocumentRef() const
{
    IDocument* document = GetDocument();
    return document != nullptr ? document->GetDocWorkSpace() : UIDRef::gNull;
}

IComposeScanner* TwAttributes::Scanner() const
{
    // A null answer is not remembered: the story is asked again on the next call.
    if (!fScanner && fHostObject)
        fScanner.reset(static_cast<IComposeScanner*>(fHostObject->QueryInterface(IID_ICOMPOSESCANNER)));
    return fScanner.get();
}

IComposeScanner* TwAttributes::QueryComposeScanner() const
{
    IComposeScanner* scanner = Scanner();
    // Scanner() only lends its pointer, so the caller's own reference is added here.
    if (scanner != nullptr)
        scanner->AddRef();
    return scanner;
}

int32_t TwAttributes::GetRunLength(int32_t textIndex) const
{
    IComposeScanner* scanner = Scanner();
    return scanner != nullptr ? scanner->GetRunLength(textIndex) : 0;
}

IPMUnknown* TwAttributes::QueryRunAttribute(int32_t textIndex, ClassID attributeClass, PMIID interfaceId) const
{
    IComposeScanner* scanner = Scanner();
    if (scanner == nullptr)
        return nullptr;
    // One character's range: within one run, as the scanner's range must be.
    return scanner->QueryAttributeAt(textIndex, textIndex + 1, attributeClass, interfaceId);
}

std::wstring TwAttributes::ColorName(UID color) const { return TwColorToName(color, GetDocumentRef()); }

UID TwAttributes::FindSwatchByColorName(const std::wstring& colorName) const
{
    const UIDRef document = GetDocumentRef();
    IDataBase* db = document.GetDataBase();
    // A document's swatches are walked once for each colour, not once for
    // each run that names it: the swatch found before is taken again while
    // it still has the colour it had then.
    const auto found = fSwatchesFound.find(colorName);
    // A UID has meaning only within its database, so an entry found in another document is not
    // used.
    if (found != fSwatchesFound.end() && db != nullptr && found->second.database == db) {
        int32_t space = 0;
        std::vector<PMReal> components;
        if (ReadColour(db, found->second.swatch, space, components) && space == found->second.space &&
            components == found->second.components)
            return found->second.swatch;
    }
    const UID swatch = FindSwatchInDocument(document, colorName);
    FoundSwatch entry{db, swatch, 0, {}};
    // Only a swatch whose colour could be read is remembered. A colour that was not found is
    // searched for again each time, so a swatch added later is picked up.
    if (swatch != kInvalidUID && ReadColour(db, swatch, entry.space, entry.components))
        fSwatchesFound[colorName] = std::move(entry);
    else
        fSwatchesFound.erase(colorName);
    return swatch;
}

bool TwAttributes::ReadColour(IDataBase* db, UID uid, int32_t& space, std::vector<PMReal>& components)
{
    // The order matters: the class is asked only for a UID known to be valid. On false the output
    // arguments are left as they were.
    if (db == nullptr || !db->IsValidUID(uid) || db->GetClass(uid) != kPMColorBoss)
        return false;
    InterfacePtr<IColorData> color(db, uid, IID_ICOLORDATA);
    if (!color)
        return false;
    space = color->GetColorSpace();
    components = color->GetColorData();
    return true;
}

UID TwAttributes::FindSwatchInDocument(const UIDRef& document, const std::wstring& colorName)
{
    InterfacePtr<ISwatchList> swatches(document, IID_ISWATCHLIST);
    for (int32_t i = 0; swatches && i < swatches->GetNumSwatches(); ++i) {
        const UIDRef swatch = swatches->GetNthSwatch(i);
        // Objects that are not colours read as "#000000", so without this test a search for black
        // could stop at one of them.
        if (swatch.GetDataBase()->GetClass(swatch.GetUID()) != kPMColorBoss)
            continue;
        if (TwColorToName(swatch.GetUID(), document) == colorName)
            return swatch.GetUID();
    }
    return kInvalidUID;
}

UID TwAttributes::ResolveSwatch(const std::wstring& uidText, const std::wstring& colorName) const
{
    const int32_t number = TwReadInt(uidText);
    const UID uid(static_cast<uint32_t>(number));
    // The UID comes from outside: it is taken only when it is a colour
    // swatch of the document (any other object would read as "#000000").
    if (number > 0 && NamesColour(GetDocumentRef(), uid, colorName))
        return uid;
    return FindSwatchByColorName(colorName);
}

bool TwAttributes::NamesColour(const UIDRef& document, UID uid, const std::wstring& colorName)
{
    IDataBase* db = document.GetDataBase();
    return db != nullptr && db->IsValidUID(uid) && db->GetClass(uid) == kPMColorBoss &&
           TwColorToName(uid, document) == colorName;
}
