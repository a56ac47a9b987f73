// The notification connection against the stand-in editorial server: the
// login and what it stores, the server's requests over the kept connection,
// the kill-user message, reconnection after the server went away, and stop.
// Each test runs as its own process, so each has its own connection object.

#include "ArdoCheckinMessage.h"
#include "ArdoKillUserMessage.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLServerClient.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "HostilePeer.h"
#include "PeerReplies.h"
#include "HostSession.h"
#include "IArdoCheckinMessage.h"
#include "IArdoKillUserMessage.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The peak memory measured here would mostly be freed memory that the
// address sanitizer keeps back (256 MB by default): keep little of it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

using namespace std::chrono_literals;

constexpr int kUserId = 31;
constexpr int kOtherUserId = 32;
constexpr int kLogout = 59;

// The notifications, in order, as names.
class Recorder : public DLServerClientListener {
public:
    void OnReconnecting() override { Add("Reconnecting"); }
    void OnReconnectFailed() override { Add("ReconnectFailed"); }
    void OnReconnectEnded() override { Add("ReconnectEnded"); }
    void OnClientStopped() override { Add("Stopped"); }
    void OnServerClientConnected() override { Add("Connected"); }
    void OnServerClientLost() override { Add("Lost"); }

    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fEvents;
    }
    size_t Count(const std::string& event) const
    {
        const auto events = Events();
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    // Waits until `event` has come `times` times.
    bool WaitFor(const std::string& event, size_t times = 1, std::chrono::milliseconds limit = 60s) const
    {
        std::unique_lock<std::mutex> guard(fLock);
        return fChanged.wait_for(guard, limit, [&] {
            return static_cast<size_t>(std::count(fEvents.begin(), fEvents.end(), event)) >= times;
        });
    }

private:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fEvents.push_back(event);
        fChanged.notify_all();
    }

    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    std::vector<std::string> fEvents;
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string LogText() { return ArdoLogFilePath().empty() ? std::string() : ardotest::ReadFile(ArdoLogFilePath()); }

class NotificationTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5, 9));
        fSessions.AddUser(ardopeer::PeerUser(kOtherUserId, L"luis", L"other", L"Luis Vega"));
        fSessions.SetPreference(22, std::wstring(L"http://%ArdoHOST%:8080/export?h=%ArdoHOST%"));
        fSessions.SetPreference(13, true);
        fSessions.SetPreference(4, 7);
        fSessions.SetPreference(17, 96);
        ASSERT_TRUE(StartPeer(0));
        boost::filesystem::create_directories(TwGetConfigFolder());
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\nStartupTimeout=2\n");

        std::string error;
        ASSERT_TRUE(fHost.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        ArdoLoginData::GetInstance().Connect();
        fClient = DLServerClient::GetInstance();
        fClient->SetClientKind(2);
        fClient->AddListener(&fRecorder);
    }

    void TearDown() override
    {
        fClient->Stop();
        fClient->RemoveListener(&fRecorder);
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The stand-in server on `port` (0: a free one), knowing the users; a
    // notification connection needs an open session.
    bool StartPeer(int port)
    {
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide(fPeerDir.Path()));
        fSessions.Install(*fPeer);
        fPeer->SetClientConnectCheck([this](int session) { return fSessions.GetSessions().count(session) != 0; });
        return fPeer->Start(port);
    }

    // Logs the user in by id, as the desktop client's session names it.
    void LogIn()
    {
        ArdoLoginData::GetInstance().SetUserId(kUserId);
        ASSERT_TRUE(fClient->Login());
        fSession = ArdoLoginData::GetInstance().GetSessionId();
        ASSERT_TRUE(fPeer->WaitForNotificationSession(fSession));
    }

    template <class Interface>
    InterfacePtr<Interface> Query()
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return InterfacePtr<Interface>(workspace, Interface::kDefaultIID);
    }

    ardotest::TempDir fPeerDir{"notification-peer"};
    ardopeer::EditorialSessions fSessions;
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    HostSession fHost;
    DLServerClient* fClient = nullptr;
    Recorder fRecorder;
    int fSession = 0;
};

