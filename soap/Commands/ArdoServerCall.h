#pragma once

// Every exchange with the editorial server goes through an ArdoServerCall:
// build a command, create the call on the stack (it leases a connection
// from the process-wide pool), execute the command once or several times,
// read the reply from the command, and let the call go (which returns the
// connection). A reply, and every record read from it, lives in the
// connection's SOAP context and is valid only until the call is destroyed.
//
//     SCSomething command;
//     command.SetIntParam(0, id);
//     ArdoServerCall call;
//     SoapUserContext files;               // only for replies with files
//     files.SetTargetFolder(folder);
//     if (call.Execute(command, &files, true))
//         ... command.GetIntResult(0) ...
//
// The pool keeps one default connection for the life of the process; a call
// made while it is taken (by another thread, or by an outer call of the same
// thread) gets a connection of its own for its lifetime.
//
// Every exchange is bounded (SoapExchangeGuard.h): silences, the whole
// exchange, the XML part of the reply and its files; within
// ArdoStartupExchanges it uses the start-up limit and ends on an
// interruption, and a thread's ArdoExchangeBreaker can break it.

#include "SoapAttachments.h"
#include "SoapConnection.h"

#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SoapCommand;

namespace ArdoServerAccess {

// The limits of a connection (see ArdoClientConfig): time-outs in seconds.
struct ConnectionLimits {
    int connectTimeout = 60;
    int transferTimeout = 600;  // an exchange that makes no progress this long fails
    int exchangeTimeout = 0;    // one exchange in all (0: no limit)
    uint64_t maxXmlBytes = kArdoDefaultMaxXmlMessage;            // the XML part of a reply
    uint64_t maxAttachmentBytes = uint64_t(16384) << 20;         // the files of a reply
    // The limits of the client configuration.
    static ConnectionLimits FromConfiguration();
};

// A connection to the editorial server: chunked transfer, requests
// compressed with deflate, the attachment streaming callbacks, the limits,
// and the SOAP header of its requests.
class DLSSvrProxyConnect : public ::DLSSvrProxyConnect {
public:
    // To "HOST.Host" and "HOST.Port" of the client configuration.
    DLSSvrProxyConnect();
    DLSSvrProxyConnect(const std::wstring& host, int port, const ConnectionLimits& limits);
    ~DLSSvrProxyConnect() override;

    // Sets the header of the next request and hangs it on the context.
    void SetSessionHeader(unsigned int sessionId, unsigned int userId);
    int GetExchangeTimeout() const { return fExchangeTimeout; }

private:
    friend class OutgoingFiles;
    friend void* TrackedReadOpen(struct soap*, void*, const char*, const char*, const char*);
    friend void TrackedReadClose(struct soap*, void*);

    SOAP_ENV__Header fHeader{};
    int fExchangeTimeout;
    // The files of the request being sent that the transfer has deleted.
    std::set<void*> fSettledFiles;
};

}  // namespace ArdoServerAccess

// The connections of one plug-in. The lock is held only while a connection
// is leased or returned, never during an exchange.
class ArdoConnectionPool {
public:
    using Connection = ArdoServerAccess::DLSSvrProxyConnect;

    ArdoConnectionPool();
    ~ArdoConnectionPool();

    ArdoConnectionPool(const ArdoConnectionPool&) = delete;
    ArdoConnectionPool& operator=(const ArdoConnectionPool&) = delete;

    // The default connection when it is free, else a new one.
    Connection* Lease();
    // The default connection is freed (the data of its replies released);
    // another is deleted.
    void Return(Connection* connection);

    bool IsDefaultInUse() const;
    size_t GetExtraCount() const;
    const Connection* GetDefault() const { return &fDefault; }

private:
    Connection fDefault;
    bool fInUse = false;
    mutable boost::recursive_mutex fLock;
    std::vector<std::unique_ptr<Connection>> fExtra;
};

class ArdoServerCall {
public:
    // The version every request carries.
    static constexpr const char* kClientVersion = "5.10.77";

    // The session stamped into every request and its header.
    struct SessionIds {
        int sessionId = 0;
        int userId = 0;
    };
    using SessionSource = SessionIds (*)();
    // Installs the source of the session (the login data); null, the
    // default, stamps no session (both 0).
    static void SetSessionSource(SessionSource source);
    static SessionIds GetSessionIds();

    // Leases a connection (making the pool on first use).
    ArdoServerCall();
    // Returns the connection.
    virtual ~ArdoServerCall();

    ArdoServerCall(const ArdoServerCall&) = delete;
    ArdoServerCall& operator=(const ArdoServerCall&) = delete;

    // Sends the command on the leased connection, with the session, the
    // user and the client version stamped in (values the caller set are
    // overwritten). Attachments of the reply are written into the target
    // folder of `files` (null when the command returns none). True when the
    // exchange succeeded and the reply carries no error; the reply is then
    // stored in the command, and also when it carries an error. A failed
    // exchange leaves the command's reply as it was. With `showErrors` a
    // failure is reported through the error manager (a fault as error 7, a
    // reply's error with its code, message and info pairs); without it
    // nothing is reported.
    bool Execute(SoapCommand& command, SoapUserContext* files, bool showErrors);

    ArdoConnectionPool::Connection* GetConnection() const { return fConnection; }

    // The process's pool, made on first use.
    static ArdoConnectionPool& GetPool();

private:
    static ArdoConnectionPool::Connection* LeaseConnection();

    ArdoConnectionPool::Connection* fConnection;
};
