#pragma once

// Commands: every undoable change of a document runs as a command (or in a
// transaction), processed by the host. The host snapshots what each
// persistent implementation changes (PreDirty), so undo and redo restore the
// state by themselves; a command's own Undo and Redo run afterwards for
// whatever else it keeps.
//
// A command sequence groups commands into one undo step. When the global
// error code is set at its end, everything it changed is rolled back.

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "PMString.h"
#include "UIDRef.h"

class ICommand : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOMMAND;

    // 0 before it runs, 2 after it has run.
    enum CommandState { kNotDone = 0, kDoingNow = 1, kDone = 2, kUndone = 3 };
    // kAutoUndo: no undo step of its own; its changes join the step before.
    enum Undoability { kRegularUndo = 0, kAutoUndo = 1 };

    virtual CommandState GetCommandState() const = 0;
    virtual void SetCommandState(CommandState state) = 0;
    virtual const UIDList& GetItemList() const = 0;
    virtual void SetItemList(const UIDList& items) = 0;
    virtual Undoability GetUndoability() const = 0;
    virtual void SetUndoability(Undoability undoability) = 0;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;

    // Called by the host only.
    virtual void Do() = 0;
    virtual void DoNotify() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

// The base of commands: keeps the state, item list, name and undoability.
// A command sets the global error code (ErrorUtils) to fail.
class Command : public CPMUnknown<ICommand> {
public:
    explicit Command(IPMUnknown* boss) : CPMUnknown<ICommand>(boss) {}

    CommandState GetCommandState() const override { return fState; }
    void SetCommandState(CommandState state) override { fState = state; }
    const UIDList& GetItemList() const override { return fItems; }
    void SetItemList(const UIDList& items) override { fItems = items; }
    Undoability GetUndoability() const override { return fUndoability; }
    void SetUndoability(Undoability undoability) override { fUndoability = undoability; }
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override { fName = name; }

    void DoNotify() override {}
    void Undo() override {}
    void Redo() override {}

private:
    CommandState fState = kNotDone;
    UIDList fItems;
    Undoability fUndoability = kRegularUndo;
    PMString fName;
};

class ICommandSequence : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOMMANDSEQUENCE;

    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
};

namespace CmdUtils {
// A new command of the class, referenced; null when the class has no
// command interface.
ICommand* CreateCommand(ClassID commandClass);
// Runs the command: nothing runs while the global error code is set. A
// command that fails is rolled back when nothing encloses it. Answers the
// global error code after the command.
ErrorCode ProcessCommand(ICommand* command);
// Same as ProcessCommand.
ErrorCode ExecuteCommand(ICommand* command);
// Opens a sequence, referenced; EndCommandSequence closes and releases it,
// rolling it back when the global error code is set.
ICommandSequence* BeginCommandSequence();
ErrorCode EndCommandSequence(ICommandSequence* sequence);
}  // namespace CmdUtils

namespace ErrorUtils {
ErrorCode PMGetGlobalErrorCode();
// `message` is the text shown for the error (kept until the code is reset).
void PMSetGlobalErrorCode(ErrorCode code, const PMString* message = nullptr, const PMString* detail = nullptr);
PMString PMGetGlobalErrorString();
}  // namespace ErrorUtils
