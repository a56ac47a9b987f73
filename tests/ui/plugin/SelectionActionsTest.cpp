// ArdoUI's selection observer, the actions on the selection that refuse or
// change the document without the server, and the document watch
// responder's treatment of saved copies, in the stand-in host with
// ArdoModel's implementations. Messages are caught through the prompts.

#include "ArdoAnnotPanel.h"
#include "ArdoLoginData.h"
#include "CTwDLSelectionObserver.h"
#include "CusDtLnkLinkResponder.h"
#include "DLActionComponent.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLORetirarPagina.h"
#include "DLPageItem.h"
#include "DLSelectionActions.h"
#include "DocWchResponder.h"
#include "HostClassIDs.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IClipboard.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ILinks.h"
#include "ITwTransDocData.h"
#include "ICommand.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwAnnotTextShape.h"
#include "TwLocalLoginUtils.h"
#include "TwModelIDs.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"
#include "TwSelectionState.h"
#include "TwUIIDs.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <Magick++.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The profile folder of the whole run: its configuration re-links images
// of opened documents to the "reimport" folder.
class ReimportProfile : public testing::Environment {
public:
    // Google Test runs this before the first test, so the configuration file and HOME are in place
    // before a test opens a document or sends an order. The port is one where nothing listens,
    // which makes every server call fail quickly instead of waiting.
    void SetUp() override
    {
        fs::create_directories(Folder());
        // No server answers: an order that needs one fails at once.
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\n[IMPORT]\nreimportimages=true\nreimportpath=" + Folder() + "\n");
        // The last argument lets this replace a HOME that is already set. It is not put back, so
        // the whole test process keeps using the temporary profile.
        setenv("HOME", fHome.Path().c_str(), 1);
    }
    static std::string Folder() { return Home() / "reimport"; }
    // The directory is a function-local static, made on the first call and kept until the process
    // exits. Folder() can therefore be used from tests that hold no ReimportProfile object.
    static ardotest::TempDir& Home()
    {
        static ardotest::TempDir home{"selection-profile"};
        return home;
    }

private:
    // Initialising this reference calls Home(), so the directory already exists once the
    // environment object has been built.
    ardotest::TempDir& fHome = Home();
};

// The variable exists only so that registration happens during static initialisation, before the
// tests run. Google Test owns the environment and deletes it, so nothing here may do so.
const testing::Environment* const gProfile = testing::AddGlobalTestEnvironment(new ReimportProfile);

// A signal as the host hands it to a responder: its id, document and file.
class Signal final : public ISignalMgr, public IDocumentSignalData, public ISysFileData {
public:
    Signal(ServiceID id, const UIDRef& document, const std::string& file) : fId(id), fDocument(document), fFile(file) {}

    // One object answers for three interfaces. Each static_cast selects the matching base
    // subobject, since with multiple inheritance their addresses differ and a plain pointer to the
    // object would be wrong. The const_cast is needed because the method is const but hands out
    // mutable interfaces.
    IPMUnknown* QueryInterface(PMIID interfaceId) const override
    {
        auto* self = const_cast<Signal*>(this);
        if (interfaceId == IID_ISIGNALMGR)
            return static_cast<ISignalMgr*>(self);
        if (interfaceId == IID_IDOCUMENTSIGNALDATA)
            return static_cast<IDocumentSignalData*>(self);
        // The file interface is offered only when a file was given. A Signal built with "" returns
        // null here, as for the plain save and close signals below.
        if (interfaceId == IID_ISYSFILEDATA && !fFile.empty())
            return static_cast<ISysFileData*>(self);
        return nullptr;
    }
    // Reference counting does nothing because the tests build their signals on the stack. The
    // scope decides the lifetime, so a signal has to outlive the Respond call it is passed to.
    void AddRef() const override {}
    void Release() const override {}
    ServiceID GetSignal() const override { return fId; }
    UIDRef GetDocument() const override { return fDocument; }
    std::string GetFile() const override { return fFile; }
    // A new path is ignored, so a responder cannot change the file that the test gave the signal.
    void Set(const std::string&) override {}
    const std::string& GetSysFile() const override { return fFile; }

private:
    ServiceID fId;
    UIDRef fDocument;
    std::string fFile;
};

// The link signals the host sent to ArdoUI's link service, with the links
// their command lists.
std::vector<std::pair<uint32_t, std::vector<UID>>> gLinkSignals;

