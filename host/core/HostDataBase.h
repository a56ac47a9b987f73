#pragma once

// The stand-in host's document database.

#include "HostBoss.h"
#include "HostUndo.h"
#include "IDataBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HostDataBase final : public IDataBase {
public:
    // `undoable`: changes make undo steps (documents do; the session's
    // workspace does not).
    explicit HostDataBase(bool undoable);
    ~HostDataBase() override;
    HostDataBase(const HostDataBase&) = delete;
    HostDataBase& operator=(const HostDataBase&) = delete;

    UID GetRootUID() const override { return fRoot; }
    bool IsValidUID(UID uid) const override { return FindBoss(uid) != nullptr; }
    ClassID GetClass(UID uid) const override;
    IPMUnknown* Instantiate(UID uid, PMIID interfaceId) override;
    UID NewUID(ClassID classId) override;
    bool DeleteUID(UID uid) override;

    void BeginTransaction() override;
    bool EndTransaction() override;
    void AbortTransaction() override;
    bool IsInTransaction() const override { return fTransactionDepth > 0; }

    bool IsModified() const override { return fModified; }
    void SetModified(bool modified) override { fModified = modified; }

    std::string GetSysFile() const override { return fSysFile; }
    std::string GetOriginalSysFile() const override { return fOriginalSysFile; }
    std::vector<UID> GetUIDs() const override;
    void AttachObserver(IDatabaseObserver* observer) override;
    void DetachObserver(IDatabaseObserver* observer) override;

    // Host side.
    void SetRootUID(UID root) { fRoot = root; }
    void SetSysFile(const std::string& path) { fSysFile = path; }
    void SetOriginalSysFile(const std::string& path) { fOriginalSysFile = path; }
    uint32_t GetNextUID() const { return fNextUID; }
    void SetNextUID(uint32_t next) { fNextUID = next; }
    bool IsUndoable() const { return fUndoable; }
    // Counts the changes to the database's objects: each change announced
    // (PreDirty), each object made, deleted or put back, each state
    // restored. What a reader works out from the objects stays true while
    // the count stays.
    uint64_t GetChangeCount() const { return fChangeCount; }
    void CountChange() { ++fChangeCount; }
    HostBoss* FindBoss(UID uid) const;
    const std::vector<IDatabaseObserver*>& GetObservers() const { return fObservers; }
    bool HasObserver(const IDatabaseObserver* observer) const;

    void PreDirty(HostBoss& boss, int slot, bool allowModification);
    // PreDirty of an implementation that records its own change: `record`
    // is called only when the unit open now takes the change.
    void PreDirtyEdit(HostBoss& boss, int slot, const std::function<std::unique_ptr<HostSlotEdit>()>& record);

    // Puts an object back under its UID with a state (undo of a deletion,
    // redo of a creation, loading a file); false for an unknown class.
    bool RestoreObject(UID uid, const ObjectState& state);
    // Removes an object without recording it (undo of a creation).
    void RemoveObject(UID uid);

    std::vector<UndoStep>& GetUndoSteps() { return fSteps; }
    size_t GetUndoPosition() const { return fUndoPosition; }
    void SetUndoPosition(size_t position) { fUndoPosition = position; }
    // A new step (regular) or the unit joined to the last done step (auto).
    void AddUndoStep(UnitChanges unit, const PMString& name, bool joinPrevious);

private:
    // Adds or drops an object in both indexes.
    void Index(UID uid, HostBoss* boss);
    void Unindex(std::map<UID, HostBoss*>::iterator it);

    // In UID order (the order of a saved file); lookups go through the
    // dense index by UID value below, which holds every object of a UID
    // under kDenseLimit (UIDs are handed out one after the other).
    std::map<UID, HostBoss*> fObjects;
    static constexpr uint32_t kDenseLimit = 1u << 20;
    std::vector<HostBoss*> fDense;
    UID fRoot;
    uint32_t fNextUID = 1;
    bool fModified = false;
    uint64_t fChangeCount = 0;
    bool fUndoable;
    int fTransactionDepth = 0;
    std::string fSysFile;
    std::string fOriginalSysFile;
    std::vector<UndoStep> fSteps;
    std::vector<IDatabaseObserver*> fObservers;
    size_t fUndoPosition = 0;  // steps [0, position) are done
};
