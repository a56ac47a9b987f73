// A request to the mini server, as a connection delivers it (HTTP and the
// SOAP message): served on a copy of the service, as the server thread hands
// each accepted connection to a worker. The handlers behind the requests
// read every field of what was parsed and answer at once, instead of
// queueing an order for the main thread.

#include "DLMiniSSvrImpl.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"
#include "MiniRequestHandlers.h"

#include "soapH.h"

#include <cstdint>

namespace {

// Every int of a parsed list, so that a size that outgrows its items shows.
int64_t Sum(const int* items, int count)
{
    // The sum is 64 bits wide, so adding up int items does not overflow it. A count of zero or
    // less reads nothing, so a null list with count 0 is fine.
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += items[i];
    return sum;
}

// soap_new_<class> for the responses, by class.
template <class Response>
Response* NewResponse(struct soap* soap);
// The general template above is declared without a body. A response class passed to Answer
// therefore needs its own line in the list below, or the program does not link.
#define ARDO_FUZZ_RESPONSE(name)                                                   \
    template <>                                                                    \
    mdl__##name##_Response* NewResponse<mdl__##name##_Response>(struct soap* soap) \
    {                                                                              \
        return soap_new_mdl__##name##_Response(soap);                              \
    }
ARDO_FUZZ_RESPONSE(RetirarPagina)
ARDO_FUZZ_RESPONSE(CheckoutDocStyles)
ARDO_FUZZ_RESPONSE(DepositarPagina)
ARDO_FUZZ_RESPONSE(AreYouReady)
ARDO_FUZZ_RESPONSE(GetInfoCurDoc)
ARDO_FUZZ_RESPONSE(ImportDocument)
ARDO_FUZZ_RESPONSE(ShowDocumentVersion)
ARDO_FUZZ_RESPONSE(ClientCloseSession)
ARDO_FUZZ_RESPONSE(BookInDesign)
#undef ARDO_FUZZ_RESPONSE

template <class Response>
Response* Answer(struct soap* soap, int64_t seen)
{
    // The response is allocated in the request's soap context, which owns it. The handlers must
    // not delete it; it goes when the connection is destroyed after serving.
    Response* response = NewResponse<Response>(soap);
    // The outcome depends on the sum, so the reads behind it are really used and both kinds of
    // answer occur. With seen = 69, 69 % 3 is 0 and the code is 69 % 68 + 1 = 2; with seen = 70
    // the result is left as it was created.
    if (seen % 3 == 0)
        response->SetResult(static_cast<int>(seen % 68) + 1, L"refused");
    return response;
}


MiniRequestHandlers Handlers()
{
    MiniRequestHandlers h;
    h.retirarPagina = [](mdl__RetirarPagina_Request& r) -> mdl__Command_Response* {
        return Answer<mdl__RetirarPagina_Response>(
            r.soap, r.m_StageId + r.m_SoloLectura + Sum(r.m_Paginas, r.__sizem_Paginas) + Sum(r.m_Eis, r.__sizem_Eis));
    };
    h.checkoutDocStyles = [](mdl__CheckoutDocStyles_Request& r) -> mdl__Command_Response* {
        return Answer<mdl__CheckoutDocStyles_Response>(r.soap, Sum(r.m_Documents, r.__sizem_Documents));
    };
    h.depositarPagina = [](mdl__DepositarPagina_Request& r) -> mdl__Command_Response* {
        return Answer<mdl__DepositarPagina_Response>(r.soap, r.m_IDPag + Sum(r.m_Paginas, r.__sizem_Paginas));
    };
    h.areYouReady = [](mdl__AreYouReady_Request& r) -> mdl__Command_Response* {
        // A constant 1 is not divisible by 3, so this answer is not a refusal and the field set
        // below goes out with it.
        auto* response = Answer<mdl__AreYouReady_Response>(r.soap, 1);
        response->m_bReady = true;
        return response;
    };
    h.getInfoCurDoc = [](mdl__GetInfoCurDoc_Request& r) -> mdl__Command_Response* {
        auto* response = Answer<mdl__GetInfoCurDoc_Response>(r.soap, 1);
        // The name holds a character outside ASCII, so that writing the reply has to encode one.
        response->m_NombreDoc = L"Doc\u00e9";
        return response;
    };
    h.importDocument = [](mdl__ImportDocument_Request& r) -> mdl__Command_Response* {
        int64_t seen = r.m_idInstPub + static_cast<int64_t>(r.m_NombreDoc.size());
        for (int i = 0; i < r.__sizem_InfoImportDoc; ++i) {
            // The list holds pointers, and an entry may be null, so each is tested before its
            // fields are read.
            if (const mdl__InfoImportDoc* info = r.m_InfoImportDoc[i])
                seen += info->m_idPagina + info->m_PosInsert;
        }
        return Answer<mdl__ImportDocument_Response>(r.soap, seen);
    };
    h.showDocumentVersion = [](mdl__ShowDocumentVersion_Request& r) -> mdl__Command_Response* {
        int64_t seen = 0;
        for (int i = 0; i < r.__sizem_InfoShowVersionDoc; ++i) {
            if (const mdl__InfoShowVersionDoc* info = r.m_InfoShowVersionDoc[i])
                seen += info->m_IdDocumento + static_cast<int64_t>(info->m_filename.size());
        }
        return Answer<mdl__ShowDocumentVersion_Response>(r.soap, seen);
    };
    h.clientCloseSession = [](mdl__ClientCloseSession_Request& r) -> mdl__Command_Response* {
        return Answer<mdl__ClientCloseSession_Response>(r.soap, 1);
    };
    h.bookInDesign = [](mdl__BookInDesign_Request& r) -> mdl__Command_Response* {
        int64_t seen = static_cast<int64_t>(r.m_filename.size());
        for (int i = 0; i < r.__sizem_InfoBookInDesign; ++i) {
            // Each entry carries a list with a count of its own, so the inner pages are summed per
            // entry.
            if (const mdl__InfoBookInDesign* info = r.m_InfoBookInDesign[i])
                seen += info->m_DocumentId + Sum(info->m_Pages, info->__sizem_Pages);
        }
        return Answer<mdl__BookInDesign_Response>(r.soap, seen);
    };
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    // The handlers are installed once, on the first input, and stay for later ones. They capture
    // nothing and work only from the request they are given, so no state passes between inputs.
    static const bool installed = [] {
        SetMiniRequestHandlers(Handlers());
        return true;
    }();
    (void)installed;

    DLMiniSSvrOperations listener;
    // The wire must be attached before the copy is made, since the copy is what serves and nothing
    // is attached to it separately.
    ardofuzz::AttachWire(&listener, std::string(reinterpret_cast<const char*>(data), size));
    DLMiniSSvrService* connection = listener.copy();
    if (connection != nullptr) {
        // The result is ignored, because a request that cannot be parsed is an ordinary outcome
        // here.
        connection->serve();
        // This frees the parsed request and the response held by the context, so it must come
        // before the context itself is deleted.
        connection->destroy();
        delete connection;
    }
    listener.destroy();
    return 0;
}
