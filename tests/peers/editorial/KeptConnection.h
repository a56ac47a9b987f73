#pragma once

// A connection a client opened to the stand-in server and the server keeps,
// to send its own requests back over it through a client proxy: a session's
// notification connection, a client engine's. The socket is closed only
// under the socket lock (the proxy's runtime closes it through
// CloseSocket), so that a shutdown from another thread never reaches a
// descriptor that was closed and reused meanwhile.

#include "stdsoap2.h"

#include <mutex>

namespace ardopeer {

class KeptConnection {
public:
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    // Wakes an exchange that waits on the connection.
    void Shutdown();

    std::mutex lock;  // one exchange at a time

protected:
    KeptConnection() = default;
    ~KeptConnection() = default;

    // The runtime sends over the open socket and closes it through this
    // connection.
    void Adopt(struct soap& runtime, int socket);

private:
    static int UseOpenConnection(struct soap*, const char*, const char*, int);
    static int CloseSocket(struct soap* soap, SOAP_SOCKET socket);

    std::mutex fSocketLock;
    int fSocket = SOAP_INVALID_SOCKET;
    int (*fCloseSocket)(struct soap*, SOAP_SOCKET) = nullptr;
};

// A kept connection and the client proxy that talks over it.
template <class Proxy>
class KeptProxy : public KeptConnection {
public:
    KeptProxy(int socket, const char* endpoint, soap_mode mode) : proxy(mode, mode)
    {
        proxy.soap_endpoint = endpoint;
        Adopt(proxy, socket);
    }
    ~KeptProxy()
    {
        proxy.destroy();
        proxy.keep_alive = 0;
        soap_closesock(&proxy);
    }

    Proxy proxy;
};

}  // namespace ardopeer
