/*
 * Collects notices about edits to tagged items and acts on them later, when RunPendingTasks is
 * called. The notice methods only test privileges and record: refused edits go into lists holding
 * a document and its undo level, and content updates into a queue. RunPendingTasks then shows the
 * message, undoes the refused steps and writes the queued content. Attach must have registered the
 * object as a listener for notices to arrive. CollectSelectionForEI and CreateEI stand apart from
 * this: they choose page items for a new EI and create it on the server and in the document.
 */
#include "ArdoTagTaskManager.h"

#include "ArdoCreateEIComponent.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwModalDialog.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwOxUndo.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

constexpr int kQuestionIcon = 1;
constexpr int kWarningIcon = 2;
constexpr int kInformationIcon = 3;
constexpr int kYes = 1;
constexpr int32_t kEntityObjectType = 6;
// EI types up to this one are the system's own and not guarded.
constexpr int32_t kLastReservedEiType = 100;
constexpr int32_t kBoxEiType = 1;
constexpr int32_t kRemoveTaggedPrivilege = 1085;
constexpr int32_t kAddItemsRefusedPrivilege = 1123;
constexpr const wchar_t* kArdo = L"Ardo";

IArdoTagUtils* QueryTagUtils() { return TwQuerySessionInterface<IArdoTagUtils>(); }

// The database is an open document's (a recorded reference may outlive its
// document).
bool IsOpenDocument(const IDataBase* db)
{
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    return db != nullptr && std::any_of(open.begin(), open.end(), [db](const OxDocument& document) {
               return document.GetUIDRef().GetDataBase() == db;
           });
}

// The front document, unbound when there is none.
DLDocument FrontDocument()
{
    DLDocument front;
    // A failed attach returns a fresh object, and callers test for that with IsValid or a document
    // id of 0.
    if (!front.AttachToFrontDocument())
        return DLDocument();
    return front;
}

// Both editing flags of the EI are set in the document's data.
bool IsCheckedOut(const DLDocument& document, int32_t eiId)
{
    bool layout = false;
    bool content = false;
    // A flag that cannot be read counts as not set, so an EI the document does not know is not
    // checked out.
    return document.GetEiFlagEditable(eiId, layout) && layout && document.GetEiFlagEditable2(eiId, content) &&
           content;
}

// Takes the items out of the host's current layout selection.
void Deselect(const std::vector<DLPageItem>& items)
{
    Utils<ISelectionUtils> selections;
    ISelectionManager* selection = selections ? selections->GetActiveSelection() : nullptr;
    InterfacePtr<ILayoutSelectionSuite> layout(selection, IID_ILAYOUTSELECTIONSUITE);
    InterfacePtr<ILayoutTarget> target(layout, IID_ILAYOUTTARGET);
    if (!target)
        return;
    UIDList kept = target->GetUIDList();
    for (const DLPageItem& item : items)
        if (const int32_t at = kept.Location(item.GetUIDRef().GetUID()); at >= 0)
            kept.Remove(at);
    if (kept.IsEmpty())
        selection->DeselectAll();
    else
        selection->SelectPageItems(kept);
}

}  // namespace

// The privilege test is held as a function and asks ArdoPrivileges at each call, so no answer is
// kept from earlier.
ArdoTagTaskManager::ArdoTagTaskManager()
    : fHasPrivilege([](int32_t privilege) { return ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0); })
{
}

// Keeps one record per document, with the latest level. If refusals come at levels 4 and 6, only 6
// stays, and the undo does not reach back past the later one.
void ArdoTagTaskManager::RecordNewest(std::vector<Refusal>& refusals, const UIDRef& document)
{
    std::erase_if(refusals, [&](const Refusal& refusal) { return refusal.document == document; });
    refusals.push_back({document, TwGetUndoLevel(document)});
}

// The refused command and whatever followed it on the document: the steps
// above the level recorded while it ran, at least its own.
void ArdoTagTaskManager::Undo(const Refusal& refusal)
{
    InterfacePtr<IUndoFacility> undo(TwQueryUndoFacility());
    IDataBase* db = refusal.document.GetDataBase();
    if (!undo || !IsOpenDocument(db) || !undo->CanUndo(db))
        return;
    // Recorded at 5 and now at 7 gives two steps. If the level has not moved, the difference is 0
    // and one step is still undone, which is the refused command itself.
    undo->UndoSteps(db, std::max(1, undo->GetUndoLevel(db) - refusal.undoLevel));
}

void ArdoTagTaskManager::UndoAll(std::vector<Refusal>& refusals)
{
    // Undoing may bring further notices: the list is read afresh.
    while (!refusals.empty()) {
        // The record is copied and removed before the undo, because a notice raised by the undo
        // may change the list and would leave a reference into it dangling.
        const Refusal refusal = refusals.front();
        refusals.erase(refusals.begin());
        Undo(refusal);
    }
}

void ArdoTagTaskManager::Attach()
{
    if (fRegistered)
        return;
    InterfacePtr<IArdoTagUtils> tags(QueryTagUtils());
    if (tags) {
        tags->AddListener(this);
        // Set only once the listener is really added, so a call made before the tag utilities are
        // available can be repeated later.
        fRegistered = true;
    }
}

