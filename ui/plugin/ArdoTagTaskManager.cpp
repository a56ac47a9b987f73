#include "ArdoTagTaskManager.h"

#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwOxHostUtils.h"
#include "TwOxUndo.h"

#include <algorithm>

namespace {

constexpr int kWarningIcon = 2;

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

}  // namespace

// The refused command and whatever followed it on the document: the steps
// above the level recorded while it ran, at least its own.
void ArdoTagTaskManager::Undo(const Refusal& refusal)
{
    InterfacePtr<IUndoFacility> undo(TwQueryUndoFacility());
    IDataBase* db = refusal.document.GetDataBase();
    if (!undo || !IsOpenDocument(db) || !undo->CanUndo(db))
        return;
    undo->UndoSteps(db, std::max(1, undo->GetUndoLevel(db) - refusal.undoLevel));
}

void ArdoTagTaskManager::Attach()
{
    if (fRegistered)
        return;
    InterfacePtr<IArdoTagUtils> tags(QueryTagUtils());
    if (tags) {
        tags->AddListener(this);
        fRegistered = true;
    }
}

void ArdoTagTaskManager::Detach()
{
    if (!fRegistered)
        return;
    fRegistered = false;
    InterfacePtr<IArdoTagUtils> tags(QueryTagUtils());
    if (tags)
        tags->RemoveListener(this);
}

void ArdoTagTaskManager::AnchoredItemDeleted()
{
    DLDocument front;
    if (!front.AttachToFrontDocument() || front.GetDocumentId() == 0)
        return;
    const UIDRef document = front.GetUIDRef();
    // One entry a document, the newest level, at the end.
    std::erase_if(fAnchoredRefusals, [&](const Refusal& refusal) { return refusal.document == document; });
    fAnchoredRefusals.push_back({document, TwGetUndoLevel(document)});
    fAnchoredPending = true;
}

// The text hooks refused the deletion before it happened: nothing to undo.
void ArdoTagTaskManager::AnchoredTextDeleted() { fAnchoredPending = true; }

void ArdoTagTaskManager::ContentUpdateRequested(int32_t objectType, int32_t objectId, int32_t tagIndex,
                                                const UIDRef* item, TwRangeData range)
{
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
    fContentTasks.clear();
}

void ArdoTagTaskManager::RunPendingTasks()
{
    if (fAnchoredPending) {
        fAnchoredPending = false;
        DLShowMessage(kWarningIcon, L"Ardo", kAnchoredRefusal);
        // Undoing may bring further notices: the list is read afresh.
        while (!fAnchoredRefusals.empty()) {
            const Refusal refusal = fAnchoredRefusals.front();
            fAnchoredRefusals.erase(fAnchoredRefusals.begin());
            Undo(refusal);
        }
    }
    ContentUpdatesDue();
}
