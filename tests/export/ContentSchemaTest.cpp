// The content schema's answers (child names, attribute defaults), the node
// filter by "nodeid", the in-memory stream device, and the bounds on XML
// from outside.

#include "DLContentNodeFilterByIndex.h"
#include "DLContentSchema.h"
#include "TestSupport.h"
#include "TwContainerDevice.h"
#include "TwUCSConv.h"
#include "TwXmlLimits.h"

#include <gtest/gtest.h>

#include <boost/iostreams/stream.hpp>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMNodeIterator.hpp>
#include <xercesc/dom/DOMTreeWalker.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

// Feeds small XML texts and byte vectors to the code under test and compares whole result vectors,
// so that order, repeats and missing entries all count. Schema tests go through LoadedSchema and
// then ask by element name with Children or AttributeDefaults; filter tests parse a document with
// ParsedXml and walk it. Xerces must be initialized before a parser or schema is made and
// terminated after the last one is gone, which this environment does once around the whole run.
// For that reason the tests keep their Xerces objects in locals and none in a static.
class XercesEnvironment : public testing::Environment {
public:
    void SetUp() override { XMLPlatformUtils::Initialize(); }
    void TearDown() override { XMLPlatformUtils::Terminate(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// only to make the registration run during static initialization, ahead of the test run.
[[maybe_unused]] testing::Environment* const gXerces = testing::AddGlobalTestEnvironment(new XercesEnvironment);

// EI nests a choice in a sequence and ends with a wildcard that has no name to report. P has one
// attribute with a default, one with a fixed value and one with neither, besides its nodeid. LIST
// refers to P twice.
const std::string kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="EI">
    <xs:complexType>
      <xs:sequence>
        <xs:element ref="TITLE"/>
        <xs:choice minOccurs="0" maxOccurs="unbounded">
          <xs:element ref="P"/>
          <xs:element ref="LIST"/>
          <xs:element ref="GRAPHIC"/>
        </xs:choice>
        <xs:any minOccurs="0" processContents="skip"/>
      </xs:sequence>
      <xs:attribute name="nodeid" type="xs:int"/>
      <xs:attribute name="lastid" type="xs:int"/>
    </xs:complexType>
  </xs:element>
  <xs:element name="TITLE" type="xs:string"/>
  <xs:element name="P">
    <xs:complexType mixed="true">
      <xs:attribute name="nodeid" type="xs:int" default="0"/>
      <xs:attribute name="style" type="xs:string" default="Body"/>
      <xs:attribute name="align" type="xs:string" fixed="left"/>
      <xs:attribute name="note" type="xs:string"/>
    </xs:complexType>
  </xs:element>
  <xs:element name="LIST">
    <xs:complexType>
      <xs:sequence><xs:element ref="P" maxOccurs="unbounded"/><xs:element ref="P" minOccurs="0"/></xs:sequence>
      <xs:attribute name="kind" type="xs:string" default="B"/>
    </xs:complexType>
  </xs:element>
  <xs:element name="GRAPHIC">
    <xs:complexType><xs:attribute name="width" type="xs:double"/></xs:complexType>
  </xs:element>
  <xs:element name="EMPTY"><xs:complexType/></xs:element>
</xs:schema>
)";

// Only the pointer type changes and nothing is copied, so the string must outlive the use of the
// result.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// An exception from Load passes through to the test. The schema comes back on the heap so that a
// test can load other text into the same object.
std::unique_ptr<DLContentSchema> LoadedSchema(const std::string& text = kSchema)
{
    auto schema = std::make_unique<DLContentSchema>();
    schema->Load(Bytes(text), text.size());
    return schema;
}

std::vector<std::wstring> Children(const DLContentSchema& schema, const std::wstring& name)
{
    std::vector<std::wstring> names;
    schema.GetChildElementNames(name, names);
    return names;
}

using Defaults = std::vector<std::pair<std::wstring, std::wstring>>;

// Each pair is a name and its default; an attribute with neither a default nor a fixed value has
// an empty second part.
Defaults AttributeDefaults(const DLContentSchema& schema, const std::wstring& name)
{
    Defaults defaults;
    schema.GetAttributeDefaults(name, defaults);
    return defaults;
}

// A parsed document, for the filter and the defaults.
class ParsedXml {
public:
    // The input source does not adopt the buffer (the false argument), and parsing ends within the
    // constructor, so the text may be a temporary.
    explicit ParsedXml(const std::string& text)
    {
        fParser.setDoNamespaces(false);
        MemBufInputSource source(Bytes(text), text.size(), "TEST", false);
        // With no error handler set, the Xerces DOM parser does not throw on malformed text, so
        // the texts given here have to be well formed.
        fParser.parse(source);
    }
    // The parser keeps ownership: the document and its nodes live only as long as this object.
    DOMDocument* Document() { return fParser.getDocument(); }

private:
    XercesDOMParser fParser;
};

TEST(ContentSchema, ChildNamesFlattenGroupsInSchemaOrderWithoutGraphic)
{
    const auto schema = LoadedSchema();
    ASSERT_NE(schema->GetModel(), nullptr);
    // The sequence gives TITLE, the nested choice adds P and LIST in place, GRAPHIC is left out
    // and the wildcard adds no name.
    EXPECT_EQ(Children(*schema, L"EI"), (std::vector<std::wstring>{L"TITLE", L"P", L"LIST"}));
    // Repeated declarations give repeated names.
    EXPECT_EQ(Children(*schema, L"LIST"), (std::vector<std::wstring>{L"P", L"P"}));
    // Mixed content without children, empty content, simple types, unknown
    // names and names in another case give nothing.
    for (const wchar_t* name : {L"P", L"EMPTY", L"TITLE", L"NOSUCH", L"ei"})
        EXPECT_TRUE(Children(*schema, name).empty()) << name;
}

TEST(ContentSchema, AttributeDefaultsInDeclarationOrderWithoutNodeId)
{
    const auto schema = LoadedSchema();
    // The declared nodeid default of 0 is left out, align reports its fixed value as a default,
    // and note has neither, hence the empty text.
    EXPECT_EQ(AttributeDefaults(*schema, L"P"), (Defaults{{L"style", L"Body"}, {L"align", L"left"}, {L"note", L""}}));
    EXPECT_EQ(AttributeDefaults(*schema, L"EI"), (Defaults{{L"lastid", L""}}));
    for (const wchar_t* name : {L"EMPTY", L"TITLE", L"NOSUCH"})
        EXPECT_TRUE(AttributeDefaults(*schema, name).empty()) << name;
}

TEST(ContentSchema, ApplyingDefaultsSetsEveryDeclaredAttributeNodeIdIncluded)
{
    const auto schema = LoadedSchema();
    // The element starts with a nodeid and a style that differ from the defaults, so the checks
    // below tell overwriting from filling in gaps: 7 becomes 0 and Quote becomes Body.
    ParsedXml xml(R"(<P nodeid="7" style="Quote" other="kept"/>)");
    DOMElement* element = xml.Document()->getDocumentElement();
    schema->ApplyAttributeDefaults(element);
    // getAttribute gives an empty string both for a missing attribute and for an empty one, so
    // note needs hasAttribute below.
    auto attribute = [&](const char* name) { return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText())); };
    EXPECT_EQ(attribute("nodeid"), L"0");
    EXPECT_EQ(attribute("style"), L"Body");
    EXPECT_EQ(attribute("align"), L"left");
    EXPECT_TRUE(element->hasAttribute(u"note"));
    EXPECT_EQ(attribute("other"), L"kept");
}

