/*
 * Sends one prepared HTTP reply over plain sockets, so a test decides each byte the client sees.
 * The constructor binds and listens before it starts the thread, which takes one connection, reads
 * the request, replies and waits for the client to finish. Waits for a connection or for data are
 * limited by a shared timeout. FaultResponse builds a matching reply from an envelope.
 */
#include "FaultReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace faultreply {

namespace {

constexpr int kTimeoutMs = 10000;

// Leaves the port at 0 so that the system picks one, and reports it through the parameter. The
// caller owns the socket and must close it.
int BoundLoopbackSocket(int& port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("fault reply server: cannot bind");
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

// Also true when the peer has closed or the socket has an error, so the call that follows must
// still check its own result.
bool Readable(int s)
{
    pollfd p{s, POLLIN, 0};
    return poll(&p, 1, kTimeoutMs) == 1;
}

}  // namespace

Server::Server(std::string reply)
{
    fListener = BoundLoopbackSocket(fPort);
    listen(fListener, 4);
    // The reply is moved into the thread's function, so it doesn't depend on the constructor's
    // parameter.
    fThread = std::thread([this, reply = std::move(reply)] {
        if (!Readable(fListener))
            return;
        const int s = accept(fListener, nullptr, nullptr);
        if (s < 0)
            return;
        // The request ends with its envelope (requests are not chunked here).
        std::string request;
        char buffer[4096];
        while (request.find("Envelope>") == std::string::npos && Readable(s)) {
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
        // Ends the reply but keeps the socket readable. Closing with unread data could reset the
        // connection and lose the reply, so the loop below reads until the client closes.
        shutdown(s, SHUT_WR);
        while (Readable(s) && recv(s, buffer, sizeof buffer, 0) > 0) {
        }
        close(s);
    });
}

Server::~Server()
{
    if (fThread.joinable())
        fThread.join();
    // Closed only after the join, since the thread polls and accepts on it.
    close(fListener);
}

std::string FaultResponse(const std::string& body, int soapVersion)
{
    // SOAP 1.2 has its own content type; a version other than 2 gets the one for 1.1.
    const std::string type = soapVersion == 2 ? "application/soap+xml; charset=utf-8" : "text/xml; charset=utf-8";
    return "HTTP/1.1 500 Internal Server Error\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int ClosedPort()
{
    int port = 0;
    close(BoundLoopbackSocket(port));
    return port;
}

}  // namespace faultreply
