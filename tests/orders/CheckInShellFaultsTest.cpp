// Check-out and check-in through the host shell with both plug-ins, driven
// over the mini server as the desktop client drives it, against the
// stand-in editorial server with its store: the client process is killed
// while the server holds one step of the check-in after doing it, and the
// next start of the client finds the page file as the user left it (with
// its check-out and the user's edit) and the server without a lock of its.
// The page files are read back in this program, through the stand-in host
// with ArdoModel's implementations.

#include "DLDocument.h"
#include "DLPageItem.h"
#include "DesktopClientPeer.h"
#include "EditorialSessions.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kUserId = 31;
constexpr int kDocument = 70;
constexpr int kEi = 7001;

using ardotest::Eventually;

IDocFileHandler* Files()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();
}

// What a page file holds: its EI checked out, and how many text frames.
std::pair<bool, long> ReadBack(const fs::path& file)
{
    DLDocument document;
    if (!document.Open(TwUTF8Conv::Wide(file.string()), true))
        return {false, -1};
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, false, false);
    const std::pair<bool, long> result(
        document.IsEiEditable(kEi),
        std::count_if(items.begin(), items.end(), [](const DLPageItem& item) { return item.IsTextFrame(); }));
    document.Close();
    return result;
}

class CheckInShellFaults : public testing::Test {
protected:
    void SetUp() override
    {
        const UIDRef page = Files()->NewDocument(PMString("page70.indd"));
        ASSERT_EQ(kSuccess, Files()->SaveAs(page, fFixture / "page70.indd"));
        ASSERT_EQ(kSuccess, Files()->Close(page));
        ardotest::WriteFile(fFixture / "store.txt",
                            "document|70|1|Page 70.indd|page70.indd\n"
                            "page|700|1|1|70\n"
                            "entity|7001|700|Story\n");
        fServer = std::make_unique<ardopeer::StoreServer>(fFixture.Path(), "shell-faults");
        // Page PDFs with one preset: the check-in uploads the document and
        // a PDF.
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.SetPreference(3, true);
        fSessions.Install(Peer());
        Store().PutPreset(41, {L"Courier Print", 1,
                               "%ArdoHost PDF export settings\nName: from the server\nDescription: Print\n"
                               "BleedMode: 0\nCropMarks: 1\nColourConversion: none\n"});
        Store().SetPagePresets(700, {41});
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        fs::create_directories(fHome.Path());
        Configure(30);
    }

    // The client configuration of the shells started next; a receive
    // time-out of 0 leaves the default.
    void Configure(int receiveTimeout)
    {
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(Peer().Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) + "\nConnectTimeout=5\n" +
                                (receiveTimeout > 0 ? "ReceiveTimeout=" + std::to_string(receiveTimeout) + "\n" : ""));
    }

    // The user's edit of the checked-out page: one text frame more.
    void EditPage()
    {
        DLDocument document;
        ASSERT_TRUE(document.Open(TwUTF8Conv::Wide(PageFile().string()), true));
        IDataBase* db = document.GetUIDRef().GetDataBase();
        InterfacePtr<ISpreadList> spreads(document.GetUIDRef(), IID_ISPREADLIST);
        const UID layer = HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID);
        HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 200, 100), 1, L"The user's edit");
        ASSERT_TRUE(document.SaveIfModified());
        document.Close();
    }

    ardopeer::EditorialPeer& Peer() { return fServer->Peer(); }
    ardopeer::EditorialStore& Store() { return fServer->Store(); }

    // The shell serving with the arguments given first, once its mini
    // server answers. Each shell is killed when it goes: what it did has
    // reached its files and the server by then.
    std::unique_ptr<ardotest::ShellProcess> Shell(std::vector<std::string> arguments, bool windowed = false)
    {
        arguments.push_back("--serve");
        auto shell = std::make_unique<ardotest::ShellProcess>(arguments, fHome.Path(), "C", windowed);
        EXPECT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
            << shell->Output();
        return shell;
    }

    // What ArdoUI wrote to its log.
    std::string UILog() const
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fHome / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    fs::path PageFile() const { return fs::path(fHome.Path()) / "Ardo-LOCAL/ana/Paginas/70/p70(00001).indd"; }

    OxTestDocument fHost;
    ardotest::TempDir fFixture{"shell-faults-fixture"};
    ardotest::TempDir fHome{"shell-faults-home"};
    std::unique_ptr<ardopeer::StoreServer> fServer;
    ardopeer::EditorialSessions fSessions;
    ardopeer::DesktopClientPeer fDesktop;
    const int fMiniPort = ardotest::ClosedLoopbackPort();
};

