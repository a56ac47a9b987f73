/*
 * Lets a gSOAP runtime talk over a socket that is already open, by replacing its connect and close
 * hooks; Shutdown and the close hook share the stored descriptor and its lock.
 */
#include "KeptConnection.h"

#include <sys/socket.h>

namespace ardopeer {

void KeptConnection::Shutdown()
{
    std::lock_guard<std::mutex> guard(fSocketLock);
    if (soap_valid_socket(fSocket))
        ::shutdown(fSocket, SHUT_RDWR);
}

void KeptConnection::Adopt(struct soap& runtime, int socket)
{
    runtime.user = this;
    runtime.socket = socket;
    runtime.keep_alive = 1;
    runtime.fconnect = UseOpenConnection;
    // Saved before the hook is replaced, since CloseSocket ends by calling it; read afterwards, it
    // would be CloseSocket itself, called again with the lock held.
    fCloseSocket = runtime.fclosesocket;
    runtime.fclosesocket = CloseSocket;
    runtime.socket_flags = MSG_NOSIGNAL;
    fSocket = socket;
}

// The connection is open already: a request goes out on it.
int KeptConnection::UseOpenConnection(struct soap*, const char*, const char*, int) { return SOAP_OK; }

int KeptConnection::CloseSocket(struct soap* soap, SOAP_SOCKET socket)
{
    auto* connection = static_cast<KeptConnection*>(soap->user);
    std::lock_guard<std::mutex> guard(connection->fSocketLock);
    if (socket == connection->fSocket)
        connection->fSocket = SOAP_INVALID_SOCKET;
    return connection->fCloseSocket(soap, socket);
}

}  // namespace ardopeer
