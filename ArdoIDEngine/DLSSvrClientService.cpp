/*
 * Answers the requests the editorial server sends over the notification connection, working on a
 * private copy of that connection's runtime context. serve() loops: it reads one request, lets
 * dispatch() call the matching operation and turns a refusal into a fault without giving up the
 * connection. While a request is read, the receive hook records its bytes in fRecorded; afterwards
 * whatever lies behind the message's end moves to fAhead, which the hook hands out before it reads
 * the socket again.
 */
#include "DLSSvrClientService.h"

#include "ArdoCheckinMessage.h"
#include "ArdoKillUserMessage.h"
#include "DLServerClient.h"
#include "SoapServe.h"

#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// The connection's socket belongs to its owner: closing this copy's
// descriptor must not shut the socket down.
int KeepSocketUp(struct soap*, SOAP_SOCKET, int) { return SOAP_OK; }

}  // namespace

DLSSvrClientService::DLSSvrClientService(const struct soap& connection,
                                         SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int),
                                         int (*closeSocket)(struct soap*, SOAP_SOCKET), std::string ahead)
    : DLSSvrService(connection), fAhead(std::move(ahead))
{
    socket = soap_valid_socket(connection.socket) ? ::dup(connection.socket) : SOAP_INVALID_SOCKET;
    if (socket < 0)
        socket = SOAP_INVALID_SOCKET;
    // The hooks copied with the connection cast their context to DLServerClient, which this object
    // is not, so the plain functions must replace them.
    fopen = open;
    fclosesocket = closeSocket;
    fshutdownsocket = KeepSocketUp;
    fReceive = frecv;
    frecv = ReceiveRecorded;
}

size_t DLSSvrClientService::ReceiveRecorded(struct soap* soap, char* buffer, size_t length)
{
    auto& service = static_cast<DLSSvrClientService&>(*static_cast<DLSSvrService*>(soap));
    size_t count = 0;
    if (!service.fAhead.empty()) {
        // With 10 bytes ahead and room for 4, 4 are handed out and 6 stay for the next call; the
        // socket is read only once none are left.
        count = std::min(length, service.fAhead.size());
        service.fAhead.copy(buffer, count);
        service.fAhead.erase(0, count);
    } else {
        count = service.fReceive(soap, buffer, length);
    }
    service.fRecorded.append(buffer, count);
    return count;
}

void DLSSvrClientService::KeepBytesAhead()
{
    // Of 300 recorded bytes whose first message takes 200, the last 100 go to the front of fAhead,
    // since they arrived before what is still there. An incomplete or unframed message gives npos
    // and keeps nothing.
    const size_t length = ArdoHttpMessageLength(fRecorded);
    if (length != std::string::npos && length < fRecorded.size())
        fAhead.insert(0, fRecorded, length, std::string::npos);
    fRecorded.clear();
}

DLSSvrClientService::DLSSvrClientService(const DLSSvrClientService& other)
    : DLSSvrClientService(other, other.fopen, other.fclosesocket)
{
    // The delegated constructor took other.frecv, which is ReceiveRecorded itself, as the function
    // to read with; without the next assignment the hook would call itself without end.
    frecv = ReceiveRecorded;
    fReceive = other.fReceive;  // the bytes ahead were the original's
}

DLSSvrClientService::~DLSSvrClientService()
{
    destroy();
    keep_alive = 0;
    soap_closesock(this);
}

DLSSvrService* DLSSvrClientService::copy() { return new (std::nothrow) DLSSvrClientService(*this); }

int DLSSvrClientService::serve()
{
    // With max_keep_alive at 0, as ClientConnect() sets it, this starts at 1 and is not counted
    // down; a limit of 5 starts at 6 and is lowered to 5 before the first request.
    keep_alive = max_keep_alive + 1;
    do {
        if (keep_alive > 0 && max_keep_alive > 0)
            --keep_alive;
        fRecorded.clear();
        // A request that cannot be read is answered with a fault (when the
        // connection still takes one) and closes the connection.
        if (ArdoBeginServe(this) != SOAP_OK) {
            if (error >= SOAP_STOP)
                continue;
            return error;
        }
        if (dispatch() != SOAP_OK && error != SOAP_OK && error < SOAP_STOP) {
            const int status = error;
            // SOAP_FAULT is an operation's own refusal; an unknown element must first be read to
            // its end, or its unread rest would be taken for the next request. SkipRequest()
            // changes error, hence the saved status.
            const bool refused = status == SOAP_FAULT || (status == SOAP_NO_METHOD && SkipRequest());
            ArdoEndRequestStream(this);  // the rest of the request is not read
            if (!refused || !SendFault(status)) {
                error = status;
                return soap_send_fault(this);
            }
        }
        // Nothing of a request outlives its answer.
        soap_destroy(this);
        soap_end(this);
        // Must run before the loop condition, which goes on for bytes ahead even when keep_alive
        // has dropped to 0.
        KeepBytesAhead();
    } while (keep_alive || !fAhead.empty());
    return SOAP_OK;
}