TEST_F(NotificationTest, LoginByIdStoresTheSessionAndPreferencesAndConnects)
{
    LogIn();
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    EXPECT_NE(0, fSession);
    EXPECT_EQ(kUserId, login.GetUserId());
    EXPECT_EQ(L"Ana Torres", login.GetUserFullName());
    EXPECT_EQ(L"ana", login.GetUserName());
    EXPECT_EQ(5, login.GetAutoSaveMinutes());
    EXPECT_EQ(2, login.GetClientType());
    EXPECT_EQ(9, login.GetServerPref52());
    // Only the first placeholder of a URL is the server's host.
    EXPECT_EQ(L"http://127.0.0.1:8080/export?h=%ArdoHOST%", login.GetServerPref56());
    EXPECT_TRUE(login.GetServerPref14());
    EXPECT_TRUE(login.GetServerPref32());
    EXPECT_EQ(96, login.GetServerPref44());
    EXPECT_TRUE(fClient->IsConnected());
    EXPECT_EQ(std::vector<std::string>{"Connected"}, fRecorder.Events());

    const auto requests = fPeer->Requests();
    ASSERT_FALSE(requests.empty());
    const auto& first = requests.front();
    ASSERT_TRUE(first.command);
    EXPECT_EQ(58, first.command->mCommandType);
    EXPECT_EQ(kUserId, first.command->mParams->GetInt(4));
    EXPECT_EQ(2, first.command->mParams->GetInt(0));
    EXPECT_EQ(L"", first.command->mParams->GetString(2));
    EXPECT_EQ(std::vector<int>{fSession}, fPeer->NotificationSessions());
    EXPECT_NE(std::string::npos, LogText().find("New connection on port "));
}

TEST_F(NotificationTest, LoginByNameWithoutUserIdAndRefusedLoginIsLoggedOncePerRun)
{
    fClient->SetUserName(L"luis");
    fClient->SetPassword(L"wrong");
    EXPECT_FALSE(fClient->Login());
    EXPECT_FALSE(fClient->Login());
    EXPECT_EQ(1u, Occurrences(LogText(), "SCLogin error"));
    EXPECT_EQ(std::string::npos, LogText().find("wrong"));  // no password in the log
    EXPECT_FALSE(fClient->IsConnected());
    EXPECT_FALSE(fClient->HasFailed());  // a refused login may be tried again
    EXPECT_TRUE(fPeer->NotificationSessions().empty());

    fClient->SetPassword(L"other");
    EXPECT_TRUE(fClient->Login());
    EXPECT_EQ(kOtherUserId, ArdoLoginData::GetInstance().GetUserId());
    const auto requests = fPeer->Requests();
    ASSERT_TRUE(requests.front().command);
    EXPECT_EQ(L"luis", requests.front().command->mParams->GetString(2));
    EXPECT_EQ(0, requests.front().command->mParams->GetInt(4));

    // Failures are logged at most once a minute, successes in between or not.
    ArdoLoginData::GetInstance().SetUserId(999);
    EXPECT_FALSE(fClient->Login());
    EXPECT_EQ(1u, Occurrences(LogText(), "SCLogin error"));
}

TEST_F(NotificationTest, RefusedConnectStepFailsTheClientForGood)
{
    fPeer->SetClientConnectCheck([](int) { return false; });
    ArdoLoginData::GetInstance().SetUserId(kUserId);
    EXPECT_FALSE(fClient->Login());
    EXPECT_TRUE(fClient->HasFailed());
    EXPECT_NE(std::string::npos, LogText().find("Error connecting to server: "));
    // Started all the same (as an engine does), the thread ends at once.
    fClient->Start();
    fClient->Stop();
    EXPECT_TRUE(fRecorder.Events().empty());
    ArdoKillUserMessageData message(5);
    EXPECT_FALSE(Query<IArdoKillUserMessage>()->TakeMessage(message));
    EXPECT_EQ(5, message.GetUserId());
}

TEST_F(NotificationTest, ServerRequestsAreAnsweredOverTheKeptConnection)
{
    LogIn();
    fClient->Start();

    ardopeer::NotifyResult test = fPeer->NotifyTestConnection(fSession);
    EXPECT_EQ(0, test.status) << test.fault;
    EXPECT_EQ(1, test.value);

    EXPECT_EQ(0, fPeer->NotifyMessageCheckin(fSession, 42).status);
    InterfacePtr<IArdoCheckinMessage> checkins = Query<IArdoCheckinMessage>();
    ASSERT_TRUE(checkins);
    ArdoCheckinMessageData message;
    ASSERT_TRUE(checkins->TakeMessage(message));
    EXPECT_EQ(42, message.GetDocumentId());
    EXPECT_FALSE(checkins->TakeMessage(message));

    // Refusals are faults; the connection stays up.
    ardopeer::NotifyResult ready = fPeer->NotifyMessageReady(fSession);
    EXPECT_NE(0, ready.status);
    EXPECT_FALSE(ready.fault.empty());
    ardopeer::NotifyResult other = fPeer->NotifyKillUser(fSession, kOtherUserId);
    EXPECT_NE(0, other.status);
    EXPECT_EQ("Not the logged-in user", other.fault);
    EXPECT_FALSE(fClient->IsKilled());
    EXPECT_EQ(1, fPeer->NotifyTestConnection(fSession).value);
    EXPECT_EQ(std::vector<int>{fSession}, fPeer->NotificationSessions());
    EXPECT_EQ(std::vector<std::string>{"Connected"}, fRecorder.Events());
}

