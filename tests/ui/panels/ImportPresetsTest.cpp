// The import panel's content and the PDF presets dialog in the stand-in host
// with ArdoModel's implementations, against the stand-in editorial server:
// the virtual paths of a CE, the values of the selected frames ("(multiple
// values)" where they differ), the document types the panel takes, edits
// written into every selected frame, and the import loop going on past
// frames that fail; the presets dialog's merge of the server's and the
// host's presets, its sorting and the enabling of Add and Edit. Messages
// are caught through the prompts.

#include "ArdoImportComponent.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "JuceTestSupport.h"
#include "OxPageItem.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwOxLinks.h"
#include "TwPresetsDialog.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDownloadVirtualPath = 187;
constexpr int kGetVirtualPaths = 188;
constexpr int kGetPresets = 113;
const wchar_t* const kUser = L"importer";

// One server serves all tests, and it exists just between the environment's SetUp() and
// TearDown(). Recorded requests and stored presets outlast a single test, so the fixtures clear or
// restore what they depend on.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {77, 31}; }

// This has to return void because ASSERT_TRUE leaves the function with a plain return. A failure
// ends this function alone, and the caller carries on.
void WritePng(const fs::path& path, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, 16, 8, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    juce::File file(path.string());
    // A juce::FileOutputStream appends to a file that already exists, so the path must name a new
    // file. The stream writes out its buffer when it goes out of scope.
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << path;
}

// The server's store: two CEs with their virtual paths; the chart's file,
// a file that is no picture, and one sent under a name that climbs out of
// its folder.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        const fs::path folder = fFixture.Path();
        WritePng(folder / "chart.png", juce::Colours::magenta);
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the server is created. The same holds for store.txt below.
        std::ofstream(folder / "broken.png") << "no picture here";
        // The "list|188|" lines give CE 1 the paths Charts (5) and Maps (6), and CE 2 the path
        // Scores (8). A "virtualpath" line ties a path id and a tag to the name under which the
        // file is sent and to the file in this folder. The last one sends the chart's bytes under
        // a name with "../../" in it.
        std::ofstream(folder / "store.txt")
            << "list|7|*|i:1|s:News|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0\n"
            << "list|7|*|i:2|s:Sport|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0\n"
            << "list|188|1|i:5|s:Charts|i:0|e:|e:|i:0\nlist|188|1|i:6|s:Maps|i:0|e:|e:|i:0\n"
            << "list|188|2|i:8|s:Scores|i:0|e:|e:|i:0\n"
            << "virtualpath|5|chart|chart.png|chart.png\n"
            << "virtualpath|6|broken|broken.png|broken.png\n"
            << "virtualpath|8|climb|../../escape.png|chart.png\n";
        gServer = new ardopeer::StoreServer(folder.string(), "import-server");
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        // The session source is taken away before the server goes, in the reverse order of
        // SetUp().
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
        gServer = nullptr;
    }

private:
    ardotest::TempDir fFixture{"import-fixture"};
};

// The variable is there just so that the call runs during static initialisation, before main()
// starts the tests. GoogleTest takes ownership of the environment and deletes it, so nothing here
// may do so.
[[maybe_unused]] const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Catches messages and questions for as long as it lives. The installed functions hold a pointer
// to this object, so it must stay where it is. The destructor installs empty prompts instead of
// the former ones, so two of these must not overlap; tests that need several put each in its own
// block.
class Prompts {
public:
    Prompts()
    {
        DLUIPrompts prompts;
        prompts.showMessage = [this](int, const std::wstring& title, const std::wstring& text) {
            // A message without a text is recorded by its title. The failing edit of a preset is
            // seen that way.
            shown.push_back(text.empty() ? title : text);
        };
        prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
            shown.push_back(text);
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
    // A test that wants the question accepted sets 1 before it starts the import.
    int answer = 2;  // No
};

// Gives each entry as "text=id", such as "Charts=5", so one comparison covers the names, the
// virtual path ids and the order. JUCE keeps the id 0 for "nothing selected", so no entry can have
// it.
std::vector<std::string> Items(juce::ComboBox& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.getNumItems(); ++i)
        items.push_back(list.getItemText(i).toStdString() + "=" + std::to_string(list.getItemId(i)));
    return items;
}

