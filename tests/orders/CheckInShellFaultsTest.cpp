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
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(Peer().Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\n");
    }

    ardopeer::EditorialPeer& Peer() { return fServer->Peer(); }
    ardopeer::EditorialStore& Store() { return fServer->Store(); }

    // The shell serving with the arguments given first, once its mini
    // server answers. Each shell is killed when it goes: what it did has
    // reached its files and the server by then.
    std::unique_ptr<ardotest::ShellProcess> Shell(std::vector<std::string> arguments)
    {
        arguments.push_back("--serve");
        auto shell = std::make_unique<ardotest::ShellProcess>(arguments, fHome.Path(), "C", false);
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

}  // namespace
