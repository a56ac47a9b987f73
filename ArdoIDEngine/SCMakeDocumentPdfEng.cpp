// 236: the related editor document is merged into a document, which makes
// its PDF for a user when asked and reports the boxes whose text overflows;
// the document is then closed without going back to the server. The merge
// unpacks the editor document into a work folder of its own, removed in
// every case.

#include "ArdoEngineCommands.h"

#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoModelRecords.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "IArdoEIContentManager.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <set>

namespace {

// A new folder name: a random version-4 UUID in lower-case text.
std::wstring NewWorkFolderName()
{
    // The name is random, so runs sharing the temporary folder do not meet in one work folder, and
    // no check for an existing one is made.
    return TwUTF8Conv::Wide(boost::uuids::to_string(boost::uuids::random_generator()()));
}

}  // namespace

void SCMakeDocumentPdfEng::Execute()
{
    const int32_t documentId = GetDocumentId();
    fMainFetcher.AddDocumentId(documentId);
    fMainFetcher.GetDocuments(false, false, false, false);

    // Shared by the success path and both handlers. An empty fWorkFolder means the run failed
    // before a folder was chosen, so there is nothing to remove. The contents go first, then the
    // folder itself.
    const auto removeWorkFolder = [this] {
        if (fWorkFolder.empty())
            return;
        TwRemoveFolderContents(fWorkFolder);
        TwRemoveFileIfExists(fWorkFolder);
    };
    try {
        // Declared inside the try block, so after a failure it is already destroyed when a handler
        // removes the folder it worked in.
        ArdoMergeDoc merge;
        if (GetEditorFileName().empty())
            BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Invalid editor document")));
        DLDocument document(documentId, kTwDocTypePage);
        if (!document.IsValid())
            BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Invalid indesign document")));
        // The pairs must be known before the merge starts, as they tell it which placed element
        // each editor element belongs to.
        for (int i = 0; i < GetAdjustCount(); ++i) {
            SDAdjustEi pair;
            if (GetAdjust(i, pair))
                merge.SetEiMapping(pair.GetEditorEiId(), pair.GetPlacedEiId());
        }
        const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
        // Kept in the member before the merge begins, so that removeWorkFolder finds the path even
        // when the merge throws halfway.
        fWorkFolder = TwPathWide(TwWidePath(repository.GetTempPath()) / TwWidePath(NewWorkFolderName()));
        merge.SetWorkFolder(true, fWorkFolder);
        merge.MergeEditorDocument(GetUserId(), GetEditorFileName(), document);

        InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
        AllocateResMembers(2);
        if (GetMakePdf())
            SetPdfFilename(fMainFetcher.MakeDocumentPreviewToUser(documentId, GetUserId()));
        if (GetReportOverflow() && manager) {
            // Overflow is looked up under the placed element's id but recorded under the id the
            // server is to see. For a pair with editor id 50 and placed id 80, the boxes of 80 are
            // read and reported as 50.
            const auto report = [&](int reportedId, int eiId) {
                std::vector<IArdoEIContentManager::overflow> entries;
                manager->GetBoxOverflowInfo(documentId, eiId, entries);
                for (const IArdoEIContentManager::overflow& entry : entries) {
                    SDBoxOverflowInfo record;
                    record.SetEiId(reportedId);
                    record.SetTaggedObjectId(entry.tagIndex);
                    record.SetOverflowCount(entry.hidden);
                    AddBoxOverflow(record);
                }
            };
            // Holds the placed ids already reported through a pair. With the pair 50 and 80 and
            // the list 80, 91, the second loop skips 80 and reports 91 under its own id.
            std::set<int> done;
            for (int i = 0; i < GetAdjustCount(); ++i) {
                SDAdjustEi pair;
                if (!GetAdjust(i, pair))
                    continue;
                report(pair.GetEditorEiId(), pair.GetPlacedEiId());
                done.insert(pair.GetPlacedEiId());
            }
            for (int i = 0; i < GetOverflowEiCount(); ++i)
                if (done.count(GetOverflowEiId(i)) == 0)
                    report(GetOverflowEiId(i), GetOverflowEiId(i));
        }
        // Closing comes after the PDF and the overflow report, which both work on the merged
        // document while it is open.
        fMainFetcher.CloseDocument(documentId, true);
        removeWorkFolder();
    } catch (const TwSoapException& error) {
        fMainFetcher.CloseDocument(documentId, true);
        removeWorkFolder();
        const std::string* text = TwExceptionMessage(error);
        // A new exception is raised with the same code and the message widened; an error without a
        // message gives an empty text.
        BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(TwExceptionCode(error)),
                                              text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring()));
    } catch (const TwException&) {
        // The bare throw below passes on the same exception object, so its actual type and details
        // reach the caller.
        fMainFetcher.CloseDocument(documentId, true);
        removeWorkFolder();
        throw;
    }
}
