// Flows that cross the two plug-ins, through the host shell with both real
// plug-ins loaded as the product runs them: the stand-in desktop client
// gives the session, the stand-in editorial server (with its store) logs the
// user in and serves the page documents, and the mini server's requests
// drive ArdoUI. Nothing here installs anything into the plug-ins: what runs
// is what the plug-ins set up at their own start-up.

#include "ArdoCompression.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "PageDocuments.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kUserId = 31;
constexpr int kPage = 100;          // page 1 of document 500
constexpr int kPageDocument = 500;
constexpr int kCheckedOutEi = 600;  // on page 100
constexpr int kOtherEi = 601;       // on page 101 of another document
constexpr int kEditorDocument = 950;
const std::wstring kEditorName = L"Courier-Monday-p1.ardoe";

class ProductFlow : public testing::Test {
protected:
    void SetUp() override
    {
        // The store's fixtures, with page document 500 made by the host: on
        // its page a frame of the page's entity and one of an entity of
        // another page.
        fs::copy(ardotest::SourceDir() + "/tests/peers/editorial/fixtures/store", fFixture.Path(),
                 fs::copy_options::recursive);
        {
            OxTestDocument host;
            PageDocumentPlan plan;
            plan.pages = 1;
            plan.imagesPerPage = 0;
            plan.boxes = {{0, L"Harbour reopens", kCheckedOutEi, 1}, {0, L"Sailing season", kOtherEi, 2}};
            fs::remove(fFixture / "page-500.indd");
            ASSERT_TRUE(MakePageDocument(fFixture / "page-500.indd", plan));
        }
        fs::create_directories(fWork / "uploads");
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide(fWork / "uploads"));
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fWork / "store");
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.Install(*fPeer);
        fStore->Install(*fPeer);
        ASSERT_TRUE(fPeer->Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        fMiniPort = ardotest::ClosedLoopbackPort();
        fs::create_directories(fHome.Path());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=60\n");
    }
    void TearDown() override
    {
        fPeer.reset();  // stops serving before the store goes
        fStore.reset();
    }

    // The shell with both plug-ins, no display (a message box is logged).
    std::unique_ptr<ardotest::ShellProcess> StartShell(const std::vector<std::string>& steps)
    {
        auto shell = std::make_unique<ardotest::ShellProcess>(steps, fHome.Path(), "C", false);
        EXPECT_TRUE(shell->Running());
        EXPECT_TRUE(ardotest::Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
            << shell->Output();
        return shell;
    }

    ardopeer::MiniAnswer Ask(const std::string& line) { return ardopeer::SendMiniCommand(fMiniPort, line); }

    // What ArdoUI wrote to its log (and a crash report, if any).
    std::string UILog() const
    {
        std::string text;
        if (fs::exists(fHome / "ArdoCrashReports"))
            for (const auto& entry : fs::directory_iterator(fHome / "ArdoCrashReports"))
                text += ardotest::ReadFile(entry.path());
        for (const auto& entry : fs::directory_iterator(fHome / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    // Once interrupted after the check-out request, the shell runs the
    // deletion step on the checked-out page, lets the idle task answer, and
    // lists the page before and after: the refusal is shown (no display:
    // logged) and the page lists the same, with `listed` in it.
    void ExpectDeletionRefused(const std::string& deletion, const std::string& checkOut, const std::string& listed)
    {
        auto shell = StartShell({"--serve", "--structure", deletion, "--idle-passes", "3", "--structure"});
        ASSERT_EQ("ok", Ask(checkOut).Describe()) << shell->Output();
        shell->Interrupt();
        ASSERT_EQ(0, shell->Wait()) << shell->Output() << UILog();

        EXPECT_NE(std::string::npos,
                  UILog().find("not shown: You can not delete an anchored EI if you have not been checkout."))
            << UILog();
        const std::string output = shell->Output();
        const size_t before = output.find("document \"p500");
        const size_t after = output.find("document \"p500", before + 1);
        const size_t end = output.find("ardo-host: shut down", after);
        ASSERT_NE(std::string::npos, end) << output;
        EXPECT_NE(std::string::npos, output.find(listed, before)) << output;
        EXPECT_EQ(output.substr(before, after - before), output.substr(after, end - after));
    }

    // The codes of the server commands received, in order, with the file
    // name of each "Download documents" (49).
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> codes;
        for (const auto& request : fPeer->Requests()) {
            if (!request.command)
                continue;
            std::string code = std::to_string(request.command->mCommandType);
            if (request.command->mCommandType == 49)
                code += ":" + TwUTF8Conv::Narrow(request.command->mParams->GetString(0));
            codes.push_back(code);
        }
        return codes;
    }

    ardotest::TempDir fFixture{"flow-fixture"};
    ardotest::TempDir fWork{"flow-server"};
    ardotest::TempDir fHome{"flow-home"};
    ardopeer::EditorialSessions fSessions;
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardopeer::DesktopClientPeer fDesktop;
    int fMiniPort = 0;
};

// The position of the first code that starts with `prefix` at or after
// `from` (npos when none).
size_t Find(const std::vector<std::string>& codes, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < codes.size(); ++i)
        if (codes[i].rfind(prefix, 0) == 0)
            return i;
    return std::string::npos;
}

TEST_F(ProductFlow, APageWithARelatedEditorDocumentIsMergedAtCheckIn)
{
    // The editor document: a content package with the text of an entity
    // (one without boxes in the page: the page's own entity, checked out
    // for its layout only, keeps its content locked).
    const fs::path package = fFixture / "editor-950.ardoe";
    {
        const std::vector<std::pair<std::wstring, std::string>> members = {
            {L"document.xml", "<ArdoEiDoc docid=\"950\"><LAYOUT/><EIFILES><EIFILE idei=\"602\" type=\"0\" "
                              "contentid=\"0\"/></EIFILES></ArdoEiDoc>"},
            {L"EI-602.xml", ardotest::ReadFile(fFixture / "ei-600.xml")}};
        ArdoCompression archive(TwUTF8Conv::Wide(package.string()));
        ASSERT_TRUE(archive.OpenForWriting());
        for (const auto& [name, bytes] : members)
            ASSERT_TRUE(archive.AddEntry(name, bytes.data(), bytes.size()));
        ASSERT_TRUE(archive.Close());
    }
    fStore->PutDocument(kEditorDocument, 10, kEditorName, package);
    fStore->SetRelatedEditorDocument(kPageDocument, kEditorDocument);

    auto shell = StartShell({"--serve"});
    ASSERT_EQ("ok", Ask("checkout pages=100 layout").Describe()) << shell->Output();
    fPeer->ClearRequests();
    const ardopeer::MiniAnswer checkIn = Ask("checkin page=100 layout");
    EXPECT_EQ("ok", checkIn.Describe()) << UILog();

    // The synchronisation names the editor document, which is downloaded
    // and merged before the page document goes up and is checked in.
    const std::vector<std::string> codes = Commands();
    const size_t sync = Find(codes, "53");
    const size_t download = Find(codes, "49:" + TwUTF8Conv::Narrow(kEditorName), sync);
    const size_t upload = Find(codes, "277", download);
    const size_t done = Find(codes, "50", upload);
    EXPECT_NE(std::string::npos, done) << testing::PrintToString(codes);
    EXPECT_EQ(2, fStore->DocumentVersion(kPageDocument));
    EXPECT_EQ(std::string::npos, UILog().find("Error merging document"));

    shell->Interrupt();
    EXPECT_EQ(0, shell->Wait()) << shell->Output();
}

// After a check-in the page's local copies keep as many versions as the
// server's preference says (here one): the copy the first check-in kept of
// version 1 goes at the second check-in, which keeps its own of version 2;
// files that are no version, or of another kind, stay.
TEST_F(ProductFlow, ACheckInRemovesOlderLocalVersionsOfThePage)
{
    fSessions.SetPreference(10, 1);
    auto shell = StartShell({"--serve"});
    const fs::path copies = fs::path(fHome.Path()) / "Ardo-LOCAL/ana/Copias/Paginas" / std::to_string(kPageDocument);
    ASSERT_EQ("ok", Ask("checkout pages=100 layout").Describe()) << shell->Output();
    ASSERT_EQ("ok", Ask("checkin page=100 layout").Describe()) << UILog();
    EXPECT_EQ(ardotest::ListFolder(copies.string()), std::vector<std::string>{"p500(00001)-1.indd"});
    for (const char* name : {"notes.indd", "p500(00001)-1.txt"})
        ardotest::WriteFile((copies / name).string(), name);

    ASSERT_EQ("ok", Ask("checkout pages=100 layout").Describe()) << shell->Output();
    EXPECT_EQ("ok", Ask("checkin page=100 layout").Describe()) << UILog();
    shell->Interrupt();
    EXPECT_EQ(0, shell->Wait()) << shell->Output();

    std::vector<std::string> left = ardotest::ListFolder(copies.string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.indd", "p500(00001)-1.txt", "p500(00002)-1.indd"}));
}

// The windowed shell's menus after a check-out: ArdoUI's actions enabled
// and disabled by their rules, and the host's master-pages action by
// ArdoUI's suppressed UI, as the menu bar shows them.
struct MenuCase {
    const char* name;
    const char* request;
    std::vector<std::string> states;
};

class WindowMenus : public ProductFlow, public testing::WithParamInterface<MenuCase> {};

TEST_P(WindowMenus, FollowTheCheckedOutPage)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    const std::string fifo = fWork / "input";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Held open for writing, so the shell never reads the end of it.
    const int input = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(input, 0);
    ardotest::ShellProcess shell({"--windowed", "--input", fifo}, fHome.Path());
    ASSERT_TRUE(ardotest::Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
        << shell.Output();
    EXPECT_EQ("ok", Ask(GetParam().request).Describe()) << shell.Output();
    const std::string lines = "menu-states Ardo\nmenu-states Layout\n";
    EXPECT_EQ(static_cast<ssize_t>(lines.size()), write(input, lines.data(), lines.size()));
    EXPECT_TRUE(ardotest::Eventually(
        [&] { return shell.Output().find("menu states end: Layout") != std::string::npos; }))
        << shell.Output();
    const std::string output = shell.Output();
    for (const std::string& state : GetParam().states)
        EXPECT_NE(std::string::npos, output.find("ardo-host: menu state: " + state + "\n")) << state << "\n" << output;
    // Where enabled, the master-pages item runs through ArdoUI's component
    // to the host's.
    const auto& states = GetParam().states;
    if (std::find(states.begin(), states.end(), "Layout:Apply Master to Pages: enabled") != states.end()) {
        const std::string pick = "menu Layout:Apply Master to Pages\n";
        EXPECT_EQ(static_cast<ssize_t>(pick.size()), write(input, pick.data(), pick.size()));
        EXPECT_TRUE(ardotest::Eventually([&] {
            return shell.Output().find("apply master to pages: the pages keep their masters") != std::string::npos;
        })) << shell.Output();
    }
    EXPECT_EQ(5, write(input, "quit\n", 5));
    EXPECT_EQ(0, shell.WaitWithin(std::chrono::seconds(60))) << shell.Output();
    close(input);
}

INSTANTIATE_TEST_SUITE_P(
    Checkouts, WindowMenus,
    testing::Values(
        MenuCase{"LayoutAndContent", "checkout pages=100 layout content",
                 {"Ardo:Check In:Layout: enabled", "Ardo:Check In:Content: enabled",
                  "Ardo:Check In:Layout and Content: enabled", "Ardo:Undo Check-Out: enabled",
                  "Ardo:Commit Tags: enabled", "Ardo:Check In:All Documents: enabled",
                  "Ardo:Local Login...: disabled", "Ardo:Local Logout: disabled",
                  "Ardo:Entities:Create Insertion Point: disabled",
                  "Ardo:About Ardo: enabled", "Layout:Apply Master to Pages: enabled"}},
        // The page's entity checked out for its layout only: the master
        // pages are locked.
        MenuCase{"LayoutOnly", "checkout pages=100 layout",
                 {"Ardo:Check In:Layout: enabled", "Ardo:Check In:Content: disabled",
                  "Ardo:Check In:Layout and Content: disabled", "Ardo:Undo Check-Out: enabled",
                  "Layout:Apply Master to Pages: disabled"}},
        // A read-only copy holds nothing to check in or undo.
        MenuCase{"ReadOnlyCopy", "checkout pages=100 read-only",
                 {"Ardo:Check In:Layout: disabled", "Ardo:Check In:Layout and Content: disabled",
                  "Ardo:Undo Check-Out: disabled", "Ardo:Check In:All Documents: disabled",
                  "Ardo:Commit Tags: enabled", "Ardo:Entities:Check Out Layout and Content: enabled",
                  "Layout:Apply Master to Pages: enabled"}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(ProductFlow, DeletingABoxOfAnEntityNotCheckedOutIsRefusedAndUndone)
{
    // Once interrupted, the shell deletes every box of the checked-out page
    // (one of them belongs to an entity of another page), lets the idle task
    // answer, and lists the page before shutting down.
    // The deletion was taken back: the page lists the same boxes after it.
    ExpectDeletionRefused("--delete-items", "checkout pages=100 layout", "text frame");
}

// Deleting the text of the checked-out page's entity, which holds an
// inline frame of an entity of another page (not checked out), is refused:
// the text stays, and ArdoUI shows the refusal (no display: logged).
TEST_F(ProductFlow, DeletingAnchoredTextOfAnEntityNotCheckedOutIsRefused)
{
    const fs::path page = fWork / "page-500-inline.indd";
    {
        OxTestDocument host;
        PageDocumentPlan plan;
        plan.pages = 1;
        plan.imagesPerPage = 0;
        plan.boxes = {{.page = 0, .text = L"Harbour reopens", .ei = kCheckedOutEi, .boxId = 1, .inlineEi = kOtherEi}};
        ASSERT_TRUE(MakePageDocument(page, plan));
    }
    fStore->PutDocument(kPageDocument, 1, L"Courier-Monday-p1.indd", page);

    ExpectDeletionRefused("--delete-text", "checkout pages=100 layout content", "story (");
}

// The menu's tag verification runs on the checked-out page: it checks the
// page's tagged texts against their entities' content, asks about the first
// text whose tag names no node of it (no display: the box is logged and
// answers No) and stops there, without the final message.
TEST_F(ProductFlow, TheMenuVerifiesTheTagsOfTheFrontDocument)
{
    auto shell = StartShell({"--serve", "--menu", "Ardo:Verify Tags", "--idle-passes", "1"});
    ASSERT_EQ("ok", Ask("checkout pages=100 layout content").Describe()) << shell->Output();
    shell->Interrupt();
    ASSERT_EQ(0, shell->Wait()) << shell->Output() << UILog();
    EXPECT_NE(std::string::npos, shell->Output().find("ardo-host: menu picked: Ardo:Verify Tags")) << shell->Output();
    const std::string log = UILog();
    EXPECT_NE(std::string::npos, log.find("not shown: Thix text has incorrect tag.")) << log;
    EXPECT_EQ(std::string::npos, log.find("Verification finalized")) << log;
}

}  // namespace

namespace {

// The windowed shell's menu on the selection: the entity of the selected
// box checked out for its content runs the same check-out order as the mini
// server's request; a revision opens the export's link with the opener the
// configuration names (with the link as its one argument), asking the
// server for the export of the selected entity's publication (the entity
// of the frame that holds the caret); the check-in
// of all documents puts the page back.
TEST_F(ProductFlow, TheMenuChecksTheSelectedEntityOutAndAllDocumentsIn)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    using namespace ardopeer;
    // The page's version 2: its boxes carry their entities' types.
    {
        OxTestDocument host;
        PageDocumentPlan plan;
        plan.pages = 1;
        plan.imagesPerPage = 0;
        plan.boxes = {{0, L"Harbour reopens", kCheckedOutEi, 1, 101},
                      {0, L"Sailing season", kOtherEi, 2, 101},
                      {0, L"Harbour, continued", kCheckedOutEi, 3, 101}};
        ASSERT_TRUE(MakePageDocument(fWork / "typed.indd", plan));
    }
    fStore->PutDocument(kPageDocument, 1, L"Courier-Monday-p1.indd", fWork / "typed.indd");
    // The issue's CE (publication 1) exports through group 7.
    auto* ceRecord = List({Int(1), Text(L"Daily Courier"), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(),
                           Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Int(7)});
    fPeer->SetReply(7, CannedReply{Reply(7, {List({ceRecord})})});
    // A shell would run the commands in it.
    const std::string link = "https://export.example/500?page=1&x=$(touch${IFS}pwned);touch${IFS}pwned";
    fPeer->SetReply(27, CannedReply{Reply(27, {List({List({Text(L"URL"), Empty(), Text(TwUTF8Conv::Wide(link))})})})});
    const std::string opened = fWork / "opened";
    ardotest::WriteFile(fWork / "opener", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + opened + ".part' && mv '" + opened +
                                              ".part' '" + opened + "'\n");
    fs::permissions(fWork / "opener", fs::perms::owner_all);
    std::ofstream(fHome / "ArdoClient.cfg", std::ios::app) << "UrlOpener=" << (fWork / "opener") << "\n";

    const std::string fifo = fWork / "input";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const int input = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(input, 0);
    ardotest::ShellProcess shell({"--windowed", "--input", fifo}, fHome.Path());
    const auto say = [&](const std::string& line, const std::string& answer) {
        const std::string text = line + "\n";
        ASSERT_EQ(static_cast<ssize_t>(text.size()), write(input, text.data(), text.size()));
        ASSERT_TRUE(ardotest::Eventually([&] { return shell.Output().find(answer) != std::string::npos; }))
            << line << "\n" << shell.Output() << UILog();
    };
    ASSERT_TRUE(ardotest::Eventually([&] { return SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();
    ASSERT_EQ("ok", Ask("checkout pages=100 layout").Describe()) << shell.Output();
    fPeer->ClearRequests();
    std::vector<RecordedRequest> seen;  // holds what the found parameters point into
    const auto requests = [&](int code) {
        seen = fPeer->Requests();
        std::vector<const tws__array*> found;
        for (const auto& request : seen)
            if (request.command && request.command->mCommandType == code)
                found.push_back(request.command->mParams);
        return found;
    };
    const auto ints = [](const tws__array* list) {
        std::vector<int> values;
        for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
            values.push_back(list->GetInt(static_cast<uint64_t>(i)));
        return values;
    };

    // The first box (the page's entity) lies 20 points into the page, whose
    // top is the pasteboard's; the third, of the same entity, 180 points;
    // both selected, the entity goes to the server once.
    say("tool Selection", "tool selected: Selection");
    for (const char* kind : {"mouse-down 100 50", "mouse-up 100 50"})
        say(kind, std::string("input: ") + kind);
    say("modifiers shift", "input: modifiers shift");
    for (const char* kind : {"mouse-down 100 210", "mouse-up 100 210"})
        say(kind, std::string("input: ") + kind);
    say("modifiers", "input: modifiers");
    say("menu Ardo:Entities:Check Out Content", "menu picked: Ardo:Entities:Check Out Content");
    const auto checkOuts = requests(48);
    ASSERT_EQ(checkOuts.size(), 1u) << UILog();
    EXPECT_FALSE(checkOuts[0]->GetBool(1)) << "layout";
    EXPECT_TRUE(checkOuts[0]->GetBool(2)) << "content";
    EXPECT_EQ(ints(checkOuts[0]->GetArray(4)), std::vector<int>{kCheckedOutEi});

    // A check-out the server refuses: the order's server call shows the
    // server's error, the order ends with it as its result, and the action
    // warns with that result.
    fPeer->SetFailure({.command = 48, .error = 1, .text = L"The entity is locked by another user"});
    const size_t refused = shell.Output().size();
    const auto since = [&](const std::string& text) {
        return ardotest::Eventually([&] { return shell.Output().find(text, refused) != std::string::npos; });
    };
    say("menu Ardo:Entities:Check Out Layout", "input: menu Ardo:Entities:Check Out Layout");
    EXPECT_TRUE(fPeer->WaitForFailure());
    ASSERT_TRUE(since("plug-in window shown: Ardo Error (")) << shell.Output();
    say("key return", "plug-in window closed: Ardo Error");
    ASSERT_TRUE(since("plug-in window shown: Ardo (")) << shell.Output();
    const std::string log = UILog();
    const size_t warned = log.find("Message \"Ardo\": ");
    ASSERT_NE(warned, std::string::npos) << log;
    EXPECT_NE(log.substr(warned, 120).find("The entity is locked by another user"), std::string::npos) << log;
    say("key return", "menu picked: Ardo:Entities:Check Out Layout");
    EXPECT_EQ(requests(48).size(), 2u) << "the refused one is not tried again";

    // The caret in the first box's text: its frame is the selection whose
    // entity the export is asked for.
    say("select-text 100 50 2 0", "text selected");
    say("menu Ardo:Check In:Revision and Open Export", "menu picked: Ardo:Check In:Revision and Open Export");
    const auto exports = requests(27);
    ASSERT_EQ(exports.size(), 1u) << UILog();
    EXPECT_EQ((std::vector<int>{exports[0]->GetInt(0), exports[0]->GetInt(1), exports[0]->GetInt(2),
                                exports[0]->GetInt(3)}),
              (std::vector<int>{7, 3, 10, kCheckedOutEi}));
    ASSERT_TRUE(ardotest::Eventually([&] { return fs::exists(opened); })) << UILog();
    EXPECT_EQ(ardotest::ReadFile(opened), link + "|");
    EXPECT_FALSE(fs::exists(fHome / "pwned"));

    const size_t before = fPeer->Requests().size();
    say("menu Ardo:Check In:All Documents", "menu picked: Ardo:Check In:All Documents");
    bool checkedIn = false;
    const auto& all = fPeer->Requests();
    for (size_t i = before; i < all.size(); ++i)
        checkedIn = checkedIn || (all[i].command && all[i].command->mCommandType == 50);
    EXPECT_TRUE(checkedIn) << testing::PrintToString(Commands());
    EXPECT_GE(fStore->DocumentVersion(kPageDocument), 2);

    say("quit", "");
    EXPECT_EQ(0, shell.WaitWithin(std::chrono::seconds(60))) << shell.Output();
    close(input);
}

}  // namespace

namespace {

// The windowed shell's menu actions on the documents' styles, previews and
// tags: a plain saved document's styles go to the server as a new styles
// document (and the document closes); on the checked-out page, the tags of
// the selected text, then the tag of the one selected box, are removed
// (read back through the shell's script requests), and marking the
// previews and refreshing the document leave its data as it was.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ProductFlow, TheMenuImportsStylesAndRemovesTagsOfTheSelection)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    constexpr int kImportStylesPrivilege = 1083;
    constexpr int kRemoveFromEntityPrivilege = 1133;
    ardopeer::PeerPrivilegeGroup global;
    global.privileges.emplace_back(kImportStylesPrivilege, 1);
    global.privileges.emplace_back(kRemoveFromEntityPrivilege, 1);
    fSessions.SetPrivileges(kUserId, {global}, {});

    const std::string fifo = fWork / "input";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const int input = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(input, 0);
    const std::string requests = fWork / "requests";
    const std::string answers = fWork / "answers";
    ardotest::WriteFile(requests, "");
    // The structure of the page the server hands out names its frame and
    // story (the checked-out copy is the same file).
    ardotest::ShellProcess shell({"--open", fFixture / "page-500.indd", "--structure", "--close", "--new",
                                  "House styles", "--save-as", fWork / "house-styles.indd", "--windowed", "--input",
                                  fifo, "--requests", requests, "--answers", answers},
                                 fHome.Path());
    const auto say = [&](const std::string& line, const std::string& answer) {
        const size_t before = shell.Output().size();
        const std::string text = line + "\n";
        ASSERT_EQ(static_cast<ssize_t>(text.size()), write(input, text.data(), text.size()));
        ASSERT_TRUE(ardotest::Eventually([&] { return shell.Output().find(answer, before) != std::string::npos; }))
            << line << "\n" << shell.Output() << UILog();
    };
    const auto script = [&](const std::string& request) {
        const auto lines = [&] {
            std::vector<std::string> found;
            std::ifstream in(answers);
            for (std::string line; std::getline(in, line);)
                found.push_back(line);
            return found;
        };
        const size_t before = lines().size();
        std::ofstream(requests, std::ios::app) << request << "\n";
        if (!ardotest::Eventually([&] { return lines().size() > before; }))
            return std::string("no answer");
        return lines()[before];
    };
    // The value of a get request's answer ("ok: get 'P' of T = VALUE").
    const auto value = [&](const std::string& request) {
        const std::string answer = script(request);
        const size_t at = answer.rfind(" = ");
        return answer.rfind("ok:", 0) == 0 && at != std::string::npos ? answer.substr(at + 3) : answer;
    };
    ASSERT_TRUE(ardotest::Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); }))
        << shell.Output();
    ASSERT_TRUE(ardotest::Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
        << shell.Output();
    std::smatch found;
    const std::string structure = shell.Output();
    ASSERT_TRUE(std::regex_search(structure, found, std::regex(R"(text frame \(uid (\d+)\))"))) << structure;
    const std::string frame = found[1];
    ASSERT_TRUE(std::regex_search(structure, found, std::regex(R"(story \(uid (\d+)\))"))) << structure;
    const std::string story = found[1];

    // The plain document's styles.
    const std::string plain = script("get document Twri");
    say("menu-states Ardo", "menu states end: Ardo");
    EXPECT_TRUE(Contains(shell.Output(), "menu state: Ardo:Import Document Styles: enabled")) << shell.Output();
    fPeer->ClearRequests();
    say("menu Ardo:Import Document Styles", "menu picked: Ardo:Import Document Styles");
    bool imported = false;
    for (const auto& request : fPeer->Requests())
        imported = imported || (request.command && request.command->mCommandType == 134 &&
                                request.command->mParams->GetString(0) == L"house-styles.indd");
    EXPECT_TRUE(imported) << testing::PrintToString(Commands()) << UILog();
    // The document closed once its styles were in.
    EXPECT_NE(script("get document Twri"), plain);

    ASSERT_EQ("ok", Ask("checkout pages=100 layout content").Describe()) << shell.Output();
    say("menu-states Ardo", "menu states end: Ardo");
    for (const char* state :
         {"Ardo:Mark Previews as Changed: enabled", "Ardo:Refresh Document: enabled",
          "Ardo:Entities:Remove Tags: enabled", "Ardo:Import Document Styles: disabled"})
        EXPECT_TRUE(Contains(shell.Output(), std::string("menu state: ") + state)) << state << "\n" << shell.Output();

    // The tag of the selected text.
    EXPECT_EQ(script("get text:" + story + " Twtg").rfind("ok:", 0), 0u);
    say("select-text 100 50 0 15", "text selected");
    say("menu Ardo:Entities:Remove Tags", "menu picked: Ardo:Entities:Remove Tags");
    EXPECT_EQ(script("get text:" + story + " Twtg").rfind("error:", 0), 0u) << UILog();

    // The tag of the one selected box; its EI goes with it.
    EXPECT_EQ(script("set item:" + frame + " {Twab: 2, Twac: 6, Twad: " + std::to_string(kCheckedOutEi) + "}")
                  .rfind("ok", 0),
              0u);
    EXPECT_EQ(value("get item:" + frame + " Twad"), std::to_string(kCheckedOutEi));
    EXPECT_EQ(value("get item:" + frame + " Twag"), std::to_string(kCheckedOutEi));
    say("tool Selection", "tool selected: Selection");
    for (const char* kind : {"mouse-down 100 50", "mouse-up 100 50"})
        say(kind, std::string("input: ") + kind);
    say("menu Ardo:Entities:Remove Tags", "menu picked: Ardo:Entities:Remove Tags");
    EXPECT_EQ(value("get item:" + frame + " Twad"), "0");
    EXPECT_EQ(value("get item:" + frame + " Twag"), "0");

    const std::string id = value("get document Twri");
    EXPECT_EQ(id, std::to_string(kPageDocument));
    say("menu Ardo:Mark Previews as Changed", "menu picked: Ardo:Mark Previews as Changed");
    say("menu Ardo:Refresh Document", "menu picked: Ardo:Refresh Document");
    EXPECT_EQ(value("get document Twri"), id);
    EXPECT_FALSE(Contains(UILog(), "could not be refreshed")) << UILog();

    say("quit", "");
    EXPECT_EQ(0, shell.WaitWithin(std::chrono::seconds(60))) << shell.Output();
    close(input);
}

}  // namespace