TEST_F(CheckInShellFaults, AClientKilledBetweenCheckInStepsLeavesItsWorkAndNoLock)
{
    // Checked out by the shell, then edited by the user.
    {
        auto shell = Shell({});
        EXPECT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content").Describe());
    }
    ASSERT_EQ(ReadBack(PageFile()), std::make_pair(true, 0L));
    EditPage();

    using Way = ardopeer::FailureSwitch::Way;
    const struct {
        const char* name;
        int command;
        int occurrence;
        bool checkedIn;  // the server has taken the check-in
    } steps[] = {
        {"after the synchronisation", 53, 1, false},
        {"after the document's upload", 277, 1, false},
        {"after the PDF's upload", 277, 2, false},
        {"after the check-in command", 50, 1, true},
    };
    const std::string file = PageFile().string();
    auto shell = Shell({"--open", file});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Peer().SetFailure({step.command, step.occurrence, {}, Way::kHold, 0, {}, true});
        auto answer = std::async(std::launch::async, [&] {
            return ardopeer::SendMiniCommand(fMiniPort, "checkin page=700 layout content", 120);
        });
        ASSERT_TRUE(Peer().WaitForFailure(120000)) << shell->Output();
        shell.reset();  // killed
        Peer().ReleaseHeld();
        EXPECT_FALSE(answer.get().sent);
        EXPECT_EQ(step.checkedIn ? 2 : 1, Store().DocumentVersion(kDocument));
        // The page file as the user left it.
        EXPECT_EQ(ReadBack(PageFile()), std::make_pair(true, 1L));
        // The next start unlocks what the killed run left locked.
        shell = Shell({"--open", file});
        EXPECT_FALSE(Store().DocumentLocked(kDocument));
    }
    // The server's version is the user's, without the check-out.
    EXPECT_EQ(ReadBack(Store().DocumentFile(kDocument)), std::make_pair(false, 1L));
}