TEST_F(NotificationTest, CheckinMessagesQueueInOrderAndWaitWhilePaused)
{
    LogIn();
    fClient->Start();
    for (int id : {7, 8, 7})
        ASSERT_EQ(0, fPeer->NotifyMessageCheckin(fSession, id).status);
    InterfacePtr<IArdoCheckinMessage> checkins = Query<IArdoCheckinMessage>();
    ArdoCheckinMessageData message(99);
    checkins->SetPaused(1);
    EXPECT_FALSE(checkins->TakeMessage(message));
    EXPECT_EQ(99, message.GetDocumentId());
    checkins->SetPaused(0);
    std::vector<int> taken;
    while (checkins->TakeMessage(message))
        taken.push_back(message.GetDocumentId());
    EXPECT_EQ((std::vector<int>{7, 8, 7}), taken);
}

TEST_F(NotificationTest, KillOfTheLoggedInUserClosesTheConnectionAndLeavesOneMessage)
{
    LogIn();
    fClient->Start();
    InterfacePtr<IArdoKillUserMessage> kill = Query<IArdoKillUserMessage>();
    ASSERT_TRUE(kill);
    EXPECT_FALSE(kill->IsKilled());

    ardopeer::NotifyResult result = fPeer->NotifyKillUser(fSession, kUserId);
    EXPECT_NE(0, result.status);  // the answer never comes: the connection is closed
    ASSERT_TRUE(fRecorder.WaitFor("Stopped"));
    EXPECT_TRUE(kill->IsKilled());
    EXPECT_FALSE(fClient->IsConnected());
    EXPECT_TRUE(fPeer->NotificationSessions().empty());

    // The holder hears of the end after the recorder, which listened first.
    ArdoKillUserMessageData message;
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!kill->TakeMessage(message) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(kUserId, message.GetUserId());
    EXPECT_FALSE(kill->TakeMessage(message));
    // No reconnection after a kill; the stop sends no logout.
    EXPECT_EQ(0u, fRecorder.Count("Reconnecting"));
    EXPECT_EQ(0u, fRecorder.Count("Lost"));
    fPeer->ClearRequests();
    fClient->Stop();
    for (const auto& request : fPeer->Requests())
        EXPECT_FALSE(request.command && request.command->mCommandType == kLogout);
}

TEST_F(NotificationTest, ReconnectsAfterTheServerWentAwayAndLogsItsFailuresOnceAMinute)
{
    LogIn();
    fClient->Start();
    const int port = fPeer->Port();

    for (int run = 1; run <= 2; ++run) {
        fPeer.reset();  // the server goes away, with the notification connection
        ASSERT_TRUE(fRecorder.WaitFor("Lost", run));
        ASSERT_TRUE(fRecorder.WaitFor("ReconnectFailed", 3 * run));
        EXPECT_FALSE(fClient->IsConnected());
        ASSERT_TRUE(StartPeer(port));
        ASSERT_TRUE(fRecorder.WaitFor("ReconnectEnded", run));
        ASSERT_TRUE(fRecorder.WaitFor("Connected", run + 1));
        EXPECT_EQ(1u, Occurrences(LogText(), "SCLogin error"));
        EXPECT_EQ(1u, Occurrences(LogText(), "Error en SCli_serve: "));
    }

    // The order of one run: lost, reconnecting, failures, connected, ended.
    std::vector<std::string> events = fRecorder.Events();
    events.erase(std::unique(events.begin(), events.end()), events.end());
    EXPECT_EQ((std::vector<std::string>{"Connected", "Lost", "Reconnecting", "ReconnectFailed", "Connected",
                                        "ReconnectEnded", "Lost", "Reconnecting", "ReconnectFailed", "Connected",
                                        "ReconnectEnded"}),
              events);

    // The new connection carries the server's requests again.
    const int session = ArdoLoginData::GetInstance().GetSessionId();
    ASSERT_TRUE(fPeer->WaitForNotificationSession(session));
    EXPECT_EQ(1, fPeer->NotifyTestConnection(session).value);
}

