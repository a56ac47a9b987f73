#include "EditorialLayoutService.h"

#include "KeptConnection.h"
#include "PeerReplies.h"
#include "SoapCommand.h"
#include "StoreSupport.h"
#include "TwUTF8Conv.h"
#include "soapArdoIDEngineProxy.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace ardopeer {

namespace {

constexpr int kRegisterEngine = 102;
constexpr int kUnregisterEngine = 103;
// An engine command may take a while: the time its answer may take.
constexpr int kAnswerSeconds = 600;

// Tries one type after another and calls itself for lists, so a list of the number 3, the text ab
// and a true flag becomes [3, "ab", true]. Quotes inside a text are not escaped, so the result
// cannot be parsed back reliably.
std::string ItemText(const xsd__anyType* item)
{
    if (item == nullptr)
        return "(none)";
    if (const auto* text = dynamic_cast<const xsd__string_*>(item))
        return "\"" + TwUTF8Conv::Narrow(text->__item) + "\"";
    if (const auto* number = dynamic_cast<const xsd__int_*>(item))
        return std::to_string(number->__item);
    if (const auto* flag = dynamic_cast<const xsd__boolean_*>(item))
        return flag->__item ? "true" : "false";
    if (const auto* list = dynamic_cast<const tws__array*>(item)) {
        std::string text = "[";
        for (int i = 0; i < list->__sizeitem; ++i)
            text += (i > 0 ? ", " : "") + ItemText(list->item[i]);
        return text + "]";
    }
    if (dynamic_cast<const tws__empty*>(item) != nullptr)
        return "(empty)";
    // A type not tested above still yields an entry, so the results keep the positions of the
    // reply's items.
    return "(value)";
}

// A page record as 202 and 208 take it.
xsd__anyType* PageRecord(const LayoutPage& page)
{
    // The record is positional: the page fills slots 0 to 2 and slot 5, the other seven are fixed.
    // Leaving one out would shift those behind it.
    return List({Int(page.pageId), Int(page.templateDocumentId), Int(page.order), List({}), List({}),
                 Bool(page.applyTemplate), Bool(false), Int(0), Int(0), Int(0), Int(0)});
}

}  // namespace

// A client engine's connection, over which its requests go back.
struct EditorialLayoutService::Channel : KeptProxy<ArdoIDEngineProxy> {
    using KeptProxy::KeptProxy;
};

// A registered engine: where it listens, or the connection it registered on.
struct EditorialLayoutService::Engine {
    int id = 0;
    std::string host;
    int port = 0;
    std::shared_ptr<Channel> channel;  // a client engine's
};

EditorialLayoutService::EditorialLayoutService(std::filesystem::path resultsFolder) : fResults(std::move(resultsFolder))
{
}

EditorialLayoutService::~EditorialLayoutService()
{
    // Current() hands out its own reference, so fLock is already free again when the channel is
    // shut down.
    std::shared_ptr<Engine> engine = Current();
    if (engine && engine->channel)
        engine->channel->Shutdown();
}

void EditorialLayoutService::Install(EditorialPeer& peer)
{
    peer.SetHandler(kRegisterEngine, [this](const RecordedRequest& request) {
        const tws__array* params = Params(request);
        auto engine = std::make_shared<Engine>();
        CannedReply reply;
        std::lock_guard<std::mutex> guard(fLock);
        engine->id = fNextId++;
        reply.data = Reply(kRegisterEngine, {Int(engine->id)});
        // Slot 0 is the mode. The two modes differ in when the engine becomes current: a client
        // engine only once its connection has been handed over, a listening one at once, before
        // its reply has gone out.
        if (params->GetInt(0) == 1) {
            // A client engine: its requests go back over this connection.
            reply.keepConnection = [this, engine](int socket) {
                // Runs on the connection's worker thread after the 102 reply was sent and serving
                // has ended. Setting fEngine only here means that WaitForEngine cannot return
                // before there is a channel to send on.
                auto channel =
                    std::make_shared<Channel>(socket, "http://client-engine", SOAP_IO_KEEPALIVE | SOAP_IO_CHUNK);
                channel->proxy.recv_timeout = kAnswerSeconds;
                channel->proxy.send_timeout = 30;
                // The replaced engine is taken out under the lock but shut down after it, so fLock
                // is held for the exchange of pointers only.
                std::shared_ptr<Engine> previous;
                {
                    std::lock_guard<std::mutex> guard(fLock);
                    engine->channel = channel;
                    previous = std::exchange(fEngine, engine);
                }
                fChanged.notify_all();
                if (previous && previous->channel)
                    previous->channel->Shutdown();
            };
        } else {
            engine->host = params->GetCString(1);
            engine->port = params->GetInt(2);
            fEngine = engine;
            fChanged.notify_all();
        }
        return reply;
    });
    peer.SetHandler(kUnregisterEngine, [this](const RecordedRequest& request) {
        const tws__array* params = Params(request);
        std::shared_ptr<Engine> gone;
        {
            std::lock_guard<std::mutex> guard(fLock);
            // Each 103 request counts, also one whose id is not the current engine's.
            ++fUnregistrations;
            // An engine names its id; a client engine is the one of its connection.
            if (fEngine && (params->GetInt(0) == fEngine->id || (fEngine->channel && params->GetInt(0) == 0)))
                gone = std::exchange(fEngine, nullptr);
        }
        fChanged.notify_all();
        if (gone && gone->channel)
            gone->channel->Shutdown();
        CannedReply reply;
        reply.data = Reply(kUnregisterEngine);
        return reply;
    });
}

