#include "DLMiniSSvrImpl.h"

#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLOrdenManager.h"
#include "SoapConnection.h"
#include "SoapExchangeGuard.h"
#include "SoapServe.h"
#include "TwException.h"
#include "TwUTF8Conv.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// A connection that sends or takes nothing for this long is dropped, so a
// stalled client cannot keep one of the served places for ever.
constexpr int kConnectionTimeoutSeconds = 30;
// A request must arrive whole within this time of its connection, however
// it trickles, and an answer, once made, go out within it.
constexpr int kRequestSeconds = 30;
constexpr int kAnswerSeconds = 30;
// How long Stop lets workers whose orders it refused finish their answers.
constexpr std::chrono::milliseconds kStopGrace(2000);
// Pauses after a failed accept: doubled at each failure in a row, up to the
// longest; a repeated failure is logged again at most once per interval.
constexpr std::chrono::milliseconds kFirstPause(50);
constexpr std::chrono::milliseconds kLongestPause(2000);
constexpr std::chrono::seconds kRepeatLogInterval(60);

// The connection the calling thread serves (null on other threads).
thread_local MiniSoapThread* tServing = nullptr;

// The first loopback address that `host` names, IPv4 before IPv6, as numeric
// text; empty when it names none.
std::string LoopbackAddress(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return std::string();
    std::string ipv4, ipv6;
    char text[INET6_ADDRSTRLEN] = {};
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && ipv4.empty()) {
            const in_addr& address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            if ((ntohl(address.s_addr) >> 24) == 127 && inet_ntop(AF_INET, &address, text, sizeof(text)))
                ipv4 = text;
        } else if (entry->ai_family == AF_INET6 && ipv6.empty()) {
            const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
            if (IN6_IS_ADDR_LOOPBACK(&address) && inet_ntop(AF_INET6, &address, text, sizeof(text)))
                ipv6 = text;
        }
    }
    freeaddrinfo(found);
    return !ipv4.empty() ? ipv4 : ipv6;
}

std::wstring FaultText(DLMiniSSvrService& service)
{
    char text[1024] = {};
    service.soap_sprint_fault(text, sizeof(text));
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return TwUTF8Conv::Wide(line);
}

// Failures of the accept loop in a row: the first is reported in full (a
// failed accept with an error number as an error dialog, as always a log
// record), the next ones only as a log record once per interval; each is
// followed by a pause that grows while the failures go on.
class LoopFailures {
public:
    std::chrono::milliseconds AcceptFailed(DLMiniSSvrService& listener)
    {
        if (fInARow == 0) {
            if (listener.errnum != 0) {
                ArdoErrorManager::GetInstance()->ReportSoapFaultWithInfo(&listener, std::wstring());
                ARDO_LOG(error) << L"Mini server: accept failed: " << FaultText(listener);
            } else {
                ARDO_LOG(error) << L"Server Time Out";
            }
            fLastLog = std::chrono::steady_clock::now();
        } else {
            Again(FaultText(listener));
        }
        return Next();
    }

    std::chrono::milliseconds WorkerFailed(const std::wstring& what)
    {
        if (fInARow == 0) {
            ARDO_LOG(error) << L"Mini server: cannot serve a connection: " << what;
            fLastLog = std::chrono::steady_clock::now();
        } else {
            Again(what);
        }
        return Next();
    }

    void Succeeded()
    {
        fInARow = 0;
        fUnlogged = 0;
    }

private:
    void Again(const std::wstring& what)
    {
        ++fUnlogged;
        const auto now = std::chrono::steady_clock::now();
        if (now - fLastLog < kRepeatLogInterval)
            return;
        ARDO_LOG(error) << L"Mini server: the accept loop failed " << fUnlogged << L" more times: " << what;
        fLastLog = now;
        fUnlogged = 0;
    }

    std::chrono::milliseconds Next()
    {
        ++fInARow;
        std::chrono::milliseconds pause = kFirstPause;
        for (int i = 1; i < fInARow && pause < kLongestPause; ++i)
            pause *= 2;
        return std::min(pause, kLongestPause);
    }

    int fInARow = 0;
    int fUnlogged = 0;
    std::chrono::steady_clock::time_point fLastLog;
};

}  // namespace

// DLMiniSSvrOperations ---------------------------------------------------------

