// The content palette in the stand-in host with ArdoModel's implementations:
// tagging the selection with a content node (its refusals with their
// messages, and a text tag), the main component's node additions and
// deletions through the content tree, its display state "QUERYDATA" with
// the query run against the stand-in server, and the insertion-point walk
// across stories. Messages are caught through the prompts.

#include "ArdoContentDocumentImpl.h"
#include "ArdoContentMainComp.h"
#include "ArdoContentPalette.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "InterfacePtr.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "OxPageItem.h"
#include "OxTestDocument.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwOxHostUtils.h"
#include "TwOxLinks.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSessionId = 77;
constexpr int kUserId = 31;

// Set by the environment below and valid just between its SetUp and TearDown, so tests may use it
// but static initialisers may not. All tests in the program share the one server, including its
// record of requests.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {kSessionId, kUserId}; }

// Runs once around all the tests of the program. Xerces is initialised before anything parses XML
// and terminated last; the session source is withdrawn before the server is deleted.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        xercesc::XMLPlatformUtils::Initialize();
        gServer = new ardopeer::StoreServer("tests/ui/panels/fixtures/palette", "palette-server");
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
        xercesc::XMLPlatformUtils::Terminate();
    }
};

// GoogleTest owns the environment once it is registered and deletes it itself, so this pointer
// must not be freed. Registering from a namespace-scope initialiser puts it in place before the
// tests run.
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Lets a unique_ptr give the content back through its own Release() instead of delete.
struct ReleaseContent {
    void operator()(DLXMLContent* content) const { content->Release(); }
};
using ContentPtr = std::unique_ptr<DLXMLContent, ReleaseContent>;
using ItemPtr = std::unique_ptr<ArdoItem, itemstest::ReleaseItem>;

// Each node serves a different case: 2 is an empty text node, 3 an image node, 4 has no nodeType
// and 5 holds text. The ids and lastid belong together: with lastid 5 the next node added gets id
// 6, which a test below relies on.
const std::string kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<CONTENT nodeid=\"1\" lastid=\"5\" nodeType=\"structure\"><P nodeid=\"2\" nodeType=\"text\"/>"
    "<IMG nodeid=\"3\" nodeType=\"image\"/><X nodeid=\"4\"/><Q nodeid=\"5\" nodeType=\"text\">kept text</Q></CONTENT>";

ContentPtr MakeContent(int id)
{
    ContentPtr content(new DLXMLContent(6, id, 0));
    content->ParseContent(reinterpret_cast<const unsigned char*>(kXml.data()), kXml.size());
    return content;
}

// An entity checked out, its content too (fields 12 and 34).
ItemPtr MakeEntity(int id)
{
    using itemstest::Int;
    itemstest::Record record(6, id, {{12, Int(5)}, {34, Int(5)}});
    return ItemPtr(ArdoItem::FromServerItem(*record, false));
}

std::wstring Name(const xercesc::DOMElement* element) { return TwUCSConv::ToWString(element->getTagName()); }

// The element children as names: "CONTENT(P IMG X Q)".
std::wstring Shape(const xercesc::DOMElement* element)
{
    // The opening bracket is written with the first child, so a node without element children
    // stays a bare name. Text is skipped, which is why Q shows as "Q" although it contains "kept
    // text".
    std::wstring text = Name(element);
    bool any = false;
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        text += (any ? L" " : L"(") + Shape(child);
        any = true;
    }
    return any ? text + L")" : text;
}

// Searches the DOM itself, not the tree view, with a stack of elements still to visit. An element
// without a nodeid yields an empty attribute and so does not match; the result is null when no
// element has the id. Ids are expected to be unique, since siblings are visited last to first.
xercesc::DOMElement* Element(DLXMLContent& content, int nodeId)
{
    std::vector<xercesc::DOMElement*> open{content.GetDOMDocument()->getDocumentElement()};
    while (!open.empty()) {
        xercesc::DOMElement* element = open.back();
        open.pop_back();
        if (TwUCSConv::ToWString(element->getAttribute(TwUCSConv(L"nodeid").GetText())) == std::to_wstring(nodeId))
            return element;
        for (xercesc::DOMElement* child = element->getFirstElementChild(); child != nullptr;
             child = child->getNextElementSibling())
            open.push_back(child);
    }
    return nullptr;
}

