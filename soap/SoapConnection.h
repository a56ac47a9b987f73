#pragma once

// The connection to the editorial server: the generated proxy with the
// settings of a server call.

#include "soapDLSSvrProxy.h"

#include <cstdint>
#include <string>

// Gives a context the settings of the editorial server's connection: the
// attachment streaming callbacks, no SIGPIPE when the peer hangs up, and no
// limit on the size of a received
// message (attachments may be large) except for compressed content, whose
// inflated size is bounded (ArdoMaxInflatedMessage). The proxy's modes
// (chunked transfer, deflate) are given when it is made.
void ArdoSetUpServerConnection(struct soap* soap);

// The largest inflated content of one compressed message that a server
// connection accepts; beyond it the read fails (SOAP_EOF). Process-wide.
uint64_t ArdoMaxInflatedMessage();
void ArdoSetMaxInflatedMessage(uint64_t bytes);
constexpr uint64_t kArdoDefaultMaxInflatedMessage = uint64_t(1) << 30;  // 1 GiB

// The proxy of a server call: chunked transfer for input and output,
// requests compressed with deflate, the endpoint "http://host:port", the
// server connection's settings. It sets no time-outs.
class DLSSvrProxyConnect : public DLSSvrProxy {
public:
    // The server of the client configuration ("HOST.Host", "HOST.Port"); the
    // configuration's errors are its own exceptions.
    DLSSvrProxyConnect();
    DLSSvrProxyConnect(const std::wstring& host, int port);
    // The same with the given runtime modes (deflate is added to the output
    // mode): the persistent connections use chunked transfer and keep-alive.
    DLSSvrProxyConnect(const std::wstring& host, int port, soap_mode imode, soap_mode omode);
    ~DLSSvrProxyConnect() override;

    DLSSvrProxyConnect(const DLSSvrProxyConnect&) = delete;
    DLSSvrProxyConnect& operator=(const DLSSvrProxyConnect&) = delete;

    const std::string& GetEndpoint() const { return fEndpoint; }

private:
    std::string fEndpoint;
};
