// ArdoUI's menu actions and suppressed UI: the state each action's rule
// gives in the situations that set them apart, the toggles with the
// tag-marks item's name, and the suppression table's answers, first from
// its rules alone, then from documents of the stand-in host with
// ArdoModel's implementations.

#include "ArdoAutotagLayer.h"
#include "ArdoAutotagPage.h"
#include "ArdoAutotagRegionShape.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DLActionComponent.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "HostClassIDs.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "HostSession.h"
#include "IArdoSpreadAutotagData.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "SuppUISuppressedUI.h"
#include "TestSupport.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwSelectionState.h"
#include "TwUIIDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

constexpr int16_t kHost = 1;  // the state the host passes in
constexpr int16_t kChecked = 3;

// The state of every action of the table for the inputs, by n; the
// preferences are all on.
std::map<uint32_t, int16_t> States(DLActionInputs inputs, int16_t hostState = kHost)
{
    inputs.preferenceOn = [](uint32_t) { return true; };
    if (!inputs.hasPrivilege)
        inputs.hasPrivilege = [](int32_t) { return true; };
    std::map<uint32_t, int16_t> states;
    for (const DLActionEntry* entry = DLActionsBegin(); entry != DLActionsEnd(); ++entry)
        states[entry->n] = DLActionState(*entry, inputs, hostState);
    return states;
}

// The actions of the states with the value.
std::set<uint32_t> With(const std::map<uint32_t, int16_t>& states, int16_t value)
{
    std::set<uint32_t> found;
    for (const auto& [n, state] : states)
        if (state == value)
            found.insert(n);
    return found;
}

// Every action but the help item, which does nothing, names an item of the
// Ardo menu; only the about boxes start enabled, and the actions on the
// context document that their rules enable without one need a document.
TEST(ActionTable, EveryActionIsOnceInTheTableAndNamesAMenuItem)
{
    std::set<uint32_t> seen;
    std::set<uint32_t> enabledByDefault;
    std::set<uint32_t> needDocument;
    for (const DLActionEntry* entry = DLActionsBegin(); entry != DLActionsEnd(); ++entry) {
        EXPECT_TRUE(seen.insert(entry->n).second) << entry->n;
        EXPECT_NE(std::string(entry->item), "");
        if (entry->n != 0x6C)
            EXPECT_EQ(std::string(entry->menuPath).rfind("Main:&Ardo", 0), 0u) << entry->item;
        if ((entry->enabling & kCustomEnabling) == 0)
            enabledByDefault.insert(entry->n);
        if ((entry->enabling & kDisableIfNoFrontDocument) != 0)
            needDocument.insert(entry->n);
    }
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(DLFindAction(TwAction(0x01)), nullptr);
    EXPECT_EQ(DLFindAction(TwAction(0x6C))->menuPath, nullptr);
    EXPECT_EQ(enabledByDefault, (std::set<uint32_t>{0x00, 0x02}));
    EXPECT_EQ(needDocument, (std::set<uint32_t>{0x39, 0x6D, 0x6F}));
}

// With neither a context document nor local-login mode: the check-in,
// undo, preview, import, merge and verify actions keep the host's state
// (here disabled, 0, to tell it from "enabled").
TEST(ActionTable, WithoutAContextDocumentActionsKeepTheHostsStateOrAreDisabled)
{
    DLActionInputs inputs;
    inputs.hasPrivilege = [](int32_t privilege) { return privilege == 1083; };
    // A host state of 2 (never a rule's own) shows which are kept.
    const auto states = States(inputs, 2);
    for (uint32_t n : {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x1B, 0x31, 0x40, 0x68, 0x78, 0x79})
        EXPECT_EQ(states.at(n), 2) << std::hex << n;
    for (uint32_t n : {0x19, 0x49, 0x4A, 0x5E, 0x5F, 0x60, 0x61, 0x66, 0x67, 0x6E, 0x70, 0x71, 0x72, 0x73})
        EXPECT_EQ(states.at(n), 0) << std::hex << n;
    // Only privilege 1083 decides the import of document styles.
    EXPECT_EQ(states.at(0x6D), 1);
    inputs.hasPrivilege = [](int32_t) { return false; };
    EXPECT_EQ(States(inputs).at(0x6D), 0);
}

