/*
 * Keeps one connection to the editorial server alive and lets the server send requests over it.
 * Login() obtains a session, copies the preferences and announces the session through
 * ClientConnect(); Run(), on the thread made by Start(), hands the connection to a new
 * DLSSvrClientService for each pass and logs in again when it has closed. Hooks on open and close
 * mirror the runtime's descriptor in fSocket under fSocketLock, so that Stop() on another thread
 * can shut it down and wake a blocked read. Bytes the connect step read too far travel in fAhead
 * to the next pass.
 */
#include "DLServerClient.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoLogText.h"
#include "ArdoLoginData.h"
#include "ArdoMachineConfig.h"
#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"
#include "DLSSvrClientService.h"
#include "SoapServe.h"
#include "TwUTF8Conv.h"

#include <netinet/in.h>
#include <pthread.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <sstream>

namespace {

constexpr auto kRetryDelay = std::chrono::milliseconds(100);
constexpr int kClientKeepAliveIdleSeconds = 60;

std::wstring MachineId()
{
    try {
        return ArdoMachineConfig::GetInstance().GetUID();
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"No machine identifier for the login: " << TwUTF8Conv::Wide(error.what());
        return std::wstring();
    }
}

}  // namespace

// Finds the end of the header, then adds the body by its framing. For "HTTP/1.1 200 OK",
// "Content-Length: 5", an empty line and "helloPOST", the header ends at 34, the body starts at 38
// and the result is 43, where "POST" begins.
size_t ArdoHttpMessageLength(const std::string& bytes)
{
    const size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return std::string::npos;
    // The last field keeps its line end, so the searches below can match whole lines; lower case
    // makes them independent of the sender's spelling.
    std::string header = bytes.substr(0, headerEnd + 2);
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = headerEnd + 4;
    if (header.find("\r\ntransfer-encoding: chunked\r\n") != std::string::npos) {
        // For a body of the lines "5", "hello", "0" and an empty one, at moves from the body's
        // start to 3, 10 and 13 behind it and, after the trailer loop, to 15.
        for (;;) {
            const size_t lineEnd = bytes.find("\r\n", at);
            if (lineEnd == std::string::npos)
                return std::string::npos;
            char* end = nullptr;
            const std::string sizeText = bytes.substr(at, lineEnd - at);
            // Stops at the first character that is no hex digit, so a chunk extension behind the
            // size is ignored; no digit at all gives npos.
            const unsigned long size = std::strtoul(sizeText.c_str(), &end, 16);
            if (end == sizeText.c_str())
                return std::string::npos;
            // The line end was found inside bytes, so at is at most bytes.size() and the
            // subtractions below cannot wrap.
            at = lineEnd + 2;
            if (size == 0)
                break;
            // The data and its line end; a size from the peer may be any number.
            if (size > bytes.size() - at || bytes.size() - at - size < 2)
                return std::string::npos;
            at += size + 2;
        }
        // Trailer lines up to an empty one.
        for (;;) {
            const size_t lineEnd = bytes.find("\r\n", at);
            if (lineEnd == std::string::npos)
                return std::string::npos;
            const bool empty = lineEnd == at;
            at = lineEnd + 2;
            if (empty)
                return at;
        }
    }
    const size_t field = header.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return std::string::npos;  // ends with the connection: nothing can follow
    // 17 is the length of the searched text, its line break included; strtoul skips the blanks
    // before the number.
    const unsigned long length = std::strtoul(header.c_str() + field + 17, nullptr, 10);
    // Comparing with the bytes present, rather than adding first, keeps a huge length from
    // overflowing.
    return length <= bytes.size() - at ? at + length : std::string::npos;
}

DLServerClient* DLServerClient::GetInstance()
{
    static DLServerClient client;
    return &client;
}

DLServerClient::DLServerClient() : ArdoServer(kKeepAliveMode, kKeepAliveMode)
{
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    fTransferTimeout = config.GetReceiveTimeout();
    fExchangeTimeout = config.GetExchangeTimeout();
    connect_timeout = config.GetConnectTimeout();
    // A server that stops reading fails the answer instead of blocking the
    // thread; waiting for the server's requests has no limit.
    send_timeout = fTransferTimeout;
    recv_timeout = 0;
    tcp_keep_alive = 1;
    // Kept for the hooks, which call them, and for the serving passes, whose contexts cannot use
    // the hooks.
    fOpen = fopen;
    fCloseSocket = fclosesocket;
    fopen = OpenTracked;
    fclosesocket = CloseTracked;
}

