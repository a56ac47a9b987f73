// The server call against servers that misbehave on purpose (the hostile
// stand-in): replies that inflate without end, replies that trickle or never
// come, and the ways a call is cut short (its deadline, a breaker, an
// interruption of the start-up). Each test runs as its own process with its
// own client configuration.

#include "ArdoClientConfig.h"
#include "ArdoServerCall.h"
#include "EditorialPeer.h"
#include "HostilePeer.h"
#include "SoapCommand.h"
#include "SoapExchangeGuard.h"
#include "TestSupport.h"
#include "TwMainThreadWait.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

// The peak memory measured here would mostly be freed memory that the
// address sanitizer keeps back (256 MB by default): keep little of it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

using namespace std::chrono_literals;
using ardopeer::HostileConnection;
using ardopeer::HostilePeer;
using Clock = std::chrono::steady_clock;

class TestCommand : public SoapCommand {
public:
    TestCommand() : SoapCommand(40) { CreateParams(1); }
};

// The client configuration: the peer, and `extra` lines of the [HOST] section.
void Configure(const HostilePeer& peer, const std::string& extra)
{
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(peer.Port()) + "\n" + extra);
}

// The process's peak resident size so far, in bytes.
uint64_t PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// Sends one command; the status of the connection afterwards.
int CallOnce(bool& succeeded)
{
    TestCommand command;
    ArdoServerCall call;
    succeeded = call.Execute(command, nullptr, false);
    return call.GetConnection()->error;
}

// Reads the request and never answers.
void Silent(HostileConnection& connection)
{
    connection.ReceiveMessage();
    connection.WaitClosed();
}

const std::string kReplyStart = HostilePeer::EnvelopeStart() +
                                "<nsdl:ExecCommandResponse><data><mCommandType>40</mCommandType><mData>"
                                "<item xsi:type=\"xsd:string\">";

TEST(ServerLimits, RepliesThatInflateWithoutEndAreRefusedWithBoundedMemory)
{
    struct Case {
        const char* name;
        std::string head;    // header lines of the answer
        std::string prefix;  // the XML before the fill
        char fill;
        uint64_t bytes;
        bool deflated;
    };
    const uint64_t kGiB = uint64_t(1) << 30;
    const Case cases[] = {
        {"a gigabyte of digits in a text item, deflated", "Content-Encoding: deflate\r\nConnection: close\r\n",
         kReplyStart, '7', kGiB, true},
        {"two gigabytes of spaces between elements, deflated", "Content-Encoding: deflate\r\nConnection: close\r\n",
         HostilePeer::EnvelopeStart() + "<nsdl:ExecCommandResponse>", ' ', 2 * kGiB, true},
        {"ten gigabytes of digits sent plainly", "Connection: close\r\n", kReplyStart, '7', 10 * kGiB, false},
    };
    // The default bound of the XML part of a reply.
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nConnectTimeout=5\nReceiveTimeout=20\n");
    ASSERT_EQ(32, ArdoClientConfig::GetInstance().GetMaxReplySize());
    const auto limits = ArdoServerAccess::ConnectionLimits::FromConfiguration();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::promise<uint64_t> sent;
        HostilePeer peer([&](HostileConnection& connection) {
            connection.ReceiveMessage();
            connection.Send(HostilePeer::AnswerHead(item.head));
            sent.set_value(item.deflated ? connection.SendDeflated(item.prefix, item.fill, item.bytes)
                                         : connection.SendPlain(item.prefix, item.fill, item.bytes));
        });
        ASSERT_TRUE(peer.Start());

        const uint64_t before = PeakMemory();
        {
            ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", peer.Port(), limits);
            tws__CRequest request;
            request.mCommandType = 40;
            nsdl__ExecCommandResponse response{};
            const int status = connection.ExecCommand(&request, response);
            EXPECT_NE(SOAP_OK, status);
            EXPECT_TRUE(ArdoXmlBoundReached(&connection));
            // Read no further than the bound and the runtime's last blocks.
            EXPECT_LT(connection.count, limits.maxXmlBytes + (4 << 20));
        }
        sent.get_future().get();
        // Most of it is the text read so far, held as wide characters by the
        // runtime (about 480 MB in the sanitizer build, a third of that
        // without); unbounded, it was many gigabytes.
        EXPECT_LT(PeakMemory() - before, uint64_t(640) << 20);
    }
}

