// The tag task manager's refusals and content writes, the collection of
// the selected boxes for a new entity, the create-entity dialog and the
// entity's creation, and the change-stage dialog, in the stand-in host with
// ArdoModel's implementations, against the stand-in editorial server with
// the lists of fixtures/tag-tasks. The dialogs run modally in real windows
// (an X display: the tests run under xvfb-run), driven by scripted keys and
// clicks; the manager's messages are caught through the prompts.

#include "ArdoChangeStageDialog.h"
#include "ArdoCreateEIComponent.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoTagTaskManager.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "EditorialPeer.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "JuceTestSupport.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwModalDialog.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwOxUndo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using uitest::Find;
using uitest::WhenModal;

constexpr int kSessionId = 77;
constexpr int kUserId = 31;
constexpr int kCreateEI = 75;
constexpr int32_t kDocumentId = 500;
constexpr int32_t kPageId = 100;

ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {kSessionId, kUserId}; }

// A home of its own and the stand-in server with the lists, for the whole
// program.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("HOME", fHome.Path().c_str(), 1);
        gServer = new ardopeer::StoreServer("tests/ui/plugin/fixtures/tag-tasks", "tag-tasks-server");
        // The page document's file is not read here.
        ardotest::WriteFile(fHome / "page.indd", "page");
        gServer->Store().PutDocument(kDocumentId, 1, L"Page.indd", fHome / "page.indd");
        gServer->Store().PutPage(kPageId, 10, 1, kDocumentId);
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }

private:
    ardotest::TempDir fHome{"tag-tasks-home"};
};

const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

class TagTasks : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        db = doc.document.GetDataBase();
        layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), UID(), false);
        DLUIPrompts prompts;
        prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) { shown.push_back(text); };
        prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
            shown.push_back(text);
            return answer;
        };
        SetDLUIPrompts(prompts);
        DLInstallOrderUISteps(true);
        DLDocument server(doc.document);
        server.SetDocumentId(kDocumentId);
        server.SetDocumentType(1);
        server.SetCeId(1);
        server.SetGroupId(4);
        server.SetInstPubId(30);
        TwOxPageData(doc.page).SetPageId(kPageId);
        manager.SetPrivilegeCheck([this](int32_t privilege) { return held.count(privilege) != 0; });
        manager.Attach();
    }
    void TearDown() override
    {
        manager.Detach();
        SetDLUIPrompts({});
        DLInstallOrderUISteps(false);
        ArdoChangeStageDialog::SetObjectPrivilegeCheck(nullptr);
        JuceTest::TearDown();
    }

    // One undoable step on the document: a new rectangle.
    void Step() { HostLayout::NewRectangle(db, layer, PMRect(0, 0, 10, 10)); }
    int32_t Level() { return TwGetUndoLevel(doc.document); }
    // A box of the EI (0: none) of the type on the page.
    UIDRef Box(int32_t eiId, int32_t eiType)
    {
        const PMRect bounds(10 + 30 * count, 10, 30 + 30 * count, 30);
        ++count;
        const UIDRef box(db, HostLayout::NewRectangle(db, layer, bounds));
        DLPageItem item(box);
        item.SetEiId(eiId);
        item.SetEiType(eiType);
        item.SetBoxId(count);
        return box;
    }
    void Select(std::initializer_list<UIDRef> boxes) { SelectItems(db, boxes); }

    static void SetStages(std::initializer_list<std::array<int, 3>> stages)
    {
        for (const auto& [type, id, stage] : stages)
            gServer->Store().SetObjectStage(type, id, stage);
    }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    UID layer;
    ArdoTagTaskManager manager;
    std::set<int32_t> held;
    std::vector<std::wstring> shown;
    int answer = 1;
    int count = 0;
};

const std::vector<std::wstring> kTagged{ArdoTagTaskManager::kTaggedRefusal};
const std::vector<std::wstring> kAnchored{ArdoTagTaskManager::kAnchoredRefusal};
const std::vector<std::wstring> kAdd{ArdoTagTaskManager::kAddRefusal};

}  // namespace