// ---- The import panel ----

class ImportPanel : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        ArdoLoginData::GetInstance().SetUserName(kUser);
        db = doc.document.GetDataBase();
        // The server data are written onto the document through this object, and any DLDocument
        // made later for the same document reads them back. Id 500 and type 1 make it one that the
        // panel takes, and CE 1 decides which virtual paths it lists.
        DLDocument server(doc.document);
        server.SetDocumentId(500);
        server.SetDocumentType(1);
        server.SetCeId(1);
        // The frames are 100 wide and 50 high and start every 60 points, so they do not overlap.
        // Frame 2, for example, reaches from 120 to 170.
        for (int i = 0; i < 5; ++i)
            frames.push_back(HostLayout::NewGraphicFrame(db, LayerOf(), PMRect(0, i * 60, 100, i * 60 + 50)));
        // The server is shared, so the requests of earlier tests are dropped here. The tests can
        // then compare with absolute counts such as 4 or 0.
        gServer->Peer().ClearRequests();
    }
    void TearDown() override
    {
        // The panel goes while the document it may refer to still exists, and before the JUCE part
        // of the fixture is taken down.
        component.reset();
        JuceTest::TearDown();
    }
    UID LayerOf() { return HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID); }
    UIDRef Frame(size_t i) const { return UIDRef(db, frames[i]); }
    // Writes straight to the frame and past the panel, which gives the tests a known start. A path
    // of 0 and an empty tag stand for a frame without values.
    void Mark(size_t i, int32_t virtualPath, const std::wstring& tag)
    {
        DLPageItem frame(Frame(i));
        frame.SetVirtualPathId(virtualPath);
        frame.SetTagRegistration(tag);
    }
    void Select(const std::vector<size_t>& which)
    {
        std::vector<UIDRef> refs;
        for (size_t i : which)
            refs.push_back(Frame(i));
        // The braced lists have a fixed length, so each size needs a case of its own. With more
        // than three indexes just the first three frames would be selected; a test that wants more
        // has to add a case.
        switch (refs.size()) {
        case 0: SelectItems(db, {}); break;
        case 1: SelectItems(db, {refs[0]}); break;
        case 2: SelectItems(db, {refs[0], refs[1]}); break;
        default: SelectItems(db, {refs[0], refs[1], refs[2]}); break;
        }
    }
    // The document saved in a folder of its own, where the files arrive.
    fs::path SaveDocument()
    {
        const fs::path path = fs::path(fFolder.Path()) / "page-500.indd";
        // EXPECT is used because the function returns a value, and ASSERT works just in functions
        // that return void. A failed save is therefore reported, but the test goes on.
        EXPECT_EQ(doc.Files()->SaveAs(doc.document, path.string()), kSuccess);
        return fs::path(fFolder.Path());
    }
    // Empty for a frame in which no file was placed, so the tests can tell placed frames from
    // skipped ones.
    std::wstring Linked(size_t i) { return TwGetLinkedFileURI(OxPageItem(Frame(i))); }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    std::vector<UID> frames;
    std::unique_ptr<ArdoImportComponent> component = std::make_unique<ArdoImportComponent>();
    ardotest::TempDir fFolder{"import-document"};
};

