// ArdoUI in client mode, through the host shell with both plug-ins: the
// stand-in desktop client gives the session, the stand-in editorial server
// logs the user in, and the desktop client then drives the InDesign client
// through the mini server, whose orders the idle task runs (the requests
// scripts/run.sh sends).

#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "MiniServerClient.h"
#include "ShellProcess.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// A loopback port that nothing listens on (any more).
int FreePort()
{
    return Listener().Port();
}

// Waits up to 60 s for the condition (a loaded machine is slow to start the
// shell under the sanitizers).
template <class Condition>
bool Eventually(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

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
    const int miniPort = FreePort();
    Configure(miniPort);
    ardotest::ShellProcess shell({"--new", "Week 12", "--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; })) << shell.Output();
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
        const int miniPort = FreePort();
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

TEST_F(ClientStartup, TheMiniServerAnswersThroughTheIdleTaskUntilShutdown)
{
    const int miniPort = FreePort();
    Configure(miniPort);
    ardotest::ShellProcess shell({"--new", "Week 12", "--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; })) << shell.Output();

    EXPECT_EQ("document \"Week 12\", 1 pages", ardopeer::SendMiniCommand(miniPort, "info").Describe());
    // The peer has no store: its empty check-out reply concerns no document.
    EXPECT_EQ("ok", ardopeer::SendMiniCommand(miniPort, "checkout pages=12 layout").Describe());
    // No open document holds page 12: nothing to check in.
    const auto checkIn = ardopeer::SendMiniCommand(miniPort, "checkin page=12 layout");
    EXPECT_EQ(checkIn.errorCode, 38) << checkIn.Describe();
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
