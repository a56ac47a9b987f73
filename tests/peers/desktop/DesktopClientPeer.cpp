/*
 * Serves a small SOAP session service from a background thread. Start binds the socket, records
 * the port and launches AcceptLoop, which takes one connection at a time and lets the service call
 * back into the peer to count the request, check for refusal and copy the session. The session is
 * shared under a mutex, while the refusal flag, the counter and the stop flag are atomics. Stop
 * raises its flag, joins the thread and then frees the listener.
 */
#include "DesktopClientPeer.h"

#include "soapDLClientServerService.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <new>

namespace ardopeer {

namespace {

class DesktopService : public DLClientServerService {
public:
    explicit DesktopService(DesktopClientPeer& peer) : DLClientServerService(SOAP_IO_DEFAULT), fPeer(peer) {}
    DesktopService(const DesktopService& other)
        : DLClientServerService(static_cast<const struct soap&>(other)), fPeer(other.fPeer)
    {
    }

    DLClientServerService* copy() override { return new (std::nothrow) DesktopService(*this); }

    int GetDatosSesion(cdl__DatosSesion_Response& response) override
    {
        // Counted before the refusal check, so refused requests count too.
        fPeer.CountRequest();
        if (fPeer.Refuses())
            return soap_receiverfault("No session", nullptr);
        const DesktopSession session = fPeer.GetSession();
        response.m_nSesionID = session.sessionId;
        response.m_nIDUsuario = session.userId;
        response.m_sUsuario = session.userName;
        response.m_nActionCheckin = session.actionCheckin;
        return SOAP_OK;
    }

private:
    DesktopClientPeer& fPeer;
};

}  // namespace

DesktopClientPeer::DesktopClientPeer(const DesktopSession& session) : fSession(session) {}

DesktopClientPeer::~DesktopClientPeer() { Stop(); }

bool DesktopClientPeer::Start(int port, const std::string& address)
{
    auto* listener = new DesktopService(*this);
    listener->bind_flags = SO_REUSEADDR;
    listener->socket_flags = MSG_NOSIGNAL;
    if (!soap_valid_socket(listener->bind(address.c_str(), port, 20))) {
        delete listener;
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    // With port 0 the system picks the port, so the real one is read back from the bound socket.
    getsockname(listener->master, reinterpret_cast<sockaddr*>(&bound), &length);
    fPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    listener->accept_timeout = -100000;  // 100 ms, to notice Stop
    listener->recv_timeout = 10;
    listener->send_timeout = 10;
    fListener = listener;
    fStopping = false;
    fAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void DesktopClientPeer::AcceptLoop()
{
    auto* listener = static_cast<DesktopService*>(fListener);
    while (!fStopping) {
        if (!soap_valid_socket(listener->accept())) {
            // An errnum of 0 means the accept timed out; a real socket error pauses 20 ms so the
            // loop does not spin.
            if (listener->errnum != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        listener->serve();
        // Frees the data of this request, which would otherwise pile up on the long-lived
        // listener.
        listener->destroy();
    }
}

void DesktopClientPeer::Stop()
{
    // Makes Stop a no-op before Start and on a second call, such as the destructor's.
    if (!fAcceptThread.joinable())
        return;
    fStopping = true;
    fAcceptThread.join();
    delete static_cast<DesktopService*>(fListener);
    fListener = nullptr;
}

void DesktopClientPeer::SetSession(const DesktopSession& session)
{
    std::lock_guard<std::mutex> guard(fLock);
    fSession = session;
}

DesktopSession DesktopClientPeer::GetSession() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fSession;
}

void DesktopClientPeer::SetRefuse(bool refuse) { fRefuse = refuse; }

}  // namespace ardopeer
