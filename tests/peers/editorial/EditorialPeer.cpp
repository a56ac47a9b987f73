/*
 * Runs a SOAP server on the loopback address that records what clients send and answers commands
 * from registered handlers. The accept thread copies the listener for each connection and gives
 * the copy a worker thread. There gSOAP's callbacks are wrapped to capture headers and message,
 * and each operation is recorded before its reply is worked out. A reply can also refuse, hang,
 * drop the connection or take it over; a successful clientConnect turns it into a channel for
 * notifications. fLock guards the shared lists and handlers, while each worker and each channel
 * has a lock of its own. Stop ends the threads in a fixed order.
 */
#include "EditorialPeer.h"

#include "KeptConnection.h"
#include "PeerReplies.h"
#include "SoapAttachments.h"
#include "TwFile.h"
#include "soapDLSSvrProxy.h"
#include "soapDLSSvrService.h"

#include <sys/socket.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

namespace ardopeer {

// Held through a shared pointer by both the HangingReplies object and its handlers, so a handler
// still waiting does not lose the lock it sleeps on when the object goes away.
struct HangingReplies::State {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
};

HangingReplies::HangingReplies() : fState(std::make_shared<State>()) {}

CommandHandler HangingReplies::Handler() const
{
    // Blocks the connection's worker until Release, then drops the connection. The flag is not
    // reset, so requests that come after Release are dropped without waiting.
    return [state = fState](const RecordedRequest&) {
        std::unique_lock<std::mutex> guard(state->lock);
        state->released.wait(guard, [&] { return state->release; });
        return CannedReply{.drop = true};
    };
}

void HangingReplies::Release()
{
    {
        std::lock_guard<std::mutex> guard(fState->lock);
        fState->release = true;
    }
    fState->released.notify_all();
}


namespace {

// Limits what RecordMessage keeps of one message, 1048576 bytes; it does not limit what a client
// may send.
constexpr size_t kMaxRecordedMessage = 1 << 20;

// A file being sent: read from disk, possibly cut short on purpose.
struct PeerSource {
    PeerSource(const std::wstring& path, std::optional<uint64_t> breakAfter)
        : file(path, TwFile::kReadMode, false), breakAfter(breakAfter)
    {
    }
    TwFile file;
    // The number of bytes to deliver before the file seems to end; without a value the whole file
    // is sent.
    std::optional<uint64_t> breakAfter;
    uint64_t sent = 0;
};

// One accepted connection: the attachment context of its call and what is
// recorded of it.
struct PeerConnection : SoapUserContext {
    explicit PeerConnection(const std::wstring& folder) : SoapUserContext(folder) {}
    RecordedRequest record;
    // The callbacks gSOAP had installed. The wrappers below record first or afterwards and still
    // call these, since they do the real parsing.
    int (*parseHeader)(struct soap*, const char*, const char*) = nullptr;
    int (*parse)(struct soap*) = nullptr;
    // Owned here rather than by the reply, because gSOAP reads the files only after the operation
    // has returned.
    std::vector<std::unique_ptr<PeerSource>> sources;
    // Set by a successful "nsdl:clientConnect": the connection is kept.
    bool notification = false;
    int notificationSession = 0;
    // Set by a reply that keeps the connection for its own use.
    std::function<void(int socket)> keep;
    // Marks the connection as serving a request or waiting for the next;
    // true when the peer is stopping.
    std::function<bool(bool busy)> setBusy;
    // Called before the socket closes, and the close it wraps.
    std::function<void()> closing;
    int (*close)(struct soap*) = nullptr;
};

PeerConnection& Connection(struct soap* soap)
{
    // The pointer was stored as a SoapUserContext*, so it has to go back to exactly that type
    // before the downcast; casting the void* straight to PeerConnection* would not be valid in
    // general.
    return *static_cast<PeerConnection*>(static_cast<SoapUserContext*>(soap->user));
}

int RecordHeaderLine(struct soap* soap, const char* key, const char* value)
{
    PeerConnection& connection = Connection(soap);
    // The first header line makes the connection busy, and from then on Stop lets the request
    // finish instead of shutting the socket down.
    connection.setBusy(true);
    std::string name(key != nullptr ? key : "");
    // HTTP header names ignore case, so they are kept in lower case and RecordParse can look up
    // "transfer-encoding" directly. A repeated header keeps its last value.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    connection.record.httpHeaders[name] = value != nullptr ? value : "";
    return connection.parseHeader(soap, key, value);
}

// After the HTTP header: what was recorded so far is the raw header; a body
// that is neither chunked nor compressed is already in the buffer and is
// not passed on again.
int RecordParse(struct soap* soap)
{
    PeerConnection& connection = Connection(soap);
    // Reads the HTTP header, during which RecordHeaderLine and RecordMessage are called; only
    // afterwards are the header names known that decide about the body below.
    const int result = connection.parse(soap);
    RecordedRequest& record = connection.record;
    record.message.clear();
    if (record.httpHeaders.count("transfer-encoding") == 0 && record.httpHeaders.count("content-encoding") == 0)
        record.message.assign(soap->buf + soap->bufidx, soap->buflen - soap->bufidx);
    return result;
}

int RecordMessage(struct soap* soap, const char* data, size_t length)
{
    std::string& message = Connection(soap).record.message;
    // Past the limit the data is ignored but SOAP_OK is still returned, so a long message is
    // received in full and only its record is cut. With 1048570 bytes held, a block of 20 adds 6.
    if (message.size() < kMaxRecordedMessage)
        message.append(data, std::min(length, kMaxRecordedMessage - message.size()));
    return SOAP_OK;
}

// The handle is the PeerSource that AttachFiles set as the attachment's stream.
void* SourceOpen(struct soap*, void* handle, const char*, const char*, const char*)
{
    auto* source = static_cast<PeerSource*>(handle);
    return source->file.Open() ? source : nullptr;
}

size_t SourceRead(struct soap*, void* handle, char* buffer, size_t length)
{
    auto* source = static_cast<PeerSource*>(handle);
    if (source->breakAfter) {
        // The comparison comes first because the values are unsigned and the difference would
        // wrap. With breakAfter 5000 and 4096 bytes sent, a request for 2048 is cut to 904; after
        // that the length is 0, although the announced size was the whole file's.
        const uint64_t left = *source->breakAfter > source->sent ? *source->breakAfter - source->sent : 0;
        length = static_cast<size_t>(std::min<uint64_t>(length, left));
    }
    const size_t read = source->file.Read(buffer, length);
    source->sent += read;
    return read;
}

void SourceClose(struct soap*, void*) {}  // the connection owns its sources

// The socket closes: from now on its number may be another's, so a stop
// must no longer shut it down.
int CloseConnection(struct soap* soap)
{
    PeerConnection& connection = Connection(soap);
    // Must come before the close: it clears the worker's socket number under the state lock, which
    // Stop also holds when it shuts sockets down. Once closed, the number could already belong to
    // another connection.
    connection.closing();
    return connection.close(soap);
}

// After each request: once "nsdl:clientConnect" was answered, serving ends
// and the connection stays open for the notifications. A stopping peer
// serves no further request.
int EndAfterClientConnect(struct soap* soap)
{
    // Marks the connection idle and asks about stopping in one step, so no stop can slip in
    // between the two.
    const bool stopping = Connection(soap).setBusy(false);
    // gSOAP's serve loop ends when keep_alive is 0. The answer has already gone out with
    // keep_alive set, so the socket is still open here and Serve can hand it on.
    if (Connection(soap).notification || Connection(soap).keep || stopping)
        soap->keep_alive = 0;
    return SOAP_OK;
}

std::wstring FileName(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L'/');
    // "/a/b.pdf" gives "b.pdf"; a path without a slash comes back unchanged, one that ends in a
    // slash gives an empty name.
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

// The service of one connection (and the listener it is copied from).
class PeerService : public DLSSvrService {
public:
    // Connections stay open between requests when the client asks so.
    explicit PeerService(EditorialPeer& peer)
        : DLSSvrService(SOAP_IO_DEFAULT | SOAP_IO_KEEPALIVE, SOAP_IO_CHUNK | SOAP_IO_KEEPALIVE), fPeer(peer)
    {
    }
    PeerService(const PeerService& other) : DLSSvrService(static_cast<const struct soap&>(other)), fPeer(other.fPeer) {}

