#include "DLClientServerCall.h"

#include "ArdoClientConfig.h"

#include <sys/socket.h>

DLClientServerCall::DLClientServerCall() : DLClientServerCall(ArdoClientConfig::GetInstance().GetLocalPort2()) {}

DLClientServerCall::DLClientServerCall(int port)
    : DLClientServerProxy(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT), fEndpoint("http://localhost:" + std::to_string(port))
{
    soap_endpoint = fEndpoint.c_str();
    socket_flags = MSG_NOSIGNAL;
    const int limit = ArdoClientConfig::GetInstance().GetConnectTimeout();
    connect_timeout = limit;
    recv_timeout = limit;
    send_timeout = limit;
}

DLClientServerCall::~DLClientServerCall()
{
    destroy();
    soap_endpoint = nullptr;
}