std::shared_ptr<EditorialLayoutService::Engine> EditorialLayoutService::Current() const
{
    std::lock_guard<std::mutex> guard(fLock);
    // The caller shares ownership, so an engine that is replaced or unregistered during a request
    // stays alive until that request is done.
    return fEngine;
}

bool EditorialLayoutService::WaitForEngine(int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    // The predicate is tested before waiting, so an engine that registered earlier makes this
    // return true at once.
    return fChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return fEngine != nullptr; });
}

int EditorialLayoutService::EngineId() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fEngine ? fEngine->id : 0;
}

std::string EditorialLayoutService::EngineAddress() const
{
    std::lock_guard<std::mutex> guard(fLock);
    if (!fEngine)
        return std::string();
    return fEngine->channel ? "client" : fEngine->host + ":" + std::to_string(fEngine->port);
}

int EditorialLayoutService::Unregistrations() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fUnregistrations;
}

EngineAnswer EditorialLayoutService::CreateDocumentPages(int documentId, const std::vector<LayoutPage>& pages)
{
    // An empty page vector still sends the request, with an empty list in slot 1.
    auto* list = List({});
    for (const LayoutPage& page : pages)
        Append(*list, PageRecord(page));
    return Send(202, List({Int(documentId), list, List({}), Int(0), Int(0), Int(0), Int(0), Bool(false)}));
}

EngineAnswer EditorialLayoutService::ApplyDocumentPages(const std::vector<LayoutPage>& pages)
{
    auto* list = List({});
    for (const LayoutPage& page : pages)
        Append(*list, PageRecord(page));
    // Unlike 202 this request carries no document id; the page list itself is slot 0.
    return Send(208, List({list, List({}), Int(0), Int(0)}));
}

EngineAnswer EditorialLayoutService::MakePdf(const std::vector<int>& pageIds)
{
    auto* list = List({});
    for (int pageId : pageIds)
        Append(*list, List({Int(pageId), List({}), Int(0)}));
    return Send(101, List({list}));
}

EngineAnswer EditorialLayoutService::MakeDocumentPdf(int documentId, int userId, const std::wstring& editorDocument)
{
    return Send(236,
                List({Int(documentId), List({}), Bool(true), Bool(false), Int(userId), List({}), Text(editorDocument)}));
}

EngineAnswer EditorialLayoutService::PlaceEntities(const std::vector<std::pair<int, int>>& pairs, int documentKind)
{
    auto* list = List({});
    for (const auto& [source, placed] : pairs)
        Append(*list, List({Int(source), Int(placed), Int(documentKind)}));
    return Send(272, List({list}));
}

EngineAnswer EditorialLayoutService::MakeRelatedEditor(int documentId) { return Send(282, List({Int(documentId)})); }

EngineAnswer EditorialLayoutService::MergeRelatedEditor(int documentId, const std::wstring& editorDocument, int userId,
                                                        bool makePdf)
{
    // Slot 1 is the document, slot 3 the editor document, slot 4 the user and slot 5 the PDF flag;
    // the other five slots are fixed.
    return Send(285, List({Int(0), Int(documentId), Int(0), Text(editorDocument), Int(userId), Bool(makePdf),
                           Bool(false), List({}), Bool(false)}));
}

EngineAnswer EditorialLayoutService::PasteBoxes(int sourceDocumentId, int targetDocumentId,
                                                const std::vector<int>& targetPageIds, int sourcePages)
{
    auto* targets = List({});
    for (int pageId : targetPageIds)
        Append(*targets, Int(pageId));
    auto* sources = List({});
    // Source pages go by number, not by id, and count from 1: sourcePages 3 sends 1, 2, 3. Zero or
    // less sends an empty list.
    for (int i = 0; i < sourcePages; ++i)
        Append(*sources, Int(i + 1));
    return Send(293, List({Int(sourceDocumentId), Int(targetDocumentId), targets, sources}));
}

