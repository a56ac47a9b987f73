// 285: the editor document is merged back into its document, the text of
// listed elements is tested for overflow, a PDF is made when asked, and the
// document goes back to the server.

#include "ArdoEngineCommands.h"

#include "ArdoClientConfig.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoModelRecords.h"
#include "DLDocument.h"
#include "IArdoEIContentManager.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

void SCMergeRelatedInDesignDocEng::Execute()
{
    fMainFetcher.SetTransactionId(GetTransactionId());
    fMainFetcher.SetNonOwnedTransaction(IsNonOwnedTransaction());
    // The transaction, the merge mark and the acting user are all set before GetDocuments, the
    // call that fetches.
    fMainFetcher.SetEditorMerge(true);
    fMainFetcher.AddDocumentId(GetDocumentId());
    fMainFetcher.SetActingUserId(GetUserId());
    fMainFetcher.GetDocuments(false, false, true, false);
    DLDocument document(GetDocumentId(), kTwDocTypePage);
    if (!document.IsValid()) {
        fMainFetcher.UndoAllDocuments();
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Document not found")));
    }
    AllocateResMembers(2);
    // Must precede the PDF and the overflow test, so that both see the merged text.
    ArdoMergeDoc().MergeEditorDocument(GetUserId(), GetEditorFileName(), document);
    if (GetMakePdf())
        SetPdfFilename(fMainFetcher.MakeDocumentPreviewToUser(GetDocumentId(), 0));

    // Either flag starts the test, but the tolerance counts only for failing. With a tolerance of
    // 3, an entry with 3 hidden is accepted and one with 4 stops the command; when reporting is
    // on, entries within the tolerance are recorded too.
    if (GetReportOverflow() || GetFailOnOverflow()) {
        const int32_t tolerance = ArdoLoginData::GetInstance().GetServerPref66();
        InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
        // Without a manager the loop does not run: nothing is reported and overflow cannot fail
        // the command.
        for (int i = 0; i < GetOverflowEiCount() && manager; ++i) {
            const int eiId = GetOverflowEiId(i);
            std::vector<IArdoEIContentManager::overflow> entries;
            manager->GetBoxOverflowInfo(GetDocumentId(), eiId, entries);
            for (const IArdoEIContentManager::overflow& entry : entries) {
                // Thrown before PutDocument is reached, so a document with too much overflow is
                // not put back by this method.
                if (GetFailOnOverflow() && entry.hidden > tolerance)
                    BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Overflow texts")));
                if (!GetReportOverflow())
                    continue;
                SDBoxOverflowInfo record;
                record.SetEiId(eiId);
                record.SetTaggedObjectId(entry.tagIndex);
                record.SetOverflowCount(entry.hidden);
                AddBoxOverflow(record);
            }
        }
    }
    // Last on purpose: the merge, the PDF and the overflow test can each still end the command
    // before this point.
    fMainFetcher.PutDocument(document, !ArdoClientConfig::GetInstance().GetEngineMode(), false);
}