TEST(ActionTable, AStylesDocumentEnablesTheWholeCheckInUndoAndMergeOnly)
{
    DLActionInputs inputs;
    inputs.contextType = 9;
    const auto states = States(inputs, 2);
    for (uint32_t n : {0x0E, 0x11, 0x13, 0x40})
        EXPECT_EQ(states.at(n), 1) << std::hex << n;
    for (uint32_t n : {0x0C, 0x0D, 0x0F, 0x10})
        EXPECT_EQ(states.at(n), 2) << std::hex << n;  // the host's
}

TEST(ActionTable, APageDocumentFollowsItsCheckedOutEntitiesAndItsCopy)
{
    const struct {
        const char* name;
        bool layout, content, versionedAndLinked;
        std::set<uint32_t> enabled;  // among the check-in and undo actions
    } cases[] = {
        {"layout and content", true, true, true, {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x40}},
        {"layout only", true, false, true, {0x0C, 0x0F, 0x13, 0x40}},
        {"nothing checked out", false, false, true, {}},
        {"read-only copy", true, true, false, {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DLActionInputs inputs;
        inputs.contextType = 1;
        inputs.layoutFront = c.layout;
        inputs.contentFront = c.content;
        inputs.frontVersionedAndLinked = c.versionedAndLinked;
        const auto states = States(inputs);
        std::set<uint32_t> enabled;
        for (uint32_t n : {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x40})
            if (states.at(n) == 1)
                enabled.insert(n);
        EXPECT_EQ(enabled, c.enabled);
    }
}

// In local-login mode only the local login (or logout), the annotation and
// autotag layers, the help item and, for a page document, the revision
// with its export stay enabled; the about items keep the host's state.
TEST(ActionTable, LocalLoginModeLeavesOnlyItsOwnActions)
{
    DLActionInputs inputs;
    inputs.localLogin = true;
    inputs.contextType = 1;
    for (bool loggedIn : {false, true}) {
        inputs.localUserLoggedIn = loggedIn;
        const auto states = States(inputs);
        std::set<uint32_t> on = With(states, 1);
        const std::set<uint32_t> checked = With(states, kChecked);
        on.insert(checked.begin(), checked.end());
        EXPECT_EQ(on, (std::set<uint32_t>{0x00, 0x02, loggedIn ? 0x48u : 0x47u, 0x3F, 0x63, 0x6C, 0x6E}));
        EXPECT_EQ(checked, (std::set<uint32_t>{0x3F, 0x63}));
    }
    inputs.contextType = 0;
    EXPECT_EQ(States(inputs).at(0x6E), 0);
}

// Once the server has disconnected the user, every action whose rule tests
// it is disabled: all but the two layers and help (and the about items,
// which keep the host's state), the local login included.
TEST(ActionTable, AfterTheKillOnlyTheLayersAndHelpStayEnabled)
{
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "local-login mode" : "client mode");
        DLActionInputs inputs;
        inputs.killed = true;
        inputs.localLogin = local;
        inputs.contextType = 1;
        inputs.layoutFront = inputs.contentFront = inputs.layoutAny = inputs.contentAny = true;
        inputs.frontVersionedAndLinked = inputs.pointerToolActive = inputs.hasCurrentEntity = true;
        const auto states = States(inputs);
        std::set<uint32_t> on = With(states, 1);
        const std::set<uint32_t> checked = With(states, kChecked);
        on.insert(checked.begin(), checked.end());
        EXPECT_EQ(on, (std::set<uint32_t>{0x00, 0x02, 0x3F, 0x63, 0x6C}));
    }
}

TEST(ActionTable, TogglesAreCheckedWhileTheirPreferenceIsOn)
{
    DLActionInputs inputs;
    inputs.preferenceOn = [](uint32_t n) { return n == 0x22 || n == 0x63; };
    std::set<uint32_t> checked;
    for (const DLActionEntry* entry = DLActionsBegin(); entry != DLActionsEnd(); ++entry)
        if (DLActionState(*entry, inputs, kHost) == kChecked)
            checked.insert(entry->n);
    EXPECT_EQ(checked, (std::set<uint32_t>{0x22, 0x63}));
    // Tag marks are never checked: their item is renamed instead.
    inputs.preferenceOn = [](uint32_t) { return true; };
    EXPECT_EQ(DLActionState(*DLFindAction(TwAction(0x15)), inputs, kHost), 1);
}

