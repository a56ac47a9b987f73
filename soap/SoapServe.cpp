/*
 * Starts serving a request on a gSOAP context and offers small helpers for a socket's port and a
 * fault's text. ArdoBeginServe runs the runtime's reading steps in order and stops at the first
 * that fails; it then calls ArdoEndRequestStream before anything is answered.
 */
#include "SoapServe.h"

#include "ArdoLogText.h"

#include <stdsoap2.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <sstream>

void ArdoEndRequestStream(struct soap* soap)
{
#ifdef WITH_ZLIB
    if (soap->zlib_state == SOAP_ZLIB_INFLATE) {
        inflateEnd(soap->d_stream);
        // Clearing the state makes a second call harmless; inflateEnd must not run twice on one
        // stream.
        soap->zlib_state = SOAP_ZLIB_NONE;
    }
#endif
}

int ArdoBeginServe(struct soap* soap)
{
    soap_begin(soap);
    if (soap_begin_recv(soap) == SOAP_OK && soap_envelope_begin_in(soap) == SOAP_OK &&
        soap_recv_header(soap) == SOAP_OK && soap_body_begin_in(soap) == SOAP_OK)
        return SOAP_OK;
    ArdoEndRequestStream(soap);
    // Only errors below SOAP_STOP are answered with a fault; from there up the socket is just
    // closed.
    if (soap->error < SOAP_STOP)
        return soap_send_fault(soap);
    return soap_closesock(soap);
}

int ArdoSocketPort(int socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

std::wstring ArdoSoapFaultText(struct soap* soap)
{
    std::ostringstream text;
    soap_stream_fault(soap, text);
    std::string narrow = text.str();
    while (!narrow.empty() && (narrow.back() == '\n' || narrow.back() == '\r'))
        narrow.pop_back();
    return ArdoLogText(narrow);
}
