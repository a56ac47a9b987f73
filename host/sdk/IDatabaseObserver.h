#pragma once

// Observers of a database (IDataBase::AttachObserver): told after an object
// was created and before one is deleted, inside the change that does it.
// Undo and redo put objects back or take them away without telling them.

#include "CPMUnknown.h"
#include "HostClassIDs.h"

class IDataBase;

class IDatabaseObserver : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDATABASEOBSERVER;

    // `flags` and `undoable` describe the deletion (0 and true here).
    virtual void WillDelete(IDataBase* dataBase, UID uid, ClassID classId, int32_t flags, bool undoable) = 0;
    virtual void Created(IDataBase* dataBase, UID uid, ClassID classId) = 0;
};

class CDatabaseObserver : public CPMUnknown<IDatabaseObserver> {
public:
    explicit CDatabaseObserver(IPMUnknown* boss) : CPMUnknown<IDatabaseObserver>(boss) {}

    void WillDelete(IDataBase*, UID, ClassID, int32_t, bool) override {}
    void Created(IDataBase*, UID, ClassID) override {}
};
