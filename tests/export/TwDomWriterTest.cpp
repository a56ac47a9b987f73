// The package members' XML writer against the XML library's serialiser as
// the package code used it before (default settings, "UTF-8", the package's
// output target, which stores tab, line feed and carriage return as
// references): for each document of the table both must give the same bytes,
// or both fail; and the writer must write the documents it is meant to write
// by itself.

#include "CvMemBufFormatTarget.h"
#include "TwDomWriter.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

// The pointer belongs to the string passed in, so it is good only while that string lives. The
// callers hand it straight to a DOM call. Text after a zero unit would be lost, since the length
// does not travel with it.
const XMLCh* X(const std::u16string& text)
{
    return text.c_str();
}

DOMImplementation* Core()
{
    return DOMImplementationRegistry::getDOMImplementation(u"Core");
}

// The caller owns the document and must release it. Nodes made through its create methods belong
// to it and go with it.
DOMDocument* NewDocument()
{
    return Core()->createDocument(nullptr, u"r", nullptr);
}

// Gives null for a document without a root, such as the "empty document" case, so only cases that
// have a root may use it.
DOMElement* Root(DOMDocument* document)
{
    return document->getDocumentElement();
}

// The library's bytes, or nothing when it fails (by result or exception).
std::optional<std::string> LibraryBytes(const DOMDocument* document)
{
    DOMLSSerializer* serializer = Core()->createLSSerializer();
    DOMLSOutput* output = Core()->createLSOutput();
    CvMemBufFormatTarget target(1023, XMLPlatformUtils::fgMemoryManager);
    output->setEncoding(u"UTF-8");
    output->setByteStream(&target);
    // Stays false when write throws a DOMLSException, so an exception and a false result both end
    // as nothing.
    bool written = false;
    try {
        written = serializer->write(document, output);
    } catch (const DOMLSException&) {
    }
    output->release();
    serializer->release();
    // Bytes that reached the target before a failure are dropped here; a failed write never
    // compares as partial output.
    if (!written)
        return std::nullopt;
    // The target is a local of its own, so its bytes can still be read after the output and
    // serialiser are released.
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

// Gives null when the parser counted errors, which the test reports through its null check.
// Otherwise the caller owns the document.
DOMDocument* Parse(const std::string& xml)
{
    XercesDOMParser parser;
    // With external DTD loading and default entity resolution both off, parsing depends on the
    // given string alone.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    // The last argument leaves the buffer with the string, which outlives the parse.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test", false);
    parser.parse(source);
    // Adopting takes the document away from the parser, which would otherwise destroy it on
    // return.
    return parser.getErrorCount() == 0 ? parser.adoptDocument() : nullptr;
}

// A document whose root holds the text in one place.
enum Place { kText, kAttribute, kCData, kComment };

// Each call makes a new document with root r. The attribute is named a, and a case that adds to it
// later finds it by that name.
DOMDocument* With(Place place, const std::u16string& text)
{
    DOMDocument* document = NewDocument();
    DOMElement* root = Root(document);
    switch (place) {
    case kText: root->appendChild(document->createTextNode(X(text))); break;
    case kAttribute: root->setAttribute(u"a", X(text)); break;
    case kCData: root->appendChild(document->createCDATASection(X(text))); break;
    case kComment: root->appendChild(document->createComment(X(text))); break;
    }
    return document;
}

// A long text with a surrogate pair at every offset around 16 K units, where
// the library cuts its text into pieces.
std::u16string LongText()
{
    std::u16string text;
    // Pairs are added for i = 16371, 16374 and so on to 16389, seven in all. Each takes two units,
    // so they start at units 16371, 16375, 16379, 16383 and on to 16395. The one at 16383 has its
    // halves on either side of the 16384 mark.
    for (int i = 0; i < 16390; ++i)
        text += (i >= 16370 && i % 3 == 0) ? u"\U0001F600" : u"x";
    return text;
}

// Who writes a document: the writer by itself, the library, or nobody (the
// library would never return).
enum Way { kOwn, kLibrary, kRefused };

struct Case {
    const char* name;
    // A function rather than a document, because the table is built before the suite initialises
    // the library. The test calls it once and releases the result.
    std::function<DOMDocument*()> make;
    // kOwn means WriteOwn succeeds; the other two mean it returns false with no bytes. For
    // kLibrary, Write must still match the library, in success or failure; for kRefused, Write
    // must fail as well.
    Way way;
};

const Case kCases[] = {
    {"empty document", [] { return Core()->createDocument(); }, kOwn},
    {"one empty element", [] { return NewDocument(); }, kOwn},
    {"standalone",
     [] {
         DOMDocument* document = NewDocument();
         document->setXmlStandalone(true);
         return document;
     },
     kOwn},
    {"nested elements and attributes in order",
     [] {
         DOMDocument* document = NewDocument();
         DOMElement* a = document->createElement(u"a");
         // The names are set out of alphabetical order, so the writer must follow the order the
         // attribute map gives, as the library does.
         a->setAttribute(u"z", u"1");
         a->setAttribute(u"b", u"");
         a->setAttribute(u"m", u"three words");
         Root(document)->appendChild(a);
         // appendChild returns the node it added, so the text lands inside b, not beside it.
         a->appendChild(document->createElement(u"b"))->appendChild(document->createTextNode(u"t"));
         a->appendChild(document->createElement(u"c"));
         Root(document)->appendChild(document->createTextNode(u"tail"));
         return document;
     },
     kOwn},
    {"text escapes", [] { return With(kText, u"a&b<c>d\"e'f\tg\nh\ri\r\nj ]]> k"); }, kOwn},
    {"attribute escapes", [] { return With(kAttribute, u"a&b<c>d\"e'f\tg\nh\ri\r\nj"); }, kOwn},
    {"UTF-8 of every length", [] { return With(kText, u"\u00e9\u07ff\u0800\u20ac\ud7ff\ue000\ufffd\U0001F600\U0010FFFF\u0080"); },
     kOwn},
    {"pairs in an attribute", [] { return With(kAttribute, u"\U0001F600\U00010000"); }, kOwn},
    {"pairs where the library cuts long text", [] { return With(kText, LongText()); }, kOwn},
    {"adjacent and empty text nodes",
     [] {
         // The DOM keeps the three text nodes apart until it is normalised, yet the output must
         // read as one run, "onetwo".
         DOMDocument* document = With(kText, u"one");
         Root(document)->appendChild(document->createTextNode(u""));
         Root(document)->appendChild(document->createTextNode(u"two"));
         return document;
     },
     kOwn},
    {"attribute of several text nodes",
     [] {
         DOMDocument* document = With(kAttribute, u"one");
         DOMAttr* attribute = Root(document)->getAttributeNode(u"a");
         // An attribute's value is the text of all its children. The ampersand and line feed sit
         // in the second node, so escaping must reach past the first.
         attribute->appendChild(document->createTextNode(u"&two\n"));
         return document;
     },
     kOwn},
    {"CDATA plain", [] { return With(kCData, u"a<b>&c\td\r\ne"); }, kOwn},
    {"CDATA empty", [] { return With(kCData, u""); }, kOwn},
    {"CDATA end inside", [] { return With(kCData, u"a]]>b"); }, kOwn},
    {"CDATA only an end", [] { return With(kCData, u"]]>"); }, kOwn},
    {"CDATA end at the end", [] { return With(kCData, u"a]]>"); }, kOwn},
    {"CDATA brackets", [] { return With(kCData, u"]]]>]]>]]]]>x]"); }, kOwn},
    {"comment with line breaks", [] { return With(kComment, u"one\ntwo\t-- three\r"); }, kOwn},
    {"empty comment", [] { return With(kComment, u""); }, kOwn},
    {"instructions with and without data",
     [] {
         DOMDocument* document = NewDocument();
         // Empty data next to real data shows whether the space after the target is handled as the
         // library does it.
         Root(document)->appendChild(document->createProcessingInstruction(u"TEXTCHARNULL", u""));
         Root(document)->appendChild(document->createProcessingInstruction(u"p", u"a b\tc"));
         return document;
     },
     kOwn},
    {"nodes beside the root",
     [] {
         DOMDocument* document = NewDocument();
         // Both insertions go directly before the root, so the comment stays ahead of the
         // instruction.
         document->insertBefore(document->createComment(u"before"), Root(document));
         document->insertBefore(document->createProcessingInstruction(u"pi", u"x"), Root(document));
         document->appendChild(document->createComment(u"after"));
         document->appendChild(document->createProcessingInstruction(u"end", u""));
         return document;
     },
     kOwn},
    {"deep nesting",
     [] {
         DOMDocument* document = NewDocument();
         DOMNode* parent = Root(document);
         // parent moves to each new element, giving a chain 2000 deep under the root; a writer
         // that recurses needs a call level for each.
         for (int i = 0; i < 2000; ++i)
             parent = parent->appendChild(document->createElement(u"d"));
         parent->appendChild(document->createTextNode(u"bottom"));
         return document;
     },
     kOwn},
    {"non-ASCII names",
     [] {
         // Names cannot hold character references, so these letters must appear as UTF-8 bytes,
         // U+00E9 as C3 A9.
         DOMDocument* document = Core()->createDocument(nullptr, u"r\u00e9sum\u00e9", nullptr);
         Root(document)->setAttribute(u"\u00e4", u"v");
         return document;
     },
     kOwn},
    {"parsed document", [] { return Parse("<?xml version='1.0'?><r a='1' b='&lt;&#10;'>x&#13;y<!--c--><?p d?><![CDATA[z]]></r>"); },
     kOwn},

    // Left to the library: the bytes must still be its bytes.
    {"control character in text", [] { return With(kText, u"a\u0001b"); }, kLibrary},
    {"vertical tab in an attribute", [] { return With(kAttribute, u"a\u000bb"); }, kLibrary},
    {"U+FFFE in a comment", [] { return With(kComment, u"a\ufffe"); }, kLibrary},
    {"U+FFFF in text", [] { return With(kText, u"\uffff"); }, kLibrary},
    {"lone leading surrogate at the end", [] { return With(kText, u"a\xd800"); }, kLibrary},
    {"lone leading surrogate before text", [] { return With(kText, u"a\xd800z"); }, kLibrary},
    {"lone trailing surrogate", [] { return With(kAttribute, u"a\xdc00"); }, kLibrary},
    {"two leading surrogates", [] { return With(kText, u"\xd800\xd800\xdc00"); }, kLibrary},
    {"control character in CDATA", [] { return With(kCData, u"a\u0001b"); }, kLibrary},
    {"lone surrogates in CDATA", [] { return With(kCData, u"\xd800z\xdc00"); }, kLibrary},
    {"lone leading surrogate ending CDATA", [] { return With(kCData, u"a\xd800"); }, kRefused},
    {"surrogate cut by a CDATA end", [] { return With(kCData, u"\xd83d]]>\xde00"); }, kRefused},
    {"XML 1.1",
     [] {
         // U+0085 is an ordinary character in XML 1.0 but a line end in 1.1, so the version
         // changes how it must be written.
         DOMDocument* document = With(kText, u"a\u0085");
         document->setXmlVersion(u"1.1");
         return document;
     },
     kLibrary},
    {"element in a namespace", [] { return Core()->createDocument(u"urn:x", u"p:r", nullptr); }, kLibrary},
    {"default namespace", [] { return Core()->createDocument(u"urn:x", u"r", nullptr); }, kLibrary},
    {"attribute in a namespace",
     [] {
         DOMDocument* document = NewDocument();
         // No xmlns:q attribute is set, so the tree itself does not declare the prefix.
         Root(document)->setAttributeNS(u"urn:y", u"q:a", u"v");
         return document;
     },
     kLibrary},
    {"entity reference",
     [] {
         DOMDocument* document = NewDocument();
         // The document has no document type, so nothing declares e and the reference has no
         // replacement text.
         Root(document)->appendChild(document->createEntityReference(u"e"));
         return document;
     },
     kLibrary},
    {"document type and defaulted attribute",
     [] { return Parse("<!DOCTYPE r [<!ATTLIST r d CDATA 'x'>]><r a='1'/>"); }, kLibrary},
    {"entity reference in an attribute",
     [] { return Parse("<!DOCTYPE r [<!ENTITY e 'v'>]><r a='1&e;2'>&e;</r>"); }, kLibrary},
};

class TwDomWriterTest : public testing::Test {
protected:
    // Runs once before the first test; every DOM call needs it, and documents must be released
    // before Terminate.
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }
};

