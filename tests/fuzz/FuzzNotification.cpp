// Requests the editorial server sends on the notification connection, as the
// notification service serves them: the input is what the connection
// delivers (several requests may follow one another on the kept-alive
// connection). The input's first piece is what the connect step read: its
// first HTTP message is the connect answer, and what follows it was read
// ahead of the first serving pass.

#include "ArdoCheckinMessage.h"
#include "ArdoServer.h"
#include "DLSSvrClientService.h"
#include "DLServerClient.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>

namespace {

SOAP_SOCKET Open(struct soap*, const char*, const char*, int) { return SOAP_INVALID_SOCKET; }
int CloseDescriptor(struct soap*, SOAP_SOCKET socket) { return ::close(socket); }

// As the runtime disconnects: the wire's stand-in close keeps the shared
// descriptor open, but the service's own copy must go when it disconnects.
int Disconnect(struct soap* soap)
{
    if (soap_valid_socket(soap->socket)) {
        soap->fclosesocket(soap, soap->socket);
        soap->socket = SOAP_INVALID_SOCKET;
    }
    return SOAP_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::IdleSocket();  // opened once, on first use
    const size_t descriptors = ardofuzz::OpenDescriptors();
    ardofuzz::Input input(data, size);
    const std::string connectRead = input.Piece(255);
    const size_t answer = ArdoHttpMessageLength(connectRead);
    if (answer != std::string::npos && answer > connectRead.size())
        std::abort();
    const std::string ahead = answer == std::string::npos ? connectRead : connectRead.substr(answer);

    ArdoServer connection(L"localhost", 1, ArdoServer::kKeepAliveMode, ArdoServer::kKeepAliveMode);
    ardofuzz::AttachWire(&connection, input.Rest());
    connection.socket = ardofuzz::IdleSocket();
    {
        // Serves on a descriptor of its own, closed when it goes.
        DLSSvrClientService service(connection, Open, CloseDescriptor, ahead);
        service.fclose = Disconnect;
        if (soap_valid_socket(service.socket) && service.serve() != SOAP_OK)
            service.soap_force_close_socket();
    }
    connection.socket = SOAP_INVALID_SOCKET;
    connection.destroy();

    // What the user interface would take on the main thread.
    ArdoCheckinMessageData message(0);
    while (ArdoCheckinMessage::GetInstance().Take(message)) {
    }
    // The service's own descriptor is closed whatever the server sent.
    if (ardofuzz::OpenDescriptors() != descriptors)
        std::abort();
    return 0;
}
