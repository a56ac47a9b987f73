// 282: the editor document of a document is written and sent to the
// server; the document itself is not changed there (its fetch is undone).

#include "ArdoEngineCommands.h"

#include "ArdoContentManagerUtil.h"
#include "DLDocument.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <exception>

void SCMakeRelatedEditorEng::Execute()
{
    fMainFetcher.AddDocumentId(GetDocumentId());
    fMainFetcher.GetDocuments(true, true, true, true);
    DLDocument document(GetDocumentId(), kTwDocTypePage);
    if (!document.IsValid()) {
        fMainFetcher.UndoAllDocuments();
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Document not found")));
    }
    try {
        // A package the server did not take is no editor document: the
        // server hears so rather than a success.
        if (!ArdoContentManagerUtil(document, 0).CreateRelatedEditorDocument())
            BOOST_THROW_EXCEPTION(
                TwSoapException(SCErrInternal, TwTranslate(L"The editor document could not be sent")));
    } catch (const std::exception&) {
        fMainFetcher.UndoAllDocuments();
        throw;
    }
    fMainFetcher.UndoAllDocuments();
}