DLServerClient::~DLServerClient()
{
    if (fThread.joinable() && fThread.get_id() != boost::this_thread::get_id()) {
        fStop = true;
        fWake.notify_all();
        ShutdownConnection();
        fThread.join();
    }
    CloseConnection();
    // The runtime's own functions, which need none of this object's members.
    fopen = fOpen;
    fclosesocket = fCloseSocket;
}

SOAP_SOCKET DLServerClient::OpenTracked(struct soap* soap, const char* endpoint, const char* host, int port)
{
    auto& client = static_cast<DLServerClient&>(*static_cast<DLSSvrProxy*>(soap));
    const SOAP_SOCKET socket = client.fOpen(soap, endpoint, host, port);
    if (soap_valid_socket(socket)) {
        // Stop() sets fStop before it takes this lock, so either it finds the descriptor stored
        // here and shuts it down, or this thread sees fStop below; a new connection cannot slip
        // between the two.
        std::lock_guard<std::mutex> guard(client.fSocketLock);
        client.fSocket = socket;
        if (client.fStop)  // stopped while connecting: the exchange fails at once
            ::shutdown(socket, SHUT_RDWR);
    }
    return socket;
}

size_t DLServerClient::ReceiveRecorded(struct soap* soap, char* buffer, size_t length)
{
    auto& client = static_cast<DLServerClient&>(*static_cast<DLSSvrProxy*>(soap));
    const size_t count = client.fReceive(soap, buffer, length);
    client.fReceived.append(buffer, count);
    return count;
}

int DLServerClient::CloseTracked(struct soap* soap, SOAP_SOCKET socket)
{
    auto& client = static_cast<DLServerClient&>(*static_cast<DLSSvrProxy*>(soap));
    // The mutex is not recursive, and soap_closesock() ends up here: no caller may hold
    // fSocketLock while closing.
    std::lock_guard<std::mutex> guard(client.fSocketLock);
    if (socket == client.fSocket)
        client.fSocket = SOAP_INVALID_SOCKET;
    return client.fCloseSocket(soap, socket);
}

void DLServerClient::SetClientKind(int kind) { fClientKind = kind; }

void DLServerClient::SetUserName(const std::wstring& name)
{
    std::lock_guard<std::mutex> guard(fDataLock);
    fUserName = name;
}

void DLServerClient::SetPassword(const std::wstring& password)
{
    std::lock_guard<std::mutex> guard(fDataLock);
    fPassword = password;
}