// ---- In the stand-in host, with ArdoModel's implementations ----

class ArdoSession : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fSession.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        // A client logged in to the server.
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    }
    void TearDown() override
    {
        ArdoPrivileges::GetInstance().Disconnect();
        ArdoLoginData::GetInstance().Disconnect();
    }

    IDocFileHandler* Files() const
    {
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        return files.get();  // the application keeps it
    }

    // A server page document in front: its id, its privilege contexts and
    // its entities, each checked out for layout and for content or not.
    DLDocument PageDocument(int32_t ceId, const std::map<int32_t, std::pair<bool, bool>>& entities,
                            bool readOnlyCopy = false)
    {
        DLDocument document(Files()->NewDocument(PMString("Page")));
        document.SetDocumentId(500);
        document.SetDocumentType(kTwDocTypePage);
        document.SetVersion(1);
        document.SetReadOnly(readOnlyCopy);
        document.SetCeId(ceId);
        for (const auto& [ei, flags] : entities)
            document.SetEiInfo(ei, 0, 100, flags.second, flags.first);
        std::vector<DLPage> pages;
        document.GetPages(pages);
        if (!entities.empty())
            TwOxPageData(pages.at(0).GetUIDRef()).SetEiId(entities.begin()->first);
        return document;
    }

    // The states the component sets for the actions, by n.
    std::map<uint32_t, std::pair<int16_t, std::string>> Update(const std::set<uint32_t>& actions)
    {
        IActionStateList list;
        for (uint32_t n : actions)
            list.AddAction(TwAction(n), kHost);
        fComponent.UpdateActionStates(GetActiveContext(), &list, GSysPoint(), nullptr);
        std::map<uint32_t, std::pair<int16_t, std::string>> states;
        for (int32_t i = 0; i < list.Length(); ++i) {
            PMString name;
            list.GetNthActionName(i, name);
            states[list.GetNthAction(i).Get() - 0x186200] = {list.GetNthActionState(i), name.GetUTF8String()};
        }
        return states;
    }

    HostSession fSession;
    DLActionComponent fComponent{nullptr};
    SuppUISuppressedUI fSuppressed{nullptr};
};

// Choosing a toggle flips its preference through its command; the
// tag-marks item is named after the state it would change to.
TEST_F(ArdoSession, TogglesFlipTheirPreferenceAndTheTagMarksItemFollows)
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    ASSERT_TRUE(preferences);
    const bool marks = preferences->GetTagHilited();
    const auto before = Update({0x15, 0x3F});
    EXPECT_EQ(before.at(0x15).second, marks ? "Hide Tag Marks" : "Show Tag Marks");
    EXPECT_EQ(before.at(0x3F).first, preferences->GetShowAnnotLayer() ? kChecked : 1);

    fComponent.DoAction(GetActiveContext(), TwAction(0x15), GSysPoint(), nullptr);
    EXPECT_EQ(preferences->GetTagHilited(), !marks);
    EXPECT_EQ(Update({0x15}).at(0x15).second, marks ? "Show Tag Marks" : "Hide Tag Marks");
    fComponent.DoAction(GetActiveContext(), TwAction(0x15), GSysPoint(), nullptr);
    EXPECT_EQ(preferences->GetTagHilited(), marks);
    EXPECT_EQ(Update({0x15}).at(0x15).second, before.at(0x15).second);

    const bool annotations = preferences->GetShowAnnotLayer();
    fComponent.DoAction(GetActiveContext(), TwAction(0x3F), GSysPoint(), nullptr);
    EXPECT_EQ(preferences->GetShowAnnotLayer(), !annotations);
    EXPECT_EQ(Update({0x3F}).at(0x3F).first, annotations ? 1 : kChecked);
}

// The component reads the documents of the session: the context
// document's kind, the front document's checked-out entities and copy.
TEST_F(ArdoSession, StatesFollowTheFrontDocumentsCheckOut)
{
    EXPECT_EQ(Update({0x0C, 0x19, 0x74}),
              (std::map<uint32_t, std::pair<int16_t, std::string>>{{0x0C, {1, ""}}, {0x19, {0, ""}}, {0x74, {0, ""}}}));
    DLDocument page = PageDocument(0, {{600, {true, false}}});
    EXPECT_EQ(Update({0x0C, 0x0D, 0x13, 0x19, 0x74}),
              (std::map<uint32_t, std::pair<int16_t, std::string>>{
                  {0x0C, {1, ""}}, {0x0D, {0, ""}}, {0x13, {1, ""}}, {0x19, {1, ""}}, {0x74, {1, ""}}}));
    page.SetReadOnly(true);
    EXPECT_EQ(Update({0x13}).at(0x13).first, 0);
}

