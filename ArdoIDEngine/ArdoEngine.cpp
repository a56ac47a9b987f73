/*
 * Receives engine command requests from the server over SOAP and hands them to
 * ArdoEngineExecCommand, either on sockets it listens on or over a connection it opened itself. In
 * engine mode one thread polls the listening socket, a wake pipe and the idle connections; a
 * connection with input moves through fReady to a serving thread and comes back through fReturned.
 * In client mode the engine thread serves a copy of the registered connection and then waits for a
 * new fClientGeneration. fPoolLock guards the pool's lists and fClientLock the client connection.
 * Stopping goes in order: clear fRunning, wake the engine thread, join it, then end the serving
 * threads and close what is left.
 */
#include "ArdoEngine.h"

#include "ArdoClientConfig.h"
#include "ArdoEngineExec.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoServer.h"
#include "ArdoServerCall.h"
#include "DLServerClient.h"
#include "SoapConnection.h"
#include "SoapServe.h"
#include "TwUTF8Conv.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

namespace {

constexpr int kBacklog = 50;
constexpr int kKeepAliveIdleSeconds = 60;

// Wakes the engine thread's watch of the connections.
void WakeWatcher(int wake)
{
    // The end is -1 when no pipe was made, as in client mode, and then there is nothing to wake.
    if (wake >= 0) {
        const char one = 1;
        // The result is ignored because the pipe does not block: a write into a full pipe fails,
        // but the bytes already waiting in it wake the poll just as well.
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, 1);
    }
}

}  // namespace

// ArdoEngineService ------------------------------------------------------------

ArdoEngineService::ArdoEngineService() : ArdoIDEngineService(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT)
{
    ArdoBoundMessages(this);
    ArdoApplyConfiguredBounds(this);
    socket_flags = MSG_NOSIGNAL;  // a peer that hangs up fails its answer only
}

ArdoEngineService::ArdoEngineService(const struct soap& context) : ArdoIDEngineService(context) {}

ArdoIDEngineService* ArdoEngineService::copy()
{
    // The cast picks the constructor that takes a context. Without memory the caller gets null
    // instead of an exception.
    return new (std::nothrow) ArdoEngineService(static_cast<const struct soap&>(*this));
}

int ArdoEngineService::serve()
{
    // With max_keep_alive at 2 the count starts at 3 and is lowered to 2, 1 and 0 ahead of three
    // requests, so the third is the last. With max_keep_alive at 0 it starts at 1 and is not
    // lowered here, so the loop runs until the runtime clears keep_alive or an error returns.
    keep_alive = max_keep_alive + 1;
    do {
        if (keep_alive > 0 && max_keep_alive > 0)
            --keep_alive;
        // A request that cannot be read is answered with a fault (when the
        // connection still takes one) and closes the connection.
        if (ArdoBeginServe(this) != SOAP_OK) {
            // Codes from SOAP_STOP up mean that no fault is to be sent. The continue jumps to the
            // loop's condition, not to its top, so a keep_alive of 0 still ends serving.
            if (error >= SOAP_STOP)
                continue;
            return error;
        }
        if (dispatch() != SOAP_OK && error != SOAP_OK && error < SOAP_STOP) {
            ArdoEndRequestStream(this);  // the rest of the request is not read
            return soap_send_fault(this);
        }
        // Nothing of a request outlives its answer.
        soap_destroy(this);
        soap_end(this);
    } while (keep_alive);
    return SOAP_OK;
}

// Unlike serve, this does not set keep_alive first: the caller puts in the count the connection
// had left, so the limit holds across several hand-overs. A failed read ends the connection
// whatever its code.
bool ArdoEngineService::ServeWaiting()
{
    do {
        if (keep_alive > 0 && max_keep_alive > 0)
            --keep_alive;
        if (ArdoBeginServe(this) != SOAP_OK)
            return false;  // answered with a fault, or the peer is gone
        if (dispatch() != SOAP_OK && error != SOAP_OK && error < SOAP_STOP) {
            ArdoEndRequestStream(this);  // the rest of the request is not read
            soap_send_fault(this);
            return false;
        }
        soap_destroy(this);
        soap_end(this);
        // A request already read behind this one is served now: the
        // connection's watcher would not see it.
    } while (keep_alive && soap_valid_socket(socket) && bufidx < buflen);
    // The runtime may have closed the socket or cleared keep_alive while answering, so both are
    // looked at before the connection is offered for another request.
    return keep_alive && soap_valid_socket(socket);
}