    // Returns null when memory runs out instead of throwing into the accept thread; AcceptLoop
    // tests for it.
    DLSSvrService* copy() override { return new (std::nothrow) PeerService(*this); }

    // This operation and the next two differ only in the name recorded; the command type alone
    // selects the handler, so one registration serves all three.
    int ExecCommand(tws__CRequest* command, nsdl__ExecCommandResponse& response) override
    {
        return Answer("ExecCommand", command, response.data);
    }
    int SendCommand(tws__CRequest* command, nsdl__SendCommandResponse& response) override
    {
        return Answer("SendCommand", command, response.data);
    }
    int BeginCommand(tws__CRequest* command, nsdl__BeginCommandResponse& response) override
    {
        return Answer("BeginCommand", command, response.data);
    }
    int GetCommandStatus(tws__CStatusRequest* info, nsdl__GetCommandStatusResponse& response) override
    {
        // Noted here with its numbers, then answered with a null operation name, because Answer
        // would otherwise note it again and empty the numbers.
        if (info != nullptr)
            Note("GetCommandStatus", {info->mIdSesion, info->mIdUsuario, info->mCommandToken, info->mTimeout});
        else
            Note("GetCommandStatus", {});
        return Answer(nullptr, nullptr, response.data);
    }
    int GetCommandResponse(tws__CResponseRequest* request, nsdl__ExecCommandResponse& response) override
    {
        if (request != nullptr)
            Note("GetCommandResponse", {request->mIdSesion, request->mIdUsuario, request->mCommandId});
        else
            Note("GetCommandResponse", {});
        return Answer(nullptr, nullptr, response.data);
    }
    int Command(nsdl__Command_Request* command, nsdl__Response& response) override
    {
        if (command != nullptr)
            Note("Command", {command->m_nIDSesion, command->m_nIDUsuario});
        else
            Note("Command", {});
        // Recorded without asking any handler: the client gets an empty response object.
        Finish();
        response._response = soap_new_nsdl__Command_Response(this);
        return SOAP_OK;
    }
    int Control(int cmd, int value, int& res) override
    {
        Note("Control", {cmd, value});
        Finish();
        res = 0;
        return SOAP_OK;
    }
    int DownloadUpdate(int typeApp, nsdl__DownloadUpdateRes&) override { return Simple("DownloadUpdate", {typeApp}); }
    int DownloadArdoUpdate(int typeApp, nsdl__DownloadUpdateRes&) override
    {
        return Simple("DownloadArdoUpdate", {typeApp});
    }
    int clientConnect(int sessionId, nsdl__clientConnectResponse& response) override
    {
        // The attempt is recorded before the check, so a refused session appears among the
        // requests too.
        Simple("clientConnect", {sessionId});
        if (!fPeer.MayConnect(sessionId))
            return soap_senderfault("No such session", nullptr);
        response.sessionId = sessionId;
        PeerConnection& connection = Connection(this);
        // Seen by EndAfterClientConnect, which ends the serving, and then by Serve, which turns
        // the socket into the session's channel.
        connection.notification = true;
        connection.notificationSession = sessionId;
        // The answer says so, and the connection stays open.
        soap_set_imode(this, SOAP_IO_KEEPALIVE);
        soap_set_omode(this, SOAP_IO_KEEPALIVE);
        this->keep_alive = 1;
        return SOAP_OK;
    }
    int messageReady(nsdl__messageReadyResponse*) override { return Simple("messageReady", {}); }
    int testConnection(nsdl__testConnectionResponse& response) override
    {
        response.value = 1;
        return Simple("testConnection", {});
    }
    int messageCheckin(int servDocId, nsdl__messageCheckinResponse*) override
    {
        return Simple("messageCheckin", {servDocId});
    }
    int notifyPublicity(int servInstPubID, bool resetNotify, nsdl__notifyPublicityResponse*) override
    {
        return Simple("notifyPublicity", {servInstPubID, resetNotify ? 1 : 0});
    }
    int notifyKillUser(int userId, nsdl__notifyKillUserResponse*) override { return Simple("notifyKillUser", {userId}); }

private:
    RecordedRequest& Record() { return Connection(this).record; }

