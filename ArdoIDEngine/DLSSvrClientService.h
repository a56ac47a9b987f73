#pragma once

// The notification service: on the notification connection the editorial
// server sends requests of its own namespace ("urn:desk-loom") and ArdoModel
// answers them. Three are handled: "nsdl:testConnection" (answers 1),
// "nsdl:messageCheckin" (queues a check-in message for the user interface)
// and "nsdl:notifyKillUser" (disconnects, when the id is the logged-in
// user's). The other operations of the namespace are refused.
//
// The service is a copy of the connection's context made for one serving
// pass, over a descriptor of its own for the connection's socket: closing it
// leaves the connection to its owner (DLServerClient).
//
// A request that is refused (an operation that answers with an error, or an
// element outside the namespace that could be read to its end) is answered
// with a SOAP fault and the connection stays up; a request that cannot be
// read, or an answer that cannot be sent, ends serving.
//
// Requests that arrive together (the server sends the next one before the
// answer to the first) are all answered, in order: what was read past the
// end of one request is served as the start of the next.

#include "soapDLSSvrService.h"

#include <string>

class DLSSvrClientService : public DLSSvrService {
public:
    // A copy of `connection` over a duplicate of its socket (none when the
    // connection is closed), with the runtime's own `open` and `closeSocket`
    // and no shutdown of the shared socket. `ahead`: bytes already read from
    // the connection, received before anything else.
    DLSSvrClientService(const struct soap& connection, SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int),
                        int (*closeSocket)(struct soap*, SOAP_SOCKET), std::string ahead = std::string());
    DLSSvrClientService(const DLSSvrClientService& other);
    ~DLSSvrClientService() override;

    DLSSvrService* copy() override;

    // Serves requests until the connection closes, fails or the server ends
    // keep-alive. Answers SOAP_OK then, else the error that ended serving.
    int serve() override;

    int ExecCommand(tws__CRequest* command, nsdl__ExecCommandResponse& response) override;
    int SendCommand(tws__CRequest* command, nsdl__SendCommandResponse& response) override;
    int BeginCommand(tws__CRequest* command, nsdl__BeginCommandResponse& response) override;
    int GetCommandStatus(tws__CStatusRequest* commandInfo, nsdl__GetCommandStatusResponse& response) override;
    int GetCommandResponse(tws__CResponseRequest* command, nsdl__ExecCommandResponse& response) override;
    int Command(nsdl__Command_Request* command, nsdl__Response& response) override;
    int Control(int cmd, int value, int& res) override;
    int DownloadUpdate(int typeApp, nsdl__DownloadUpdateRes& response) override;
    int DownloadArdoUpdate(int typeApp, nsdl__DownloadUpdateRes& response) override;
    int clientConnect(int sessionId, nsdl__clientConnectResponse& response) override;
    int messageReady(nsdl__messageReadyResponse* response) override;
    int testConnection(nsdl__testConnectionResponse& response) override;
    int messageCheckin(int servDocId, nsdl__messageCheckinResponse* response) override;
    int notifyPublicity(int servInstPubID, bool resetNotify, nsdl__notifyPublicityResponse* response) override;
    int notifyKillUser(int userId, nsdl__notifyKillUserResponse* response) override;

private:
    // The operations this client does not handle: a fault (12).
    int NotImplemented();
    // Answers the refused request with a fault and keeps the connection;
    // false when the fault could not be sent.
    bool SendFault(int status);
    // After an element outside the namespace: reads the rest of the request.
    bool SkipRequest();

    // Reads the bytes ahead first, then the connection, and keeps what the
    // request being read has received.
    static size_t ReceiveRecorded(struct soap* soap, char* buffer, size_t length);
    // After a request: keeps what was read past its end for the next one.
    void KeepBytesAhead();

    std::string fAhead;
    std::string fRecorded;
    size_t (*fReceive)(struct soap*, char*, size_t) = nullptr;
};
