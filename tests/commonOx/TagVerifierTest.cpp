// The tag verifier: tags committed through the tag utilities, and the
// questions of a verification with scripted answers against the content of
// EI 42.

#include "DLPageItem.h"
#include "DLTagVerifier.h"
#include "DLXMLContent.h"
#include "FakeTagUtils.h"
#include "OxTestDocument.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoTagUtils.h"
#include "ITextModel.h"
#include "TwOxHostUtils.h"
#include "OxPageItem.h"
#include "TwUCSConv.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <deque>

namespace {

const std::wstring kBadBox = L"Thix box has incorrect tag.\nDo you want to continue?";
const std::wstring kNoType = L"Unable to determine nodeType. Check the schema definition.\nDo you want to continue?";
const std::wstring kNotImage = L"This node is not of type image or geometry\nDo you want to continue?";
const std::wstring kBadText = L"Thix text has incorrect tag.\nDo you want to continue?";
const std::wstring kNotText = L"This node is not of type text\nDo you want to continue?";
const std::wstring kDone = L"Verification finalized";

// The content of EI 42: nodes 1 image, 2 text, 3 without a type, 4
// geometry.
const char kContent[] = "<EI><IMG nodeid=\"1\" nodeType=\"image\"/><P nodeid=\"2\" nodeType=\"text\"/>"
                        "<X nodeid=\"3\"/><G nodeid=\"4\" nodeType=\"geometry\"/></EI>";

// Answers the questions from a script (Yes when the script runs out),
// records what was shown, finds the content of EI 42 and, when it has a
// palette, lets the palette's user stop unless node 7 was collected.
class ScriptedVerifier : public DLTagVerifier {
public:
    ScriptedVerifier(const UIDRef& document, DLXMLContent& content) : DLTagVerifier(document), fContent(content) {}
    std::deque<bool> answers;
    std::vector<std::wstring> shown;
    bool hasPalette = false;
    bool paletteAsked = false;

protected:
    bool Ask(const std::wstring& question) override
    {
        shown.push_back(question);
        if (answers.empty())
            return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void Inform(const std::wstring& message) override { shown.push_back(message); }
    const XERCES_CPP_NAMESPACE::DOMElement* FindContentNode(int32_t objectType, int32_t objectId,
                                                            int32_t nodeId) const override
    {
        if (objectType != 6 || objectId != 42)
            return nullptr;
        return fContent.FindNodeById(nodeId);
    }
    bool VerifyPlacedNodes() override
    {
        paletteAsked = hasPalette;
        return hasPalette && !HasTag(42, 7);
    }

private:
    DLXMLContent& fContent;
};

class TagVerifierTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize(); }
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        fContent->ParseContent(reinterpret_cast<const unsigned char*>(kContent), sizeof(kContent) - 1);
        ASSERT_NE(fContent->GetDOMDocument(), nullptr);
        FakeTagCalls().clear();
    }
    void TearDown() override { fContent->Release(); }
    UIDRef TaggedFrame(int32_t type, int32_t id, int32_t index)
    {
        const UIDRef frame = doc.AddItem();
        DLPageItem item(frame);
        item.SetTagObjectType(type);
        item.SetTagObjectId(id);
        item.SetTagIndex(index);
        return frame;
    }
    // A story whose first word is tagged.
    UIDRef TaggedText(int32_t id, int32_t index)
    {
        const UIDRef story = TwGetStoryRef(doc.AddTextFrame(L"word and more"));
        FakeApplyTag(story, 0, 4, L"p", index, 6, id);
        return story;
    }
    std::vector<std::string> Committed()
    {
        std::vector<std::string> seen;
        for (const FakeTagCall& call : FakeTagCalls()) {
            if (call.what == "content")
                seen.push_back(std::to_string(call.objectId) + "/" + std::to_string(call.tagIndex) + ":" +
                               std::to_string(call.range.start) + "-" + std::to_string(call.range.end));
        }
        return seen;
    }

    ScriptedVerifier Verifier() { return ScriptedVerifier(doc.document, *fContent); }

    OxTestDocument doc;
    DLXMLContent* fContent = new DLXMLContent(6, 42, 0);
};

TEST_F(TagVerifierTest, CommitsEveryTaggedFrameAndRun)
{
    TaggedFrame(6, 42, 1);
    TaggedFrame(6, 0, 5);  // no object id: not a tag
    TaggedText(42, 0);     // tag index 0 is committed all the same
    ScriptedVerifier verifier = Verifier();
    EXPECT_EQ(verifier.CommitTags(), 0);
    EXPECT_EQ(Committed(), (std::vector<std::string>{"42/1:0-1", "42/0:0-4"}));
    EXPECT_FALSE(verifier.HasTag(42, 1));
}

TEST_F(TagVerifierTest, WithNothingTaggedOnlyTheEndIsShown)
{
    ScriptedVerifier verifier = Verifier();
    verifier.VerifyTags();
    EXPECT_EQ(verifier.shown, std::vector<std::wstring>{kDone});
}

TEST_F(TagVerifierTest, EachFaultIsAskedAboutInOrder)
{
    TaggedFrame(6, 42, 1);   // image: fine
    TaggedFrame(6, 42, 1);   // the same node again: fine, collected once
    TaggedFrame(6, 42, 4);   // geometry: fine
    TaggedFrame(6, 42, 2);   // a text node
    TaggedFrame(6, 42, 3);   // no type
    TaggedFrame(6, 42, 9);   // no such node
    TaggedFrame(0, 42, 9);   // no type: not a tag
    TaggedText(42, 2);       // fine
    TaggedText(42, 0);       // index 0
    TaggedText(42, 1);       // an image node
    TaggedText(42, 3);       // no type
    ScriptedVerifier verifier = Verifier();
    verifier.VerifyTags();
    EXPECT_EQ(verifier.shown,
              (std::vector<std::wstring>{kNotImage, kNoType, kBadBox, kBadText, kNotText, kNoType, kDone}));
    for (int32_t index : {1, 2, 3, 4, 9})
        EXPECT_TRUE(verifier.HasTag(42, index)) << index;
    EXPECT_FALSE(verifier.HasTag(42, 0));
    EXPECT_FALSE(verifier.HasTag(43, 1));
}

TEST_F(TagVerifierTest, NoStopsTheVerification)
{
    TaggedFrame(6, 42, 9);
    TaggedText(42, 0);
    {
        ScriptedVerifier verifier = Verifier();
        verifier.answers = {false};
        verifier.VerifyTags();
        EXPECT_EQ(verifier.shown, std::vector<std::wstring>{kBadBox});
    }
    {
        ScriptedVerifier verifier = Verifier();
        verifier.hasPalette = true;
        verifier.answers = {true, false};
        verifier.VerifyTags();
        EXPECT_EQ(verifier.shown, (std::vector<std::wstring>{kBadBox, kBadText}));
        EXPECT_FALSE(verifier.paletteAsked);
    }
    {
        ScriptedVerifier verifier = Verifier();
        verifier.hasPalette = true;
        verifier.VerifyTags();
        EXPECT_TRUE(verifier.paletteAsked);
        EXPECT_EQ(verifier.shown, (std::vector<std::wstring>{kBadBox, kBadText}));
    }
}

}  // namespace
