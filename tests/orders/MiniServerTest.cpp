// The mini server on a loopback port, driven by a gSOAP proxy built from the
// same catalogue and by hand-written HTTP requests; a pump stands in for the
// main thread that runs the queued orders.

#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLMiniSSvrImpl.h"
#include "DLOrdenManager.h"
#include "HostClassIDs.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "MiniRequestHandlers.h"
#include "OrdersTestSupport.h"
#include "TestSupport.h"
#include "TwModelIDs.h"
#include "TwUserProfile.h"

#include "soapDLMiniSSvrProxy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The peak memory measured here would mostly be freed memory that the
// address sanitizer keeps back (256 MB by default): keep little of it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

using namespace std::chrono_literals;
using orderstest::Gate;
using orderstest::OrderPump;
using orderstest::TestOrder;

std::atomic<int> gDialogs{0};

bool CountDialog(int, const std::wstring&, const std::vector<ArdoErrorInfo>&)
{
    ++gDialogs;
    return true;
}

// The records of this run's log files.
std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    const std::string folder = TwGetUserProfileFolder() + "/ArdoLogs";
    for (const std::string& name : ardotest::ListFolder(folder)) {
        std::ifstream in(folder + "/" + name);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
    }
    return lines;
}

int CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A raw HTTP client on a loopback port.
class RawClient {
public:
    explicit RawClient(int port)
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fConnected = ::connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(fSocket); }
    bool Connected() const { return fConnected; }
    int Socket() const { return fSocket; }
    // Ends both directions: a blocked send or receive returns.
    void ShutDown() { ::shutdown(fSocket, SHUT_RDWR); }

    void Send(const std::string& envelope, int version)
    {
        std::string request = "POST / HTTP/1.1\r\nHost: localhost\r\n";
        request += version == 1 ? "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"urn:any\"\r\n"
                                : "Content-Type: application/soap+xml; charset=utf-8\r\n";
        request += "Content-Length: " + std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope;
        SendBytes(request);
    }

    void SendBytes(const std::string& request)
    {
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fSocket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    // True when an answer (or the end) arrives within the time.
    bool Readable(std::chrono::milliseconds within)
    {
        pollfd entry{fSocket, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(within.count())) > 0;
    }

    // Everything until the server closes, at most 20 s.
    std::string ReadAll()
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + 20s;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            if (!Readable(100ms))
                continue;
            const ssize_t n = ::recv(fSocket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int fSocket;
    bool fConnected = false;
};

std::string Envelope(int version, const std::string& body, const std::string& header = std::string())
{
    const std::string env = version == 1 ? "http://schemas.xmlsoap.org/soap/envelope/"
                                         : "http://www.w3.org/2003/05/soap-envelope";
    const std::string enc = version == 1 ? "http://schemas.xmlsoap.org/soap/encoding/"
                                         : "http://www.w3.org/2003/05/soap-encoding";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + env +
                       "\" xmlns:SOAP-ENC=\"" + enc +
                       "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                       " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:mdl=\"urn:desk-loom-mini\""
                       " xmlns:h=\"http://schemas.desk-loom.example/h.xsd\">";
    if (!header.empty())
        text += "<SOAP-ENV:Header>" + header + "</SOAP-ENV:Header>";
    return text + "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"" + enc + "\">" + body +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string Post(int port, const std::string& envelope, int version)
{
    RawClient client(port);
    if (!client.Connected())
        return "not connected";
    client.Send(envelope, version);
    return client.ReadAll();
}

// This program stands in for ArdoModel with its login data alone.
const PluginResources& LoginDataResources()
{
    static const PluginResources resources{
        kArdoModelPluginID, "ArdoModel", {}, {{kWorkspaceBoss, {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl}}}}};
    return resources;
}

PluginResourcesRegistration gResources(&LoginDataResources);

}  // namespace

// Never called: keeps the login data's registration in the program.
void OrdersTestReferenceImplementations() { REFERENCE_PMINTERFACE(ArdoLoginDataModelImpl); }