// The host creates this responder from its implementation id, so a test has no pointer to the
// instance. That is why it records into the global gLinkSignals, which a test has to clear before
// the step it wants to observe.
class RecordingLinkResponder final : public CResponder {
public:
    explicit RecordingLinkResponder(IPMUnknown* boss) : CResponder(boss) {}
    void Respond(ISignalMgr* signalMgr) override
    {
        InterfacePtr<ILinkSignalData> data(signalMgr, IID_ILINKSIGNALDATA);
        std::vector<UID> links;
        // A signal without link data or without a command is still recorded, with an empty list,
        // so an unexpected signal shows up in the comparison instead of vanishing.
        if (data && data->GetCommand() != nullptr)
            for (UID link : data->GetCommand()->GetItemList())
                links.push_back(link);
        gLinkSignals.emplace_back(signalMgr->GetSignal().Get(), links);
    }
};

// The same id has to appear in the boss definition below and in the CREATE_PMINTERFACE line at the
// end, since it is the only connection between the two.
constexpr ImplementationID kRecordingLinkResponderImpl{0x7C1210};

// ArdoUI's link service with the recorder in place of its responder.
const PluginResources& RecorderResources()
{
    // Static because the test registers the module by the address of this object, which must stay
    // valid after the function returns. The boss pairs ArdoUI's own service provider, which
    // decides the signals to listen for, with the recorder, which receives them.
    static const PluginResources resources{
        PluginID(0x7C1001),
        "link recorder",
        {{ClassID(0x7C1002),
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kCusDtLnkRespServiceProviderImpl}, {IID_IRESPONDER, kRecordingLinkResponderImpl}},
          "kLinkRecorderBoss"}},
        {}};
    return resources;
}

class SelectionActions : public testing::Test {
protected:
    void SetUp() override
    {
        db = doc.document.GetDataBase();
        layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), UID(), false);
        selection = Utils<ISelectionUtils>()->GetActiveSelection();
        // A fatal failure in SetUp makes Google Test skip the test body, so the tests can use the
        // selection pointer without checking it.
        ASSERT_NE(selection, nullptr);
        DLPrompts prompts;
        // Both prompts append to the same list, so a test can compare every text shown, in order,
        // with one vector. The lambdas capture this fixture, so they must not stay installed after
        // it is gone.
        prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) { shown.push_back(text); };
        prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
            shown.push_back(text);
            return 2;
        };
        SetDLUIPrompts(prompts);
        // Every test starts with a page document whose id is 500. The same number is the key under
        // which the current entity of this document is looked up in DLCurrentEntities().
        DLDocument server(doc.document);
        server.SetDocumentId(500);
        server.SetDocumentType(kTwDocTypePage);
    }
    void TearDown() override
    {
        // Replaces the prompts that capture this fixture; a later message would otherwise call
        // into a destroyed object.
        SetDLUIPrompts({});
        // The chosen entities outlive the fixture, and each test's document has id 500 again, so
        // an entry left here would look like a choice made in the next test.
        DLCurrentEntities().clear();
    }

    using DLPrompts = DLUIPrompts;

    // A box of the EI (0: none) of the type, on the layer given (the page's
    // by default).
    UIDRef Box(int32_t eiId, int32_t eiType, UID parent = UID())
    {
        // Boxes stand side by side without touching: with count 0 the box runs from 10 to 50, with
        // count 1 from 70 to 110, leaving a gap of 20.
        const PMRect bounds(10 + 60 * count, 10, 50 + 60 * count, 50);
        // Raised before it is used as the box id, so ids start at 1 and are never 0. TextBox
        // shares the counter, which keeps ids distinct across both kinds of frame.
        ++count;
        const UIDRef box(db, HostLayout::NewRectangle(db, parent == UID() ? layer : parent, bounds));
        DLPageItem item(box);
        item.SetEiId(eiId);
        item.SetEiType(eiType);
        item.SetBoxId(count);
        return box;
    }
    // A text frame of the EI, with a line of text.
    UIDRef TextBox(int32_t eiId, int32_t eiType)
    {
        // Text frames start at 60, below the boxes, which end at 50, so a text frame never covers
        // a box.
        const PMRect bounds(10 + 60 * count, 60, 200 + 60 * count, 120);
        ++count;
        const UIDRef box(db, HostLayout::NewTextFrame(db, layer, bounds, 1, L"Harbour news"));
        DLPageItem item(box);
        item.SetEiId(eiId);
        item.SetEiType(eiType);
        item.SetBoxId(count);
        return box;
    }
    // A box on the page's master spread.
    UIDRef MasterBox(int32_t eiId, int32_t eiType)
    {
        // A page without a master interface gives an empty UID, which the expectation below
        // reports. Passing the master spread's layer to Box is the only difference from a box on
        // the page.
        InterfacePtr<IMasterPage> master(doc.page, IID_IMASTERPAGE);
        const UID spread = master ? master->GetMasterSpreadUID() : UID();
        EXPECT_NE(spread, UID());
        return Box(eiId, eiType, HostLayout::GetSpreadLayer(db, spread, UID(), false));
    }
    void Select(std::initializer_list<UIDRef> boxes) { SelectItems(db, boxes); }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    UID layer;
    ISelectionManager* selection = nullptr;
    std::vector<std::wstring> shown;
    int count = 0;
};