// Installs prompt handlers for as long as the object lives. They capture this, so the destructor
// replaces them before the vectors they write to are gone. It installs empty prompts, not the
// earlier ones, so two of these objects must not overlap; the loops below make a fresh one for
// each case.
class Prompts {
public:
    Prompts()
    {
        DLUIPrompts prompts;
        prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) { shown.push_back(text); };
        prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
            shown.push_back(text);
            // Scripted answers are used up from the front. Once they run out the answer is 2,
            // which the deletion cases use for No, so an unexpected question is declined but still
            // shows up in the recorded texts.
            const int answer = answers.empty() ? 2 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        };
        SetDLUIPrompts(prompts);
        DLInstallOrderUISteps(true);
    }
    ~Prompts()
    {
        SetDLUIPrompts({});
        DLInstallOrderUISteps(false);
    }
    std::vector<std::wstring> shown;
    std::vector<int> answers;
};

}  // namespace

// ---- Tagging the selection ----

class PaletteTagging : public uitest::JuceTest {
protected:
    // Prepares one document with two text frames: the first belongs to no entity, the second is
    // given to entity 602. Both 601 and 602 are registered in the document first, so that tagging
    // with content of 601 meets a known entity.
    void SetUp() override
    {
        JuceTest::SetUp();
        db = doc.document.GetDataBase();
        selection = Utils<ISelectionUtils>()->GetActiveSelection();
        ASSERT_NE(selection, nullptr);
        DLDocument server(doc.document);
        server.SetDocumentId(500);
        server.SetDocumentType(1);
        server.SetEiInfo(601, 601, 0, true, true);
        server.SetEiType(601, 101);
        server.SetEiInfo(602, 602, 0, true, true);
        server.SetEiType(602, 101);
        free = doc.AddTextFrame(L"Free text\r", PMRect(0, 0, 200, 100));
        other = doc.AddTextFrame(L"Other text\r", PMRect(0, 120, 200, 220));
        DLPageItem owned(other);
        owned.SetEiId(602);
        owned.SetEiType(101);
        palette = std::make_unique<ArdoContentPalette>();
    }
    void TearDown() override
    {
        // The palette goes while the JUCE set-up of the base class still stands.
        palette.reset();
        JuceTest::TearDown();
    }
    // Text is selected in a story, not in its frame, so the frame's story has to be looked up
    // first.
    UIDRef StoryOf(const UIDRef& frame) { return UIDRef(db, HostLayout::GetStoryOfFrame(db, frame.GetUID())); }
    void SelectText(const UIDRef& frame, int32_t start, int32_t length)
    {
        selection->SelectText(StoryOf(frame), start, length);
    }

    // Owns the database that db points to and that both frame references are built on, so it must
    // outlive their use.
    OxTestDocument doc;
    IDataBase* db = nullptr;
    ISelectionManager* selection = nullptr;
    UIDRef free;
    UIDRef other;
    std::unique_ptr<ArdoContentPalette> palette;
};

