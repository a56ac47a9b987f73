/*
 * Runs commands against the server over pooled connections. An ArdoServerCall leases a connection
 * for its lifetime; Execute stamps the session into request and header, sends the request under an
 * ArdoExchange, checks the reply in stages and stores it in the command. The stages share one
 * status, so the first failure skips the later checks and leads to a single report. OutgoingFiles
 * and the tracked read callbacks share fSettledFiles, which decides who deletes each file sent.
 */
#include "ArdoServerCall.h"

#include "ArdoClientConfig.h"
#include "ArdoErrorManager.h"
#include "SoapCommand.h"
#include "SoapGraph.h"
#include "TwFile.h"

#include <boost/thread/once.hpp>

#include <atomic>
#include <mutex>

namespace ArdoServerAccess {

namespace {

// Valid only for contexts that are an ArdoServerAccess connection, which holds for the callbacks
// because that class's constructor installs them. The cast goes down in two steps, from the soap
// base to the proxy and then to the connection.
DLSSvrProxyConnect& Connection(struct soap* soap)
{
    return static_cast<DLSSvrProxyConnect&>(*static_cast<DLSSvrProxy*>(soap));
}

}  // namespace

// The read callbacks of outgoing files, which delete each file they are done
// with, noting which ones they took.
void* TrackedReadOpen(struct soap* soap, void* handle, const char* id, const char* type, const char* options)
{
    void* stream = TwAttachmentReadOpen(soap, handle, id, type, options);
    if (stream == nullptr && handle != nullptr)
        Connection(soap).fSettledFiles.insert(handle);  // deleted when it could not be opened
    return stream;
}

void TrackedReadClose(struct soap* soap, void* handle)
{
    // Only the address is kept, as a mark that this file must not be deleted again; the set never
    // reads the file.
    Connection(soap).fSettledFiles.insert(handle);
    TwAttachmentReadClose(soap, handle);
}

ConnectionLimits ConnectionLimits::FromConfiguration()
{
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    ConnectionLimits limits;
    limits.connectTimeout = config.GetConnectTimeout();
    limits.transferTimeout = config.GetReceiveTimeout();
    limits.exchangeTimeout = config.GetExchangeTimeout();
    // The shift turns mebibytes into bytes: 64 becomes 67108864. Widening comes first because 4096
    // << 20 no longer fits in 32 bits.
    limits.maxXmlBytes = static_cast<uint64_t>(config.GetMaxReplySize()) << 20;
    limits.maxAttachmentBytes = static_cast<uint64_t>(config.GetMaxAttachmentSize()) << 20;
    return limits;
}

// Delegates to the constructor below, then applies the configured bounds, which a connection made
// with explicit limits does not get here.
DLSSvrProxyConnect::DLSSvrProxyConnect()
    : DLSSvrProxyConnect(ArdoClientConfig::GetInstance().GetHost(), ArdoClientConfig::GetInstance().GetPort(),
                         ConnectionLimits::FromConfiguration())
{
    ArdoApplyConfiguredBounds(this);
}

DLSSvrProxyConnect::DLSSvrProxyConnect(const std::wstring& host, int port, const ConnectionLimits& limits)
    : ::DLSSvrProxyConnect(host, port, SOAP_IO_CHUNK, SOAP_IO_CHUNK, limits.maxXmlBytes),
      fExchangeTimeout(limits.exchangeTimeout)
{
    connect_timeout = limits.connectTimeout;
    recv_timeout = limits.transferTimeout;
    send_timeout = limits.transferTimeout;
    ArdoSetMaxAttachments(this, limits.maxAttachmentBytes);
    fdimereadopen = TrackedReadOpen;
    fdimereadclose = TrackedReadClose;
}

// Members are destroyed before the base class, whose destructor would otherwise find a pointer to
// a header that is gone.
DLSSvrProxyConnect::~DLSSvrProxyConnect()
{
    header = nullptr;  // the header is a member, not the context's
}

void DLSSvrProxyConnect::SetSessionHeader(unsigned int sessionId, unsigned int userId)
{
    fHeader.h__sessionid = sessionId;
    fHeader.h__compresedResponse = true;
    fHeader.h__userId = userId;
    header = &fHeader;
}

// The files that a request sends as attachments. The transfer deletes each
// file it opens; once the exchange is over the files it never reached (a
// connection that failed first) are deleted here, and no attached file of
// the request keeps a pointer to a deleted file.
class OutgoingFiles {
public:
    OutgoingFiles(DLSSvrProxyConnect& connection, const tws__CRequest& request) : fConnection(connection)
    {
        // Marks from an earlier exchange must go first: a new file can be allocated at an old
        // address, and a stale mark would keep it from being deleted.
        fConnection.fSettledFiles.clear();
        Collect(request.mParams);
        Collect(request.mExtraData);
    }