// Elements declared inside another element's type (not at the top of the
// schema) have their children and attributes too; a type that holds
// itself is searched once.
TEST(ContentSchema, LocallyDeclaredElementsAreFoundInsideTheirParentsTypes)
{
    // SECTION is of type Section, which holds another SECTION, so a search that did not remember
    // visited types would never end. HEAD is declared only inside that named type, and P inside a
    // choice within EI.
    const std::string local = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
      <xs:complexType name="Section"><xs:sequence>
        <xs:element name="SECTION" type="Section" minOccurs="0"/>
        <xs:element name="HEAD"><xs:complexType mixed="true"><xs:attribute name="level" type="xs:int" default="2"/></xs:complexType></xs:element>
      </xs:sequence></xs:complexType>
      <xs:element name="EI"><xs:complexType><xs:sequence>
        <xs:element name="TITLE"><xs:complexType mixed="true"><xs:attribute name="nodeid" type="xs:int"/></xs:complexType></xs:element>
        <xs:choice maxOccurs="unbounded">
          <xs:element name="P"><xs:complexType mixed="true">
            <xs:sequence><xs:element name="EM" type="xs:string" minOccurs="0"/></xs:sequence>
            <xs:attribute name="style" type="xs:string" default="Body"/></xs:complexType></xs:element>
          <xs:element name="SECTION" type="Section"/>
        </xs:choice>
      </xs:sequence></xs:complexType></xs:element>
    </xs:schema>)";
    const auto schema = LoadedSchema(local);
    EXPECT_EQ(Children(*schema, L"EI"), (std::vector<std::wstring>{L"TITLE", L"P", L"SECTION"}));
    EXPECT_EQ(Children(*schema, L"P"), std::vector<std::wstring>{L"EM"});
    EXPECT_EQ(Children(*schema, L"SECTION"), (std::vector<std::wstring>{L"SECTION", L"HEAD"}));
    EXPECT_EQ(AttributeDefaults(*schema, L"P"), (Defaults{{L"style", L"Body"}}));
    EXPECT_EQ(AttributeDefaults(*schema, L"HEAD"), (Defaults{{L"level", L"2"}}));
    // The only attribute of TITLE is nodeid, which the defaults leave out, so the type pointer is
    // what shows that the element was found.
    EXPECT_NE(schema->FindComplexType(L"TITLE"), nullptr);
    // A simple element and an unknown name have no type to offer.
    EXPECT_EQ(schema->FindComplexType(L"EM"), nullptr);
    // An unknown name forces the search through every type, the one that holds itself included,
    // and it must still come to an end.
    EXPECT_EQ(schema->FindComplexType(L"NOSUCH"), nullptr);
}