// A check-out whose download or open fails gives back what it could not
// open; a check-in refused at a step leaves the document as it was.
TEST_F(CheckInShellFaults, FailedOrdersAnswerTheirErrorAndLeaveNothingHeld)
{
    using Way = ardopeer::FailureSwitch::Way;
    auto shell = Shell({});
    Peer().SetFailure({49, 1, {}, Way::kRefuse, 15, L"Gone"});
    EXPECT_EQ(15, ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content").errorCode);
    // The order's warning is ArdoUI's message, which its start-up installed
    // for the orders.
    EXPECT_TRUE(Eventually([&] { return UILog().find("Message \"Ardo\": Error downloading document") != std::string::npos; }))
        << UILog();
    EXPECT_EQ(0, Store().DocumentHolder(kDocument));
    EXPECT_FALSE(fs::exists(PageFile()));

    EXPECT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content").Describe());
    for (const int command : {53, 277, 50}) {
        SCOPED_TRACE(command);
        Peer().SetFailure({command, 1, {}, Way::kRefuse, 77, L"busy"});
        // A refused check-in call has shown its error already: it answers 36.
        EXPECT_EQ(command == 50 ? 36 : 77,
                  ardopeer::SendMiniCommand(fMiniPort, "checkin page=700 layout content").errorCode);
        EXPECT_FALSE(Store().DocumentLocked(kDocument));
        EXPECT_EQ(kUserId, Store().DocumentHolder(kDocument));
        EXPECT_EQ(1, Store().DocumentVersion(kDocument));
    }
    Peer().ClearFailure();
    EXPECT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkin page=700 layout content").Describe());
    EXPECT_EQ(2, Store().DocumentVersion(kDocument));
}

// A server that stops answering in the middle of an order: the client gives
// up once its receive time-out passes without a byte (a short one here; the
// default, 600 s, is the server limits test's), the desktop client's request
// is answered with an error, and nothing is left held: a check-out whose
// download never comes keeps no check-out, a check-in whose last command is
// never answered unlocks the document and keeps the page file with the
// user's edit and its check-out. Ctrl-C during such a wait cuts it: the
// order ends the same way and the shell exits with status 0 at once.
TEST_F(CheckInShellFaults, ASilentServerIsGivenUpAndCtrlCEndsTheWait)
{
    using Way = ardopeer::FailureSwitch::Way;
    using Clock = std::chrono::steady_clock;
    Configure(3);
    {
        auto shell = Shell({});
        Peer().SetFailure({49, 1, {}, Way::kHold});
        const auto begin = Clock::now();
        const auto answer = ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content");
        EXPECT_LT(Clock::now() - begin, 90s) << shell->Output();
        EXPECT_TRUE(answer.sent && answer.hasError) << answer.Describe();
        Peer().ReleaseHeld();
        Peer().ClearFailure();
        EXPECT_EQ(0, Store().DocumentHolder(kDocument));
        EXPECT_FALSE(fs::exists(PageFile()));

        EXPECT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content").Describe());
    }
    EditPage();
    const std::string file = PageFile().string();
    {
        auto shell = Shell({"--open", file});
        Peer().SetFailure({50, 1, {}, Way::kHold});
        const auto begin = Clock::now();
        const auto answer = ardopeer::SendMiniCommand(fMiniPort, "checkin page=700 layout content");
        EXPECT_LT(Clock::now() - begin, 90s) << shell->Output();
        EXPECT_EQ(36, answer.errorCode) << answer.Describe();
        EXPECT_FALSE(Store().DocumentLocked(kDocument));
        EXPECT_EQ(1, Store().DocumentVersion(kDocument));
        Peer().ReleaseHeld();
    }
    EXPECT_EQ(ReadBack(PageFile()), std::make_pair(true, 1L));

    // With the default time-out, Ctrl-C is what ends the wait.
    Configure(0);
    auto shell = Shell({"--open", file});
    auto answer = std::async(std::launch::async, [&] {
        return ardopeer::SendMiniCommand(fMiniPort, "checkin page=700 layout content", 120);
    });
    ASSERT_TRUE(Peer().WaitForFailure(120000)) << shell->Output();
    const auto interrupted = Clock::now();
    shell->Interrupt();
    const auto interruptedAnswer = answer.get();
    EXPECT_EQ(36, interruptedAnswer.errorCode) << interruptedAnswer.Describe() << shell->Output();
    EXPECT_EQ(0, shell->WaitWithin(60s)) << shell->Output();
    const auto took = Clock::now() - interrupted;
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    Peer().ReleaseHeld();
    Peer().ClearFailure();
    EXPECT_FALSE(Store().DocumentLocked(kDocument));
    EXPECT_EQ(1, Store().DocumentVersion(kDocument));
    EXPECT_EQ(ReadBack(PageFile()), std::make_pair(true, 1L));
}

// Input typed while an order holds the windowed shell in a long wait for
// the server (a download that answers late, and well) is taken once the
// wait ends, not lost.
TEST_F(CheckInShellFaults, InputTypedDuringAWaitForTheServerRunsOnceItEnds)
{
    Configure(0);
    ardotest::ShellInput input{(fs::path(fHome.Path()) / "input").string()};
    ASSERT_TRUE(input.IsOpen());
    auto shell = Shell({"--windowed", "--input", input.Path()}, true);
    // The shell reads its input once its windows are open.
    ASSERT_TRUE(Eventually([&] { return shell->Output().find("ardo-host: windows open") != std::string::npos; }))
        << shell->Output();
    const ardopeer::CommandHandler download = Peer().GetHandler(49);
    ASSERT_TRUE(download);
    // The download answers once the test lets it (or the test ends).
    struct Gate {
        std::promise<void> asked, release;
        std::once_flag first, let;
    };
    const auto gate = std::make_shared<Gate>();
    const std::shared_future<void> released = gate->release.get_future().share();
    std::future<void> held = gate->asked.get_future();
    Peer().SetHandler(49, [gate, released, download](const ardopeer::RecordedRequest& request) {
        std::call_once(gate->first, [&] { gate->asked.set_value(); });
        released.wait();
        return download(request);
    });
    const auto letGo = [gate] { std::call_once(gate->let, [&] { gate->release.set_value(); }); };
    auto answer = std::async(std::launch::async, [&] {
        return ardopeer::SendMiniCommand(fMiniPort, "checkout pages=700 layout content", 120);
    });
    // Let go before the answer is waited for, whichever way the test ends.
    struct AtEnd {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } atEnd{letGo};
    ASSERT_EQ(held.wait_for(120s), std::future_status::ready) << shell->Output();
    ASSERT_TRUE(input.Say("menu-states Ardo"));
    ASSERT_TRUE(Eventually([&] { return input.Drained(); })) << shell->Output();
    letGo();
    EXPECT_EQ("ok", answer.get().Describe()) << shell->Output();
    Peer().SetHandler(49, download);
    EXPECT_TRUE(Eventually([&] { return shell->Output().find("menu states end: Ardo") != std::string::npos; }))
        << shell->Output();
    ASSERT_TRUE(input.Say("quit"));
    EXPECT_EQ(0, shell->WaitWithin(60s)) << shell->Output();
}

}  // namespace
