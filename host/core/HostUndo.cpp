/*
 * Gathers what one outermost command changes in each database and turns it into an undo step, or
 * rolls it back. Begin raises the nesting depth; while it is above zero, changes, created and
 * deleted objects and commands are collected in one UnitChanges per database. The outermost End
 * either runs UndoUnit on the units or completes them, hands them over with AddUndoStep and then
 * sends the lazy notifications. UndoUnit and RedoUnit work on the same record and update it as
 * they go, so they have to be called in turn.
 */
#include "HostUndo.h"

#include "HostDataBase.h"
#include "HostLayoutIDs.h"
#include "IDataBase.h"
#include "HostNotifications.h"

#include <algorithm>

namespace {

// Applies a recorded change and keeps the one that reverses it.
void ApplyEdit(HostBoss& boss, int slot, SlotChange& change)
{
    IPMUnknown* implementation = boss.Instance(slot);
    if (change.edit && implementation != nullptr)
        change.edit = change.edit->Apply(implementation);
}

}  // namespace

// Deleted objects come back first: they return in their state at deletion, and the changes made
// before that still have to be taken off them. Created objects go after the changes, and the
// commands' own Undo runs last, on objects already put back.
void UndoUnit(HostDataBase& dataBase, UnitChanges& unit)
{
    for (auto it = unit.deleted.rbegin(); it != unit.deleted.rend(); ++it)
        dataBase.RestoreObject(it->first, it->second);
    // Backwards matters when a slot has several entries. With 32 recorded edits followed by a
    // snapshot, the snapshot brings back the state after edit 32, then the edits are taken off
    // from 32 down to 1.
    for (auto it = unit.changes.rbegin(); it != unit.changes.rend(); ++it) {
        HostBoss* boss = dataBase.FindBoss(it->uid);
        const int slot = boss != nullptr ? boss->SlotOf(it->interfaceId) : -1;
        // A change whose object or interface is not there is passed over; the rest of the unit
        // still runs.
        if (slot < 0)
            continue;
        if (it->recorded) {
            ApplyEdit(*boss, slot, *it);
            continue;
        }
        if (!it->deleted && !it->after)
            it->after = boss->Snapshot(slot);
        boss->Restore(slot, it->before);
    }
    for (auto it = unit.created.rbegin(); it != unit.created.rend(); ++it)
        dataBase.RemoveObject(it->first);
    for (auto it = unit.commands.rbegin(); it != unit.commands.rend(); ++it) {
        (*it)->Undo();
        (*it)->SetCommandState(ICommand::kUndone);
    }
}

// Created objects return in the final state that End saved. Objects the unit deletes stay until
// the changes have run, and the commands are redone in the order they were added.
void RedoUnit(HostDataBase& dataBase, UnitChanges& unit)
{
    for (const auto& [uid, state] : unit.created)
        dataBase.RestoreObject(uid, state);
    for (auto& change : unit.changes) {
        HostBoss* boss = dataBase.FindBoss(change.uid);
        const int slot = boss != nullptr ? boss->SlotOf(change.interfaceId) : -1;
        // Recorded edits run even on objects removed again below: each run turns the edit round,
        // and the next undo needs the backward one. A snapshot change of such an object has no
        // `after` and is skipped.
        if (slot >= 0 && change.recorded)
            ApplyEdit(*boss, slot, change);
        else if (slot >= 0 && change.after)
            boss->Restore(slot, *change.after);
    }
    for (const auto& item : unit.deleted)
        dataBase.RemoveObject(item.first);
    for (auto& command : unit.commands) {
        command->Redo();
        command->SetCommandState(ICommand::kDone);
    }
}

// Makes the database's unit on first use, so fUnits is in the order the databases were first
// touched. The reference holds only until another database gets a unit or one is erased, since the
// vector may move its elements.
UnitChanges& HostChangeTracker::UnitOf(HostDataBase& dataBase)
{
    for (auto& [owner, unit] : fUnits) {
        if (owner == &dataBase)
            return unit;
    }
    fUnits.emplace_back(&dataBase, UnitChanges());
    return fUnits.back().second;
}

void HostChangeTracker::Begin()
{
    // A nested Begin must leave the flag alone, or it would cancel an abort already asked for by
    // an outer level.
    if (fDepth++ == 0)
        fAborted = false;
}