// A refused removal of tagged content is said once on the next pass, and
// the document is undone back to the newest refusal's level, at least one
// step; who holds privilege 1085 and the system's own EI types pass.
TEST_F(TagTasks, RefusedRemovalsOfTaggedContentAreUndoneOncePerDocument)
{
    DLDocument(doc.document).SetEiInfo(601, 601, kPageId, true, true);
    DLDocument(doc.document).SetEiType(601, 101);
    DLDocument(doc.document).SetEiInfo(602, 602, kPageId, true, true);
    DLDocument(doc.document).SetEiType(602, 1);
    struct Case {
        const char* name;
        std::set<int32_t> held;
        int32_t type;
        int32_t id;
        int stepsBetween;  // steps between the two refusals
        int stepsAfter;    // steps after the second
        int undone;        // steps taken back
        std::vector<std::wstring> messages;
    } cases[] = {
        {"two refusals: back to the second", {}, 3, 9, 1, 2, 2, kTagged},
        {"no step since: one step", {}, 3, 9, 0, 0, 1, kTagged},
        {"an entity of a guarded type", {}, 6, 601, 0, 1, 1, kTagged},
        {"an entity of the system's own type", {}, 6, 602, 0, 1, 0, {}},
        {"the privilege to remove", {1085}, 3, 9, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held = c.held;
        shown.clear();
        Step();
        manager.ContentEdited(c.type, c.id, 1);
        for (int i = 0; i < c.stepsBetween; ++i)
            Step();
        manager.ContentEdited(c.type, c.id, 1);
        for (int i = 0; i < c.stepsAfter; ++i)
            Step();
        const int32_t before = Level();
        EXPECT_TRUE(shown.empty()) << "nothing is said while the command runs";
        manager.RunPendingTasks();
        EXPECT_EQ(Level(), before - c.undone);
        EXPECT_EQ(shown, c.messages);
        manager.RunPendingTasks();
        EXPECT_EQ(shown, c.messages) << "said once";
    }
}

// New frames in a server document not linked to the server are refused
// for who holds privilege 1123, unless an entity placed from a library
// brought them; an anchored-entity refusal goes first and the added items
// wait for the next pass.
TEST_F(TagTasks, AddedItemsAreRefusedUnlessALibraryPlacedThemAndWaitForAnAnchoredRefusal)
{
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    ASSERT_TRUE(tags);
    held = {1123};

    Step();
    tags->NotifyItemsAdded();
    tags->NotifyLibraryItemsAdded();
    int32_t before = Level();
    manager.RunPendingTasks();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Level(), before);

    Step();
    tags->NotifyItemsAdded();
    Step();
    tags->NotifyItemsAdded();  // the first entry of the document stays
    Step();
    tags->NotifyAnchoredItemDeleted(doc.item);
    before = Level();
    manager.RunPendingTasks();
    EXPECT_EQ(shown, kAnchored);
    EXPECT_EQ(Level(), before - 1);
    shown.clear();
    manager.RunPendingTasks();
    EXPECT_EQ(shown, kAdd);
    EXPECT_EQ(Level(), before - 2) << "back to the first added item's level";

    // Without the privilege, or in a document linked to the server, nothing.
    shown.clear();
    held.clear();
    Step();
    tags->NotifyItemsAdded();
    held = {1123};
    DLDocument(doc.document).GetDocData()->SetLinkedToServer(true);
    Step();
    tags->NotifyItemsAdded();
    before = Level();
    manager.RunPendingTasks();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Level(), before);
}

