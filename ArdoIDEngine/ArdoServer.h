#pragma once

// A connection of ArdoModel's own to the editorial server: made like the
// connections of the server call (the endpoint of "HOST.Host" and
// "HOST.Port", requests compressed with deflate, the attachment callbacks),
// with the runtime modes its user asks for, and the configuration's bounds
// of what it receives ("HOST.MaxReplySize", "HOST.MaxAttachmentSize"). The notification connection and
// the engine's registered connection stay open for many exchanges: chunked
// transfer with keep-alive in both directions.

#include "SoapConnection.h"

#include <string>

class ArdoServer : public DLSSvrProxyConnect {
public:
    static constexpr soap_mode kKeepAliveMode = SOAP_IO_CHUNK | SOAP_IO_KEEPALIVE;

    ArdoServer(soap_mode imode, soap_mode omode);
    ArdoServer(const std::wstring& host, int port, soap_mode imode, soap_mode omode);
    ~ArdoServer() override;
};