    // Has to run while the operation is served, since the version, the header and the received
    // files come from the connection's context.
    void Note(const char* operation, std::vector<int> ints)
    {
        RecordedRequest& record = Record();
        record.operation = operation;
        record.ints = std::move(ints);
        record.soapVersion = this->version;
        record.hasHeader = this->header != nullptr;
        // Without a header the header field keeps what it had, so readers must test hasHeader
        // first, as Answer does.
        if (this->header != nullptr)
            record.header = *this->header;
        record.files = Connection(this).fReceivedFiles;
    }

    // Hands the peer a copy; the connection's own record is still needed afterwards to choose the
    // reply.
    void Finish() { fPeer.Record(Record()); }

    int Simple(const char* operation, std::vector<int> ints)
    {
        Note(operation, std::move(ints));
        Finish();
        return SOAP_OK;
    }

    // Records a command and answers it from the peer's registrations.
    int Answer(const char* operation, tws__CRequest* command, tws__CResponseData*& data)
    {
        RecordedRequest& record = Record();
        if (operation != nullptr)
            Note(operation, {});
        if (command != nullptr) {
            record.command = std::make_shared<tws__CRequest>();
            *record.command = *command;
        }
        // Recording comes before the handler runs, so a test can wait for a request whose reply is
        // still being held back.
        Finish();
        const CannedReply reply = fPeer.ReplyFor(record);
        // The socket is shut down in both directions but not closed here: nothing gSOAP may still
        // write reaches the client, and the close itself stays with CloseConnection.
        if (reply.drop) {
            ::shutdown(this->socket, SHUT_RDWR);
            return SOAP_EOF;
        }
        if (reply.keepConnection) {
            // Only stored for now. Serve calls it with the socket after the answer is out and the
            // serve loop has ended.
            Connection(this).keep = reply.keepConnection;
            soap_set_imode(this, SOAP_IO_KEEPALIVE);
            soap_set_omode(this, SOAP_IO_KEEPALIVE);
            this->keep_alive = 1;
        }
        if (reply.fault) {
            const char* detail = reply.fault->detail.empty() ? nullptr : reply.fault->detail.c_str();
            return reply.fault->sender ? soap_senderfault(reply.fault->reason.c_str(), detail)
                                       : soap_receiverfault(reply.fault->reason.c_str(), detail);
        }
        // Allocated in the service's context, which frees it after the answer was sent. Without
        // canned data the answer just repeats the command type.
        data = soap_new_tws__CResponseData(this);
        if (data == nullptr)
            return SOAP_EOM;
        if (reply.data)
            *data = *reply.data;
        else if (command != nullptr)
            data->mCommandType = command->mCommandType;
        // Files are placed in the data array, so there has to be one even if the reply brought
        // none.
        if (!reply.files.empty() && data->mData == nullptr)
            data->mData = soap_new_tws__array(this);
        // A place that does not exist in the reply throws; the client then gets a receiver fault
        // instead of a partly filled answer.
        try {
            AttachFiles(reply.files, *data);
        } catch (const std::exception& error) {
            return soap_receiverfault("Cannot send file", error.what());
        }
        // Both must agree: the SOAP header asks for a compressed response, and zlib_out, which
        // gSOAP sets from the client's Accept-Encoding, is not NONE. The answer is then deflated,
        // also for a client that accepts gzip.
        if (record.hasHeader && record.header.h__compresedResponse && this->zlib_out != SOAP_ZLIB_NONE) {
            this->omode |= SOAP_ENC_ZLIB;
            this->zlib_out = SOAP_ZLIB_DEFLATE;
        }
        return SOAP_OK;
    }

