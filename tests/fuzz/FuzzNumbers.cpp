// Numbers typed into numeric fields and read from numeric XML attributes:
// whatever the text, an integer is accepted exactly when it is an optional
// sign and decimal digits within 32 bits, with white space around it, and
// then has that value; a decimal read never gives a value for a text that
// holds no digit.

#include "FuzzSupport.h"
#include "TwDateUtils.h"
#include "TwUCSConv.h"
#include "TwXmlAttributes.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace {

// The value of `text` as a decimal int32 with `space` around it, if it is one.
std::optional<int32_t> Reference(const std::wstring& text, const wchar_t* space)
{
    const size_t first = text.find_first_not_of(space);
    if (first == std::wstring::npos)
        return std::nullopt;
    const std::wstring number = text.substr(first, text.find_last_not_of(space) - first + 1);
    size_t at = number[0] == L'-' || number[0] == L'+' ? 1 : 0;
    if (at == number.size())
        return std::nullopt;
    long long value = 0;
    for (; at < number.size(); ++at) {
        if (number[at] < L'0' || number[at] > L'9')
            return std::nullopt;
        value = value * 10 + (number[at] - L'0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    value = number[0] == L'-' ? -value : value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    static const bool xml = [] {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        return true;
    }();
    (void)xml;
    std::wstring text;
    for (size_t i = 0; i < size && i < 64; ++i)  // ASCII: the classic locale's white space is ASCII's
        text += static_cast<wchar_t>(data[i] & 0x7F ? data[i] & 0x7F : L' ');

    std::optional<int32_t> typed;
    try {
        typed = TwStringToInt(text, "C");
    } catch (const std::bad_cast&) {
    }
    if (typed != Reference(text, L" \t\n\v\f\r"))
        Fail("an integer field judged a text wrongly");
    try {
        TwStringToDouble(text, "C");
        if (text.find_first_of(L"0123456789") == std::wstring::npos && text.find(L"nan") == std::wstring::npos &&
            text.find(L"inf") == std::wstring::npos)
            Fail("a decimal field took a text without digits");
    } catch (const std::bad_cast&) {
    }

    using namespace XERCES_CPP_NAMESPACE;
    DOMImplementation* dom = DOMImplementationRegistry::getDOMImplementation(TwUCSConv("LS").GetText());
    std::unique_ptr<DOMDocument> document(dom->createDocument(nullptr, TwUCSConv("e").GetText(), nullptr));
    DOMElement* element = document->getDocumentElement();
    element->setAttribute(TwUCSConv("n").GetText(), TwUCSConv(text).GetText());
    const std::optional<int32_t> expected = Reference(text, L" \t\n\r");
    if (TwGetIntAttribute(element, "n", -1) != expected.value_or(-1) ||
        TwGetIntAttribute(element, "n", 7) != expected.value_or(7))
        Fail("an int attribute read wrongly");
    return 0;
}
