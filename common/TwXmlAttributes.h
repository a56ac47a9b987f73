#pragma once

// Reading attributes of XML elements.

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <optional>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// The attribute read as a number in the "C" locale (the whole text, white
// space around it allowed); the default when the attribute is absent or no
// number.
double TwGetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double defaultValue);
// The attribute read as a decimal integer (an optional sign and digits,
// within int32, white space around them allowed); the default when absent or
// not such a number (an empty value included).
int32_t TwGetIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, int32_t defaultValue);
// The same, telling an absent attribute (nullopt with `present` false) from
// one that is no decimal integer (nullopt with `present` true).
std::optional<int32_t> TwReadIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name,
                                          bool& present);
// The attribute's text; empty when absent.
std::wstring TwGetStringAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name);