// The host's master-pages action, handed to ArdoUI's component: the shapes
// lying mostly on a selected page's master page are copied onto that page,
// moved by the pages' offset, once; then the host's own component runs.
// With no page selected nothing is copied; the page the view shows is not
// a selected page.
TEST_F(ArdoSession, TheMasterPagesActionCopiesTheMastersShapesOntoTheSelectedPageOnce)
{
    const UIDRef document = Files()->NewDocument(PMString("Masters"));
    IDataBase* db = document.GetDataBase();
    const UIDRef master(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    InterfacePtr<ISpread> masterSpread(master, IID_ISPREAD);
    InterfacePtr<IPageList> pages(document, IID_IPAGELIST);
    Utils<IPageUtils> pageUtils;
    const UID spread = pageUtils->GetSpreadUID(UIDRef(db, pages->GetNth(0)));
    HostLayout::NewPage(db, spread);
    ASSERT_EQ(pages->Count(), 2);
    const UID first = pages->GetNth(0);
    const UID page = pages->GetNth(1);
    for (UID each : {first, page})
        InterfacePtr<IMasterPage>(db, each, IID_IMASTERPAGE)->SetMaster(master.GetUID(), 0);
    const auto bounds = [db](UID object) {
        InterfacePtr<IGeometry> geometry(db, object, IID_IGEOMETRY);
        return geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(geometry.get()));
    };
    const PMRect masterBounds = bounds(masterSpread->GetNthPageUID(0));
    const PMRect pageBounds = bounds(page);
    {
        InterfacePtr<IArdoSpreadAutotagData> shapes(master, IID_IARDOSPREADAUTOTAGDATA);
        const auto add = [&shapes](double x, double y, int32_t id) {
            auto shape = std::make_unique<ArdoAutotagRegionShape>(x, y, 40, 40);
            shape->SetShapeId(id);
            shapes->GetLayer()->AddShape(std::move(shape));
        };
        add(masterBounds.Left() + 10, masterBounds.Top() + 20, 11);  // inside
        add(masterBounds.Left() - 20, masterBounds.Top() + 20, 12);  // half of it on the page
        add(masterBounds.Left() - 19, masterBounds.Top() + 60, 13);  // a little more than half
    }
    const auto copies = [db, spread] {
        ArdoAutotagLayer copied(UIDRef(db, spread));
        std::vector<ArdoAutotagShape*> regions;
        copied.CollectShapes(regions);
        std::vector<std::tuple<int32_t, double, double, int32_t>> found;
        for (const ArdoAutotagShape* shape : regions)
            found.emplace_back(shape->GetShapeId(), shape->GetX(), shape->GetY(), shape->GetOwnerSpread());
        return found;
    };
    fComponent.DoAction(GetActiveContext(), ActionID(6164), GSysPoint(), nullptr);
    EXPECT_TRUE(copies().empty()) << "no page selected";

    // A frame selected on the second page selects that page.
    InterfacePtr<IGeometry> pageGeometry(db, page, IID_IGEOMETRY);
    const PMRect onPage = pageGeometry->GetStrokeBoundingBox(InnerToSpreadMatrix(pageGeometry.get()));
    const UID frame = HostLayout::NewRectangle(db, HostLayout::GetSpreadLayer(db, spread, kInvalidUID),
                                               PMRect(onPage.Left() + 10, onPage.Top() + 10, onPage.Left() + 60,
                                                      onPage.Top() + 60));
    Utils<ISelectionUtils>()->GetActiveSelection()->SelectPageItems(UIDList(UIDRef(db, frame)));
    for (int run = 0; run < 2; ++run)
        fComponent.DoAction(GetActiveContext(), ActionID(6164), GSysPoint(), nullptr);

    const double dx = pageBounds.Left() - masterBounds.Left();
    const double dy = pageBounds.Top() - masterBounds.Top();
    const int32_t owner = static_cast<int32_t>(spread.Get());
    EXPECT_EQ(copies(), (std::vector<std::tuple<int32_t, double, double, int32_t>>{
                            {11, masterBounds.Left() + 10 + dx, masterBounds.Top() + 20 + dy, owner},
                            {13, masterBounds.Left() - 19 + dx, masterBounds.Top() + 60 + dy, owner}}));
    EXPECT_EQ(ArdoAutotagPage(UIDRef(db, page)).GetIds(), (std::set<int32_t>{11, 13}));
    EXPECT_TRUE(ArdoAutotagPage(UIDRef(db, first)).GetIds().empty());
    const auto& messages = fSession.GetMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "apply master to pages: the pages keep their masters"), 3);
}

