/*
 * Forwards each style operation to an owned list of attributes, in the order they were added.
 * SetValueForKey leaves values with the attributes, and Apply later has them add host attributes
 * to the caller's list. Write and Apply drop the attributes' own results, so one that has nothing
 * to give does not stop the rest.
 */
#include "TwStyle.h"

#include <cwchar>

TwStyle::TwStyle(IDocument* source) : fSource(source) {}

TwStyle::~TwStyle() = default;

void TwStyle::AddAttributes(std::vector<std::unique_ptr<TwAttributes>> attributes)
{
    for (auto& attribute : attributes)
        fAttributes.push_back(std::move(attribute));
    fHostObjectSet = false;  // the new attributes have no text yet
}

void TwStyle::Reset()
{
    for (auto& attribute : fAttributes)
        attribute->Reset();
}

bool TwStyle::Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                    XERCES_CPP_NAMESPACE::DOMElement* element)
{
    for (auto& attribute : fAttributes)
        attribute->Write(textIndex, document, element);
    return true;
}

void TwStyle::SetHostObject(ITextModel* hostObject)
{
    // The flag is needed beside the pointer because null is also the initial value: a first call
    // with null must still reach the attributes.
    if (fHostObjectSet && hostObject == fHostObject)
        return;
    for (auto& attribute : fAttributes)
        attribute->SetHostObject(hostObject);
    fHostObject = hostObject;
    fHostObjectSet = true;
}

bool TwStyle::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    for (auto& attribute : fAttributes) {
        // The first character rules out nearly every other key at once.
        const wchar_t* own = attribute->GetKey();
        // A refusal does not end the search, as two attributes may share a key: the rules above
        // and below a paragraph both use "PRULE".
        if (own != nullptr && own[0] == key[0] && key == own && attribute->SetValueForKey(key, value))
            return true;
    }
    return false;
}

bool TwStyle::Apply(TwAttrList list)
{
    for (auto& attribute : fAttributes)
        attribute->Apply(list);
    return true;
}

TwAttributes* TwStyle::FindAttribute(const wchar_t* key) const
{
    // A null key counts as the empty text on both sides, so wcscmp never gets a null pointer.
    const wchar_t* wanted = key != nullptr ? key : L"";
    for (const auto& attribute : fAttributes) {
        const wchar_t* own = attribute->GetKey();
        if (std::wcscmp(wanted, own != nullptr ? own : L"") == 0)
            return attribute.get();
    }
    return nullptr;
}

std::wstring TwStyle::FindFontName(const std::wstring&, const std::wstring&) const { return std::wstring(); }
