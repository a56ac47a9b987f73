#pragma once

// The connection to the editorial server: the generated proxy with the
// settings of a server call.

#include "SoapExchangeGuard.h"
#include "soapDLSSvrProxy.h"

#include <cstdint>
#include <string>

// Gives a context the settings of the editorial server's connection: the
// attachment streaming callbacks, no SIGPIPE when the peer hangs up, and the
// exchange guard (SoapExchangeGuard.h): bounded waits and an XML part of at
// most `maxXmlBytes` per received message, compressed or not (attachments
// stream to disk under their own bound). The proxy's modes (chunked
// transfer, deflate) are given when it is made.
void ArdoSetUpServerConnection(struct soap* soap, uint64_t maxXmlBytes = kArdoDefaultMaxXmlMessage);

// Bounds what a context bounded by the guard reads as the client
// configuration says: its XML part ("HOST.MaxReplySize") and the length a
// message may declare ("HOST.MaxDeclaredSize").
void ArdoApplyConfiguredBounds(struct soap* soap);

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
    DLSSvrProxyConnect(const std::wstring& host, int port, soap_mode imode, soap_mode omode,
                       uint64_t maxXmlBytes = kArdoDefaultMaxXmlMessage);
    ~DLSSvrProxyConnect() override;

    DLSSvrProxyConnect(const DLSSvrProxyConnect&) = delete;
    DLSSvrProxyConnect& operator=(const DLSSvrProxyConnect&) = delete;

    const std::string& GetEndpoint() const { return fEndpoint; }

private:
    std::string fEndpoint;
};
