// ArdoModel's start-up and shutdown with the stand-in desktop client and
// editorial server, both on free loopback ports: in this process (the host
// session loads ArdoModel.so; the program's own facades read what the
// plug-in's start-up wrote) and through the host shell as a separate
// process; and the crash report of a fatal signal.

#include "ArdoCrashHandler.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "HostilePeer.h"
#include "HostSession.h"
#include "IArdoCheckinMessage.h"
#include "IArdoKillUserMessage.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The user the desktop client reports as signed in. The one below is known to the server too but
// is never the desktop client's user.
constexpr int kUserId = 31;
constexpr int kOtherUserId = 32;
// Command types as they appear in the requests the server records; CommandCount compares against
// them.
constexpr int kPrivileges = 44;
constexpr int kLogin = 58;
constexpr int kLogout = 59;
// The whole text as the shell prints it. The in-process test cuts off the "ardo-host: alert: "
// prefix, because HostSession keeps the bare message.
const std::string kLoginAlert =
    "ardo-host: alert: Ardo Server login error.\nArdo will not be available.\nPlease close InDesign and try again.";

// Counts matches that do not overlap, as the search resumes behind each match: "alert:" occurs
// twice in "alert:alert:". The part must not be empty, or the search would stay at one position
// for ever.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The threads of this process with that name.
int ThreadsNamed(const std::string& name)
{
    int count = 0;
    // Linux keeps one folder per thread here, with the thread's name in comm. A thread that ends
    // between the listing and the read gives no line and is not counted.
    for (const std::string& task : ardotest::ListFolder("/proc/self/task")) {
        std::ifstream comm("/proc/self/task/" + task + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

using ardotest::Eventually;

using Shell = ardotest::ShellProcess;

// Sets up both peers before the model starts. Configure writes their ports into the client
// configuration; the model then asks fDesktop who is signed in and logs that user in at fPeer,
// whose users and open sessions live in fSessions. The tests judge the outcome from the requests,
// sessions, logs and alerts left behind.
class StartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        fSessions.AddUser(ardopeer::PeerUser(kOtherUserId, L"luis", L"other", L"Luis Vega"));
        // Gives the user privilege 52 under key 0, which the accepted login later looks up with
        // HasPrivilege(52, 0, 0).
        fSessions.SetPrivileges(kUserId, {{0, {{52, 1}}}}, {});
        fSessions.SetPreference(22, std::wstring(L"http://%ArdoHOST%/export"));
        // Port 0 lets the system pick a free port, so the configuration can be written only after
        // the server has started.
        ASSERT_TRUE(StartPeer(0));
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
    }

    // Also used to bring the server back on a given port. The new peer gets the same fSessions, so
    // users and open sessions outlive the old one, while its record of requests starts afresh.
    bool StartPeer(int port)
    {
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide(fPeerDir.Path()));
        fSessions.Install(*fPeer);
        // A client may keep a notification connection only for a session that is open in fSessions
        // at that moment.
        fPeer->SetClientConnectCheck([this](int session) { return fSessions.GetSessions().count(session) != 0; });
        return fPeer->Start(port);
    }

    // The client configuration in `home`: the stand-in server and the
    // desktop client's port.
    void Configure(const std::string& home, int desktopPort, bool engineMode = false, const std::string& extra = "")
    {
        boost::filesystem::create_directories(home);
        // The extra text lands inside the [HOST] section, ahead of any engine section, so it must
        // be made of whole lines that end in a line break.
        std::string text = "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                           "\nLocalPort1=0\nLocalPort2=" + std::to_string(desktopPort) +
                           "\nConnectTimeout=5\nReceiveTimeout=20\n" +
                           extra;
        // The engine user is not among the users added in SetUp, so the server refuses each of its
        // logins.
        if (engineMode)
            text += "[ArdoENGINE]\nEngineMode=true\nHost=127.0.0.1\nPort=0\nUsername=engine\nPassword=wrong\n";
        ardotest::WriteFile(home + "/ArdoClient.cfg", text);
    }

    // Requests that carry no command are skipped. Only the current fPeer is asked, so after a
    // restart the count covers the new server alone.
    size_t CommandCount(int code) const
    {
        size_t count = 0;
        for (const auto& request : fPeer->Requests())
            count += request.command && request.command->mCommandType == code ? 1 : 0;
        return count;
    }

    // Returns the first log whose name starts with the plug-in's prefix, or an empty text when
    // there is none, in which case a count of its lines gives 0.
    std::string ModelLog(const std::string& home) const
    {
        for (const std::string& name : ardotest::ListFolder(home + "/ArdoLogs"))
            if (name.rfind("ArdoIDModelPlugin", 0) == 0)
                return ardotest::ReadFile(home + "/ArdoLogs/" + name);
        return std::string();
    }

    // The session's interface, from the plug-in loaded in this process.
    template <class Interface>
    InterfacePtr<Interface> Query()
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return InterfacePtr<Interface>(workspace, Interface::kDefaultIID);
    }

    ardotest::TempDir fPeerDir{"startup-peer"};
    // Declared before fPeer and so destroyed after it, because the server's handlers and
    // connection check refer to it until the server is gone.
    ardopeer::EditorialSessions fSessions;
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    ardopeer::DesktopClientPeer fDesktop;
};