TEST(ContentSchema, EmptyLoadClearsAndBrokenSchemaThrowsLeavingNoModel)
{
    // Starting from a loaded schema makes the empty answers below proof of clearing.
    auto schema = LoadedSchema();
    schema->Load(nullptr, 0);
    EXPECT_EQ(schema->GetModel(), nullptr);
    EXPECT_TRUE(Children(*schema, L"EI").empty());
    EXPECT_TRUE(AttributeDefaults(*schema, L"P").empty());

    // The text stops inside a start tag, so it is not even well-formed XML. That throws, unlike
    // the unknown type name further down, which breaks only a schema rule.
    const std::string broken = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element";
    EXPECT_ANY_THROW(schema->Load(Bytes(broken), broken.size()));
    EXPECT_EQ(schema->GetModel(), nullptr);
    EXPECT_TRUE(Children(*schema, L"EI").empty());

    // A schema that breaks the schema rules loads what it can.
    const std::string halfValid = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
      <xs:element name="A"><xs:complexType><xs:sequence><xs:element name="B"/></xs:sequence></xs:complexType></xs:element>
      <xs:element name="C" type="NoSuchType"/></xs:schema>)";
    // C names a type that does not exist, yet Load returns normally and A still answers with its
    // child B.
    schema->Load(Bytes(halfValid), halfValid.size());
    EXPECT_EQ(Children(*schema, L"A"), std::vector<std::wstring>{L"B"});
}