namespace {

// A host session carrying ArdoModel's login data, with a user logged in
// through the facade the plug-ins use.
class LoggedIn {
public:
    explicit LoggedIn(int userId)
    {
        std::string error;
        EXPECT_TRUE(fSession.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetUserId(userId);
    }
    ~LoggedIn() { ArdoLoginData::GetInstance().Disconnect(); }

private:
    HostSession fSession;
};

const std::string kCheckOut =
    "<mdl:Command><command xsi:type=\"mdl:RetirarPagina-Request\"><m-SoloLectura>true</m-SoloLectura>"
    "<m-Paginas>4</m-Paginas></command></mdl:Command>";

class MiniServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        orderstest::InstallCheckOutHandler();
        orderstest::SetCheckOutPlan({});
        orderstest::ClearRuns();
        ArdoErrorManager::SetPresenter(&CountDialog);
        gDialogs = 0;
    }

    void TearDown() override
    {
        if (fServer)
            fServer->Stop();
        SetMiniRequestHandlers(MiniRequestHandlers());
        ArdoErrorManager::SetPresenter(nullptr);
    }

    void StartServer(int backlog = 100)
    {
        fServer = std::make_unique<DLMiniSSvrImpl>("localhost", 0, backlog);
        ASSERT_TRUE(fServer->Start());
        fPort = fServer->GetListeningPort();
        ASSERT_NE(0, fPort);
        fEndpoint = "http://127.0.0.1:" + std::to_string(fPort);
    }

    // A check-out through the proxy; the answer's error, or none.
    struct CheckOutAnswer {
        int status = -1;
        bool isCheckOutResponse = false;
        bool hasError = false;
        int code = 0;
        std::wstring text;
        int success = 0;
        LONG64 hwnd = -7;
    };
    CheckOutAnswer CheckOut()
    {
        DLMiniSSvrProxy proxy(fEndpoint.c_str());
        auto* request = soap_new_mdl__RetirarPagina_Request(&proxy);
        request->m_SoloLectura = true;
        mdl__Response response;
        CheckOutAnswer answer;
        answer.status = proxy.Command(request, response);
        if (answer.status != SOAP_OK || response.response == nullptr)
            return answer;
        answer.isCheckOutResponse = response.response->soap_type() == SOAP_TYPE_mdl__RetirarPagina_Response;
        if (!answer.isCheckOutResponse)
            return answer;
        auto* checkOut = static_cast<mdl__RetirarPagina_Response*>(response.response);
        answer.hasError = checkOut->m_Error != nullptr;
        if (answer.hasError) {
            answer.code = checkOut->m_Error->m_Codigo;
            answer.text = checkOut->m_Error->m_Descripcion;
        }
        answer.success = checkOut->m_nSuccess;
        answer.hwnd = checkOut->m_Hwnd;
        return answer;
    }

    std::unique_ptr<DLMiniSSvrImpl> fServer;
    int fPort = 0;
    std::string fEndpoint;
};

TEST_F(MiniServer, AnswersAProxyOfTheSameCatalogue)
{
    LoggedIn session(4711);
    OrderPump pump;
    StartServer();

    DLMiniSSvrProxy proxy(fEndpoint.c_str());
    mdl__dummy dummy;
    EXPECT_EQ(SOAP_OK, proxy.InicioCliente(dummy));

    mdl__LoginInDesignUserID_Response user;
    ASSERT_EQ(SOAP_OK, proxy.LoginInDesignUserID(user));
    EXPECT_EQ(4711, user.mUserID);
    EXPECT_EQ(nullptr, user.m_Error);
    EXPECT_TRUE(orderstest::Runs().empty());  // no order for the user query

    const CheckOutAnswer good = CheckOut();
    ASSERT_EQ(SOAP_OK, good.status);
    EXPECT_TRUE(good.isCheckOutResponse);
    EXPECT_FALSE(good.hasError);
    EXPECT_EQ(-1, good.success);
    EXPECT_EQ(0, good.hwnd);

    orderstest::SetCheckOutPlan({34, L"Unable to open p4(00001).indd", nullptr});
    const CheckOutAnswer failed = CheckOut();
    ASSERT_EQ(SOAP_OK, failed.status);
    ASSERT_TRUE(failed.hasError);
    EXPECT_EQ(34, failed.code);
    EXPECT_EQ(L"Unable to open p4(00001).indd", failed.text);
    EXPECT_EQ(-1, failed.success);
    EXPECT_EQ(0, failed.hwnd);

    // Both orders ran on the pump, the main thread's stand-in.
    const auto runs = orderstest::Runs();
    ASSERT_EQ(2u, runs.size());
    for (const auto& run : runs)
        EXPECT_EQ(pump.Thread(), run.thread);
}

