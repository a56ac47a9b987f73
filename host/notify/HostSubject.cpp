// Subjects, lazy notifications and the notifications of commands.

#include "HostDataBase.h"
#include "HostLayoutIDs.h"
#include "HostNotifications.h"
#include "HostSession.h"
#include "HostSessionImpl.h"
#include "IDatabaseObserver.h"

#include <algorithm>
#include <typeinfo>

// ---- Subjects ----

void HostSubject::AttachObserver(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type)
{
    // All four values identify an attachment, so repeating the same call adds nothing. An observer
    // attached once as kRegularAttachment and once as kBothAttachments has two entries, though,
    // and hears each regular change twice.
    if (observer != nullptr && !IsAttached(observer, protocol, observerIID, type))
        fAttachments.push_back({observer, protocol, observerIID, type});
}

void HostSubject::DetachObserver(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type)
{
    // The type is part of the match: detaching as kRegularAttachment leaves an entry made as
    // kBothAttachments in place.
    std::erase(fAttachments, Attachment{observer, protocol, observerIID, type});
}

bool HostSubject::IsAttached(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type) const
{
    return StillAttached({observer, protocol, observerIID, type});
}

bool HostSubject::StillAttached(const Attachment& attachment) const
{
    return std::find(fAttachments.begin(), fAttachments.end(), attachment) != fAttachments.end();
}

// Returns a copy in order of attachment, so Change and SendLazy can walk it while observers alter
// fAttachments.
std::vector<HostSubject::Attachment> HostSubject::Listeners(PMIID protocol, bool lazy) const
{
    std::vector<Attachment> listeners;
    for (const auto& attachment : fAttachments) {
        const bool wanted = attachment.type == kBothAttachments
                            || attachment.type == (lazy ? kLazyAttachment : kRegularAttachment);
        if (attachment.protocol == protocol && wanted)
            listeners.push_back(attachment);
    }
    return listeners;
}

void HostSubject::Change(ClassID theChange, PMIID protocol, void* changedBy)
{
    // An observer may detach others (or itself) while being told.
    for (const auto& listener : Listeners(protocol, false)) {
        // The attachment is looked up by value before its observer is touched, because a detached
        // observer may already be destroyed. One attached during the round is not in the copy and
        // first hears the next change.
        if (StillAttached(listener) && listener.observer->IsEnabled())
            listener.observer->Update(theChange, this, protocol, changedBy);
    }
}

void HostSubject::SendLazy(PMIID protocol, const LazyNotificationData& data)
{
    for (const auto& listener : Listeners(protocol, true)) {
        if (StillAttached(listener) && listener.observer->IsEnabled())
            listener.observer->LazyUpdate(this, protocol, &data);
    }
}

// Regular observers are told at once, within the call. Lazy ones are told at once only when no
// unit is open; otherwise the notice goes to the change tracker.
void HostSubject::ModelChange(ClassID theChange, PMIID protocol, void* changedBy, const LazyNotificationData* data)
{
    Change(theChange, protocol, changedBy);
    // Without data there is nothing to hand to LazyUpdate, so lazy observers hear nothing of this
    // change.
    if (data == nullptr)
        return;
    HostChangeTracker& tracker = HostSession::GetChangeTracker();
    if (!tracker.IsOpen()) {
        SendLazy(protocol, *data);
        return;
    }
    // A subject outside a host boss is recorded with a null database and kInvalidUID, which leaves
    // the subject pointer as its only identification.
    HostBoss* boss = HostBossOf(this);
    tracker.AddLazy(boss != nullptr ? boss->GetDataBase() : nullptr, boss != nullptr ? boss->GetUID() : kInvalidUID,
                    this, protocol, *data);
}

// ---- Lazy notifications of units, undo and redo ----