TEST_F(SelectionActions, TheObserverTellsTheModelTheSharedEntityAndWhetherABoxIsLocked)
{
    DLDocument(doc.document).SetEiInfo(600, 0, 100, true, true);  // 600 checked out, 601 not
    const UIDRef first = Box(600, 101);
    const UIDRef second = Box(600, 101);
    const UIDRef other = Box(601, 101);
    const UIDRef plain = Box(0, 0);
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    ASSERT_TRUE(utils);
    CTwDLSelectionObserver observer(nullptr);
    struct Case {
        std::vector<UIDRef> boxes;
        int32_t shared;
        int16_t locked;
    };
    // The expected pairs show the rules: nothing selected gives 0, a box without an EI does not
    // disturb the shared 600, and two different EIs give -1. The last case is also locked, because
    // 601 was never marked as checked out.
    for (const Case& c : {Case{{}, 0, 0}, Case{{first, second}, 600, 0}, Case{{first, plain}, 600, 0},
                          Case{{plain}, 0, 0}, Case{{first, other}, -1, 1}}) {
        UIDList list(db);
        for (const UIDRef& box : c.boxes)
            list.Append(box.GetUID());
        if (list.IsEmpty())
            selection->DeselectAll();
        else
            selection->SelectPageItems(list);
        // The observer is built without a boss and called directly, so each check follows from
        // this one call and not from a notification by the host.
        observer.OnSelectionChanged();
        EXPECT_EQ(utils->GetSelectedEiId(), c.shared) << c.boxes.size();
        EXPECT_EQ(TwSelectionState::hasLockedItems, c.locked) << c.boxes.size();
    }
    EXPECT_EQ(TwSelectionState::documentId, 500);

    // A caret in a text frame of the EI: the frame counts as selected.
    const UIDRef frame = TextBox(600, 101);
    selection->SelectText(UIDRef(db, HostLayout::GetStoryOfFrame(db, frame.GetUID())), 2, 0);
    observer.OnSelectionChanged();
    EXPECT_EQ(utils->GetSelectedEiId(), 600);

    // A server document linked to the server has no locked boxes, whatever
    // is selected; unlinked, it is flagged as such.
    const DLDocument document(doc.document);
    TwOxDocData* data = document.GetDocData();
    ASSERT_NE(data, nullptr);
    UIDList mixed(db);
    mixed.Append(first.GetUID());
    mixed.Append(other.GetUID());
    selection->SelectPageItems(mixed);
    // The mixed selection is the one that counted as locked in the table above. The linked pass
    // must therefore bring the flag down to 0, and the unlinked pass must raise it to 1 again
    // together with the unlinked flag.
    for (const bool linked : {true, false}) {
        data->SetLinkedToServer(linked);
        observer.OnSelectionChanged();
        EXPECT_EQ(TwSelectionState::hasLockedItems, linked ? 0 : 1) << linked;
        EXPECT_EQ(TwSelectionState::unlinkedServerDocument, linked ? 0 : 1) << linked;
    }
}