TEST_F(MiniServer, AnswersHandWrittenEnvelopes)
{
    LoggedIn session(-8);
    OrderPump pump;
    StartServer();
    struct Case {
        const char* name;
        int version;
        std::string body;
        std::string header;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        int handlerCalls;  // check-out handler calls the request makes
    };
    const std::string noMethod = "not implemented: method name or namespace not recognized";
    const std::vector<Case> cases = {
        {"session start in SOAP 1.1", 1, "<mdl:InicioCliente/>", "",
         {"HTTP/1.1 200", "http://schemas.xmlsoap.org/soap/envelope/", "<mdl:dummy"}, {"2003/05"}, 0},
        {"session start in SOAP 1.2 under another prefix", 2,
         "<x:InicioCliente xmlns:x=\"urn:desk-loom-mini\"><extra>1</extra></x:InicioCliente>", "",
         {"HTTP/1.1 200", "http://www.w3.org/2003/05/soap-envelope", "<mdl:dummy"}, {"Fault"}, 0},
        {"user query", 2, "<mdl:LoginInDesignUserID/>", "",
         {"<mdl:LoginInDesignUserID-Response", "<mUserID xsi:type=\"xsd:int\">-8</mUserID>"}, {"m-Error"}, 0},
        {"unknown element", 2, "<mdl:Nope/>", "", {"Method 'mdl:Nope' " + noMethod}, {"mdl:Response"}, 0},
        {"Command of another namespace", 1, "<o:Command xmlns:o=\"urn:other\"/>", "",
         {"Method 'o:Command' " + noMethod, "SOAP-ENV:Client"}, {}, 0},
        {"Command without a command", 2, "<mdl:Command/>", "", {"Fault", "mdl:Command carries no command"},
         {"mdl:Response"}, 0},
        {"Command with a nil command", 2,
         "<mdl:Command><command xsi:type=\"mdl:RetirarPagina-Request\" xsi:nil=\"true\"/></mdl:Command>", "",
         {"Fault", "mdl:Command carries no command"}, {"mdl:Response"}, 0},
        {"Command whose handler throws", 2,
         "<mdl:Command><command xsi:type=\"mdl:ClientCloseSession-Request\"/></mdl:Command>", "",
         {"Fault", "Internal error"}, {"mdl:Response"}, 0},
        {"Command of an unknown request type", 2, "<mdl:Command><command xsi:type=\"mdl:Nope\"/></mdl:Command>", "",
         {"<mdl:Response"}, {"<response", "Fault"}, 0},
        {"check-out in SOAP 1.1 with a session header", 1, kCheckOut,
         "<h:sessionid>77</h:sessionid><h:compresedResponse>false</h:compresedResponse><h:userId>5</h:userId>",
         {"http://schemas.xmlsoap.org/soap/envelope/", "<h:sessionid xsi:type=\"xsd:unsignedInt\">77</h:sessionid>",
          "<response xsi:type=\"mdl:RetirarPagina-Response\">", "<m-nSuccess xsi:type=\"xsd:int\">-1</m-nSuccess>",
          "<m-Hwnd xsi:type=\"xsd:long\">0</m-Hwnd>"},
         {"2003/05", "m-Error", "m-Warnings", "m-Informacion"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int callsBefore = orderstest::CheckOutCalls();
        const std::string answer = Post(fPort, Envelope(c.version, c.body, c.header), c.version);
        for (const std::string& part : c.present)
            EXPECT_NE(std::string::npos, answer.find(part)) << part << "\n" << answer;
        for (const std::string& part : c.absent)
            EXPECT_EQ(std::string::npos, answer.find(part)) << part << "\n" << answer;
        EXPECT_EQ(c.handlerCalls, orderstest::CheckOutCalls() - callsBefore);
    }

    // A failed order: one "m-Error" with its code and text, "m-nSuccess" -1.
    orderstest::SetCheckOutPlan({38, L"Id EI: 12", nullptr});
    const std::string failed = Post(fPort, Envelope(1, kCheckOut), 1);
    EXPECT_EQ(1, CountOf(failed, "<m-Error"));
    EXPECT_NE(std::string::npos, failed.find("<m-Codigo xsi:type=\"xsd:int\">38</m-Codigo>")) << failed;
    EXPECT_NE(std::string::npos, failed.find("<m-Descripcion xsi:type=\"xsd:string\">Id EI: 12</m-Descripcion>"));
    EXPECT_NE(std::string::npos, failed.find("<m-nSuccess xsi:type=\"xsd:int\">-1</m-nSuccess>"));
    EXPECT_NE(std::string::npos, failed.find("http://schemas.xmlsoap.org/soap/envelope/"));
    EXPECT_EQ(0, gDialogs.load());
}

TEST_F(MiniServer, TwoClientsAtOnceAreBothServedAndTheirOrdersRunInTurn)
{
    OrderPump pump;
    StartServer();
    Gate gate;
    orderstest::SetCheckOutPlan({0, L"", [&] { gate.Pass(); }});

    auto first = std::async(std::launch::async, [&] { return CheckOut(); });
    ASSERT_TRUE(gate.WaitForWaiters(1));  // the first order runs and holds the pump
    auto second = std::async(std::launch::async, [&] { return CheckOut(); });
    // The second client is served on its own connection thread meanwhile:
    // its handler has queued its order behind the running one.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (orderstest::CheckOutCalls() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(2, orderstest::CheckOutCalls());
    EXPECT_EQ(1u, orderstest::Runs().size());
    gate.Open();

    EXPECT_EQ(SOAP_OK, first.get().status);
    EXPECT_EQ(SOAP_OK, second.get().status);
    const auto runs = orderstest::Runs();
    ASSERT_EQ(2u, runs.size());
    for (const auto& run : runs) {
        EXPECT_EQ(pump.Thread(), run.thread);
        EXPECT_FALSE(run.overlapped);
    }
}

TEST_F(MiniServer, ConnectionsBeyondTheLimitWaitForAFreePlace)
{
    OrderPump pump;
    StartServer(2);
    Gate gate;
    orderstest::SetCheckOutPlan({0, L"", [&] { gate.Pass(); }});

    auto first = std::async(std::launch::async, [&] { return CheckOut(); });
    ASSERT_TRUE(gate.WaitForWaiters(1));
    auto second = std::async(std::launch::async, [&] { return CheckOut(); });
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (orderstest::CheckOutCalls() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(2, orderstest::CheckOutCalls());

    // Two connections are being served: the third waits in the listen queue.
    RawClient third(fPort);
    ASSERT_TRUE(third.Connected());
    third.Send(Envelope(2, "<mdl:InicioCliente/>"), 2);
    EXPECT_FALSE(third.Readable(300ms));

    gate.Open();
    EXPECT_EQ(SOAP_OK, first.get().status);
    EXPECT_EQ(SOAP_OK, second.get().status);
    EXPECT_NE(std::string::npos, third.ReadAll().find("<mdl:dummy"));
}

// A negative, malformed or absurd HTTP length would have the runtime size a
// body of up to 2^64 bytes; the request is refused and the server goes on.
TEST_F(MiniServer, RequestsWithAMalformedOrAbsurdLengthAreRefused)
{
    LoggedIn session(-8);
    OrderPump pump;
    StartServer();
    const std::string body = "<?xml version=\"1.0\"?><a/>";
    for (const std::string head : {std::string("POST / HTTP/1.1\r\nContent-Length: -55\r\n"),
                                   std::string("PUT /x HTTP/1.1\r\nContent-Length: -55\r\n"),
                                   std::string("PUT /x HTTP/1.1\r\nContent-Length: 99999999999999\r\n"),
                                   std::string("POST / HTTP/1.1\r\nContent-Length: 18446744073709551615x\r\n"),
                                   // a broken request line, as a fuzzer found it
                                   std::string("POSTntent-Ldngth: 552\r\nContent-Length: -55\r\n")}) {
        SCOPED_TRACE(head);
        RawClient client(fPort);
        ASSERT_TRUE(client.Connected());
        client.SendBytes(head + "Connection: close\r\n\r\n" + body);
        const std::string answer = client.ReadAll();
        // An error status (the runtime may take a number of a broken first
        // line for it) with a fault, never an answer.
        EXPECT_EQ(0, answer.rfind("HTTP/1.1 ", 0)) << answer;
        EXPECT_EQ(std::string::npos, answer.find(" 200 ")) << answer;
        EXPECT_NE(std::string::npos, answer.find(":Fault>")) << answer;
    }
    const std::string answer = Post(fPort, Envelope(2, "<mdl:LoginInDesignUserID/>"), 2);
    EXPECT_NE(std::string::npos, answer.find("<mUserID xsi:type=\"xsd:int\">-8</mUserID>")) << answer;
}

// Sends `head`, then a gzip stream of `prefix` and `inflated` bytes of
// `fill`, compressed as it goes (never held whole), until done or the
// server stops taking it.
void SendGzipped(int socket, const std::string& head, const std::string& prefix, char fill, uint64_t inflated)
{
    auto send = [socket](const char* data, size_t size) {
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    };
    if (!send(head.data(), head.size()))
        return;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::string block(1 << 20, fill);
    std::string output(1 << 16, '\0');
    bool open = true;
    auto pump = [&](const std::string& input, size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, flush);
            open = send(output.data(), output.size() - stream.avail_out);
        } while (open && stream.avail_out == 0);
    };
    pump(prefix, prefix.size(), Z_NO_FLUSH);
    for (uint64_t done = 0; open && done < inflated; done += block.size())
        pump(block, block.size(), Z_NO_FLUSH);
    if (open)
        pump(block, 0, Z_FINISH);
    deflateEnd(&stream);
}

// The process's peak resident size so far, in bytes.
uint64_t PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// Requests that declare gigabytes are refused within a second, before any
// body is sized by them; those whose compressed body inflates to gigabytes
// (a SOAP request, or a message that is no SOAP request at all, as an answer
// sent to the server) once the bound of the XML part is read (well under a
// second on an idle machine without the sanitizers; the limit here leaves
// room for a loaded runner). Memory stays small and the server goes on.
TEST_F(MiniServer, RequestsDeclaringOrInflatingToGigabytesAreRefusedAtOnce)
{
    LoggedIn session(-8);
    OrderPump pump;
    StartServer();
    const uint64_t kGiB = uint64_t(1) << 30;
    const std::string xml = "Content-Type: application/soap+xml; charset=utf-8\r\n";
    // No length: the body runs until the connection closes.
    const std::string gzip = "Content-Encoding: gzip\r\n";
    const struct {
        const char* name;
        std::string head;
        uint64_t inflated;  // 0: no body at all
    } cases[] = {
        {"a request declaring 5 GB", "POST / HTTP/1.1\r\n" + xml + "Content-Length: 4999999999\r\n", 0},
        {"a request declaring 50 GB", "POST / HTTP/1.1\r\n" + xml + "Content-Length: 49999999999\r\n", 0},
        {"a request declaring 1 GB", "POST / HTTP/1.1\r\n" + xml + "Content-Length: 1073741824\r\n", 0},
        {"an answer declaring 5 GB", "HTTP/1.1 200 OK\r\nContent-Length: 4999999999\r\n", 0},
        {"a 10 GiB gzip request", "POST / HTTP/1.1\r\n" + xml + gzip, 10 * kGiB},
        {"a 10 GiB gzip answer", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + gzip, 10 * kGiB},
    };
    const uint64_t before = PeakMemory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(fPort);
        ASSERT_TRUE(client.Connected());
        const auto start = std::chrono::steady_clock::now();
        const std::string head = c.head + "Connection: close\r\n\r\n";
        std::thread sender([&] {
            if (c.inflated == 0)
                client.SendBytes(head);
            else
                SendGzipped(client.Socket(), head, Envelope(2, "<mdl:InicioCliente>"), ' ', c.inflated);
        });
        const std::string answer = client.ReadAll();
        const auto took = std::chrono::steady_clock::now() - start;
        client.ShutDown();  // the sender stops at once
        sender.join();
        EXPECT_LT(took, c.inflated == 0 ? 1s : 10s);
        // A fault when the server could still send one before closing.
        EXPECT_EQ(std::string::npos, answer.find(" 200 ")) << answer.substr(0, 300);
    }
    EXPECT_LT(PeakMemory() - before, uint64_t(256) << 20);
    const std::string answer = Post(fPort, Envelope(2, "<mdl:LoginInDesignUserID/>"), 2);
    EXPECT_NE(std::string::npos, answer.find("<mUserID xsi:type=\"xsd:int\">-8</mUserID>")) << answer;
}