int ArdoEngineService::EngineExecCommand(tws__CRequest* command, ide__EngineExecCommandResponse& response)
{
    // The output mode belongs to the context and outlasts a request, so a header without the flag
    // has to clear it. A request with no header leaves the mode as it was.
    if (header != nullptr) {
        if (header->h__compresedResponse)
            soap_set_omode(this, SOAP_ENC_ZLIB);
        else
            soap_clr_omode(this, SOAP_ENC_ZLIB);
    }
    return ArdoEngineExecCommand(command, response.data);
}

// ArdoEngineThread -------------------------------------------------------------

ArdoEngineThread::ArdoEngineThread(std::function<void()> work) : fWork(std::move(work)) {}

ArdoEngineThread::~ArdoEngineThread() { Join(); }

void ArdoEngineThread::Start()
{
    try {
        fThread = boost::thread(fWork);
    } catch (const boost::thread_resource_error& e) {
        // Boost's exception is not a std::system_error, which is what ListenLoop catches around
        // StartServingThreads; unconverted, it would escape the engine thread.
        throw std::system_error(e.code(), e.what());
    }
    // Linux refuses thread names longer than 15 characters, and this one has exactly 15.
    pthread_setname_np(fThread.native_handle(), "ardo-engine-con");
}

void ArdoEngineThread::Join()
{
    // A thread that was not started, or was joined already, is not joinable, so repeated calls do
    // nothing. A thread cannot wait for itself, hence the comparison of ids.
    if (fThread.joinable() && fThread.get_id() != boost::this_thread::get_id())
        fThread.join();
}

// ArdoEngine -------------------------------------------------------------------

ArdoEngine* ArdoEngine::GetInstance()
{
    // Made once, also when the first calls come at the same time.
    static ArdoEngine engine;
    return &engine;
}

ArdoEngine::ArdoEngine() : fEngineMode(ArdoClientConfig::GetInstance().GetEngineMode())
{
    // Host and port matter for listening only; in client mode they stay empty and 0.
    if (fEngineMode) {
        const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
        fHost = TwUTF8Conv::Narrow(config.GetEngineHost());
        fPort = config.GetEnginePort();
    }
    DLServerClient::GetInstance()->AddListener(this);
}

ArdoEngine::~ArdoEngine()
{
    // Taken off the listeners first, so that a reconnection does not call into an engine being
    // taken down.
    DLServerClient::GetInstance()->RemoveListener(this);
    // After Stop the thread is already joined and this block is skipped. Otherwise it ends the
    // thread in the same way, but without unregistering at the server.
    if (fThread.joinable() && fThread.get_id() != boost::this_thread::get_id()) {
        fRunning = false;
        fClientChanged.notify_all();
        const SOAP_SOCKET listening = fListening.load();
        if (soap_valid_socket(listening))
            ::shutdown(listening, SHUT_RDWR);
        DropClientConnection();
        WakeWatcher(fWake[1]);
        fThread.join();
    }
    StopServing();
    // The exchange lets one caller only get the descriptor, so it is not closed again when Stop
    // has done so.
    const SOAP_SOCKET listening = fListening.exchange(SOAP_INVALID_SOCKET);
    if (soap_valid_socket(listening)) {
        ::close(listening);
        // The context's master holds the same descriptor. Left set, the runtime would close that
        // number again when the context is destroyed, perhaps after the system has given it to
        // something else.
        master = SOAP_INVALID_SOCKET;
    }
}