void DLServerClient::AddListener(DLServerClientListener* listener)
{
    std::lock_guard<std::recursive_mutex> guard(fListenerLock);
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void DLServerClient::RemoveListener(DLServerClientListener* listener)
{
    // Waits for a notification in progress on another thread.
    std::lock_guard<std::recursive_mutex> guard(fListenerLock);
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

void DLServerClient::Notify(void (DLServerClientListener::*notification)())
{
    // Held during the callbacks, so a listener must not wait for another thread that adds or
    // removes listeners; the lock is recursive, so the listener itself may do so.
    std::lock_guard<std::recursive_mutex> guard(fListenerLock);
    // A listener may add or remove listeners (itself included) meanwhile.
    const std::vector<DLServerClientListener*> listeners = fListeners;
    for (DLServerClientListener* listener : listeners) {
        // Skips a listener removed earlier in this round; one added meanwhile is not called before
        // the next.
        if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
            (listener->*notification)();
    }
}

std::wstring DLServerClient::ReplaceHostPlaceholder(const std::wstring& text)
{
    static const std::wstring kPlaceholder = L"%ArdoHOST%";
    std::wstring replaced = text;
    const size_t found = replaced.find(kPlaceholder);
    if (found != std::wstring::npos)
        replaced.replace(found, kPlaceholder.size(), ArdoClientConfig::GetInstance().GetHost());
    return replaced;
}

bool DLServerClient::Login()
{
    if (!StoreLogin())
        return false;
    StorePreferences();
    if (!ClientConnect(ArdoLoginData::GetInstance().GetSessionId())) {
        // Ends the retry loop in Run(), while a failed StoreLogin() leaves the flag alone and is
        // tried again.
        fFailed = true;
        return false;
    }
    Notify(&DLServerClientListener::OnServerClientConnected);
    return true;
}

// SCLogin, and the reply's values into the login data.
bool DLServerClient::StoreLogin()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    SCLogin command;
    command.SetClientVersion(5, 10, 77);
    // A login by name stores the reply's user id, so later logins go by id unless that is 0.
    const int userId = login.GetUserId();
    if (userId != 0) {
        command.SetUserId(userId);
    } else {
        std::lock_guard<std::mutex> guard(fDataLock);
        command.SetUserName(fUserName);
        command.SetPassword(fPassword);
    }
    command.SetMachineId(MachineId());
    command.SetClientKind(fClientKind);

    ArdoServerCall call;
    const bool answered = call.Execute(command, nullptr, false);
    // A reply without a session is no login, whatever else it holds.
    if (!answered || command.GetSessionId() < 1) {
        unsigned heldBack = 0;
        if (fLoginErrors.Allow(heldBack)) {
            if (command.HasError()) {
                ARDO_LOG(error) << L"SCLogin error: (" << command.GetErrorCode() << L") "
                                << ArdoLogText(command.GetErrorMessage()) << ArdoLogHeldBack(heldBack);
            } else if (answered) {
                ARDO_LOG(error) << L"SCLogin error: the reply holds no session" << ArdoLogHeldBack(heldBack);
            } else {
                ARDO_LOG(error) << L"SCLogin error" << ArdoLogHeldBack(heldBack);
            }
        }
        return false;
    }
    // Reached only with a valid session, so a failed login leaves the earlier login data as they
    // were.
    login.SetSessionId(command.GetSessionId());
    login.SetUserId(command.GetUserId());
    login.SetUserFullName(command.GetUserFullName());
    login.SetClientType(fClientKind);
    login.SetAutoSaveMinutes(command.GetAutoSaveMinutes());
    login.SetUserName(command.GetUserName());
    login.SetLoginInt2(command.GetLoginInt2());
    return true;
}

// SCGetPreferences: 31 positions of the reply into the preference values of
// the login data, in the order the login data declare them. A failed call
// keeps the preferences as they were.
void DLServerClient::StorePreferences()
{
    SCGetPreferences command;
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, false))
        return;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    auto flag = [&](int position) { return command.GetBoolResult(static_cast<uint64_t>(position)); };
    auto number = [&](int position) { return command.GetIntResult(static_cast<uint64_t>(position)); };
    auto text = [&](int position) { return command.GetStringResult(static_cast<uint64_t>(position)); };
    // With the host "srv", "%ArdoHOST%/x" becomes "srv/x"; a text without the placeholder stays as
    // it is.
    auto url = [&](int position) { return ReplaceHostPlaceholder(text(position)); };
    // The reply's positions do not follow the order of the setters: 13 comes first here, and 25
    // before 24. Positions 5 to 8, 21, 35 and 36 are not read.
    login.SetServerPref14(flag(13));
    login.SetServerPref16(number(14));
    login.SetServerPref18(number(15));
    login.SetServerPref24(flag(0));
    login.SetServerPref26(flag(1));
    login.SetAdornmentColour(number(2));
    login.SetServerPref30(flag(3));
    login.SetServerPref32(number(4) != 0);
    login.SetServerPref34(number(9));
    login.SetServerPref36(number(10));
    login.SetServerPref38(number(11));
    login.SetServerPref40(number(12));
    login.SetServerPref42(flag(16));
    login.SetServerPref44(number(17));
    login.SetPageSize(number(18));
    login.SetServerPref48(flag(19));
    login.SetServerPref50(flag(20));
    login.SetServerPref56(url(22));
    login.SetServerPref58(url(23));
    login.SetServerPref60(text(25));
    login.SetServerPref62(text(24));
    login.SetServerPref64(text(26));
    login.SetServerPref66(number(27));
    login.SetAdBoxColour(number(28));
    login.SetServerPref70(text(29));
    login.SetServerPref72(text(30));
    login.SetServerPref74(text(31));
    login.SetServerPref76(number(32));
    login.SetServerPref78(flag(33));
    login.SetServerPref80(flag(34));
    login.SetServerPref82(url(37));
}

