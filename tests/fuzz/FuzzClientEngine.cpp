// The client engine's serving path: in client mode the engine registers a
// kept-alive connection of its own with the server, and the server sends
// its engine requests back over it. The input is what that connection
// delivers after the registration; it is served on a copy of the
// connection's context, with the modes and bounds the engine gives it. The
// command queue is closed, so an engine command is answered at once with
// the queue's refusal instead of waiting for the main thread.

#include "ArdoEngine.h"
#include "ArdoServer.h"
#include "FuzzContent.h"
#include "FuzzEngineQueue.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    ardofuzz::CloseEngineQueue();

    ArdoServer connection(ArdoServer::kKeepAliveMode, ArdoServer::kKeepAliveMode);
    connection.keep_alive = 1;
    connection.max_keep_alive = 0;
    connection.socket = ardofuzz::IdleSocket();
    ArdoEngineService service(static_cast<const struct soap&>(connection));
    ardofuzz::AttachWire(&service, std::string(reinterpret_cast<const char*>(data), size));
    service.socket = ardofuzz::IdleSocket();
    service.recv_timeout = 0;
    service.keep_alive = 1;
    service.max_keep_alive = 0;
    (void)service.serve();
    service.destroy();
    service.keep_alive = 0;
    soap_closesock(&service);
    connection.socket = SOAP_INVALID_SOCKET;
    return 0;
}
