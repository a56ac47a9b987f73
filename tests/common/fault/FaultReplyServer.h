#pragma once

// A loopback peer that answers one SOAP call with bytes given by the test,
// for fault messages the stand-in editorial server does not send (a fault
// of only a code, a subcode, a reason in another code page).

#include <string>
#include <thread>

namespace faultreply {

class Server {
public:
    // Binds 127.0.0.1 on a free port; answers the first request with `reply`
    // (an HTTP response) and closes the connection.
    explicit Server(std::string reply);
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return fPort; }
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(fPort); }

private:
    int fListener = -1;
    int fPort = 0;
    std::thread fThread;
};

// An HTTP 500 response carrying `body` (the XML) as SOAP 1.2 or 1.1.
std::string FaultResponse(const std::string& body, int soapVersion);

// A free loopback port with nothing listening on it.
int ClosedPort();

}  // namespace faultreply
