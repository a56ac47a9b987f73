#pragma once

// The command engine: the editorial server's requests to run engine
// commands ("ide:EngineExecCommand" of "urn:desk-loom-engine") reach the
// model here. Each request becomes an engine command that the engine idle
// task runs on the main thread while the receiving thread waits; then the
// command's reply is the answer (ArdoEngineExec.h).
//
// Two modes, fixed by "ArdoENGINE.EngineMode" when the engine is made:
// - engine mode: the engine listens on "ArdoENGINE.Host" and
//   "ArdoENGINE.Port" (localhost:10362 by default), registers that address
//   with the server (SCRegisterEngine, mode 0) and serves the connections
//   the server opens: a connection waiting for its next request is only
//   watched (by the engine thread, no thread of its own); one whose request
//   comes is served by one of a few serving threads (kServingThreads). At
//   most kHeldConnections connections are kept: a new one beyond them
//   closes the one idle the longest. Connections beyond what the engine
//   accepts wait in the listen queue. No connection is timed out;
// - client mode: the engine opens a second keep-alive connection to the
//   server, registers it as a client engine (mode 1) and serves the requests
//   the server sends back over it.
//
// The engine follows the notification connection (DLServerClient): each
// login that connects registers it again, and a lost connection makes it
// count itself as not connected. The model's start-up starts the engine's
// thread; shutdown stops it (unregistering, SCUnregisterEngine) once the
// command queue is closed, so that no request waits for the main thread.

#include "DLServerClientListener.h"
#include "soapArdoIDEngineService.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class ArdoServer;

// The engine's SOAP service: one operation, "ide:EngineExecCommand"; any
// other element is refused with a fault (no method). Connections are served
// on copies.
class ArdoEngineService : public ArdoIDEngineService {
public:
    // A fresh context (modes 0) whose messages are bounded as the client
    // configuration says.
    ArdoEngineService();
    // A copy of `context`, sharing its socket.
    explicit ArdoEngineService(const struct soap& context);

    ArdoIDEngineService* copy() override;
    // Serves requests as long as the connection's keep-alive lasts; a
    // request that cannot be read or dispatched is answered with a fault and
    // ends serving. Answers SOAP_OK or the error that ended serving.
    int serve() override;
    // Serves the request that has come on the socket, and those right
    // behind it that are read already; the keep-alive count carries on from
    // `keep_alive` as set. True when the connection stays open for a later
    // request, false when it ended (closed, or to be closed).
    bool ServeWaiting();
    // Runs the request's engine command and answers its reply (none for a
    // code the engine does not run). A header with the compressed-response
    // flag switches deflate of the answer on, one without it off. Always
    // SOAP_OK: failures are in the reply.
    int EngineExecCommand(tws__CRequest* command, ide__EngineExecCommandResponse& response) override;
};

// One of the threads that serve the engine's connections in engine mode.
class ArdoEngineThread {
public:
    explicit ArdoEngineThread(std::function<void()> work);
    virtual ~ArdoEngineThread();
    ArdoEngineThread(const ArdoEngineThread&) = delete;
    ArdoEngineThread& operator=(const ArdoEngineThread&) = delete;

    // Starts it. A thread the system cannot make: std::system_error.
    void Start();
    void Join();

private:
    std::function<void()> fWork;
    boost::thread fThread;
};

class ArdoEngine : public ArdoEngineService, public DLServerClientListener {
public:
    // The process's engine, made on first use from the client configuration.
    static ArdoEngine* GetInstance();
    ~ArdoEngine() override;

    ArdoEngine(const ArdoEngine&) = delete;
    ArdoEngine& operator=(const ArdoEngine&) = delete;

