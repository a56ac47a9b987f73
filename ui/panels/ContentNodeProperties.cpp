/*
 * Maps the attributes of a content element to property objects and a property's value back to
 * attribute text. ContentNodeBuildProperties lets the schema supply the properties with their
 * starting values, overwrites those whose attribute is present through TakeValue, and appends the
 * identifying ones. ContentNodePropertyText switches over the same kinds as TakeValue, so a new
 * kind needs a case in both.
 */
#include "ContentNodeProperties.h"

#include "DLContentSchema.h"
#include "TwDateUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <typeinfo>

using namespace xercesc;

namespace {

std::wstring Attribute(const DOMElement* element, const std::wstring& name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

bool HasAttribute(const DOMElement* element, const std::wstring& name)
{
    return element->hasAttribute(TwUCSConv(name).GetText());
}

// The number, or `fallback` when the text is not one in the "C" locale.
template <class Number, class Parse>
Number ParseOr(const std::wstring& text, Number fallback, Parse parse)
{
    // Only std::bad_cast is turned into the fallback; other exceptions pass on to the caller.
    try {
        return parse(text, "C");
    } catch (const std::bad_cast&) {
        return fallback;
    }
}

// The attribute's text as the property's value, by kind; a number that
// does not read keeps the value the schema gave.
void TakeValue(ArdoProperty& property, const std::wstring& value)
{
    switch (property.GetKind()) {
    case kArdoPropText:
        property.SetTextValue(value);
        break;
    case kArdoPropInteger:
        property.SetIntValue(ParseOr(value, property.GetIntValue(), TwStringToInt));
        break;
    case kArdoPropDecimal:
        property.SetDecimalValue(ParseOr(value, property.GetDecimalValue(), TwStringToDouble));
        break;
    case kArdoPropDate:
        property.SetDateValue(TwUTF8Conv::Narrow(value));
        break;
    case kArdoPropBoolean:
        // Only the exact word true counts: 1 or TRUE gives false, and is written back as false.
        property.SetBoolValue(value == L"true");
        break;
    case kArdoPropList:
        property.SelectChoiceByText(value);
        break;
    default:
        break;
    }
}

}  // namespace

const std::set<std::wstring>& ContentNodeExcludedAttributes()
{
    static const std::set<std::wstring> excluded{L"lastid", L"nodeid", L"nodeType", L"twwidget"};
    return excluded;
}

std::vector<ArdoProperty> ContentNodeBuildProperties(const DLContentSchema& schema, const DOMElement* element)
{
    std::vector<ArdoProperty> properties;
    if (element == nullptr)
        return properties;
    ArdoProperty::FromSchema(&schema, TwUCSConv::ToWString(element->getTagName()), properties,
                             ContentNodeExcludedAttributes());
    // getAttribute gives empty text for a missing attribute as well, so presence is asked first:
    // an absent attribute keeps the schema's value, an empty one is passed to TakeValue.
    for (ArdoProperty& property : properties)
        if (HasAttribute(element, property.GetLabel()))
            TakeValue(property, Attribute(element, property.GetLabel()));

    // These names are excluded above, so they are added here once. A missing or unreadable nodeid
    // shows as 0, a missing or empty nodeType as unknown.
    const int nodeId = ParseOr(Attribute(element, L"nodeid"), 0, TwStringToInt);
    properties.emplace_back(kArdoPropInteger, L"nodeid", "nodeid", false, nodeId, false, false);
    std::wstring nodeType = Attribute(element, L"nodeType");
    if (nodeType.empty())
        nodeType = L"unknown";
    properties.emplace_back(kArdoPropText, L"nodeType", "nodeType", false, nodeType, false, false);
    if (HasAttribute(element, L"twwidget"))
        properties.emplace_back(kArdoPropText, L"twwidget", "twwidget", false, Attribute(element, L"twwidget"), false,
                                false);
    return properties;
}

std::wstring ContentNodePropertyText(const ArdoProperty& property)
{
    switch (property.GetKind()) {
    case kArdoPropText:
        return property.GetTextValue();
    case kArdoPropInteger:
        return std::to_wstring(property.GetIntValue());
    case kArdoPropDecimal:
        // The C locale gives a decimal point whatever the user's settings, which is also what
        // TakeValue parses.
        return TwDoubleToString(property.GetDecimalValue(), "C");
    case kArdoPropDate:
        return TwUTF8Conv::Wide(property.GetDateValue());
    case kArdoPropBoolean:
        return property.GetBoolValue() ? L"true" : L"false";
    case kArdoPropList:
        return property.GetChoiceText();
    default:
        return std::wstring();
    }
}