TEST_F(NotificationTest, StopLogsOutWhenConnectedAndJoinsTheThread)
{
    LogIn();
    fClient->Start();
    fClient->Stop();
    EXPECT_FALSE(fClient->IsConnected());
    const auto requests = fPeer->Requests();
    ASSERT_FALSE(requests.empty());
    ASSERT_TRUE(requests.back().command);
    EXPECT_EQ(kLogout, requests.back().command->mCommandType);
    EXPECT_EQ(fSession, requests.back().command->mIdSesion);
    EXPECT_TRUE(fSessions.GetSessions().empty());
    EXPECT_TRUE(fRecorder.WaitFor("Connected"));
    EXPECT_EQ(0u, fRecorder.Count("Lost"));  // a stop is no loss
    EXPECT_EQ(0u, fRecorder.Count("Reconnecting"));
    fClient->Stop();  // a second stop finds nothing to do
}

TEST_F(NotificationTest, StopWithoutConnectionSendsNoLogout)
{
    fClient->Start();  // nothing to serve: it keeps trying to log in
    ASSERT_TRUE(fRecorder.WaitFor("ReconnectFailed", 2));
    fClient->Stop();
    for (const auto& request : fPeer->Requests())
        EXPECT_FALSE(request.command && request.command->mCommandType == kLogout);
    EXPECT_EQ(1u, fRecorder.Count("ReconnectEnded"));
}

// The server stops answering while the thread logs in again: the stop
// breaks that login instead of waiting for it.
TEST_F(NotificationTest, StopBreaksAReconnectingLoginOnASilentServer)
{
    ardopeer::HangingReplies hanging;
    fPeer->SetHandler(58, hanging.Handler());
    fClient->Start();  // not connected: it logs in at once
    ASSERT_TRUE(fPeer->WaitForRequests(1));
    const auto begin = std::chrono::steady_clock::now();
    fClient->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 15s);  // the silence limit is 20 s
}

// A logout that the server never answers holds the stop for the short
// limit of the shutdown ("StartupTimeout=2"), not the receive time-out.
TEST_F(NotificationTest, AnUnansweredLogoutEndsWithinTheShutdownLimit)
{
    LogIn();
    fClient->Start();
    ardopeer::HangingReplies hanging;
    fPeer->SetHandler(kLogout, hanging.Handler());
    const auto begin = std::chrono::steady_clock::now();
    fClient->Stop();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 15s);  // the silence limit is 20 s
}

// A refusal with a 20 MB text that holds line breaks, a forged record and
// what is no character: one record, one bounded line, no forgery.
TEST_F(NotificationTest, AHugeServerErrorIsLoggedAsOneBoundedLine)
{
    const std::wstring forged = L"\n2 [13-12-2026][10:00:00.000000] [0x00000001] [info] FORGED LINE\r\n";
    std::wstring text = L"Refused" + forged + L"bad:" + std::wstring(1, static_cast<wchar_t>(0xD800)) + L"\x01";
    text += std::wstring(20 * 1024 * 1024, L'x');
    fPeer->SetHandler(58, [&](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(58);
        ardopeer::SetError(*reply, 3, text);
        return ardopeer::CannedReply{.data = reply};
    });
    ArdoLoginData::GetInstance().SetUserId(kUserId);
    EXPECT_FALSE(fClient->Login());
    EXPECT_EQ(0, ArdoLoginData::GetInstance().GetSessionId());

    const std::string log = LogText();
    EXPECT_LT(log.size(), 16u * 1024);
    EXPECT_EQ(1u, Occurrences(log, "SCLogin error: (3) Refused\\n2 [13-12-2026]")) << log;
    EXPECT_EQ(1u, Occurrences(log, "FORGED LINE\\r\\nbad:\xEF\xBF\xBD\\x01xxx")) << log;
    EXPECT_EQ(1u, Occurrences(log, "[cut: ")) << log;
    const std::regex record("^[0-9]+ \\[[0-9]{2}-[0-9]{2}-[0-9]{4}\\]\\[[0-9:.]+\\] \\[0x[0-9a-f]{8}\\] \\[[a-z]+\\] ");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_search(line, record)) << line.substr(0, 200);
        EXPECT_NE(0u, line.rfind("2 [13-12-2026]", 0)) << line.substr(0, 200);
    }
}

// A server that closes every notification connection right after the login:
// the thread logs in again and again, and the log does not grow with it.
TEST_F(NotificationTest, AServerDroppingEveryConnectionDoesNotFloodTheLog)
{
    LogIn();
    fClient->Start();
    for (size_t round = 1; round <= 10; ++round) {
        ASSERT_TRUE(fPeer->WaitForNotificationSession(ArdoLoginData::GetInstance().GetSessionId()));
        fPeer->CloseNotificationConnections();
        ASSERT_TRUE(fRecorder.WaitFor("Connected", round + 1)) << round;
    }
    const std::string log = LogText();
    EXPECT_LE(Occurrences(log, "Error en SCli_serve: "), 1u) << log;
    EXPECT_LE(Occurrences(log, "SCLogin error"), 1u) << log;
    EXPECT_EQ(1u, Occurrences(log, "New connection on port ")) << log;
    EXPECT_LT(Occurrences(log, "\n"), 8u) << log;
}