TEST_F(ImportPanel, TheListHoldsTheVirtualPathsOfTheCEOrOfEveryCEForCEZero)
{
    juce::ComboBox& list = component->GetVirtualPathList();
    // -1 means that the list was not filled yet. It has to differ from 0, which is a valid request
    // for the paths of every CE.
    EXPECT_EQ(component->GetCEId(), -1);
    component->FillVirtualPaths(1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Charts=5", "Maps=6"}));
    // The count is taken after the first fill, so an unchanged number proves that the second call
    // did not go to the server.
    const size_t asked = gServer->Peer().CountRequests(kGetVirtualPaths);
    component->FillVirtualPaths(1);
    EXPECT_EQ(gServer->Peer().CountRequests(kGetVirtualPaths), asked) << "the same CE is not filled again";
    component->FillVirtualPaths(0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Charts=5", "Maps=6", "Scores=8"}));
    // The change from all CEs to one must replace the entries. If they were just added to, Charts
    // and Maps would still be there.
    component->FillVirtualPaths(2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Scores=8"}));
}

TEST_F(ImportPanel, TheSelectedFramesValuesShowAndMultipleValuesWhereTheyDiffer)
{
    Mark(0, 5, L"chart");
    Mark(1, 6, L"chart");
    Mark(2, 5, L"other");
    Mark(3, 0, L"");
    // Path and tag are judged apart. Frames 0 and 1 have the paths 5 and 6 but the same tag, so
    // the list says "(multiple values)" while the editor still shows "chart". Frames 0 and 2 are
    // the opposite case.
    struct Case {
        const char* name;
        std::vector<size_t> selected;
        int listId;
        const char* listText;
        const char* editorText;
    } cases[] = {
        {"nothing selected", {}, 0, "(there are no virtual paths selected)", ""},
        {"one frame", {0}, 5, "Charts", "chart"},
        {"different virtual paths", {0, 1}, 0, "(multiple values)", "chart"},
        {"different tags", {0, 2}, 5, "Charts", "(multiple values)"},
        {"all three differ", {0, 1, 2}, 0, "(multiple values)", "(multiple values)"},
        {"a frame without values", {3}, 0, "(there are no virtual paths selected)", ""},
    };
    juce::ComboBox& list = component->GetVirtualPathList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        // Handing over the document again makes the panel read the frames that are selected now.
        component->SetDocument(DLDocument(doc.document));
        EXPECT_EQ(list.getSelectedId(), c.listId);
        // With no entry chosen a combo box returns an empty text. What the user sees then is the
        // separate text for an empty selection, so for id 0 the expected message is looked up
        // there.
        EXPECT_EQ(list.getText().toStdString(), c.listText == std::string("(multiple values)") ||
                                                        c.listId == 0
                                                    ? std::string()
                                                    : std::string(c.listText));
        if (c.listId == 0)
            EXPECT_EQ(list.getTextWhenNothingSelected().toStdString(), c.listText);
        EXPECT_EQ(component->GetRegistrationEditor().getText().toStdString(), c.editorText);
    }
    // Changes of JUCE controls can arrive as messages later on. They are let through first, so
    // that a write caused by merely showing the values would be seen by the checks.
    uitest::Flush();
    EXPECT_EQ(DLPageItem(Frame(1)).GetVirtualPathId(), 6) << "showing values writes nothing";
    EXPECT_EQ(DLPageItem(Frame(2)).GetTagRegistration(), L"other");
}

TEST_F(ImportPanel, OnlyPageDocumentsWithAServerIdEnableImport)
{
    // The panel wants both a server id other than 0 and a fitting type. Types 1 and 3 are taken, 9
    // and 2 are not.
    struct Case {
        const char* name;
        int32_t id;
        int32_t type;
        bool taken;
    } cases[] = {
        {"page document", 500, 1, true},    {"no server id", 0, 1, false},
        {"styles document", 500, 9, false}, {"type 3", 500, 3, true},
        {"type 2", 500, 2, false},
    };
    DLDocument document(doc.document);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.SetDocumentId(c.id);
        document.SetDocumentType(c.type);
        component->SetDocument(document);
        EXPECT_EQ(component->GetImportButton().isEnabled(), c.taken);
        // A refused document also clears the one taken before. The second case shows it, as the
        // document was accepted in the first, and Import must not work on the former choice.
        EXPECT_EQ(component->GetDocumentRef(), c.taken ? doc.document : UIDRef::gNull);
        // The list was filled by the first, accepted case and is left alone by the refusals, so
        // this holds in every round.
        EXPECT_EQ(Items(component->GetVirtualPathList()), (std::vector<std::string>{"Charts=5", "Maps=6"}))
            << "a refused document keeps the list";
    }
    // An object without any document behind it must be refused like the others.
    component->SetDocument(DLDocument());
    EXPECT_FALSE(component->GetImportButton().isEnabled());
}

TEST_F(ImportPanel, AChosenPathAndATypedTagGoIntoEverySelectedFrameAndAnotherCEWritesNothing)
{
    Mark(0, 5, L"a");
    Mark(1, 5, L"b");
    Mark(2, 5, L"c");
    Select({0, 1});
    component->SetDocument(DLDocument(doc.document));
    // The synchronous notification runs the panel's handler within this call, as a choice by the
    // user would, and the handler writes the path into the frames.
    component->GetVirtualPathList().setSelectedId(6, juce::sendNotificationSync);
    // The true asks the editor to send its change message. JUCE delivers that later, so the tags
    // are in the frames after the flush and not before.
    component->GetRegistrationEditor().setText("monday", true);
    uitest::Flush();
    for (size_t i : {0, 1}) {
        EXPECT_EQ(DLPageItem(Frame(i)).GetVirtualPathId(), 6) << i;
        EXPECT_EQ(DLPageItem(Frame(i)).GetTagRegistration(), L"monday") << i;
    }
    EXPECT_EQ(DLPageItem(Frame(2)).GetVirtualPathId(), 5) << "not selected";
    EXPECT_EQ(DLPageItem(Frame(2)).GetTagRegistration(), L"c");

    // The list refilled for another CE, the frames still selected: clearing
    // the list and the editor takes nothing from them.
    component->FillVirtualPaths(2);
    uitest::Flush();
    // Path 6 is not in the list of CE 2, which has just Scores (8). The panel can no longer show
    // the frames' value, but it must not write the empty selection or the emptied editor back into
    // them.
    EXPECT_EQ(DLPageItem(Frame(0)).GetVirtualPathId(), 6);
    EXPECT_EQ(DLPageItem(Frame(0)).GetTagRegistration(), L"monday");
}

TEST_F(ImportPanel, TheImportGoesOnPastFramesThatFailAndSaysImportComplete)
{
    // The files are put beside the document, so it must have a path before the import starts.
    const fs::path folder = SaveDocument();
    Mark(0, 5, L"chart");   // placed
    Mark(1, 5, L"");        // no tag: left alone
    Mark(2, 6, L"broken");  // no picture: not placed, reported
    Mark(3, 5, L"nothing");  // the server has no such file: its error shown by the call
    Mark(4, 8, L"climb");   // sent as "../../escape.png": kept as a plain name in the folder
    // With nothing selected the import turns to all frames of the document, after asking.
    Select({});
    component->SetDocument(DLDocument(doc.document));
    Prompts prompts;
    prompts.answer = 1;  // all frames of the document
    component->Import();
    // One question, one report for the broken picture and the closing message. The server error
    // for frame 3 is not among them, and frame 1 is passed over without a word.
    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_EQ(prompts.shown[0], L"Do you want to import all virtual path to the active document?");
    EXPECT_EQ(prompts.shown[1], L"Placing: " + TwUTF8Conv::Wide((folder / "broken.png").string()));
    EXPECT_EQ(prompts.shown[2], L"Import complete.");
    EXPECT_EQ(Linked(0), L"file://" + TwUTF8Conv::Wide((folder / "chart.png").string()));
    EXPECT_EQ(Linked(1), L"");
    EXPECT_EQ(Linked(2), L"");
    EXPECT_EQ(Linked(3), L"");
    // Of the name that was sent just the last part is used, so "../../escape.png" arrives as
    // "escape.png" in the document's folder. The two checks that follow make sure that nothing was
    // written one or two levels further up.
    EXPECT_EQ(Linked(4), L"file://" + TwUTF8Conv::Wide((folder / "escape.png").string()));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.png"));
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escape.png"));
    // Frames 0, 2, 3 and 4 each ask for a file. Frame 1 has a path but no tag, so no request is
    // made for it.
    EXPECT_EQ(gServer->Peer().CountRequests(kDownloadVirtualPath), 4u);
}

TEST_F(ImportPanel, ImportAsksBeforeTakingEveryFrameAndNeedsADocument)
{
    Mark(0, 5, L"chart");
    {
        Prompts prompts;
        // No document was handed to the panel yet, so it must say so and stop before it asks or
        // loads anything.
        component->Import();
        EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"You must select a document to import."});
    }
    SaveDocument();
    Select({});
    component->SetDocument(DLDocument(doc.document));
    {
        Prompts prompts;  // answers No
        // The answer stays at No, so the question is the last message. Neither a request nor a
        // link may follow, and there is no "Import complete." either.
        component->Import();
        EXPECT_EQ(prompts.shown,
                  std::vector<std::wstring>{L"Do you want to import all virtual path to the active document?"});
        EXPECT_EQ(gServer->Peer().CountRequests(kDownloadVirtualPath), 0u);
        EXPECT_EQ(Linked(0), L"");
    }
    // A selected frame is imported without a question.
    Select({0});
    component->SetDocument(DLDocument(doc.document));
    Prompts prompts;
    component->Import();
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"Import complete."});
    // The default answer is still No, so the placed file also proves that no question was in the
    // way.
    EXPECT_NE(Linked(0), L"");
}

