#include "SoapConnection.h"

#include "ArdoClientConfig.h"
#include "SoapAttachments.h"
#include "TwUTF8Conv.h"

#include <sys/socket.h>

#include <atomic>

namespace {

std::atomic<uint64_t> gMaxInflated{kArdoDefaultMaxInflatedMessage};

// Called with every block of received content; for a compressed message the
// blocks are the inflated ones and the context's count is what was inflated
// so far.
int GuardInflatedSize(struct soap* soap, const char*, size_t length)
{
    if (soap->zlib_in == SOAP_ZLIB_NONE)
        return SOAP_OK;
    if (static_cast<uint64_t>(soap->count) + length > gMaxInflated.load())
        return SOAP_EOF;
    return SOAP_OK;
}

// Requests go out compressed with deflate; the runtime falls back to gzip
// whenever nothing is chosen, and reading a response clears the choice.
int ChooseDeflate(struct soap* soap)
{
    soap->zlib_out = SOAP_ZLIB_DEFLATE;
    return SOAP_OK;
}

}  // namespace

uint64_t ArdoMaxInflatedMessage() { return gMaxInflated.load(); }

void ArdoSetMaxInflatedMessage(uint64_t bytes) { gMaxInflated.store(bytes); }

void ArdoSetUpServerConnection(struct soap* soap)
{
    TwInstallAttachmentCallbacks(soap);
    // A peer that drops the connection must fail the call, not raise SIGPIPE.
    soap->socket_flags = MSG_NOSIGNAL;
    soap->recv_maxlength = 0;
    soap->fpreparerecv = GuardInflatedSize;
}

DLSSvrProxyConnect::DLSSvrProxyConnect()
    : DLSSvrProxyConnect(ArdoClientConfig::GetInstance().GetHost(), ArdoClientConfig::GetInstance().GetPort())
{
}

DLSSvrProxyConnect::DLSSvrProxyConnect(const std::wstring& host, int port)
    : DLSSvrProxyConnect(host, port, SOAP_IO_CHUNK, SOAP_IO_CHUNK)
{
}

DLSSvrProxyConnect::DLSSvrProxyConnect(const std::wstring& host, int port, soap_mode imode, soap_mode omode)
    : DLSSvrProxy(imode, omode | SOAP_ENC_ZLIB)
{
    std::string narrowHost = TwUTF8Conv::Narrow(host);
    if (narrowHost.size() > 255)
        narrowHost.resize(255);
    fEndpoint = "http://" + narrowHost + ":" + std::to_string(port);
    soap_endpoint = fEndpoint.c_str();
    ArdoSetUpServerConnection(this);
    fprepareinitsend = ChooseDeflate;
}

DLSSvrProxyConnect::~DLSSvrProxyConnect() = default;