// A reply to the login whose values are of other kinds names no session.
TEST_F(NotificationTest, ALoginReplyWithoutASessionIsAFailedLogin)
{
    fPeer->SetReply(58, ardopeer::CannedReply{.data = ardopeer::Reply(58, {ardopeer::Text(L"one"),
                                                                           ardopeer::Text(L"two")})});
    ArdoLoginData::GetInstance().SetUserId(kUserId);
    EXPECT_FALSE(fClient->Login());
    EXPECT_EQ(0, ArdoLoginData::GetInstance().GetSessionId());
    EXPECT_FALSE(fClient->IsConnected());
    EXPECT_TRUE(fPeer->NotificationSessions().empty());
    EXPECT_EQ(1u, Occurrences(LogText(), "SCLogin error: the reply holds no session"));
}

// Connects the notification client to `peer`, serves until the peer's
// script has handled its first connection, then stops both (the logout at
// the stop finds no server). False when the peer did not start or the script
// did not finish.
bool ServeTheFirstConnection(ardopeer::HostilePeer& peer)
{
    if (!peer.Start())
        return false;
    boost::filesystem::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=" +
                                                                     std::to_string(peer.Port()) +
                                                                     "\nConnectTimeout=5\nReceiveTimeout=10\n");
    DLServerClient* client = DLServerClient::GetInstance();
    EXPECT_TRUE(client->ClientConnect(5));
    client->Start();
    const bool finished = peer.WaitForFinished(1, 120000);
    peer.Stop();
    client->Stop();
    return finished;
}

// Requests that the server sends together, in one packet, are all answered
// in order: two, an unknown one between them, then ten thousand.
TEST(NotificationConnect, RequestsSentTogetherAreAllAnsweredInOrder)
{
    using ardopeer::HostilePeer;
    constexpr size_t kMany = 10000;
    std::string answers;
    std::string many;
    std::atomic<int> connections{0};
    HostilePeer peer([&](ardopeer::HostileConnection& connection) {
        if (++connections > 1)
            return;  // a login after the test: not this test's connection
        connection.ReceiveMessage();
        std::string packet = HostilePeer::ChunkedAnswer(HostilePeer::EnvelopeStart() +
                                                        "<nsdl:clientConnectResponse/>" + HostilePeer::EnvelopeEnd());
        const std::string test = HostilePeer::Post("<nsdl:testConnection/>");
        packet += test + HostilePeer::Post("<nsdl:noSuchOperation><x>1</x></nsdl:noSuchOperation>") + test;
        connection.Send(packet);
        connection.ReceiveUntil("HTTP/1.1 ", 3);
        answers = connection.Received();
        std::string batch;
        for (size_t i = 0; i < kMany; ++i)
            batch += test;
        connection.Send(batch);
        connection.ReceiveUntil("HTTP/1.1 ", 3 + kMany);
        many = connection.Received().substr(answers.size());
    });
    ASSERT_TRUE(ServeTheFirstConnection(peer));

    const size_t first = answers.find("HTTP/1.1 ");
    const size_t second = answers.find("HTTP/1.1 ", first + 1);
    const size_t third = answers.find("HTTP/1.1 ", second + 1);
    ASSERT_NE(std::string::npos, third) << answers;
    EXPECT_EQ(first, answers.find("HTTP/1.1 200 OK\r\n")) << answers;
    EXPECT_EQ(second, answers.find("HTTP/1.1 400", second)) << answers;
    EXPECT_EQ(third, answers.find("HTTP/1.1 200 OK\r\n", third)) << answers;
    EXPECT_EQ(kMany, Occurrences(many, "HTTP/1.1 200 OK\r\n")) << many.substr(0, 500);
}

