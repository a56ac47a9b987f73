#pragma once

// Notifications, signals and script requests (host side): the subjects'
// implementation, the lazy notifications of a finished unit and of undo and
// redo, the command notifications, and the signals to the responders.

#include "CPMUnknown.h"
#include "HostUndo.h"
#include "ICommand.h"
#include "ISubject.h"

#include <string>
#include <vector>

class HostDataBase;
class HostObjectModel;

// The host's subject, on its own objects (and on plug-in classes that name
// kSubjectImpl).
class HostSubject final : public CPMUnknown<ISubject> {
public:
    using CPMUnknown::CPMUnknown;

    void AttachObserver(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type) override;
    void DetachObserver(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type) override;
    bool IsAttached(IObserver* observer, PMIID protocol, PMIID observerIID, AttachmentType type) const override;
    void Change(ClassID theChange, PMIID protocol, void* changedBy) override;
    void ModelChange(ClassID theChange, PMIID protocol, void* changedBy, const LazyNotificationData* data) override;

    // Sends a lazy notification to the enabled lazy observers of the protocol.
    void SendLazy(PMIID protocol, const LazyNotificationData& data);

private:
    struct Attachment {
        IObserver* observer;
        PMIID protocol;
        PMIID observerIID;
        AttachmentType type;
        friend bool operator==(const Attachment&, const Attachment&) = default;
    };
    // The observers to tell, in attachment order, taken before any is told.
    std::vector<Attachment> Listeners(PMIID protocol, bool lazy) const;
    bool StillAttached(const Attachment& attachment) const;

    std::vector<Attachment> fAttachments;
};

// Adds to a finished unit the lazy notifications of what it changed: each
// changed object's subject under the changed interface, and the document's
// subject under kDocHierarchyProtocol for page items added or deleted.
void HostAddChangeNotices(HostDataBase& dataBase, UnitChanges& unit);
// Sends lazy notifications (copies of their data, marked `undoRedo`) to the
// subjects of the database's objects; nothing when the database has closed
// meanwhile.
void HostSendLazy(HostDataBase* dataBase, const std::vector<HostLazyNotice>& notices,
                  LazyNotificationData::UndoRedo undoRedo);
void HostSendLoose(const std::vector<HostLooseNotice>& notices);

// The notification of a command to its document's subject (state 0 before
// it runs, 2 after).
void HostNotifyCommand(HostDataBase* document, ICommand* command);
// After a command ran: page items it added to the document.
void HostNotifyNewPageItems(HostDataBase* document, const std::vector<UID>& created);

// A signal and its data.
struct HostSignal {
    ServiceID id;
    UIDRef document;
    std::string file;
    UIDRef story;
    UIDList stories;
    // Link signals: the command and the database of its links.
    ICommand* command = nullptr;
    IDataBase* database = nullptr;
};
// Calls the responders of the signal, in the order their services were
// registered.
void HostFireSignal(const HostSignal& signal);
// Signals and database observers of objects made and deleted in an open
// document.
void HostObjectCreated(HostDataBase& dataBase, UID uid);
void HostObjectDeleting(HostDataBase& dataBase, UID uid);

void RegisterHostNotifications(HostObjectModel& model);
