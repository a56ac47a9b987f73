/*
 * Routes each concrete request's Execute to a function pointer held in one process-wide
 * MiniRequestHandlers set. An Execute hands Run the address of the member that belongs to its
 * class; Run fetches the current set, picks that member from it and calls it with the request. The
 * set and its mutex are function-local statics, made on first use, and both the setter and the
 * getter hold the mutex while they copy. A request therefore sees the old set or the new one,
 * never a mixture.
 */
#include "MiniRequestHandlers.h"

#include "soapH.h"

#include <mutex>

namespace {

std::mutex& HandlersLock()
{
    static std::mutex lock;
    return lock;
}

MiniRequestHandlers& Handlers()
{
    static MiniRequestHandlers handlers;
    return handlers;
}

// Runs the installed handler of a request class, or answers nothing.
template <class Request>
mdl__Command_Response* Run(mdl__Command_Response* (*MiniRequestHandlers::*slot)(Request&), Request& request)
{
    // The set is copied and the mutex released before the handler is called, so a handler that
    // blocks holds up neither other requests nor SetMiniRequestHandlers. A handler picked just
    // before a new set is installed still runs.
    auto handler = GetMiniRequestHandlers().*slot;
    return handler != nullptr ? handler(request) : nullptr;
}

}  // namespace

void SetMiniRequestHandlers(const MiniRequestHandlers& handlers)
{
    std::lock_guard<std::mutex> guard(HandlersLock());
    Handlers() = handlers;
}

MiniRequestHandlers GetMiniRequestHandlers()
{
    std::lock_guard<std::mutex> guard(HandlersLock());
    return Handlers();
}

mdl__Command_Response* mdl__Command_Request::Execute() { return nullptr; }

mdl__Command_Response* mdl__RetirarPagina_Request::Execute()
{
    return Run(&MiniRequestHandlers::retirarPagina, *this);
}

mdl__Command_Response* mdl__CheckoutDocStyles_Request::Execute()
{
    return Run(&MiniRequestHandlers::checkoutDocStyles, *this);
}

mdl__Command_Response* mdl__DepositarPagina_Request::Execute()
{
    return Run(&MiniRequestHandlers::depositarPagina, *this);
}

mdl__Command_Response* mdl__AreYouReady_Request::Execute()
{
    return Run(&MiniRequestHandlers::areYouReady, *this);
}

mdl__Command_Response* mdl__GetInfoCurDoc_Request::Execute()
{
    return Run(&MiniRequestHandlers::getInfoCurDoc, *this);
}

mdl__Command_Response* mdl__ImportDocument_Request::Execute()
{
    return Run(&MiniRequestHandlers::importDocument, *this);
}

mdl__Command_Response* mdl__ShowDocumentVersion_Request::Execute()
{
    return Run(&MiniRequestHandlers::showDocumentVersion, *this);
}

mdl__Command_Response* mdl__ClientCloseSession_Request::Execute()
{
    return Run(&MiniRequestHandlers::clientCloseSession, *this);
}

mdl__Command_Response* mdl__BookInDesign_Request::Execute()
{
    return Run(&MiniRequestHandlers::bookInDesign, *this);
}