TEST_F(SelectionActions, CheckOutAndDetachRefuseSelectionsWithoutEntitiesOrOffTheMasters)
{
    // Nothing is selected yet, which brings the first message. The box selected next has EI 0,
    // which brings the second.
    DLCheckOutSelection(doc.document, true, true);
    const UIDRef pageBox = Box(0, 1);
    Select({pageBox});
    DLCheckOutSelection(doc.document, true, true);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"You must select some items to checkout.",
                                                L"Selected items does not belongs to any EI."}));

    // Master-page boxes first, then a page box: nothing changes.
    shown.clear();
    const UIDRef master = MasterBox(700, 101);
    const UIDRef onPage = Box(700, 101);
    Select({master, onPage});
    DLDetachMasterEntities(doc.document);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"You can only detach EI on master pages."});
    EXPECT_EQ(DLPageItem(master).GetEiId(), 700);
    EXPECT_EQ(DLPageItem(onPage).GetEiId(), 700);

    // The master box alone: every box of its EI lets it go.
    shown.clear();
    Select({master});
    // Only the master box is selected, yet the page box must lose its EI too: the boxes to detach
    // are found by the EI they share, not by the selection.
    DLDetachMasterEntities(doc.document);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(DLPageItem(master).GetEiId(), 0);
    EXPECT_EQ(DLPageItem(onPage).GetEiId(), 0);
}

// A check-out of the selection that fails (no server answers here) says
// what the order stored, and only that.
TEST_F(SelectionActions, AFailedCheckOutOfTheSelectionShowsTheOrdersOwnMessage)
{
    Select({Box(600, 101)});
    DLCheckOutSelection(doc.document, true, false);
    // The expected text is not written out here. Running the same order directly yields the
    // message it stores, and the two assertions make sure there is a non-empty one to compare
    // with.
    DLORetirarPagina same;
    same.SetCheckoutLayout(true);
    same.AddEi(600);
    same.Run();
    ASSERT_TRUE(same.HasResult());
    ASSERT_FALSE(same.GetResultMessage().empty());
    EXPECT_EQ(shown, std::vector<std::wstring>{same.GetResultMessage()});
}

TEST_F(SelectionActions, AnInsertionPointNeedsTheCurrentEntityChosenAgainEachTime)
{
    const UIDRef entity = Box(600, 101);
    const UIDRef page = Box(100, 100);
    Select({page});
    DLChooseCurrentEntity(doc.document);
    EXPECT_EQ(DLCurrentEntities().count(500), 0u) << "type 100 is the page's own";
    Select({entity});
    DLChooseCurrentEntity(doc.document);
    EXPECT_EQ(DLCurrentEntities().at(500), 600);
    Select({page});
    DLChooseCurrentEntity(doc.document);
    // Choosing with an unsuitable box selected leaves the earlier choice standing; it does not
    // clear it.
    EXPECT_EQ(DLCurrentEntities().at(500), 600) << "kept";
    // A caret in a text frame of another EI chooses that one.
    const UIDRef text = TextBox(602, 101);
    selection->SelectText(UIDRef(db, HostLayout::GetStoryOfFrame(db, text.GetUID())), 3, 0);
    DLChooseCurrentEntity(doc.document);
    EXPECT_EQ(DLCurrentEntities().at(500), 602);
    Select({entity});

    // A box selected, not text: no insertion point, and the entity is
    // forgotten all the same.
    shown.clear();
    // The two calls differ only in what the first leaves behind. It finds the entity but no text
    // selection, fails and drops the entity, so the second stops earlier, at the missing entity.
    DLCreateInsertionPoint(doc.document);
    DLCreateInsertionPoint(doc.document);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Cannot create insertion point.",
                                                L"You must select one entity information."}));
    EXPECT_TRUE(DLCurrentEntities().empty());
}

TEST_F(SelectionActions, StylesOfADocumentNotFromTheServerAreMissing)
{
    // Overrides the id 500 from SetUp; with id 0 the document counts as not coming from the
    // server.
    DLDocument(doc.document).SetDocumentId(0);
    DLUpdateDocumentStyles(doc.document);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"Error: styles document does not exists."});
}