// In this process -----------------------------------------------------------------------

class InProcessStartup : public StartupTest {
protected:
    // The order matters: the plug-in is loaded, its start-up runs the login, and only then does
    // this program's own ArdoLoginData connect to what the start-up wrote. A failed assertion
    // leaves only this helper and not the calling test.
    void Load()
    {
        std::string error;
        ASSERT_TRUE(fHost.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
        fHost.Startup();
        ArdoLoginData::GetInstance().Connect();
    }
    // This program's facades let go of the plug-in's objects first.
    void Unload()
    {
        ArdoPrivileges::GetInstance().Disconnect();
        ArdoLoginData::GetInstance().Disconnect();
        fHost.Shutdown();
    }
    // Tests that check the shutdown have already called Unload, so each of its steps has to bear
    // being run twice.
    void TearDown() override { Unload(); }
    void ExpectNoSession();

    HostSession fHost;
};

TEST_F(InProcessStartup, AcceptedLoginOpensTheSessionAndShutdownLogsOutLeavingNoThread)
{
    // The configuration must be on disk before Load, since the start-up reads it.
    Configure(TwGetUserProfileFolder(), fDesktop.Port());
    Load();
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    EXPECT_FALSE(login.GetServerPref22());  // logged in
    EXPECT_EQ(kUserId, login.GetUserId());
    EXPECT_EQ(L"ana", login.GetUserName());
    EXPECT_EQ(2, login.GetClientType());
    EXPECT_TRUE(login.GetServerPref20());
    EXPECT_EQ(L"http://127.0.0.1/export", login.GetServerPref56());
    const int session = login.GetSessionId();
    EXPECT_NE(0, session);
    EXPECT_EQ(1, fDesktop.RequestCount());
    EXPECT_TRUE(fHost.GetAlerts().empty());

    EXPECT_EQ(1u, CommandCount(kPrivileges));
    EXPECT_TRUE(ArdoPrivileges::GetInstance().HasPrivilege(52, 0, 0));
    // The notification connection is registered under the session number the login returned, and
    // there is just one.
    EXPECT_EQ(std::vector<int>{session}, fPeer->NotificationSessions());
    EXPECT_EQ(1, ThreadsNamed("ardo-engine"));
    // The notification thread comes up in its own time, so its count is awaited, while the engine
    // thread is there once the start-up returns.
    EXPECT_TRUE(ardotest::Eventually([] { return ThreadsNamed("ardo-notify") == 1; }));

    // The server's requests reach the plug-in over the kept connection.
    EXPECT_EQ(1, fPeer->NotifyTestConnection(session).value);
    EXPECT_EQ(0, fPeer->NotifyMessageCheckin(session, 42).status);
    ArdoCheckinMessageData message;
    // Taking a message removes it: the first call yields document 42 and the second finds nothing.
    ASSERT_TRUE(Query<IArdoCheckinMessage>()->TakeMessage(message));
    EXPECT_EQ(42, message.GetDocumentId());
    EXPECT_FALSE(Query<IArdoCheckinMessage>()->TakeMessage(message));

    // Called here and not left to TearDown, so that the logout and the end of the threads can
    // still be checked.
    Unload();
    EXPECT_EQ(1u, CommandCount(kLogout));
    EXPECT_TRUE(fSessions.GetSessions().empty());
    EXPECT_EQ(0, ThreadsNamed("ardo-engine"));
    EXPECT_EQ(0, ThreadsNamed("ardo-notify"));
    EXPECT_EQ(1u, CommandCount(kPrivileges));
}

TEST_F(InProcessStartup, RefusedLoginShowsOneAlertAndStopsTheEngineThread)
{
    fDesktop.SetSession({900, 77, L"nobody", 1});  // a user the server does not know
    Configure(TwGetUserProfileFolder(), fDesktop.Port());
    Load();
    // One refused login must give one alert, of the kind shown at start-up, and not one for each
    // attempt.
    ASSERT_EQ(1u, fHost.GetAlerts().size());
    EXPECT_EQ(HostSession::AlertKind::kStartupModal, fHost.GetAlerts()[0].kind);
    EXPECT_EQ(kLoginAlert.substr(std::strlen("ardo-host: alert: ")), fHost.GetAlerts()[0].text);
    EXPECT_TRUE(ArdoLoginData::GetInstance().GetServerPref22());
    EXPECT_EQ(0, ThreadsNamed("ardo-engine"));
    EXPECT_EQ(0, ThreadsNamed("ardo-notify"));
    // After a refusal the start-up goes no further: no privileges are asked for and no
    // notification connection is opened.
    EXPECT_EQ(0u, CommandCount(kPrivileges));
    EXPECT_TRUE(fPeer->NotificationSessions().empty());
    EXPECT_EQ(1u, Occurrences(ardotest::ReadFile(TwGetUserProfileFolder() + "/ArdoLogs/" +
                                                 ardotest::ListFolder(TwGetUserProfileFolder() + "/ArdoLogs").front()),
                              "SCLogin error"));
}

// No session, nothing shown, nothing logged but the plug-in's first line.
void InProcessStartup::ExpectNoSession()
{
    Load();
    EXPECT_TRUE(ArdoLoginData::GetInstance().GetServerPref22());
    EXPECT_EQ(0, ArdoLoginData::GetInstance().GetSessionId());
    EXPECT_TRUE(fHost.GetAlerts().empty());
    // Without a signed-in user the model does not contact the server at all, so not even a refused
    // login shows up.
    EXPECT_TRUE(fPeer->Requests().empty());
    EXPECT_EQ(0, ThreadsNamed("ardo-engine"));
    EXPECT_EQ(0, ThreadsNamed("ardo-notify"));
    Unload();
    // Read after Unload, so a line written during the shutdown would be counted too. One line
    // break means one record.
    const std::string log = ModelLog(TwGetUserProfileFolder());
    EXPECT_EQ(1u, Occurrences(log, "\n")) << log;
}

TEST_F(InProcessStartup, WithoutDesktopClientTheModelStaysWithoutSession)
{
    Configure(TwGetUserProfileFolder(), ardotest::ClosedLoopbackPort());
    ExpectNoSession();
}

TEST_F(InProcessStartup, DesktopClientWithoutSessionLeavesTheModelWithoutSession)
{
    fDesktop.SetRefuse(true);
    Configure(TwGetUserProfileFolder(), fDesktop.Port());
    ExpectNoSession();
    // Shows that the desktop client was asked and refused, which the other checks cannot tell from
    // not having been asked.
    EXPECT_EQ(1, fDesktop.RequestCount());
}

// A desktop client that names no user (an id below 1) has no session.
TEST_F(InProcessStartup, NegativeDesktopUserIdIsNoSession)
{
    fDesktop.SetSession({900, -5, L"ana", 1});
    Configure(TwGetUserProfileFolder(), fDesktop.Port());
    ExpectNoSession();
    EXPECT_EQ(1, fDesktop.RequestCount());
}

TEST_F(InProcessStartup, DesktopUserIdZeroIsNoSession)
{
    fDesktop.SetSession({900, 0, L"", 1});
    Configure(TwGetUserProfileFolder(), fDesktop.Port());
    ExpectNoSession();
}

TEST_F(InProcessStartup, EngineModeStartsTheConnectionWhateverTheLoginAnswered)
{
    Configure(TwGetUserProfileFolder(), fDesktop.Port(), true);
    Load();
    EXPECT_TRUE(fHost.GetAlerts().empty());
    // The desktop client is running and has a user, yet engine mode does not ask it: the login
    // comes from the configured engine user.
    EXPECT_EQ(0, fDesktop.RequestCount());
    EXPECT_EQ(1, ThreadsNamed("ardo-engine"));
    EXPECT_TRUE(ardotest::Eventually([] { return ThreadsNamed("ardo-notify") == 1; }));
    // Logins by the configured engine user, kind 4, refused and retried.
    EXPECT_TRUE(ardotest::Eventually([this] { return CommandCount(kLogin) >= 2; }));
    const auto requests = fPeer->Requests();
    // Checked with an assertion that ends the test, because the next lines go through the command
    // pointer.
    ASSERT_TRUE(requests.front().command);
    EXPECT_EQ(4, requests.front().command->mParams->GetInt(0));
    EXPECT_EQ(L"engine", requests.front().command->mParams->GetString(2));
    EXPECT_TRUE(ArdoLoginData::GetInstance().GetServerPref22());
    Unload();
    EXPECT_EQ(0, ThreadsNamed("ardo-engine"));
    EXPECT_EQ(0, ThreadsNamed("ardo-notify"));
    const std::string log = ModelLog(TwGetUserProfileFolder());
    EXPECT_NE(std::string::npos, log.find("Initializing Ardo Engine"));
    EXPECT_NE(std::string::npos, log.find("Stopping Ardo Engine"));
    // At least two logins were refused, but the repeated error is logged once.
    EXPECT_EQ(1u, Occurrences(log, "SCLogin error"));
    // The configured engine password is "wrong", so this makes sure that it does not reach the
    // log.
    EXPECT_EQ(std::string::npos, log.find("wrong"));
}

// Through the host shell -----------------------------------------------------------------

TEST_F(StartupTest, ShellLogsInServesTheServersRequestsAndShutsDownOnInterrupt)
{
    ardotest::TempDir home("shell-home");
    Configure(home.Path(), fDesktop.Port());
    Shell shell({"--serve"}, home.Path());
    ASSERT_TRUE(shell.Running());
    // The shell prints this line once its start-up is over, so the notification session can be
    // read right after it without another wait.
    ASSERT_TRUE(ardotest::Eventually(
        [&] { return shell.Output().find("serving until interrupted") != std::string::npos; }))
        << shell.Output();
    ASSERT_FALSE(fPeer->NotificationSessions().empty()) << shell.Output();
    const int session = fPeer->NotificationSessions().front();

    ardopeer::NotifyResult test = fPeer->NotifyTestConnection(session);
    EXPECT_EQ(0, test.status) << test.fault;
    EXPECT_EQ(1, test.value);
    EXPECT_EQ(0, fPeer->NotifyMessageCheckin(session, 42).status);
    // The session belongs to user 31, so a request to end user 32 is turned down and the
    // connection stays usable.
    ardopeer::NotifyResult other = fPeer->NotifyKillUser(session, kOtherUserId);
    EXPECT_NE(0, other.status);
    EXPECT_EQ(1, fPeer->NotifyTestConnection(session).value);  // still up
    EXPECT_EQ(1u, CommandCount(kPrivileges));
    EXPECT_EQ(1u, CommandCount(kLogin));

    shell.Interrupt();
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
    const std::string output = shell.Output();
    EXPECT_NE(std::string::npos, output.find("ardo-host: interrupted, shutting down")) << output;
    EXPECT_NE(std::string::npos, output.find("ardo-host: shut down")) << output;
    EXPECT_EQ(std::string::npos, output.find("alert:")) << output;
    // The interruption leads to an orderly end: one logout reaches the server and no session stays
    // open there.
    EXPECT_EQ(1u, CommandCount(kLogout));
    EXPECT_TRUE(fSessions.GetSessions().empty());
}

TEST_F(StartupTest, ShellWithRefusedLoginShowsOneAlertInTheHostsLanguage)
{
    fDesktop.SetSession({900, 77, L"nobody", 1});
    // Pairs of a locale for the shell process and the alert expected under it. The accented
    // letters are written as escapes, so the source file's encoding does not matter.
    const std::vector<std::pair<std::string, std::string>> languages{
        {"C", kLoginAlert},
        {"es_ES.UTF-8", "ardo-host: alert: Error al iniciar la sesi\u00f3n en el servidor Ardo.\nArdo no estar\u00e1 "
                        "disponible.\nCierre InDesign e int\u00e9ntelo de nuevo."}};
    for (const auto& [language, alert] : languages) {
        ardotest::TempDir home("shell-home");
        Configure(home.Path(), fDesktop.Port());
        // With an idle time the shell ends by itself, so Wait needs no interruption first.
        Shell shell({"--idle-ms", "200"}, home.Path(), language);
        EXPECT_EQ(0, shell.Wait()) << shell.Output();
        const std::string output = shell.Output();
        // The short text rules out a second alert in any wording, and the full text below proves
        // the language of the one shown.
        EXPECT_EQ(1u, Occurrences(output, "alert:")) << output;
        EXPECT_EQ(1u, Occurrences(output, alert)) << output;
    }
    EXPECT_TRUE(fPeer->NotificationSessions().empty());
}

TEST_F(StartupTest, ShellWithoutDesktopClientIsSilentAndNotLoggedIn)
{
    ardotest::TempDir home("shell-home");
    Configure(home.Path(), ardotest::ClosedLoopbackPort());
    Shell shell({"--idle-ms", "300"}, home.Path());
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
    EXPECT_EQ(std::string::npos, shell.Output().find("alert:")) << shell.Output();
    EXPECT_TRUE(fPeer->Requests().empty());
    EXPECT_EQ(1u, Occurrences(ModelLog(home.Path()), "\n"));
}

TEST_F(StartupTest, ShellReconnectsWhenTheServerComesBack)
{
    ardotest::TempDir home("shell-home");
    Configure(home.Path(), fDesktop.Port());
    Shell shell({"--serve"}, home.Path());
    ASSERT_TRUE(ardotest::Eventually(
        [&] { return shell.Output().find("serving until interrupted") != std::string::npos; }))
        << shell.Output();
    // Kept before the server goes away, because the running shell knows only this port and the new
    // server has to listen on it again.
    const int port = fPeer->Port();

    fPeer.reset();  // the server goes away, its connections with it
    std::this_thread::sleep_for(500ms);  // several failed logins
    ASSERT_TRUE(StartPeer(port));
    ASSERT_TRUE(ardotest::Eventually([this] { return !fPeer->NotificationSessions().empty(); })) << shell.Output();
    const int session = fPeer->NotificationSessions().front();
    EXPECT_EQ(1, fPeer->NotifyTestConnection(session).value);

    shell.Interrupt();
    EXPECT_EQ(0, shell.Wait()) << shell.Output();
    const std::string log = ModelLog(home.Path());
    // Several attempts fail during the outage, yet the broken connection and the refused login are
    // each logged once.
    EXPECT_EQ(1u, Occurrences(log, "Error en SCli_serve: ")) << log;
    EXPECT_EQ(1u, Occurrences(log, "SCLogin error")) << log;
    // The connection's records come at most once a minute each: the new
    // connection after the reconnect is held back.
    EXPECT_EQ(1u, Occurrences(log, "New connection on port ")) << log;
    // Counted at the new server, so the logout shows that the session in use at the end was opened
    // after the reconnect.
    EXPECT_EQ(1u, CommandCount(kLogout));
}

// A desktop client that trickles its answer (ten gigabytes announced, a
// byte at a time) holds the start-up; an interruption ends the call and the
// shell shuts down at once, long before the start-up limit.
TEST_F(StartupTest, ShellInterruptedWhileTheDesktopClientTricklesEndsWithinSeconds)
{
    ardopeer::HostilePeer desktop([](ardopeer::HostileConnection& connection) {
        connection.ReceiveMessage();
        // The length is 10 x 1024 x 1024 x 1024 bytes, so at one byte at a time the answer cannot
        // be complete within the test.
        connection.Send(ardopeer::HostilePeer::AnswerHead("Content-Length: 10737418240\r\n"));
        connection.Drip(' ', 200);
    });
    ASSERT_TRUE(desktop.Start());
    ardotest::TempDir home("shell-home");
    // With a start-up limit of 120 seconds, an end within 60 can come only from the interruption
    // and not from the limit.
    Configure(home.Path(), desktop.Port(), false, "StartupTimeout=120\n");
    Shell shell({"--serve"}, home.Path());
    // The interruption has to hit a call in progress, so the test waits until the desktop peer has
    // accepted the connection.
    ASSERT_TRUE(desktop.WaitForAccepted(1, 60000)) << shell.Output();
    const auto begin = std::chrono::steady_clock::now();
    shell.Interrupt();
    EXPECT_EQ(0, shell.WaitWithin(60s)) << shell.Output();  // the start-up limit is 120 s
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
    const std::string output = shell.Output();
    EXPECT_NE(std::string::npos, output.find("ardo-host: shut down")) << output;
    EXPECT_EQ(std::string::npos, output.find("alert:")) << output;
    EXPECT_TRUE(desktop.WaitForFinished(1));  // the client hung up
    // The start-up was cut off before the user was known, so no login was sent.
    EXPECT_TRUE(fPeer->Requests().empty());
}

// A server that never answers the logout holds the shutdown; a second
// interruption ends it.
TEST_F(StartupTest, ShellInterruptedWhileTheLogoutWaitsEndsWithinSeconds)
{
    ardopeer::HangingReplies hanging;
    // Only the logout is held back. Login and notifications are answered as usual, so the shell
    // gets as far as serving.
    fPeer->SetHandler(kLogout, hanging.Handler());
    ardotest::TempDir home("shell-home");
    Configure(home.Path(), fDesktop.Port(), false, "StartupTimeout=120\n");
    Shell shell({"--serve"}, home.Path());
    ASSERT_TRUE(ardotest::Eventually(
        [&] { return shell.Output().find("serving until interrupted") != std::string::npos; }))
        << shell.Output();
    shell.Interrupt();
    // The engine unregisters first, then the logout hangs.
    ASSERT_TRUE(ardotest::Eventually([this] { return CommandCount(kLogout) == 1; })) << shell.Output();
    const auto begin = std::chrono::steady_clock::now();
    // Sent only after the logout has reached the server, so it meets a shutdown that is already
    // waiting and is not merged with the first interruption.
    shell.Interrupt();
    EXPECT_EQ(0, shell.WaitWithin(60s)) << shell.Output();  // the start-up limit is 120 s
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 60s);
    EXPECT_NE(std::string::npos, shell.Output().find("ardo-host: shut down")) << shell.Output();
}

