// The workflow stages of the store's pages and entities (object stage
// request, 121): each asked object the store holds is answered with its
// stage and, for an entity, its name; objects the store does not hold are
// left out. A synchronisation moves the objects to the stages it carries.

#include "EditorialStore.h"
#include "ArdoRecords.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

namespace ardopeer {

namespace {

constexpr int kObjectStageInfo = 121;
constexpr int kPageObject = 5;
constexpr int kEntityObject = 6;

}  // namespace

// The entry is keyed by type and id together, so page 12 and entity 12 keep separate stages.
// Nothing checks that the store holds the object; ObjectStageInfo does that when it answers.
void EditorialStore::SetObjectStage(int objectType, int objectId, int stageId)
{
    std::lock_guard<std::mutex> guard(fLock);
    fObjectStages[{objectType, objectId}] = stageId;
}

// Gives 0 for an object without a recorded stage, the same value as a recorded 0.
int EditorialStore::GetObjectStage(int objectType, int objectId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto stage = fObjectStages.find({objectType, objectId});
    return stage != fObjectStages.end() ? stage->second : 0;
}

// Writes fObjectStages without taking fLock itself, unlike SetObjectStage. Objects the store does
// not hold are passed over, and a later record for the same object overwrites an earlier one.
void EditorialStore::KeepSyncedStages(const tws__array& params)
{
    constexpr uint64_t kPageRecords = 2;
    constexpr uint64_t kEntityStages = 6;
    // The collected pointers still belong to params; a missing list gives an empty vector and null
    // records are dropped.
    const auto records = [&](uint64_t slot) {
        std::vector<tws__array*> found;
        const tws__array* list = params.GetArray(slot);
        for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
            if (tws__array* record = list->GetArray(static_cast<uint64_t>(i)))
                found.push_back(record);
        return found;
    };
    for (tws__array* record : records(kPageRecords)) {
        const SDInfoSyncDocPages page(record);
        // A page record with stage 0 leaves the page's earlier stage in place.
        if (page.GetStageId() != 0 && fPages.count(page.GetPageId()) != 0)
            fObjectStages[{kPageObject, page.GetPageId()}] = page.GetStageId();
    }
    for (tws__array* record : records(kEntityStages)) {  // entity id, stage
        const int entity = record->GetInt(0);
        // Unlike for pages, a 0 is stored here too, and MarkHolders then finds an entry and writes
        // it to the entity's record.
        if (fEntities.count(entity) != 0)
            fObjectStages[{kEntityObject, entity}] = record->GetInt(1);
    }
}

CannedReply EditorialStore::ObjectStageInfo(const RecordedRequest& request)
{
    auto* answered = new tws__array;
    const tws__array* asked = Params(request)->GetArray(0);
    for (int i = 0; asked != nullptr && i < asked->__sizeitem; ++i) {
        const tws__array* record = asked->GetArray(static_cast<uint64_t>(i));
        if (record == nullptr)
            continue;
        const int id = record->GetInt(0);
        const int type = record->GetInt(1);
        const auto entity = fEntities.find(id);
        // The entity lookup by id alone counts only when the asked type is an entity; a type other
        // than page or entity is never held.
        const bool held = type == kPageObject ? fPages.count(id) != 0
                                              : type == kEntityObject && entity != fEntities.end();
        if (!held)
            continue;
        const auto stage = fObjectStages.find({type, id});
        // The entity iterator may be the end for a page, so it is read only for type 6, where held
        // has proved it valid. Page 12 with no stage gives (12, 5, 0, false, false, "").
        Append(*answered, List({Int(id), Int(type), Int(stage != fObjectStages.end() ? stage->second : 0),
                                Bool(false), Bool(false),
                                Text(type == kEntityObject ? entity->second.name : std::wstring())}));
    }
    return CannedReply{Reply(kObjectStageInfo, {answered})};
}

}  // namespace ardopeer
