// 272: the frames of content elements placed in page documents take the
// server content of other elements; the documents go back to the server.

#include "ArdoEngineCommands.h"

#include "ArdoModelRecords.h"
#include "DLDocument.h"
#include "IArdoEIContentManager.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

void SCPlaceEisEng::Execute()
{
    for (int i = 0; i < GetAdjustCount(); ++i) {
        SDAdjustEi pair;
        if (GetAdjust(i, pair))
            fMainFetcher.AddEiDocumentId(pair.GetPlacedEiId());
    }
    fMainFetcher.GetDocuments(false, true, false, true);

    InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
    for (int i = 0; i < GetAdjustCount() && manager; ++i) {
        SDAdjustEi pair;
        if (!GetAdjust(i, pair))
            continue;
        const DLDocument document = DLDocument::FindOpenDocumentWithEi(pair.GetPlacedEiId(), kTwDocTypePage);
        if (!document.IsValid())
            continue;  // not among the documents the server gave
        // The pair's option is the kind of document whose content is placed.
        manager->UpdateEiFromServer(document.GetDocumentId(), pair.GetEditorEiId(), pair.GetOption(),
                                    pair.GetPlacedEiId());
    }
    fMainFetcher.PutAllDocuments();
}