DLMiniSSvrOperations::DLMiniSSvrOperations()
{
    // Every served connection waits through the guard: its request and its
    // answer each have a total limit, not only one on silences.
    ArdoGuardExchanges(this);
    ArdoApplyConfiguredBounds(this);
}

DLMiniSSvrService* DLMiniSSvrOperations::copy()
{
    return new (std::nothrow) DLMiniSSvrOperations(static_cast<const struct soap&>(*this));
}

int DLMiniSSvrOperations::Command(mdl__Command_Request* command, mdl__Response& response)
{
    MiniSoapThread::RequestRead();
    if (command == nullptr)
        return soap_senderfault("mdl:Command carries no command", nullptr);
    struct Made {
        ~Made() { MiniSoapThread::AnswerMade(); }
    } made;
    try {
        response.response = command->Execute();
    } catch (const std::exception& e) {
        ARDO_LOG(error) << L"Mini server: a command failed: " << TwUTF8Conv::Wide(e.what());
        return soap_receiverfault("Internal error", nullptr);
    } catch (...) {
        ARDO_LOG(error) << L"Mini server: a command failed";
        return soap_receiverfault("Internal error", nullptr);
    }
    return SOAP_OK;
}

int DLMiniSSvrOperations::InicioCliente(mdl__dummy&)
{
    MiniSoapThread::RequestRead();
    return SOAP_OK;
}

int DLMiniSSvrOperations::LoginInDesignUserID(mdl__LoginInDesignUserID_Response& response)
{
    MiniSoapThread::RequestRead();
    response.mUserID = ArdoLoginData::GetInstance().GetUserId();
    return SOAP_OK;
}

// DLMiniSSvrWorkers ------------------------------------------------------------

DLMiniSSvrWorkers::DLMiniSSvrWorkers(int limit) : fLimit(std::max(limit, 1)) {}

DLMiniSSvrWorkers::~DLMiniSSvrWorkers()
{
    // The server's Stop has joined every thread; one left is the thread
    // releasing the last reference, which cannot join itself.
    for (auto& [id, worker] : fWorkers) {
        if (worker.thread.joinable()) {
            if (worker.thread.get_id() == std::this_thread::get_id())
                worker.thread.detach();
            else
                worker.thread.join();
        }
    }
}

bool DLMiniSSvrWorkers::WaitForRoom()
{
    Reap();
    std::unique_lock<std::mutex> guard(fLock);
    fChanged.wait(guard, [this] { return fStopped.load() || fActive < fLimit || OldestReader() != nullptr; });
    return !fStopped.load();
}

DLMiniSSvrWorkers::Worker* DLMiniSSvrWorkers::OldestReader()
{
    // Numbered in the order of their connections.
    for (auto& [id, worker] : fWorkers)
        if (worker.reading && !worker.dropped && !worker.left && soap_valid_socket(worker.socket))
            return &worker;
    return nullptr;
}

bool DLMiniSSvrWorkers::MakeRoom()
{
    int dropped = 0;
    {
        std::unique_lock<std::mutex> guard(fLock);
        while (!fStopped.load() && fActive >= fLimit) {
            // One at a time: the one dropped last leaves first.
            const bool leaving = std::any_of(fWorkers.begin(), fWorkers.end(), [](const auto& entry) {
                return entry.second.dropped && !entry.second.left;
            });
            Worker* oldest = leaving ? nullptr : OldestReader();
            if (oldest != nullptr) {
                // Its blocked receive returns; the worker ends and leaves.
                ::shutdown(oldest->socket, SHUT_RDWR);
                oldest->dropped = true;
                ++dropped;
            }
            fChanged.wait(guard);
        }
        fDroppedUnlogged += dropped;
        const auto now = std::chrono::steady_clock::now();
        if (fDroppedUnlogged > 0 && (fDroppedLogged == std::chrono::steady_clock::time_point() ||
                                     now - fDroppedLogged >= kRepeatLogInterval)) {
            ARDO_LOG(warning) << L"Mini server: every place taken; dropped " << fDroppedUnlogged
                              << L" connections that had not sent their request";
            fDroppedUnlogged = 0;
            fDroppedLogged = now;
        }
    }
    Reap();
    return !fStopped.load();
}