    // Deletes what the transfer left over, each file once. With A attached twice, B once and only
    // A opened, settled starts as {A}: both entries of A are just nulled, while B is newly
    // inserted and so deleted. The insertion also covers an unsent file attached twice.
    ~OutgoingFiles()
    {
        std::set<void*> settled;
        settled.swap(fConnection.fSettledFiles);
        for (tws__Data* data : fData) {
            void* handle = data->__ptr;
            data->__ptr = nullptr;
            if (handle != nullptr && settled.insert(handle).second)
                delete static_cast<TwFile*>(handle);
        }
    }

    OutgoingFiles(const OutgoingFiles&) = delete;
    OutgoingFiles& operator=(const OutgoingFiles&) = delete;

private:
    // Walks nested arrays to any depth and gathers the data elements, not the file pointers, so
    // that the destructor can null the pointers inside the request. Elements without a file are
    // left out.
    void Collect(const tws__array* array)
    {
        if (array == nullptr)
            return;
        for (int i = 0; i < array->__sizeitem; ++i) {
            if (const tws__array* nested = array->GetArray(static_cast<uint64_t>(i)))
                Collect(nested);
            else if (tws__attachedDataFile* file = array->GetAttachedFile(static_cast<uint64_t>(i)))
                if (file->file != nullptr && file->file->__ptr != nullptr)
                    fData.push_back(file->file);
        }
    }

    DLSSvrProxyConnect& fConnection;
    std::vector<tws__Data*> fData;
};

}  // namespace ArdoServerAccess

// The pool --------------------------------------------------------------------------

ArdoConnectionPool::ArdoConnectionPool() = default;

ArdoConnectionPool::~ArdoConnectionPool() = default;

ArdoConnectionPool::Connection* ArdoConnectionPool::Lease()
{
    std::lock_guard<boost::recursive_mutex> lock(fLock);
    if (!fInUse) {
        fInUse = true;
        return &fDefault;
    }
    // Held by pointer, so a leased connection keeps its address when the vector grows or loses
    // another entry.
    fExtra.push_back(std::make_unique<Connection>());
    return fExtra.back().get();
}

void ArdoConnectionPool::Return(Connection* connection)
{
    if (connection == &fDefault) {
        // Still ours: the replies read through it are released before anyone
        // else can lease it.
        fDefault.destroy();
        std::lock_guard<boost::recursive_mutex> lock(fLock);
        fInUse = false;
        return;
    }
    // Declared outside the locked block, so the connection is destroyed after the lock is
    // released. A pointer that is not in the list changes nothing.
    std::unique_ptr<Connection> extra;
    {
        std::lock_guard<boost::recursive_mutex> lock(fLock);
        for (auto it = fExtra.begin(); it != fExtra.end(); ++it) {
            if (it->get() == connection) {
                extra = std::move(*it);
                fExtra.erase(it);
                break;
            }
        }
    }
}

bool ArdoConnectionPool::IsDefaultInUse() const
{
    std::lock_guard<boost::recursive_mutex> lock(fLock);
    return fInUse;
}

size_t ArdoConnectionPool::GetExtraCount() const
{
    std::lock_guard<boost::recursive_mutex> lock(fLock);
    return fExtra.size();
}

// The server call ----------------------------------------------------------------------

namespace {

// Atomic because calls on other threads may read it while it is being set.
std::atomic<ArdoServerCall::SessionSource> gSessionSource{nullptr};

std::unique_ptr<ArdoConnectionPool> gPool;
boost::once_flag gPoolOnce = BOOST_ONCE_INIT;

}  // namespace

void ArdoServerCall::SetSessionSource(SessionSource source) { gSessionSource.store(source); }

