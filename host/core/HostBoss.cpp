/*
 * Turns a resolved class into a live object whose interfaces share one reference count and are
 * created slot by slot on demand. A query brings the slots up to date with the object model, finds
 * the slot and creates its instance, feeding it matching bytes that wait in fStored. Saving
 * collects the bytes again, and loading puts them into fStored for later queries to read. Slot
 * numbers are positions in the current class, so they hold only until Refresh takes up a new one.
 */
#include "HostBoss.h"

#include "HostDataBase.h"
#include "HostSession.h"

namespace {

// Answered by every boss of the stand-in with itself, so that the host finds
// the boss behind any interface.
constexpr PMIID kHostBossIID{0x7F00FF};

}  // namespace

// The query's reference is given back at once, so the result is borrowed and lasts only as long as
// someone else's hold on the object.
HostBoss* HostBossOf(const IPMUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    IPMUnknown* boss = object->QueryInterface(kHostBossIID);
    if (boss == nullptr)
        return nullptr;
    boss->Release();
    return static_cast<HostBoss*>(boss);
}

// fSlots takes its size from fClass because `resolved` has been moved from; this needs fClass to
// stay declared before fSlots. The count starts at 0, so the first query or AddRef makes the first
// reference.
HostBoss::HostBoss(std::shared_ptr<const ResolvedClass> resolved, HostDataBase* dataBase, UID uid)
    : fClass(std::move(resolved)),
      fGeneration(HostSession::GetObjectModel().GetGeneration()),
      fDataBase(dataBase),
      fUID(uid),
      fSlots(fClass->slots.size())
{
}

void HostBoss::Refresh() const
{
    const HostObjectModel& model = HostSession::GetObjectModel();
    if (fGeneration == model.GetGeneration())
        return;
    // The new number is noted even when the class no longer resolves: the old layout then stays
    // until the model changes again.
    fGeneration = model.GetGeneration();
    fLastInstance = nullptr;
    auto resolved = model.Resolve(fClass->classId);
    if (!resolved)
        return;
    // Instances stay with their interface; an interface whose
    // implementation changed keeps its instance until the object goes.
    std::vector<Slot> slots(resolved->slots.size());
    // Slots are matched by interface, not by position. With old slots A, B and new slots B, C, A,
    // the instance of A moves from 0 to 2, that of B from 1 to 0, and C starts empty.
    for (size_t i = 0; i < fSlots.size(); ++i) {
        const int index = resolved->SlotOf(fClass->slots[i].interfaceId);
        if (index >= 0)
            slots[static_cast<size_t>(index)] = fSlots[i];
        else if (fSlots[i].instance != nullptr)
            fRetired.push_back(fSlots[i]);
    }
    fSlots = std::move(slots);
    fClass = std::move(resolved);
}

HostBoss::~HostBoss() { DestroyInstances(); }

void HostBoss::DestroyInstances()
{
    if (fDataBase != nullptr)
        fDataBase->CountChange();
    fLastInstance = nullptr;
    for (auto* list : {&fSlots, &fRetired}) {
        for (auto& slot : *list) {
            if (slot.instance != nullptr)
                slot.record->destroy(slot.instance);
            // Cleared so that the destructor, which runs this again, does not destroy an instance
            // twice.
            slot.instance = nullptr;
        }
    }
    fRetired.clear();
}

void HostBoss::AddRef() const { ++fRefCount; }

void HostBoss::Release() const
{
    if (--fRefCount <= 0)
        delete this;
}

void HostBoss::Detach()
{
    fDataBase = nullptr;
    fUID = kInvalidUID;
}

IPMUnknown* HostBoss::QueryInterface(PMIID interfaceId) const
{
    if (interfaceId == kHostBossIID) {
        AddRef();
        return const_cast<HostBoss*>(this);
    }
    Refresh();
    if (fLastInstance != nullptr && interfaceId == fLastInterface) {
        AddRef();
        return fLastInstance;
    }
    const int slot = fClass->SlotOf(interfaceId);
    if (slot < 0)
        return nullptr;
    IPMUnknown* instance = Instantiate(slot);
    if (instance != nullptr) {
        // The reference counts on the boss, whichever interface was asked for; a null answer adds
        // none.
        AddRef();
        fLastInterface = interfaceId;
        fLastInstance = instance;
    }
    return instance;
}