TEST_F(PaletteTagging, RefusalsSayWhyAndATextTagCarriesTheNodeOfTheMappedEntity)
{
    // All cases work on the same document and content, so their order matters. The successful one
    // comes last: it changes node 2 and gives the free frame to entity 601, and the checks after
    // the loop read that result. The refused cases before it must leave both untouched.
    enum Selection { kText, kOtherText, kBox, kTwoBoxes };
    struct Case {
        const char* name;
        Selection selected;
        int nodeId;
        bool tagged;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"no node type", kText, 4, false, {L"Unable to determine nodeType. Check the schema definition."}},
        {"an image node on text", kText, 3, false, {L"This node is not of type text"}},
        {"a text node on a frame", kBox, 2, false, {L"This node is not of type image or geometry"}},
        {"text in another entity's frame", kOtherText, 2, false, {L"The box belongs to another information entity."}},
        {"an image node on two frames", kTwoBoxes, 3, false, {}},
        {"text in a free frame", kText, 2, true, {}},
    };
    // The content is of entity 601, so the frame held by 602 counts as another entity's.
    ContentPtr content = MakeContent(601);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts;
        if (c.selected == kBox)
            SelectItems(db, {free});
        else if (c.selected == kTwoBoxes)
            SelectItems(db, {free, other});
        else
            SelectText(c.selected == kText ? free : other, 0, 4);
        xercesc::DOMElement* node = Element(*content, c.nodeId);
        EXPECT_EQ(palette->TagSelectionWithNode(node, Name(node), content.get()), c.tagged);
        EXPECT_EQ(prompts.shown, c.messages);
    }
    // The tag: the node's name and id, the entity's type and its id as the
    // open documents know it; the text went into the node, the frame joined
    // the entity.
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<ITextModel> text(StoryOf(free), IID_ITEXTMODEL);
    ASSERT_TRUE(tags && text);
    // Index 1 lies inside the tagged range, which starts at 0 and is 4 characters long.
    InterfacePtr<ITwDLDataTagTextAttr> tag(tags->FindTag(text.get(), 1, nullptr));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->GetName(), PMString("P"));
    EXPECT_EQ(tag->GetTagIndex(), 2);
    EXPECT_EQ(tag->GetObjectType(), 6);
    EXPECT_EQ(tag->GetObjectId(), DLDocument::MapEiId(601, 1));
    // The selection took 4 characters from position 0 of "Free text", so the node receives "Free"
    // and not the whole story.
    EXPECT_EQ(TwUCSConv::ToWString(Element(*content, 2)->getTextContent()), L"Free");
    EXPECT_EQ(DLPageItem(free).GetEiIdRaw(), 601);
    EXPECT_EQ(DLPageItem(other).GetEiIdRaw(), 602) << "the refused frame kept its entity";
}

// The add button: the selection collector (the plug-in's takes the
// selection of the document whose database the list it is given is of) is
// given a list of the front document's, and the boxes it collects become
// boxes of the entity shown (its boxes' id and its type), which a message
// says. A list of no database collected nothing, and the button did
// nothing.
TEST_F(PaletteTagging, AddedBoxesAreCollectedFromTheFrontDocumentAndTakeTheShownEntity)
{
    using itemstest::Int;
    Prompts prompts;
    IDataBase* given = nullptr;
    // The collector is set on the class, not on one palette. It appends a frame just when the list
    // belongs to this document's database, because a UID has meaning only within its own database.
    ArdoContentPalette::SetSelectionCollector([&](UIDList& items) {
        given = items.GetDataBase();
        if (given == db)
            items.Append(free.GetUID());
    });
    // The item's own id is 603, but field 33 says 604 and field 3 says 102. The different numbers
    // show which of them reaches the frame: it must end with entity 604 and type 102.
    ItemPtr entity(ArdoItem::FromServerItem(*itemstest::Record(6, 603, {{3, Int(102)}, {33, Int(604)}}), false));
    // AddSelectedBoxes() takes no entity, so the one to use has to be selected beforehand.
    palette->ItemSelected(entity.get());
    palette->AddSelectedBoxes();
    // The lambda refers to locals of this test, so it must be withdrawn before they go out of
    // scope.
    ArdoContentPalette::SetSelectionCollector(nullptr);
    EXPECT_EQ(given, db);
    EXPECT_EQ(DLPageItem(free).GetEiIdRaw(), 604);
    EXPECT_EQ(DLPageItem(free).GetEiType(), 102);
    EXPECT_EQ(prompts.shown,
              std::vector<std::wstring>{L"The selected boxs have been correctly inserted in the information entity."});
}

// ---- The main component's gestures ----

// Records what the main component asks of the document; tagging succeeds
// as told.
class RecordingDocument : public ArdoContentDocumentImpl {
public:
    void UnmarkSelection() override { calls.push_back(L"unmark"); }
    void AttachContentToDocument(DLXMLContent*) override { calls.push_back(L"attach"); }
    // Records the tag name and then answers as the test has set it. The answer decides whether the
    // main component keeps the node it is adding.
    bool TagSelectionWithNode(xercesc::DOMElement*, const std::wstring& tagName, DLXMLContent*) override
    {
        calls.push_back(L"tag " + tagName);
        return tagAnswer;
    }
    void PlaceNodeContent(xercesc::DOMElement*, DLXMLContent*) override { calls.push_back(L"place node"); }
    void PlaceEntityInSelection(int entityId, int placementMode) override
    {
        calls.push_back(L"place " + std::to_wstring(entityId) + L" " + std::to_wstring(placementMode));
    }
    void AddSelectedBoxes() override { calls.push_back(L"add"); }
    void RemoveSelectedBoxes() override { calls.push_back(L"remove"); }
    std::vector<std::wstring> calls;
    bool tagAnswer = true;
};

