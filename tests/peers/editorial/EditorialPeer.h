#pragma once

// A stand-in editorial server: a real SOAP service of "urn:desk-loom" built
// from the program's own message catalogue, serving on a loopback port.
//
// It records every request it receives (HTTP headers, the message text, the
// SOAP header, a copy of the command, the files that came with it) and
// answers each command from what the test registered for its command code:
// a canned reply (data, files sent as DIME attachments, or a fault), or a
// handler that computes the reply from the request. Commands without a
// registration get an empty reply for their code. Replies are compressed
// with deflate when the request's header asks for it ("h:compresedResponse")
// and its HTTP header accepts it, and sent with chunked transfer.
//
// Later stand-ins with state (objects, check-outs) register handlers.
//
// Notification connections: a client that calls "nsdl:clientConnect" keeps
// that connection open, and the server then sends requests of its own over
// it, the roles reversed (a connection test, a check-in message, the order to
// disconnect a user). The peer answers the call, keeps the connection under
// the session id the client named, and sends such a request on a test's
// demand (Notify...), waiting for the client's answer.

#include "soapH.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class DLSSvrProxy;
class DLSSvrService;

namespace ardopeer {

// A file sent with a reply, as a tws:attachedDataFile appended to the
// reply's "mData" after its items.
struct PeerFile {
    std::wstring path = {};                  // read from disk at each reply
    std::wstring name = {};                  // the announced name; empty: the file's own name
    std::string type = "application/octet-stream";
    // Stop sending after this many bytes (a transfer broken midway): the
    // connection is dropped. No limit when unset.
    std::optional<uint64_t> breakAfter = std::nullopt;
    // The DIME option text sent instead of "name:size"; an empty text sends
    // no option at all.
    std::optional<std::string> options = std::nullopt;
    // Where the file goes: empty, appended to the reply's data; else a path
    // of positions, the data's item place[0], within it item place[1] ...,
    // the last one the position the file takes (inside a record of a list).
    std::vector<int> place = {};
};

struct PeerFault {
    bool sender = false;  // a sender fault, else a receiver fault
    std::string reason;
    std::string detail;   // literal XML; may be empty
};

struct CannedReply {
    // Cloned into each reply; without data the reply is empty but for its
    // command code.
    std::shared_ptr<const tws__CResponseData> data = nullptr;
    std::vector<PeerFile> files = {};
    // Answer with this fault instead of a reply.
    std::optional<PeerFault> fault = std::nullopt;
    // Close the connection without answering (after the request was read).
    bool drop = false;
    // After the answer serving ends and the connection is handed to this
    // function, which owns its socket from then on (a client engine's
    // registration: the server sends its requests back over it).
    std::function<void(int socket)> keepConnection = {};
};

struct RecordedRequest {
    std::string operation;                          // "ExecCommand", "clientConnect", ...
    std::map<std::string, std::string> httpHeaders; // names in lower case
    std::string message;                            // the SOAP message as read (inflated)
    int soapVersion = 0;
    bool hasHeader = false;
    SOAP_ENV__Header header;
    std::shared_ptr<tws__CRequest> command;         // a copy of the command (ExecCommand and the like)
    std::vector<std::wstring> files;                // files that came with it, in the peer's upload folder
    std::vector<int> ints;                          // the integer inputs of the other operations
};

using CommandHandler = std::function<CannedReply(const RecordedRequest& request)>;

// A failure of one command, for fault-injection tests: the `occurrence`-th
// command of that code from the switch's setting on (counting only those
// whose parameter slot 0 holds the int `slot0`, when given) fails the way
// the switch says; the commands before and after it are served as usual.
struct FailureSwitch {
    enum class Way {
        kRefuse,  // an error reply with `error` and `text`
        kDrop,    // the connection closed without an answer
        kHold,    // no answer until ReleaseHeld, then the connection closed
    };
    int command = 0;
    int occurrence = 1;
    std::optional<int> slot0 = std::nullopt;
    Way way = Way::kRefuse;
    int error = 0;
    std::wstring text = {};
    // kDrop and kHold: the command's handler runs first, so the server has
    // done the work and only the answer is lost.
    bool serveFirst = false;
};

// A server that hangs: its handler keeps every request unanswered until
// Release (or the end of this object), then drops the connection.
class HangingReplies {
public:
    HangingReplies();
    ~HangingReplies() { Release(); }
    HangingReplies(const HangingReplies&) = delete;
    HangingReplies& operator=(const HangingReplies&) = delete;

    CommandHandler Handler() const;
    void Release();

private:
    struct State;
    std::shared_ptr<State> fState;
};

// What came of a request the peer sent over a notification connection.
struct NotifyResult {
    int status = 0;     // the SOAP status of the exchange: 0 answered, else the runtime's error
    int value = 0;      // the answer of "nsdl:testConnection"
    std::string fault;  // the fault's text when the client answered with one
};

class EditorialPeer {
public:
    // `uploadFolder` receives the files sent to the peer.
    explicit EditorialPeer(const std::wstring& uploadFolder);
    ~EditorialPeer();

