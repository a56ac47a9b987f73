#pragma once

// A stand-in desktop client of the editorial system: the session service of
// "urn:desk-loom-client" ("cdl:GetDatosSesion"), built from the program's
// own message catalogue and served on a loopback port. It answers every
// request with the session it was given: the desktop client's session id,
// the logged-in user's id and login name, and its check-in action. It can be
// told to answer with a SOAP fault instead, as a desktop client that has no
// session.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

struct soap;

namespace ardopeer {

struct DesktopSession {
    int sessionId = 0;
    int userId = 0;
    std::wstring userName;
    int actionCheckin = 0;
};

class DesktopClientPeer {
public:
    explicit DesktopClientPeer(const DesktopSession& session = {});
    ~DesktopClientPeer();

    DesktopClientPeer(const DesktopClientPeer&) = delete;
    DesktopClientPeer& operator=(const DesktopClientPeer&) = delete;

    // Binds `address` (a loopback address; port 0: a free port) and serves
    // on a thread of its own, one request per connection. False when the
    // bind fails.
    bool Start(int port = 0, const std::string& address = "127.0.0.1");
    // Stops accepting and waits for the request being served.
    void Stop();
    int Port() const { return fPort; }

    void SetSession(const DesktopSession& session);
    DesktopSession GetSession() const;
    // Answer every request with a fault ("No session") instead.
    void SetRefuse(bool refuse);
    bool Refuses() const { return fRefuse; }

    // The requests answered or refused so far.
    int RequestCount() const { return fRequests; }
    void CountRequest() { ++fRequests; }

private:
    void AcceptLoop();

    mutable std::mutex fLock;
    DesktopSession fSession;
    std::atomic<bool> fRefuse{false};
    std::atomic<int> fRequests{0};
    struct soap* fListener = nullptr;
    int fPort = 0;
    std::thread fAcceptThread;
    std::atomic<bool> fStopping{false};
};

}  // namespace ardopeer