TEST(ContentSchema, NothingOutsideTheSchemaIsLoaded)
{
    // An imported or included schema on disk, which a reader left to itself
    // would open.
    ardotest::TempDir dir("content-schema");
    // The file really exists and declares Outside with a child Secret, so an empty answer below
    // means it was not read, not that it was missing.
    ardotest::WriteFile(dir / "other.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
      <xs:element name="Outside"><xs:complexType><xs:sequence><xs:element name="Secret"/></xs:sequence></xs:complexType></xs:element>
      </xs:schema>)");
    const std::string including = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:include schemaLocation="file://)" +
                                  dir.Path() + R"(/other.xsd"/><xs:element name="A"><xs:complexType/></xs:element></xs:schema>)";
    // The include is passed over without an exception; otherwise LoadedSchema would throw here.
    auto schema = LoadedSchema(including);
    EXPECT_TRUE(Children(*schema, L"Outside").empty());

    // The XML declaration is cut off because it may stand only at the very start, before the
    // DOCTYPE. The schema behind the DOCTYPE is the one that loads in the other tests.
    const std::string withDoctype = "<!DOCTYPE xs:schema SYSTEM \"file://" + dir.Path() + "/other.dtd\">" + kSchema.substr(kSchema.find("<xs:schema"));
    EXPECT_ANY_THROW(schema->Load(Bytes(withDoctype), withDoctype.size()));
    EXPECT_EQ(schema->GetModel(), nullptr);
}

TEST(XmlLimits, DepthDoctypeAndWellFormednessAreChecked)
{
    // The depth is the number of elements open at once: nested(2) gives two opening tags and then
    // two closing ones.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    // The limit itself is still allowed; one level more throws.
    const std::string deepest = nested(kTwMaxXmlDepth);
    EXPECT_NO_THROW(TwCheckXmlLimits(Bytes(deepest), deepest.size()));
    const std::string tooDeep = nested(kTwMaxXmlDepth + 1);
    EXPECT_THROW(TwCheckXmlLimits(Bytes(tooDeep), tooDeep.size()), SAXException);
    // The entity expands to just twelve characters, so neither size nor depth can be the reason
    // for the exception.
    const std::string laughs = "<!DOCTYPE a [<!ENTITY l \"lol\"><!ENTITY l2 \"&l;&l;&l;&l;\">]><a>&l2;</a>";
    EXPECT_THROW(TwCheckXmlLimits(Bytes(laughs), laughs.size()), SAXException);
    const std::string broken = "<a><b></a>";
    EXPECT_ANY_THROW(TwCheckXmlLimits(Bytes(broken), broken.size()));
    // The length given is far beyond the ten characters of the string, so the size has to be
    // checked before a byte is read; the other order would run past the buffer.
    EXPECT_THROW(TwCheckXmlLimits(Bytes(broken), kTwMaxXmlBytes + 1), SAXException);
}

// The ids of the elements a walker over the document stops at.
std::vector<int> Walk(DOMDocument* document, const DLContentNodeFilterByIndex& filter)
{
    // The walker starts at the root element and nextNode moves on from there, so the root itself
    // is not returned. In a tree walker a rejected node hides its whole subtree while a skipped
    // one does not, so finding an id inside an unlisted element depends on the filter skipping it.
    DOMTreeWalker* walker = document->createTreeWalker(document->getDocumentElement(), DOMNodeFilter::SHOW_ELEMENT,
                                                        const_cast<DLContentNodeFilterByIndex*>(&filter), true);
    std::vector<int> ids;
    for (DOMNode* node = walker->nextNode(); node != nullptr; node = walker->nextNode())
        ids.push_back(DLContentNodeFilterByIndex::ReadNodeId(node));
    walker->release();
    return ids;
}

