// The engine's import of a page's files (ArdoModel only): each frame gets
// the binary asset or the virtual-path file it stands for.

#include "DLPage.h"

#include "ArdoModelUtilsAccess.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "IArdoModelUtils.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <boost/throw_exception.hpp>

namespace {

// Raises the model utilities' placing-files flag for its life, so that the
// document observer leaves the binary id of the frames relinked meanwhile;
// puts back the value it found.
class PlacingFilesScope {
public:
    PlacingFilesScope() : fUtils(ArdoQueryModelUtils())
    {
        if (!fUtils)
            return;
        fWasPlacing = fUtils->GetPlacingFiles();
        fUtils->SetPlacingFiles(true);
    }
    ~PlacingFilesScope()
    {
        if (fUtils)
            fUtils->SetPlacingFiles(fWasPlacing);
    }
    PlacingFilesScope(const PlacingFilesScope&) = delete;
    PlacingFilesScope& operator=(const PlacingFilesScope&) = delete;

private:
    InterfacePtr<IArdoModelUtils> fUtils;
    bool fWasPlacing = false;
};

}  // namespace

void DLPage::ImportFiles(bool skipLinked, bool skipText)
{
    PlacingFilesScope placing;  // for the whole import, virtual-path files too
    const DLDocument document(GetDocumentRef());  // the frames' entities resolve through its data
    UIDList collected(fRef.GetDataBase());
    CollectPageItems(collected, true);
    for (UID uid : collected) {
        DLPageItem frame(UIDRef(collected.GetDataBase(), uid));
        if (frame.IsIgnoredItem())
            continue;
        if ((skipLinked && frame.HasAvailableLink()) || (skipText && frame.IsTextFrame()))
            continue;
        if (frame.GetBinaryId() != 0) {
            if (!frame.PlaceBinary(false))
                BOOST_THROW_EXCEPTION(TwImportImageException(std::wstring()));
        } else if (frame.GetVirtualPathId() != 0 && !frame.GetTagRegistration().empty()) {
            if (!frame.PlaceVirtualPathFile(false))
                BOOST_THROW_EXCEPTION(TwImportImageException(std::wstring()));
        }
    }
}

bool DLPageItem::PlaceBinary(bool showErrors)
{
    const int32_t binaryId = GetBinaryId();
    if (binaryId == 0)
        return false;
    DLDocument document(DLDocument::DocumentOfObject(fRef));
    std::wstring local;
    if (!document.DownloadBinaryFile(binaryId, local, showErrors))
        return false;
    bool relinked = false;
    {
        PlacingFilesScope placing;
        relinked = Relink(local, true);
    }
    if (!relinked)
        BOOST_THROW_EXCEPTION(TwImportImageException(TwTranslate(L"Placing: ") + local));
    return true;
}