bool DLSSvrClientService::SkipRequest()
{
    error = SOAP_OK;
    return soap_ignore_element(this) == SOAP_OK && soap_body_end_in(this) == SOAP_OK &&
           soap_envelope_end_in(this) == SOAP_OK && soap_end_recv(this) == SOAP_OK;
}

bool DLSSvrClientService::SendFault(int status)
{
    // As the runtime sends a fault, but the connection stays as the request
    // asked.
    error = status;
    // Builds the fault from error, so the status is set before it and cleared only after.
    soap_set_fault(this);
    error = SOAP_OK;
    encodingStyle = nullptr;
    soap_serializeheader(this);
    soap_serializefault(this);
    if (soap_begin_count(this) != SOAP_OK)
        return false;
    // When the length must be known first, the message is written once just to count it; its parts
    // must match those sent below.
    if ((mode & SOAP_IO_LENGTH) != 0) {
        if (soap_envelope_begin_out(this) || soap_putheader(this) || soap_body_begin_out(this) ||
            soap_putfault(this) || soap_body_end_out(this) || soap_envelope_end_out(this))
            return false;
    }
    if (soap_end_count(this) || soap_response(this, status) || soap_envelope_begin_out(this) ||
        soap_putheader(this) || soap_body_begin_out(this) || soap_putfault(this) || soap_body_end_out(this) ||
        soap_envelope_end_out(this) || soap_end_send(this))
        return false;
    return true;
}

int DLSSvrClientService::NotImplemented()
{
    return soap_receiverfault("Not handled by this client", nullptr);
}

int DLSSvrClientService::ExecCommand(tws__CRequest*, nsdl__ExecCommandResponse&) { return NotImplemented(); }
int DLSSvrClientService::SendCommand(tws__CRequest*, nsdl__SendCommandResponse&) { return NotImplemented(); }
int DLSSvrClientService::BeginCommand(tws__CRequest*, nsdl__BeginCommandResponse&) { return NotImplemented(); }
int DLSSvrClientService::GetCommandStatus(tws__CStatusRequest*, nsdl__GetCommandStatusResponse&)
{
    return NotImplemented();
}
int DLSSvrClientService::GetCommandResponse(tws__CResponseRequest*, nsdl__ExecCommandResponse&)
{
    return NotImplemented();
}
int DLSSvrClientService::Command(nsdl__Command_Request*, nsdl__Response&) { return NotImplemented(); }
int DLSSvrClientService::Control(int, int, int&) { return NotImplemented(); }
int DLSSvrClientService::DownloadUpdate(int, nsdl__DownloadUpdateRes&) { return NotImplemented(); }
int DLSSvrClientService::DownloadArdoUpdate(int, nsdl__DownloadUpdateRes&) { return NotImplemented(); }
int DLSSvrClientService::clientConnect(int, nsdl__clientConnectResponse&) { return NotImplemented(); }
int DLSSvrClientService::messageReady(nsdl__messageReadyResponse*) { return NotImplemented(); }
int DLSSvrClientService::notifyPublicity(int, bool, nsdl__notifyPublicityResponse*) { return NotImplemented(); }

int DLSSvrClientService::testConnection(nsdl__testConnectionResponse& response)
{
    response.value = 1;
    return SOAP_OK;
}

int DLSSvrClientService::messageCheckin(int servDocId, nsdl__messageCheckinResponse*)
{
    ArdoCheckinMessage::GetInstance().Post(ArdoCheckinMessageData(servDocId));
    return SOAP_OK;
}

int DLSSvrClientService::notifyKillUser(int userId, nsdl__notifyKillUserResponse*)
{
    // The fault counts as a refusal in serve(), so a request for another user leaves the
    // connection up.
    if (ArdoKillUserMessage::GetInstance().KillIfCurrentUser(userId) != SOAP_OK)
        return soap_senderfault("Not the logged-in user", nullptr);
    return SOAP_OK;
}
