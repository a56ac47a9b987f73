/*
 * Replaces the transport callbacks of a gSOAP context, so that its reads come from a string in
 * memory and the start of its output is kept for a target to look at. The incoming bytes, the read
 * position and the sent text are shared by the whole process, and AttachWire resets all three.
 * ReceivedText works apart from them: it parses through a context of its own that reads a string
 * stream.
 */
#include "FuzzSoapWire.h"

#include "soapH.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace ardofuzz {

namespace {

std::string gIncoming;
size_t gPosition = 0;
std::string gSent;

size_t Receive(struct soap*, char* buffer, size_t length)
{
    // The position never passes the end, so the subtraction cannot wrap. Once the bytes are used
    // up the count is 0, which the runtime takes as the end of input.
    const size_t count = std::min(length, gIncoming.size() - gPosition);
    gIncoming.copy(buffer, count, gPosition);
    gPosition += count;
    return count;
}

int Send(struct soap*, const char* data, size_t length)
{
    // Only the start is kept: a target looks at the status line.
    if (gSent.size() < 4096)
        gSent.append(data, std::min(length, 4096 - gSent.size()));
    return SOAP_OK;
}

}  // namespace

int IdleSocket()
{
    static const int descriptor = [] {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            std::perror("ardo fuzz: socketpair");
            std::abort();
        }
        return pair[0];  // the other end stays open, silent
    }();
    return descriptor;
}

namespace {

SOAP_SOCKET Open(struct soap* soap, const char*, const char*, int)
{
    // Host and port are ignored: each open gives the same descriptor.
    soap->socket = IdleSocket();
    return soap->socket;
}

// The closing callbacks only report success, since the shared descriptor must stay open for the
// next Open.
int Close(struct soap*) { return SOAP_OK; }
int CloseSocket(struct soap*, SOAP_SOCKET) { return SOAP_OK; }
int Shutdown(struct soap*, SOAP_SOCKET, int) { return SOAP_OK; }
int Poll(struct soap*) { return SOAP_OK; }

}  // namespace

void AttachWire(struct soap* soap, const std::string& bytes)
{
    gIncoming = bytes;
    gPosition = 0;
    gSent.clear();
    soap->frecv = Receive;
    soap->fsend = Send;
    soap->fopen = Open;
    soap->fclose = Close;
    soap->fclosesocket = CloseSocket;
    soap->fshutdownsocket = Shutdown;
    soap->fpoll = Poll;
}

const std::string& SentBytes() { return gSent; }

bool ReceivedText(const std::string& wire, std::wstring& text)
{
    static struct soap* const context = [] {
        struct soap* made = soap_new();
        soap_set_namespaces(made, namespaces);
        return made;
    }();
    std::string message = "<s>";
    for (char c : wire)
        message += c == '<' ? std::string("&lt;") : std::string(1, c);
    message += "</s>";
    std::istringstream in(message);
    context->is = &in;
    std::wstring read;
    const bool ok = soap_read_xsd__string(context, &read) == SOAP_OK;
    context->is = nullptr;
    soap_destroy(context);
    soap_end(context);
    // `text` is set only on success; `read` is a local string, so it outlives the clean-up of the
    // context above.
    if (ok)
        text = std::move(read);
    return ok;
}

}  // namespace ardofuzz
