#pragma once

// The desktop client's session service ("urn:desk-loom-client"), which
// tells ArdoModel at start-up who is logged in on this machine:
//
//     DLClientServerCall call;                 // http://localhost:<HOST.LocalPort2>
//     cdl__DatosSesion_Response session;
//     if (call.GetDatosSesion(session) == SOAP_OK)
//         ... session.m_nIDUsuario, session.m_sUsuario ...
//
// A status other than SOAP_OK is the runtime's error (nothing listens, the
// answer was malformed, or the desktop client answered with a fault).
// Connecting and each silence are bounded by the configured connect time-out
// ("HOST.ConnectTimeout"), the whole call by "HOST.ExchangeTimeout" (by
// "HOST.StartupTimeout" during the start-up, when an interruption also ends
// it), and its answer by "HOST.MaxReplySize": a desktop client that hangs or
// trickles cannot hold up the start-up for ever.

#include "soapDLClientServerProxy.h"

#include <string>

class DLClientServerCall : public DLClientServerProxy {
public:
    // Bound to the port of the client configuration.
    DLClientServerCall();
    // Bound to `port` on "localhost".
    explicit DLClientServerCall(int port);
    ~DLClientServerCall() override;

    DLClientServerCall(const DLClientServerCall&) = delete;
    DLClientServerCall& operator=(const DLClientServerCall&) = delete;

    const std::string& GetEndpoint() const { return fEndpoint; }

    // The session call, as one bounded exchange.
    int GetDatosSesion(cdl__DatosSesion_Response& answer) override;
    using DLClientServerProxy::GetDatosSesion;

private:
    std::string fEndpoint;
};