// The boxes collected for a new entity: free boxes and boxes of checked-out
// EIs of the page's own type; boxes of other EIs are refused, or deselected
// after a question; boxes of an EI not checked out on a checked-out page's
// EI go into the box-id set.
TEST_F(TagTasks, CollectingTheSelectionForANewEntity)
{
    DLDocument document(doc.document);
    document.SetEiInfo(700, 700, kPageId, true, true);  // the page's EI, checked out
    document.SetEiType(700, 1);
    document.SetEiInfo(701, 701, kPageId, false, false);
    document.SetEiType(701, 1);
    document.SetEiInfo(702, 702, kPageId, false, false);
    document.SetEiType(702, 101);
    TwOxPageData(doc.page).SetEiId(700);
    const UIDRef free = Box(0, 0);
    const UIDRef own = Box(700, 1);
    const UIDRef notOut = Box(701, 1);
    const UIDRef other = Box(702, 101);

    const auto collect = [&](std::set<int32_t>* ids) {
        UIDList items(db);
        ArdoTagTaskManager::CollectSelectionForEI(items, ids);
        std::vector<UIDRef> refs;
        for (UID uid : items)
            refs.emplace_back(db, uid);
        return refs;
    };
    std::set<int32_t> ids;
    Select({});
    EXPECT_TRUE(collect(&ids).empty());
    EXPECT_EQ(shown, std::vector<std::wstring>{L"You must select some items."});

    shown.clear();
    Select({other});
    EXPECT_TRUE(collect(&ids).empty());
    EXPECT_EQ(shown, std::vector<std::wstring>{L"You can not do this operation selected items belongs to other ei."});

    const std::wstring question =
        L"You have selected boxes that belongs to other ei.\nWe have deselected, Do you want to continue?";
    shown.clear();
    answer = 2;
    Select({free, notOut, other});
    EXPECT_TRUE(collect(&ids).empty());
    EXPECT_EQ(shown, std::vector<std::wstring>{question});
    EXPECT_TRUE(ids.empty()) << "No forgets the boxes to check out";

    shown.clear();
    answer = 1;
    Select({free, own, notOut, other});
    EXPECT_EQ(collect(&ids), (std::vector<UIDRef>{free, own}));
    EXPECT_EQ(ids, std::set<int32_t>{DLPageItem(notOut).GetBoxId()});
    EXPECT_EQ(shown, std::vector<std::wstring>{question});
    InterfacePtr<ILayoutSelectionSuite> layout(Utils<ISelectionUtils>()->GetActiveSelection(),
                                               IID_ILAYOUTSELECTIONSUITE);
    InterfacePtr<ILayoutTarget> target(layout, IID_ILAYOUTTARGET);
    ASSERT_TRUE(target);
    const UIDList still = target->GetUIDList();
    EXPECT_FALSE(still.Contains(other.GetUID())) << "the other EI's box is deselected";

    // Without a set the box of the EI not checked out is another EI's.
    shown.clear();
    Select({notOut});
    EXPECT_TRUE(collect(nullptr).empty());
    EXPECT_EQ(shown, std::vector<std::wstring>{L"You can not do this operation selected items belongs to other ei."});
}

