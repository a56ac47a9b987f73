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
//   with the server (SCRegisterEngine, mode 0) and serves every connection
//   the server opens on a thread of its own;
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
#include <list>
#include <memory>
#include <mutex>
#include <string>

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
    // Runs the request's engine command and answers its reply (none for a
    // code the engine does not run). A header with the compressed-response
    // flag switches deflate of the answer on, one without it off. Always
    // SOAP_OK: failures are in the reply.
    int EngineExecCommand(tws__CRequest* command, ide__EngineExecCommandResponse& response) override;
};

// One accepted connection of engine mode, served on a thread of its own.
class ArdoEngineThread {
public:
    // Takes the service copy that holds the accepted socket.
    explicit ArdoEngineThread(ArdoIDEngineService* service);
    virtual ~ArdoEngineThread();
    ArdoEngineThread(const ArdoEngineThread&) = delete;
    ArdoEngineThread& operator=(const ArdoEngineThread&) = delete;

    // Starts serving. A thread the system cannot make: std::system_error.
    void Start();
    // True once serving has ended and the connection is closed.
    bool IsDone() const { return fDone; }
    // Wakes a serving that waits on the peer: the connection is shut down.
    void ShutDown();
    void Join();

private:
    void Run();

    std::mutex fLock;  // the service's socket is closed and shut down under it
    ArdoIDEngineService* fService;
    std::atomic<bool> fDone{false};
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

    void ListenLoop();
    bool Listen();
    void ServeClientEngineConnection();
    bool RegisterClientEngine();
    void ReapConnections(bool all);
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

    // Engine mode: the connections being served.
    std::mutex fConnectionsLock;
    std::list<std::unique_ptr<ArdoEngineThread>> fConnections;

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

    boost::thread fThread;
};
