#pragma once

// A document's database: its objects by UID, each an instance of a boss
// class, and the persistent state of their implementations.
//
// Changes are made between BeginTransaction and EndTransaction (or inside a
// command, which opens a transaction of its own). Every change a persistent
// implementation announces with PreDirty inside the outermost transaction or
// command becomes one undo step; AbortTransaction rolls the outermost one
// back instead.

#include "IPMUnknown.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class IDatabaseObserver;

class IDataBase {
public:
    // The document object.
    virtual UID GetRootUID() const = 0;
    virtual bool IsValidUID(UID uid) const = 0;
    // The boss class of the object, kInvalidClass when there is none.
    virtual ClassID GetClass(UID uid) const = 0;
    // The interface of the object, referenced; null when the object or its
    // class lacks it.
    virtual IPMUnknown* Instantiate(UID uid, PMIID interfaceId) = 0;
    // A new object of the class; kInvalidUID when the class is unknown.
    virtual UID NewUID(ClassID classId) = 0;
    // Removes the object (undoable inside a transaction).
    virtual bool DeleteUID(UID uid) = 0;

    virtual void BeginTransaction() = 0;
    // False when the transaction was rolled back (an abort inside it).
    virtual bool EndTransaction() = 0;
    virtual void AbortTransaction() = 0;
    virtual bool IsInTransaction() const = 0;

    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;

    // The file the database was last saved to or opened from (empty for a
    // document never saved), and the file it was opened from.
    virtual std::string GetSysFile() const = 0;
    virtual std::string GetOriginalSysFile() const = 0;

    // Every UID of the database, ascending.
    virtual std::vector<UID> GetUIDs() const = 0;

    // Observers told of objects created and deleted (IDatabaseObserver.h),
    // in the order they were attached; attaching twice changes nothing.
    virtual void AttachObserver(IDatabaseObserver* observer) = 0;
    virtual void DetachObserver(IDatabaseObserver* observer) = 0;

protected:
    virtual ~IDataBase() = default;
};

// The database, UID and class of the boss behind an interface (null,
// kInvalidUID and kInvalidClass for objects outside any database).
IDataBase* GetDataBase(const IPMUnknown* object);
UID GetUID(const IPMUnknown* object);
UIDRef GetUIDRef(const IPMUnknown* object);
ClassID GetClass(const IPMUnknown* object);
