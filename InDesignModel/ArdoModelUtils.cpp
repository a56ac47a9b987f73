/*
 * Keeps the session's editorial data per document and carries the selection through copy and
 * paste. CopyEI widens the selection to whole entities, remembers its centre and fills the
 * clipboard; PasteEI needs that centre, pastes, moves the items back to it and gives the boxes new
 * ids. While it pastes, the document observer is off and the updating flag is on, and both get
 * their earlier state back at the end.
 */
#include "ArdoModelUtils.h"

#include "ArdoDBObserverLocker.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ISubject.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwOxDocData.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

ArdoModelUtils::ArdoModelUtils(IPMUnknown* boss) : CPMUnknown<IArdoModelUtils>(boss) {}

ArdoModelUtils::~ArdoModelUtils() = default;

TwOxDocData* ArdoModelUtils::GetDocData(const UIDRef& document)
{
    // The database's address is the key, so different UIDRefs into one document share one entry.
    const auto key = reinterpret_cast<uint64_t>(document.GetDataBase());
    auto found = fDocData.find(key);
    if (found != fDocData.end()) {
        // A hit counts one more user; a newly made object is returned without a further reference
        // being added here.
        found->second->AddReference();
        return found->second;
    }
    auto* data = new TwOxDocData(document);
    fDocData[key] = data;
    return data;
}

int32_t ArdoModelUtils::ReleaseDocData(uint64_t dataBaseKey)
{
    // Only the map entry goes, the object is not deleted here. The answer is 1 when the key was
    // cached and 0 when it was not.
    return static_cast<int32_t>(fDocData.erase(dataBaseKey));
}

namespace {

// Entity types above this one are laid out in boxes of their own.
constexpr int32_t kLaidOutEiTypes = 100;

ISelectionManager* ActiveSelection()
{
    Utils<ISelectionUtils> selectionUtils;
    return selectionUtils ? selectionUtils->GetActiveSelection() : nullptr;
}

// The selected page items (the layout selection), in selection order.
UIDList SelectedItems(ISelectionManager* selection)
{
    InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
    return target ? target->GetUIDList() : UIDList();
}

// The centre of the items' bounds in spread coordinates.
bool CentreOf(const UIDList& items, PMPoint& centre)
{
    bool any = false;
    PMRect bounds;
    for (UID uid : items) {
        const PMRect item = OxPageItem(UIDRef(items.GetDataBase(), uid)).GetBoundsInSpread();
        // The first item's bounds are taken as they are, so the default rectangle never enters the
        // union. Items spanning 10 to 20 and 40 to 60 horizontally give 10 to 60, centre 35.
        bounds = any ? PMRect(std::min(bounds.Left(), item.Left()), std::min(bounds.Top(), item.Top()),
                              std::max(bounds.Right(), item.Right()), std::max(bounds.Bottom(), item.Bottom()))
                     : item;
        any = true;
    }
    // With no items the caller's point stays untouched and the answer is false.
    if (any)
        centre = bounds.GetCenter();
    return any;
}

// Pastes the clipboard's page items onto the current spread's active layer,
// where they were copied; the pasted items, empty when nothing was pasted.
UIDList PasteClipboard(const DLDocument& document)
{
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    InterfacePtr<IDataExchangeHandler> scrap(clipboard ? clipboard->QueryActiveScrapHandler() : nullptr);
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    if (!scrapData || scrapData->IsEmpty())
        return UIDList();
    IDataBase* db = document.GetUIDRef().GetDataBase();
    Utils<ILayerUtils> layerUtils;
    InterfacePtr<ILayerList> layers(document.GetUIDRef(), IID_ILAYERLIST);
    // Without an active layer the first one in the document's list is used.
    UID layer = layerUtils ? layerUtils->GetActiveLayerUID(db) : kInvalidUID;
    if (layer == kInvalidUID && layers)
        layer = layers->GetNthLayerUID(0);
    InterfacePtr<ISpread> spread(document.GetCurrentPage().GetSpreadRef(), IID_ISPREAD);
    const UID spreadLayer = spread ? spread->GetSpreadLayerUID(layer, false) : kInvalidUID;
    InterfacePtr<ICommand> paste(CmdUtils::CreateCommand(kPasteCmdBoss));
    InterfacePtr<ICopyCmdData> data(paste, IID_ICOPYCMDDATA);
    // One check covers the missing spread, layer and command: nothing has been changed in the
    // document so far.
    if (spreadLayer == kInvalidUID || !paste || !data)
        return UIDList();
    data->Set(paste, scrapData->GetItemList(), UIDRef(db, spreadLayer), scrap, true);
    if (CmdUtils::ProcessCommand(paste) != kSuccess)
        return UIDList();
    return paste->GetItemList();
}

// Moves top-level items by the offset (spread coordinates).
void MoveItems(const UIDList& items, const PMPoint& offset)
{
    IDataBase* db = items.GetDataBase();
    // An empty list may carry no database, and a zero offset would only open a transaction for
    // nothing.
    if (db == nullptr || offset == PMPoint())
        return;
    db->BeginTransaction();
    for (UID uid : items) {
        InterfacePtr<ITransform> transform(UIDRef(db, uid), IID_ITRANSFORM);
        if (!transform)
            continue;
        PMMatrix matrix = transform->GetInnerToParentMatrix();
        matrix.Translate(offset.X(), offset.Y());
        transform->SetInnerToParentMatrix(matrix);
    }
    db->EndTransaction();
}

// Unlocks the pasted item, gives it a new box id and files it under its EI.
void TakePastedItem(DLDocument& document, DLPageItem item, std::map<int32_t, std::vector<DLPageItem>>& byEi)
{
    // Both locks come off before the item gets its new box id.
    item.SetLocked(false);
    item.SetLockState(false);
    item.AssignNewBoxId(document);
    byEi[item.GetEiId(document)].push_back(item);
}

}  // namespace