// A question the table has no row for answers false; the rules read the
// facts they name, nothing else.
class Facts final : public SuppUIFacts {
public:
    bool HasFrontDocument() override { return front; }
    bool HasServerId() override { return serverId; }
    bool Deny(int32_t privilege) override { return denied.count(privilege) != 0; }
    bool Locked() override { return locked; }
    bool Editable() override { return editable; }
    bool PagesLocked() override { return pagesLocked; }
    bool TaggedTextLocked() override { return false; }
    bool HasLocked() override { return hasLocked; }
    bool Unlinked() override { return false; }
    bool Local() override { return local; }
    bool LocalOrDenied(int32_t privilege) override { return local || denied.count(privilege) != 0; }

    bool front = true, serverId = true, locked = false, editable = false, pagesLocked = false;
    bool hasLocked = false, local = false;
    std::set<int32_t> denied;
};

TEST(SuppressionTable, AnswersEachQuestionByItsRow)
{
    using Q = SuppUIQuery;
    Facts deny55;
    deny55.denied = {55};
    Facts deny56;
    deny56.denied = {56};
    const struct {
        const char* name;
        Q query;
        uint32_t id, parent;
        Facts* facts;
        bool answer;
    } cases[] = {
        // Widgets 1538 and 1540 go by their panel: 16534 in the first
        // question, 16404 in the second.
        {"1538 in 16534, first", Q::kWidgetDisabled, 1538, 16534, &deny56, true},
        {"1538 in 16404, first", Q::kWidgetDisabled, 1538, 16404, &deny56, false},
        {"1538 in 16404, second", Q::kWidgetHidden, 1538, 16404, &deny56, true},
        {"1538 in 16534, second", Q::kWidgetHidden, 1538, 16534, &deny56, false},
        {"1540 in 23506", Q::kWidgetDisabled, 1540, 23506, &deny55, true},
        {"1539 is none of them", Q::kWidgetDisabled, 1539, 23506, &deny55, false},
        {"a range's end", Q::kWidgetDisabled, 8458, 0, &deny55, true},
        {"past the range", Q::kWidgetDisabled, 8459, 0, &deny55, false},
        {"an action range's inside", Q::kActionDisabled, 119617, 0, &deny55, false},
        {"second action question", Q::kActionHidden, 8524, 0, &deny55, true},
        {"first action question, other id", Q::kActionHidden, 8451, 0, &deny55, false},
        {"dragged from panel 6197", Q::kDragDrop, 8449, 6197, &deny55, false},  // Locked's, not Deny's
        {"dragged widget 8449", Q::kDragDrop, 8449, 100, &deny55, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuppUIAnswer(c.query, c.id, c.parent, *c.facts), c.answer) << c.name;
}

TEST(SuppressionTable, DocumentlessAndAlwaysRules)
{
    Facts none;
    none.front = none.serverId = false;
    none.pagesLocked = true;
    for (uint32_t action : {42253u, 42258u, 42259u, 6164u, 0x18623Bu, 0x18623Cu, 0x18623Du})
        EXPECT_TRUE(SuppUIAnswer(SuppUIQuery::kActionDisabled, action, 0, none)) << action;
    for (uint32_t action : {39938u, 261u})
        EXPECT_FALSE(SuppUIAnswer(SuppUIQuery::kActionDisabled, action, 0, none)) << action;
    EXPECT_TRUE(SuppUIAnswer(SuppUIQuery::kWidgetDisabled, 42315, 0, none));
    // Local-login mode: its own actions and the global privileges.
    Facts local;
    local.local = true;
    for (uint32_t n : {0x27u, 0x29u, 0x62u, 0x69u, 0x6Au, 0x6Bu, 0x77u})
        EXPECT_TRUE(SuppUIAnswer(SuppUIQuery::kActionDisabled, 0x186200 + n, 0, local)) << n;
    Facts client;
    client.denied = {1084};
    EXPECT_TRUE(SuppUIAnswer(SuppUIQuery::kActionDisabled, 0x186229, 0, client));
    EXPECT_FALSE(SuppUIAnswer(SuppUIQuery::kActionDisabled, 0x186227, 0, client));
    EXPECT_FALSE(SuppUIAnswer(SuppUIQuery::kActionDisabled, 0x186262, 0, client));
}

TEST(SuppressionTable, MenuPathsMatchExactlyOrByTheCharacterPanel)
{
    Facts denied;
    denied.denied = {54};
    Facts allowed;
    for (const char* path : {"Main:&Type:&Font", "Main:&Type:Size", "RtMouseText:&Font", "RtMouseText:Size",
                             "Main:CharPanelPopup:Underline"}) {
        EXPECT_TRUE(SuppUIMenuAnswer(PMString(path), denied)) << path;
        EXPECT_FALSE(SuppUIMenuAnswer(PMString(path), allowed)) << path;
    }
    for (const char* path : {"Main:&type:&font", "Main:&Type", "Main:&Type:&Font:Sub"})
        EXPECT_FALSE(SuppUIMenuAnswer(PMString(path), denied)) << path;
}

// The facts from the front document: none, a read-only copy, contexts 0/0
// and an entity checked out for layout only. The user holds no privilege.
TEST_F(ArdoSession, TheFrontDocumentDecidesTheSuppression)
{
    const auto actions = [this](std::initializer_list<uint32_t> ids) {
        std::set<uint32_t> suppressed;
        for (uint32_t id : ids)
            if (fSuppressed.IsActionDisabled(ActionID(id)))
                suppressed.insert(id);
        return suppressed;
    };
    const std::initializer_list<uint32_t> probe{268, 261, 6147, 6164, 39938, 42253, 8451, 16386};

    SCOPED_TRACE("no front document");
    EXPECT_EQ(actions(probe), (std::set<uint32_t>{6164, 42253}));
    EXPECT_TRUE(fSuppressed.IsSubMenuDisabled(PMString("Main:CharPanelPopup")) == false);

    {
        SCOPED_TRACE("a document of the user's own: its pages have no entity checked out");
        DLDocument own(Files()->NewDocument(PMString("Own")));
        EXPECT_EQ(actions(probe), (std::set<uint32_t>{6164}));
        own.Close();
    }
    {
        SCOPED_TRACE("a read-only copy");
        DLDocument copy = PageDocument(7, {{600, {false, false}}}, true);
        EXPECT_EQ(actions(probe), (std::set<uint32_t>{261}));
        copy.Close();
    }
    {
        SCOPED_TRACE("privilege contexts 0 and 0");
        DLDocument page = PageDocument(0, {{600, {true, true}}});
        EXPECT_EQ(actions(probe), (std::set<uint32_t>{261, 39938, 42253}));
        page.Close();
    }
    {
        SCOPED_TRACE("contexts set, one entity checked out for layout only");
        DLDocument page = PageDocument(7, {{600, {true, true}}, {601, {true, false}}});
        EXPECT_EQ(actions(probe), (std::set<uint32_t>{268, 261, 6147, 39938, 42253, 8451, 16386}));
        EXPECT_TRUE(fSuppressed.IsSubMenuDisabled(PMString("Main:&Type:&Font")));
        EXPECT_TRUE(fSuppressed.IsSubMenuHidden(PMString("RtMouseText:Size")));
        page.Close();
    }
    {
        SCOPED_TRACE("the front page's entity not checked out for content");
        DLDocument page = PageDocument(0, {{600, {true, false}}});
        EXPECT_TRUE(fSuppressed.IsActionDisabled(ActionID(6164)));
        page.Close();
    }
    // The selection observer's flags are read as they were left.
    TwSelectionState::hasLockedItems = 1;
    EXPECT_TRUE(fSuppressed.IsActionDisabled(ActionID(11266)));
    TwSelectionState::hasLockedItems = 0;
    EXPECT_FALSE(fSuppressed.IsActionDisabled(ActionID(11266)));
}

}  // namespace