namespace {

HostSubject* SubjectOf(HostBoss* boss)
{
    if (boss == nullptr || boss->SlotOf(IID_ISUBJECT) < 0)
        return nullptr;
    // The InterfacePtr gives its reference back on return, so callers get a borrowed pointer that
    // they must not release or keep beyond the boss.
    InterfacePtr<ISubject> subject(static_cast<ISubject*>(boss->QueryInterface(IID_ISUBJECT)));
    // (The class is final: comparing the type costs less than a cast that
    // searches the hierarchy, and every command asks.)
    if (!subject || typeid(*subject) != typeid(HostSubject))
        return nullptr;
    return static_cast<HostSubject*>(subject.get());  // the boss keeps it
}

// Asks the class rather than an object, so it also answers for objects that are already deleted.
bool HasHierarchy(ClassID classId)
{
    auto resolved = HostSession::GetObjectModel().Resolve(classId);
    return resolved && resolved->SlotOf(IID_IHIERARCHY) >= 0;
}

bool IsOpenDocument(const HostDataBase* dataBase)
{
    HostSession* session = HostSession::Current();
    return session != nullptr && dataBase != nullptr && session->GetImpl().FindDocument(dataBase) != nullptr;
}

// Keeps one notice per subject and protocol in the unit: later data is folded into the first
// notice, which keeps its place in the order.
void Merge(UnitChanges& unit, UID subject, PMIID protocol, const LazyNotificationData& data)
{
    for (auto& notice : unit.lazy) {
        if (notice.subject == subject && notice.protocol == protocol) {
            notice.data->Merge(data);
            return;
        }
    }
    // The unit needs a clone of its own, since callers pass data that lives on their stack.
    unit.lazy.push_back({subject, protocol, std::shared_ptr<LazyNotificationData>(data.Clone())});
}

}  // namespace

void HostAddChangeNotices(HostDataBase& dataBase, UnitChanges& unit)
{
    LazyNotificationData hierarchy;
    for (const auto& [uid, state] : unit.created) {
        // An object created and deleted again within the unit has no boss by now and is not
        // announced as added.
        if (dataBase.FindBoss(uid) != nullptr && HasHierarchy(dataBase.GetClass(uid)))
            hierarchy.ItemAdded(uid);
    }
    for (const auto& [uid, state] : unit.deleted) {
        // The class comes from the saved state because the database no longer holds the object.
        if (HasHierarchy(state.classId))
            hierarchy.ItemDeleted(uid);
    }
    for (const auto& change : unit.changes) {
        // Created and deleted objects are covered by the hierarchy notice, and an object without a
        // subject has nobody to tell.
        if (change.deleted || unit.WasCreated(change.uid) || SubjectOf(dataBase.FindBoss(change.uid)) == nullptr)
            continue;
        LazyNotificationData changed;
        changed.ItemChanged(change.uid);
        // The changed interface serves as the protocol: if item 12 changed in two interfaces, its
        // subject gets two notices, each naming item 12.
        Merge(unit, change.uid, change.interfaceId, changed);
    }
    // The whole unit yields one hierarchy notice on the root: two items added and one deleted
    // arrive together.
    if (!hierarchy.GetAdded().empty() || !hierarchy.GetDeleted().empty())
        Merge(unit, dataBase.GetRootUID(), kDocHierarchyProtocol, hierarchy);
}

void HostSendLazy(HostDataBase* dataBase, const std::vector<HostLazyNotice>& notices,
                  LazyNotificationData::UndoRedo undoRedo)
{
    for (const auto& notice : notices) {
        // An observer may close the document while being told.
        if (!IsOpenDocument(dataBase))
            return;
        // The subject is looked up by UID for each notice, since the object may be gone after an
        // undo or an earlier observer's work.
        HostSubject* subject = SubjectOf(dataBase->FindBoss(notice.subject));
        if (subject == nullptr)
            continue;
        // The data is copied for the direction (undo or redo) and the stored notice stays
        // unchanged; a null copy means nothing is sent.
        std::unique_ptr<LazyNotificationData> data(notice.data->CloneFor(undoRedo));
        if (data)
            subject->SendLazy(notice.protocol, *data);
    }
}

