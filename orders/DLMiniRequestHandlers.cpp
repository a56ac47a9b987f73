/*
 * Bridges SOAP requests, which arrive on serving threads, to orders that run on the main thread.
 * Apart from the readiness question, a handler allocates its answer, fills an order from the
 * request and blocks in RunOrder until the order has run and its result is in the answer. The
 * handlers are reached through the table that DLInstallMiniRequestHandlers fills. The one piece of
 * state kept here is the main window handle, atomic because it may be set and read on different
 * threads.
 */
#include "DLMiniRequestHandlers.h"

#include "DLOBookIndesign.h"
#include "DLOCheckoutDocStyles.h"
#include "DLOClientCloseSession.h"
#include "DLODepositarPagina.h"
#include "DLOGetInfoDoc.h"
#include "DLOImportDoc.h"
#include "DLORetirarPagina.h"
#include "DLOShowVersionDoc.h"
#include "DLOrdenManager.h"
#include "MiniRequestHandlers.h"

#include "soapH.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<intptr_t> gMainWindow{0};

// Queues the order, waits until the main thread has run it, copies its
// result into the answer and lets the order go.
mdl__Command_Response* RunOrder(mdl__Command_Response* answer, DLOrden& order)
{
    // The queue gets only a pointer, so the caller must keep the order alive until Wait returns.
    // The result is read after the wait, never while the order may still be running.
    DLOrdenManager::GetInstance().Add(&order);
    order.Wait();
    order.FillResponse(answer);
    return answer;
}

// The order is deleted on the main thread: its documents are host objects.
mdl__Command_Response* RunOrder(mdl__Command_Response* answer, std::unique_ptr<DLOrden> order)
{
    // Dereferencing picks the overload above, which leaves ownership here. The order is handed
    // over only once its result has been copied, since it may be deleted at any time after that.
    RunOrder(answer, *order);
    DLOrdenManager::GetInstance().HandOver(std::move(order));
    return answer;
}

// Touches no order, so it answers even while the main thread is busy.
mdl__Command_Response* AreYouReady(mdl__AreYouReady_Request& request)
{
    auto* answer = soap_new_mdl__AreYouReady_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    answer->m_bReady = true;
    answer->m_Hwnd = static_cast<int32_t>(DLGetMainWindowHandle());
    return answer;
}

mdl__Command_Response* RetirarPagina(mdl__RetirarPagina_Request& request)
{
    // The answer is allocated in the request's soap context, which owns it and frees it with the
    // rest of the exchange. It is made before the order, so when memory runs out nothing is queued
    // and null is returned.
    auto* answer = soap_new_mdl__RetirarPagina_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    auto order = std::make_unique<DLORetirarPagina>();
    order->SetReadOnly(request.m_SoloLectura);
    order->SetCheckoutLayout(request.m_CheckoutLayout);
    order->SetCheckoutContent(request.m_CheckoutContent);
    order->SetAllEis(request.m_AllEis);
    order->SetStageId(request.m_StageId);
    // Count and array come separately from the request: a null array adds nothing whatever its
    // count, and neither does a count of zero or less.
    for (int i = 0; i < request.__sizem_Paginas && request.m_Paginas != nullptr; ++i)
        order->AddPage(request.m_Paginas[i]);
    for (int i = 0; i < request.__sizem_Eis && request.m_Eis != nullptr; ++i)
        order->AddEi(request.m_Eis[i]);
    return RunOrder(answer, std::move(order));
}

mdl__Command_Response* DepositarPagina(mdl__DepositarPagina_Request& request)
{
    auto* answer = soap_new_mdl__DepositarPagina_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    auto order = std::make_unique<DLODepositarPagina>(true, request.m_Revision, request.m_CheckoutLayout,
                                                      request.m_CheckoutContent);
    // Here -1 stands for no single page. The single page and the list add up: m_IDPag 7 with pages
    // 8 and 9 adds 7, 8, 9 in that order.
    if (request.m_IDPag != -1)
        order->AddPage(request.m_IDPag);
    for (int i = 0; i < request.__sizem_Paginas && request.m_Paginas != nullptr; ++i)
        order->AddPage(request.m_Paginas[i]);
    return RunOrder(answer, std::move(order));
}

