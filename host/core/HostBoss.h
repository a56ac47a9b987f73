#pragma once

// A boss object of the stand-in host: an instance of a class, whose
// implementations are created when first queried. A boss in a database
// belongs to it (the database holds one reference); a boss made by
// CreateObject goes when its last reference does.

#include "HostMemStream.h"
#include "HostObjectModel.h"
#include "IPMUnknown.h"
#include "StoredSlot.h"

#include <map>
#include <memory>
#include <vector>

class HostDataBase;

// The persistent state of one interface: its stream bytes and the large
// blocks they refer to (HostMemStream.h).
struct HostSlotState {
    ImplementationID implementationId;
    HostBytes bytes;
    HostParts parts;
};

// An object's class and persistent state, by interface.
struct ObjectState {
    ClassID classId;
    std::map<PMIID, HostSlotState> slots;
};

class HostBoss final : public IPMUnknown {
public:
    HostBoss(std::shared_ptr<const ResolvedClass> resolved, HostDataBase* dataBase, UID uid);
    HostBoss(const HostBoss&) = delete;
    HostBoss& operator=(const HostBoss&) = delete;

    IPMUnknown* QueryInterface(PMIID interfaceId) const override;
    void AddRef() const override;
    void Release() const override;

    ClassID GetClass() const { return fClass->classId; }
    HostDataBase* GetDataBase() const { return fDataBase; }
    UID GetUID() const { return fUID; }
    int32_t GetRefCount() const { return fRefCount; }
    // The database is done with the object (closed, or the UID deleted).
    void Detach();

    // The slot whose instance is `implementation`, -1 when none.
    int SlotOfInstance(const IPMUnknown* implementation) const;
    PMIID SlotInterface(int slot) const { return fClass->slots[static_cast<size_t>(slot)].interfaceId; }
    ImplKind SlotKind(int slot) const;
    // The slot of an interface, -1 when the class lacks it.
    int SlotOf(PMIID interfaceId) const;

    // The stream bytes (and blocks) of a slot.
    HostSlotState Snapshot(int slot) const;
    // The slot's implementation, made (from its stored state) when it is
    // not yet; the boss keeps the reference.
    IPMUnknown* Instance(int slot) const { return Instantiate(slot); }
    // Puts saved stream bytes back. A persistent slot gets a fresh instance
    // read from the bytes, so that it holds exactly the saved state; a
    // snapshot slot reads them into its existing instance.
    void Restore(int slot, const HostSlotState& stored);

    // The persistent state: instantiated slots through their stream, the
    // others as they were loaded (data of interfaces the class lacks today
    // included, so that nothing read from a file is lost).
    ObjectState SaveState() const;
    // Replaces every instance by the state (read lazily on first query).
    void LoadState(const ObjectState& state);
    void LoadState(ObjectState&& state);

    // Destroys every instance (before the plug-ins' files go).
    void DestroyInstances();

private:
    ~HostBoss() override;

    struct Slot {
        IPMUnknown* instance = nullptr;
        const ImplementationRecord* record = nullptr;
    };

    IPMUnknown* Instantiate(int slot) const;
    // Takes up interfaces registered for the class since the object was
    // made (the session's objects exist before the plug-ins load).
    void Refresh() const;
    // Drops an instance: destroyed at once when only the database refers to
    // the object, else kept until the object goes (a caller may still hold
    // it).
    void Retire(int slot);

    mutable std::shared_ptr<const ResolvedClass> fClass;
    mutable uint32_t fGeneration;
    HostDataBase* fDataBase;
    UID fUID;
    mutable int32_t fRefCount = 0;
    mutable std::vector<Slot> fSlots;
    mutable std::map<PMIID, HostSlotState> fStored;
    mutable std::vector<Slot> fRetired;
    // The interface asked for last and its instance (an object is mostly
    // asked for one interface over and over); null when none is kept.
    mutable PMIID fLastInterface{};
    mutable IPMUnknown* fLastInstance = nullptr;
};

// The boss behind an interface of the stand-in host, null for any other.
HostBoss* HostBossOf(const IPMUnknown* object);