void ArdoEngine::StartThread()
{
    // A thread whose loop has ended stays joinable until it is joined, so this also keeps a second
    // one from being started beside it.
    if (fThread.joinable())
        return;
    // The engine thread's watch of the connections is woken through it.
    if (fEngineMode && fWake[0] < 0 && pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0)
        fWake[0] = fWake[1] = -1;
    // Set before the thread exists, because the thread clears it at its end: set afterwards, it
    // could overwrite the mark of a thread that ended quickly.
    fThreadRunning = true;
    try {
        if (fEngineMode)
            fThread = boost::thread([this] { ListenLoop(); });
        else
            fThread = boost::thread([this] { ServeClientEngineConnection(); });
        pthread_setname_np(fThread.native_handle(), "ardo-engine");
    } catch (...) {
        fThreadRunning = false;
        throw;
    }
    if (fEngineMode) {
        // The registration that follows names the port bound.
        std::unique_lock<std::mutex> guard(fClientLock);
        // ListenLoop sets the flag after a failed bind too, so this wait does not depend on
        // success.
        fClientChanged.wait(guard, [this] { return fListenTried; });
    }
}

bool ArdoEngine::Listen()
{
    // Lets the port be bound again while connections of an earlier run are still in TIME_WAIT.
    bind_flags = SO_REUSEADDR;
    // Accepted sockets do not linger with the runtime's time of 0: closing
    // one would reset the connection and could drop the end of an answer.
    const SOAP_SOCKET listening = bind(fHost.c_str(), fPort, kBacklog);
    if (!soap_valid_socket(listening)) {
        ARDO_LOG(error) << ArdoSoapFaultText(this);
        // A failed bind ends the engine for good: OnServerClientConnected looks at fRunning and
        // then registers nothing.
        fRunning = false;
        return false;
    }
    // Kept apart in an atomic, so Stop and the destructor can shut the socket down from another
    // thread without reading the context that the engine thread is using.
    fListening = listening;
    fListeningPort = ArdoSocketPort(listening);
    ARDO_LOG(info) << L"Listen on " << TwUTF8Conv::Wide(fHost) << L":" << fListeningPort.load();
    return true;
}

void ArdoEngine::ListenLoop()
{
    ARDO_LOG(info) << L"Starting Engine";
    bool listening = fRunning && Listen();
    if (listening && fWake[0] < 0) {
        ARDO_LOG(error) << L"Engine: cannot watch connections";
        listening = false;
    }
    if (listening) {
        try {
            StartServingThreads();
        } catch (const std::system_error& e) {
            ARDO_LOG(error) << L"Engine: cannot start serving: " << TwUTF8Conv::Wide(e.what());
            listening = false;
        }
    }
    {
        std::lock_guard<std::mutex> guard(fClientLock);
        // Set under the lock that StartThread waits with; otherwise the change could fall between
        // its test and its sleep, and the notification would be lost.
        fListenTried = true;
    }
    fClientChanged.notify_all();
    if (listening)
        WatchConnections();
    ARDO_LOG(info) << L"Stop Engine";
    fThreadRunning = false;
}

void ArdoEngine::StartServingThreads()
{
    for (int i = 0; i < kServingThreads; ++i) {
        auto thread = std::make_unique<ArdoEngineThread>([this] { ServeConnections(); });
        // Started before it is stored, so fServingThreads holds running threads only. If a later
        // one cannot start, those already stored remain there for StopServing to join.
        thread->Start();
        fServingThreads.push_back(std::move(thread));
    }
}

