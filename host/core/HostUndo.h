#pragma once

// What undo keeps: the changes of one outermost command, command sequence or
// transaction in one database (a unit), and the undo steps of a database.
//
// A unit records, for every interface that announced a change (PreDirty),
// its stream bytes before the first change and, when the unit is undone,
// after the last; the objects it created (with their final state) and the objects
// it deleted (with their state when deleted); and the commands it ran.
//
// An implementation whose state is large and whose changes are small (a
// story's text) records each change itself instead (HostSlotEdit): undo
// then costs what the change touched, not what the object holds.

#include "HostBoss.h"
#include "ICommand.h"
#include "ISubject.h"
#include "InterfacePtr.h"
#include "PMString.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class HostDataBase;

// A change an implementation recorded of itself. Applying it to the
// implementation puts the change back, and answers the change that puts it
// forward again.
class HostSlotEdit {
public:
    virtual ~HostSlotEdit() = default;
    virtual std::unique_ptr<HostSlotEdit> Apply(IPMUnknown* implementation) = 0;
};

struct SlotChange {
    UID uid;
    PMIID interfaceId;
    HostSlotState before;
    // Taken when the unit is first undone: the state then is the one the
    // unit left (the steps after it are undone first), and most units are
    // never undone.
    std::optional<HostSlotState> after;
    bool deleted = false;  // the object went in the unit
    // A recorded change (`before` and `after` are then unused): `edit`
    // undoes it, and after an undo redoes it; none when it could not be
    // applied the last time (the change is then left alone).
    bool recorded = false;
    std::shared_ptr<HostSlotEdit> edit;
};

// A lazy notification of the subject of an object in the unit's database;
// kept with the undo step so that undo and redo send it again.
struct HostLazyNotice {
    UID subject;
    PMIID protocol;
    std::shared_ptr<LazyNotificationData> data;
};

// A lazy notification of an object outside the documents (the session's).
struct HostLooseNotice {
    InterfacePtr<ISubject> subject;
    PMIID protocol;
    std::shared_ptr<LazyNotificationData> data;
};

struct UnitChanges {
    std::vector<SlotChange> changes;
    std::set<std::pair<UID, PMIID>> seen;
    // How many changes of each interface were recorded (HostSlotEdit).
    std::map<std::pair<UID, PMIID>, int> edits;
    std::vector<std::pair<UID, ObjectState>> created;
    std::vector<std::pair<UID, ObjectState>> deleted;
    std::vector<InterfacePtr<ICommand>> commands;
    std::vector<HostLazyNotice> lazy;
    // The serial number of each object in `created` (they are in that order);
    // numbers are never used twice in a unit.
    std::map<UID, uint64_t> createdSerial;
    uint64_t nextSerial = 0;

    // Nothing to undo (lazy notifications alone make no step).
    bool IsEmpty() const { return changes.empty() && created.empty() && deleted.empty() && commands.empty(); }
    bool WasCreated(UID uid) const { return createdSerial.count(uid) != 0; }
};

struct UndoStep {
    PMString name;
    // Applied in order; undone in reverse (later units are commands that
    // joined the step).
    std::vector<UnitChanges> units;
};

// Puts the database back to before the unit / forward to after it.
void UndoUnit(HostDataBase& dataBase, UnitChanges& unit);
void RedoUnit(HostDataBase& dataBase, UnitChanges& unit);

// Before an implementation that records its own changes changes: marks
// the document modified and, when the unit open now takes the change, adds
// the one `record` makes (what `record` captures is the state before).
void HostPreDirtyEdit(const IPMUnknown* boss, const IPMUnknown* implementation,
                      const std::function<std::unique_ptr<HostSlotEdit>()>& record);

// The session-wide tracker of the unit in progress. Units nest: only the
// outermost one makes undo steps.
class HostChangeTracker {
public:
    bool IsOpen() const { return fDepth > 0; }
    void Begin();
    // Records the first change of an interface in the unit.
    void PreDirty(HostDataBase& dataBase, HostBoss& boss, int slot);
    // Whether the unit open now takes a recorded change of the slot: not
    // when no unit is open, nor for an object the unit made, nor when it
    // keeps the slot's whole state. A unit that changes the slot many times
    // (an import) keeps its whole state from then on instead, taken now.
    bool TakesEdit(HostDataBase& dataBase, HostBoss& boss, int slot);
    // Records a change of the slot (TakesEdit answered true).
    void AddEdit(HostDataBase& dataBase, HostBoss& boss, int slot, std::unique_ptr<HostSlotEdit> edit);
    void Created(HostDataBase& dataBase, UID uid);
    void Deleted(HostDataBase& dataBase, UID uid, ObjectState state);
    void AddCommand(HostDataBase* dataBase, ICommand* command);
    // A lazy notification for the end of the unit, merged into one of the
    // same subject and protocol. `dataBase` null (or not undoable): the
    // subject is `loose`.
    void AddLazy(HostDataBase* dataBase, UID subject, ISubject* loose, PMIID protocol,
                 const LazyNotificationData& data);
    // A mark of the objects the unit has created in the database so far,
    // and the objects it created after a mark (and did not delete again).
    uint64_t CreationMark(HostDataBase& dataBase);
    std::vector<UID> CreatedSince(HostDataBase& dataBase, uint64_t mark);
    void MarkAborted() { fAborted = true; }
    bool IsAborted() const { return fAborted; }
    // Ends one level; the outermost end rolls the unit back when it was
    // aborted (or `abort` asks so), otherwise hands each database its step.
    // Answers false when the unit was rolled back.
    bool End(const PMString& name, ICommand::Undoability undoability, bool abort = false);
    int Depth() const { return fDepth; }
    // A database that closes drops its part of the unit.
    void Forget(HostDataBase* dataBase);

private:
    int fDepth = 0;
    bool fAborted = false;
    std::vector<std::pair<HostDataBase*, UnitChanges>> fUnits;
    std::vector<InterfacePtr<ICommand>> fLooseCommands;  // commands that touched no database yet
    std::vector<HostLooseNotice> fLooseLazy;

    UnitChanges& UnitOf(HostDataBase& dataBase);
};
