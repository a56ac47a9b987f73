// 293: the boxes of every page of a source document are copied onto pages
// of a target document from a given page on, and registered on the server
// as new boxes of new content elements.

#include "ArdoEngineCommands.h"

#include "DLBoxCopy.h"
#include "DLPage.h"
#include "TwException.h"
#include "TwTranslate.h"

void SCApplyPasteDocBoxesEng::Execute()
{
    fAuxFetcher.AddDocumentId(GetSourceDocumentId());
    fAuxFetcher.GetDocuments(false, false, false, false);
    std::vector<DLPage> sourcePages;
    const DLDocument source(GetSourceDocumentId(), kTwDocTypePage);
    if (source.IsValid())
        source.GetPages(sourcePages);
    if (static_cast<int>(sourcePages.size()) != GetSourcePageCount() || GetTargetPageCount() == 0)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Invalid data")));

    for (int i = 0; i < GetTargetPageCount(); ++i)
        fMainFetcher.AddPageId(GetTargetPageId(i));
    fMainFetcher.GetDocuments(true, true, true, true);
    DLDocument target(GetTargetDocumentId(), kTwDocTypePage);
    if (target.IsValid())
        DLPasteBoxes(target, sourcePages, GetTargetPageId(0));
    fMainFetcher.PutAllDocuments();
    fAuxFetcher.CloseDocument(GetSourceDocumentId(), true);
}
