#include "TwXmlAttributes.h"

#include "TwUCSConv.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cmath>
#include <locale>
#include <sstream>

double TwGetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double defaultValue)
{
    if (element == nullptr || name == nullptr)
        return defaultValue;
    const XMLCh* value = element->getAttribute(TwUCSConv(name).GetText());
    if (value == nullptr || *value == 0)
        return defaultValue;
    std::wistringstream in(TwUCSConv::ToWString(value));
    in.imbue(std::locale::classic());
    double number = 0;
    in >> std::ws >> number;
    if (in.fail() || !std::isfinite(number))
        return defaultValue;
    in >> std::ws;
    return in.eof() ? number : defaultValue;
}