    // Starts the engine thread (listening in engine mode, serving the
    // registered connection in client mode); does nothing while one runs. A
    // thread the system cannot make: boost::thread_resource_error.
    void StartThread();
    // Clears the running flag, unregisters when connected, ends the
    // listening or the serving and joins the engine thread and every
    // connection thread (at once when none was started;
    // boost::thread_resource_error when called on the engine thread). The
    // engine is not started again. Requests that wait for the main thread
    // must have been answered first (ArdoEngineCommangManager::Close).
    void Stop();

    // Registers with the server: the listening address (engine mode) or a
    // new client-engine connection (client mode). True when registered.
    bool RegisterEngine();
    // SCUnregisterEngine; true when the server accepted it. In client mode
    // the client-engine connection is closed whatever the answer.
    bool UnregisterEngine();

    void OnServerClientConnected() override;
    void OnServerClientLost() override;

    // Engine mode: how many connections are served at once, and how many
    // are kept open at most.
    static constexpr int kServingThreads = 4;
    static constexpr size_t kHeldConnections = 64;

    bool IsEngineMode() const { return fEngineMode; }
    bool IsRunning() const { return fRunning; }
    bool IsConnected() const { return fConnected; }
    // True while the engine thread has started and not ended.
    bool IsThreadRunning() const { return fThreadRunning; }
    int GetEngineId() const { return fEngineId; }
    // The port listened on (the bound one when the setting is 0); 0 while
    // not listening.
    int GetListeningPort() const { return fListeningPort; }

private:
    ArdoEngine();

    // A connection kept open between its requests (engine mode).
    struct HeldConnection {
        SOAP_SOCKET socket = SOAP_INVALID_SOCKET;
        int keepAlive = 0;     // the runtime's keep-alive count, carried on
        uint64_t lastUse = 0;  // when it was last accepted or served
    };

    void ListenLoop();
    bool Listen();
    // Engine mode: accepts, watches the held connections and hands those
    // whose request comes to the serving threads, until the engine stops.
    void WatchConnections();
    void AcceptConnection(std::vector<HeldConnection>& idle, uint64_t now);
    // A serving thread's loop: serves the connections handed to it.
    void ServeConnections();
    void StartServingThreads();
    // Ends the serving threads (a connection served is shut down) and
    // closes every connection left.
    void StopServing();
    void ServeClientEngineConnection();
    bool RegisterClientEngine();
    // Shuts the client-engine connection down (waking its serving) and lets
    // go of it; the last holder closes it.
    void DropClientConnection();

    const bool fEngineMode;
    std::string fHost;
    int fPort = 0;
    std::atomic<bool> fRunning{true};
    std::atomic<bool> fConnected{false};
    std::atomic<bool> fThreadRunning{false};
    std::atomic<int> fEngineId{0};
    std::atomic<int> fListeningPort{0};
    std::atomic<SOAP_SOCKET> fListening{SOAP_INVALID_SOCKET};

    // Engine mode: connections whose request has come, waiting for a
    // serving thread; those served and kept, back to the engine thread; the
    // sockets being served; the serving threads. The engine thread wakes on
    // fWake.
    std::mutex fPoolLock;
    std::condition_variable fPoolChanged;
    std::deque<HeldConnection> fReady;
    std::vector<HeldConnection> fReturned;
    std::set<SOAP_SOCKET> fServing;
    bool fPoolStopping = false;
    int fWake[2] = {-1, -1};
    std::vector<std::unique_ptr<ArdoEngineThread>> fServingThreads;

    // Client mode: the registered connection. The thread serving it holds a
    // reference, so a new registration or the unregistration never frees a
    // connection that is being served; its socket is closed once, by the
    // connection's owner, and serving uses a duplicate of it.
    std::mutex fClientLock;
    std::condition_variable fClientChanged;
    std::shared_ptr<ArdoServer> fClientConnection;
    uint64_t fClientGeneration = 0;
    // Engine mode: set once the engine thread has tried to bind.
    bool fListenTried = false;
    // Engine mode: an idle connection was closed to take a new one (said
    // once in the log).
    bool fDroppedIdle = false;

    boost::thread fThread;
};
