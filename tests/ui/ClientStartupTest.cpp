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
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

    void Configure(int miniPort)
    {
        fs::create_directories(fHome.Path());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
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

TEST_F(ClientStartup, TheMiniServerAnswersThroughTheIdleTaskUntilShutdown)
{
    const int miniPort = ardotest::ClosedLoopbackPort();
    Configure(miniPort);
    ardotest::ShellProcess shell({"--new", "Week 12", "--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(ardotest::Eventually([&] { return ardopeer::SendMiniCommand(miniPort, "ready", 5).ready; }))
        << shell.Output();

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