bool DLServerClient::ClientConnect(int sessionId)
{
    if (fStop)
        return false;
    max_keep_alive = 0;  // any number of exchanges on the connection
    // The answer is awaited for a bounded time; the server's requests later
    // are awaited without limit.
    recv_timeout = fTransferTimeout;
    nsdl__clientConnectResponse response{};
    fReceived.clear();
    fReceive = frecv;
    // Records this one exchange. It must be undone before a serving pass copies this context,
    // since the hook would cast that copy to DLServerClient.
    frecv = ReceiveRecorded;
    int status = SOAP_OK;
    {
        ArdoExchange exchange(this, fExchangeTimeout);
        status = exchange.MayStart() ? clientConnect(sessionId, response)
                                     : ::soap_receiver_fault(this, "The call was broken off", nullptr);
    }
    frecv = fReceive;
    recv_timeout = 0;
    // An answered call still counts as failed when the socket was closed after it.
    if (status != SOAP_OK || !IsConnectionOpen()) {
        unsigned heldBack = 0;
        if (fStop || !fConnectErrors.Allow(heldBack)) {
            // stopped meanwhile, or reported a moment ago
        } else if (status != SOAP_OK) {
            ARDO_LOG(error) << L"Error connecting to server: " << ArdoSoapFaultText(this) << ArdoLogHeldBack(heldBack);
        } else {
            ARDO_LOG(error) << L"Error connecting to server: the server did not keep the connection"
                            << ArdoLogHeldBack(heldBack);
        }
        // Only after the log line, which reads the fault text from the context.
        destroy();
        CloseConnection();
        return false;
    }
    {
        // The server may send its first request right behind the answer; what
        // the runtime read of it (and dropped with the answer) goes to the
        // first serving pass.
        std::lock_guard<std::mutex> guard(fSocketLock);
        // Of 300 bytes with an answer of 250, the last 50 are kept. npos is never below the size,
        // so an unframed answer leaves nothing ahead.
        const size_t answer = ArdoHttpMessageLength(fReceived);
        fAhead = answer < fReceived.size() ? fReceived.substr(answer) : std::string();
    }
    destroy();

    const int idle = kClientKeepAliveIdleSeconds;
    if (setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0) {
        ARDO_LOG(error) << L"Error setting TCP_KEEPALIVE";
    }
    const int local = ArdoSocketPort(socket);
    const std::wstring port = local != 0 ? std::to_wstring(local) : std::wstring();
    unsigned heldBack = 0;
    if (fNewConnections.Allow(heldBack)) {
        ARDO_LOG(info) << L"New connection on port " << port << ArdoLogHeldBack(heldBack);
    }
    fConnected = true;
    return true;
}

void DLServerClient::Start()
{
    if (fThread.joinable())
        return;
    // Done before the thread exists, so that a Break() from a later Stop() is not undone.
    fBreaker.Reset();
    fThread = boost::thread([this] {
        ArdoExchangeBreaker::Scope breakable(fBreaker);
        Run();
    });
    pthread_setname_np(fThread.native_handle(), "ardo-notify");
}