// Has to run before the change itself, because the snapshot taken here is what undo puts back.
void HostChangeTracker::PreDirty(HostDataBase& dataBase, HostBoss& boss, int slot)
{
    if (fDepth == 0 || boss.SlotKind(slot) == ImplKind::kPlain)
        return;
    UnitChanges& unit = UnitOf(dataBase);
    const UID uid = boss.GetUID();
    const PMIID interfaceId = boss.SlotInterface(slot);
    // An object made in this unit needs no snapshot: undo removes it whole and redo restores its
    // saved state. For other objects `seen` lets only the first call for each interface through.
    if (unit.WasCreated(uid) || !unit.seen.emplace(uid, interfaceId).second)
        return;
    unit.changes.push_back(SlotChange{uid, interfaceId, boss.Snapshot(slot), std::nullopt, false, false, nullptr});
}

bool HostChangeTracker::TakesEdit(HostDataBase& dataBase, HostBoss& boss, int slot)
{
    // Past this many changes of one interface in a unit, its whole state
    // costs less than the changes.
    constexpr int kMostEdits = 32;
    if (fDepth == 0 || boss.SlotKind(slot) == ImplKind::kPlain)
        return false;
    UnitChanges& unit = UnitOf(dataBase);
    const std::pair<UID, PMIID> key{boss.GetUID(), boss.SlotInterface(slot)};
    if (unit.WasCreated(key.first) || unit.seen.count(key) != 0)
        return false;
    // Changes 1 to 32 answer true. Change 33 takes a snapshot through PreDirty, which enters the
    // key in `seen`, so later calls stop at the test above. The edits recorded so far stay in the
    // unit and lead up to that snapshot.
    if (++unit.edits[key] <= kMostEdits)
        return true;
    PreDirty(dataBase, boss, slot);
    return false;
}

void HostChangeTracker::AddEdit(HostDataBase& dataBase, HostBoss& boss, int slot, std::unique_ptr<HostSlotEdit> edit)
{
    if (edit)
        UnitOf(dataBase).changes.push_back(
            SlotChange{boss.GetUID(), boss.SlotInterface(slot), {}, std::nullopt, false, true, std::move(edit)});
}

void HostChangeTracker::Created(HostDataBase& dataBase, UID uid)
{
    if (fDepth == 0)
        return;
    UnitChanges& unit = UnitOf(dataBase);
    // The state is a placeholder that End fills in, as the object may still change before the unit
    // closes.
    unit.created.emplace_back(uid, ObjectState());
    unit.createdSerial[uid] = unit.nextSerial++;
}

void HostChangeTracker::Deleted(HostDataBase& dataBase, UID uid, ObjectState state)
{
    if (fDepth == 0)
        return;
    UnitChanges& unit = UnitOf(dataBase);
    // The serial is dropped but nextSerial is not lowered, so marks handed out earlier stay valid.
    if (unit.createdSerial.erase(uid) != 0) {
        // Made and gone in the same unit: nothing to undo.
        unit.created.erase(std::find_if(unit.created.begin(), unit.created.end(),
                                        [uid](const auto& item) { return item.first == uid; }));
        return;
    }
    unit.deleted.emplace_back(uid, std::move(state));
}

void HostChangeTracker::AddCommand(HostDataBase* dataBase, ICommand* command)
{
    if (fDepth == 0 || command == nullptr)
        return;
    // An edit's changes are all in the unit's snapshots and its undo does
    // nothing of its own: keeping it would only hold its data.
    if (::GetClass(command) == kHostEditCmdBoss)
        return;
    command->AddRef();
    InterfacePtr<ICommand> held(command);
    // A command without an undoable database waits in the loose list until End gives it to the
    // first unit.
    if (dataBase != nullptr && dataBase->IsUndoable())
        UnitOf(*dataBase).commands.push_back(std::move(held));
    else
        fLooseCommands.push_back(std::move(held));
}

