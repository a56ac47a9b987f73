#include "ContentNodeProperties.h"

#include "DLContentSchema.h"
#include "TwDateUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <xercesc/framework/psvi/XSAttributeDeclaration.hpp>
#include <xercesc/framework/psvi/XSAttributeUse.hpp>
#include <xercesc/framework/psvi/XSSimpleTypeDefinition.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <array>
#include <typeinfo>

using namespace xercesc;

namespace {

std::wstring Attribute(const DOMElement* element, const wchar_t* name)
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
    try {
        return parse(text, "C");
    } catch (const std::bad_cast&) {
        return fallback;
    }
}

// The nearest type of the schema language itself among the type and its
// bases.
const XSSimpleTypeDefinition* BuiltIn(const XSSimpleTypeDefinition* type)
{
    for (int depth = 0; type != nullptr && depth < 64; ++depth) {
        if (XMLString::equals(const_cast<XSSimpleTypeDefinition*>(type)->getNamespace(),
                              SchemaSymbols::fgURI_SCHEMAFORSCHEMA))
            return type;
        auto* base = const_cast<XSSimpleTypeDefinition*>(type)->getBaseType();
        if (base == nullptr || base == type || base->getTypeCategory() != XSTypeDefinition::SIMPLE_TYPE)
            return nullptr;
        type = static_cast<const XSSimpleTypeDefinition*>(base);
    }
    return nullptr;
}

// The property kind of an attribute type; false for types that give none.
bool KindOf(XSSimpleTypeDefinition* type, ContentNodeProperty& property)
{
    if (type == nullptr)
        return false;
    const XSSimpleTypeDefinition* builtIn = BuiltIn(type);
    const std::wstring name =
        builtIn != nullptr ? TwUCSConv::ToWString(const_cast<XSSimpleTypeDefinition*>(builtIn)->getName()) : L"";
    XSSimpleTypeDefinition* primitiveType = type->getPrimitiveType();
    const std::wstring primitive =
        primitiveType != nullptr ? TwUCSConv::ToWString(primitiveType->getName()) : std::wstring();
    if (primitive == L"string") {
        if (StringList* values = type->getLexicalEnumeration(); values != nullptr && values->size() > 0) {
            property.kind = ContentNodeProperty::kList;
            for (XMLSize_t i = 0; i < values->size(); ++i)
                property.choices.push_back(TwUCSConv::ToWString(values->elementAt(i)));
        } else {
            property.kind = ContentNodeProperty::kText;
        }
    } else if (primitive == L"boolean") {
        property.kind = ContentNodeProperty::kBoolean;
    } else if (primitive == L"float" || primitive == L"double") {
        property.kind = ContentNodeProperty::kDecimal;
    } else if (primitive == L"decimal") {
        property.kind = (name == L"int" || name == L"integer" || name == L"long") ? ContentNodeProperty::kInteger
                                                                                    : ContentNodeProperty::kDecimal;
    } else if (primitive == L"date") {
        property.kind = ContentNodeProperty::kDate;
    } else {
        return false;
    }
    return true;
}

// Sets the property's value from the attribute text, by kind; a number
// that does not read keeps the value it had.
void TakeValue(ContentNodeProperty& property, const std::wstring& value)
{
    switch (property.kind) {
    case ContentNodeProperty::kText:
        property.text = value;
        break;
    case ContentNodeProperty::kInteger:
        property.integer = ParseOr(value, property.integer, TwStringToInt);
        break;
    case ContentNodeProperty::kDecimal:
        property.decimal = ParseOr(value, property.decimal, TwStringToDouble);
        break;
    case ContentNodeProperty::kDate:
        property.date = TwUTF8Conv::Narrow(value);
        break;
    case ContentNodeProperty::kBoolean:
        property.boolean = value == L"true";
        break;
    case ContentNodeProperty::kList:
        property.SelectChoiceByText(value);
        break;
    }
}

