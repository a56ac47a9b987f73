#pragma once

// The properties of one content element as the content tree shows them:
// one editable property per attribute its schema type declares (but the
// numbering and widget attributes), valued from the element, then the
// read-only "nodeid", "nodeType" and, when present, "twwidget". And the
// way back: the attribute text of an edited property, always written in the
// "C" locale.

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

class DLContentSchema;

struct ContentNodeProperty {
    enum Kind { kText = 1, kInteger = 2, kDecimal = 3, kDate = 4, kBoolean = 5, kList = 7 };
    Kind kind = kText;
    std::wstring label;
    std::string key;  // UTF-8 attribute name
    bool editable = true;
    std::wstring text;
    int integer = 0;
    double decimal = 0;
    std::string date;  // UTF-8
    bool boolean = false;
    std::vector<std::wstring> choices;
    int chosen = -1;  // index into choices, -1 for none

    std::wstring GetChoiceText() const;
    void SelectChoiceByText(const std::wstring& text);
};

// The attribute names that never become editable properties.
bool ContentNodeIsExcludedAttribute(const std::wstring& name);

// The properties of the element (null gives none).
std::vector<ContentNodeProperty> ContentNodeBuildProperties(const DLContentSchema& schema,
                                                            const xercesc::DOMElement* element);

// The attribute text of the property's value.
std::wstring ContentNodePropertyText(const ContentNodeProperty& property);
