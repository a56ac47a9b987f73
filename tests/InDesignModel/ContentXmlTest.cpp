// The content XML of a content object: parsing within the bounds, node
// numbering with the schema's defaults, look-ups and changes by node id,
// pairing two contents' nodes, serialisation of the XML and of the whole
// object, the pending-file records, the instruction filter and the output
// target's escaping and growth.

#include "ContentTestSupport.h"
#include "DLContentNodeFilterByPI.h"
#include "DLXMLContent.h"
#include "DLXMLContentFile.h"
#include "TwMemSerializer.h"
#include "TwUCSConv.h"
#include "TwXmlLimits.h"
#include "XMLSoapFormatTarget.h"

#include "stdsoap2.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMNodeIterator.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace xercesc;
using ardocontent::ContentRef;
using ardocontent::FixtureText;
using ardocontent::Parsed;

namespace {

// A missing attribute comes back as an empty string, because that is what the DOM's getAttribute
// returns, so comparing with a value also proves that the attribute is present. The temporary
// converter lives until the end of the full expression, which keeps its text valid during the
// call.
std::wstring Attribute(const DOMElement* element, const char* name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

// Serialises into a buffer that the serializer grows itself, starting from none. The bytes are
// copied out by length, since a record holds binary numbers and may contain zero bytes, and before
// the serializer goes out of scope.
std::string Record(DLXMLContent& content)
{
    TwMemSerializer out(nullptr, 0, true);
    EXPECT_TRUE(content.Serialize(out));
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

// Starts from an object with type and id 0, so values found afterwards must come from the record.
// The outcome goes to the caller through read instead of being asserted here, because some tests
// expect a refusal; the object is returned in either case.
ContentRef FromRecord(std::string bytes, bool& read)
{
    ContentRef content(new DLXMLContent(0, 0, 0));
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    read = content->Deserialize(in);
    return content;
}

TEST(ContentXml, XmlRoundTripIsByteExactAndEscapesLineBreaks)
{
    ContentRef content = Parsed(FixtureText("ei-600.xml"));
    ASSERT_NE(content->GetDOMDocument(), nullptr);
    EXPECT_EQ(content->GetLastId(), 41);
    const std::string first = content->GetXmlBytes();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("First line&#xA;second line"), std::string::npos) << first;
    // The line break must appear as a character reference and never as a raw byte, so the whole
    // XML stays on one line.
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_EQ(Parsed(first)->GetXmlBytes(), first);

    // The whole object: a record read back writes the same bytes.
    content->SetTitle(L"Lead story \u00f1");
    // The length is given explicitly because the text starts and ends with a zero byte: 1 + 6 + 1
    // = 8. A copy that stopped at the first zero would lose everything, which the size check on
    // the copy below would reveal.
    const std::string schema("\0schema\0", 8);
    content->SetSchema(reinterpret_cast<const unsigned char*>(schema.data()), schema.size());
    content->SetModified(true);
    content->SetStale(true);
    content->AddDocument(8);
    content->AddDocument(7);
    const std::string record = Record(*content);
    bool read = false;
    ContentRef copy = FromRecord(record, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(copy->GetType(), 6);
    EXPECT_EQ(copy->GetId(), 600);
    EXPECT_EQ(copy->GetTitle(), L"Lead story \u00f1");
    EXPECT_EQ(copy->GetSchemaBytes().size(), 8u);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_TRUE(copy->IsStale());
    EXPECT_EQ(copy->GetDocuments(), (std::set<int>{7, 8}));
    EXPECT_EQ(copy->GetLastId(), 41);
    // Comparing whole records also covers stored fields that have no check of their own above.
    EXPECT_EQ(Record(*copy), record);
}

TEST(ContentXml, WithoutDomTheContentIsEmptyEverywhere)
{
    ContentRef content(new DLXMLContent(4, 300, 0));
    // Numbering works from the object's own counter, so ids are handed out even when there is no
    // document to put them in.
    EXPECT_EQ(content->NextNodeId(), 1);
    EXPECT_EQ(content->NextNodeId(), 2);
    EXPECT_EQ(content->CreateNode(L"P"), nullptr);
    EXPECT_EQ(content->AddNode(L"P"), nullptr);
    EXPECT_EQ(content->FindNodeById(1), nullptr);
    EXPECT_EQ(content->ClearNodeText(1), nullptr);
    content->SetModified(true);
    // A failed upload must leave the modified flag set, otherwise the pending change would no
    // longer be known.
    EXPECT_FALSE(content->Upload());
    EXPECT_TRUE(content->IsModified());
    EXPECT_TRUE(content->RemoveDocument(5));  // an empty set stays empty

    const std::string record = Record(*content);
    // Starts at 1 so that the zero expected below can only come from the record. The XML length is
    // the four bytes at offset 12; they are copied out with memcpy because that place in the
    // string need not be aligned for a uint32_t.
    uint32_t xmlLength = 1;
    std::memcpy(&xmlLength, record.data() + 12, 4);
    EXPECT_EQ(xmlLength, 0u);
    bool read = false;
    ContentRef copy = FromRecord(record, read);
    EXPECT_TRUE(read);
    EXPECT_EQ(copy->GetDOMDocument(), nullptr);
    // A record cut anywhere is refused.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        // Only the outcome matters here, so the returned object is dropped. The loop ends one byte
        // short of the full record, which is the length already shown to be readable.
        FromRecord(record.substr(0, cut), read);
        EXPECT_FALSE(read) << "cut at " << cut;
    }
}

TEST(ContentXml, OutsideXmlBeyondTheBoundsGivesNoDom)
{
    // With the root element counted, the nesting reaches kTwMaxXmlDepth + 1, just one level past
    // the limit.
    std::string deep = "<EI lastid=\"3\">";
    for (int i = 0; i < kTwMaxXmlDepth; ++i)
        deep += "<P>";
    for (int i = 0; i < kTwMaxXmlDepth; ++i)
        deep += "</P>";
    deep += "</EI>";
    // In turn: wrong nesting, no text at all, an external DTD, an internal DTD with entities, two
    // root elements, and too many levels. The entity case expands to just eight characters, so its
    // refusal does not depend on a large expansion.
    const std::string cases[] = {
        "<EI><P></EI>",
        "",
        "<!DOCTYPE EI SYSTEM \"file:///etc/passwd\"><EI/>",
        "<!DOCTYPE EI [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;&x;\">]><EI>&y;</EI>",
        "<?xml version=\"1.0\"?><EI/><EI/>",
        deep,
    };
    for (const std::string& text : cases) {
        ContentRef content = Parsed(text);
        EXPECT_EQ(content->GetDOMDocument(), nullptr) << text.substr(0, 80);
        EXPECT_TRUE(content->GetXmlBytes().empty());
    }
}

TEST(ContentXml, NewNodesAreNumberedAfterLastIdWithTheSchemaDefaults)
{
    ContentRef content = Parsed(FixtureText("ei-600.xml"));
    const std::string schema = FixtureText("ei.xsd");
    content->SetSchema(reinterpret_cast<const unsigned char*>(schema.data()), schema.size());

    DOMElement* loose = content->CreateNode(L"P");
    ASSERT_NE(loose, nullptr);
    // The fixture's last id is 41, so the new node takes 42. The root's lastid moves on at once,
    // even though the node is not yet attached to the tree.
    EXPECT_EQ(Attribute(loose, "nodeid"), L"42");
    EXPECT_EQ(Attribute(content->GetDOMDocument()->getDocumentElement(), "lastid"), L"42");
    EXPECT_EQ(Attribute(loose, "style"), L"Body");
    EXPECT_EQ(Attribute(loose, "align"), L"left");
    EXPECT_EQ(loose->getParentNode(), nullptr);
    EXPECT_FALSE(content->IsModified());
    // A node without a parent belongs to no tree that would release it with its ancestors, so it
    // is released here. Its number is not given out again: the next node gets 43.
    loose->release();

    DOMElement* added = content->AddNode(L"GRAPHIC");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Attribute(added, "nodeid"), L"43");
    EXPECT_TRUE(added->hasAttribute(u"width"));
    EXPECT_EQ(added->getParentNode(), content->GetDOMDocument()->getDocumentElement());
    EXPECT_TRUE(content->IsModified());
    EXPECT_EQ(content->FindNodeById(43), added);
    // Spaces are not allowed in an XML element name, so no node can be made from this one.
    EXPECT_EQ(content->CreateNode(L"not a name"), nullptr);
}

TEST(ContentXml, NodesAreFoundClearedAndRemovedById)
{
    ContentRef content = Parsed(
        "<EI lastid=\"9\"><P nodeid=\"3\" relatednodeid=\"x\">a<!--c--><?ArdoINSPOINT 1?><b>bold</b><G nodeid=\"4\"/>z</P>"
        "<Q nodeid=\"5\"><R nodeid=\"6\"/></Q><S nodeid=\"7\"/></EI>");
    DOMElement* p = content->FindNodeById(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DLXMLContent::GetNodeId(p), 3);
    // The attribute is present but holds "x", and text that is not a number reads as 0.
    EXPECT_EQ(DLXMLContent::GetRelatedNodeId(p), 0);
    EXPECT_EQ(content->FindNodeById(99), nullptr);

    // Clearing removes the text, the comment, the instruction and the unnumbered b element with
    // its content. The numbered G stays, so node 4 must be the first and also the last child.
    EXPECT_EQ(content->ClearNodeText(3), p);
    ASSERT_NE(p->getFirstChild(), nullptr);
    EXPECT_EQ(p->getFirstChild(), p->getLastChild());
    EXPECT_EQ(DLXMLContent::GetNodeId(static_cast<DOMElement*>(p->getFirstChild())), 4);
    EXPECT_EQ(content->ClearNodeText(99), nullptr);

    // A node and its own sub-node listed together go once.
    content->RemoveNodes({5, 6, 7});
    EXPECT_TRUE(content->IsModified());
    EXPECT_EQ(content->FindNodeById(5), nullptr);
    EXPECT_EQ(content->FindNodeById(6), nullptr);
    EXPECT_EQ(content->FindNodeById(7), nullptr);
    EXPECT_NE(content->FindNodeById(4), nullptr);
}

TEST(ContentXml, NodeIdsPairBySameNamePositionLevelByLevel)
{
    // Positions are counted per element name, so the X between the first two P elements does not
    // shift them. The roots' own ids 1 and 2 are not expected in the map.
    ContentRef mine = Parsed("<EI nodeid=\"1\"><P nodeid=\"10\"/><X/><P nodeid=\"11\"><B nodeid=\"12\"/></P>"
                             "<P nodeid=\"13\"/><Q nodeid=\"14\"/><P id=\"none\"/></EI>");
    ContentRef theirs = Parsed("<EI nodeid=\"2\"><P nodeid=\"20\"/><P nodeid=\"21\"><B nodeid=\"22\"/></P>"
                               "<P><B nodeid=\"99\"/></P><Q nodeid=\"24\"/><P nodeid=\"25\"/></EI>");
    std::map<int, int> map;
    // My P elements 10, 11 and 13 meet their numbered P elements 20, 21 and 25 in that order. B 12
    // pairs with 22 because its parents 11 and 21 are paired, while B 99 is never reached, as its
    // parent has no number. Q 14 meets Q 24 as the first of its name.
    mine->MapNodeIds(*theirs, map);
    // Their unnumbered third P is not matched and takes no position; their
    // fourth P meets my unnumbered one, which stays out of the map.
    EXPECT_EQ(map, (std::map<int, int>{{10, 20}, {11, 21}, {12, 22}, {13, 25}, {14, 24}}));

    // The root names differ, so the walk ends there and the P below is not considered.
    ContentRef other = Parsed("<FO><P nodeid=\"20\"/></FO>");
    map.clear();
    mine->MapNodeIds(*other, map);
    EXPECT_TRUE(map.empty());
}

TEST(ContentXml, ReplacingTheRootKeepsTheObjectsOwnState)
{
    ContentRef target = Parsed("<EI lastid=\"3\"><P nodeid=\"3\"/></EI>");
    target->SetTitle(L"kept");
    target->SetModified(true);
    target->AddDocument(7);
    ContentRef source = Parsed(FixtureText("ei-600.xml"));
    target->ReplaceRootFrom(*source);
    EXPECT_EQ(target->GetLastId(), 41);
    EXPECT_NE(target->FindNodeById(5), nullptr);
    // A DOM node belongs to one document, so the new tree must be owned by the target's document
    // and not still by the source's.
    EXPECT_EQ(target->FindNodeById(3)->getOwnerDocument(), target->GetDOMDocument());
    EXPECT_EQ(target->GetTitle(), L"kept");
    EXPECT_TRUE(target->IsModified());
    EXPECT_TRUE(target->IsUsedBy(7));
    EXPECT_EQ(target->GetXmlBytes(), source->GetXmlBytes());
}

TEST(ContentXml, InstructionFilterAcceptsOnlyItsTarget)
{
    ContentRef content = Parsed("<EI><?ArdoINSPOINT 1?><P><?ArdoINSPOINT 2?><?Other 3?></P>text</EI>");
    const std::wstring target = L"ArdoINSPOINT";
    DLContentNodeFilterByPI filter(&target);
    DOMDocument* document = content->GetDOMDocument();
    // A node iterator treats a rejected node as merely skipped and still visits its descendants.
    // That is why instruction 2 is found inside the rejected P; a tree walker would drop that
    // whole subtree. The cast in the loop relies on the filter letting through nothing but
    // processing instructions.
    DOMNodeIterator* iterator =
        document->createNodeIterator(document->getDocumentElement(), DOMNodeFilter::SHOW_ALL, &filter, true);
    std::vector<std::wstring> data;
    for (DOMNode* node = iterator->nextNode(); node != nullptr; node = iterator->nextNode())
        data.push_back(TwUCSConv::ToWString(static_cast<DOMProcessingInstruction*>(node)->getData()));
    iterator->release();
    EXPECT_EQ(data, (std::vector<std::wstring>{L"1", L"2"}));
    // Without a target name the filter accepts nothing.
    DLContentNodeFilterByPI none(nullptr);
    EXPECT_EQ(none.acceptNode(document->getDocumentElement()), DOMNodeFilter::FILTER_REJECT);
}

TEST(ContentXml, FileRecordsRoundTripAndNeedAnObject)
{
    DLXMLContentFile file(6, 600, L"preview \u00e9.png");
    file.SetState(DLXMLContentFile::kServerPath);
    TwMemSerializer out(nullptr, 0, true);
    ASSERT_TRUE(file.Serialize(out));
    std::string bytes(static_cast<const char*>(out.GetData()), out.GetSize());
    DLXMLContentFile copy(0, 0, L"");
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    ASSERT_TRUE(copy.Deserialize(in));
    EXPECT_EQ(copy.GetType(), 6);
    EXPECT_EQ(copy.GetId(), 600);
    EXPECT_EQ(copy.GetPath(), L"preview \u00e9.png");
    EXPECT_EQ(copy.GetState(), DLXMLContentFile::kServerPath);

    // Object type 0 and legacy id 0: no object to send it with.
    DLXMLContentFile orphan(0, 600, L"x.png");
    TwMemSerializer orphanOut(nullptr, 0, true);
    // Writing such a record succeeds; the check for an object is made when it is read back.
    ASSERT_TRUE(orphan.Serialize(orphanOut));
    std::string orphanBytes(static_cast<const char*>(orphanOut.GetData()), orphanOut.GetSize());
    TwMemSerializer orphanIn(orphanBytes.data(), orphanBytes.size(), false);
    EXPECT_FALSE(copy.Deserialize(orphanIn));
}

// What the target must hold: the bytes with line breaks escaped.
std::string Escaped(const std::string& raw)
{
    // The single character is wrapped in a string so that the branches of the conditional share
    // one type.
    std::string expected;
    for (char c : raw)
        expected += c == '\n' ? "&#xA;" : c == '\r' ? "&#xD;" : std::string(1, c);
    return expected;
}

TEST(ContentXml, OutputTargetEscapesAndGrowsOnHeapAndInSoapContext)
{
    std::string raw;
    // Multiples of 7 become line feeds and the remaining multiples of 11 carriage returns, so 77
    // is a line feed. That gives 429 + 234 escapes of five bytes each, and the 3000 raw bytes grow
    // to 5652.
    for (int i = 0; i < 3000; ++i)
        raw += i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "x";
    const std::string big(5000, 'y');
    struct soap* context = soap_new();
    // A null owner puts the buffer on the heap, a context puts it in memory managed by gSOAP; both
    // must give the same bytes.
    for (struct soap* owner : {static_cast<struct soap*>(nullptr), context}) {
        unsigned char* buffer = nullptr;
        uint32_t length = 0;
        {
            // The inner scope ends the target before the result is read. Buffer and length are
            // declared outside it because the target writes through their addresses and the buffer
            // outlives it.
            XMLSoapFormatTarget target(&buffer, &length, owner);
            target.writeChars(reinterpret_cast<const XMLByte*>(raw.data()), raw.size(), nullptr);
            target.writeChars(reinterpret_cast<const XMLByte*>(big.data()), big.size(), nullptr);
            target.writeChars(reinterpret_cast<const XMLByte*>("\n"), 1, nullptr);
            target.writeChars(reinterpret_cast<const XMLByte*>(""), 0, nullptr);
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), length), Escaped(raw) + big + "&#xA;");
        // The buffer must be freed with the same owner it was allocated for, and while that
        // context still exists.
        XMLSoapFormatTarget::FreeBuffer(buffer, owner);
    }
    // The order matters: first the context's C++ objects, then its remaining data, and the context
    // itself last.
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
}

}  // namespace