// The component is given plain pointers to the document, the entity and the content, all owned by
// the fixture. TearDown therefore destroys the component first, while they and the JUCE set-up are
// still there.
class MainComp : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        comp = std::make_unique<ArdoContentMainComp>();
        comp->setSize(400, 600);
        comp->SetContentDocument(&document);
        content = MakeContent(601);
        entity = MakeEntity(601);
        // The component edits this same content, so DomShape() sees additions and deletions
        // without any copying back.
        comp->GetContentView().ShowContent(entity.get(), content.get());
    }
    void TearDown() override
    {
        comp.reset();
        JuceTest::TearDown();
    }
    // Looks a node up in the tree view, whereas DomShape() reads the DOM; together they show that
    // both were changed. The result is null for an id the tree does not hold, and it is fetched
    // anew for each use because edits change the tree.
    ArdoXMLTreeViewItem* Node(int id) { return comp->GetContentView().GetRootItem()->FindByNodeId(id); }
    std::wstring DomShape() { return Shape(content->GetDOMDocument()->getDocumentElement()); }

    RecordingDocument document;
    std::unique_ptr<ArdoContentMainComp> comp;
    ContentPtr content;
    ItemPtr entity;
    const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
    const juce::ModifierKeys alt{juce::ModifierKeys::altModifier};
};

TEST_F(MainComp, ACtrlClickedNameWaitsForTheNextNodeClickWhichMustBeAChildOfTheRememberedNode)
{
    Prompts prompts;
    // Pending under the root; a click on a node below another one refuses.
    comp->ListRowClicked(Node(2), L"P", ctrl);
    EXPECT_EQ(comp->GetPendingName(), L"P");
    EXPECT_EQ(DomShape(), L"CONTENT(P IMG X Q)") << "nothing added yet";
    // The remembered node is 2, while node 3 is a child of the root and not of 2, so the position
    // is refused. The refusal also drops the pending name, and the next attempt has to start again
    // with a Ctrl click in the list.
    comp->NodeClicked(Node(3), {});
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"You can't add a node at this position."});
    EXPECT_TRUE(comp->GetPendingName().empty()) << "the pending insertion is gone";

    // Pending under the root, clicked on a child of the root: the new node
    // goes before it, tagged with the selection.
    prompts.shown.clear();
    comp->ListRowClicked(Node(1), L"P", ctrl);
    // Now the remembered node is the root and node 4 is its child X, so the new P lands between
    // IMG and X.
    comp->NodeClicked(Node(4), {});
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(DomShape(), L"CONTENT(P IMG P X Q)");
    // The order counts: the selection is tagged first and the content attached afterwards, so that
    // a failed tag can stop the addition before anything is attached.
    EXPECT_EQ(document.calls, (std::vector<std::wstring>{L"tag P", L"attach"}));
    EXPECT_NE(Node(6), nullptr) << "the tree shows the new node with the next id";
}

