// A request to the engine, as a connection delivers it (HTTP and the SOAP
// message, several on a kept-alive connection): served on a copy of the
// engine's service, as the engine hands each accepted connection to its
// thread. The command queue is closed, so an engine command is answered at
// once with the queue's refusal instead of waiting for the main thread.

#include "ArdoEngine.h"
#include "FuzzEngineQueue.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::CloseEngineQueue();

    ArdoEngineService listener;
    ardofuzz::AttachWire(&listener, std::string(reinterpret_cast<const char*>(data), size));
    ArdoIDEngineService* connection = listener.copy();
    if (connection != nullptr) {
        connection->serve();
        connection->destroy();
        delete connection;
    }
    listener.destroy();
    return 0;
}