// The create-entity dialog offers the server's types above 100 (sorted), fills the
// chosen type's schemas with its default chosen, suggests a name until the
// user types one, and checks the entries in order; Return presses OK and
// Escape Cancel.
TEST_F(TagTasks, TheCreateEntityDialogSuggestsValidatesAndAnswersItsKeys)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoCreateEIComponent dialog;
    auto* type = Find<ArdoComboBox>(dialog, "type combo");
    auto* schema = Find<ArdoComboBox>(dialog, "schema combo");
    auto* name = Find<juce::TextEditor>(dialog, "new text editor");
    ASSERT_TRUE(type && schema && name);
    EXPECT_EQ(type->GetItems().GetNumItems(), 2) << "types up to 100 are not offered";
    EXPECT_EQ(schema->GetItems().GetNumItems(), 0);
    // The types show in alphabetical order, not the server's.
    dialog.addToDesktop(0);
    dialog.setVisible(true);
    uitest::Click(*type);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return type->GetItems().GetActiveWindow() != nullptr; }));
    EXPECT_EQ(type->GetItems().GetItem(0)->text, "Advert");
    EXPECT_EQ(type->GetItems().GetItem(1)->text, "Story");
    uitest::Press(*type->GetItems().GetActiveWindow(), juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return type->GetItems().GetActiveWindow() == nullptr; }));
    dialog.removeFromDesktop();
    EXPECT_EQ(std::wstring(dialog.FindFault()), L"The name can't be empty.");
    name->setText(" ");
    EXPECT_EQ(std::wstring(dialog.FindFault()), L"You must select the schema.") << "the schema is checked first";

    // Two EIs of the type already on the page: the suggestion's number is 3.
    name->setText("");
    DLDocument(doc.document).SetEiInfo(801, 801, kPageId, false, false);
    DLDocument(doc.document).SetEiType(801, 101);
    DLDocument(doc.document).SetEiInfo(802, 802, kPageId, false, false);
    DLDocument(doc.document).SetEiType(802, 101);
    Box(801, 101);
    Box(802, 101);
    dialog.SetContext(doc.document, kPageId, L"1");
    type->SetSelectedId(101, juce::sendNotificationSync);
    EXPECT_EQ(schema->GetItems().GetNumItems(), 2);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return schema->GetSelectedId() == 2; })) << "the type's default";
    EXPECT_EQ(dialog.GetName(), L"Story_3_p1");
    type->SetSelectedId(102, juce::sendNotificationSync);
    EXPECT_EQ(dialog.GetName(), L"Advert_1_p1") << "the suggestion follows the type";
    uitest::Flush();
    EXPECT_EQ(schema->GetSelectedId(), 0) << "a default the list lacks is not chosen";
    name->setText("Harbour");
    type->SetSelectedId(101, juce::sendNotificationSync);
    EXPECT_EQ(dialog.GetName(), L"Harbour") << "a typed name stays";
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return schema->GetSelectedId() == 2; }));
    EXPECT_EQ(dialog.FindFault(), nullptr);

    // Return from the name editor and from a combo box presses OK; Escape
    // Cancel.
    for (auto [target, key, result] : {std::tuple{static_cast<juce::Component*>(name), juce::KeyPress::returnKey, 1},
                                       std::tuple{static_cast<juce::Component*>(type), juce::KeyPress::returnKey, 1},
                                       std::tuple{static_cast<juce::Component*>(name), juce::KeyPress::escapeKey, 0}}) {
        WhenModal([target, key](juce::Component&) {
            target->grabKeyboardFocus();
            uitest::Press(*target, juce::KeyPress(key));
        });
        EXPECT_EQ(TwRunModalDialog(&dialog, L"Create EI", false), result) << key;
    }
}

