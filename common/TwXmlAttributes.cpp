/*
 * Reads attributes of a DOM element as double, int32 or text. Names go to Xerces as XMLCh through
 * TwUCSConv, and values come back as wide text before parsing. A null element or name is treated
 * like an absent attribute. The integer getter is a thin layer over TwReadIntAttribute.
 */
#include "TwXmlAttributes.h"

#include "TwUCSConv.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

double TwGetDoubleAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, double defaultValue)
{
    if (element == nullptr || name == nullptr)
        return defaultValue;
    // The temporary holder lives until the end of the full expression, which covers the
    // getAttribute call.
    const XMLCh* value = element->getAttribute(TwUCSConv(name).GetText());
    if (value == nullptr || *value == 0)
        return defaultValue;
    std::wistringstream in(TwUCSConv::ToWString(value));
    // Keeps the decimal point a "." whatever the global locale is.
    in.imbue(std::locale::classic());
    double number = 0;
    in >> std::ws >> number;
    if (in.fail() || !std::isfinite(number))
        return defaultValue;
    in >> std::ws;
    // Anything left after the number rejects the whole value: "1.5 " gives 1.5, while "1.5 x"
    // gives the default.
    return in.eof() ? number : defaultValue;
}

std::optional<int32_t> TwReadIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name,
                                          bool& present)
{
    present = element != nullptr && name != nullptr && element->hasAttribute(TwUCSConv(name).GetText());
    if (!present)
        return std::nullopt;
    std::wstring text = TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
    // XML white space around the number does not count.
    const wchar_t* const kWhiteSpace = L" \t\r\n";
    // For text of white space only, the search returns npos and min limits it to the size, so
    // everything is erased. The next line then relies on npos + 1 wrapping to 0.
    text.erase(0, std::min(text.size(), text.find_first_not_of(kWhiteSpace)));
    text.erase(text.find_last_not_of(kWhiteSpace) + 1);
    size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) {
        negative = text[0] == L'-';
        at = 1;
    }
    if (at >= text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < L'0' || text[at] > L'9')
            return std::nullopt;
        value = value * 10 + (text[at] - L'0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; the check after the
        // sign is applied refuses the positive 2147483648. Testing at each digit also keeps value
        // from overflowing int64.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t TwGetIntAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name, int32_t defaultValue)
{
    bool present = false;
    return TwReadIntAttribute(element, name, present).value_or(defaultValue);
}

std::wstring TwGetStringAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name)
{
    if (element == nullptr || name == nullptr)
        return std::wstring();
    const XMLCh* value = element->getAttribute(TwUCSConv(name).GetText());
    return value == nullptr ? std::wstring() : TwUCSConv::ToWString(value);
}