// A server document with a tagged box of a checked-out EI, saved as a copy
// that is opened before the save is over.
class SavedCopies : public SelectionActions {
protected:
    UIDRef SaveAndOpenCopy(bool bypass, const std::string& name)
    {
        InterfacePtr<ITwTransDocData> transient(doc.document, IID_ITWTRANSDOCDATA);
        EXPECT_TRUE(transient);
        if (transient)
            transient->SetActionFlag(bypass);
        const std::string copy = folder / name;
        // One responder receives all three signals in the order of a real save: before the copy,
        // on opening it, and after the save. The opening has to fall between the other two,
        // because that is how the copy is recognised as part of a save.
        DocWchResponder responder(nullptr);
        Signal before(kBeforeSaveACopyDocSignal, doc.document, copy);
        responder.Respond(&before);
        EXPECT_EQ(doc.Files()->SaveACopy(doc.document, copy), kSuccess);
        const UIDRef opened = doc.Files()->Open(copy);
        Signal open(kAfterOpenDocSignal, opened, copy);
        responder.Respond(&open);
        Signal after(kAfterSaveACopyDocSignal, doc.document, copy);
        responder.Respond(&after);
        // The flag is set on the original document, so it is reset here to keep later steps of the
        // test from running under the bypass. The copy stays open and is returned to the caller.
        if (transient)
            transient->SetActionFlag(false);
        return opened;
    }
    // The first page item of the document's spreads that carries an EI
    // box id.
    DLPageItem Tagged(const UIDRef& document)
    {
        std::vector<DLPageItem> items;
        DLDocument(document).GetPageItems(items, true, false, true, false);
        // The search goes by box id because that value stays on the item when its EI and tag data
        // are stripped, so the same item can be found in the original and in the copy.
        for (const DLPageItem& item : items)
            if (item.GetBoxId() == kBoxId)
                return item;
        return DLPageItem();
    }

    void SetUp() override
    {
        // The base SetUp has to come first: Box needs the database and layer it finds. The box id
        // 1 that Box assigns is then replaced by 77.
        SelectionActions::SetUp();
        DLDocument(doc.document).SetEiInfo(600, 0, 100, true, true);
        DLPageItem box(Box(600, 101));
        box.SetBoxId(kBoxId);
        box.SetTagIndex(3);
        box.SetLockState(true);
    }

    static constexpr int32_t kBoxId = 77;
    ardotest::TempDir folder{"saved-copies"};
};

TEST_F(SavedCopies, ACopyOpenedWhileSavedLosesItsServerLinkAndTheOriginalKeepsIt)
{
    const UIDRef copy = SaveAndOpenCopy(false, "copy.indd");
    ASSERT_NE(copy, UIDRef::gNull);
    EXPECT_EQ(DLDocument(copy).GetDocumentId(), 0);
    const DLPageItem stripped = Tagged(copy);
    EXPECT_EQ(stripped.GetEiId(), 0);
    EXPECT_EQ(stripped.GetTagIndex(), 0);
    EXPECT_FALSE(stripped.GetLockState());
    EXPECT_EQ(DLDocument(doc.document).GetDocumentId(), 500);
    EXPECT_EQ(Tagged(doc.document).GetEiId(), 600);

    // Opened again once the save is over: left alone.
    DLDocument(copy).SetDocumentId(501);
    doc.Files()->Close(copy);
    const UIDRef again = doc.Files()->Open(folder / "copy.indd");
    DocWchResponder responder(nullptr);
    Signal open(kAfterOpenDocSignal, again, folder / "copy.indd");
    responder.Respond(&open);
    // Any id other than 0 passes. What counts is that an opening signal with no save under way
    // does not clear it.
    EXPECT_NE(DLDocument(again).GetDocumentId(), 0);
}

TEST_F(SavedCopies, WithTheBypassFlagOnlyTheServerDataGoes)
{
    const UIDRef copy = SaveAndOpenCopy(true, "bypass.indd");
    ASSERT_NE(copy, UIDRef::gNull);
    EXPECT_EQ(DLDocument(copy).GetDocumentId(), 0);
    // The index 3 comes from SetUp. Without the bypass the same item comes back with 0, so the two
    // tests together show what the flag changes.
    EXPECT_EQ(Tagged(copy).GetTagIndex(), 3) << "the items keep their data";
}

