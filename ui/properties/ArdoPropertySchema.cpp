// Properties from the attributes an element's type declares in an entity's
// XML schema, made by the kind of each attribute's datatype.

#include "ArdoProperty.h"
#include "DLContentSchema.h"
#include "TwDateUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <xercesc/framework/psvi/XSAttributeDeclaration.hpp>
#include <xercesc/framework/psvi/XSSimpleTypeDefinition.hpp>
#include <xercesc/validators/datatype/DatatypeValidator.hpp>

#include <optional>
#include <typeinfo>

using namespace xercesc;

namespace {

// A default that is not a plain "C" number (such as INF) counts as none:
// the attribute keeps its place with the value 0.
template <class Read>
auto NumberOr0(const std::optional<std::wstring>& text, Read read) -> decltype(read(std::wstring()))
{
    // Without a default the reader is not called at all, so it gets real attribute text and needs
    // no case for a missing one.
    if (!text)
        return 0;
    try {
        return read(*text);
    } catch (const std::bad_cast&) {
        // Just the failed conversion is turned into 0; another kind of exception would pass on to
        // the caller of FromSchema.
        return 0;
    }
}

// Reads in the "C" locale, so the point is the decimal sign whatever the user's settings: "2.5"
// gives 2.5, while "INF" or no default gives 0.
double DecimalOf(const std::optional<std::wstring>& text)
{
    return NumberOr0(text, [](const std::wstring& t) { return TwStringToDouble(t, "C"); });
}

// Compares the type's own name exactly. An anonymous type has a null name and counts as not an
// integer, as does a name outside these three, and PropertyOf then makes a decimal property.
bool IsIntegerTypeName(const XMLCh* name)
{
    if (name == nullptr)
        return false;
    const std::wstring text = TwUCSConv::ToWString(name);
    return text == L"int" || text == L"integer" || text == L"long";
}

// An empty result stands both for a null list and for one without values; PropertyOf takes it to
// mean free text instead of a list of choices.
std::vector<std::wstring> Enumeration(XSSimpleTypeDefinition* type)
{
    std::vector<std::wstring> texts;
    if (StringList* values = type->getLexicalEnumeration())
        for (XMLSize_t i = 0; i < values->size(); ++i)
            texts.push_back(TwUCSConv::ToWString(values->elementAt(i)));
    return texts;
}

// The property of one attribute, or none for a datatype without a kind.
std::optional<ArdoProperty> PropertyOf(XSSimpleTypeDefinition* type, DatatypeValidator* validator,
                                       const std::wstring& label, const std::string& key,
                                       const std::optional<std::wstring>& defaultText)
{
    // The type of `value` selects the ArdoProperty constructor, so each case must pass the C++
    // type that belongs to its kind: a wide string, bool, double, int or narrow string.
    auto make = [&](int kind, auto value) { return ArdoProperty(kind, label, key, true, value, true, false); };
    switch (validator->getType()) {
    case DatatypeValidator::String: {
        const std::vector<std::wstring> values = Enumeration(type);
        if (values.empty())
            return make(kArdoPropText, defaultText.value_or(std::wstring()));
        ArdoPropertyChoices choices;
        const int chosen = ArdoProperty::ChoicesFromEnumeration(choices, values, defaultText ? &*defaultText : nullptr);
        return ArdoProperty(choices, kArdoPropList, label, key, true, chosen, true, false);
    }
    case DatatypeValidator::Boolean:
        // An empty optional never equals a text, so a missing default gives false without a
        // separate test.
        return make(kArdoPropBoolean, defaultText == L"true");
    case DatatypeValidator::Float:
    case DatatypeValidator::Double:
        return make(kArdoPropDecimal, DecimalOf(defaultText));
    case DatatypeValidator::Decimal:
        // Xerces reports the integer types under the Decimal validator too, so the type's name has
        // to separate them: an "int" with default "7" becomes the integer 7, another decimal type
        // with "2.5" the decimal 2.5.
        if (IsIntegerTypeName(type->getName()))
            return make(kArdoPropInteger,
                        NumberOr0(defaultText, [](const std::wstring& t) { return TwStringToInt(t, "C"); }));
        return make(kArdoPropDecimal, DecimalOf(defaultText));
    case DatatypeValidator::Date:
        return make(kArdoPropDate, TwUTF8Conv::Narrow(defaultText.value_or(std::wstring())));
    default:
        return std::nullopt;
    }
}

}  // namespace

void ArdoProperty::FromSchema(const DLContentSchema* schema, const std::wstring& elementName,
                              std::vector<ArdoProperty>& properties, const std::set<std::wstring>& skip)
{
    if (schema == nullptr)
        return;
    // The cast is needed because the Xerces getters used below are not const; the schema's type is
    // read here, not changed.
    auto* type = const_cast<XSComplexTypeDefinition*>(schema->FindComplexType(elementName));
    XSAttributeUseList* uses = type != nullptr ? type->getAttributeUses() : nullptr;
    for (XMLSize_t i = 0; uses != nullptr && i < uses->size(); ++i) {
        XSAttributeUse* use = uses->elementAt(i);
        XSAttributeDeclaration* declaration = use != nullptr ? use->getAttrDeclaration() : nullptr;
        if (declaration == nullptr)
            continue;
        const std::wstring label = TwUCSConv::ToWString(declaration->getName());
        // The match is exact, including case, and against the attribute's name before it is
        // narrowed to UTF-8 for the key.
        if (skip.count(label) != 0)
            continue;
        XSSimpleTypeDefinition* simpleType = declaration->getTypeDefinition();
        DatatypeValidator* validator = simpleType != nullptr ? simpleType->getDatatypeValidator() : nullptr;
        // PropertyOf uses the validator without a null test, so attributes lacking one must be
        // dropped here.
        if (validator == nullptr)
            continue;
        // Results are appended in the order of the attribute uses, after whatever the caller's
        // vector already holds; a datatype without a kind adds nothing.
        if (std::optional<ArdoProperty> property = PropertyOf(simpleType, validator, label, TwUTF8Conv::Narrow(label),
                                                              DLContentSchema::AttributeConstraint(use)))
            properties.push_back(std::move(*property));
    }
}