// A server that answers "nsdl:clientConnect" and sends its first request in
// the same packet, an element the client does not know; once that is
// answered, a connection test. Both are answered in order on the same
// connection: a fault, then the answer.
TEST(NotificationConnect, ARequestRightBehindTheAnswerIsServedAndAnUnknownOneIsRefused)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(listener, 4));
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    boost::filesystem::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=" +
                                                                     std::to_string(ntohs(address.sin_port)) +
                                                                     "\nConnectTimeout=5\nReceiveTimeout=10\n");
    std::string answers;
    std::thread server([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        timeval limit{10, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char buffer[4096];
        // Reads until `text` has come `times` times.
        auto receive = [&](std::string& into, const std::string& text, size_t times) {
            while (Occurrences(into, text) < times) {
                const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
                if (count <= 0)
                    return;
                into.append(buffer, static_cast<size_t>(count));
            }
        };
        std::string request;
        receive(request, "\r\n0\r\n\r\n", 1);
        const std::string envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
                                     "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
                                     "xmlns:nsdl=\"urn:desk-loom\"><SOAP-ENV:Body>";
        const std::string answer = envelope + "<nsdl:clientConnectResponse><sessionId>5</sessionId>"
                                              "</nsdl:clientConnectResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        auto post = [&](const std::string& body) {
            const std::string message = envelope + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
            return "POST / HTTP/1.1\r\nHost: client\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                   "Content-Length: " +
                   std::to_string(message.size()) + "\r\nConnection: keep-alive\r\n\r\n" + message;
        };
        char size[16];
        std::snprintf(size, sizeof(size), "%zX", answer.size());
        const std::string packet =
            "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nTransfer-Encoding: "
            "chunked\r\nConnection: keep-alive\r\n\r\n" +
            std::string(size) + "\r\n" + answer + "\r\n0\r\n\r\n" +
            post("<nsdl:noSuchOperation><x>1</x></nsdl:noSuchOperation>");
        ::send(connection, packet.data(), packet.size(), MSG_NOSIGNAL);
        receive(answers, "\r\n0\r\n\r\n", 1);  // the fault, chunked
        const std::string test = post("<nsdl:testConnection/>");
        ::send(connection, test.data(), test.size(), MSG_NOSIGNAL);
        receive(answers, "HTTP/1.1 ", 2);
        ::close(connection);
    });

    DLServerClient* client = DLServerClient::GetInstance();
    EXPECT_TRUE(client->ClientConnect(5));
    client->Start();
    server.join();
    ::close(listener);  // the logout at the stop finds no server
    client->Stop();
    const size_t second = answers.find("HTTP/1.1 ", 1);
    ASSERT_NE(std::string::npos, second) << answers;
    EXPECT_EQ(0u, answers.rfind("HTTP/1.1 400", 0)) << answers;  // a sender fault
    EXPECT_EQ(second, answers.find("HTTP/1.1 200 OK\r\n", second)) << answers;
}

// The server may send its next request whenever it likes: the connection
// stays up through a silence longer than the receive time-out. A request
// that begins and then stops coming is given up once that time-out passes
// without a byte, and the connection is closed.
TEST(NotificationConnect, AnIdleConnectionIsKeptAndARequestThatStopsComingIsGivenUp)
{
    using Clock = std::chrono::steady_clock;
    int port = 0;
    const int listener = ardotest::ListenOnLoopback(4, port);
    ASSERT_GE(listener, 0);
    boost::filesystem::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=" +
                                                                     std::to_string(port) +
                                                                     "\nConnectTimeout=5\nReceiveTimeout=2\n");
    bool keptIdle = false;
    Clock::duration givenUpAfter{};
    std::thread server([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n0\r\n\r\n") == std::string::npos) {
            const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<size_t>(count));
        }
        const std::string answer = ardopeer::HostilePeer::EnvelopeStart() +
                                   "<nsdl:clientConnectResponse><sessionId>5</sessionId>"
                                   "</nsdl:clientConnectResponse>" +
                                   ardopeer::HostilePeer::EnvelopeEnd();
        const std::string reply = ardopeer::HostilePeer::ChunkedAnswer(answer);
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        // Silent for longer than the receive time-out: the client keeps
        // the connection.
        pollfd entry{connection, POLLIN, 0};
        keptIdle = ::poll(&entry, 1, 3000) == 0;
        const std::string start = "POST / HTTP/1.1\r\nHost: client\r\nContent-Type: application/soap+xml; "
                                  "charset=utf-8\r\nContent-Length: 1000\r\nConnection: keep-alive\r\n\r\n<?xml";
        ::send(connection, start.data(), start.size(), MSG_NOSIGNAL);
        const auto sent = Clock::now();
        while (Clock::now() - sent < 60s && ::poll(&entry, 1, 100) >= 0) {
            if ((entry.revents & (POLLIN | POLLHUP)) != 0 && ::recv(connection, buffer, sizeof(buffer), 0) <= 0)
                break;
        }
        givenUpAfter = Clock::now() - sent;
        ::close(connection);
    });

    DLServerClient* client = DLServerClient::GetInstance();
    EXPECT_TRUE(client->ClientConnect(5));
    client->Start();
    server.join();
    ::close(listener);
    client->Stop();
    EXPECT_TRUE(keptIdle);
    EXPECT_GE(givenUpAfter, 1s);
    EXPECT_LT(givenUpAfter, 30s);  // it was never given up before
}