    EditorialPeer(const EditorialPeer&) = delete;
    EditorialPeer& operator=(const EditorialPeer&) = delete;

    // Binds 127.0.0.1 (port 0: a free port) and serves on a thread of its
    // own, each connection on a thread of its own. False when the bind fails.
    bool Start(int port = 0);
    // Stops accepting and waits for the connections being served.
    void Stop();
    int Port() const { return fPort; }
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(fPort); }
    const std::wstring& UploadFolder() const { return fUploadFolder; }

    void SetReply(int commandType, const CannedReply& reply);
    // One switch at a time: a new one replaces the one before (and lets a
    // held command go).
    void SetFailure(const FailureSwitch& failure);
    void ClearFailure();
    // True once the switch has fired (waits up to `timeoutMs`); for kHold,
    // once the command is held.
    bool WaitForFailure(int timeoutMs = 30000) const;
    // The held command's connection is closed without an answer.
    void ReleaseHeld();
    void SetHandler(int commandType, CommandHandler handler);
    // The handler of the command type (empty when none is set).
    CommandHandler GetHandler(int commandType) const;
    void ClearReplies();

    // The requests received so far, in order of arrival.
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // How many commands of that code arrived so far; with `slot0`, only
    // those whose parameter slot 0 held that int.
    size_t CountRequests(int commandType) const;
    size_t CountRequests(int commandType, int slot0) const;
    // How many connections the peer has accepted since it started.
    int AcceptedConnections() const { return fAccepted; }
    // Waits until `count` requests have been recorded (false on time-out).
    bool WaitForRequests(size_t count, int timeoutMs = 5000) const;

    // Notification connections. The check decides whether a session id may
    // open one ("nsdl:clientConnect" is refused with a fault otherwise); by
    // default every id may. A new connection of a session replaces its
    // earlier one.
    void SetClientConnectCheck(std::function<bool(int sessionId)> check);
    // The sessions with an open notification connection, in increasing order.
    std::vector<int> NotificationSessions() const;
    // Waits until the session has an open notification connection (false on
    // time-out).
    bool WaitForNotificationSession(int sessionId, int timeoutMs = 5000) const;
    // Sends one request over the session's notification connection and waits
    // (at most 10 s) for the answer. Without a connection the status is -1.
    // A connection the client closed is forgotten.
    NotifyResult NotifyTestConnection(int sessionId);
    NotifyResult NotifyMessageCheckin(int sessionId, int documentId);
    NotifyResult NotifyKillUser(int sessionId, int userId);
    // An operation that clients do not handle.
    NotifyResult NotifyMessageReady(int sessionId);
    // Closes every notification connection, as a server that drops them.
    void CloseNotificationConnections();

    // Used by the service operations.
    CannedReply ReplyFor(const RecordedRequest& request) const;
    void Record(RecordedRequest request);
    bool MayConnect(int sessionId) const;
    // Keeps the accepted connection of a successful "nsdl:clientConnect".
    void KeepNotificationConnection(int sessionId, int socket);

private:
    // A connection's thread and its socket. A stop closes the connections
    // that wait for their next request, as a server going away does, and
    // ends the others once their request is answered.
    struct WorkerState {
        std::mutex lock;
        int socket = -1;  // until the connection is closed or handed on
        bool busy = false;  // between a request's first header line and its answer
        std::atomic<bool> done{false};
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<WorkerState> state;
    };

    struct Channel;

    void AcceptLoop();
    void Serve(DLSSvrService* service, WorkerState& state);
    NotifyResult Notify(int sessionId, const std::function<int(DLSSvrProxy&, NotifyResult&)>& call);

    std::wstring fUploadFolder;
    struct soap* fListener = nullptr;
    int fPort = 0;
    std::thread fAcceptThread;
    std::atomic<bool> fStopping{false};
    std::atomic<int> fAccepted{0};

    mutable std::mutex fLock;
    mutable std::condition_variable fRecorded;
    std::map<int, CommandHandler> fHandlers;
    mutable std::optional<FailureSwitch> fFailure;
    mutable int fFailureSeen = 0;
    mutable bool fFailureFired = false;
    mutable bool fHeld = false;
    mutable int fHoldGeneration = 0;  // a release ends the holds of earlier generations
    std::vector<RecordedRequest> fRequests;
    std::vector<Worker> fConnections;
    std::function<bool(int)> fConnectCheck;
    std::map<int, std::shared_ptr<Channel>> fChannels;
    mutable std::condition_variable fChannelsChanged;
};

}  // namespace ardopeer
