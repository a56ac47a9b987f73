#pragma once

// The handlers behind the mini server's requests.
//
// Each concrete request's Execute (mdl__RetirarPagina_Request::Execute, ...)
// runs the handler installed here for its class. A handler creates the
// response of its request's class in the request's context (the request's
// `soap`), fills it and returns it; it runs on the connection thread and may
// block there. Without an installed handler Execute answers nothing (null),
// as the base request does. The mini server installs its handlers before it
// serves; installing replaces the whole set.

class mdl__Command_Response;
class mdl__RetirarPagina_Request;
class mdl__CheckoutDocStyles_Request;
class mdl__DepositarPagina_Request;
class mdl__AreYouReady_Request;
class mdl__GetInfoCurDoc_Request;
class mdl__ImportDocument_Request;
class mdl__ShowDocumentVersion_Request;
class mdl__ClientCloseSession_Request;
class mdl__BookInDesign_Request;

struct MiniRequestHandlers {
    mdl__Command_Response* (*retirarPagina)(mdl__RetirarPagina_Request& request) = nullptr;
    mdl__Command_Response* (*checkoutDocStyles)(mdl__CheckoutDocStyles_Request& request) = nullptr;
    mdl__Command_Response* (*depositarPagina)(mdl__DepositarPagina_Request& request) = nullptr;
    mdl__Command_Response* (*areYouReady)(mdl__AreYouReady_Request& request) = nullptr;
    mdl__Command_Response* (*getInfoCurDoc)(mdl__GetInfoCurDoc_Request& request) = nullptr;
    mdl__Command_Response* (*importDocument)(mdl__ImportDocument_Request& request) = nullptr;
    mdl__Command_Response* (*showDocumentVersion)(mdl__ShowDocumentVersion_Request& request) = nullptr;
    mdl__Command_Response* (*clientCloseSession)(mdl__ClientCloseSession_Request& request) = nullptr;
    mdl__Command_Response* (*bookInDesign)(mdl__BookInDesign_Request& request) = nullptr;
};

void SetMiniRequestHandlers(const MiniRequestHandlers& handlers);
MiniRequestHandlers GetMiniRequestHandlers();