// The buttons that add the selected boxes to the shown entity and remove
// them follow both the page's selection and the entity shown, whichever
// comes first: boxes selected before the entity is picked in the list
// enable them too. An entity not checked out, or none, leaves them
// disabled.
TEST_F(MainComp, TheBoxesButtonsFollowTheSelectionAndTheShownEntityInEitherOrder)
{
    // Made without fields 12 and 34, which MakeEntity sets, so this entity is not checked out.
    ItemPtr free(ArdoItem::FromServerItem(*itemstest::Record(6, 602, {}), false));
    ContentPtr freeContent = MakeContent(602);
    enum Event { kBoxes, kNoBoxes, kHeld, kFree, kNothing };
    const struct Case {
        const char* name;
        std::vector<Event> events;
        bool enabled;
    } cases[] = {
        {"boxes selected, then the checked-out entity picked", {kBoxes, kHeld}, true},
        {"the checked-out entity picked, then boxes selected", {kHeld, kBoxes}, true},
        {"boxes selected, then an entity not checked out", {kBoxes, kFree}, false},
        {"the checked-out entity and no boxes", {kHeld, kNoBoxes}, false},
        {"boxes selected, then the entity shown goes", {kHeld, kBoxes, kNothing}, false},
        {"boxes and an entity not checked out, then the checked-out one", {kFree, kBoxes, kHeld}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one component, so each starts from no entity shown and both buttons told
        // that no boxes are selected. Without this the state left by the previous case could
        // enable them.
        comp->GetContentView().ShowContent(nullptr, nullptr);
        comp->SetAddBoxesEnabled(false);
        comp->SetRemoveBoxesEnabled(false);
        for (Event event : c.events) {
            if (event == kBoxes || event == kNoBoxes) {
                comp->SetAddBoxesEnabled(event == kBoxes);
                comp->SetRemoveBoxesEnabled(event == kBoxes);
            } else {
                // Entity and content change together: the checked-out pair, the other pair, or
                // null for both when nothing is to be shown.
                comp->GetContentView().ShowContent(event == kHeld ? entity.get() : event == kFree ? free.get() : nullptr,
                                                   event == kHeld   ? content.get()
                                                   : event == kFree ? freeContent.get()
                                                                    : nullptr);
            }
        }
        EXPECT_EQ(comp->GetAddButton().isEnabled(), c.enabled);
        EXPECT_EQ(comp->GetRemoveButton().isEnabled(), c.enabled);
    }
}

TEST_F(MainComp, AddingANodeTagsUnlessAltIsHeldAndAFailedTagAddsNothing)
{
    Prompts prompts;
    // Without Ctrl the node is added at once, as the last child of the clicked node, so P follows
    // Q. Alt leaves out the tagging but the content is still attached.
    comp->ListRowClicked(Node(1), L"P", alt);
    EXPECT_EQ(DomShape(), L"CONTENT(P IMG X Q P)");
    EXPECT_EQ(document.calls, std::vector<std::wstring>{L"attach"}) << "Alt tags nothing";
    document.calls.clear();
    document.tagAnswer = false;
    comp->ListRowClicked(Node(1), L"IMG", {});
    EXPECT_EQ(DomShape(), L"CONTENT(P IMG X Q P)");
    // The list was cleared above, so the lone tag call also proves that no attach followed the
    // failure.
    EXPECT_EQ(document.calls, std::vector<std::wstring>{L"tag IMG"});
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"Cannot apply any tag to the current selection."});
    // A Ctrl click on a node with text of its own tags nothing.
    prompts.shown.clear();
    comp->NodeClicked(Node(5), ctrl);
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"Cannot apply any tag to the current selection."});
}

