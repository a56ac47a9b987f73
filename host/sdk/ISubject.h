#pragma once

// Notifications. Host objects carry a subject (ISubject, interface 281);
// observers (IObserver, interface 282, or another id their boss gives them)
// attach to it by protocol: the interface id whose changes they follow.
//
// A regular notification (Change) reaches the observers at once, through
// Update. A lazy notification (ModelChange with data) is collected while a
// command, command sequence or transaction runs, one per subject and
// protocol (later data merged into the first), and delivered through
// LazyUpdate once the outermost one has ended, or at once when none runs. A
// rolled-back change sends none. Undo and redo of the step send the step's
// lazy notifications again, their data marked as undo or redo.
//
// An observer that is not enabled (SetEnabled(false)) receives nothing: not
// then, not later. Observers are not referenced by the subject: an observer
// detaches before it goes.

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "UIDRef.h"

#include <vector>

class ISubject;

// What a lazy notification carries: the objects added, deleted and changed,
// and whether it is sent again by undo or redo. Copied by the host; a
// plug-in's own kind of data overrides Clone (and Merge when it keeps more).
class LazyNotificationData {
public:
    enum UndoRedo { kNotUndoRedo = 0, kUndo = 1, kRedo = 2 };

    LazyNotificationData() = default;
    LazyNotificationData(const LazyNotificationData&) = default;
    LazyNotificationData& operator=(const LazyNotificationData&) = default;
    virtual ~LazyNotificationData() = default;

    virtual LazyNotificationData* Clone() const { return new LazyNotificationData(*this); }
    // The copy the host sends (the first time, and again on undo or redo of
    // the step that recorded it).
    virtual LazyNotificationData* CloneFor(UndoRedo undoRedo) const
    {
        LazyNotificationData* copy = Clone();
        copy->SetUndoRedo(undoRedo);
        return copy;
    }
    // Takes up a later notification of the same subject and protocol.
    virtual void Merge(const LazyNotificationData& later)
    {
        for (UID uid : later.fAdded)
            ItemAdded(uid);
        for (UID uid : later.fDeleted)
            ItemDeleted(uid);
        for (UID uid : later.fChanged)
            ItemChanged(uid);
    }

    void ItemAdded(UID uid) { Add(fAdded, uid); }
    void ItemDeleted(UID uid) { Add(fDeleted, uid); }
    void ItemChanged(UID uid) { Add(fChanged, uid); }
    const std::vector<UID>& GetAdded() const { return fAdded; }
    const std::vector<UID>& GetDeleted() const { return fDeleted; }
    const std::vector<UID>& GetChanged() const { return fChanged; }

    UndoRedo GetUndoRedo() const { return fUndoRedo; }
    bool IsUndoRedo() const { return fUndoRedo != kNotUndoRedo; }
    // Host side.
    void SetUndoRedo(UndoRedo undoRedo) { fUndoRedo = undoRedo; }

private:
    static void Add(std::vector<UID>& list, UID uid)
    {
        for (UID known : list) {
            if (known == uid)
                return;
        }
        list.push_back(uid);
    }

    std::vector<UID> fAdded;
    std::vector<UID> fDeleted;
    std::vector<UID> fChanged;
    UndoRedo fUndoRedo = kNotUndoRedo;
};

class IObserver : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IOBSERVER;

    // A regular notification: `theChange` is what changed (for commands,
    // the command's class) and `changedBy` the object that changed it (for
    // commands, the ICommand; its state is 0 before it runs, 2 after).
    virtual void Update(ClassID theChange, ISubject* subject, PMIID protocol, void* changedBy) = 0;
    virtual void AutoAttach() = 0;
    virtual void AutoDetach() = 0;
    // The interface id under which the observer is on its boss.
    virtual void SetAttachIID(PMIID interfaceId) = 0;
    virtual PMIID GetAttachIID() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // A lazy notification (data may be null).
    virtual void LazyUpdate(ISubject* subject, PMIID protocol, const LazyNotificationData* data) = 0;
};

// The base of observers: enabled, attached under the id it is given.
class CObserver : public CPMUnknown<IObserver> {
public:
    explicit CObserver(IPMUnknown* boss, PMIID attachIID = IID_IOBSERVER)
        : CPMUnknown<IObserver>(boss), fAttachIID(attachIID)
    {
    }

    void Update(ClassID, ISubject*, PMIID, void*) override {}
    void AutoAttach() override {}
    void AutoDetach() override {}
    void SetAttachIID(PMIID interfaceId) override { fAttachIID = interfaceId; }
    PMIID GetAttachIID() const override { return fAttachIID; }
    void SetEnabled(bool enabled) override { fEnabled = enabled; }
    bool IsEnabled() const override { return fEnabled; }
    void LazyUpdate(ISubject*, PMIID, const LazyNotificationData*) override {}

private:
    PMIID fAttachIID;
    bool fEnabled = true;
};

class ISubject : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISUBJECT;

    // Regular: Update only. Lazy: LazyUpdate only. Both: both.
    enum AttachmentType { kRegularAttachment = 0, kLazyAttachment = 1, kBothAttachments = 2 };

    // An observer is attached once per protocol, observer id and type; a
    // second attachment of the same changes nothing.
    virtual void AttachObserver(IObserver* observer, PMIID protocol, PMIID observerIID = IID_IOBSERVER,
                                AttachmentType type = kRegularAttachment) = 0;
    virtual void DetachObserver(IObserver* observer, PMIID protocol, PMIID observerIID = IID_IOBSERVER,
                                AttachmentType type = kRegularAttachment) = 0;
    virtual bool IsAttached(IObserver* observer, PMIID protocol, PMIID observerIID = IID_IOBSERVER,
                            AttachmentType type = kRegularAttachment) const = 0;

    // A regular notification to the observers of the protocol, in the order
    // they attached.
    virtual void Change(ClassID theChange, PMIID protocol, void* changedBy = nullptr) = 0;
    // A regular notification now and, with data, a lazy one (the data are
    // copied) after the outermost command.
    virtual void ModelChange(ClassID theChange, PMIID protocol, void* changedBy = nullptr,
                             const LazyNotificationData* data = nullptr) = 0;
};
