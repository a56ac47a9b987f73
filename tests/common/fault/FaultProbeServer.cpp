/*
 * Answers one SOAP call on a loopback port from a thread of its own, and supplies the client side
 * of that call. The constructor binds before it starts the thread, so the port is known and a
 * client can connect as soon as it returns. The thread accepts one connection and either lets
 * gSOAP dispatch it to ns__ping, where the mode picks the fault, or sends prepared bytes. The
 * thread and the destructor share one gSOAP context, so the destructor joins before freeing it.
 */
#include "FaultProbeServer.h"

#include "soapH.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace faultprobe {

// Each row holds a prefix, the namespace to write and a pattern of another one to accept; the null
// row ends the table. The server uses this table, and its patterns let it take SOAP 1.2 requests
// too.
struct Namespace kNamespaces11[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns", "urn:ardo-fault-probe", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// The envelope and encoding rows are swapped against the table above, so a client with this table
// sends SOAP 1.2 and still accepts 1.1.
struct Namespace kNamespaces12[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns", "urn:ardo-fault-probe", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// There is no Content-Length, so the client finds the end of the reply only when the connection
// closes.
const char* const kCodeOnlyReply =
    "HTTP/1.1 500 Internal Server Error\r\n"
    "Content-Type: application/soap+xml; charset=utf-8\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\"><SOAP-ENV:Body>"
    "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value></SOAP-ENV:Code>"
    "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";

Server::Server(const char* rawReply) : fSoap(soap_new())
{
    soap_set_namespaces(fSoap, kNamespaces11);
    fSoap->bind_flags = SO_REUSEADDR;
    // Positive gSOAP timeouts are in seconds. Without this one, a test that never makes its call
    // would hang in the destructor's join.
    fSoap->accept_timeout = 10;
    fSoap->recv_timeout = 10;
    fSoap->send_timeout = 10;
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    if (!soap_valid_socket(soap_bind(fSoap, "127.0.0.1", 0, 4)))
        throw std::runtime_error("fault probe: cannot bind");
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fSoap->master, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    // Only the pointer to the raw reply is captured, so the text must stay alive until it has been
    // sent.
    fThread = std::thread([this, rawReply] {
        if (soap_valid_socket(soap_accept(fSoap))) {
            if (rawReply != nullptr)
                AnswerRaw(rawReply);
            else
                soap_serve(fSoap);
        }
        // Objects go first and the rest of the context's memory after them, the order gSOAP
        // expects.
        soap_destroy(fSoap);
        soap_end(fSoap);
    });
}

Server::~Server()
{
    // The thread still uses the context until it ends. If no call was made, this waits for the
    // accept timeout.
    fThread.join();
    soap_free(fSoap);
}

void Server::AnswerRaw(const char* reply)
{
    // Reads the request up to the end of its envelope, then answers.
    std::string request;
    char buffer[4096];
    // Looks for the end of the closing tag, whatever its prefix. The search covers all the text
    // received so far, so a tag split between two reads is still found.
    while (request.find("Envelope>") == std::string::npos) {
        const ssize_t n = recv(fSoap->socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    const std::string bytes(reply);
    // With MSG_NOSIGNAL a client that has gone away causes an error here and not a SIGPIPE that
    // would end the test process.
    send(fSoap->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    soap_closesock(fSoap);
}

int Call(struct soap* client, int port, int mode)
{
    client->connect_timeout = 10;
    client->recv_timeout = 10;
    client->send_timeout = 10;
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
    int result = 0;
    // The ping result is dropped; callers get the status, and the details of a fault stay in the
    // client's context.
    return soap_call_ns__ping(client, endpoint.c_str(), nullptr, mode, &result);
}

// The socket is bound to a port the system picks but never listens, so connecting to that port
// after the close is refused.
int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

}  // namespace faultprobe

// The service's one operation.
int ns__ping(struct soap* soap, int mode, int* result)
{
    *result = 0;
    // The fault functions store the fault in the context and return its error code, which makes
    // soap_serve send the fault in place of a result.
    switch (mode) {
    case faultprobe::kSenderFault:
        return soap_sender_fault(soap, "Page 12 is locked", "<where>checkout</where>");
    case faultprobe::kReceiverSubcode:
        return soap_receiver_fault_subcode(soap, "ns:Busy", "Server busy", "<retry>later</retry>");
    case faultprobe::kEmptyReason:
        return soap_sender_fault(soap, "", "");
    case faultprobe::kSenderCp1252:
        return soap_sender_fault(soap, "Precio 5 \x80", nullptr);
    default:
        *result = mode;
        // A mode without a fault is a normal call that gets its own number back.
        return SOAP_OK;
    }
}