// Crash reports --------------------------------------------------------------------------

TEST(CrashReportDeathTest, FatalSignalWritesAReport)
{
    // The child is forked from here, so it writes where this test looks.
    testing::FLAGS_gtest_death_test_style = "fast";
    ardotest::TempDir folder("crash");
    // The handler is installed in the forked child only. The child must still die of SIGSEGV, so
    // the handler has to pass the signal on after writing its report.
    EXPECT_EXIT(
        {
            ArdoCrashHandler::Install(folder.Path());
            ::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const auto reports = ardotest::ListFolder(folder.Path());
    ASSERT_EQ(1u, reports.size());
    const std::string report = ardotest::ReadFile(folder / reports.front());
    EXPECT_NE(std::string::npos, report.find("Signal: 11 (SIGSEGV)")) << report;
    EXPECT_NE(std::string::npos, report.find("Frames:\n  0x")) << report;
    EXPECT_NE(std::string::npos, report.find("Back trace:\n")) << report;
}

TEST(CrashReport, ThePluginMakesItsReportFolder)
{
    HostSession host;
    std::string error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
    // Loading alone must create the folder, as Startup is not called here. A crash during the
    // start-up then already has a place for its report.
    EXPECT_TRUE(boost::filesystem::is_directory(TwGetUserProfileFolder() + "/ArdoCrashReports"));
    host.Shutdown();
}

}  // namespace
