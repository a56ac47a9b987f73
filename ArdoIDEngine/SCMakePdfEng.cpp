// 101: the pages the server lists are fetched with the print presets it
// wants for them, and every open page document is put back, which makes
// their PDFs.

#include "ArdoEngineCommands.h"

#include "ArdoEnginePageRecords.h"
#include "ArdoModelRecords.h"
#include "DLDocument.h"
#include "DLPage.h"

void SCMakePdfEng::Execute()
{
    fMainFetcher.SetTransactionId(GetTransactionId());
    fMainFetcher.SetNonOwnedTransaction(IsNonOwnedTransaction());
    for (int i = 0; i < GetPageCount(); ++i) {
        SDPagePresetInfo page;
        if (!GetPage(i, page))
            continue;
        fMainFetcher.AddPageId(page.GetPageId());
        for (int p = 0; p < page.GetPresetCount(); ++p) {
            fMainFetcher.AddPresetFilterId(page.GetPresetId(p));
            if (page.GetPagePresetId() != 0)
                fMainFetcher.SetPagePrintPreset(page.GetPageId(), page.GetPagePresetId());
        }
    }
    fMainFetcher.GetDocuments(true, true, true, false);
    // A page the server gave no document of would make no PDF: the command
    // did not do its work.
    for (int i = 0; i < GetPageCount(); ++i) {
        SDPagePresetInfo page;
        DLDocument holder;
        if (GetPage(i, page) && !DLDocument::FindPageInOpenDocuments(page.GetPageId(), kTwDocTypePage, holder).IsValid())
            ardoengine::Refuse(L"Page not found");
    }

    std::vector<DLDocument> documents;
    DLDocument::GetOpenDocumentsOfType(kTwDocTypePage, documents);
    for (DLDocument& document : documents)
        fMainFetcher.PutDocument(document, false, true);
}
