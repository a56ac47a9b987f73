// The quick DOM building must give the tree the checked DOM calls give, and
// leave every case it does not handle to them.

#include "TwDomBuild.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <functional>
#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

class X {
public:
    explicit X(const char* text) : fText(XMLString::transcode(text)) {}
    ~X() { XMLString::release(&fText); }
    operator const XMLCh*() const { return fText; }

private:
    XMLCh* fText;
};

class DomBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

    using Append = std::function<void(DOMNode*, DOMNode*)>;
    using SetAttr = std::function<void(DOMElement*, const char*, const char*)>;
    using Move = std::function<void(DOMNode*, DOMNode*)>;

    // A story-like tree: nested elements, instructions and text appended to
    // deep parents, attributes set in any order, one set twice and one
    // taken away, a subtree filled before it is attached, nodes moved from
    // a scratch element (into an element with children and into an empty
    // one), children taken away and inserted afterwards.
    static std::string Build(const Append& append, const SetAttr& set, const Move& move)
    {
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(X("Core"));
        std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> doc(impl->createDocument(nullptr, X("Doc"), nullptr),
                                                                 [](DOMDocument* d) { d->release(); });
        DOMElement* root = doc->getDocumentElement();
        DOMElement* content = doc->createElement(X("CONTENT"));
        append(root, content);
        DOMElement* story = doc->createElement(X("STORY"));
        append(content, story);
        set(story, "uuid", "u-1");
        set(story, "id", "7");
        set(story, "id", "8");
        set(story, "empty", "");
        set(story, "zz", "gone");
        set(story, "a", "first");
        // The library's own calls find the attributes where it keeps them.
        story->removeAttribute(X("zz"));
        EXPECT_EQ(story->getAttributeNode(X("a"))->getOwnerElement(), story);
        append(story, doc->createProcessingInstruction(X("PSTYLENAME"), X("[Basic Paragraph]")));
        append(story, doc->createTextNode(X("Text & more\r")));
        DOMElement* box = doc->createElement(X("BOX"));
        set(box, "x", "1");
        append(box, doc->createComment(X("note")));
        append(story, box);
        DOMElement* scratch = doc->createElement(X("FORMATTING"));
        append(scratch, doc->createProcessingInstruction(X("CBOLD"), X("on")));
        append(scratch, doc->createTextNode(X("moved")));
        DOMElement* inner = doc->createElement(X("INNER"));
        append(inner, doc->createComment(X("deep")));
        append(scratch, inner);
        move(scratch, story);
        EXPECT_EQ(scratch->getFirstChild(), nullptr);
        EXPECT_EQ(inner->getParentNode(), story);
        EXPECT_EQ(story->getLastChild(), inner);
        EXPECT_EQ(inner->getPreviousSibling()->getPreviousSibling()->getPreviousSibling(), box);
        append(scratch, doc->createProcessingInstruction(X("CITALIC"), X("on")));
        move(scratch, box);
        move(scratch, box);  // nothing left to move
        append(scratch, doc->createTextNode(X("again")));
        DOMElement* empty = doc->createElement(X("EMPTY"));
        append(story, empty);
        move(scratch, empty);
        EXPECT_EQ(empty->getFirstChild(), empty->getLastChild());
        EXPECT_EQ(empty->getFirstChild()->getParentNode(), empty);
        scratch->release();
        story->removeChild(empty)->release();
        // The checked calls then find the links the quick ones made: take
        // the first and last children away and put one in front.
        append(story, doc->createTextNode(X("tail")));
        story->removeChild(story->getFirstChild())->release();
        story->removeChild(story->getLastChild())->release();
        story->insertBefore(doc->createComment(X("first")), story->getFirstChild());
        append(story, doc->createTextNode(X("end")));

        DOMLSSerializer* writer = impl->createLSSerializer();
        XMLCh* text = writer->writeToString(doc.get());
        char* bytes = XMLString::transcode(text);
        std::string result(bytes);
        XMLString::release(&bytes);
        XMLString::release(&text);
        writer->release();
        return result;
    }
};

TEST_F(DomBuild, GivesTheTreeTheCheckedCallsGive)
{
    const std::string checked = Build([](DOMNode* parent, DOMNode* child) { parent->appendChild(child); },
                                      [](DOMElement* element, const char* name, const char* value) {
                                          element->setAttribute(X(name), X(value));
                                      },
                                      [](DOMNode* from, DOMNode* to) {
                                          while (DOMNode* node = from->getFirstChild())
                                              to->appendChild(from->removeChild(node));
                                      });
    const std::string quick = Build([](DOMNode* parent, DOMNode* child) { TwDomBuild::AppendNew(parent, child); },
                                    [](DOMElement* element, const char* name, const char* value) {
                                        TwDomBuild::SetAttribute(element, X(name), X(value));
                                    },
                                    TwDomBuild::MoveChildren);
    EXPECT_EQ(quick, checked);
    EXPECT_NE(checked.find("<BOX x=\"1\"><!--note--><?CITALIC on?></BOX><?CBOLD on?>moved<INNER><!--deep--></INNER>"),
              std::string::npos)
        << checked;
    EXPECT_NE(checked.find("<STORY a=\"first\" empty=\"\" id=\"8\" uuid=\"u-1\">"), std::string::npos) << checked;
    EXPECT_NE(checked.find("<STORY a=\"first\" empty=\"\" id=\"8\" uuid=\"u-1\"><!--first-->Text &amp; more"), std::string::npos)
        << checked;
    EXPECT_NE(checked.find("</INNER>end</STORY>"), std::string::npos) << checked;
}

TEST_F(DomBuild, LeavesWhatItCannotAppendToTheCheckedCall)
{
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(X("Core"));
    DOMDocument* doc = impl->createDocument(nullptr, X("Doc"), nullptr);
    DOMDocument* other = impl->createDocument(nullptr, X("Other"), nullptr);
    DOMElement* root = doc->getDocumentElement();
    DOMElement* child = doc->createElement(X("A"));
    TwDomBuild::AppendNew(root, child);

    // A node of another document, an ancestor of the parent, a node already
    // in the tree: the checked call refuses or moves them as it always did.
    EXPECT_THROW(TwDomBuild::AppendNew(root, other->createElement(X("B"))), DOMException);
    EXPECT_THROW(TwDomBuild::AppendNew(child, root), DOMException);
    DOMElement* second = doc->createElement(X("C"));
    TwDomBuild::AppendNew(root, second);
    TwDomBuild::AppendNew(second, child);
    EXPECT_EQ(child->getParentNode(), second);
    EXPECT_EQ(root->getFirstChild(), second);
    EXPECT_EQ(root->getChildNodes()->getLength(), 1u);

    // Children moved into one of themselves: the checked calls refuse it.
    EXPECT_THROW(TwDomBuild::MoveChildren(root, child), DOMException);
    other->release();
    doc->release();
}

}  // namespace
