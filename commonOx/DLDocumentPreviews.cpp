// What the check-in sends besides the document: the inline previews of
// boxes and tables (PNG files registered with their contents) and the ids
// that tie an EI placed inline in another EI's text to this document.

#include "DLDocument.h"

#include "ArdoLog.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "IArdoContentManager.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"

#include <set>

namespace {

// Object type handed to the content manager wherever the id beside it is an EI id.
constexpr int32_t kEntityType = 6;
constexpr int32_t kPageEiType = 1;

// Comes back empty when there is no session, no workspace or no such interface on it. The callers
// differ then: ExportInlinePreviews still writes the PNG files but registers none, while
// StampInlineUIDs does nothing.
InterfacePtr<IArdoContentManager> ContentManager()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPMUnknown> workspace(session != nullptr ? session->QueryWorkspace() : nullptr);
    return InterfacePtr<IArdoContentManager>(workspace, IID_IARDOCONTENTMANAGER);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return TwPathWide(TwWidePath(folder) / TwWidePath(name));
}

// An item placed inline in a frame belongs to another EI than the frame.
bool BelongsToAnotherEi(const DLPageItem& item, const DLPageItem& frame)
{
    const int32_t frameEi = frame.GetEiIdRaw();
    // A single item counts when it has an EI of its own, other than the frame's and not of the
    // page type.
    if (!item.IsGroup())
        return item.GetEiIdRaw() != 0 && item.GetEiIdRaw() != frameEi && item.GetEiType() != kPageEiType;
    std::vector<OxPageItem> children;
    item.CollectItems(children, false);
    // A group counts as soon as one box in it does: in a frame of EI 40, a group with boxes of EI
    // 40 and EI 52 gives true because of the second. Boxes without EI or with a page EI decide
    // nothing, so a group of only such boxes gives false.
    for (const OxPageItem& child : children) {
        const DLPageItem box(child.GetUIDRef());
        if (box.GetEiType() == kPageEiType || box.GetEiIdRaw() == 0)
            continue;
        if (frame.GetEiType() == kPageEiType || frameEi == 0 || box.GetEiIdRaw() != frameEi)
            return true;
    }
    return false;
}

}  // namespace

// Writes a PNG for each box whose preview is marked changed, then one for each table preview
// listed in the document data. What succeeds loses its mark or its list entry, so a later call
// takes up only what failed or changed since. The result tells of the boxes alone; a table that
// can't be written just stays listed.
bool DLDocument::ExportInlinePreviews(const std::wstring& folder, double scale, double resolution, int32_t pixelWidth)
{
    InterfacePtr<IArdoContentManager> contents(ContentManager());
    bool result = true;
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, true);
    for (DLPageItem& item : items) {
        if (!item.HasPreview() || !item.IsPreviewChanged())
            continue;
        double itemResolution = resolution;
        double itemScale = scale;
        const double width = item.GetBoundsInSpread().Width();
        // With a wanted pixel width the resolution follows from the box's width in points, 72 to
        // the inch: 300 pixels for a box 144 points wide give 300 * 72 / 144 = 150 dpi. The scale
        // must then be 1, or it would change the pixel count again. A box without width keeps the
        // caller's values, which also avoids dividing by zero.
        if (pixelWidth != 0 && width > 0) {
            itemResolution = pixelWidth * 72.0 / width;
            itemScale = 1;
        }
        // The name is document data: only its plain name is used.
        const std::wstring name = TwPlainFileName(item.GetPreviewName());
        if (name.empty() || !item.SnapshotToPNG(Join(folder, name), itemScale, itemScale, itemResolution,
                                                itemResolution)) {
            ARDO_LOG(warning) << L"No inline preview for the box " << item.GetUIDRef().GetUID().Get();
            result = false;
            continue;
        }
        if (contents) {
            const int32_t type = item.GetTagObjectType();
            const int32_t id = item.GetTagObjectId();
            // The file is registered under the object of the box's tag if both type and id are
            // set, otherwise under the box's EI.
            if (type != 0 && id != 0) {
                contents->AddLocalContentFile(type, id, name);
                double w = 0, h = 0;
                item.GetSize(w, h);
                contents->SetGraphicGeometry(type, id, item.GetTagIndex(), GetDocumentId(), w, h, resolution, scale);
            } else {
                contents->AddLocalContentFile(kEntityType, item.FindEiId(), name);
            }
        }
        item.SetPreviewChanged(false);
    }

    if (fData == nullptr)
        return result;
    // Erasing waits until the loop is over, so that the collection isn't changed while it is
    // walked.
    std::vector<int32_t> written;
    for (const auto& [tableId, preview] : fData->GetTablePreviews()) {
        const std::wstring name = TwPlainFileName(preview.GetFileName());
        // The key of a table preview is the table's UID in this document's database.
        const UIDRef table(fRef.GetDataBase(), UID(static_cast<uint32_t>(tableId)));
        if (name.empty() || !TwExportTableSnapshotPNG(table, Join(folder, name), scale, scale, resolution, resolution))
            continue;
        if (contents)
            contents->AddLocalContentFile(preview.GetObjectType(), preview.GetObjectId(), name);
        written.push_back(tableId);
    }
    for (int32_t tableId : written)
        fData->EraseTablePreview(tableId);
    return result;
}

void DLDocument::StampInlineUIDs()
{
    InterfacePtr<IArdoContentManager> contents(ContentManager());
    if (!contents)
        return;
    // EIs that already have a non-empty id. Later items of such an EI are skipped, so they can
    // neither replace nor clear it; an EI whose id was only cleared may still get one from a later
    // item.
    std::set<int32_t> stamped;
    for (const UIDRef& story : TwListedRefs<IStoryList>(fRef)) {
        UIDList items(story.GetDataBase());
        TwCollectStoryItems(story, items, false, true, true, true);
        for (int32_t i = 0; i < items.Length(); ++i) {
            const DLPageItem item(items.GetRef(i));
            const int32_t eiId = item.GetEiIdRaw();
            UIDRef frameRef;
            // An item without EI has no content to stamp.
            if (eiId == 0 || stamped.count(eiId) != 0 || !DLIsItemEditableDeep(item.GetUIDRef(), false)
                || !item.HasParentFrame(&frameRef))
                continue;
            // The id goes on the EI's "CONTENT" element when the item is
            // placed inline in another EI's frame; otherwise an id there
            // from before goes.
            const int32_t inlineId = item.GetInlineUID();
            // Stays empty unless the item is inline in another EI's frame. For document 812 and
            // inline id 3391 it becomes "812_3391".
            std::wstring value;
            if (inlineId != 0 && BelongsToAnotherEi(item, DLPageItem(frameRef)))
                value = std::to_wstring(GetDocumentId()) + L"_" + std::to_wstring(inlineId);
            if (contents->SetContentAttribute(kEntityType, eiId, L"CONTENT", L"inlineUID", value) && !value.empty())
                stamped.insert(eiId);
        }
    }
}