TEST_F(ImportPanel, AnUnsavedDocumentsFramesAreReportedAndTheImportStillEnds)
{
    Mark(0, 5, L"chart");
    Mark(1, 5, L"chart");
    Select({0, 1});
    component->SetDocument(DLDocument(doc.document));
    Prompts prompts;
    // The document was never saved, so there is no folder for the files. That is found out before
    // any download, which is why the server sees no request.
    component->Import();
    // Two frames fail, yet there is one message about the path and not one for each frame. The
    // closing message still comes last.
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[0].find(L"Invalid doc path"), std::wstring::npos) << TwUTF8Conv::Narrow(prompts.shown[0]);
    EXPECT_EQ(prompts.shown[1], L"Import complete.");
    EXPECT_EQ(gServer->Peer().CountRequests(kDownloadVirtualPath), 0u);
}

// ---- The presets dialog ----

class PresetsDialog : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        // The login data are one object for the whole program, so each test sets what it needs
        // instead of relying on what another left behind.
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(2);
    }
    void TearDown() override
    {
        // Some tests put a canned error in place of the reply for presets. This gives the peer the
        // store's own replies again, or the error would reach the tests that run later.
        gServer->Store().Install(gServer->Peer());
        JuceTest::TearDown();
    }
    static void PutServerPresets()
    {
        // The versions 3, 1, 2 and 7 all differ and none is 0, the version of the host's rows, so
        // sorting by version has one clear order for them.
        gServer->Store().PutPreset(41, {L"Proof 10", 3, "x"});
        gServer->Store().PutPreset(42, {L"[press quality]", 1, "x"});   // another preset than the host's
        gServer->Store().PutPreset(43, {L"[Smallest File Size]", 2, "x"});  // the host's, shared
        gServer->Store().PutPreset(44, {L"Proof 9", 7, "x"});
    }
    static std::vector<std::string> Names(const TwPresetsDialog& dialog)
    {
        std::vector<std::string> names;
        for (const auto& row : dialog.GetRows())
            names.push_back(TwUTF8Conv::Narrow(row.name));
        return names;
    }
    OxTestDocument doc;
};

