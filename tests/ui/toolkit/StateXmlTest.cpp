// Display states as the server gives them back, parsed within the bounds
// the toolkit's parser does not keep.

#include "ArdoStateXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes all opening tags first and then all closing ones: two levels give <E><E></E></E>. The
// attribute text goes into each opening tag and has to bring its own leading space.
std::wstring Nested(size_t levels, const std::wstring& attribute = L"")
{
    std::wstring text;
    for (size_t i = 0; i < levels; ++i)
        text += L"<E" + attribute + L">";
    for (size_t i = 0; i < levels; ++i)
        text += L"</E>";
    return text;
}

}  // namespace

TEST(StateXml, TextsThatDeclareADocumentTypeNestDeepOrRunLongAreRefusedUnread)
{
    const struct {
        const char* name;
        std::wstring text;
        // True when parsing must give an element, false when it must give null.
        bool read;
    } cases[] = {
        {"a state", L"<ITEMSVIEW ActiveItemType=\"5\"/>", true},
        {"no XML", L"ITEMSVIEW", false},
        {"entities that expand without end",
         L"<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><ITEMSVIEW ActiveItemType=\"&e;\"/>", false},
        {"a document type alone", L"<!DOCTYPE a><ITEMSVIEW/>", false},
        {"a declaration first", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<ITEMSVIEW/>", true},
        {"an instruction followed by text, which the parser loops on", L"<ITEMSVIEW><?r?>x</ITEMSVIEW>", false},
        {"nested as deep as allowed", Nested(kArdoMaxStateNesting), true},
        {"nested deeper", Nested(kArdoMaxStateNesting + 1), false},
        {"nested a hundred thousand deep", Nested(100000), false},
        {"an element's end in a quoted value is text", Nested(kArdoMaxStateNesting + 1, L" a=\"/>\" b='/>'"),
         false},
        {"empty elements do not nest", L"<A>" + std::wstring(1000, L' ') + L"<B/><B/><B/></A>", true},
        {"longer than allowed", L"<A t=\"" + std::wstring(kArdoMaxStateText, L'x') + L"\"/>", false},
    };
    // The nesting cases sit on both sides of the limit: exactly kArdoMaxStateNesting is read, one
    // more is not. In the case with quoted values, taking "/>" for an end would count each element
    // as closed and let the text through. The many <B/> in a row stay at one depth.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(ArdoParseStateXml(item.text) != nullptr, item.read);
    }
}

// What a state's element holds, written again for the toolkit, reads back
// the same; text followed by a child element (which the toolkit's one-line
// form fails on) too.
TEST(StateXml, AnElementWrittenAgainReadsBackTheSame)
{
    // The second text mixes text with child elements, and its attribute holds a "<" that must be
    // escaped again on writing.
    for (const wchar_t* text : {L"<TABLELAYOUT sortedCol=\"2\"><COLUMN id=\"1\" width=\"120\"/></TABLELAYOUT>",
                                L"<A>text<B x=\"&lt;\"/>more<C><D/></C></A>"}) {
        SCOPED_TRACE(juce::String(text));
        const auto element = ArdoParseStateXml(text);
        ASSERT_NE(element, nullptr);
        const auto again = juce::parseXML(ArdoStateXmlText(*element));
        ASSERT_NE(again, nullptr);
        // The false makes the order of attributes count as well.
        EXPECT_TRUE(again->isEquivalentTo(element.get(), false));
        // indexOf gives -1 when nothing is found, so the written form must stay on a single line.
        EXPECT_EQ(ArdoStateXmlText(*again).indexOf("\n"), -1);
    }
}