// The threads of this process now.
int ThreadCount() { return static_cast<int>(ardotest::ListFolder("/proc/self/task").size()); }

// Local peers that take every place and send no whole request (idle, or
// trickling a request a byte now and then) cannot keep a request from being
// answered at once: the connection that has waited longest for its request
// makes room, and the threads and memory stay bounded.
TEST_F(MiniServer, IdleOrTricklingPeersCannotKeepARequestWaiting)
{
    StartServer();
    const int threadsBefore = ThreadCount();
    const uint64_t memoryBefore = PeakMemory();
    const struct {
        const char* name;
        int count;
        std::string sent;
    } cases[] = {
        {"500 idle connections", 500, ""},
        {"100 connections that have sent the start of a request", 100, "POST / HTTP/1.1\r\nHost: lo"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        std::vector<std::unique_ptr<RawClient>> peers;
        for (int i = 0; i < item.count; ++i) {
            peers.push_back(std::make_unique<RawClient>(fPort));
            ASSERT_TRUE(peers.back()->Connected());
            if (!item.sent.empty())
                peers.back()->SendBytes(item.sent);
        }
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_NE(std::string::npos, Post(fPort, Envelope(2, "<mdl:InicioCliente/>"), 2).find("<mdl:dummy"));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);  // the request limit is 30 s
        // The served places' threads, and a few that are ending.
        EXPECT_LE(ThreadCount(), threadsBefore + 100 + 16);
    }
    EXPECT_LT(PeakMemory() - memoryBefore, uint64_t(256) << 20);
}