// `text` compressed with zlib, as a gzip stream (windowBits 31) or a zlib
// one (15), then broken: the bytes that follow are not a valid block. A
// megabyte of blanks after the text keeps the reader busy (it inflates a
// buffer at a time) before it reaches the break.
std::string BrokenStream(const std::string& text, int windowBits)
{
    const std::string plain = text.empty() ? text : text + std::string(1 << 20, ' ');
    z_stream stream{};
    EXPECT_EQ(Z_OK, deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY));
    std::string out(deflateBound(&stream, plain.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_OK, deflate(&stream, Z_SYNC_FLUSH));
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out + std::string(16, '\xff');
}

std::string BrokenPost(const std::string& body, const std::string& encoding)
{
    const std::string message =
        BrokenStream(ardopeer::HostilePeer::EnvelopeStart() + body, encoding == "gzip" ? 31 : 15);
    return "POST / HTTP/1.1\r\nHost: client\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
           "Content-Encoding: " +
           encoding + "\r\nContent-Length: " + std::to_string(message.size()) +
           "\r\nConnection: keep-alive\r\n\r\n" + message;
}

struct BrokenCompressedRequest {
    const char* name;
    std::string bytes;
};
void PrintTo(const BrokenCompressedRequest& request, std::ostream* out) { *out << request.name; }

class NotificationBrokenCompressed : public testing::TestWithParam<BrokenCompressedRequest> {};

// A compressed request that cannot be read to its end is answered with a
// fault, compressed as every answer is, and ends serving. The request's
// inflate stream is ended before the answer deflates on the same stream, or
// LeakSanitizer fails this test's process.
TEST_P(NotificationBrokenCompressed, IsRefusedWithAFaultAndLeavesNothingBehind)
{
    using ardopeer::HostilePeer;
    std::string answer;
    std::atomic<int> connections{0};
    HostilePeer peer([&](ardopeer::HostileConnection& connection) {
        if (++connections > 1)
            return;  // the reconnection after the refusal
        connection.ReceiveMessage();
        const size_t connect = connection.Received().size();
        connection.Send(HostilePeer::ChunkedAnswer(HostilePeer::EnvelopeStart() + "<nsdl:clientConnectResponse/>" +
                                                   HostilePeer::EnvelopeEnd()) +
                        GetParam().bytes);
        connection.WaitClosed();
        answer = connection.Received().substr(connect);
    });
    ASSERT_TRUE(ServeTheFirstConnection(peer));
    EXPECT_EQ(0u, answer.find("HTTP/1.1 400")) << answer.substr(0, 300);
    EXPECT_NE(std::string::npos, answer.find("Content-Encoding: deflate")) << answer.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NotificationBrokenCompressed,
    testing::Values(
        // A message that starts as a gzip stream (no HTTP head), broken
        // right after the stream's header.
        BrokenCompressedRequest{"GzipStreamBrokenAfterItsHeader", BrokenStream("", 31)},
        BrokenCompressedRequest{"GzipRequestBrokenInsideTheOperation",
                                BrokenPost("<nsdl:testConnection>", "gzip")},
        BrokenCompressedRequest{"DeflateRequestBrokenInsideAnUnknownElement",
                                BrokenPost("<nsdl:noSuchOperation>", "deflate")}),
    [](const testing::TestParamInfo<BrokenCompressedRequest>& info) { return std::string(info.param.name); });

struct OverlongRequest {
    const char* name;
    std::string head;   // the HTTP head of the request
    uint64_t inflated;  // the inflated size of its gzip body; 0: no body
};
void PrintTo(const OverlongRequest& request, std::ostream* out) { *out << request.name; }

class NotificationOverlong : public testing::TestWithParam<OverlongRequest> {};