bool DLMiniSSvrWorkers::Pause(std::chrono::milliseconds pause)
{
    std::unique_lock<std::mutex> guard(fLock);
    fChanged.wait_for(guard, pause, [this] { return fStopped.load(); });
    return !fStopped.load();
}

uint64_t DLMiniSSvrWorkers::Enter(SOAP_SOCKET socket)
{
    std::lock_guard<std::mutex> guard(fLock);
    const uint64_t id = ++fNext;
    fWorkers[id].socket = socket;
    ++fActive;
    return id;
}

void DLMiniSSvrWorkers::Launch(uint64_t id, std::function<void()> body)
{
    // Made under the lock, so the thread cannot leave before it is recorded.
    std::lock_guard<std::mutex> guard(fLock);
    fWorkers[id].thread = std::thread(std::move(body));
}

void DLMiniSSvrWorkers::RequestRead(uint64_t id)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fWorkers.find(id);
    if (found != fWorkers.end())
        found->second.reading = false;
}

void DLMiniSSvrWorkers::Leave(uint64_t id)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fWorkers.find(id);
    if (found != fWorkers.end()) {
        found->second.left = true;
        found->second.socket = SOAP_INVALID_SOCKET;  // closed by its owner next
        if (!found->second.thread.joinable())
            fWorkers.erase(found);  // never got a thread
    }
    --fActive;
    fChanged.notify_all();
}

void DLMiniSSvrWorkers::Reap()
{
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> guard(fLock);
        for (auto it = fWorkers.begin(); it != fWorkers.end();) {
            if (it->second.left && it->second.thread.joinable()) {
                ended.push_back(std::move(it->second.thread));
                it = fWorkers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::thread& thread : ended)
        thread.join();
}

void DLMiniSSvrWorkers::Stop()
{
    std::lock_guard<std::mutex> guard(fLock);
    fStopped = true;
    fChanged.notify_all();
}

int DLMiniSSvrWorkers::Active()
{
    std::lock_guard<std::mutex> guard(fLock);
    return fActive;
}

void DLMiniSSvrWorkers::Finish(std::chrono::milliseconds grace)
{
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> guard(fLock);
        if (!fChanged.wait_for(guard, grace, [this] { return fActive == 0; })) {
            for (auto& [id, worker] : fWorkers) {
                if (!worker.left && soap_valid_socket(worker.socket))
                    ::shutdown(worker.socket, SHUT_RDWR);
            }
        }
        for (auto& [id, worker] : fWorkers) {
            if (worker.thread.joinable())
                threads.push_back(std::move(worker.thread));
        }
        fWorkers.clear();
    }
    for (std::thread& thread : threads)
        thread.join();
}

// MiniSoapThread ---------------------------------------------------------------

MiniSoapThread::MiniSoapThread(DLMiniSSvrService* service, std::shared_ptr<DLMiniSSvrWorkers> workers)
    : fService(service), fWorkers(std::move(workers)), fId(fWorkers->Enter(service->socket))
{
}

MiniSoapThread::~MiniSoapThread()
{
    fWorkers->Leave(fId);
    if (fService != nullptr) {
        fService->destroy();
        delete fService;  // closes the connection
    }
}

void MiniSoapThread::Start()
{
    fWorkers->Launch(fId, [this] { Run(); });
}

void MiniSoapThread::RequestRead()
{
    if (tServing == nullptr)
        return;
    tServing->fWorkers->RequestRead(tServing->fId);
    // The order it may wait for has no limit; the answer gets its own.
    ArdoRestartExchange(tServing->fService, 0);
}

void MiniSoapThread::AnswerMade()
{
    if (tServing != nullptr)
        ArdoRestartExchange(tServing->fService, kAnswerSeconds);
}

void MiniSoapThread::Run()
{
    tServing = this;
    try {
        // The request within its limit, however it trickles.
        ArdoExchange exchange(fService, kRequestSeconds);
        fService->serve();
    } catch (const std::exception& e) {
        ARDO_LOG(error) << L"Mini server: serving a connection failed: " << TwUTF8Conv::Wide(e.what());
    } catch (...) {
        ARDO_LOG(error) << L"Mini server: serving a connection failed";
    }
    tServing = nullptr;
    delete this;
}

// DLMiniSSvrImpl ---------------------------------------------------------------

DLMiniSSvrImpl::DLMiniSSvrImpl(const std::string& host, int port, int backlog)
    : fHost(host), fPort(port), fBacklog(backlog), fStartSemaphore(0)
{
}