TEST_F(MiniServer, StopWhileWaitingInAcceptIsQuiet)
{
    StartServer();
    const size_t logged = LogLines().size();
    const auto before = std::chrono::steady_clock::now();
    fServer->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(0, fServer->GetListeningPort());
    EXPECT_EQ(0, gDialogs.load());
    EXPECT_EQ(logged, LogLines().size());
    // Nobody listens any more.
    RawClient late(fPort);
    EXPECT_FALSE(late.Connected());
}

TEST_F(MiniServer, StopAnswersOrdersThatWillNoLongerRun)
{
    StartServer();  // and no pump: the main thread no longer runs orders
    auto waiting = std::async(std::launch::async, [&] { return CheckOut(); });
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (DLOrdenManager::GetInstance().Front() == nullptr && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_NE(nullptr, DLOrdenManager::GetInstance().Front());
    fServer->Stop();
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(60s));
    const CheckOutAnswer answer = waiting.get();
    ASSERT_EQ(SOAP_OK, answer.status);
    ASSERT_TRUE(answer.hasError);
    EXPECT_EQ(36, answer.code);
    EXPECT_TRUE(orderstest::Runs().empty());
}

TEST_F(MiniServer, StartFailsWhenItCannotListen)
{
    // A port that another socket listens on.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(taken, 5));
    socklen_t length = sizeof(address);
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const int takenPort = ntohs(address.sin_port);

    struct Case {
        std::string host;
        int port;
    };
    for (const Case& c : {Case{"localhost", takenPort}, Case{"127.0.0.1", takenPort}, Case{"192.0.2.1", 0}}) {
        SCOPED_TRACE(c.host);
        const size_t logged = LogLines().size();
        DLMiniSSvrImpl server(c.host, c.port, 100);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(server.Start());
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
        EXPECT_EQ(0, server.GetListeningPort());
        server.Stop();  // the server thread has ended: all it logged is there
        EXPECT_EQ(logged + 1, LogLines().size());  // one record, no stream of them
    }
    EXPECT_EQ(0, gDialogs.load());
    ::close(taken);
}

