#pragma once

// The mini server: a SOAP server of "urn:desk-loom-mini" on the local
// machine, through which other programs ask the running client to act.
//
// One server thread binds and accepts; every accepted connection is served
// on a copy of the service (a DLMiniSSvrOperations carrying the connection)
// by a MiniSoapThread of its own, which deletes the copy and itself once the
// request is answered. A request that becomes an order blocks its worker
// until the main thread has run the order (DLOrdenManager).
//
// The server listens on a loopback address only, never on a public
// interface. At most `backlog` connections are served at once, each on a
// thread of its own. A request must arrive whole within 30 s of its
// connection, and its answer go out within 30 s once made (the order it
// waits for on the main thread has no limit). When every place is taken, a
// new connection takes the place of the oldest one that has not sent its
// whole request yet, so idle or trickling peers cannot keep a request from
// being served; when every place serves a request, further connections wait
// in the listen queue until one ends.

#include "TwSemaphore.h"

#include "soapDLMiniSSvrService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The three operations of the mini server's service. Connections are served
// on copies of this class.
class DLMiniSSvrOperations : public DLMiniSSvrService {
public:
    // A request is bounded as the client configuration says
    // (SoapExchangeGuard.h, ArdoApplyConfiguredBounds): one that declares
    // more than its bound is refused before the runtime sizes a body by it,
    // and its XML part, inflated, no further than its bound is read.
    DLMiniSSvrOperations();
    explicit DLMiniSSvrOperations(const struct soap& context) : DLMiniSSvrService(context) {}

    // A copy of this context (modes, namespaces, settings, the accepted
    // connection) as a plain DLMiniSSvrOperations; null when memory runs out.
    DLMiniSSvrService* copy() override;

    // "mdl:Command": the answer is what the command's handler returns. A
    // Command without a command (no child, or xsi:nil) is refused with a
    // sender fault and reaches no handler.
    int Command(mdl__Command_Request* command, mdl__Response& response) override;
    // "mdl:InicioCliente": answers an empty "mdl:dummy".
    int InicioCliente(mdl__dummy& response) override;
    // "mdl:LoginInDesignUserID": the logged-in user's id.
    int LoginInDesignUserID(mdl__LoginInDesignUserID_Response& response) override;
};

// What the server and its workers share: the connections being served with
// their threads, and the server's stop flag with a way to wake its waits.
// Every worker thread is joined (ended threads by the accept loop, the rest
// when the server stops), so none outlives the server or the process.
class DLMiniSSvrWorkers {
public:
    explicit DLMiniSSvrWorkers(int limit);
    ~DLMiniSSvrWorkers();

    // Waits until fewer than the limit are served or one of them is still
    // reading its request (it can make room); false once stopped.
    bool WaitForRoom();
    // With every place taken, drops the connection that has waited longest
    // for its request and waits until a place is free; false once stopped.
    bool MakeRoom();
    // Sleeps for `pause` unless stopped first; false once stopped.
    bool Pause(std::chrono::milliseconds pause);
    // Counts a connection on `socket` as served; answers its number.
    uint64_t Enter(SOAP_SOCKET socket);
    // Runs `body` on a thread of its own for connection `id`. Throws
    // std::system_error when no thread can be made.
    void Launch(uint64_t id, std::function<void()> body);
    // The connection's request has been read: it is answered now and is
    // never dropped to make room.
    void RequestRead(uint64_t id);
    // The connection is no longer served; its socket is about to close.
    void Leave(uint64_t id);
    void Stop();
    bool Stopped() const { return fStopped.load(); }
    int Active();
    // Waits up to `grace` for the connections to end, then shuts down the
    // sockets of those still served (breaking their blocking calls) and
    // joins every thread.
    void Finish(std::chrono::milliseconds grace);

private:
    struct Worker {
        SOAP_SOCKET socket = SOAP_INVALID_SOCKET;
        std::thread thread;
        bool left = false;
        bool reading = true;   // its request has not arrived whole yet
        bool dropped = false;  // shut down to make room
    };
    // A connection still reading that may make room (under the lock).
    Worker* OldestReader();
    // Joins the threads of connections that have ended.
    void Reap();

    std::mutex fLock;
    std::condition_variable fChanged;
    std::atomic<bool> fStopped{false};
    std::map<uint64_t, Worker> fWorkers;
    uint64_t fNext = 0;
    int fActive = 0;
    int fLimit;
    // Dropped connections not logged yet, and when the last record went.
    int fDroppedUnlogged = 0;
    std::chrono::steady_clock::time_point fDroppedLogged;
};

// Serves one accepted connection on its own thread, then deletes the copied
// service (closing the connection) and itself.
class MiniSoapThread {
public:
    // Takes ownership of the service and counts the connection as served.
    MiniSoapThread(DLMiniSSvrService* service, std::shared_ptr<DLMiniSSvrWorkers> workers);
    virtual ~MiniSoapThread();
    MiniSoapThread(const MiniSoapThread&) = delete;
    MiniSoapThread& operator=(const MiniSoapThread&) = delete;

    // Starts the thread; the object then belongs to it. Throws
    // std::system_error when no thread can be made: the caller still owns
    // the object.
    void Start();

    // On the serving thread, once the request has been read (the service's
    // operations call it): the connection is no longer dropped to make room
    // and its answer gets its own time limit. Nothing on other threads.
    static void RequestRead();
    // On the serving thread, once the answer is made: it must go out within
    // its limit.
    static void AnswerMade();

private:
    void Run();

    DLMiniSSvrService* fService;
    std::shared_ptr<DLMiniSSvrWorkers> fWorkers;
    uint64_t fId;
};

class DLMiniSSvrImpl : public DLMiniSSvrOperations {
public:
    DLMiniSSvrImpl(const std::string& host, int port, int backlog);
    // Stops the server first when it still runs.
    ~DLMiniSSvrImpl() override;

    // Starts the server thread and waits (at most 10 s) until it reports;
    // true only when it is listening. Throws when no thread can be made.
    bool Start();
    // Stops accepting, closes the listening socket and joins the server
    // thread. Orders still queued for workers are refused (the main thread
    // no longer runs them at shutdown) and the workers get a moment to
    // answer.
    void Stop();
    std::wstring GetLastError() const { return fLastError; }
    // The port listened on (the bound one when 0 was asked); 0 when not
    // listening.
    int GetListeningPort() const;

private:
    void Run();
    bool Listen();

    std::thread fServerThread;
    std::atomic<SOAP_SOCKET> fListening{SOAP_INVALID_SOCKET};
    std::string fHost;
    int fPort;
    int fBacklog;
    std::shared_ptr<DLMiniSSvrWorkers> fWorkers;  // with the stop flag
    TwSemaphore fStartSemaphore;
    std::atomic<bool> fStarted{false};
    std::wstring fLastError;
};