DLMiniSSvrImpl::~DLMiniSSvrImpl()
{
    if (fServerThread.joinable())
        Stop();
}

bool DLMiniSSvrImpl::Start()
{
    if (fServerThread.joinable())
        return fStarted;
    fWorkers = std::make_shared<DLMiniSSvrWorkers>(fBacklog);
    DLOrdenManager::GetInstance().Open();
    fServerThread = std::thread([this] { Run(); });
    fStartSemaphore.TimedWait(10000000);
    return fStarted;
}

void DLMiniSSvrImpl::Stop()
{
    if (fWorkers)
        fWorkers->Stop();
    // Shutting the listening socket down wakes the pending accept.
    const SOAP_SOCKET listening = fListening.load();
    if (soap_valid_socket(listening))
        ::shutdown(listening, SHUT_RDWR);
    if (fServerThread.joinable())
        fServerThread.join();
    const SOAP_SOCKET closing = fListening.exchange(SOAP_INVALID_SOCKET);
    if (soap_valid_socket(closing)) {
        ::close(closing);
        master = SOAP_INVALID_SOCKET;
    }
    fStarted = false;
    // The main thread runs no more orders: wake the workers that wait for one.
    DLOrdenManager::GetInstance().Close(SCErrInternal, L"DLMiniSSvrImpl::Stop");
    if (fWorkers)
        fWorkers->Finish(kStopGrace);
    DLOrdenManager::GetInstance().DeleteHandedOver();
}

int DLMiniSSvrImpl::GetListeningPort() const
{
    const SOAP_SOCKET listening = fListening.load();
    return soap_valid_socket(listening) ? ArdoSocketPort(listening) : 0;
}

bool DLMiniSSvrImpl::Listen()
{
    const std::string address = LoopbackAddress(fHost);
    if (address.empty()) {
        ARDO_LOG(error) << L"Mini server: \"" << TwUTF8Conv::Wide(fHost)
                        << L"\" names no loopback address; the server does not listen";
        return false;
    }
    bind_flags = SO_REUSEADDR;     // restart at once after connections this side closed
    socket_flags = MSG_NOSIGNAL;   // a client that hangs up fails its send only
    recv_timeout = kConnectionTimeoutSeconds;
    send_timeout = kConnectionTimeoutSeconds;
    const SOAP_SOCKET listening = bind(address.c_str(), fPort, fBacklog);
    if (!soap_valid_socket(listening)) {
        ARDO_LOG(error) << L"Mini server: cannot listen on " << TwUTF8Conv::Wide(address) << L" port " << fPort
                        << L": " << FaultText(*this);
        return false;
    }
    fListening = listening;
    return true;
}

void DLMiniSSvrImpl::Run()
{
    const bool listening = Listen();
    fStarted = listening;
    fStartSemaphore.Post();
    if (!listening)
        return;  // nothing to accept: the thread ends and Stop joins it
    LoopFailures failures;
    while (fWorkers->WaitForRoom()) {
        if (!soap_valid_socket(accept())) {
            if (fWorkers->Stopped())
                break;
            if (!fWorkers->Pause(failures.AcceptFailed(*this)))
                break;
            continue;
        }
        if (!fWorkers->MakeRoom()) {
            ::close(socket);
            socket = SOAP_INVALID_SOCKET;
            break;
        }
        DLMiniSSvrService* connection = copy();
        const SOAP_SOCKET accepted = socket;
        socket = SOAP_INVALID_SOCKET;  // the copy owns the connection
        if (connection == nullptr) {
            ::close(accepted);
            if (!fWorkers->Pause(failures.WorkerFailed(L"out of memory")))
                break;
            continue;
        }
        auto* worker = new (std::nothrow) MiniSoapThread(connection, fWorkers);
        if (worker == nullptr) {
            delete connection;
            if (!fWorkers->Pause(failures.WorkerFailed(L"out of memory")))
                break;
            continue;
        }
        try {
            worker->Start();
        } catch (const std::system_error& e) {
            delete worker;  // closes the connection
            if (!fWorkers->Pause(failures.WorkerFailed(TwUTF8Conv::Wide(e.what()))))
                break;
            continue;
        }
        failures.Succeeded();
    }
}