void ArdoTagTaskManager::Detach()
{
    if (!fRegistered)
        return;
    // Cleared even when the utilities are already gone, so that a later Attach registers again.
    fRegistered = false;
    InterfacePtr<IArdoTagUtils> tags(QueryTagUtils());
    if (tags)
        tags->RemoveListener(this);
}

// Refuses an edit when the user lacks the privilege to remove tagged content. Entities of type 100
// or lower are exempt, so type 100 passes and 101 is guarded; objects of other kinds are guarded
// whatever their type.
void ArdoTagTaskManager::ContentEdited(int32_t objectType, int32_t objectId, int32_t)
{
    // Without a front document there is nothing to undo.
    const DLDocument front = FrontDocument();
    if (!front.IsValid() || (objectType == kEntityObjectType && front.GetEiType(objectId) <= kLastReservedEiType))
        return;
    if (fHasPrivilege(kRemoveTaggedPrivilege))
        return;
    RecordNewest(fDeleteRefusals, front.GetUIDRef());
}

void ArdoTagTaskManager::ItemsAdded()
{
    // This privilege works the other way round from the one in ContentEdited: holding it is what
    // makes added items refused.
    if (!fHasPrivilege(kAddItemsRefusedPrivilege))
        return;
    const DLDocument front = FrontDocument();
    if (front.GetDocumentId() == 0)
        return;
    const TwOxDocData* data = front.GetDocData();
    // Documents linked to the server may take new items. One without document data does not count
    // as linked and goes on to the refusal.
    if (data != nullptr && data->GetLinkedToServer())
        return;
    const UIDRef document = front.GetUIDRef();
    // Unlike RecordNewest, this keeps the first level recorded for a document, so one undo takes
    // back all additions since. With additions at levels 3 and 5, the undo starts from 3.
    if (std::none_of(fAddRefusals.begin(), fAddRefusals.end(),
                     [&](const Refusal& refusal) { return refusal.document == document; }))
        fAddRefusals.push_back({document, TwGetUndoLevel(document)});
}

// Only sets a flag; RunPendingTasks then drops the recorded additions without a message or an
// undo.
void ArdoTagTaskManager::LibraryItemsAdded() { fCancelAdd = true; }

void ArdoTagTaskManager::AnchoredItemDeleted()
{
    const DLDocument front = FrontDocument();
    if (front.GetDocumentId() == 0)
        return;
    RecordNewest(fAnchoredRefusals, front.GetUIDRef());
    fAnchoredPending = true;
}

// The text hooks refused the deletion before it happened: nothing to undo.
void ArdoTagTaskManager::AnchoredTextDeleted() { fAnchoredPending = true; }

void ArdoTagTaskManager::ContentUpdateRequested(int32_t objectType, int32_t objectId, int32_t tagIndex,
                                                const UIDRef* item, TwRangeData range)
{
    // Object type, object id and tag index identify a task. A repeated request is dropped, so the
    // item and range of the first one stand.
    const bool queued = std::any_of(fContentTasks.begin(), fContentTasks.end(), [&](const ContentTask& task) {
        return task.objectType == objectType && task.objectId == objectId && task.tagIndex == tagIndex;
    });
    if (!queued)
        fContentTasks.push_back({objectType, objectId, tagIndex, item != nullptr ? *item : UIDRef::gNull, range});
}

void ArdoTagTaskManager::ContentUpdatesDue()
{
    // What is queued while the writes run goes with the rest.
    const std::vector<ContentTask> tasks = std::exchange(fContentTasks, {});
    InterfacePtr<IArdoTagUtils> tags(QueryTagUtils());
    for (const ContentTask& task : tasks) {
        // An item whose document closed, or that was deleted, since it was
        // queued has nothing to write.
        IDataBase* db = task.item.GetDataBase();
        if (tags && IsOpenDocument(db) && db->IsValidUID(task.item.GetUID()))
            tags->UpdateContentFromItem(task.objectType, task.objectId, task.tagIndex, task.item, task.range);
    }
    // Drops requests queued during the writes, so that a write cannot set off another one in the
    // next pass.
    fContentTasks.clear();
}

// Carries out what the notices recorded. Refusals are undone first and content is written last, so
// the writes see the documents as they stand after the undo.
void ArdoTagTaskManager::RunPendingTasks()
{
    if (!fDeleteRefusals.empty()) {
        DLShowMessage(kWarningIcon, kArdo, kTaggedRefusal);
        UndoAll(fDeleteRefusals);
    }
    // One message of these a pass: added items refused meanwhile wait for
    // the next one.
    if (fAnchoredPending) {
        fAnchoredPending = false;
        DLShowMessage(kWarningIcon, kArdo, kAnchoredRefusal);
        UndoAll(fAnchoredRefusals);
    } else if (fCancelAdd) {
        // The new frames came with an entity placed from a library.
        fCancelAdd = false;
        fAddRefusals.clear();
    } else if (!fAddRefusals.empty()) {
        DLShowMessage(kWarningIcon, kArdo, kAddRefusal);
        UndoAll(fAddRefusals);
    }
    ContentUpdatesDue();
}