mdl__Command_Response* CheckoutDocStyles(mdl__CheckoutDocStyles_Request& request)
{
    auto* answer = soap_new_mdl__CheckoutDocStyles_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    // The read-only flag has no effect on styles documents.
    auto order = std::make_unique<DLOCheckoutDocStyles>(true);
    for (int i = 0; i < request.__sizem_Documents && request.m_Documents != nullptr; ++i)
        order->AddPage(request.m_Documents[i]);
    return RunOrder(answer, std::move(order));
}

mdl__Command_Response* ImportDocument(mdl__ImportDocument_Request& request)
{
    auto* answer = soap_new_mdl__ImportDocument_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    // The order is given the request's address. The request outlives the run because this thread,
    // which is serving it, stays blocked in RunOrder until the order is done.
    return RunOrder(answer, std::make_unique<DLOImportDoc>(&request, true));
}

mdl__Command_Response* GetInfoCurDoc(mdl__GetInfoCurDoc_Request& request)
{
    auto* answer = soap_new_mdl__GetInfoCurDoc_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    // The order is built with the answer itself, and RunOrder passes the same object to
    // FillResponse afterwards.
    return RunOrder(answer, std::make_unique<DLOGetInfoDoc>(answer, true));
}

mdl__Command_Response* ShowDocumentVersion(mdl__ShowDocumentVersion_Request& request)
{
    auto* answer = soap_new_mdl__ShowDocumentVersion_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    auto order = std::make_unique<DLOShowVersionDoc>(true);
    for (int i = 0; i < request.__sizem_InfoShowVersionDoc && request.m_InfoShowVersionDoc != nullptr; ++i) {
        const mdl__InfoShowVersionDoc* entry = request.m_InfoShowVersionDoc[i];
        // An array element can be null by itself; it is skipped and the other entries still count.
        if (entry != nullptr)
            order->AddVersion(entry->m_IdDocumento, entry->m_VersionDocumento, entry->m_LocalDocumento,
                              entry->m_filename);
    }
    return RunOrder(answer, std::move(order));
}

mdl__Command_Response* BookInDesign(mdl__BookInDesign_Request& request)
{
    auto* answer = soap_new_mdl__BookInDesign_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    auto order = std::make_unique<DLOBookIndesign>(true);
    order->SetFileName(request.m_filename);
    for (int i = 0; i < request.__sizem_InfoBookInDesign && request.m_InfoBookInDesign != nullptr; ++i) {
        const mdl__InfoBookInDesign* entry = request.m_InfoBookInDesign[i];
        if (entry == nullptr)
            continue;
        // Flattens the nested lists into pairs of document and page, keeping the request's order:
        // a document with 3 pages followed by one with 2 gives five AddPage calls.
        for (int p = 0; p < entry->__sizem_Pages && entry->m_Pages != nullptr; ++p)
            order->AddPage(entry->m_DocumentId, entry->m_Pages[p]);
    }
    return RunOrder(answer, std::move(order));
}

mdl__Command_Response* ClientCloseSession(mdl__ClientCloseSession_Request& request)
{
    auto* answer = soap_new_mdl__ClientCloseSession_Response(request.soap);
    if (answer == nullptr)
        return nullptr;
    return RunOrder(answer, std::make_unique<DLOClientCloseSession>(true));
}

}  // namespace

void DLInstallMiniRequestHandlers()
{
    // The table is filled completely before it is passed on, so no half-filled set is ever
    // installed.
    MiniRequestHandlers handlers;
    handlers.retirarPagina = &RetirarPagina;
    handlers.checkoutDocStyles = &CheckoutDocStyles;
    handlers.depositarPagina = &DepositarPagina;
    handlers.areYouReady = &AreYouReady;
    handlers.getInfoCurDoc = &GetInfoCurDoc;
    handlers.importDocument = &ImportDocument;
    handlers.showDocumentVersion = &ShowDocumentVersion;
    handlers.clientCloseSession = &ClientCloseSession;
    handlers.bookInDesign = &BookInDesign;
    SetMiniRequestHandlers(handlers);
}

void DLSetMainWindowHandle(intptr_t handle) { gMainWindow = handle; }

// Zero until start-up has set a handle, so a readiness answer made before then carries 0.
intptr_t DLGetMainWindowHandle() { return gMainWindow.load(); }