// Replies that declare gigabytes (with no body at all, even on a plain 404)
// fail the call within a second, before any body is sized by them; those
// whose gzip body inflates to gigabytes fail once the bound of the XML part
// is read (well under a second on an idle machine without the sanitizers;
// the limit here leaves room for a loaded runner). Memory stays small.
TEST(ServerLimits, RepliesDeclaringOrInflatingToGigabytesFailAtOnce)
{
    const uint64_t kGiB = uint64_t(1) << 30;
    // No length: the body runs until the connection closes.
    const std::string gzip = "Content-Encoding: gzip\r\nConnection: close\r\n";
    const struct {
        const char* name;
        std::string head;   // the whole HTTP head
        uint64_t inflated;  // 0: no body
    } cases[] = {
        {"5 GB declared", "HTTP/1.1 200 OK\r\nContent-Length: 4999999999\r\n\r\n", 0},
        {"50 GB declared", "HTTP/1.1 200 OK\r\nContent-Length: 49999999999\r\n\r\n", 0},
        {"5 GB declared on a 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 4999999999\r\n\r\n", 0},
        {"a 10 GiB gzip reply",
         "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" + gzip + "\r\n", 10 * kGiB},
        {"a 10 GiB gzip error page", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n" + gzip + "\r\n",
         10 * kGiB},
    };
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\nConnectTimeout=5\nReceiveTimeout=20\n");
    const auto limits = ArdoServerAccess::ConnectionLimits::FromConfiguration();
    const uint64_t before = PeakMemory();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        HostilePeer peer([&](HostileConnection& connection) {
            connection.ReceiveMessage();
            if (connection.Send(item.head) && item.inflated > 0)
                connection.SendDeflated(HostilePeer::EnvelopeStart() + "<nsdl:ExecCommandResponse>", ' ',
                                        item.inflated, true);
            connection.WaitClosed();
        });
        ASSERT_TRUE(peer.Start());
        const auto start = Clock::now();
        {
            ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", peer.Port(), limits);
            EXPECT_EQ(uint64_t(32) << 20, ArdoMaxDeclaredLength(&connection));
            tws__CRequest request;
            request.mCommandType = 40;
            nsdl__ExecCommandResponse response{};
            EXPECT_NE(SOAP_OK, connection.ExecCommand(&request, response));
            EXPECT_TRUE(connection.error == SOAP_LENGTH || ArdoXmlBoundReached(&connection)) << connection.error;
            EXPECT_LT(connection.count, limits.maxXmlBytes + (4 << 20));
        }
        EXPECT_LT(Clock::now() - start, item.inflated == 0 ? 1s : 10s);
        peer.Stop();
    }
    EXPECT_LT(PeakMemory() - before, uint64_t(256) << 20);
}

TEST(ServerLimits, TheXmlBoundIsReadFromTheConfiguration)
{
    HostilePeer peer([](HostileConnection& connection) {
        connection.ReceiveMessage();
        connection.Send(HostilePeer::AnswerHead("Connection: close\r\n"));
        connection.SendPlain(kReplyStart, '7', 3 << 20);
    });
    ASSERT_TRUE(peer.Start());
    Configure(peer, "MaxReplySize=2\nMaxAttachmentSize=5\nExchangeTimeout=7\nStartupTimeout=3\n");
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    EXPECT_EQ(5, config.GetMaxAttachmentSize());
    EXPECT_EQ(7, config.GetExchangeTimeout());
    EXPECT_EQ(3, config.GetStartupTimeout());
    bool succeeded = true;
    EXPECT_EQ(SOAP_LENGTH, CallOnce(succeeded));
    EXPECT_FALSE(succeeded);
}

TEST(ServerLimits, ATricklingReplyEndsAtTheExchangeDeadline)
{
    // A body without end, one byte every 100 ms: never silent long.
    HostilePeer peer([](HostileConnection& connection) {
        connection.ReceiveMessage();
        connection.Send(HostilePeer::AnswerHead("Connection: close\r\n") + kReplyStart);
        connection.Drip('7', 100);
    });
    ASSERT_TRUE(peer.Start());
    Configure(peer, "ConnectTimeout=5\nReceiveTimeout=30\nExchangeTimeout=2\n");
    const auto begin = Clock::now();
    bool succeeded = true;
    CallOnce(succeeded);
    const auto took = Clock::now() - begin;
    EXPECT_FALSE(succeeded);
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 25s);  // well before the silence limit, however loaded the machine
}

