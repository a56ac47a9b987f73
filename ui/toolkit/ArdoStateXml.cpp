/*
 * Checks a stored text with plain string searches and one forward scan before the XML parser gets
 * to see it, and writes elements back as text. ArdoParseStateXml runs the cheap length test first
 * and the nesting scan last, and parses only when none of them objects.
 */
#include "ArdoStateXml.h"

#include <algorithm>
#include <limits>

namespace {

// How deep the text's elements nest, read as the parser reads tags (a '<'
// inside a quoted attribute value starts none); past the bound it stops
// counting.
size_t Nesting(const std::wstring& text)
{
    size_t depth = 0, deepest = 0;
    // One level past the bound is enough for the caller's comparison, so the scan ends there.
    for (size_t at = text.find(L'<'); at != std::wstring::npos && deepest <= kArdoMaxStateNesting;
         at = text.find(L'<', at)) {
        const wchar_t next = at + 1 < text.size() ? text[at + 1] : L'\0';
        const bool closing = next == L'/';
        const bool opening = !closing && next != L'!' && next != L'?';
        // To the tag's end, past quoted values.
        wchar_t quote = 0;
        size_t end = at + 1;
        for (; end < text.size(); ++end) {
            const wchar_t c = text[end];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == L'"' || c == L'\'') {
                quote = c;
            } else if (c == L'>') {
                break;
            }
        }
        // An element closed in its own tag adds no level: "<a><b/><c></c></a>" reaches depth 2,
        // through a and c.
        const bool empty = end < text.size() && text[end - 1] == L'/';
        if (opening && !empty)
            deepest = std::max(deepest, ++depth);
        else if (closing && depth > 0)
            --depth;
        // For an unfinished tag this is the text's length, from which the next find returns npos
        // and ends the loop.
        at = end;
    }
    return deepest;
}

}  // namespace

std::unique_ptr<juce::XmlElement> ArdoParseStateXml(const std::wstring& text)
{
    // The search for "<?" starts at index 1, so an XML declaration passes only as the very first
    // characters.
    if (text.size() > kArdoMaxStateText || text.find(L"<!DOCTYPE") != std::wstring::npos ||
        text.find(L"<?", 1) != std::wstring::npos || Nesting(text) > kArdoMaxStateNesting)
        return nullptr;
    return juce::parseXML(juce::String(text.c_str()));
}

juce::String ArdoStateXmlText(const juce::XmlElement& element)
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = false;
    format.newLineChars = "";
    // Keeps long attribute lists from being wrapped.
    format.lineWrapLength = std::numeric_limits<int>::max();
    return element.toString(format);
}