// The schema's editable properties of the element's name, at their
// defaults.
void FromSchema(const DLContentSchema& schema, const std::wstring& elementName,
                std::vector<ContentNodeProperty>& properties)
{
    const XSComplexTypeDefinition* type = schema.FindComplexType(elementName);
    if (type == nullptr)
        return;
    XSAttributeUseList* uses = const_cast<XSComplexTypeDefinition*>(type)->getAttributeUses();
    for (XMLSize_t i = 0; uses != nullptr && i < uses->size(); ++i) {
        XSAttributeUse* use = uses->elementAt(i);
        XSAttributeDeclaration* declaration = use != nullptr ? use->getAttrDeclaration() : nullptr;
        if (declaration == nullptr)
            continue;
        const std::wstring name = TwUCSConv::ToWString(declaration->getName());
        if (ContentNodeIsExcludedAttribute(name))
            continue;
        ContentNodeProperty property;
        if (!KindOf(declaration->getTypeDefinition(), property))
            continue;
        property.label = name;
        property.key = TwUTF8Conv::Narrow(name);
        const XMLCh* constraint = use->getConstraintType() != XSConstants::VALUE_CONSTRAINT_NONE
                                      ? use->getConstraintValue()
                                  : declaration->getConstraintType() != XSConstants::VALUE_CONSTRAINT_NONE
                                      ? declaration->getConstraintValue()
                                      : nullptr;
        if (constraint != nullptr)
            TakeValue(property, TwUCSConv::ToWString(constraint));
        properties.push_back(std::move(property));
    }
}

ContentNodeProperty ReadOnly(const wchar_t* name, ContentNodeProperty::Kind kind)
{
    ContentNodeProperty property;
    property.kind = kind;
    property.label = name;
    property.key = TwUTF8Conv::Narrow(name);
    property.editable = false;
    return property;
}

}  // namespace

std::wstring ContentNodeProperty::GetChoiceText() const
{
    return chosen >= 0 && chosen < static_cast<int>(choices.size()) ? choices[chosen] : std::wstring();
}

void ContentNodeProperty::SelectChoiceByText(const std::wstring& choice)
{
    const auto found = std::find(choices.begin(), choices.end(), choice);
    if (found != choices.end())
        chosen = static_cast<int>(found - choices.begin());
}

bool ContentNodeIsExcludedAttribute(const std::wstring& name)
{
    static const std::array<std::wstring, 4> excluded{L"lastid", L"nodeid", L"nodeType", L"twwidget"};
    return std::find(excluded.begin(), excluded.end(), name) != excluded.end();
}

std::vector<ContentNodeProperty> ContentNodeBuildProperties(const DLContentSchema& schema,
                                                            const DOMElement* element)
{
    std::vector<ContentNodeProperty> properties;
    if (element == nullptr)
        return properties;
    FromSchema(schema, TwUCSConv::ToWString(element->getTagName()), properties);
    for (ContentNodeProperty& property : properties)
        if (HasAttribute(element, property.label))
            TakeValue(property, Attribute(element, property.label.c_str()));

    ContentNodeProperty nodeId = ReadOnly(L"nodeid", ContentNodeProperty::kInteger);
    nodeId.integer = ParseOr(Attribute(element, L"nodeid"), 0, TwStringToInt);
    properties.push_back(nodeId);
    ContentNodeProperty nodeType = ReadOnly(L"nodeType", ContentNodeProperty::kText);
    nodeType.text = Attribute(element, L"nodeType");
    if (nodeType.text.empty())
        nodeType.text = L"unknown";
    properties.push_back(nodeType);
    if (HasAttribute(element, L"twwidget")) {
        ContentNodeProperty widget = ReadOnly(L"twwidget", ContentNodeProperty::kText);
        widget.text = Attribute(element, L"twwidget");
        properties.push_back(widget);
    }
    return properties;
}

std::wstring ContentNodePropertyText(const ContentNodeProperty& property)
{
    switch (property.kind) {
    case ContentNodeProperty::kText:
        return property.text;
    case ContentNodeProperty::kInteger:
        return std::to_wstring(property.integer);
    case ContentNodeProperty::kDecimal:
        return TwDoubleToString(property.decimal, "C");
    case ContentNodeProperty::kDate:
        return TwUTF8Conv::Wide(property.date);
    case ContentNodeProperty::kBoolean:
        return property.boolean ? L"true" : L"false";
    case ContentNodeProperty::kList:
        return property.GetChoiceText();
    }
    return std::wstring();
}