// Blocks the caller until the engine has answered or a time-out strikes. Whatever the outcome, the
// answer passes through Keep, so failed exchanges are numbered and written like the others.
EngineAnswer EditorialLayoutService::Send(int commandCode, tws__array* params, bool compressedAnswer)
{
    tws__CRequest request;
    request.mCommandType = commandCode;
    request.mParams = params;
    request.mSessionNeeded = false;
    EngineAnswer answer;
    const std::shared_ptr<Engine> engine = Current();
    if (!engine) {
        answer.fault = "no engine is registered";
        return Keep(commandCode, answer);
    }
    // Shared by both kinds of connection. It copies all it needs into `answer`, because the
    // response lives in the proxy's context and is gone after destroy().
    auto exchange = [&](ArdoIDEngineProxy& proxy, const char* endpoint) {
        if (compressedAnswer)
            proxy.soap_header(0, true, 0);
        ide__EngineExecCommandResponse response{};
        answer.status = proxy.EngineExecCommand(endpoint, nullptr, &request, response);
        if (answer.status != SOAP_OK) {
            const char* fault = proxy.soap_fault_string();
            // gSOAP may have no fault text, for instance when the connection broke; the status
            // number then stands in for it.
            answer.fault = fault != nullptr ? fault : "status " + std::to_string(answer.status);
        } else if (response.data != nullptr) {
            const tws__CResponseData& reply = *response.data;
            answer.hasReply = true;
            answer.commandType = reply.mCommandType;
            answer.runStatus = reply.mRunStatus;
            SoapCommand read(commandCode, nullptr);
            read.SetResponse(response.data);
            if (read.HasError()) {
                answer.errorCode = read.GetErrorCode();
                answer.errorText = read.GetErrorMessage();
            }
            for (int i = 0; i < read.GetInfoCount(); ++i)
                answer.infos.emplace_back(read.GetInfoCode(i), read.GetInfoText(i));
            if (reply.mData != nullptr)
                for (int i = 0; i < reply.mData->__sizeitem; ++i)
                    answer.results.push_back(ItemText(reply.mData->item[i]));
            // The reply belongs to the proxy's context, so the reader has to let go of it before
            // destroy() frees it.
            read.SetResponse(nullptr);
        }
        proxy.destroy();
    };
    if (engine->channel) {
        // One connection carries one exchange at a time, hence the channel's own lock. Holding
        // fLock here instead would block the 102 and 103 handlers for as long as the engine works,
        // up to kAnswerSeconds.
        std::lock_guard<std::mutex> guard(engine->channel->lock);
        exchange(engine->channel->proxy, "http://client-engine");
    } else {
        ArdoIDEngineProxy proxy(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT);
        // Writing to an engine that has gone then fails with a status instead of raising SIGPIPE,
        // which would end the process.
        proxy.socket_flags = MSG_NOSIGNAL;
        proxy.connect_timeout = 10;
        proxy.send_timeout = 30;
        proxy.recv_timeout = kAnswerSeconds;
        const std::string endpoint = "http://" + engine->host + ":" + std::to_string(engine->port);
        exchange(proxy, endpoint.c_str());
    }
    return Keep(commandCode, answer);
}

EngineAnswer EditorialLayoutService::Keep(int commandCode, EngineAnswer answer)
{
    // Held through the writing as well, so that the file number and the position in fAnswers agree
    // when several threads send: the answer at index 2 is file 003.
    std::lock_guard<std::mutex> guard(fLock);
    // A folder that cannot be created, or a file that cannot be written, raises no error; the
    // answer is still kept in memory and returned.
    std::error_code ignored;
    std::filesystem::create_directories(fResults, ignored);
    std::ostringstream name;
    // The width holds for the next output only, so just the counter is padded: the third answer,
    // to command 202, goes to "003-202.txt".
    name << std::setw(3) << std::setfill('0') << fAnswers.size() + 1 << "-" << commandCode << ".txt";
    answer.file = fResults / name.str();
    std::ofstream(answer.file) << EngineAnswerText(answer);
    fAnswers.push_back(answer);
    return answer;
}

std::vector<EngineAnswer> EditorialLayoutService::Answers() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fAnswers;
}

std::string EngineAnswerText(const EngineAnswer& answer)
{
    std::ostringstream text;
    // Covers a missing engine too, which reads "status -1: no engine is registered". Only an
    // exchange that ended in SOAP_OK gets past this point.
    if (answer.status != SOAP_OK) {
        text << "status " << answer.status << ": " << answer.fault << "\n";
        return text.str();
    }
    if (!answer.hasReply)
        return "answered without response data\n";
    text << "command " << answer.commandType << ", run status " << answer.runStatus << "\n";
    // The error line appears for a non-zero code only; infos and results follow it in the order in
    // which the reply held them.
    if (answer.errorCode != 0)
        text << "error " << answer.errorCode << ": " << TwUTF8Conv::Narrow(answer.errorText) << "\n";
    for (const auto& [code, info] : answer.infos)
        text << "info " << code << ": " << TwUTF8Conv::Narrow(info) << "\n";
    for (const std::string& result : answer.results)
        text << "result " << result << "\n";
    return text.str();
}

}  // namespace ardopeer