void DLServerClient::Run()
{
    while (!fStop && !fFailed && !fKilled) {
        std::unique_ptr<DLSSvrClientService> service;
        {
            std::lock_guard<std::mutex> guard(fSocketLock);
            service = std::make_unique<DLSSvrClientService>(*this, fOpen, fCloseSocket, std::move(fAhead));
            // A moved-from string has no defined content; once cleared, the same bytes cannot be
            // served twice.
            fAhead.clear();
        }
        // The server's next request may come whenever it likes; one that
        // has begun must keep coming.
        service->recv_timeout = fTransferTimeout;
        ArdoAwaitMessagesWithoutLimit(service.get());
        int status = SOAP_OK;
        const bool served = soap_valid_socket(service->socket);
        if (served) {
            status = service->serve();
            // A serve that failed leaves the connection broken, whatever the
            // runtime did with the descriptor.
            if (status != SOAP_OK)
                service->soap_force_close_socket();
        }
        const bool serviceClosed = !soap_valid_socket(service->socket);

        // The service's descriptor and this one share a socket that closing one does not end, so
        // this side is closed too; the branch below then sees the connection as gone.
        if (!fStop && serviceClosed) {
            keep_alive = 0;
            CloseConnection();
        }
        // A serve() that ended with SOAP_OK is not announced as a loss, though a closed connection
        // is still renewed below.
        if (served && status != SOAP_OK && !fStop && !fKilled) {
            fConnected = false;
            Notify(&DLServerClientListener::OnServerClientLost);
            unsigned heldBack = 0;
            if (fServeErrors.Allow(heldBack)) {
                ARDO_LOG(error) << L"Error en SCli_serve: " << ArdoSoapFaultText(service.get()) << ArdoLogHeldBack(heldBack);
            }
        }

        if (fKilled) {
            Notify(&DLServerClientListener::OnClientStopped);
        } else if (fStop) {
            // stopped: nothing more
        } else if (!IsConnectionOpen() && !fFailed) {
            Notify(&DLServerClientListener::OnReconnecting);
            // Ends with a login, a stop or a failed connect step; OnReconnectEnded follows in each
            // case.
            while (!fStop && !fFailed) {
                if (Login())
                    break;
                Notify(&DLServerClientListener::OnReconnectFailed);
                Pause();
            }
            Notify(&DLServerClientListener::OnReconnectEnded);
            if (fFailed)
                Notify(&DLServerClientListener::OnClientStopped);
        }

        // Keeps a server that accepts and drops connections at once from being asked without a
        // break.
        Pause();
        service.reset();
    }
}

void DLServerClient::Pause()
{
    std::unique_lock<std::mutex> guard(fWakeLock);
    // The predicate is tested before waiting, so a stop already made returns at once, and a
    // spurious wake-up waits on until the same deadline.
    fWake.wait_until(guard, std::chrono::steady_clock::now() + kRetryDelay, [this] { return fStop.load(); });
}

void DLServerClient::Stop()
{
    fStop = true;
    // A login or connect step of the thread that waits on the server ends now.
    fBreaker.Break();
    {
        // fStop is set without this lock; taking it here keeps the notification from falling
        // between Pause()'s test and its wait.
        std::lock_guard<std::mutex> guard(fWakeLock);
        fWake.notify_all();
    }
    if (fConnected) {
        ArdoStartupExchanges shutdown(ArdoClientConfig::GetInstance().GetStartupTimeout());
        SCLogout logout;
        ArdoServerCall call;
        call.Execute(logout, nullptr, true);
        fConnected = false;
    }
    // Acts on the socket itself, so a read on the service's duplicate ends as well; without it the
    // join could wait without limit.
    ShutdownConnection();
    if (fThread.joinable())
        fThread.join();  // on the thread itself: boost::thread_resource_error
    // Only now, because the thread uses this context until it is joined.
    keep_alive = 0;
    CloseConnection();
}

// Called from within serve() on the connection's thread, so it does not join; Run() looks at
// fKilled once the pass has ended.
void DLServerClient::Kill()
{
    fKilled = true;
    // A later Stop() then sends no logout.
    fConnected = false;
    keep_alive = 0;
    ShutdownConnection();
    CloseConnection();
}

void DLServerClient::ShutdownConnection()
{
    std::lock_guard<std::mutex> guard(fSocketLock);
    if (soap_valid_socket(fSocket))
        ::shutdown(fSocket, SHUT_RDWR);
}

void DLServerClient::CloseConnection()
{
    // soap_closesock() leaves the socket open while keep_alive is set.
    keep_alive = 0;
    soap_closesock(this);
}

bool DLServerClient::IsConnectionOpen()
{
    // Tells only that this side has not closed the socket; a vanished peer shows up first when a
    // read or write fails.
    std::lock_guard<std::mutex> guard(fSocketLock);
    return soap_valid_socket(fSocket);
}
