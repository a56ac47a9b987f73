// The engine against the stand-in editorial server and its layout service:
// registration when the notification connection logs in, requests over the
// wire in engine mode (its own listening socket) and in client mode (the
// registering connection kept open), the answers a command's failure
// leaves, refusals of what is no engine request, and the stop. The test
// plays the main thread: it takes the queued commands and runs them.
// Each test runs as its own process, so each has its own engine.

#include "ArdoEngine.h"
#include "ArdoEngineCommangManager.h"
#include "ArdoEngineExec.h"
#include "ArdoEngineIdleTask.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLServerClient.h"
#include "EditorialLayoutService.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "PeerReplies.h"
#include "ShellProcess.h"
#include "SoapCommand.h"
#include "SoapCommandEng.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"
#include "soapArdoIDEngineProxy.h"
#include "soapDLSSvrProxy.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kUserId = 31;
constexpr int kEngineUserId = 40;

std::string LogText() { return ArdoLogFilePath().empty() ? std::string() : ardotest::ReadFile(ArdoLogFilePath()); }

bool Logged(const std::string& text)
{
    return ardotest::Eventually([&] { return LogText().find(text) != std::string::npos; });
}

// The main thread's part: runs each queued command, with a failure of its
// own for some codes, until stopped.
class MainThread {
public:
    MainThread()
        : fThread([this] {
              while (!fStop) {
                  SoapCommandEng* command = ArdoEngineCommangManager::GetInstance().Pop();
                  if (command == nullptr) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      continue;
                  }
                  Run(*command);
              }
          })
    {
    }
    ~MainThread()
    {
        fStop = true;
        fThread.join();
    }

private:
    static void Run(SoapCommandEng& command)
    {
        const auto fail = [&command](const std::function<void()>& raise) {
            try {
                raise();
            } catch (...) {
                ArdoEngineExceptionToReply(*command.GetCommand(), std::current_exception());
            }
            command.SignalDone();
        };
        switch (command.GetCommand()->GetCode()) {
        case 101:
            fail([] { BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(5), L"x")); });
            break;
        case 208:
            fail([] { throw std::runtime_error("m"); });
            break;
        default:
            ArdoEngineIdleTask::Run(command, true);  // the command as it is
        }
    }

    std::atomic<bool> fStop{false};
    std::thread fThread;
};

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.AddUser(ardopeer::PeerUser(kEngineUserId, L"engine", L"pw", L"Layout engine"));
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide(fPeerDir.Path()));
        fSessions.Install(*fPeer);
        fLayout.Install(*fPeer);
        fPeer->SetClientConnectCheck([this](int session) { return fSessions.GetSessions().count(session) != 0; });
        ASSERT_TRUE(fPeer->Start(0));
        std::string error;
        ASSERT_TRUE(fHost.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    }

    void TearDown() override
    {
        DLServerClient::GetInstance()->Stop();
        ArdoLoginData::GetInstance().Disconnect();
    }

    void Configure(const std::string& engine)
    {
        boost::filesystem::create_directories(TwGetConfigFolder());
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\nStartupTimeout=5\n[ArdoENGINE]\n" + engine);
        ArdoLoginData::GetInstance().Connect();
    }

    // Engine mode on a free loopback port, logged in as the engine user.
    ArdoEngine* StartEngineMode()
    {
        Configure("EngineMode=true\nHost=127.0.0.1\nPort=0\n");
        ArdoEngine* engine = ArdoEngine::GetInstance();
        engine->StartThread();
        DLServerClient* client = DLServerClient::GetInstance();
        client->SetClientKind(4);
        client->SetUserName(L"engine");
        client->SetPassword(L"pw");
        EXPECT_TRUE(client->Login());
        return engine;
    }

    int CountCommands(int code) const { return static_cast<int>(fPeer->CountRequests(code)); }

    ardotest::TempDir fPeerDir{"engine-peer"};
    ardotest::TempDir fResults{"engine-results"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialLayoutService fLayout{fResults.Path()};
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    HostSession fHost;
};

void ExpectFailureAnswer(const ardopeer::EngineAnswer& answer, int code, const std::wstring& text,
                         const std::wstring& infoStart, const char* what)
{
    EXPECT_EQ(answer.status, SOAP_OK) << what << ": " << answer.fault;
    ASSERT_TRUE(answer.hasReply) << what;
    EXPECT_EQ(answer.runStatus, 3) << what;
    EXPECT_EQ(answer.errorCode, code) << what;
    EXPECT_EQ(answer.errorText, text) << what;
    ASSERT_FALSE(answer.infos.empty()) << what;
    EXPECT_EQ(answer.infos.back().first, 0) << what;
    EXPECT_EQ(answer.infos.back().second.rfind(infoStart, 0), 0u) << what << ": " << TwUTF8Conv::Narrow(answer.infos.back().second);
}

