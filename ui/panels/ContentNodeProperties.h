#pragma once

// The properties of one content element as the content tree shows them:
// one editable property per attribute its schema type declares (but the
// numbering and widget attributes), valued from the element, then the
// read-only "nodeid", "nodeType" and, when present, "twwidget". And the
// way back: the attribute text of an edited property, written in the "C"
// locale.

#include "ArdoProperty.h"

#include <xercesc/dom/DOMElement.hpp>

#include <set>
#include <string>
#include <vector>

class DLContentSchema;

// The attribute names that never become editable properties.
const std::set<std::wstring>& ContentNodeExcludedAttributes();

// The properties of the element (null gives none).
std::vector<ArdoProperty> ContentNodeBuildProperties(const DLContentSchema& schema,
                                                     const xercesc::DOMElement* element);

// The attribute text of the property's value; empty for kinds the tree
// does not edit.
std::wstring ContentNodePropertyText(const ArdoProperty& property);