// The waits count time without progress: a reply that keeps moving is read
// to its end however long it takes, one that trickles a byte at a time is
// cut once its silence limit passes, and without a configured total limit
// nothing else ends a call.
TEST(ServerLimits, AReplyThatKeepsMovingIsReadAndATrickleIsCutAsSilence)
{
    {
        // The defaults.
        ardotest::TempDir folder("limits-defaults");
        const ArdoClientConfig config(TwUTF8Conv::Wide(folder.Path()));
        EXPECT_EQ(600, config.GetReceiveTimeout());
        EXPECT_EQ(0, config.GetExchangeTimeout());
    }

    const std::string kReplyEnd = "</item></mData></data></nsdl:ExecCommandResponse>" + HostilePeer::EnvelopeEnd();
    const struct {
        const char* name;
        ardopeer::HostileScript script;
        bool succeeds;
    } cases[] = {
        {"128 KiB every 250 ms for 3 s, with a silence limit of 1 s",
         [&](HostileConnection& connection) {
             connection.ReceiveMessage();
             connection.Send(HostilePeer::AnswerHead("Connection: close\r\n") + kReplyStart);
             const std::string piece(128 * 1024, '7');
             const auto end = Clock::now() + 3s;
             while (Clock::now() < end && connection.Send(piece))
                 std::this_thread::sleep_for(250ms);  // the pace of a slow network
             connection.Send(kReplyEnd);
         },
         true},
        {"a byte every 50 ms, with a silence limit of 1 s",
         [](HostileConnection& connection) {
             connection.ReceiveMessage();
             connection.Send(HostilePeer::AnswerHead("Connection: close\r\n") + kReplyStart);
             connection.Drip('7', 50);
         },
         false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        HostilePeer peer(item.script);
        ASSERT_TRUE(peer.Start());
        ArdoServerAccess::ConnectionLimits limits;  // no total limit
        limits.connectTimeout = 5;
        limits.transferTimeout = 1;
        ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", peer.Port(), limits);
        tws__CRequest request;
        request.mCommandType = 40;
        nsdl__ExecCommandResponse response{};
        const auto begin = Clock::now();
        int status = SOAP_OK;
        {
            ArdoExchange exchange(&connection, connection.GetExchangeTimeout());
            status = connection.ExecCommand(&request, response);
        }
        const auto took = Clock::now() - begin;
        EXPECT_EQ(item.succeeds, status == SOAP_OK && response.data != nullptr);
        EXPECT_GE(took, item.succeeds ? 3s : 1s);
        EXPECT_LT(took, 60s);
    }
}

// A call that waits on the host's main thread serves the host on each slice
// of its wait and ends as soon as the application quits; a call made once it
// quits (the unlock after a cut order, a logout) still reaches the server
// but has a short limit of its own.
TEST(ServerLimits, AWaitOnTheMainThreadServesTheHostAndEndsWhenTheApplicationQuits)
{
    HostilePeer peer(Silent);
    ASSERT_TRUE(peer.Start());
    Configure(peer, "ConnectTimeout=5\nReceiveTimeout=120\n");
    std::atomic<int> served{0};
    std::atomic<bool> quitting{false};
    TwMainThreadWait::Install({[&] { ++served; }, [&] { return quitting.load(); }});
    struct Uninstall {
        ~Uninstall() { TwMainThreadWait::Uninstall(); }
    } uninstall;

    std::thread quitter([&] {
        // Once the call has served the host a few times.
        const auto limit = Clock::now() + 60s;
        while (served.load() < 3 && Clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        quitting = true;
    });
    auto begin = Clock::now();
    bool succeeded = true;
    {
        TestCommand command;
        ArdoServerCall call;
        succeeded = call.Execute(command, nullptr, false);
        EXPECT_TRUE(ArdoExchangeWasCut(call.GetConnection()));
    }
    quitter.join();
    EXPECT_FALSE(succeeded);
    EXPECT_GE(served.load(), 3);
    EXPECT_LT(Clock::now() - begin, 60s);  // the silence limit is 120 s

    begin = Clock::now();
    CallOnce(succeeded);
    const auto took = Clock::now() - begin;
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(2, peer.Accepted());
    EXPECT_GE(took, 2s);   // not cut at once: it waits its short limit
    EXPECT_LT(took, 60s);
}

// A connection that never comes (the server's listen queue is full, so its
// handshake is never answered) is cut like any wait of the call, not only at
// the connect limit.
TEST(ServerLimits, AConnectionThatNeverComesEndsWhenTheApplicationQuits)
{
    // A listener that never accepts, its queue filled.
    int port = 0;
    const int listener = ardotest::ListenOnLoopback(0, port);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<int> fillers;
    for (bool answered = true; answered && fillers.size() < 8;) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
        pollfd entry{fillers.back(), POLLOUT, 0};
        answered = ::poll(&entry, 1, 500) > 0;
    }
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(port) +
                            "\nConnectTimeout=120\nReceiveTimeout=120\n");
    std::atomic<int> served{0};
    std::atomic<bool> quitting{false};
    TwMainThreadWait::Install({[&] { ++served; }, [&] { return quitting.load(); }});
    std::thread quitter([&] {
        const auto limit = Clock::now() + 60s;
        while (served.load() < 3 && Clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        quitting = true;
    });
    const auto begin = Clock::now();
    bool succeeded = true;
    CallOnce(succeeded);
    quitter.join();
    TwMainThreadWait::Uninstall();
    EXPECT_FALSE(succeeded);
    EXPECT_GE(served.load(), 3);
    EXPECT_LT(Clock::now() - begin, 60s);  // the connect limit is 120 s
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

TEST(ServerLimits, StartupCallsHaveTheShortLimitAndEndOnAnInterruption)
{
    HostilePeer peer(Silent);
    ASSERT_TRUE(peer.Start());
    Configure(peer, "ConnectTimeout=5\nReceiveTimeout=30\nStartupTimeout=1\n");
    {
        // A server that never answers holds a start-up call for its limit.
        ArdoStartupExchanges startup(ArdoClientConfig::GetInstance().GetStartupTimeout());
        const auto begin = Clock::now();
        bool succeeded = true;
        CallOnce(succeeded);
        EXPECT_FALSE(succeeded);
        EXPECT_LT(Clock::now() - begin, 25s);  // the silence limit is 30 s
    }
    {
        // An interruption ends the call waiting, and the start-up's later
        // calls do not reach the server.
        ArdoStartupExchanges startup(120);
        std::thread interrupter([&] {
            peer.WaitForAccepted(2);
            ArdoInterruptExchanges();
        });
        const auto begin = Clock::now();
        bool succeeded = true;
        CallOnce(succeeded);
        interrupter.join();
        EXPECT_FALSE(succeeded);
        EXPECT_LT(Clock::now() - begin, 60s);  // the start-up limit is 120 s
        CallOnce(succeeded);
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(2, peer.Accepted());
    }
}

TEST(ServerLimits, InterruptionsBeforeAStartupLeaveItAndOtherCallsAlone)
{
    ardotest::TempDir uploads("limits-uploads");
    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide(uploads.Path()));
    ASSERT_TRUE(peer.Start());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(peer.Port()) + "\n");
    ArdoInterruptExchanges();
    bool succeeded = false;
    CallOnce(succeeded);
    EXPECT_TRUE(succeeded);
    ArdoStartupExchanges shutdown(5);
    CallOnce(succeeded);
    EXPECT_TRUE(succeeded);
}

TEST(ServerLimits, ABreakerEndsACallBlockedOnASilentServer)
{
    HostilePeer peer(Silent);
    ASSERT_TRUE(peer.Start());
    Configure(peer, "ConnectTimeout=5\nReceiveTimeout=120\n");
    ArdoExchangeBreaker breaker;
    std::promise<bool> result;
    std::thread caller([&] {
        ArdoExchangeBreaker::Scope breakable(breaker);
        bool succeeded = true;
        CallOnce(succeeded);
        result.set_value(succeeded);
    });
    ASSERT_TRUE(peer.WaitForAccepted(1));
    const auto begin = Clock::now();
    breaker.Break();
    auto future = result.get_future();
    EXPECT_EQ(std::future_status::ready, future.wait_for(60s));  // the silence limit is 120 s
    caller.join();
    EXPECT_FALSE(future.get());
    EXPECT_LT(Clock::now() - begin, 60s);
}

}  // namespace