// A merged notice keeps its first place in the list, and a new one holds a clone of the data.
// Loose subjects are matched by pointer and referenced until sent, so `loose` must not be null
// when there is no undoable database.
void HostChangeTracker::AddLazy(HostDataBase* dataBase, UID subject, ISubject* loose, PMIID protocol,
                                const LazyNotificationData& data)
{
    if (dataBase != nullptr && dataBase->IsUndoable()) {
        auto& notices = UnitOf(*dataBase).lazy;
        for (auto& notice : notices) {
            if (notice.subject == subject && notice.protocol == protocol) {
                notice.data->Merge(data);
                return;
            }
        }
        notices.push_back({subject, protocol, std::shared_ptr<LazyNotificationData>(data.Clone())});
        return;
    }
    for (auto& notice : fLooseLazy) {
        if (notice.subject.get() == loose && notice.protocol == protocol) {
            notice.data->Merge(data);
            return;
        }
    }
    loose->AddRef();
    fLooseLazy.push_back({InterfacePtr<ISubject>(loose), protocol, std::shared_ptr<LazyNotificationData>(data.Clone())});
}

uint64_t HostChangeTracker::CreationMark(HostDataBase& dataBase)
{
    // The mark is the serial the next object will get: after objects 0, 1 and 2 it is 3, and
    // CreatedSince then answers objects from 3 on.
    return fDepth == 0 ? 0 : UnitOf(dataBase).nextSerial;
}

std::vector<UID> HostChangeTracker::CreatedSince(HostDataBase& dataBase, uint64_t mark)
{
    std::vector<UID> uids;
    if (fDepth == 0)
        return uids;
    // The newest are last: only the objects after the mark are looked at.
    const UnitChanges& unit = UnitOf(dataBase);
    auto it = unit.created.rbegin();
    for (; it != unit.created.rend() && unit.createdSerial.at(it->first) >= mark; ++it)
        uids.push_back(it->first);
    // They were collected newest first; callers get them in creation order.
    std::reverse(uids.begin(), uids.end());
    return uids;
}

// Units point to their database without owning it, so this has to happen before the database is
// destroyed.
void HostChangeTracker::Forget(HostDataBase* dataBase)
{
    std::erase_if(fUnits, [dataBase](const auto& item) { return item.first == dataBase; });
}

bool HostChangeTracker::End(const PMString& name, ICommand::Undoability undoability, bool abort)
{
    if (fDepth == 0)
        return false;
    // An inner end only reports whether the unit is marked aborted; the collected changes stay for
    // the outer levels.
    if (--fDepth > 0)
        return !fAborted;
    if (abort)
        fAborted = true;

    // The lists are emptied before any other code runs, so a unit started from a notification
    // finds a clean tracker. The depth is already 0, so PreDirty ignores changes made while
    // rolling back.
    auto units = std::move(fUnits);
    auto loose = std::move(fLooseCommands);
    auto looseLazy = std::move(fLooseLazy);
    fUnits.clear();
    fLooseCommands.clear();
    fLooseLazy.clear();
    if (fAborted) {
        fAborted = false;
        for (auto it = units.rbegin(); it != units.rend(); ++it) {
            it->second.commands.clear();  // a rolled-back command is not undone on top
            UndoUnit(*it->first, it->second);
        }
        return false;
    }
    std::vector<std::pair<HostDataBase*, std::vector<HostLazyNotice>>> delivered;
    for (auto& [dataBase, unit] : units) {
        // The flag tells UndoUnit not to take an `after` snapshot for something the unit itself
        // removed.
        for (auto& change : unit.changes) {
            HostBoss* boss = dataBase->FindBoss(change.uid);
            change.deleted = boss == nullptr || boss->SlotOf(change.interfaceId) < 0;
        }
        for (auto& [uid, state] : unit.created) {
            if (HostBoss* boss = dataBase->FindBoss(uid))
                state = boss->SaveState();
        }
        // The first unit gets all the loose commands, after its own. With no unit at all they are
        // simply released.
        if (!loose.empty()) {
            for (auto& command : loose)
                unit.commands.push_back(command);
            loose.clear();
        }
        HostAddChangeNotices(*dataBase, unit);
        // Copied before the unit is moved into its step. A unit with nothing to undo makes no
        // step, but its notices are still sent.
        delivered.emplace_back(dataBase, unit.lazy);
        if (!unit.IsEmpty())
            dataBase->AddUndoStep(std::move(unit), name, undoability == ICommand::kAutoUndo);
    }
    // Observers hear of the unit once it is complete (and may start the
    // next one).
    for (const auto& [dataBase, notices] : delivered)
        HostSendLazy(dataBase, notices, LazyNotificationData::kNotUndoRedo);
    HostSendLoose(looseLazy);
    return true;
}