    void AttachFiles(const std::vector<PeerFile>& files, tws__CResponseData& data)
    {
        for (const PeerFile& file : files) {
            auto& source = Connection(this).sources.emplace_back(new PeerSource(file.path, file.breakAfter));
            tws__attachedDataFile* attached = soap_new_tws__attachedDataFile(this);
            attached->SetDataType(file.type);
            attached->SetStream(source.get());
            attached->SetName(file.name.empty() ? FileName(file.path) : file.name);
            // The file's real size is announced even when breakAfter is set, so the client expects
            // more than it receives.
            attached->SetSize(static_cast<int>(source->file.GetSize()));
            if (file.options)  // replaces the "name:size" option (which the context frees)
                attached->file->options = file.options->empty() ? nullptr : soap_dime_option(this, 0, file.options->c_str());
            Place(attached, file.place, *data.mData);
        }
    }

    // The place is a path of indexes: {1, 2} means slot 2 of the list that is item 1. An empty
    // path appends to the top-level array.
    static void Place(tws__attachedDataFile* attached, const std::vector<int>& place, tws__array& data)
    {
        if (place.empty()) {
            data.Add(attached);
            return;
        }
        tws__array* list = &data;
        // Walks all indexes but the last. One that is out of range, or an item that is not a list,
        // leaves a null pointer and ends the walk; the test below then throws.
        for (size_t i = 0; i + 1 < place.size() && list != nullptr; ++i)
            list = place[i] >= 0 && place[i] < list->__sizeitem ? dynamic_cast<tws__array*>(list->item[place[i]]) : nullptr;
        const int position = place.back();
        if (list == nullptr || position < 0)
            throw std::runtime_error("no place for the file in the reply");
        // Only the innermost list may grow: position 4 in a list of 2 resizes it to 5.
        if (position >= list->__sizeitem)
            list->Resize(position + 1);
        *list->GetItemSlot(position) = attached;  // the item it replaces belongs to the context
    }

