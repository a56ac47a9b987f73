#pragma once

// ArdoModel's persistent connection to the editorial server, the
// notification connection. Login opens the session (SCLogin), copies the
// server preferences into the login data and then opens one connection with
// "nsdl:clientConnect", which from then on runs the other way: the server
// sends its own requests over it and the notification service
// (DLSSvrClientService) answers them. A thread of its own serves the
// connection; when the connection breaks, the thread logs in again every
// 100 ms until it succeeds or is stopped. Listeners follow the connection's
// life (DLServerClientListener).
//
//     DLServerClient* client = DLServerClient::GetInstance();
//     client->SetClientKind(2);
//     if (client->Login())
//         client->Start();
//     ...
//     client->Stop();        // logs out, closes, joins the thread
//
// Threads: the setters, the first Login, Start and Stop run on the main
// thread; the thread's serving, its reconnecting logins, the notification
// service and Kill on the connection's thread. The flags are atomic; the
// socket, the name and password and the listener list are guarded.
// The socket is closed only under its lock, so that a shutdown from another
// thread never reaches a descriptor that was reused meanwhile; each serving
// pass works on a descriptor of its own for the same connection.

#include "ArdoLogText.h"
#include "ArdoServer.h"
#include "DLServerClientListener.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The length of the first complete HTTP message in `bytes` (chunked or with
// a content length); npos when it is incomplete or has no such framing.
size_t ArdoHttpMessageLength(const std::string& bytes);

class DLServerClient : public ArdoServer {
public:
    // The process's connection, made on first use (to the server of the
    // client configuration).
    static DLServerClient* GetInstance();

    // Stops the thread when it still runs.
    ~DLServerClient() override;

    DLServerClient(const DLServerClient&) = delete;
    DLServerClient& operator=(const DLServerClient&) = delete;

    // The kind sent with the login: 2 desktop client, 4 engine.
    void SetClientKind(int kind);
    // Name and password of a login by name (used when the login data hold
    // no user id).
    void SetUserName(const std::wstring& name);
    void SetPassword(const std::wstring& password);

    // Appends the listener unless it is listed already.
    void AddListener(DLServerClientListener* listener);
    // Removes it; once this returns, the listener is not called any more.
    void RemoveListener(DLServerClientListener* listener);

    // Logs in (by the login data's user id when it is not 0, else by name
    // and password), stores the session and the server preferences in the
    // login data, connects and tells the listeners. False when the login or
    // the connect step fails, or when the reply names no session (a session
    // id below 1); failed logins are logged at most once a minute.
    bool Login();
    // Starts the thread that serves the connection and reconnects. Does
    // nothing when it runs already.
    void Start();
    // Stops for good: breaks an exchange of the thread, logs out when
    // connected (with the start-up limits: a server that does not answer
    // holds it at most HOST.StartupTimeout), closes the connection and joins
    // the thread (boost::thread_resource_error when called on that thread).
    void Stop();
    // The server disconnected this user: closes the connection for good
    // (connection's thread, from the notification service).
    void Kill();

    bool IsKilled() const { return fKilled; }
    bool IsConnected() const { return fConnected; }
    bool IsStopped() const { return fStop; }
    // Set when a connect step failed; the connection is then over for good.
    bool HasFailed() const { return fFailed; }

    // Announces the session on the connection ("nsdl:clientConnect"),
    // opening the connection; true when the server answered and kept it.
    bool ClientConnect(int sessionId);

    // The text with its first "%ArdoHOST%" replaced by the configured server
    // host ("HOST.Host").
    static std::wstring ReplaceHostPlaceholder(const std::wstring& text);

private:
    DLServerClient();

    void Run();
    bool StoreLogin();
    void StorePreferences();
    void CloseConnection();
    void ShutdownConnection();
    // True when the client's side of the connection is open.
    bool IsConnectionOpen();
    // Sleeps 100 ms unless stopped meanwhile.
    void Pause();
    void Notify(void (DLServerClientListener::*notification)());

    static SOAP_SOCKET OpenTracked(struct soap* soap, const char* endpoint, const char* host, int port);
    static int CloseTracked(struct soap* soap, SOAP_SOCKET socket);
    static size_t ReceiveRecorded(struct soap* soap, char* buffer, size_t length);

    std::atomic<bool> fStop{false};
    std::atomic<bool> fFailed{false};
    std::atomic<bool> fKilled{false};
    std::atomic<bool> fConnected{false};
    // The records of failures, which a server that drops every connection
    // would repeat without end: one a minute of each, with a count.
    ArdoLogLimiter fLoginErrors;
    ArdoLogLimiter fConnectErrors;
    ArdoLogLimiter fServeErrors;
    ArdoLogLimiter fNewConnections;
    // Breaks the exchanges of the connection's thread (a reconnecting login
    // on a server that does not answer) when the client stops.
    ArdoExchangeBreaker fBreaker;
    std::atomic<int> fClientKind{0};

    std::mutex fDataLock;
    std::wstring fUserName;
    std::wstring fPassword;

    // The connection's descriptor as the runtime opened it, for a shutdown
    // from another thread.
    std::mutex fSocketLock;
    SOAP_SOCKET fSocket = SOAP_INVALID_SOCKET;
    // What the connect step read from the connection, and the bytes of the
    // server's first request among them (behind the answer).
    std::string fReceived;
    std::string fAhead;
    size_t (*fReceive)(struct soap*, char*, size_t) = nullptr;
    SOAP_SOCKET (*fOpen)(struct soap*, const char*, const char*, int) = nullptr;
    int (*fCloseSocket)(struct soap*, SOAP_SOCKET) = nullptr;

    std::recursive_mutex fListenerLock;
    std::vector<DLServerClientListener*> fListeners;

    std::mutex fWakeLock;
    std::condition_variable fWake;

    int fTransferTimeout = 600;
    int fExchangeTimeout = 1800;
    boost::thread fThread;
};
