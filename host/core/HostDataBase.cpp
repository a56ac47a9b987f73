/*
 * Keeps reference-counted objects by UID and passes their changes to the session's change tracker
 * when the database is undoable. NewUID and DeleteUID record the change and tell the observers,
 * while RestoreObject and RemoveObject call neither, so undo and loading can use them without
 * making new records. Both pairs go through Index and Unindex, which keep the ordered map and the
 * dense vector in step.
 */
#include "HostDataBase.h"

#include "HostNotifications.h"
#include "HostSession.h"

#include <algorithm>

HostDataBase::HostDataBase(bool undoable) : fUndoable(undoable) {}

HostDataBase::~HostDataBase()
{
    HostSession::GetChangeTracker().Forget(this);
    for (auto& [uid, boss] : fObjects) {
        // Release gives back the one reference taken in NewUID or RestoreObject. Others may still
        // hold the boss, so it is detached first.
        boss->Detach();
        boss->Release();
    }
}

ClassID HostDataBase::GetClass(UID uid) const
{
    HostBoss* boss = FindBoss(uid);
    return boss != nullptr ? boss->GetClass() : kInvalidClass;
}

HostBoss* HostDataBase::FindBoss(UID uid) const
{
    // Below the limit the vector alone answers: a UID past its end or in a gap has no object.
    if (uid.Get() < kDenseLimit)
        return uid.Get() < fDense.size() ? fDense[uid.Get()] : nullptr;
    auto it = fObjects.find(uid);
    return it == fObjects.end() ? nullptr : it->second;
}

void HostDataBase::Index(UID uid, HostBoss* boss)
{
    CountChange();
    // emplace keeps an entry that is already there, so the UID must be free, or the map and the
    // vector would name different objects.
    fObjects.emplace(uid, boss);
    if (uid.Get() >= kDenseLimit)
        return;
    // Growth doubles at least, up to the limit: with 8 entries, UID 8 gives 16 and UID 100 gives
    // 101.
    if (uid.Get() >= fDense.size())
        fDense.resize(std::min<size_t>(kDenseLimit, std::max<size_t>(uid.Get() + 1, fDense.size() * 2)), nullptr);
    fDense[uid.Get()] = boss;
}

void HostDataBase::Unindex(std::map<UID, HostBoss*>::iterator it)
{
    CountChange();
    // Done before the erase, which makes the iterator invalid.
    if (it->first.Get() < fDense.size())
        fDense[it->first.Get()] = nullptr;
    fObjects.erase(it);
}

IPMUnknown* HostDataBase::Instantiate(UID uid, PMIID interfaceId)
{
    HostBoss* boss = FindBoss(uid);
    return boss != nullptr ? boss->QueryInterface(interfaceId) : nullptr;
}

UID HostDataBase::NewUID(ClassID classId)
{
    // A class that does not resolve uses up no UID, and the counter stops at UINT32_MAX instead of
    // wrapping to 0.
    auto resolved = HostSession::GetObjectModel().Resolve(classId);
    if (!resolved || fNextUID == UINT32_MAX)
        return kInvalidUID;
    const UID uid(fNextUID++);
    auto* boss = new HostBoss(std::move(resolved), this, uid);
    boss->AddRef();
    Index(uid, boss);
    fModified = true;
    if (fUndoable)
        HostSession::GetChangeTracker().Created(*this, uid);
    HostObjectCreated(*this, uid);
    return uid;
}

bool HostDataBase::DeleteUID(UID uid)
{
    auto it = fObjects.find(uid);
    if (it == fObjects.end() || uid == fRoot)
        return false;
    HostObjectDeleting(*this, uid);
    it = fObjects.find(uid);  // an observer may have changed the database
    if (it == fObjects.end())
        return false;
    HostBoss* boss = it->second;
    if (fUndoable)
        HostSession::GetChangeTracker().Deleted(*this, uid, boss->SaveState());
    Unindex(it);
    boss->Detach();
    boss->Release();
    fModified = true;
    return true;
}

void HostDataBase::BeginTransaction()
{
    ++fTransactionDepth;
    HostSession::GetChangeTracker().Begin();
}

bool HostDataBase::EndTransaction()
{
    if (fTransactionDepth == 0)
        return false;
    --fTransactionDepth;
    return HostSession::GetChangeTracker().End(PMString(), ICommand::kRegularUndo);
}

void HostDataBase::AbortTransaction()
{
    if (fTransactionDepth == 0)
        return;
    // The abort ends through EndTransaction, so the depth and the tracker's Begin and End stay
    // paired; one call closes one level.
    HostSession::GetChangeTracker().MarkAborted();
    EndTransaction();
}

std::vector<UID> HostDataBase::GetUIDs() const
{
    std::vector<UID> uids;
    uids.reserve(fObjects.size());
    for (const auto& item : fObjects)
        uids.push_back(item.first);
    return uids;
}

void HostDataBase::AttachObserver(IDatabaseObserver* observer)
{
    if (observer != nullptr && !HasObserver(observer))
        fObservers.push_back(observer);
}

void HostDataBase::DetachObserver(IDatabaseObserver* observer) { std::erase(fObservers, observer); }

bool HostDataBase::HasObserver(const IDatabaseObserver* observer) const
{
    return std::find(fObservers.begin(), fObservers.end(), observer) != fObservers.end();
}

void HostDataBase::PreDirty(HostBoss& boss, int slot, bool allowModification)
{
    CountChange();
    if (allowModification)
        fModified = true;
    if (fUndoable)
        HostSession::GetChangeTracker().PreDirty(*this, boss, slot);
}

void HostDataBase::PreDirtyEdit(HostBoss& boss, int slot,
                                const std::function<std::unique_ptr<HostSlotEdit>()>& record)
{
    CountChange();
    fModified = true;
    if (!fUndoable)
        return;
    HostChangeTracker& tracker = HostSession::GetChangeTracker();
    if (tracker.TakesEdit(*this, boss, slot))
        tracker.AddEdit(*this, boss, slot, record());
}

bool HostDataBase::RestoreObject(UID uid, const ObjectState& state)
{
    // Resolved before the removal, so an unknown class leaves the object now under this UID in
    // place.
    auto resolved = HostSession::GetObjectModel().Resolve(state.classId);
    if (!resolved)
        return false;
    RemoveObject(uid);
    auto* boss = new HostBoss(std::move(resolved), this, uid);
    boss->AddRef();
    boss->LoadState(state);
    Index(uid, boss);
    // Keeps NewUID from handing out this UID again: UID 7 with the counter at 5 moves it to 8.
    if (uid.Get() >= fNextUID)
        fNextUID = uid.Get() + 1;
    return true;
}

void HostDataBase::RemoveObject(UID uid)
{
    auto it = fObjects.find(uid);
    if (it == fObjects.end())
        return;
    HostBoss* boss = it->second;
    Unindex(it);
    boss->Detach();
    boss->Release();
}

void HostDataBase::AddUndoStep(UnitChanges unit, const PMString& name, bool joinPrevious)
{
    // New changes end what could be redone.
    fSteps.resize(fUndoPosition);
    if (joinPrevious) {
        if (fSteps.empty())
            return;  // nothing to join: the changes cannot be undone
        // After the resize the last step is the last one done, so the position already equals the
        // size and stays.
        fSteps.back().units.push_back(std::move(unit));
        return;
    }
    fSteps.push_back(UndoStep{name, {}});
    fSteps.back().units.push_back(std::move(unit));
    // With five steps and position 3, the resize drops two and the new step makes both size and
    // position 4.
    fUndoPosition = fSteps.size();
}