TEST_F(PresetsDialog, TheServersPresetsComeFirstThenTheHostsItDoesNotHaveComparedWithCase)
{
    PutServerPresets();
    TwPresetsDialog dialog;
    struct Row {
        // A small copy of the compared fields, with an equality of its own, lets whole tables be
        // compared at once, order included.
        int32_t serverId;
        std::string name;
        int32_t version;
        int32_t hostIndex;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (const auto& row : dialog.GetRows())
        rows.push_back({row.serverId, TwUTF8Conv::Narrow(row.name), row.version, row.hostIndex});
    // Server rows carry the host index -1 and host rows the server id 0, which tells the two kinds
    // apart. The index 2 is missing because "[Smallest File Size]" is already there from the
    // server, and the other host rows keep their own index. "[press quality]" does not hide
    // "[Press Quality]", as the case differs.
    const std::vector<Row> expected = {
        {41, "Proof 10", 3, -1},
        {42, "[press quality]", 1, -1},
        {43, "[Smallest File Size]", 2, -1},
        {44, "Proof 9", 7, -1},
        {0, "[High Quality Print]", 0, 0},
        {0, "[Press Quality]", 0, 1},
        {0, "[PDF/X-1a:2001]", 0, 3},
        {0, "[PDF/X-4:2008]", 0, 4},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(dialog.GetAddButton().isEnabled());
    EXPECT_FALSE(dialog.GetEditButton().isEnabled());
}

TEST_F(PresetsDialog, AFailedServerListLeavesTheTableEmpty)
{
    PutServerPresets();
    auto reply = ardopeer::Reply(kGetPresets);
    ardopeer::SetError(*reply, 10, L"Refused");
    // The error must be in place before the dialog is made, since the constructor already asks for
    // the list. The host's presets are not shown on their own when that request fails.
    gServer->Peer().SetReply(kGetPresets, ardopeer::CannedReply{reply});
    TwPresetsDialog dialog;
    EXPECT_TRUE(dialog.GetRows().empty());
    EXPECT_EQ(dialog.GetTable().getNumRows(), 0);
}

TEST_F(PresetsDialog, HeadersSortByNaturalNameAndByVersionEachWayRound)
{
    PutServerPresets();
    TwPresetsDialog dialog;
    const auto before = [](const std::vector<std::string>& names, const std::string& a, const std::string& b) {
        // A name that is not found gives the end position. A missing first name therefore fails
        // the check, while a missing second one counts as coming later.
        const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
        return at(a) < at(b);
    };
    // The first click on Name (forwards): Z to A; numbers by value.
    dialog.sortOrderChanged(TwPresetsDialog::kNameColumn, true);
    std::vector<std::string> names = Names(dialog);
    // Going down by number, 10 comes before 9. Compared character by character it would be the
    // other way round, because "9" is greater than "1".
    EXPECT_TRUE(before(names, "Proof 10", "Proof 9"));
    EXPECT_TRUE(before(names, "[Smallest File Size]", "[PDF/X-4:2008]"));
    EXPECT_TRUE(before(names, "[PDF/X-4:2008]", "[PDF/X-1a:2001]"));
    EXPECT_TRUE(before(names, "[PDF/X-1a:2001]", "[High Quality Print]"));
    dialog.sortOrderChanged(TwPresetsDialog::kNameColumn, false);
    names = Names(dialog);
    EXPECT_TRUE(before(names, "Proof 9", "Proof 10"));
    EXPECT_TRUE(before(names, "[High Quality Print]", "[PDF/X-1a:2001]"));
    // Both spellings must come before "[Smallest File Size]", so case does not count when sorting.
    // By character codes the small "p" would come after the capital "S". The order of the two
    // spellings among themselves is left open.
    EXPECT_TRUE(before(names, "[press quality]", "[Smallest File Size]"));
    EXPECT_TRUE(before(names, "[Press Quality]", "[Smallest File Size]"));

    const auto versions = [&] {
        std::vector<int32_t> list;
        for (const auto& row : dialog.GetRows())
            list.push_back(row.version);
        return list;
    };
    dialog.sortOrderChanged(TwPresetsDialog::kVersionColumn, true);
    // The four zeros are the host's presets. Rows of equal version are not checked for their
    // order.
    EXPECT_EQ(versions(), (std::vector<int32_t>{7, 3, 2, 1, 0, 0, 0, 0}));
    dialog.sortOrderChanged(TwPresetsDialog::kVersionColumn, false);
    EXPECT_EQ(versions(), (std::vector<int32_t>{0, 0, 0, 0, 1, 2, 3, 7}));
}

TEST_F(PresetsDialog, AddIsForHostRowsEditForServerRowsAndAddedPresetsComeBackFromTheServer)
{
    PutServerPresets();
    TwPresetsDialog dialog;
    const auto rowOf = [&](const std::string& name) {
        // The names are read anew on each call, because adding a preset reloads the table and can
        // move rows. A name that is missing gives the number of rows, which is no valid row.
        const auto names = Names(dialog);
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    struct Case {
        const char* name;
        bool add;
        bool edit;
    } cases[] = {{"[High Quality Print]", true, false}, {"Proof 9", false, true}, {"[press quality]", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.GetTable().selectRow(rowOf(c.name));
        EXPECT_EQ(dialog.GetAddButton().isEnabled(), c.add);
        EXPECT_EQ(dialog.GetEditButton().isEnabled(), c.edit);
    }
    // A click beside the rows has to end the selection and with it both buttons. The event is
    // built by hand because no real mouse is involved.
    dialog.backgroundClicked(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0,
                                              0, 0, &dialog, &dialog, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE(dialog.GetAddButton().isEnabled());
    EXPECT_FALSE(dialog.GetEditButton().isEnabled());

    // Add: the host's preset is stored on the server and listed as its row.
    const size_t before = gServer->Store().PresetIds().size();
    dialog.GetTable().selectRow(rowOf("[Press Quality]"));
    dialog.buttonClicked(&dialog.GetAddButton());
    ASSERT_EQ(gServer->Store().PresetIds().size(), before + 1);
    // The new preset is taken to be the last id in the store.
    const int added = gServer->Store().PresetIds().back();
    EXPECT_EQ(gServer->Store().GetPreset(added).name, L"[Press Quality]");
    const auto& rows = dialog.GetRows();
    const auto listed = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == L"[Press Quality]"; });
    ASSERT_NE(listed, rows.end());
    EXPECT_EQ(listed->serverId, added);
    // The server gives a newly stored preset version 1, whereas the host's row for it had version
    // 0. That, and the server id, shows that the row now comes from the server.
    EXPECT_EQ(listed->version, 1);
    // The server has this exact name now, so the host's row must have given way. Two rows would
    // mean that the lists were not merged again after the adding.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == L"[Press Quality]"; }),
              1);
    EXPECT_FALSE(dialog.GetAddButton().isEnabled()) << "the selection went with the reload";

    // Edit of a server preset that fails says why, in the alert's title.
    auto reply = ardopeer::Reply(kGetPresets);
    ardopeer::SetError(*reply, 10, L"No such preset");
    gServer->Peer().SetReply(kGetPresets, ardopeer::CannedReply{reply});
    dialog.GetTable().selectRow(rowOf("Proof 9"));
    Prompts prompts;
    dialog.buttonClicked(&dialog.GetEditButton());
    // The alert carries the whole message in its title and has no text, so the title is what the
    // prompts recorded.
    EXPECT_EQ(prompts.shown, std::vector<std::wstring>{L"Error editing preset: Error 10: No such preset"});
}

}  // namespace
