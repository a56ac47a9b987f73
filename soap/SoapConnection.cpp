#include "SoapConnection.h"

#include "ArdoClientConfig.h"
#include "SoapAttachments.h"
#include "TwUTF8Conv.h"

#include <sys/socket.h>

namespace {

// Requests go out compressed with deflate; the runtime falls back to gzip
// whenever nothing is chosen, and reading a response clears the choice.
int ChooseDeflate(struct soap* soap)
{
    soap->zlib_out = SOAP_ZLIB_DEFLATE;
    return SOAP_OK;
}

}  // namespace

void ArdoSetUpServerConnection(struct soap* soap, uint64_t maxXmlBytes)
{
    TwInstallAttachmentCallbacks(soap);
    // A peer that drops the connection must fail the call, not raise SIGPIPE.
    soap->socket_flags = MSG_NOSIGNAL;
    ArdoGuardExchanges(soap);
    ArdoSetMaxXmlMessage(soap, maxXmlBytes);
}

void ArdoApplyConfiguredBounds(struct soap* soap)
{
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    ArdoSetMaxXmlMessage(soap, static_cast<uint64_t>(config.GetMaxReplySize()) << 20);
    ArdoSetMaxDeclaredLength(soap, static_cast<uint64_t>(config.GetMaxDeclaredSize()) << 20);
}

DLSSvrProxyConnect::DLSSvrProxyConnect()
    : DLSSvrProxyConnect(ArdoClientConfig::GetInstance().GetHost(), ArdoClientConfig::GetInstance().GetPort())
{
}

DLSSvrProxyConnect::DLSSvrProxyConnect(const std::wstring& host, int port)
    : DLSSvrProxyConnect(host, port, SOAP_IO_CHUNK, SOAP_IO_CHUNK)
{
}

DLSSvrProxyConnect::DLSSvrProxyConnect(const std::wstring& host, int port, soap_mode imode, soap_mode omode,
                                       uint64_t maxXmlBytes)
    : DLSSvrProxy(imode, omode | SOAP_ENC_ZLIB)
{
    std::string narrowHost = TwUTF8Conv::Narrow(host);
    if (narrowHost.size() > 255)
        narrowHost.resize(255);
    fEndpoint = "http://" + narrowHost + ":" + std::to_string(port);
    soap_endpoint = fEndpoint.c_str();
    ArdoSetUpServerConnection(this, maxXmlBytes);
    fprepareinitsend = ChooseDeflate;
}

DLSSvrProxyConnect::~DLSSvrProxyConnect() = default;
