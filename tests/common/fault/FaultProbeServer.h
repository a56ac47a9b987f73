#pragma once

// A loopback SOAP server that answers one call of ns__ping with the fault
// the call's mode asks for, so tests get contexts holding real faults.

#include <stdsoap2.h>

#include <thread>

namespace faultprobe {

enum Mode {
    kSenderFault = 1,      // sender fault with reason and detail
    kReceiverSubcode = 2,  // receiver fault with a subcode, reason and detail
    kEmptyReason = 3,      // a fault whose reason and detail are empty
    kSenderCp1252 = 4,     // sender fault whose reason has a Windows-1252 character
};

// SOAP 1.1 and 1.2 namespace tables of the probe service.
extern struct Namespace kNamespaces11[];
extern struct Namespace kNamespaces12[];

// A SOAP 1.2 fault of only a code, as a minimal peer sends it.
extern const char* const kCodeOnlyReply;

class Server {
public:
    // Binds 127.0.0.1 on a free port and serves one call; with `rawReply`
    // it answers the call with those bytes instead.
    explicit Server(const char* rawReply = nullptr);
    ~Server();
    int Port() const { return fPort; }

private:
    void AnswerRaw(const char* reply);

    struct soap* fSoap;
    int fPort = 0;
    std::thread fThread;
};

// Calls ns__ping(mode) on the port through `client` (whose namespace table
// chooses the SOAP version); returns the call's gSOAP status.
int Call(struct soap* client, int port, int mode);

// A free loopback port with nothing listening on it.
int ClosedPort();

}  // namespace faultprobe
