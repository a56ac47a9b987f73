/*
 * Makes the session call to the desktop client's service on a local port. Construction sets the
 * endpoint, time-outs and reply bounds; GetDatosSesion then runs the generated call inside an
 * exchange guard that can refuse it.
 */
#include "DLClientServerCall.h"

#include "ArdoClientConfig.h"
#include "SoapConnection.h"
#include "SoapExchangeGuard.h"

#include <sys/socket.h>

DLClientServerCall::DLClientServerCall() : DLClientServerCall(ArdoClientConfig::GetInstance().GetLocalPort2()) {}

DLClientServerCall::DLClientServerCall(int port)
    : DLClientServerProxy(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT), fEndpoint("http://localhost:" + std::to_string(port))
{
    soap_endpoint = fEndpoint.c_str();
    // Writing to a closed connection then returns an error instead of raising SIGPIPE.
    socket_flags = MSG_NOSIGNAL;
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    const int limit = config.GetConnectTimeout();
    connect_timeout = limit;
    recv_timeout = limit;
    send_timeout = limit;
    ArdoGuardExchanges(this);
    ArdoApplyConfiguredBounds(this);
}

int DLClientServerCall::GetDatosSesion(cdl__DatosSesion_Response& answer)
{
    ArdoExchange exchange(this, ArdoClientConfig::GetInstance().GetExchangeTimeout());
    if (!exchange.MayStart())
        return ::soap_receiver_fault(this, "The call was broken off", nullptr);
    return DLClientServerProxy::GetDatosSesion(answer);
}

DLClientServerCall::~DLClientServerCall()
{
    destroy();
    // fEndpoint is destroyed before the base class, which must not be left with a pointer into it.
    soap_endpoint = nullptr;
}
