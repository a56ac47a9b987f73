#pragma once

// Writing and reading whole SOAP messages in memory, the way a client writes
// a request and reads a response, for tests of the catalogue's wire forms.

#include "soapH.h"

#include <functional>
#include <sstream>
#include <string>

namespace soaptest {

// A context with the catalogue's namespace table, freed at the end.
struct Context : soap {
    Context() { soap_set_namespaces(this, namespaces); }
    ~Context() { soap_destroy(this); soap_end(this); }
};

// One message: SOAP `version` (1 or 2), SOAP encoding, the context's header,
// then the body element that `put` writes. `serialize` registers the
// objects for id/ref detection before the message is written.
inline std::string Write(struct soap* soap, int version, const std::function<void()>& serialize,
                         const std::function<int()>& put)
{
    std::ostringstream out;
    soap->os = &out;
    soap_begin(soap);
    soap_set_version(soap, version);
    soap->encodingStyle = "";
    soap_serializeheader(soap);
    serialize();
    if (soap_begin_send(soap) || soap_envelope_begin_out(soap) || soap_putheader(soap) ||
        soap_body_begin_out(soap) || put() || soap_body_end_out(soap) || soap_envelope_end_out(soap) ||
        soap_end_send(soap)) {
        soap->os = nullptr;
        return std::string();
    }
    soap->os = nullptr;
    return out.str();
}

// Reads a message whose body element `get` reads; returns the context's
// error (0 when the whole message was read).
inline int Read(struct soap* soap, const std::string& text, const std::function<void()>& get)
{
    std::istringstream in(text);
    soap->is = &in;
    if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
        soap_body_begin_in(soap)) {
        soap->is = nullptr;
        return soap->error;
    }
    get();
    if (soap->error == SOAP_OK)
        (void)(soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap));
    soap->is = nullptr;
    return soap->error;
}

// A request element of the editorial server in SOAP 1.2 around `body`, with
// the catalogue's prefixes declared.
inline std::string Envelope(const std::string& body, const std::string& header = std::string(),
                            int version = 2)
{
    const std::string env = version == 2 ? "http://www.w3.org/2003/05/soap-envelope"
                                         : "http://schemas.xmlsoap.org/soap/envelope/";
    const std::string enc = version == 2 ? "http://www.w3.org/2003/05/soap-encoding"
                                         : "http://schemas.xmlsoap.org/soap/encoding/";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + env + "\" xmlns:SOAP-ENC=\"" + enc + "\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:tws=\"http://schemas.desk-loom.example/tws.xsd\""
           " xmlns:h=\"http://schemas.desk-loom.example/h.xsd\""
           " xmlns:nsdl=\"urn:desk-loom\" xmlns:mdl=\"urn:desk-loom-mini\">" +
           (header.empty() ? std::string() : "<SOAP-ENV:Header>" + header + "</SOAP-ENV:Header>") +
           "<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace soaptest
