// The program's members of the mini server's message classes: defaults,
// ownership of lists and records, and the lists' resizing. The requests'
// Execute is in MiniRequestHandlers.cpp.

#include "SoapAlloc.h"

namespace {

// An int list made by the program (with new[]) is the object's to free.
void FreeIntList(struct soap* context, int*& list, int& size)
{
    // Only a list without a context is deleted; with one, the pointer is merely dropped. Deleting
    // null does nothing, so a list that was never filled needs no test.
    if (context == nullptr)
        delete[] list;
    // Both parameters are references, so the object's own pointer and count are cleared together
    // and never disagree; a second call then finds null.
    list = nullptr;
    size = 0;
}

}  // namespace

// Responses ----------------------------------------------------------------

mdl__Command_Response::mdl__Command_Response()
    : m_Error(nullptr), __sizem_Warnings(0), m_Warnings(nullptr), __sizem_Informacion(0), m_Informacion(nullptr),
      soap(nullptr)
{
}

mdl__Command_Response::~mdl__Command_Response()
{
    // With a context set, the lists and the error are left untouched here; deleting them as well
    // would release memory this object does not own.
    if (soap != nullptr)
        return;
    ResizeWarnings(0);
    ResizeInformacion(0);
    // Plain delete, so the error of a response without a context must be null or a single object
    // made with new.
    delete m_Error;
}

// Replaces the error with a new record made in the response's own context, so both have the same
// owner. The old record is let go only once the new one exists.
void mdl__Command_Response::SetResult(int code, const std::wstring& text)
{
    mdl__Info* error = soap_new_mdl__Info(soap);
    // When no record can be made, the previous error stays as it was, and the caller gets no sign
    // of it.
    if (error == nullptr)
        return;
    // Within a context the replaced record must not be deleted here; only the pointer to it is
    // overwritten.
    if (soap == nullptr)
        delete m_Error;
    m_Error = error;
    m_Error->m_Codigo = code;
    m_Error->m_Descripcion = text;
}

// Passes on the response's own context together with the count and list it governs, so records are
// made under the same ownership the destructor assumes. The destructor calls this with 0.
void mdl__Command_Response::ResizeWarnings(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_Warnings, m_Warnings, count, &soap_new_mdl__Info);
}

void mdl__Command_Response::ResizeInformacion(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_Informacion, m_Informacion, count, &soap_new_mdl__Info);
}

// Success starts at -1, so a response nobody filled in can be told from one set to 0.
mdl__RetirarPagina_Response::mdl__RetirarPagina_Response() : m_nSuccess(-1), m_Hwnd(0) {}

mdl__CheckoutDocStyles_Response::mdl__CheckoutDocStyles_Response() : m_nSuccess(-1), m_Hwnd(0) {}

mdl__DepositarPagina_Response::mdl__DepositarPagina_Response() : m_nSuccess(-1), m_Hwnd(0) {}

// Starts as not ready, so readiness has to be stated explicitly.
mdl__AreYouReady_Response::mdl__AreYouReady_Response() : m_bReady(false), m_Hwnd(0) {}

mdl__GetInfoCurDoc_Response::mdl__GetInfoCurDoc_Response() : m_NumPaginas(0) {}

mdl__ImportDocument_Response::mdl__ImportDocument_Response() = default;

mdl__ShowDocumentVersion_Response::mdl__ShowDocumentVersion_Response() = default;

mdl__LoginInDesignUserID_Response::mdl__LoginInDesignUserID_Response() : mUserID(0) {}

mdl__ClientCloseSession_Response::mdl__ClientCloseSession_Response() = default;

mdl__BookInDesign_Response::mdl__BookInDesign_Response() : m_nSuccess(-1), m_Hwnd(0) {}

// Requests -------------------------------------------------------------------

mdl__Command_Request::mdl__Command_Request() : soap(nullptr) {}

mdl__Command_Request::~mdl__Command_Request() = default;

mdl__RetirarPagina_Request::mdl__RetirarPagina_Request()
    : m_SoloLectura(false), m_CheckoutLayout(false), m_CheckoutContent(false), m_AllEis(false), m_StageId(0),
      __sizem_Paginas(0), m_Paginas(nullptr), __sizem_Eis(0), m_Eis(nullptr)
{
}

mdl__RetirarPagina_Request::~mdl__RetirarPagina_Request()
{
    // Called without testing the context first, because FreeIntList makes that test itself; the
    // record lists further down are tested in their destructors instead.
    FreeIntList(soap, m_Paginas, __sizem_Paginas);
    FreeIntList(soap, m_Eis, __sizem_Eis);
}