IPMUnknown* HostBoss::Instantiate(int index) const
{
    Slot& slot = fSlots[static_cast<size_t>(index)];
    if (slot.instance != nullptr)
        return slot.instance;
    const ResolvedSlot& resolved = fClass->slots[static_cast<size_t>(index)];
    const ImplementationRecord* record = HostSession::GetObjectModel().FindRecord(resolved.implementationId);
    if (record == nullptr)
        return nullptr;
    slot.record = record;
    slot.instance = record->create(const_cast<HostBoss*>(this));
    // State loaded from the document (or put back by undo) is read now.
    auto stored = fStored.find(resolved.interfaceId);
    // Bytes are read only by the implementation they were stored for. Once read they leave
    // fStored, as the instance now holds the state; bytes that do not match stay there for
    // SaveState.
    if (stored != fStored.end() && stored->second.implementationId == record->id
        && record->kind == ImplKind::kPersistent) {
        HostMemReadStream stream(stored->second.bytes, &stored->second.parts);
        record->readWrite(slot.instance, &stream, record->id);
        fStored.erase(stored);
    }
    return slot.instance;
}

int HostBoss::SlotOf(PMIID interfaceId) const
{
    Refresh();
    return fClass->SlotOf(interfaceId);
}

int HostBoss::SlotOfInstance(const IPMUnknown* implementation) const
{
    Refresh();
    for (size_t i = 0; i < fSlots.size(); ++i) {
        if (fSlots[i].instance != nullptr && fSlots[i].instance == implementation)
            return static_cast<int>(i);
    }
    return -1;
}

ImplKind HostBoss::SlotKind(int slot) const
{
    const auto& entry = fSlots[static_cast<size_t>(slot)];
    if (entry.record != nullptr)
        return entry.record->kind;
    const auto* record = HostSession::GetObjectModel().FindRecord(fClass->slots[static_cast<size_t>(slot)].implementationId);
    return record != nullptr ? record->kind : ImplKind::kPlain;
}

HostSlotState HostBoss::Snapshot(int index) const
{
    const Slot& slot = fSlots[static_cast<size_t>(index)];
    const ResolvedSlot& resolved = fClass->slots[static_cast<size_t>(index)];
    // A snapshot creates nothing: a slot without an instance answers with its waiting bytes, or
    // with an empty state.
    if (slot.instance == nullptr) {
        auto stored = fStored.find(resolved.interfaceId);
        return stored != fStored.end() ? stored->second : HostSlotState{resolved.implementationId, {}, {}};
    }
    HostMemWriteStream stream;
    if (slot.record->readWrite != nullptr)
        slot.record->readWrite(slot.instance, &stream, slot.record->id);
    return HostSlotState{slot.record->id, stream.TakeBytes(), stream.TakeParts()};
}

void HostBoss::Retire(int index)
{
    Slot& slot = fSlots[static_cast<size_t>(index)];
    if (slot.instance == nullptr)
        return;
    // Otherwise the next query could return the retired instance.
    if (slot.instance == fLastInstance)
        fLastInstance = nullptr;
    if (fRefCount <= 1)
        slot.record->destroy(slot.instance);
    else
        fRetired.push_back(slot);
    slot.instance = nullptr;
}

void HostBoss::Restore(int index, const HostSlotState& stored)
{
    if (fDataBase != nullptr)
        fDataBase->CountChange();
    const ResolvedSlot& resolved = fClass->slots[static_cast<size_t>(index)];
    Slot& slot = fSlots[static_cast<size_t>(index)];
    if (slot.instance != nullptr && slot.record->kind == ImplKind::kSnapshot) {
        HostMemReadStream stream(stored.bytes, &stored.parts);
        slot.record->readWrite(slot.instance, &stream, slot.record->id);
        return;
    }
    Retire(index);
    // Filed under the class's present implementation id, not the one in `stored`, so that the id
    // test in Instantiate passes.
    fStored[resolved.interfaceId] = HostSlotState{resolved.implementationId, stored.bytes, stored.parts};
}

ObjectState HostBoss::SaveState() const
{
    Refresh();
    ObjectState state;
    state.classId = fClass->classId;
    // Waiting bytes go in first and live persistent instances overwrite them, so the newer state
    // wins for an interface present in both.
    state.slots = fStored;
    for (size_t i = 0; i < fSlots.size(); ++i) {
        const Slot& slot = fSlots[i];
        if (slot.instance == nullptr || slot.record->kind != ImplKind::kPersistent)
            continue;
        state.slots[fClass->slots[i].interfaceId] = Snapshot(static_cast<int>(i));
    }
    return state;
}

void HostBoss::LoadState(const ObjectState& state) { LoadState(ObjectState(state)); }

// The retired instances are not saved: their state is dropped and fStored becomes exactly the
// given slots. The class id in `state` is not used.
void HostBoss::LoadState(ObjectState&& state)
{
    if (fDataBase != nullptr)
        fDataBase->CountChange();
    for (size_t i = 0; i < fSlots.size(); ++i)
        Retire(static_cast<int>(i));
    fStored = std::move(state.slots);
}