void ArdoModelUtils::CopyEI()
{
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return;
    ISelectionManager* selection = ActiveSelection();
    if (selection == nullptr)
        return;

    // The selection is completed with every box of the entities it touches.
    std::vector<DLPageItem> selected;
    document.GetSelectedPageItems(selected, true, false);
    std::set<int32_t> eiIds;
    for (const DLPageItem& item : selected) {
        const int32_t eiId = item.GetEiId(document);
        // Items without an entity (id 0) and entity types up to 100 do not widen the selection.
        if (eiId != 0 && item.GetEiType() > kLaidOutEiTypes)
            eiIds.insert(eiId);
    }
    if (!eiIds.empty()) {
        UIDList current = SelectedItems(selection);
        std::vector<DLPageItem> belonging;
        document.GetPageItemsOfEis(eiIds, belonging, true, false);
        UIDList added(document.GetUIDRef().GetDataBase());
        for (const DLPageItem& item : belonging) {
            // Starts as the box itself; for a box inside a group the group may take its place,
            // since that is what gets selected.
            OxPageItem outer = item;
            item.FindAncestorGroup(&outer, true);
            const UID uid = outer.GetUIDRef().GetUID();
            // Two boxes of one group lead to the same outer item, which must be added once.
            if (!current.Contains(uid) && !added.Contains(uid))
                added.Append(uid);
        }
        if (!added.IsEmpty()) {
            // SelectedItems can answer a list without a database, so an empty one is made anew on
            // the database of the added items.
            if (current.IsEmpty())
                current = UIDList(added.GetDataBase());
            for (UID uid : added)
                current.Append(uid);
            selection->SelectPageItems(current);
        }
    }

    // Read again, because the selection may just have been widened.
    const UIDList items = SelectedItems(selection);
    PMPoint centre;
    // With nothing selected, the earlier copy point and the clipboard stay as they were.
    if (!CentreOf(items, centre))
        return;
    fCopyX = centre.X();
    fCopyY = centre.Y();
    fHasCopyPoint = true;
    document.CopyItemsToClipboard(items);
}

void ArdoModelUtils::PasteEI()
{
    // Without a copy in this session there is no place to paste to.
    if (!fHasCopyPoint)
        return;
    DLDocument document;
    if (!document.AttachToFrontDocument() || document.GetDocumentId() == 0)
        return;
    // Lives until the method returns, so it still holds while the observer and the flag are
    // restored below.
    ArdoDBObserverLocker locker;
    // The model's document observer stands aside while the boxes come in.
    InterfacePtr<IObserver> documentObserver(document.GetUIDRef(), IID_IDLDOCOBSERVER);
    // The observer may already have been off; the earlier state is restored, not simply "on".
    const bool observerWasEnabled = documentObserver && documentObserver->IsEnabled();
    if (documentObserver)
        documentObserver->SetEnabled(false);
    const bool wasUpdating = GetUpdatingDocument();
    SetUpdatingDocument(true);

    // From here to the restoring lines there is no early return; a new exit in between would leave
    // the observer off and the updating flag set.
    const UIDList pasted = PasteClipboard(document);
    if (!pasted.IsEmpty()) {
        if (ISelectionManager* selection = ActiveSelection())
            selection->SelectPageItems(pasted);
        // Copied at (100, 200) and pasted at (130, 180), the items move by (-30, 20). One offset
        // serves all of them, so their arrangement stays.
        PMPoint centre;
        if (CentreOf(pasted, centre))
            MoveItems(pasted, PMPoint(fCopyX, fCopyY) - centre);

        std::map<int32_t, std::vector<DLPageItem>> byEi;
        for (UID uid : pasted) {
            const DLPageItem item(UIDRef(pasted.GetDataBase(), uid));
            TakePastedItem(document, item, byEi);
            // A group's members carry box and entity ids of their own, so they are taken in as
            // well as the group.
            if (item.IsGroup()) {
                std::vector<OxPageItem> children;
                item.CollectItems(children, true);
                for (const OxPageItem& child : children)
                    TakePastedItem(document, DLPageItem(child.GetUIDRef()), byEi);
            }
        }
        // Runs only after every pasted box is filed, so that each entity's boxes are looked up
        // together; boxes without an entity (key 0) are passed over.
        for (const auto& [eiId, items] : byEi) {
            if (eiId == 0)
                continue;
            std::vector<DLPageItem> related;
            DLCollectRelatedPageItems(items, related, true);
            for (DLPageItem& each : related)
                each.AssignNewBoxId(document);
        }
    }
    if (documentObserver)
        documentObserver->SetEnabled(observerWasEnabled);
    SetUpdatingDocument(wasUpdating);
}

CREATE_PMINTERFACE(ArdoModelUtils, kArdoModelUtilsImpl.Get());