// The entity made from the boxes: the dialog's choices and the page on the
// wire, the items and the document's data linked to the new entity, the
// success said; a cancelled dialog sends nothing.
TEST_F(TagTasks, CreatingTheEntitySendsTheChoicesAndLinksTheItems)
{
    UITEST_REQUIRE_DISPLAY();
    const UIDRef first = Box(0, 0);
    const UIDRef second = Box(0, 0);
    UIDList items(db);
    items.Append(first.GetUID());
    items.Append(second.GetUID());
    const size_t sent = gServer->Peer().CountRequests(kCreateEI);
    int32_t newEi = 0;

    WhenModal([](juce::Component& modal) { uitest::Press(modal, juce::KeyPress(juce::KeyPress::escapeKey)); });
    EXPECT_FALSE(ArdoTagTaskManager::CreateEI(doc.document, items, newEi));
    EXPECT_EQ(gServer->Peer().CountRequests(kCreateEI), sent);

    WhenModal([](juce::Component& modal) {
        auto* dialog = Find<ArdoCreateEIComponent>(modal);
        ASSERT_NE(dialog, nullptr);
        Find<ArdoComboBox>(*dialog, "type combo")->SetSelectedId(101, juce::sendNotificationSync);
        uitest::Click(*Find<juce::ToggleButton>(*dialog, "template check"));
        juce::MessageManager::callAsync([dialog] { uitest::Click(*Find<juce::TextButton>(*dialog, "ok button")); });
    });
    ASSERT_TRUE(ArdoTagTaskManager::CreateEI(doc.document, items, newEi));
    EXPECT_EQ(shown, std::vector<std::wstring>{L"The information Item was successfully inserted."});
    ASSERT_EQ(gServer->Peer().CountRequests(kCreateEI), sent + 1);
    const auto requests = gServer->Peer().Requests();
    const auto request = std::find_if(requests.rbegin(), requests.rend(), [](const ardopeer::RecordedRequest& r) {
        return r.command && r.command->mCommandType == kCreateEI;
    });
    const tws__array* params = ardopeer::Params(*request);
    EXPECT_EQ(params->GetString(1), L"Story_1_p1");
    EXPECT_EQ(params->GetInt(2), ArdoLoginData::GetInstance().GetUserId());
    EXPECT_EQ(params->GetInt(3), 2) << "the type's default schema";
    EXPECT_EQ(params->GetInt(4), 30);
    EXPECT_EQ(params->GetInt(7), kPageId);
    EXPECT_EQ(params->GetInt(8), 101);
    EXPECT_TRUE(params->GetBool(10));
    for (int slot : {11, 12, 13})
        EXPECT_TRUE(params->GetBool(slot)) << slot;

    ASSERT_NE(newEi, 0);
    const DLDocument document(doc.document);
    EXPECT_EQ(document.GetEiType(newEi), 101);
    EXPECT_TRUE(document.IsEiEditable(newEi));
    for (const UIDRef& box : {first, second}) {
        EXPECT_EQ(DLPageItem(box).GetEiIdRaw(), document.GetEiLinkedId(newEi));
        EXPECT_EQ(DLPageItem(box).GetEiType(), 101);
    }
}