    EditorialPeer& fPeer;
};

EditorialPeer::EditorialPeer(const std::wstring& uploadFolder) : fUploadFolder(uploadFolder) {}

EditorialPeer::~EditorialPeer() { Stop(); }

bool EditorialPeer::Start(int port)
{
    auto* listener = new PeerService(*this);
    // Allows binding the same port again soon after a stop, while old connections still linger in
    // TIME_WAIT.
    listener->bind_flags = SO_REUSEADDR;
    listener->socket_flags = MSG_NOSIGNAL;  // a client that hangs up fails the send only
    // On failure neither fListener nor the thread has been set, so a later Stop returns at once.
    if (!soap_valid_socket(listener->bind("127.0.0.1", port, 100))) {
        delete listener;
        return false;
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // Asks the socket for its port, because with port 0 the system chooses a free one.
    getsockname(listener->master, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    listener->accept_timeout = -100000;  // 100 ms, to notice Stop
    fListener = listener;
    // Cleared before the thread starts, since AcceptLoop would otherwise end immediately on a
    // restart after Stop.
    fStopping = false;
    fAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void EditorialPeer::AcceptLoop()
{
    auto* listener = static_cast<PeerService*>(fListener);
    while (!fStopping) {
        if (!soap_valid_socket(listener->accept())) {
            // A mere time-out leaves errnum at 0 and goes straight back to test fStopping. A real
            // error pauses first, so that a lasting one does not keep the processor busy.
            if (listener->errnum != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ++fAccepted;
        DLSSvrService* service = listener->copy();
        listener->socket = SOAP_INVALID_SOCKET;  // the copy owns the connection
        if (service == nullptr)
            continue;
        std::lock_guard<std::mutex> guard(fLock);
        // Threads that have finished are joined as new ones start.
        for (auto it = fConnections.begin(); it != fConnections.end();) {
            // `done` is the last thing a worker sets, so this join hardly waits and the accept
            // thread is not held up by a connection still in use.
            if (it->state->done) {
                it->thread.join();
                it = fConnections.erase(it);
            } else {
                ++it;
            }
        }
        auto state = std::make_shared<WorkerState>();
        // Set before the thread exists, so Stop can find the socket even if the worker has not
        // begun to run.
        state->socket = service->socket;
        fConnections.push_back({std::thread([this, service, state] {
                                    Serve(service, *state);
                                    state->done = true;
                                }),
                                state});
    }
}

void EditorialPeer::Serve(DLSSvrService* service, WorkerState& state)
{
    PeerConnection connection(fUploadFolder);
    // Works together with Stop, which sets fStopping before it looks at `busy`. If Stop finds the
    // worker busy, the worker's next call here returns true and serving ends; if this call returns
    // false, Stop has yet to look and will find the connection idle and shut it down.
    connection.setBusy = [this, &state](bool busy) {
        std::lock_guard<std::mutex> guard(state.lock);
        state.busy = busy;
        return fStopping.load();
    };
    connection.closing = [&state] {
        std::lock_guard<std::mutex> guard(state.lock);
        state.socket = -1;
    };
    // The original is saved before it is replaced; the other way round CloseConnection would call
    // itself without end. The same holds for the two parse callbacks below.
    connection.close = service->fclose;
    service->fclose = CloseConnection;
    service->user = static_cast<SoapUserContext*>(&connection);
    TwInstallAttachmentCallbacks(service);
    // Set after TwInstallAttachmentCallbacks, so these three stand whatever that call has
    // installed, and outgoing files are read through PeerSource.
    service->fdimereadopen = SourceOpen;
    service->fdimeread = SourceRead;
    service->fdimereadclose = SourceClose;
    connection.parseHeader = service->fparsehdr;
    service->fparsehdr = RecordHeaderLine;
    service->fpreparerecv = RecordMessage;
    connection.parse = service->fparse;
    service->fparse = RecordParse;
    service->fserveloop = EndAfterClientConnect;
    service->recv_timeout = 30;
    service->send_timeout = 30;
    // Returns once the client hangs up, a time-out strikes or EndAfterClientConnect clears
    // keep_alive.
    service->serve();
    connection.closing();  // the socket is handed on or closed below
    if (connection.notification && soap_valid_socket(service->socket)) {
        KeepNotificationConnection(connection.notificationSession, service->socket);
        // The channel has the socket now. Marking it invalid here keeps the destroy and delete
        // below from closing it.
        service->socket = SOAP_INVALID_SOCKET;
    } else if (connection.keep && soap_valid_socket(service->socket)) {
        connection.keep(service->socket);
        service->socket = SOAP_INVALID_SOCKET;
    }
    // The service goes before `connection` leaves scope, because its callbacks reach the
    // connection through `user`.
    service->destroy();
    delete service;
}

// A kept notification connection: a client proxy over the accepted socket.
struct EditorialPeer::Channel : KeptProxy<DLSSvrProxy> {
    using KeptProxy::KeptProxy;
};

void EditorialPeer::KeepNotificationConnection(int sessionId, int socket)
{
    auto channel = std::make_shared<Channel>(socket, "http://notification-client", SOAP_IO_KEEPALIVE);
    channel->proxy.recv_timeout = 10;
    channel->proxy.send_timeout = 10;
    std::shared_ptr<Channel> previous;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // A session has one channel. When a client connects again the new channel takes its place,
        // and the old one is shut down after fLock is released.
        previous = std::exchange(fChannels[sessionId], channel);
        fChannelsChanged.notify_all();
    }
    if (previous)
        previous->Shutdown();
}

void EditorialPeer::SetClientConnectCheck(std::function<bool(int sessionId)> check)
{
    std::lock_guard<std::mutex> guard(fLock);
    fConnectCheck = std::move(check);
}

bool EditorialPeer::MayConnect(int sessionId) const
{
    std::function<bool(int)> check;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Copied so that the check runs without fLock; it may take its time or call the peer
        // itself. With no check set, any session may connect.
        check = fConnectCheck;
    }
    return !check || check(sessionId);
}

std::vector<int> EditorialPeer::NotificationSessions() const
{
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<int> sessions;
    for (const auto& entry : fChannels)
        sessions.push_back(entry.first);
    return sessions;
}

bool EditorialPeer::WaitForNotificationSession(int sessionId, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    return fChannelsChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return fChannels.count(sessionId) != 0; });
}

// Takes fLock to find the channel and the channel's lock to use it, but never both at once. One
// slow client therefore delays only its own session's notifications.
NotifyResult EditorialPeer::Notify(int sessionId, const std::function<int(DLSSvrProxy&, NotifyResult&)>& call)
{
    NotifyResult result;
    // Stays -1 when no call was made, either for want of a channel or because its socket was
    // closed already.
    result.status = -1;
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard<std::mutex> guard(fLock);
        auto found = fChannels.find(sessionId);
        if (found != fChannels.end())
            channel = found->second;
    }
    if (!channel) {
        result.fault = "no notification connection for session " + std::to_string(sessionId);
        return result;
    }
    // Starts true so that a channel found with an invalid socket is removed as well, not only one
    // that broke during the call.
    bool closed = true;
    {
        std::lock_guard<std::mutex> guard(channel->lock);
        DLSSvrProxy& proxy = channel->proxy;
        if (soap_valid_socket(proxy.socket)) {
            result.status = call(proxy, result);
            if (result.status != SOAP_OK && proxy.soap_fault_string() != nullptr)
                result.fault = proxy.soap_fault_string();
            proxy.destroy();
            // Read after the call: gSOAP closes the socket on a broken connection, whereas a fault
            // answered over a working one can leave it open and the channel in place.
            closed = !soap_valid_socket(proxy.socket);
        }
    }
    if (closed) {
        std::lock_guard<std::mutex> guard(fLock);
        auto found = fChannels.find(sessionId);
        // The client may have connected again during the call. Only the very channel that was used
        // is erased, never its successor.
        if (found != fChannels.end() && found->second == channel)
            fChannels.erase(found);
        fChannelsChanged.notify_all();
    }
    return result;
}

NotifyResult EditorialPeer::NotifyTestConnection(int sessionId)
{
    return Notify(sessionId, [](DLSSvrProxy& proxy, NotifyResult& result) {
        // Zeroed first, so the value is 0 when the call fails before an answer was read.
        nsdl__testConnectionResponse response{};
        const int status = proxy.testConnection(response);
        result.value = response.value;
        return status;
    });
}

NotifyResult EditorialPeer::NotifyMessageCheckin(int sessionId, int documentId)
{
    return Notify(sessionId, [documentId](DLSSvrProxy& proxy, NotifyResult&) {
        nsdl__messageCheckinResponse response{};
        return proxy.messageCheckin(documentId, &response);
    });
}

NotifyResult EditorialPeer::NotifyKillUser(int sessionId, int userId)
{
    return Notify(sessionId, [userId](DLSSvrProxy& proxy, NotifyResult&) {
        nsdl__notifyKillUserResponse response{};
        return proxy.notifyKillUser(userId, &response);
    });
}

NotifyResult EditorialPeer::NotifyMessageReady(int sessionId)
{
    return Notify(sessionId, [](DLSSvrProxy& proxy, NotifyResult&) {
        nsdl__messageReadyResponse response{};
        return proxy.messageReady(&response);
    });
}

void EditorialPeer::CloseNotificationConnections()
{
    std::map<int, std::shared_ptr<Channel>> channels;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Emptied in one step, after which Notify finds no channel for any of these sessions.
        channels.swap(fChannels);
        fChannelsChanged.notify_all();
    }
    for (auto& entry : channels) {
        // Called before the lock is taken: a Notify waiting for its answer holds that lock,
        // possibly until its receive time-out.
        entry.second->Shutdown();
        std::lock_guard<std::mutex> guard(entry.second->lock);
        entry.second->proxy.destroy();
        entry.second->proxy.soap_force_close_socket();
    }
}

void EditorialPeer::Stop()
{
    // The thread is joinable only between Start and Stop, so a second call, such as the
    // destructor's after an explicit Stop, does nothing.
    if (!fAcceptThread.joinable())
        return;
    fStopping = true;
    // Wakes workers held by a kHold failure, which the joins below would otherwise wait for
    // forever. Handlers from HangingReplies are not woken by this; they need their own Release.
    ReleaseHeld();
    // After this no new worker can appear, so the swap below catches them all.
    fAcceptThread.join();
    std::vector<Worker> connections;
    {
        std::lock_guard<std::mutex> guard(fLock);
        connections.swap(fConnections);
    }
    for (Worker& connection : connections) {
        std::lock_guard<std::mutex> guard(connection.state->lock);
        // Only idle connections are cut, since they would sit in a read until their time-out. A
        // busy one finishes its answer and ends by itself; a socket of -1 is closed or handed on.
        if (connection.state->socket >= 0 && !connection.state->busy)
            ::shutdown(connection.state->socket, SHUT_RDWR);
    }
    // Joined without fLock, because a worker that finishes its request still needs it in Record
    // and ReplyFor.
    for (Worker& connection : connections)
        connection.thread.join();
    // Comes after the joins, as a worker may add a channel up to its very end.
    CloseNotificationConnections();
    delete static_cast<PeerService*>(fListener);
    fListener = nullptr;
}

void EditorialPeer::SetReply(int commandType, const CannedReply& reply)
{
    // A fixed reply is just a handler that returns its copy each time, so it replaces an earlier
    // handler for the command and is replaced by a later one.
    SetHandler(commandType, [reply](const RecordedRequest&) { return reply; });
}

void EditorialPeer::SetHandler(int commandType, CommandHandler handler)
{
    std::lock_guard<std::mutex> guard(fLock);
    fHandlers[commandType] = std::move(handler);
}

CommandHandler EditorialPeer::GetHandler(int commandType) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto found = fHandlers.find(commandType);
    // The result is empty for a command without a handler, and calling an empty one throws; test
    // it first.
    return found != fHandlers.end() ? found->second : CommandHandler();
}