// In local mode the document keeps the process's local users, written
// before every kind of save and read back when a document opens (when the
// session asks for it); outside local mode nothing is written or read.
TEST_F(SelectionActions, LocalUsersAreWrittenBeforeSavesAndReadWhenADocumentOpens)
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    TwLocalLoginUtils& local = TwLocalLoginUtils::GetInstance();
    const auto stored = [this] { return TwLocalLoginDocData(doc.document).GetUsers(); };
    DocWchResponder responder(nullptr);
    const struct {
        const char* name;
        ServiceID signal;
        bool localMode;
        bool written;
    } saves[] = {
        {"save outside local mode", kBeforeSaveDocSignal, false, false},
        {"save", kBeforeSaveDocSignal, true, true},
        {"save as", kBeforeSaveAsDocSignal, true, true},
        {"save a copy", kBeforeSaveACopyDocSignal, true, true},
        {"after a save", kAfterSaveDocSignal, true, false},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.name);
        // Empties the stored users on each pass, so that a user written in an earlier case cannot
        // make a later one look written.
        TwLocalLoginDocData(doc.document).SetUsers({});
        login.SetNotLoggedIn(c.localMode);
        // Called for its effect as well as its result: nothing else in this test puts local-ana
        // among the local users that a save should store.
        ASSERT_TRUE(local.CheckPassword(L"local-ana", L"first"));
        Signal signal(c.signal, doc.document, "");
        responder.Respond(&signal);
        EXPECT_EQ(stored().count(L"local-ana"), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_EQ(stored(), local.GetUsers());
        }
    }

    const struct {
        const char* name;
        bool localMode;
        bool readUsers;  // the session's value 20
        bool read;
    } opens[] = {
        {"outside local mode", false, true, false},
        {"without the session's value", true, false, false},
        {"read", true, true, true},
    };
    int n = 0;
    for (const auto& c : opens) {
        SCOPED_TRACE(c.name);
        // The local users are held by a singleton and last from pass to pass, so each case uses
        // its own name. Of doc-user-1, doc-user-2 and doc-user-3, only the last may appear.
        const std::wstring user = L"doc-user-" + std::to_wstring(++n);
        TwLocalLoginDocData(doc.document).SetUsers({{user, L"pw"}});
        login.SetNotLoggedIn(c.localMode);
        login.SetServerPref20(c.readUsers);
        Signal open(kAfterOpenDocSignal, doc.document, "");
        responder.Respond(&open);
        EXPECT_EQ(local.GetUsers().count(user), c.read ? 1u : 0u);
    }
    // The login object is a singleton shared by the whole process, so its mode, preference and
    // connection are put back for the tests that follow.
    login.SetNotLoggedIn(false);
    login.SetServerPref20(false);
    login.Disconnect();
}

// Before a document closes the annotation panel lets go of the shapes it
// shows.
TEST_F(SelectionActions, TheAnnotationPanelLetsGoOfItsShapesBeforeADocumentCloses)
{
    // JUCE has to be initialised before a component is created and shut down after the last one is
    // gone. Declared first, this object is destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
    ArdoLoginData::GetInstance().Connect();
    DocWchResponder responder(nullptr);
    Signal unrelated(kBeforeCloseDocSignal, doc.document, "");
    responder.Respond(&unrelated);  // no panel: nothing happens
    {
        ArdoAnnotPanel panel;
        // The note is declared after the panel and so is destroyed before it. The panel holds a
        // plain pointer to it, which must be dropped by the time this block ends.
        TwAnnotTextShape note(0, 0, 100, 50);
        panel.SetSelection({&note}, false);
        // Confirms that the panel really shows something, since otherwise the mode 0 expected
        // after the signal would prove nothing.
        ASSERT_NE(panel.GetMainComponent().GetMode(), 0);
        Signal close(kBeforeCloseDocSignal, doc.document, "");
        responder.Respond(&close);
        EXPECT_EQ(panel.GetMainComponent().GetMode(), 0);
    }
    ArdoLoginData::GetInstance().Disconnect();
}