TEST_F(EngineTest, EngineModeRegistersItsAddressAnswersRequestsAndStopsWhileAccepting)
{
    ArdoEngine* engine = StartEngineMode();
    ASSERT_TRUE(Logged("Starting Engine"));
    ASSERT_NE(engine->GetListeningPort(), 0);
    EXPECT_NE(LogText().find("Listen on 127.0.0.1:" + std::to_string(engine->GetListeningPort())), std::string::npos);
    // The login's connect registered the listening address.
    ASSERT_TRUE(fLayout.WaitForEngine());
    EXPECT_EQ(fLayout.EngineAddress(), "127.0.0.1:" + std::to_string(engine->GetListeningPort()));
    EXPECT_TRUE(engine->IsConnected());
    EXPECT_EQ(engine->GetEngineId(), fLayout.EngineId());
    EXPECT_TRUE(Logged("Registered engine id: " + std::to_string(fLayout.EngineId())));

    {
        MainThread mainThread;
        // A server error with its text, thrown where its place is recorded.
        ExpectFailureAnswer(fLayout.MakePdf({101}), 5, L"x", L"Source: ", "server error");
        const std::wstring place = fLayout.Answers().back().infos.back().second;
        EXPECT_NE(place.find(L"\nMethod: "), std::wstring::npos) << TwUTF8Conv::Narrow(place);
        // The place is the source file's within the tree, never a local path.
        EXPECT_NE(place.rfind(L"Source: /", 0), 0u) << TwUTF8Conv::Narrow(place);
        // A standard exception: the internal error, its message as the information.
        ExpectFailureAnswer(fLayout.ApplyDocumentPages({{501, 0, 0, false}}), 36, L"", L"m", "standard exception");
        // The command as this engine has it, its answer compressed on request.
        const ardopeer::EngineAnswer created = fLayout.Send(202, ardopeer::List({ardopeer::Int(0)}), true);
        EXPECT_EQ(created.status, SOAP_OK) << created.fault;
        EXPECT_EQ(created.runStatus, 3);
        EXPECT_TRUE(created.errorCode != 0 || created.infos.empty());
        // A code that no engine command has: answered without data.
        const ardopeer::EngineAnswer none = fLayout.Send(102, ardopeer::List({}));
        EXPECT_EQ(none.status, SOAP_OK) << none.fault;
        EXPECT_FALSE(none.hasReply);
        // Each answer was kept by the layout service.
        ASSERT_EQ(fLayout.Answers().size(), 4u);
        EXPECT_NE(ardotest::ReadFile(fLayout.Answers().front().file.string()).find("error 5: x"), std::string::npos);
    }

    // Another namespace's operation is no engine request: a fault.
    DLSSvrProxy other(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT);
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(engine->GetListeningPort());
    nsdl__testConnectionResponse ignored{};
    EXPECT_NE(other.testConnection(endpoint.c_str(), nullptr, ignored), SOAP_OK);
    ASSERT_NE(other.soap_fault_string(), nullptr);
    EXPECT_NE(std::string(other.soap_fault_string()).find("testConnection"), std::string::npos) << other.soap_fault_string();
    other.destroy();

    // Stop while the accept waits: unregistered, the loop ends, the thread joined.
    const int id = engine->GetEngineId();
    engine->Stop();
    EXPECT_FALSE(engine->IsThreadRunning());
    EXPECT_EQ(CountCommands(103), 1);
    EXPECT_EQ(fLayout.Unregistrations(), 1);
    const std::string log = LogText();
    EXPECT_NE(log.find("Unregistered engine id: " + std::to_string(id)), std::string::npos);
    EXPECT_NE(log.find("Stop Engine"), std::string::npos) << log;
    EXPECT_LT(log.find("Unregistered engine id: "), log.find("Stop Engine"));
}

TEST_F(EngineTest, ABindThatFailsLeavesNothingListeningAndTheThreadEnds)
{
    // A port this test holds.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    Configure("EngineMode=true\nHost=127.0.0.1\nPort=" + std::to_string(port) + "\n");
    ArdoEngine* engine = ArdoEngine::GetInstance();
    engine->StartThread();
    EXPECT_TRUE(Logged("Stop Engine"));
    EXPECT_TRUE(ardotest::Eventually([engine] { return !engine->IsThreadRunning(); }));
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->GetListeningPort(), 0);
    EXPECT_EQ(LogText().find("Listen on "), std::string::npos);
    engine->Stop();
    ::close(blocker);
}