mdl__CheckoutDocStyles_Request::mdl__CheckoutDocStyles_Request()
    : m_SoloLectura(false), __sizem_Documents(0), m_Documents(nullptr)
{
}

mdl__CheckoutDocStyles_Request::~mdl__CheckoutDocStyles_Request()
{
    FreeIntList(soap, m_Documents, __sizem_Documents);
}

// Both checkout flags start true here, while mdl__RetirarPagina_Request starts the same two false,
// and the page id starts at -1 rather than 0. Code that fills either request must not count on a
// common default.
mdl__DepositarPagina_Request::mdl__DepositarPagina_Request()
    : m_IDPag(-1), m_CheckoutLayout(true), m_CheckoutContent(true), m_Revision(false), __sizem_Paginas(0),
      m_Paginas(nullptr)
{
}

mdl__DepositarPagina_Request::~mdl__DepositarPagina_Request()
{
    FreeIntList(soap, m_Paginas, __sizem_Paginas);
}

mdl__AreYouReady_Request::mdl__AreYouReady_Request() = default;

mdl__GetInfoCurDoc_Request::mdl__GetInfoCurDoc_Request() = default;

mdl__ClientCloseSession_Request::mdl__ClientCloseSession_Request() = default;

mdl__InfoImportDoc::mdl__InfoImportDoc()
    : m_NumPagDoc(0), m_idPagina(0), m_idDocument(0), m_PosInsert(0), m_nNumFolio(0), m_nNumTintas(0),
      m_nModulosH(0), m_nModulosV(0), m_nMedianilH(0), m_nMedianilV(0), soap(nullptr)
{
}

mdl__InfoImportDoc::~mdl__InfoImportDoc() = default;

mdl__ImportDocument_Request::mdl__ImportDocument_Request()
    : m_idInstPub(0), mIdObjFunc(0), m_asTemplate(false), m_createArdoEditorDocument(false),
      __sizem_InfoImportDoc(0), m_InfoImportDoc(nullptr)
{
}

mdl__ImportDocument_Request::~mdl__ImportDocument_Request()
{
    // Records are released only when no context owns them.
    if (soap == nullptr)
        ResizeInfoImportDoc(0);
}

void mdl__ImportDocument_Request::ResizeInfoImportDoc(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_InfoImportDoc, m_InfoImportDoc, count, &soap_new_mdl__InfoImportDoc);
}

mdl__InfoShowVersionDoc::mdl__InfoShowVersionDoc()
    : m_IdDocumento(0), m_VersionDocumento(0), m_LocalDocumento(false), soap(nullptr)
{
}

mdl__InfoShowVersionDoc::~mdl__InfoShowVersionDoc() = default;

mdl__ShowDocumentVersion_Request::mdl__ShowDocumentVersion_Request()
    : __sizem_InfoShowVersionDoc(0), m_InfoShowVersionDoc(nullptr)
{
}

mdl__ShowDocumentVersion_Request::~mdl__ShowDocumentVersion_Request()
{
    if (soap == nullptr)
        ResizeInfoShowVersionDoc(0);
}

void mdl__ShowDocumentVersion_Request::ResizeInfoShowVersionDoc(int count)
{
    ardosoap::ResizeRecords(soap, __sizem_InfoShowVersionDoc, m_InfoShowVersionDoc, count,
                            &soap_new_mdl__InfoShowVersionDoc);
}

mdl__InfoBookInDesign::mdl__InfoBookInDesign() : m_DocumentId(0), __sizem_Pages(0), m_Pages(nullptr), soap(nullptr) {}

mdl__InfoBookInDesign::~mdl__InfoBookInDesign()
{
    // The page list follows the record's own context, not that of the request holding the record.
    FreeIntList(soap, m_Pages, __sizem_Pages);
}

mdl__BookInDesign_Request::mdl__BookInDesign_Request() : __sizem_InfoBookInDesign(0), m_InfoBookInDesign(nullptr) {}

mdl__BookInDesign_Request::~mdl__BookInDesign_Request()
{
    // This class has no resize method here, so the destructor calls the helper directly with 0.
    // The page lists inside are not its concern: each record's destructor sees to its own.
    if (soap == nullptr)
        ardosoap::ResizeRecords(soap, __sizem_InfoBookInDesign, m_InfoBookInDesign, 0,
                                &soap_new_mdl__InfoBookInDesign);
}