// Appends to items the selected page items that may go into an EI; the list passed in must already
// carry the document's database. An early return adds nothing. When boxIds is given, it receives
// boxes whose pages must be checked out first, and those are not in items.
void ArdoTagTaskManager::CollectSelectionForEI(UIDList& items, std::set<int32_t>* boxIds)
{
    IDataBase* db = items.GetDataBase();
    if (db == nullptr || db->GetRootUID() == kInvalidUID)
        return;
    const DLDocument document(UIDRef(db, db->GetRootUID()));
    std::vector<DLPageItem> selected;
    document.GetSelectedPageItems(selected, true, false);
    if (selected.empty()) {
        DLShowMessage(kInformationIcon, kArdo, TwTranslate(L"You must select some items."));
        return;
    }
    // Boxes of an EI not checked out on a page whose EI is: the caller
    // checks their pages out and takes them then.
    if (boxIds != nullptr)
        std::erase_if(selected, [&](const DLPageItem& item) {
            const int32_t ei = item.GetEiId();
            DLPage page;
            if (ei == 0 || item.GetEiType() != kBoxEiType || !item.GetPage(page))
                return false;
            // A box is set aside only if its page's EI is checked out and its own is not. All
            // other boxes stay for the next test.
            if (!IsCheckedOut(document, page.GetEiId()) || IsCheckedOut(document, ei))
                return false;
            boxIds->insert(item.GetBoxId());
            return true;
        });
    std::vector<DLPageItem> others;
    std::erase_if(selected, [&](const DLPageItem& item) {
        const int32_t ei = item.GetEiId();
        // Items without an EI stay, as do those of an EI of type 1 or lower that is checked out.
        // An item of type 5 is taken out even if its EI is checked out.
        if (ei == 0 || (item.GetEiType() <= kBoxEiType && IsCheckedOut(document, ei)))
            return false;
        others.push_back(item);
        return true;
    });
    // Boxes set aside in boxIds are enough to go on, even with no item left to append.
    if (selected.empty() && (boxIds == nullptr || boxIds->empty())) {
        DLShowMessage(kInformationIcon, kArdo,
                      TwTranslate(L"You can not do this operation selected items belongs to other ei."));
        return;
    }
    if (!others.empty()) {
        Deselect(others);
        const int answer = DLAskYesNo(
            kQuestionIcon, kArdo,
            TwTranslate(L"You have selected boxes that belongs to other ei.\nWe have deselected, Do you want to continue?"));
        if (answer != kYes) {
            // A refusal also withdraws the boxes set aside, so the caller gets nothing to work on.
            // The host's selection stays reduced.
            if (boxIds != nullptr)
                boxIds->clear();
            return;
        }
    }
    for (const DLPageItem& item : selected)
        items.Append(item.GetUIDRef().GetUID());
}

// Asks for the new EI's details, creates it on the server and only then marks the items.
// Cancelling or a failed call returns false with the document and newEiId unchanged.
bool ArdoTagTaskManager::CreateEI(const UIDRef& document, const UIDList& items, int32_t& newEiId)
{
    int32_t pageId = 0;
    int32_t firstEi = 0;
    std::wstring pageName;
    // The page is worked out from the items before the dialog opens, as both the dialog and the
    // command need it.
    DLGetItemsPageInfo(items, pageId, firstEi, pageName);

    ArdoCreateEIComponent dialog;
    dialog.SetContext(document, pageId, pageName);
    if (TwRunModalDialog(&dialog, TwTranslate(L"Create EI"), false) != 1)
        return false;

    DLDocument doc(document);
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    SCCreateEI command;
    command.SetEIName(dialog.GetName());
    command.SetUserId(login.GetUserId());
    command.SetSchemaId(dialog.GetSchemaId());
    command.SetInstPubId(doc.GetInstPubId());
    command.SetPageId(pageId);
    command.SetEIType(dialog.GetTypeId());
    command.SetIsTemplate(dialog.IsTemplate());
    command.SetBoolParam(11, true);
    command.SetBoolParam(12, true);
    command.SetBoolParam(13, true);
    command.SetClientKind(login.GetClientType());
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;

    // The results are read while the call is still in scope. The reply brings two ids: the page
    // items are assigned linkedId, while the document's records and the caller's result go by
    // eiId.
    const int32_t eiId = command.GetNewEIId();
    const int32_t linkedId = command.GetIntResult3();
    const int32_t eiType = dialog.GetTypeId();
    DLAssignEiToPageItems(items, eiType, linkedId);
    doc.SetEiInfo(eiId, linkedId, pageId, true, true);
    doc.SetEiType(eiId, eiType);
    DLShowMessage(kInformationIcon, TwTranslate(L"Create EI"),
                  TwTranslate(L"The information Item was successfully inserted."));
    newEiId = eiId;
    return true;
}