TEST_F(MainComp, DeletionGuardsTheRootAndNodesWithTextAndAsksTwiceWithAlt)
{
    // The cases run on one content and build on each other. The first three leave all nodes in
    // place, the fourth removes Q, and the fifth removes IMG from what is left, which gives
    // CONTENT(P X). Moving a case changes the shapes expected after it.
    struct Case {
        const char* name;
        int nodeId;
        juce::ModifierKeys modifiers;
        std::vector<int> answers;
        std::vector<std::wstring> messages;
        std::wstring shape;
    } cases[] = {
        {"the root", 1, {juce::ModifierKeys::altModifier}, {}, {L"This node can not be deleted."}, L"CONTENT(P IMG X Q)"},
        {"text without Alt", 5, {}, {}, {L"Cannot delete a node or subnode containing content."}, L"CONTENT(P IMG X Q)"},
        {"text, Alt, second answer No",
         5,
         {juce::ModifierKeys::altModifier},
         {1, 2},
         {L"This node is not empty.\nDo you want to continue?", L"Do you want to remove the node and its child nodes?"},
         L"CONTENT(P IMG X Q)"},
        {"text, Alt, Yes twice",
         5,
         {juce::ModifierKeys::altModifier},
         {1, 1},
         {L"This node is not empty.\nDo you want to continue?", L"Do you want to remove the node and its child nodes?"},
         L"CONTENT(P IMG X)"},
        {"an empty node, Yes", 3, {}, {1}, {L"Do you want to remove the node and its child nodes?"}, L"CONTENT(P X)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts;
        // 1 means Yes and 2 means No. With {1, 2} the warning about the text is accepted and the
        // removal itself declined, so both questions appear but the node stays. Where the deletion
        // is refused outright no answer is needed.
        prompts.answers = c.answers;
        comp->DeleteRequested(Node(c.nodeId), c.modifiers);
        EXPECT_EQ(prompts.shown, c.messages);
        EXPECT_EQ(DomShape(), c.shape);
    }
    EXPECT_EQ(Node(5), nullptr) << "the tree lost the deleted node";
}

TEST_F(MainComp, TheChosenQueryIsSavedAsQueryDataAndABadStateIsIgnored)
{
    Prompts prompts;
    // Choosing a query runs it and becomes part of the saved state; the fixture server returns two
    // entities of type 6 for query 5.
    comp->QueryChosen(5);
    EXPECT_EQ(comp->GetStatus(), L"<QUERYDATA queryId=\"5\"/>");
    ASSERT_EQ(comp->GetItemsView().GetItemsOfType(6, 0).size(), 2u);
    EXPECT_EQ(comp->GetContentView().GetContent(), nullptr) << "a query choice empties the tree";

    // Malformed XML and a different root element must change neither the chosen query nor the
    // listed entities.
    for (const wchar_t* bad : {L"not xml <", L"<OTHER queryId=\"9\"/>", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
        comp->SetStatus(bad);
        EXPECT_EQ(comp->GetStatus(), L"<QUERYDATA queryId=\"5\"/>");
        EXPECT_EQ(comp->GetItemsView().GetItemsOfType(6, 0).size(), 2u);
    }
    // Text inside the element does not disturb the reading of queryId.
    comp->SetStatus(L"<QUERYDATA queryId=\"5\">a,b</QUERYDATA>");
    EXPECT_EQ(comp->GetQuerySelector().GetSelectedQuery(), 5);
    EXPECT_EQ(comp->GetItemsView().GetItemsOfType(6, 0).size(), 2u);
    // The root element is right, so this state is accepted, unlike the bad ones above: the
    // selector moves from 5 to 0 instead of keeping its query.
    comp->SetStatus(L"<QUERYDATA>text</QUERYDATA>");
    EXPECT_EQ(comp->GetQuerySelector().GetSelectedQuery(), 0) << "no queryId: query 0";
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(MainComp, ADoubleClickedEntityIsPlacedWithItsPlacementMode)
{
    using itemstest::Int;
    // Field 32 carries the placement mode: 10 for the second entity, and 0 for the first, which
    // lacks the field. The third item is of type 4 and not 6, so activating it places nothing and
    // just two calls are expected.
    itemstest::Record plain(6, 601, {}), tenth(6, 603, {{32, Int(10)}}), function(4, 70, {});
    for (itemstest::Record* record : {&plain, &tenth, &function}) {
        ItemPtr item(ArdoItem::FromServerItem(**record, false));
        comp->ItemActivated(item.get());
    }
    EXPECT_EQ(document.calls, (std::vector<std::wstring>{L"place 601 0", L"place 603 10"}));
}

// ---- The insertion-point walk ----

TEST(InsertionPointWalk, WrapsRoundAndSearchesTheStartStoryOnceMoreFromItsOtherEnd)
{
    // Stories of 10 characters; markers by story.
    struct Case {
        const char* name;
        std::map<int, std::vector<int>> markers;
        int story;
        int from;
        bool forward;
        // Story and position of the marker found, or no value when the walk finds none.
        std::optional<std::pair<int, int>> found;
    } cases[] = {
        {"next in the same story", {{1, {3, 7}}}, 1, 4, true, std::make_pair(1, 7)},
        {"on to the next story", {{2, {5}}}, 1, 4, true, std::make_pair(2, 5)},
        {"forward wraps to the first story", {{0, {2}}}, 2, 0, true, std::make_pair(0, 2)},
        {"forward: the start story before the caret", {{1, {1}}}, 1, 4, true, std::make_pair(1, 1)},
        {"backward from the first story to the last", {{2, {6}}}, 0, 3, false, std::make_pair(2, 6)},
        {"backward: the start story after the caret", {{0, {8}}}, 0, 3, false, std::make_pair(0, 8)},
        {"no marker at all", {}, 1, 4, true, std::nullopt},
        {"no marker at all, backward", {}, 1, 4, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int searches = 0;
        // Plays the search within one story and counts its calls. It answers -1 when the story has
        // no suitable marker, which tells the walk to go on.
        const auto find = [&](int story, int from) {
            ++searches;
            const auto it = c.markers.find(story);
            if (it == c.markers.end())
                return -1;
            // Forward accepts a marker at or after the starting position and keeps the smallest;
            // backward accepts one strictly before it and keeps the largest. With markers 3 and 7
            // and a forward search from 4, 3 is rejected and 7 is the answer.
            int best = -1;
            for (int marker : it->second)
                if (c.forward ? marker >= from && (best < 0 || marker < best) : marker < from && marker > best)
                    best = marker;
            return best;
        };
        // There are three stories of length 10. Going backward from position 3 of story 0 with a
        // marker at 8, the first search finds nothing since 8 is not below 3; stories 2 and 1 are
        // empty; the second look at story 0, from its end, finds 8.
        EXPECT_EQ(ArdoWalkInsertionPoints(3, c.story, c.from, c.forward, find, [](int) { return 10; }), c.found);
        // Three stories plus the second look at the first one make four searches.
        EXPECT_LE(searches, 4) << "every story once, the start story twice at most";
    }
}

// "Preview EI" shows for an entity with an export group (field 29) only.
// A double-clicked node with a "GRAPHIC" child: its preview comes from the
// server into the user's temporary folder and is placed into the one
// selected box; with two boxes selected nothing is fetched and the user is
// told the content cannot be placed.
TEST_F(PaletteTagging, AGraphicNodesPreviewIsPlacedIntoTheOneSelectedBox)
{
    // The preview's file name sits on a GRAPHIC child, while the node handed to the palette is its
    // parent, node 2.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CONTENT nodeid=\"1\" lastid=\"2\" "
                            "nodeType=\"structure\"><IMG nodeid=\"2\" nodeType=\"image\"><GRAPHIC "
                            "preview=\"harbour-preview.png\"/></IMG></CONTENT>";
    ContentPtr content(new DLXMLContent(6, 601, 0));
    content->ParseContent(reinterpret_cast<const unsigned char*>(xml.data()), xml.size());
    const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
    const UIDRef first(db, HostLayout::NewGraphicFrame(db, layer, PMRect(0, 300, 100, 400)));
    const UIDRef second(db, HostLayout::NewGraphicFrame(db, layer, PMRect(120, 300, 220, 400)));
    Prompts prompts;
    // The server is shared with the other tests, so earlier requests must be forgotten before
    // counting.
    gServer->Peer().ClearRequests();
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetUserName(L"ana");  // the repository's folder

    // The refused placement comes first, so the count of 0 shows that the selection is checked
    // before the server is asked.
    SelectItems(db, {first, second});
    palette->PlaceNodeContent(Element(*content, 2), content.get());
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"Content can not be placed."});
    EXPECT_EQ(gServer->Peer().CountRequests(127), 0u);

    SelectItems(db, {first});
    palette->PlaceNodeContent(Element(*content, 2), content.get());
    // The list was not cleared, so the one message is still the refusal from above and the
    // placement added none.
    EXPECT_EQ(prompts.shown.size(), 1u) << "placed without a word";
    EXPECT_EQ(gServer->Peer().CountRequests(127), 1u);
    const std::wstring linked = TwGetLinkedFileURI(OxPageItem(first));
    EXPECT_NE(linked.find(L"/Temp/harbour-preview.png"), std::wstring::npos) << TwUTF8Conv::Narrow(linked);
    EXPECT_TRUE(TwGetLinkedFileURI(OxPageItem(second)).empty());
    // The login data is shared by the whole program, so the connection made above is ended here.
    ArdoLoginData::GetInstance().Disconnect();
}

TEST_F(PaletteTagging, PreviewShowsOnlyForAnEntityWithAnExportGroup)
{
    using itemstest::Int;
    // The third case has a group but is of type 4, which shows that the group alone is not enough.
    struct Case {
        const char* name;
        int type;
        int group;
        bool shown;
    } cases[] = {
        {"an entity with group 4", 6, 4, true},
        {"an entity without a group", 6, 0, false},
        {"a function object", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        itemstest::Record record(c.type, 700, {{29, Int(c.group)}});
        ItemPtr item(ArdoItem::FromServerItem(*record, false));
        palette->ItemSelected(item.get());
        EXPECT_EQ(palette->GetPreviewButton().isVisible(), c.shown);
        // Clears the selection while the item is still alive, since the item is released at the
        // end of each round.
        palette->ItemSelected(nullptr);
    }
}
