#pragma once

// Reading attributes of XML elements.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// The attribute read as a number in the "C" locale (the whole text, white
// space around it allowed); the default when the attribute is absent or no
// number.
double TwGetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double defaultValue);
