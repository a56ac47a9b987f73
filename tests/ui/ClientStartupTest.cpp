// ArdoUI in client mode, through the host shell with both plug-ins: the
// stand-in desktop client gives the session, the stand-in editorial server
// logs the user in, and the desktop client then drives the InDesign client
// through the mini server, whose orders the idle task runs; and the round
// trip of scripts/run.sh: a page of the demo publication checked out,
// edited through the shell, checked in, and checked out by a second user's
// client.

#include "DemoPublication.h"
#include "DemoRoundTrip.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "ShellProcess.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <regex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kUserId = 31;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A socket listening on a free loopback port (closed with the object).
class Listener {
public:
    Listener()
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fSocket, 1);
        socklen_t length = sizeof(address);
        getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fSocket); }
    int Port() const { return fPort; }

private:
    int fSocket = -1;
    int fPort = 0;
};

using ardotest::Eventually;

class ClientStartup : public testing::Test {
protected:
    void SetUp() override
    {
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
    }

    // The shell's configuration: the mini server's port, the server (the
    // fixture's peer unless another is given) and the desktop client.
    void Configure(int miniPort, int serverPort = 0)
    {
        fs::create_directories(fHome.Path());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(serverPort != 0 ? serverPort : fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(miniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
    }

    std::string Repository(const std::string& sub) const { return fHome / ("Ardo-LOCAL/ana/" + sub); }

    ardotest::TempDir fPeerDir{"client-peer"};
    ardotest::TempDir fHome{"client-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
};

// The processor time (user and system) a process has used so far, from
// /proc; negative when it cannot be read.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t end = line.rfind(')');  // the command name may hold spaces
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        else if (i == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A shell that serves with nothing to do (idle tasks installed, the mini
// server listening, the notification connection kept) costs next to no
// processor time, measured over five seconds.
TEST_F(ClientStartup, AnIdleServingShellCostsNextToNoProcessorTime)
{
    const int miniPort = ardotest::ClosedLoopbackPort();
    Configure(miniPort);
    // What an earlier session left in the read-only and temporary folders
    // goes at start-up; the folders stay.
    for (const char* left : {"SoloLectura/500/p500(00001).indd", "Temp/newdoc-1.indd"}) {
        fs::create_directories(fs::path(Repository(left)).parent_path());
        ardotest::WriteFile(Repository(left), "left over");
    }
    ardotest::ShellProcess shell({"--new", "Week 12", "--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; })) << shell.Output();
    EXPECT_TRUE(fs::is_empty(Repository("SoloLectura")));
    EXPECT_TRUE(fs::is_directory(Repository("Temp")));
    EXPECT_FALSE(fs::exists(Repository("Temp/newdoc-1.indd")));
    ASSERT_TRUE(Eventually([&] { return fPeer.NotificationSessions().size() == 1; })) << shell.Output();
    const auto start = std::chrono::steady_clock::now();
    const double used = ProcessorSeconds(shell.Pid());
    ASSERT_GE(used, 0);
    std::this_thread::sleep_for(5s);  // the measured period, not a wait for an event
    const double share = (ProcessorSeconds(shell.Pid()) - used) /
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The product stays under 2%; the sanitizer build on a loaded runner
    // costs a few times that (1.5 to 3% measured), where the loop took a
    // whole core before.
    EXPECT_LT(share, 0.05);
    shell.Interrupt();
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
}

// A page checked out, a check-in the server refuses, then the shell's
// shutdown, twenty times over: the refusal, already shown by the server
// call, answers 36 without text, and no shutdown reads freed memory.
TEST_F(ClientStartup, ARefusedCheckInAndTheShutdownAfterItReadNoFreedMemory)
{
    // The store: one page document, made by the shell itself, with one entity.
    ardotest::TempDir fixture{"refused-checkin-store"};
    {
        ardotest::ShellProcess maker({"--new", "Page", "--save-as", fixture / "page-500.indd"}, fHome.Path(), "C",
                                     false);
        ASSERT_EQ(0, maker.Wait()) << maker.Output();
    }
    ardotest::WriteFile(fixture / "store.txt", "publication|1|Daily Courier\nissue|10|1|Monday edition\n"
                                               "document|500|1|Courier-p1.indd|page-500.indd\n"
                                               "page|100|10|1|500\nentity|600|100|Lead story\n");
    for (int run = 0; run < 20 && !HasFailure(); ++run) {
        SCOPED_TRACE(run);
        ardopeer::StoreServer server(fixture.Path(), "refused-checkin");
        fSessions.Install(server.Peer());
        const int miniPort = ardotest::ClosedLoopbackPort();
        Configure(miniPort, server.Peer().Port());
        ardotest::ShellProcess shell({"--serve"}, fHome.Path(), "C", false);
        ASSERT_TRUE(shell.Running());
        ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; }))
            << shell.Output();
        EXPECT_EQ("ok", ardopeer::SendMiniCommand(miniPort, "checkout pages=100 layout content").Describe());
        server.Peer().SetReply(50, ardopeer::Refuse(50, 61, L"Document is locked by another user"));
        const auto checkIn = ardopeer::SendMiniCommand(miniPort, "checkin page=100 layout content");
        EXPECT_EQ(36, checkIn.errorCode) << checkIn.Describe();
        EXPECT_EQ(L"", checkIn.errorText);
        shell.Interrupt();
        EXPECT_EQ(0, shell.Wait()) << shell.Output();
        const std::string output = shell.Output();
        EXPECT_EQ(std::string::npos, output.find("AddressSanitizer")) << output;
        EXPECT_NE(std::string::npos, output.find("ardo-host: shut down")) << output;
    }
}

TEST_F(ClientStartup, TheMiniServerAnswersThroughTheIdleTaskUntilShutdownAfterTheWorkFoldersAreEmptied)
{
    const int miniPort = ardotest::ClosedLoopbackPort();
    Configure(miniPort);
    ardotest::ShellProcess shell({"--new", "Week 12", "--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; })) << shell.Output();

    EXPECT_EQ("document \"Week 12\", 1 pages", ardopeer::SendMiniCommand(miniPort, "info").Describe());
    EXPECT_EQ("ok", ardopeer::SendMiniCommand(miniPort, "book \"Week 12\" 70:1").Describe());
    EXPECT_TRUE(fs::exists(Repository("Temp/Week 12.indb")));
    EXPECT_EQ("ok", ardopeer::SendMiniCommand(miniPort, "close-session").Describe());

    shell.Interrupt();
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
    const std::string output = shell.Output();
    EXPECT_NE(std::string::npos, output.find("ardo-host: shut down")) << output;
    EXPECT_EQ(std::string::npos, output.find("alert:")) << output;
    // The mini server went with the shell's shutdown.
    EXPECT_FALSE(ardopeer::SendMiniCommand(miniPort, "ready", 5).sent);
}

TEST_F(ClientStartup, AMiniServerThatCannotListenShowsOneAlertAndStartupGoesOn)
{
    Listener taken;
    Configure(taken.Port());
    ardotest::ShellProcess shell({"--new", "Page", "--idle-passes", "3"}, fHome.Path(), "C", false);
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
    const std::string output = shell.Output();
    EXPECT_EQ(1u, Occurrences(output, "alert:")) << output;
    EXPECT_EQ(1u, Occurrences(output, "Error initializing client comunications.\n")) << output;
    EXPECT_EQ(1u, Occurrences(output, "\nArdo will not be available.\nPlease close InDesign and try again.")) << output;
    EXPECT_NE(std::string::npos, output.find("ardo-host: shut down")) << output;
}

}  // namespace

namespace {

constexpr int kDemoUser = 1001;
constexpr int kReader = 1002;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The run's set-up: the stand-in server with the demo publication in its
// store and two users, each with a desktop client and a shell of its own.
class DemoPublicationRun : public testing::Test {
protected:
    void SetUp() override
    {
        fFacts = ardodemo::MakeDemoPublication(fDir / "publication");
        fStore = std::make_unique<ardopeer::EditorialStore>(fDir / "publication", fDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(fDir / "publication");
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kDemoUser, L"demo", L"demo", L"Demo User"));
        fSessions.AddUser(ardopeer::PeerUser(kReader, L"reader", L"reader", L"Second User"));
        fSessions.SetPreference(3, true);  // page PDFs with the check-in
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
    }

    // A user's desktop client and the client configuration of its shell.
    ardodemo::DemoClient Client(const std::string& user, int userId, ardopeer::DesktopClientPeer& desktop)
    {
        desktop.SetSession({700 + userId % 100, userId, TwUTF8Conv::Wide(user), 1});
        EXPECT_TRUE(desktop.Start());
        ardodemo::DemoClient client;
        client.user = user;
        client.miniPort = ardotest::ClosedLoopbackPort();
        client.home = fDir / user;
        client.requests = client.home / "shell-requests";
        client.answers = client.home / "shell-answers";
        fs::create_directories(client.home);
        ardotest::WriteFile(client.home / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(client.miniPort) +
                                "\nLocalPort2=" + std::to_string(desktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=60\n");
        return client;
    }

    static std::vector<std::string> ShellArguments(const ardodemo::DemoClient& client)
    {
        return {"--serve", "--requests", client.requests, "--answers", client.answers};
    }

    ardotest::TempDir fDir{"demo-run"};
    ardodemo::DemoFacts fFacts;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    ardopeer::DesktopClientPeer fFirstDesktop;
    ardopeer::DesktopClientPeer fSecondDesktop;
};

TEST_F(DemoPublicationRun, AnEditCheckedInThroughTheShellReachesTheStoreAndTheSecondUser)
{
    ardodemo::DemoRun run;
    run.publication = fDir / "publication";
    run.store = fDir / "store";
    run.first = Client("demo", kDemoUser, fFirstDesktop);
    run.second = Client("reader", kReader, fSecondDesktop);
    std::vector<std::string> lines;
    run.say = [&lines](const std::string& line) { lines.push_back(line); };
    ardotest::ShellProcess first(ShellArguments(run.first), run.first.home, "C", false);
    ardotest::ShellProcess second(ShellArguments(run.second), run.second.home, "C", false);
    ASSERT_TRUE(first.Running() && second.Running());

    const ardodemo::DemoOutcome outcome = ardodemo::RunDemoRoundTrip(run);
    EXPECT_TRUE(outcome.ok) << outcome.failure << "\n" << first.Output() << "\n" << second.Output();
    EXPECT_EQ(6u, lines.size());  // two logins, check-out, edit, check-in, second check-out

    // The store: version 2 is the edited page, with its PDFs; version 1 as
    // it was; the second user holds the page now.
    EXPECT_EQ(2, fStore->DocumentVersion(fFacts.document));
    const std::string version1 = fStore->DocumentFile(fFacts.document, 1).string();
    const std::string version2 = fStore->DocumentFile(fFacts.document, 2).string();
    EXPECT_NE(FileBytes(version1), FileBytes(version2));
    EXPECT_FALSE(outcome.editedText.empty());
    EXPECT_TRUE(ardodemo::FileHoldsText(version2, outcome.editedText));
    EXPECT_FALSE(ardodemo::FileHoldsText(version1, outcome.editedText));
    EXPECT_TRUE(ardodemo::FileHoldsText(version1, fFacts.bodyText));
    EXPECT_EQ(version2, outcome.version2.string());
    const auto files = fStore->VersionFiles(fFacts.document, 2);
    EXPECT_EQ(2, std::count_if(files.begin(), files.end(), [](const auto& file) { return file.first == "PrevioPDF"; }));
    EXPECT_EQ(kReader, fStore->DocumentHolder(fFacts.document));
    // The entity's content as the check-in described it: the tags' text,
    // as the document's XML writes it (its formatting and line ends are
    // instructions around the text).
    const std::string content = FileBytes(outcome.version2.parent_path() / ("ei-" + std::to_string(fFacts.entity) + ".xml"));
    const std::string text = std::regex_replace(content, std::regex("<\\?[^?]*\\?>"), "");
    EXPECT_NE(std::string::npos, text.find(">" + outcome.editedText + "</P>")) << content;
    EXPECT_NE(std::string::npos, content.find("<?CFONTSIZE ")) << content;

    // The second user's local copy is version 2 and shows the edit.
    EXPECT_EQ(outcome.editedText, outcome.secondText);
    EXPECT_TRUE(ardodemo::FileHoldsText(outcome.secondCopy, outcome.editedText));
    EXPECT_EQ(FileBytes(version2).size(), fs::file_size(outcome.secondCopy));

    for (ardotest::ShellProcess* shell : {&first, &second}) {
        shell->Interrupt();
        EXPECT_EQ(0, shell->Wait()) << shell->Output();
        EXPECT_NE(std::string::npos, shell->Output().find("ardo-host: shut down")) << shell->Output();
    }
}

}  // namespace