// A request that declares gigabytes (and sends nothing) is refused within a
// second, before any body is sized by it; one whose gzip body inflates to
// gigabytes once the bound of the XML part is read (the limit leaves room
// for a loaded runner under the sanitizers). Memory stays small, and the
// connection ends there.
TEST_P(NotificationOverlong, IsRefusedAtOnceWithMemoryStayingSmall)
{
    using ardopeer::HostilePeer;
    std::string answer;
    std::chrono::steady_clock::duration took{};
    std::atomic<int> connections{0};
    HostilePeer peer([&](ardopeer::HostileConnection& connection) {
        if (++connections > 1)
            return;  // the reconnection after the refusal
        connection.ReceiveMessage();
        const size_t connect = connection.Received().size();
        connection.Send(HostilePeer::ChunkedAnswer(HostilePeer::EnvelopeStart() + "<nsdl:clientConnectResponse/>" +
                                                   HostilePeer::EnvelopeEnd()));
        const auto start = std::chrono::steady_clock::now();
        if (connection.Send(GetParam().head) && GetParam().inflated > 0)
            connection.SendDeflated(HostilePeer::EnvelopeStart() + "<nsdl:testConnection>", ' ', GetParam().inflated,
                                    true);
        connection.WaitClosed();
        took = std::chrono::steady_clock::now() - start;
        answer = connection.Received().substr(connect);
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    ASSERT_TRUE(ServeTheFirstConnection(peer));
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - before, 256L << 10);  // kilobytes
    EXPECT_LT(took, std::chrono::seconds(GetParam().inflated == 0 ? 1 : 10));
    EXPECT_EQ(std::string::npos, answer.find(" 200 ")) << answer.substr(0, 300);
}

const std::string kSoapPost = "POST / HTTP/1.1\r\nHost: client\r\nContent-Type: application/soap+xml; charset=utf-8\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, NotificationOverlong,
    testing::Values(
        OverlongRequest{"Declaring5GB", kSoapPost + "Content-Length: 4999999999\r\n\r\n", 0},
        OverlongRequest{"Declaring50GB", kSoapPost + "Content-Length: 49999999999\r\n\r\n", 0},
        OverlongRequest{"NoSoapDeclaring5GB", "POST / HTTP/1.1\r\nContent-Length: 4999999999\r\n\r\n", 0},
        // No length: the body runs until the connection closes.
        OverlongRequest{"Gzip10GiB", kSoapPost + "Content-Encoding: gzip\r\nConnection: close\r\n\r\n",
                        uint64_t(10) << 30}),
    [](const testing::TestParamInfo<OverlongRequest>& info) { return std::string(info.param.name); });

TEST(NotificationHelpers, FirstHttpMessageLength)
{
    const std::string head = "HTTP/1.1 200 OK\r\n";
    struct Case {
        std::string bytes;
        size_t expected;
    };
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n0\r\n\r\n";
    const std::string trailer = head + "transfer-encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\nT: 1\r\n\r\n";
    const std::string sized = head + "Content-Length: 4\r\n\r\nabcd";
    for (const Case& item : std::vector<Case>{{chunked + "POST", chunked.size()},
                                              {trailer, trailer.size()},
                                              {sized + "next", sized.size()},
                                              {sized.substr(0, sized.size() - 1), std::string::npos},
                                              {chunked.substr(0, chunked.size() - 2), std::string::npos},
                                              {head + "Connection: close\r\n\r\nabc", std::string::npos},
                                              {head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", std::string::npos},
                                              // Sizes from the peer that overflow a position.
                                              {head + "Transfer-Encoding: chunked\r\n\r\nfffffffffffffffe\r\nab\r\n0\r\n\r\n",
                                               std::string::npos},
                                              {head + "Transfer-Encoding: chunked\r\n\r\n-1\r\nab\r\n0\r\n\r\n",
                                               std::string::npos},
                                              {head + "Content-Length: 18446744073709551615\r\n\r\nabcd", std::string::npos},
                                              {"", std::string::npos}})
        EXPECT_EQ(item.expected, ArdoHttpMessageLength(item.bytes)) << item.bytes;
}

TEST(NotificationHelpers, HostPlaceholderAndListeners)
{
    ardotest::ScopedHome home;
    boost::filesystem::create_directories(TwGetConfigFolder());
    // Nothing listens on port 1.
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=1\nConnectTimeout=2\n");
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    for (const Case& item : std::vector<Case>{{L"", L""},
                                              {L"http://server/x", L"http://server/x"},
                                              {L"%ArdoHOST%", L"127.0.0.1"},
                                              {L"a%ArdoHOST%b%ArdoHOST%", L"a127.0.0.1b%ArdoHOST%"},
                                              {L"%ArdoHost%", L"%ArdoHost%"}})
        EXPECT_EQ(item.expected, DLServerClient::ReplaceHostPlaceholder(item.text)) << TwUTF8Conv::Narrow(item.text);

    // A listener added twice is told once.
    DLServerClient* client = DLServerClient::GetInstance();
    Recorder recorder;
    client->AddListener(&recorder);
    client->AddListener(&recorder);
    client->Start();
    ASSERT_TRUE(recorder.WaitFor("ReconnectFailed", 2));
    client->Stop();
    client->RemoveListener(&recorder);
    EXPECT_EQ(1u, recorder.Count("Reconnecting"));
    EXPECT_EQ(1u, recorder.Count("ReconnectEnded"));
    EXPECT_EQ(0u, recorder.Count("Connected"));
}

}  // namespace