// Accept fails at once, again and again (as when the process has run out of
// descriptors) while a connection waits: one dialog, one record, no busy
// loop; once accept works again, the waiting connection is served.
std::atomic<bool> gAcceptFails{false};
std::atomic<int> gAcceptCalls{0};
// When the first and the third attempt were made.
std::atomic<std::chrono::steady_clock::rep> gFirstAttempt{0};
std::atomic<std::chrono::steady_clock::rep> gThirdAttempt{0};

SOAP_SOCKET FailingAccept(struct soap*, SOAP_SOCKET listening, struct sockaddr* address, int* length)
{
    const int call = ++gAcceptCalls;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (call == 1)
        gFirstAttempt = now;
    else if (call == 3)
        gThirdAttempt = now;
    if (gAcceptFails) {
        errno = EMFILE;
        return SOAP_INVALID_SOCKET;
    }
    socklen_t size = static_cast<socklen_t>(*length);
    const SOAP_SOCKET accepted = ::accept(listening, address, &size);
    *length = static_cast<int>(size);
    return accepted;
}

TEST_F(MiniServer, AcceptFailuresNeitherSpinNorFlood)
{
    const auto logged = LogLines();
    gAcceptFails = true;
    fServer = std::make_unique<DLMiniSSvrImpl>("localhost", 0, 100);
    fServer->faccept = FailingAccept;
    ASSERT_TRUE(fServer->Start());
    fPort = fServer->GetListeningPort();
    RawClient client(fPort);
    ASSERT_TRUE(client.Connected());
    client.Send(Envelope(2, "<mdl:InicioCliente/>"), 2);

    // Three failed attempts in a row: the server pauses between them (50 ms,
    // then 100 ms), so they take a while however fast the machine is.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (gAcceptCalls < 3 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(5ms);
    gAcceptFails = false;

    ASSERT_GE(gAcceptCalls.load(), 3);
    const std::chrono::steady_clock::duration took(gThirdAttempt.load() - gFirstAttempt.load());
    EXPECT_GE(took, 140ms);  // paused between attempts, not spinning
    EXPECT_EQ(1, gDialogs.load());
    const auto lines = LogLines();
    EXPECT_EQ(CountContaining(logged, "accept failed") + 1, CountContaining(lines, "accept failed"));
    EXPECT_EQ(logged.size() + 1, lines.size());
    EXPECT_NE(std::string::npos, client.ReadAll().find("<mdl:dummy"));
}

}  // namespace