// Graphic frames placed from files; the link responder and the re-import
// find their content through the links.
class Links : public SelectionActions {
protected:
    UIDRef Placed(const std::string& file, int32_t tagIndex)
    {
        const UIDRef frame(db, HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 80, 80)));
        DLPageItem item(frame);
        EXPECT_TRUE(item.PlaceFile(TwUTF8Conv::Wide(file), false, false)) << file;
        // Only the index varies between frames. The object type and id are set even when it is 0,
        // so a test that compares two frames shows that the index alone decides whether a frame is
        // tagged.
        item.SetTagIndex(tagIndex);
        item.SetTagObjectType(6);
        item.SetTagObjectId(600);
        return frame;
    }
    UID LinkOf(const UIDRef& frame) const
    {
        Utils<ILinkFileUtils> files;
        return files ? files->GetLinkOfItem(frame) : kInvalidUID;
    }
    std::string FileOf(const UIDRef& frame) const
    {
        Utils<ILinkFileUtils> files;
        IDFile file;
        // GetFileOfLink fills in the file before its path is read, and a missing utility or a
        // failed lookup gives an empty string.
        return files && files->GetFileOfLink(UIDRef(db, LinkOf(frame)), file) ? file.GetUTF8Path() : "";
    }
    // A small grey picture.
    std::string Image(const std::string& folder, const std::string& name) const
    {
        fs::create_directories(folder);
        const std::string path = folder + "/" + name;
        // Magick++ needs this before the first image is built. The buffer below holds 4 * 4 * 3 =
        // 48 bytes, one per colour channel, and equal values in all three channels make grey.
        Magick::InitializeMagick(nullptr);
        const std::vector<uint8_t> pixels(4 * 4 * 3, 128);
        Magick::Image(4, 4, "RGB", Magick::CharPixel, pixels.data()).write(path);
        return path;
    }
    ardotest::TempDir images{"link-images"};
};

TEST_F(Links, OnlyALinkInATaggedFrameReachesItsContent)
{
    const UIDRef tagged = Placed(Image(images.Path(), "tagged.png"), 3);
    const UIDRef plain = Placed(Image(images.Path(), "plain.png"), 0);
    ASSERT_NE(LinkOf(tagged), kInvalidUID);
    EXPECT_TRUE(CusDtLnkLinkResponder::UpdateLinkedContent(UIDRef(db, LinkOf(tagged))));
    EXPECT_FALSE(CusDtLnkLinkResponder::UpdateLinkedContent(UIDRef(db, LinkOf(plain))));
    EXPECT_FALSE(CusDtLnkLinkResponder::UpdateLinkedContent(UIDRef::gNull));
    EXPECT_FALSE(CusDtLnkLinkResponder::UpdateLinkedContent(tagged)) << "a frame is no link";

    // The service answers the host's sixteen link signals.
    CusDtLnkRespServiceProvider provider(nullptr);
    std::vector<ServiceID> ids;
    provider.GetServiceIDs(ids);
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(provider.GetServiceID(), ServiceID(0x8C0A));
    EXPECT_NE(std::find(ids.begin(), ids.end(), kLinksChangedSignal), ids.end());
}

TEST_F(Links, OpeningADocumentRelinksTheImagesFoundInTheReimportFolder)
{
    const UIDRef found = Placed(Image(images / "old", "found.png"), 0);
    const UIDRef missing = Placed(Image(images / "old", "missing.png"), 0);
    // Only found.png gets a namesake in the folder that the profile's configuration names for
    // re-import. missing.png has none, so its link must keep the path read on the next line.
    const std::string replacement = Image(ReimportProfile::Folder(), "found.png");
    const std::string kept = FileOf(missing);
    DocWchResponder responder(nullptr);
    Signal open(kAfterOpenDocSignal, doc.document, "");
    responder.Respond(&open);
    EXPECT_EQ(FileOf(found), replacement);
    EXPECT_EQ(FileOf(missing), kept);
}

TEST_F(Links, ARelinkSignalsTheLinkToTheLinkService)
{
    std::string error;
    // The recorder has to be registered before the relink, or the host would have no such
    // responder to send the signal to.
    ASSERT_TRUE(doc.Session().RegisterModule(&RecorderResources(), nullptr, error)) << error;
    const UIDRef frame = Placed(Image(images / "old", "moved.png"), 3);
    Image(images / "new", "moved.png");
    // Cleared after placing the picture, so that only signals from the relink itself are compared.
    // The expected list then demands exactly one signal that names exactly one link.
    gLinkSignals.clear();
    ASSERT_TRUE(OxPageItem(frame).Relink(TwUTF8Conv::Wide(images / "new"), false));
    EXPECT_EQ(gLinkSignals, (std::vector<std::pair<uint32_t, std::vector<UID>>>{{0x8C1C, {LinkOf(frame)}}}));
}

}  // namespace

// Ties the class to the implementation id listed in RecorderResources, so that the host can create
// the responder when it builds the boss.
CREATE_PMINTERFACE(RecordingLinkResponder, kRecordingLinkResponderImpl.Get());