void HostSendLoose(const std::vector<HostLooseNotice>& notices)
{
    for (const auto& notice : notices) {
        if (auto* subject = dynamic_cast<HostSubject*>(notice.subject.get()))
            subject->SendLazy(notice.protocol, *notice.data);
    }
}

// ---- Commands ----

void HostNotifyCommand(HostDataBase* document, ICommand* command)
{
    if (document == nullptr || command == nullptr)
        return;
    if (HostSubject* subject = SubjectOf(document->FindBoss(document->GetRootUID())))
        subject->Change(GetClass(command), kCommandProtocol, command);
}

void HostNotifyNewPageItems(HostDataBase* document, const std::vector<UID>& created)
{
    if (document == nullptr || created.empty())
        return;
    UIDList items(document);
    for (UID uid : created) {
        if (document->FindBoss(uid) != nullptr && HasHierarchy(document->GetClass(uid)))
            items.Append(uid);
    }
    HostSubject* subject = SubjectOf(document->FindBoss(document->GetRootUID()));
    // Checked before the command is made, so no command is created when there is no item to report
    // or no subject to report it.
    if (items.IsEmpty() || subject == nullptr)
        return;
    InterfacePtr<ICommand> notice(CmdUtils::CreateCommand(kNewPageItemCmdBoss));
    if (!notice)
        return;
    notice->SetItemList(items);
    // The command is never processed here; it only carries the item list, so its state is set by
    // hand.
    notice->SetCommandState(ICommand::kDone);
    subject->Change(kNewPageItemCmdBoss, kDocHierarchyProtocol, notice.get());
}

// ---- Objects made and deleted ----

namespace {

bool IsStory(HostDataBase& dataBase, UID uid)
{
    HostBoss* boss = dataBase.FindBoss(uid);
    return boss != nullptr && boss->SlotOf(IID_ITEXTMODEL) >= 0;
}

}  // namespace

void HostObjectCreated(HostDataBase& dataBase, UID uid)
{
    const ClassID classId = dataBase.GetClass(uid);
    // A copy: an observer may detach itself or others while being told.
    const std::vector<IDatabaseObserver*> observers = dataBase.GetObservers();
    for (IDatabaseObserver* observer : observers) {
        // Checked before each call, as an observer detached by an earlier one must not be called
        // through the copied pointer.
        if (dataBase.HasObserver(observer))
            observer->Created(&dataBase, uid, classId);
    }
    // The signal follows the observers and is limited to open documents; the story is looked up
    // afresh in case an observer removed it.
    if (IsOpenDocument(&dataBase) && IsStory(dataBase, uid)) {
        HostSignal signal{kNewStorySignal, UIDRef(&dataBase, dataBase.GetRootUID()), dataBase.GetSysFile(),
                          UIDRef(&dataBase, uid), UIDList()};
        HostFireSignal(signal);
    }
}

void HostObjectDeleting(HostDataBase& dataBase, UID uid)
{
    // Must run while the object still exists: its class here and the story test below are both
    // read from the database.
    const ClassID classId = dataBase.GetClass(uid);
    // A copy: an observer may detach itself or others while being told.
    const std::vector<IDatabaseObserver*> observers = dataBase.GetObservers();
    for (IDatabaseObserver* observer : observers) {
        if (dataBase.HasObserver(observer))
            observer->WillDelete(&dataBase, uid, classId, 0, true);
    }
    if (IsOpenDocument(&dataBase) && IsStory(dataBase, uid)) {
        UIDList stories(&dataBase);
        stories.Append(uid);
        // A deletion passes its story in the list and leaves the single reference null, the
        // reverse of the creation signal.
        HostSignal signal{kDeleteStorySignal, UIDRef(&dataBase, dataBase.GetRootUID()), dataBase.GetSysFile(),
                          UIDRef::gNull, stories};
        HostFireSignal(signal);
    }
}