// The change-stage dialog lists only the objects the user may move, offers
// the stages the CE allows from each row's stage (pages by their order,
// EIs in the CE's order) and reports only the rows whose stage changed.
TEST_F(TagTasks, TheChangeStageDialogOffersAllowedStagesAndReportsChangedRows)
{
    UITEST_REQUIRE_DISPLAY();
    SetStages({{5, kPageId, 10}, {6, 601, 20}, {6, 602, 21}, {6, 603, 22}});
    // Page 999 is not the server's; EI 603 is at a stage the user may not
    // move it from.
    ArdoChangeStageDialog::SetObjectPrivilegeCheck([](int32_t privilege, int32_t stage, int32_t ce, int32_t group) {
        EXPECT_EQ(ce, 1);
        EXPECT_EQ(group, 4);
        return privilege == 104 || (privilege == 1100 && stage <= 21);
    });
    ArdoChangeStageDialog dialog(kDocumentId, {kPageId, 999}, {601, 602, 603});
    ASSERT_TRUE(dialog.HasRows());
    ASSERT_EQ(dialog.GetRows(true).size(), 1u);
    ASSERT_EQ(dialog.GetRows(false).size(), 2u);
    EXPECT_EQ(dialog.GetRows(true)[0].text, L"1");
    EXPECT_EQ(dialog.GetRows(false)[1].text, L"Ferries");

    auto& pages = dynamic_cast<ArdoChangeStageDialog::StageTableListBoxModel&>(*dialog.GetTable(true).getModel());
    auto& eis = dynamic_cast<ArdoChangeStageDialog::StageTableListBoxModel&>(*dialog.GetTable(false).getModel());
    using Offered = std::vector<std::pair<int32_t, std::wstring>>;
    EXPECT_EQ(pages.GetOfferedStages(10), (Offered{{11, L"Edited"}, {10, L"Draft"}, {13, L"Printed"}}))
        << "by their order numbers";
    EXPECT_EQ(pages.GetOfferedStages(11), (Offered{{11, L"Edited"}, {12, L"Ready"}}));
    EXPECT_EQ(eis.GetOfferedStages(20), (Offered{{22, L"Checked"}, {20, L"Writing"}, {21, L"Proofing"}}))
        << "in the CE's order";
    EXPECT_EQ(eis.GetOfferedStages(21), (Offered{{21, L"Proofing"}})) << "the current stage always";
    EXPECT_EQ(pages.GetCellText(0, 1), L"1");
    EXPECT_EQ(pages.GetCellText(0, 2), L"Draft");
    EXPECT_EQ(eis.GetCellText(0, 1), L"601");
    EXPECT_EQ(eis.GetCellText(0, 3), L"Tides");
    EXPECT_EQ(eis.GetCellText(0, 2), L"Writing");
    EXPECT_EQ(eis.GetCellText(5, 2), L"");

    // The user picks in the rows' combo boxes while the dialog runs: the
    // page moves on and back, then on to another stage; the first EI moves
    // on.
    WhenModal([&](juce::Component&) {
        auto* pageBox = dynamic_cast<ArdoChangeStageDialog::StageComboBox*>(
            dialog.GetTable(true).getCellComponent(2, 0));
        auto* eiBox = dynamic_cast<ArdoChangeStageDialog::StageComboBox*>(
            dialog.GetTable(false).getCellComponent(2, 0));
        ASSERT_TRUE(pageBox && eiBox);
        juce::ComboBox& page = pageBox->GetComboBox();
        EXPECT_EQ(page.getNumItems(), 3);
        page.setSelectedId(13, juce::sendNotificationSync);
        EXPECT_EQ(dialog.GetRows(true)[0].chosenStage, 13);
        page.setSelectedId(10, juce::sendNotificationSync);
        page.setSelectedId(11, juce::sendNotificationSync);
        // A refresh rebuilds the box from the chosen stage, which stays.
        EXPECT_EQ(pages.refreshComponentForCell(0, 2, false, pageBox), pageBox);
        EXPECT_EQ(page.getNumItems(), 2);
        EXPECT_EQ(page.getItemText(0), "Edited");
        EXPECT_EQ(page.getItemText(1), "Ready");
        EXPECT_EQ(page.getSelectedId(), 11);
        EXPECT_EQ(dialog.GetRows(true)[0].chosenStage, 11);
        eiBox->GetComboBox().setSelectedId(22, juce::sendNotificationSync);
        uitest::Click(*Find<juce::TextButton>(dialog, "btOk"));
    });
    EXPECT_EQ(TwRunModalDialog(&dialog, std::wstring(), false), 1);
    std::map<int, int> changedPages;
    std::map<int, int> changedEis{{601, 99}};
    dialog.GetChangedPageStages(changedPages);
    dialog.GetChangedEIStages(changedEis);
    EXPECT_EQ(changedPages, (std::map<int, int>{{kPageId, 11}}));
    EXPECT_EQ(changedEis, (std::map<int, int>{{601, 99}})) << "an id already there keeps its value";
    changedEis.clear();
    dialog.GetChangedEIStages(changedEis);
    EXPECT_EQ(changedEis, (std::map<int, int>{{601, 22}}));
}

// No rows, and so no dialog: a document that is not open, no ids, or no
// object the user may move.
TEST_F(TagTasks, TheChangeStageDialogHasNoRowsWithoutMovableObjects)
{
    SetStages({{5, kPageId, 10}, {6, 601, 20}});
    EXPECT_FALSE(ArdoChangeStageDialog(kDocumentId + 1, {kPageId}, {601}).HasRows());
    EXPECT_FALSE(ArdoChangeStageDialog(kDocumentId, {}, {}).HasRows());
    ArdoChangeStageDialog::SetObjectPrivilegeCheck([](int32_t, int32_t, int32_t, int32_t) { return false; });
    EXPECT_FALSE(ArdoChangeStageDialog(kDocumentId, {kPageId}, {601}).HasRows());
    ArdoChangeStageDialog::SetObjectPrivilegeCheck([](int32_t, int32_t, int32_t, int32_t) { return true; });
    EXPECT_TRUE(ArdoChangeStageDialog(kDocumentId, {kPageId}, {601}).HasRows());
}