void EditorialPeer::ClearReplies()
{
    std::lock_guard<std::mutex> guard(fLock);
    fHandlers.clear();
}

CannedReply EditorialPeer::ReplyFor(const RecordedRequest& request) const
{
    // Copied under the lock and run outside it, so a handler may call back into the peer and a
    // slow one does not block other connections.
    CommandHandler handler;
    std::optional<FailureSwitch> failure;
    int generation = 0;
    if (request.command) {
        std::lock_guard<std::mutex> guard(fLock);
        auto found = fHandlers.find(request.command->mCommandType);
        if (found != fHandlers.end())
            handler = found->second;
        const tws__array* params = request.command->mParams;
        // Null unless slot 0 exists and holds an integer; a failure bound to a slot 0 value then
        // does not match.
        const auto* slot0 = params != nullptr && params->__sizeitem > 0 && params->item != nullptr
                                ? dynamic_cast<const xsd__int_*>(params->item[0])
                                : nullptr;
        // The counter comes last, so only requests that match command and slot 0 are counted. With
        // occurrence 3 the first two are served normally and the third fails.
        if (fFailure && fFailure->command == request.command->mCommandType &&
            (!fFailure->slot0 || (slot0 != nullptr && slot0->__item == *fFailure->slot0)) &&
            ++fFailureSeen == fFailure->occurrence) {
            // Swapping disarms the switch, so it strikes once and later requests are served again.
            failure.swap(fFailure);
            // Read under the same lock as the match. A release that comes before the wait below
            // has then already changed the number, and the wait ends at once.
            generation = fHoldGeneration;
        }
    }
    if (!failure)
        return handler ? handler(request) : CannedReply();
    // The handler is not run for a refusal, whatever serveFirst says; the client gets a regular
    // reply that carries the error.
    if (failure->way == FailureSwitch::Way::kRefuse) {
        auto reply = Reply(failure->command);
        SetError(*reply, failure->error, failure->text);
        std::lock_guard<std::mutex> guard(fLock);
        fFailureFired = true;
        fRecorded.notify_all();
        return CannedReply{reply};
    }
    // The handler's effects remain but its reply is thrown away: to the client the request looks
    // lost although it was carried out.
    if (failure->serveFirst && handler)
        handler(request);
    std::unique_lock<std::mutex> guard(fLock);
    // Set before any waiting, so WaitForFailure can return while the request is still being held.
    fFailureFired = true;
    fRecorded.notify_all();
    if (failure->way == FailureSwitch::Way::kHold) {
        fHeld = true;
        // Waits for the number to change rather than for a flag, so one step, say from 4 to 5,
        // frees all requests held under 4 and nothing needs resetting for the next hold.
        fRecorded.wait(guard, [&] { return fHoldGeneration != generation; });
        fHeld = false;
    }
    return CannedReply{.drop = true};
}