TEST(ContentNodeFilter, StopsOnlyAtListedIdsAlsoInsideUnnumberedElements)
{
    std::string text = "<r>";
    // Ids 1 to 12 are siblings, except that 9 sits two elements deep and has blanks around its
    // number.
    for (int id = 1; id <= 12; ++id)
        text += id == 9 ? "<box><inner><e nodeid=\" 9 \"/></inner></box>" : "<e nodeid=\"" + std::to_string(id) + "\"/>";
    text += "<e nodeid=\"0\"/><e nodeid=\"five\"/><e/></r>";
    ParsedXml xml(text);
    DLContentNodeFilterByIndex filter;
    filter.AddIndex(9);
    filter.AddIndex(5);
    filter.AddIndex(5);
    // The results follow document order, not the order of adding, and adding 5 twice changes
    // nothing.
    EXPECT_EQ(Walk(xml.Document(), filter), (std::vector<int>{5, 9}));
    // Id 0 is never accepted, nor unreadable or missing ids.
    DLContentNodeFilterByIndex zero;
    // The document does hold an element with nodeid 0, so the empty result comes from the filter
    // and not from a lack of candidates.
    zero.AddIndex(0);
    EXPECT_TRUE(Walk(xml.Document(), zero).empty());
}

TEST(ContentNodeFilter, NodesThatAreNotElementsAreRejected)
{
    ParsedXml xml("<r nodeid=\"5\">text<!--c--><?pi data?></r>");
    DLContentNodeFilterByIndex filter;
    filter.AddIndex(5);
    DOMElement* root = xml.Document()->getDocumentElement();
    // The filter is called directly because a walker limited to elements would never hand it the
    // text, comment and processing instruction below.
    EXPECT_EQ(filter.acceptNode(root), DOMNodeFilter::FILTER_ACCEPT);
    for (DOMNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
        EXPECT_EQ(filter.acceptNode(child), DOMNodeFilter::FILTER_REJECT);
}

using Bytes_t = std::vector<char>;
using ByteStream = boost::iostreams::stream<TwContainerDevice<Bytes_t>>;

TEST(ContainerDevice, WritesAppendAndOverwrite)
{
    Bytes_t bytes;
    {
        // The inner block destroys the stream before the vector is read, so nothing can be left in
        // the stream's buffer.
        ByteStream out(bytes);
        out.write("0123456789", 10);
        out.write("abcde", 5);
        out.flush();
    }
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789abcde");

    Bytes_t ten(10, '.');
    {
        ByteStream out(ten);
        out.seekp(2, std::ios_base::beg);
        out.write("ABCDEFGHIJKL", 12);
        out.flush();
    }
    EXPECT_EQ(std::string(ten.begin(), ten.end()), "..ABCDEFGHIJKL");
}

TEST(ContainerDevice, SeeksStayOnExistingBytes)
{
    Bytes_t ten{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    TwContainerDevice<Bytes_t> device(ten);
    // The end means the last byte, offset 9, and not the position after it.
    EXPECT_EQ(device.seek(0, std::ios_base::end), 9);
    char c = 0;
    EXPECT_EQ(device.read(&c, 1), 1);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(device.read(&c, 1), -1);
    // The read moved the position to 10, and 10 - 3 is 7.
    EXPECT_EQ(device.seek(-3, std::ios_base::cur), 7);
    // Offset 10 equals the size and so lies just outside the allowed 0 to 9.
    EXPECT_THROW(device.seek(10, std::ios_base::beg), std::ios_base::failure);
    EXPECT_THROW(device.seek(-1, std::ios_base::beg), std::ios_base::failure);

    Bytes_t empty;
    TwContainerDevice<Bytes_t> none(empty);
    // An empty vector has no byte to stand on, so even offset 0 is refused from each of the three
    // starting points.
    for (auto way : {std::ios_base::beg, std::ios_base::cur, std::ios_base::end}) {
        try {
            none.seek(0, way);
            ADD_FAILURE() << "a seek on an empty vector succeeded";
        } catch (const std::ios_base::failure& failure) {
            // The standard library may add its own text to the message, so only the part is looked
            // for.
            EXPECT_NE(std::string(failure.what()).find("bad seek offset"), std::string::npos);
        }
    }
}

}  // namespace