TEST_F(EngineTest, ClientModeRegistersAKeptConnectionAndServesTheRequestsSentBackOverIt)
{
    Configure("EngineMode=false\n");
    ArdoEngine* engine = ArdoEngine::GetInstance();
    ASSERT_FALSE(engine->IsEngineMode());
    engine->StartThread();
    ArdoLoginData::GetInstance().SetUserId(kUserId);
    DLServerClient* client = DLServerClient::GetInstance();
    client->SetClientKind(2);
    ASSERT_TRUE(client->Login());
    ASSERT_TRUE(fLayout.WaitForEngine());
    EXPECT_EQ(fLayout.EngineAddress(), "client");
    EXPECT_TRUE(Logged("Registered client engine"));
    // The registration named the session and the user, mode 1 and nothing else.
    for (const auto& request : fPeer->Requests()) {
        if (!request.command || request.command->mCommandType != 102)
            continue;
        EXPECT_EQ(request.command->mParams->GetInt(0), 1);
        EXPECT_EQ(request.command->mIdSesion, ArdoLoginData::GetInstance().GetSessionId());
        EXPECT_EQ(request.command->mIdUsuario, kUserId);
        EXPECT_TRUE(request.hasHeader);
        EXPECT_TRUE(request.header.h__compresedResponse);
    }
    {
        MainThread mainThread;
        // Several requests in turn over the one connection.
        ExpectFailureAnswer(fLayout.MakePdf({101}), 5, L"x", L"Source: ", "first");
        ExpectFailureAnswer(fLayout.ApplyDocumentPages({{501, 0, 0, false}}), 36, L"", L"m", "second");
        EXPECT_FALSE(fLayout.Send(102, ardopeer::List({})).hasReply);
    }
    // A reconnection registers again on a new connection, and the old one ends.
    const int first = fLayout.EngineId();
    engine->OnServerClientConnected();
    ASSERT_TRUE(ardotest::Eventually([this, first] { return fLayout.EngineId() != first; }));
    EXPECT_EQ(CountCommands(102), 2);
    {
        MainThread mainThread;
        ExpectFailureAnswer(fLayout.MakePdf({101}), 5, L"x", L"Source: ", "after the new registration");
    }
    engine->Stop();
    EXPECT_FALSE(engine->IsThreadRunning());
    EXPECT_EQ(CountCommands(103), 1);
    EXPECT_TRUE(Logged("Unregistered engine"));
    EXPECT_EQ(fLayout.EngineId(), 0);
    // A reconnection once the stop began registers nothing that would stay.
    engine->OnServerClientConnected();
    EXPECT_EQ(CountCommands(102), 2);
    EXPECT_EQ(fLayout.EngineId(), 0);
}

// The threads of this process and its resident memory (kB).
int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : boost::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

long ResidentKb()
{
    std::istringstream status(ardotest::ReadFile("/proc/self/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Connections that never send a request hold no thread of the engine; the
// engine keeps a bounded number of them (the longest idle closed first),
// and a request after them is answered.
TEST_F(EngineTest, IdleConnectionsHoldNoThreadAndARequestAfterThemIsAnswered)
{
    ArdoEngine* engine = StartEngineMode();
    ASSERT_TRUE(fLayout.WaitForEngine());
    const int threads = ThreadCount();
    const long resident = ResidentKb();

    constexpr int kIdle = 500;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(engine->GetListeningPort()));
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(connection, 0);
        ASSERT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << i;
        idle.push_back(connection);
    }
    // The engine took them all and closed those beyond what it keeps.
    const auto closedByEngine = [&idle] {
        int closed = 0;
        for (int connection : idle) {
            char byte = 0;
            closed += ::recv(connection, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0 ? 1 : 0;
        }
        return closed;
    };
    EXPECT_TRUE(ardotest::Eventually([&] {
        return closedByEngine() == kIdle - static_cast<int>(ArdoEngine::kHeldConnections);
    })) << closedByEngine();
    EXPECT_LE(ThreadCount(), threads);
    EXPECT_LT(ResidentKb() - resident, 64 * 1024);
    EXPECT_TRUE(Logged("connections open; those idle the longest are closed to take new ones"));

    {
        MainThread mainThread;
        ExpectFailureAnswer(fLayout.MakePdf({101}), 5, L"x", L"Source: ", "after the idle connections");
    }
    for (int connection : idle)
        ::close(connection);
    engine->Stop();
    EXPECT_FALSE(engine->IsThreadRunning());
}

}  // namespace