ArdoServerCall::SessionIds ArdoServerCall::GetSessionIds()
{
    const SessionSource source = gSessionSource.load();
    return source != nullptr ? source() : SessionIds();
}

ArdoConnectionPool& ArdoServerCall::GetPool()
{
    // The first caller builds the pool, and threads arriving meanwhile wait for it.
    boost::call_once(gPoolOnce, [] { gPool = std::make_unique<ArdoConnectionPool>(); });
    return *gPool;
}

ArdoConnectionPool::Connection* ArdoServerCall::LeaseConnection() { return GetPool().Lease(); }

ArdoServerCall::ArdoServerCall() : fConnection(LeaseConnection()) {}

ArdoServerCall::~ArdoServerCall() { GetPool().Return(fConnection); }

// Can be called repeatedly on one call object. Files attached to the request are used up by each
// run, whether it succeeds or not, and their pointers in the request are nulled.
bool ArdoServerCall::Execute(SoapCommand& command, SoapUserContext* files, bool showErrors)
{
    ArdoConnectionPool::Connection& connection = *fConnection;
    tws__CRequest* request = command.PrepareRequest();
    const SessionIds session = GetSessionIds();
    request->mIdSesion = session.sessionId;
    // A user set on the command wins in the request, while the header keeps the session's user:
    // command 12 and session 7 give 12 here and 7 there.
    request->mIdUsuario = command.GetUserId() != 0 ? command.GetUserId() : session.userId;
    request->SetClientVersion(kClientVersion);
    connection.SetSessionHeader(static_cast<unsigned int>(session.sessionId),
                                static_cast<unsigned int>(session.userId));

    // Zeroed, so a reply without data shows up as a null pointer in the check below.
    nsdl__ExecCommandResponse response{};
    int status = SOAP_OK;
    {
        // Declared first in this block and so destroyed last: the exchange ends and the user
        // pointer is cleared before leftover files are deleted. This also happens when nothing is
        // sent.
        ArdoServerAccess::OutgoingFiles outgoing(connection, *request);
        // The file context belongs to the caller, so the connection must not keep a pointer to it
        // after the exchange.
        struct UserScope {
            struct soap& soap;
            ~UserScope() { soap.user = nullptr; }
        } userScope{connection};
        connection.user = files;
        ArdoExchange exchange(&connection, connection.GetExchangeTimeout());
        if (exchange.MayStart()) {
            status = connection.ExecCommand(request, response);
        } else {
            // Broken off or interrupted before it began: nothing is sent.
            soap_receiver_fault(&connection, "The call was broken off", nullptr);
            status = connection.error;
        }
    }
    // Replaces whatever error the cut-off reply caused with one that names the limit. The status
    // is set after the fault call, which stores its own error code.
    if (status != SOAP_OK && ArdoXmlBoundReached(&connection)) {
        soap_receiver_fault(&connection, "The reply is larger than allowed (HOST.MaxReplySize)", nullptr);
        status = connection.error = SOAP_LENGTH;
    }
    if (status == SOAP_OK && response.data == nullptr) {
        // A reply element without its data answers nothing: a failed exchange.
        status = connection.error = SOAP_NO_DATA;
    }
    if (status == SOAP_OK) {
        // Shared values (id and ref) may make a graph that no walk over
        // values could finish: such a reply is refused as malformed.
        const std::string fault = ArdoCheckReplyValues(*response.data);
        if (!fault.empty()) {
            soap_receiver_fault(&connection, "The server's reply is malformed", fault.c_str());
            status = connection.error = SOAP_HREF;
        }
    }
    // Returns before SetResponse, so the command keeps its earlier reply.
    if (status != SOAP_OK) {
        if (showErrors)
            ArdoErrorManager::GetInstance()->ReportSoapFault(&connection);
        return false;
    }
    // The command gets a pointer into the connection's context, so its reply must be read before
    // this call object is destroyed.
    command.SetResponse(response.data);
    // Read before reporting, so the return value does not depend on the error manager, which is
    // called here even when the reply carries no error.
    const bool hasError = command.HasError();
    if (showErrors)
        ArdoErrorManager::GetInstance()->ReportCommandError(&command);
    return !hasError;
}
