/*
 * Attaches to the front document, then either refuses it with a result or copies its name and page
 * count into the caller's answer.
 */
#include "DLOGetInfoDoc.h"

#include "DLDocument.h"
#include "TwTranslate.h"

#include "soapH.h"

namespace {
constexpr int kNotAvailableDocument = 53;
}

DLOGetInfoDoc::DLOGetInfoDoc(mdl__GetInfoCurDoc_Response* answer, bool signal)
    : DLOrden(kDLOGetInfoDoc, signal), fAnswer(answer)
{
}

void DLOGetInfoDoc::Ejecutar()
{
    DLDocument document;
    if (!document.AttachToFrontDocument()) {
        SetResult(kNotAvailableDocument, TwTranslate(L"There is no active document."));
        return;
    }
    // Id 0 means no server identity yet; a document with an id passes only when read-only, so 812
    // opened read-only is still answered.
    if (document.GetDocumentId() != 0 && !document.IsReadOnly()) {
        SetResult(kNotAvailableDocument, TwTranslate(L"This document is already in the system."));
        return;
    }
    if (fAnswer != nullptr) {
        fAnswer->m_NombreDoc = document.GetName();
        fAnswer->m_NumPaginas = document.GetPageCount();
    }
}