void ArdoEngine::WatchConnections()
{
    // Used by the engine thread alone and therefore without a lock; other threads pass connections
    // through fReady and fReturned.
    std::vector<HeldConnection> idle;
    // Not a clock but a count of the poll's wake-ups, which is enough to tell which connection has
    // been idle longer.
    uint64_t now = 0;
    std::vector<pollfd> watched;
    while (fRunning) {
        // Slots 0 and 1 are the listening socket and the wake pipe, so idle[i] is found at
        // watched[i + 2]: the first idle connection is watched[2].
        watched.assign({{fListening.load(), POLLIN, 0}, {fWake[0], POLLIN, 0}});
        for (const HeldConnection& connection : idle)
            watched.push_back({connection.socket, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            ARDO_LOG(error) << L"Engine: watching connections failed (errno " << errno << L")";
            break;
        }
        // Stop clears fRunning before it wakes the poll, so a wake-up for the stop is noticed here
        // before anything is accepted or handed out.
        if (!fRunning)
            break;
        ++now;
        // A request has come (or the peer went): the connection is served,
        // which also finds a peer gone.
        std::vector<HeldConnection> stillIdle;
        std::vector<HeldConnection> ready;
        for (size_t i = 0; i < idle.size(); ++i)
            (watched[i + 2].revents != 0 ? ready : stillIdle).push_back(idle[i]);
        idle.swap(stillIdle);
        {
            std::lock_guard<std::mutex> guard(fPoolLock);
            for (HeldConnection& connection : ready)
                fReady.push_back(connection);
            for (HeldConnection& connection : fReturned) {
                // A returned connection counts as used now, which puts it behind those idle for
                // longer when one has to be closed. Input that came in meanwhile is still in the
                // socket, and the next poll reports it at once.
                connection.lastUse = now;
                idle.push_back(connection);
            }
            fReturned.clear();
        }
        if (!ready.empty())
            fPoolChanged.notify_all();
        if (watched[1].revents != 0) {
            char drained[64];
            while (::read(fWake[0], drained, sizeof drained) > 0) {
            }
        }
        // Comes last because it adds to and erases from idle, whose positions had to match watched
        // until here.
        if (watched[0].revents != 0)
            AcceptConnection(idle, now);
    }
    // Closes the idle connections only; those in fReady and fReturned are left to StopServing.
    for (const HeldConnection& connection : idle)
        ::close(connection.socket);
}

void ArdoEngine::AcceptConnection(std::vector<HeldConnection>& idle, uint64_t now)
{
    if (!soap_valid_socket(accept())) {
        // Stop shuts the listening socket down, which makes the accept fail; that is expected and
        // not logged.
        if (!fRunning)
            return;
        if (error != SOAP_OK) {
            ARDO_LOG(error) << ArdoSoapFaultText(this);
        } else {
            ARDO_LOG(error) << L"Unknown error in soap_accept errno = " << errno << L" errnum = " << errnum;
        }
        return;
    }
    HeldConnection accepted;
    accepted.socket = socket;
    socket = SOAP_INVALID_SOCKET;  // the engine keeps it apart from its context
    // One more than the maximum, as in serve, because ServeWaiting lowers the count before the
    // first request.
    accepted.keepAlive = max_keep_alive + 1;
    accepted.lastUse = now;
    size_t held = idle.size();
    {
        std::lock_guard<std::mutex> guard(fPoolLock);
        // Counts connections that are idle, ready or returned; one that a serving thread is
        // working on is in none of these lists.
        held += fReady.size() + fReturned.size();
    }
    if (held >= kHeldConnections) {
        // Full: the connection idle the longest makes room; with none idle,
        // the new one is refused.
        auto oldest = std::min_element(idle.begin(), idle.end(), [](const HeldConnection& a, const HeldConnection& b) {
            return a.lastUse < b.lastUse;
        });
        // With 64 held, 60 of them idle and 4 ready, the one with the lowest lastUse is closed and
        // the new one takes its place. With all 64 ready or returned, idle is empty and the new
        // one is closed instead.
        if (oldest == idle.end()) {
            ::close(accepted.socket);
            return;
        }
        if (!fDroppedIdle) {
            ARDO_LOG(warning) << L"Engine: " << held
                              << L" connections open; those idle the longest are closed to take new ones";
            fDroppedIdle = true;
        }
        ::close(oldest->socket);
        idle.erase(oldest);
    }
    idle.push_back(accepted);
}

void ArdoEngine::ServeConnections()
{
    for (;;) {
        HeldConnection connection;
        {
            std::unique_lock<std::mutex> guard(fPoolLock);
            fPoolChanged.wait(guard, [this] { return fPoolStopping || !fReady.empty(); });
            // The stop comes before waiting work: connections still in fReady are closed by
            // StopServing.
            if (fPoolStopping)
                return;
            connection = fReady.front();
            fReady.pop_front();
            // Moved from fReady to fServing under one lock, so StopServing finds the connection in
            // one of the two and can either close it or shut it down.
            fServing.insert(connection.socket);
        }
        bool kept = false;
        // Each hand-over gets a fresh context; of the connection's state only the socket and the
        // keep-alive count are carried over.
        std::unique_ptr<ArdoEngineService> service(new (std::nothrow) ArdoEngineService());
        if (service) {
            service->socket = connection.socket;
            service->keep_alive = connection.keepAlive;
            try {
                kept = service->ServeWaiting() && fRunning;
            } catch (const std::exception& e) {
                ARDO_LOG(error) << L"Engine: serving a connection failed: " << TwUTF8Conv::Wide(e.what());
            } catch (...) {
                ARDO_LOG(error) << L"Engine: serving a connection failed";
            }
            connection.keepAlive = service->keep_alive;
        } else {
            ARDO_LOG(error) << L"Engine: cannot serve a connection: out of memory";
        }
        {
            std::lock_guard<std::mutex> guard(fPoolLock);
            // Removed before the close below, since StopServing would otherwise shut down a number
            // the system may already have given to another socket.
            fServing.erase(connection.socket);
            // Asked again under the lock, as the stop may have begun after ServeWaiting returned;
            // the connection is then closed here and not handed back.
            kept = kept && !fPoolStopping;
            if (kept)
                fReturned.push_back(connection);
        }
        if (service) {
            // When the runtime has closed the socket while serving, this is the invalid value and
            // the close below is skipped.
            const SOAP_SOCKET own = service->socket;
            service->socket = SOAP_INVALID_SOCKET;  // the connection is not the context's to close
            service->destroy();
            if (!kept && soap_valid_socket(own))
                ::close(own);
        } else {
            ::close(connection.socket);
        }
        if (kept)
            WakeWatcher(fWake[1]);
    }
}

// Expects the engine thread to have ended, since that thread fills fReady and polls fWake. A
// second call finds empty lists and ends of -1, and does nothing.
void ArdoEngine::StopServing()
{
    {
        std::lock_guard<std::mutex> guard(fPoolLock);
        fPoolStopping = true;
        // A request being read or answered ends now.
        for (SOAP_SOCKET served : fServing)
            ::shutdown(served, SHUT_RDWR);
    }
    fPoolChanged.notify_all();
    // Joined without holding fPoolLock, because a serving thread needs that lock to finish its
    // connection and to see the stop.
    for (auto& thread : fServingThreads)
        thread->Join();
    fServingThreads.clear();
    std::lock_guard<std::mutex> guard(fPoolLock);
    for (const HeldConnection& connection : fReady)
        ::close(connection.socket);
    for (const HeldConnection& connection : fReturned)
        ::close(connection.socket);
    fReady.clear();
    fReturned.clear();
    for (int& end : fWake) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void ArdoEngine::ServeClientEngineConnection()
{
    // The first registration makes the generation 1, so it differs from this 0 and is served. When
    // that connection ends, the loop sleeps until the generation is 2.
    uint64_t served = 0;
    while (fRunning) {
        std::shared_ptr<ArdoServer> connection;
        std::unique_ptr<ArdoEngineService> service;
        {
            // A connection is served once; one that ended waits for the next
            // registration (or the stop).
            std::unique_lock<std::mutex> guard(fClientLock);
            fClientChanged.wait(guard, [&] {
                return !fRunning || (fConnected && fClientConnection && fClientGeneration != served);
            });
            if (!fRunning)
                break;
            // Noted before anything can fail, so a connection that cannot be copied is given up
            // and not tried again in a tight loop.
            served = fClientGeneration;
            connection = fClientConnection;
            // A copy of the connection's context over a descriptor of its
            // own: closing the copy leaves the connection to its owner.
            const SOAP_SOCKET shared = connection->socket;
            service.reset(new (std::nothrow) ArdoEngineService(static_cast<const struct soap&>(*connection)));
            if (service)
                service->socket = soap_valid_socket(shared) ? ::dup(shared) : SOAP_INVALID_SOCKET;
        }
        if (!service || !soap_valid_socket(service->socket)) {
            ARDO_LOG(error) << L"Engine: cannot serve the client-engine connection";
            continue;
        }
        service->recv_timeout = 0;  // the server's requests come when they come
        service->keep_alive = 1;
        // With 0 here, serve sets keep_alive to 1 and does not count it down, so the number of
        // requests over this connection is not limited.
        service->max_keep_alive = 0;
        const int status = service->serve();
        if (status != SOAP_OK && fRunning) {
            ARDO_LOG(error) << L"Engine: serving the client-engine connection ended: " << ArdoSoapFaultText(service.get());
        }
        service->destroy();
        // The runtime closes a socket only once keep_alive is 0, except after certain errors. What
        // is closed here is the duplicate.
        service->keep_alive = 0;
        soap_closesock(service.get());
    }
    fThreadRunning = false;
}

bool ArdoEngine::RegisterEngine()
{
    if (!fEngineMode)
        return RegisterClientEngine();
    SCRegisterEngine command;
    command.SetMode(0);
    command.SetHost(fHost);
    // A setting of 0 binds a free port: the server is told which.
    command.SetPort(fPort == 0 && fListeningPort != 0 ? fListeningPort.load() : fPort);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    // Kept because UnregisterEngine has to name the engine by it.
    fEngineId = command.GetEngineId();
    ARDO_LOG(info) << L"Registered engine id: " << fEngineId.load();
    return true;
}

bool ArdoEngine::RegisterClientEngine()
{
    // The old connection goes first, so after a refused registration there is none left to serve.
    DropClientConnection();
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    auto connection = std::make_shared<ArdoServer>(ArdoServer::kKeepAliveMode, ArdoServer::kKeepAliveMode);
    // Keeps the socket open after the registration's answer: the server sends its requests back
    // over this same connection.
    connection->keep_alive = 1;
    connection->max_keep_alive = 0;
    connection->connect_timeout = config.GetConnectTimeout();
    connection->send_timeout = config.GetReceiveTimeout();
    connection->recv_timeout = config.GetReceiveTimeout();
    connection->tcp_keep_alive = 1;

    SCRegisterEngine command;
    command.SetMode(1);
    tws__CRequest* request = command.PrepareRequest();
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    request->mIdSesion = login.GetSessionId();
    request->mIdUsuario = login.GetUserId();
    connection->soap_header(static_cast<unsigned int>(login.GetSessionId()), true,
                            static_cast<unsigned int>(login.GetUserId()));

    nsdl__ExecCommandResponse response{};
    int status = SOAP_OK;
    {
        ArdoExchange exchange(connection.get(), config.GetExchangeTimeout());
        status = exchange.MayStart() ? connection->ExecCommand(request, response)
                                     : ::soap_receiver_fault(connection.get(), "The call was broken off", nullptr);
    }
    if (status == SOAP_OK)
        command.SetResponse(response.data);
    // A good answer is not enough: if the socket was closed after it, the server could not reach
    // the engine, so that counts as refused too.
    const bool refused = status != SOAP_OK || response.data == nullptr || command.HasError() ||
                         !soap_valid_socket(connection->socket);
    // The answer lies in the connection's memory, which destroy frees, so the command lets go of
    // it first; the checks that need it are done above.
    command.SetResponse(nullptr);
    connection->destroy();
    if (refused)
        return false;

    const int idle = kKeepAliveIdleSeconds;
    // With no receive timeout, the system's keep-alive probes are what notices a peer that
    // vanished silently. They begin after 60 idle seconds; if this setting fails, the system's own
    // idle time applies.
    if (setsockopt(connection->socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0) {
        ARDO_LOG(error) << L"Error setting TCP_KEEPALIVE in ArdoEngine::RegisterEngine";
    }
    connection->recv_timeout = 0;
    {
        std::lock_guard<std::mutex> guard(fClientLock);
        fClientConnection = std::move(connection);
        // Changed together with the pointer under the lock, so the serving loop cannot pair the
        // new connection with the old number.
        ++fClientGeneration;
    }
    fClientChanged.notify_all();
    ARDO_LOG(info) << L"Registered client engine";
    return true;
}

void ArdoEngine::DropClientConnection()
{
    std::shared_ptr<ArdoServer> previous;
    {
        std::lock_guard<std::mutex> guard(fClientLock);
        // Taken out under the lock but closed after it. With no connection registered, the call
        // only wakes the waiting thread.
        previous = std::move(fClientConnection);
        fClientConnection.reset();
        // The socket stays open while its owner lives; a serving copy over a
        // duplicate of it ends now.
        if (previous && soap_valid_socket(previous->socket))
            ::shutdown(previous->socket, SHUT_RDWR);
    }
    // Callers that stop the engine clear fRunning first. As the lock was taken since, the waiting
    // thread has either seen the change or is asleep and gets this notification.
    fClientChanged.notify_all();
    if (previous) {
        previous->keep_alive = 0;
        soap_closesock(previous.get());
    }
}

bool ArdoEngine::UnregisterEngine()
{
    SCUnregisterEngine command;
    if (fEngineMode)
        command.SetEngineId(fEngineId);
    ArdoServerCall call;
    const bool done = call.Execute(command, nullptr, true);
    if (done && fEngineMode) {
        ARDO_LOG(info) << L"Unregistered engine id: " << fEngineId.load();
    } else if (done) {
        ARDO_LOG(info) << L"Unregistered engine";
    }
    // Dropped only after the call, so the server hears of the unregistration before the connection
    // goes.
    if (!fEngineMode)
        DropClientConnection();
    return done;
}

void ArdoEngine::OnServerClientConnected()
{
    // A reconnection after the stop began registers nothing: nobody would
    // undo it.
    if (!fRunning)
        return;
    // The outcome is not looked at: fConnected follows the notification connection, so the serving
    // loop also checks that fClientConnection is set.
    RegisterEngine();
    {
        std::lock_guard<std::mutex> guard(fClientLock);
        fConnected = true;
    }
    // The notification from the registration may have come while fConnected was still false and
    // left the serving loop asleep, so it is woken again.
    fClientChanged.notify_all();
}

// Only the flag changes; a client-engine connection being served goes on until it ends or the next
// registration replaces it.
void ArdoEngine::OnServerClientLost() { fConnected = false; }

void ArdoEngine::Stop()
{
    // A listening engine serves until the server has let it go; a client
    // engine's connection ends with the unregistration, which is no error
    // of the serving loop.
    if (!fEngineMode)
        fRunning = false;
    if (fConnected) {
        UnregisterEngine();
        // Cleared so that a second Stop does not unregister again.
        fConnected = false;
    }
    fRunning = false;
    if (fEngineMode) {
        // Shutting the listening socket down makes the blocking accept fail.
        const SOAP_SOCKET listening = fListening.load();
        if (soap_valid_socket(listening))
            ::shutdown(listening, SHUT_RDWR);
    } else {
        DropClientConnection();
    }
    fClientChanged.notify_all();
    // The poll has no timeout, so it needs this byte to look at fRunning again. The pipe is still
    // open, as StopServing closes it after the join.
    WakeWatcher(fWake[1]);
    if (fThread.joinable())
        fThread.join();  // on the thread itself: boost::thread_resource_error
    StopServing();
    const SOAP_SOCKET listening = fListening.exchange(SOAP_INVALID_SOCKET);
    if (soap_valid_socket(listening)) {
        ::close(listening);
        master = SOAP_INVALID_SOCKET;
    }
    fListeningPort = 0;
}