TEST_F(TwDomWriterTest, WritesTheLibrarysBytes)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DOMDocument* document = c.make();
        // A null document ends the whole test here, so the cases after it do not run.
        ASSERT_NE(document, nullptr);
        // The library is not called for a refused case, as it would not return; nothing is
        // expected instead.
        const std::optional<std::string> expected = c.way == kRefused ? std::nullopt : LibraryBytes(document);

        std::vector<uint8_t> own;
        EXPECT_EQ(TwDomWriter::WriteOwn(document, own), c.way == kOwn);
        if (c.way == kOwn) {
            // Must stay an ASSERT, because the next line dereferences the value.
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(std::string(own.begin(), own.end()), *expected);
        } else {
            // Giving up must leave no half-written bytes behind.
            EXPECT_TRUE(own.empty());
        }

        // The old content shows that Write replaces the vector: after a failure it must be empty,
        // not "old".
        std::vector<uint8_t> written = {'o', 'l', 'd'};
        EXPECT_EQ(TwDomWriter::Write(document, written), expected.has_value());
        EXPECT_EQ(std::string(written.begin(), written.end()), expected.value_or(""));
        document->release();
    }
}

TEST_F(TwDomWriterTest, NoDocumentIsAFailure)
{
    // Filled beforehand, so the test also proves that a failure clears the output.
    std::vector<uint8_t> out = {'x'};
    EXPECT_FALSE(TwDomWriter::Write(nullptr, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