void EditorialPeer::SetFailure(const FailureSwitch& failure)
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fFailure = failure;
        fFailureSeen = 0;
        fFailureFired = false;
        // Arming a new failure also lets go of requests still held by an earlier one.
        ++fHoldGeneration;
    }
    fRecorded.notify_all();
}

void EditorialPeer::ClearFailure()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        // fFailureFired is left as it is, so WaitForFailure still reports a failure that struck
        // before this call.
        fFailure.reset();
        ++fHoldGeneration;
    }
    fRecorded.notify_all();
}

bool EditorialPeer::WaitForFailure(int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    return fRecorded.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return fFailureFired; });
}

void EditorialPeer::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        ++fHoldGeneration;
    }
    fRecorded.notify_all();
}

void EditorialPeer::Record(RecordedRequest request)
{
    std::lock_guard<std::mutex> guard(fLock);
    fRequests.push_back(std::move(request));
    // fRecorded also signals failures and releases, so waiters wake for events that are not theirs
    // and must test their own condition.
    fRecorded.notify_all();
}

std::vector<RecordedRequest> EditorialPeer::Requests() const
{
    std::lock_guard<std::mutex> guard(fLock);
    // A copy as of now; requests that arrive later do not show up in it.
    return fRequests;
}

void EditorialPeer::ClearRequests()
{
    std::lock_guard<std::mutex> guard(fLock);
    fRequests.clear();
}

size_t EditorialPeer::CountRequests(int commandType) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return static_cast<size_t>(std::count_if(fRequests.begin(), fRequests.end(), [&](const RecordedRequest& request) {
        // Operations recorded without a command, such as Control or clientConnect, are not
        // counted.
        return request.command && request.command->mCommandType == commandType;
    }));
}

size_t EditorialPeer::CountRequests(int commandType, int slot0) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return static_cast<size_t>(std::count_if(fRequests.begin(), fRequests.end(), [&](const RecordedRequest& request) {
        if (!request.command || request.command->mCommandType != commandType)
            return false;
        const tws__array* params = request.command->mParams;
        // A slot 0 that is absent or not an integer does not match, even when the value asked for
        // is 0.
        const auto* first = params != nullptr && params->__sizeitem > 0
                                ? dynamic_cast<const xsd__int_*>(params->item[0])
                                : nullptr;
        return first != nullptr && first->__item == slot0;
    }));
}

bool EditorialPeer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    // Counts everything recorded since the last ClearRequests, not just what arrives during the
    // wait: with 5 recorded, ask for 6 to wait for the next one.
    return fRecorded.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return fRequests.size() >= count; });
}

}  // namespace ardopeer
