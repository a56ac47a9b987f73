// The host's own implementations and boss classes.

#include "CPMUnknown.h"
#include "HostLayoutInternal.h"
#include "HostLibrary.h"
#include "HostNotifications.h"
#include "HostExtensionEvents.h"
#include "HostRunLoop.h"
#include "HostSessionImpl.h"
#include "IBlackBoxData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IErrorStringService.h"
#include "ILayout.h"
#include "IK2ServiceRegistry.h"
#include "IMainWindow.h"
#include "IPMStream.h"
#include "ISession.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <map>

namespace {

// Dereferences the current session without a check, so whatever uses it needs a session to exist.
HostSession::Impl& Session() { return HostSession::Current()->GetImpl(); }

// ---- Session ----

class SessionImpl final : public CPMUnknown<ISession> {
public:
    using CPMUnknown::CPMUnknown;

    // Gives null while the session has no application boss. Otherwise the reference comes from
    // QueryInterface and is the caller's to release.
    IApplication* QueryApplication() const override
    {
        HostBoss* app = Session().appBoss;
        return app != nullptr ? static_cast<IApplication*>(app->QueryInterface(IID_IAPPLICATION)) : nullptr;
    }

    IPMUnknown* QueryWorkspace() const override
    {
        HostDataBase* workspace = Session().workspace.get();
        HostBoss* root = workspace != nullptr ? workspace->FindBoss(workspace->GetRootUID()) : nullptr;
        // The caller owns the returned pointer and releases it like the result of any query, so
        // the reference is counted here. Null without a workspace or without its root boss.
        if (root != nullptr)
            root->AddRef();
        return root;
    }
};

// Holds no state of its own: each call is passed on to the model from
// HostSession::GetObjectModel(), so instances of this class would all show the same registrations.
class ObjectModelImpl final : public CPMUnknown<IObjectModel> {
public:
    using CPMUnknown::CPMUnknown;

    bool RegisterImplementation(const ImplementationRecord* record, PluginID plugin) override
    {
        return Model().RegisterImplementation(record, plugin);
    }
    void RegisterBossClasses(const PluginResources& resources) override
    {
        Model().RegisterBossClasses(resources);
        // New classes may bring service providers with them. Dropping the session's service list
        // after the registration keeps lookups from answering with a list made before these
        // classes were known.
        Session().DropServices();
    }
    bool IsImplementationRegistered(ImplementationID id) const override { return Model().FindRecord(id) != nullptr; }
    PluginID GetImplementationPlugin(ImplementationID id) const override { return Model().GetImplementationPlugin(id); }
    std::vector<ImplementationID> GetRegisteredImplementations(PluginID plugin) const override
    {
        return Model().GetRegisteredImplementations(plugin);
    }
    bool IsClassDefined(ClassID classId) const override { return Model().IsClassDefined(classId); }
    ImplementationID GetImplementation(ClassID classId, PMIID interfaceId) const override
    {
        // An undefined class and an interface the class does not have both end up as slot -1, and
        // so as kInvalidImpl. A caller who must tell them apart asks IsClassDefined first.
        auto resolved = Model().Resolve(classId);
        const int slot = resolved ? resolved->SlotOf(interfaceId) : -1;
        return slot >= 0 ? resolved->slots[static_cast<size_t>(slot)].implementationId : kInvalidImpl;
    }
    bool IsClassDerivedFrom(ClassID classId, ClassID base) const override
    {
        return Model().IsClassDerivedFrom(classId, base);
    }

private:
    static HostObjectModel& Model() { return HostSession::GetObjectModel(); }
};

class PlugInListImpl final : public CPMUnknown<IPlugInList> {
public:
    using CPMUnknown::CPMUnknown;

    // Returns 1 and fills in the path, or returns 0 and leaves the caller's string untouched. A
    // plug-in that is listed without a path counts as not found.
    int32_t GetPluginFile(PluginID id, std::string& path) const override
    {
        for (const auto& plugin : Session().plugins) {
            if (plugin.id == id && !plugin.path.empty()) {
                path = plugin.path;
                return 1;
            }
        }
        return 0;
    }
    int32_t GetPluginCount() const override { return static_cast<int32_t>(Session().plugins.size()); }
    PluginID GetNthPluginID(int32_t index) const override
    {
        const auto& plugins = Session().plugins;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned number.
        return index >= 0 && static_cast<size_t>(index) < plugins.size() ? plugins[static_cast<size_t>(index)].id
                                                                        : kInvalidPlugin;
    }
};

class ServiceRegistryImpl final : public CPMUnknown<IK2ServiceRegistry> {
public:
    using CPMUnknown::CPMUnknown;

    int32_t GetServiceProviderCount(ServiceID service) const override
    {
        // A provider may carry several service ids; it counts once for a service however many
        // others it lists.
        const auto& services = Session().GetServices();
        return static_cast<int32_t>(std::count_if(services.begin(), services.end(), [service](const auto& item) {
            return std::find(item.ids.begin(), item.ids.end(), service) != item.ids.end();
        }));
    }
    // Numbers only the providers that carry the service, in the same order GetServiceProviderCount
    // walks them, so valid indexes run from 0 to that count minus one.
    IK2ServiceProvider* QueryNthServiceProvider(ServiceID service, int32_t index) const override
    {
        for (const auto& item : Session().GetServices()) {
            if (std::find(item.ids.begin(), item.ids.end(), service) == item.ids.end())
                continue;
            // The index goes down only at a matching provider. With matches at positions 0, 2 and
            // 3 and index 1, position 0 lowers it to 0 and position 2 is returned. An index that
            // is negative or too large finds nothing and gives null.
            if (index-- == 0)
                return static_cast<IK2ServiceProvider*>(item.boss->QueryInterface(IID_IK2SERVICEPROVIDER));
        }
        return nullptr;
    }
};

class StartupShutdownProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    // The one answer this class adds; the rest of the provider comes from CServiceProvider. Its
    // implementation id is not among the constants below but comes from an included header.
    ServiceID GetServiceID() override { return kStartupShutdownService; }
};

// The service of a plug-in's error strings (IErrorStringService.h).
class ErrorStringProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    ServiceID GetServiceID() override { return kErrorStringService; }
};

// ---- Application ----

class ApplicationImpl final : public CPMUnknown<IApplication> {
public:
    using CPMUnknown::CPMUnknown;

    IDocumentList* QueryDocumentList() const override
    {
        // Asks its own boss: kAppBoss carries both the application and the document list, so the
        // two must stay on the same class for this to work. The caller releases the result.
        return static_cast<IDocumentList*>(QueryInterface(IID_IDOCUMENTLIST));
    }
};

class MainWindowImpl final : public CPMUnknown<IMainWindow> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetMainWindowHandle() const override
    {
        // Does not use Session(), so that a call without a session gives 0 instead of following a
        // null pointer.
        HostSession* session = HostSession::Current();
        return session != nullptr ? session->GetImpl().mainWindowHandle : 0;
    }
};

class DocumentListImpl final : public CPMUnknown<IDocumentList> {
public:
    using CPMUnknown::CPMUnknown;

    int32_t GetDocCount() const override { return static_cast<int32_t>(Session().documents.size()); }
    IDocument* GetNthDoc(int32_t index) const override
    {
        const auto& documents = Session().documents;
        if (index < 0 || static_cast<size_t>(index) >= documents.size())
            return nullptr;
        // The session owns the databases, and DocumentOf leads from a database to its document
        // interface. The index is the position in the session's own list.
        return Session().DocumentOf(documents[static_cast<size_t>(index)].get());
    }
    IDocument* GetFrontDocument() const override { return Session().DocumentOf(Session().front); }
    void SetFrontDocument(IDocument* document) override
    {
        // A document whose database is not open in this session is ignored. Choosing the document
        // that is already in front changes nothing either and sends no notification.
        HostDataBase* found = Session().FindDocument(::GetDataBase(document));
        if (found != nullptr && found != Session().front) {
            // Set before the notification, so that an observer asking for the front document gets
            // the new one.
            Session().front = found;
            HostNotifySelectionChanged();
        }
    }
    IDocument* FindDocument(const std::string& path) const override
    {
        return Session().DocumentOf(Session().FindDocumentByFile(path));
    }
};

// Finds the open database behind a document reference and passes the work to the session. Except
// for NewDocument and Open, which have no document yet, each method first looks the database up
// and reports through NotOpen when it is not open.
class DocFileHandlerImpl final : public CPMUnknown<IDocFileHandler> {
public:
    using CPMUnknown::CPMUnknown;

    UIDRef NewDocument(const PMString& name) override { return Session().NewDocument(name); }
    UIDRef Open(const std::string& path, OpenMode mode) override
    {
        // Just kOpenCopy asks for a copy; any other mode value opens the file as the document's
        // own.
        return Session().OpenDocument(path, mode == kOpenCopy);
    }
    ErrorCode Save(const UIDRef& document) override
    {
        HostDataBase* found = Find(document);
        // The target is the file the database already belongs to. A database without a file passes
        // its empty path on as it is.
        return found != nullptr ? Session().SaveDocument(*found, found->GetSysFile(), SaveKind::kSave) : NotOpen();
    }
    ErrorCode SaveAs(const UIDRef& document, const std::string& path) override
    {
        HostDataBase* found = Find(document);
        return found != nullptr ? Session().SaveDocument(*found, path, SaveKind::kSaveAs) : NotOpen();
    }
    ErrorCode SaveACopy(const UIDRef& document, const std::string& path) override
    {
        HostDataBase* found = Find(document);
        // Takes the same arguments as SaveAs; the kind alone tells the session that this is a
        // copy.
        return found != nullptr ? Session().SaveDocument(*found, path, SaveKind::kSaveACopy) : NotOpen();
    }
    ErrorCode Close(const UIDRef& document) override
    {
        HostDataBase* found = Find(document);
        return found != nullptr ? Session().CloseDocument(*found) : NotOpen();
    }
    ErrorCode Refresh(const UIDRef& document) override
    {
        if (Find(document) == nullptr)
            return NotOpen();
        // The layout comes first, so that the view is invalidated when the spreads are already in
        // their new places. A document without a layout view is still laid out, and the call
        // succeeds.
        HostInternal::LayOutSpreads(document.GetDataBase());
        InterfacePtr<ILayoutControlData> view(HostInternal::RootRef(document.GetDataBase()), IID_ILAYOUTCONTROLDATA);
        if (view)
            view->Invalidate();
        return kSuccess;
    }

private:
    using SaveKind = HostSession::Impl::SaveKind;
    static HostDataBase* Find(const UIDRef& document) { return Session().FindDocument(document.GetDataBase()); }
    static ErrorCode NotOpen() { return Session().Fail("the document is not open"); }
};

// Works on a list of steps and a position in it: steps before the position are done, those from it
// on are undone. With five steps and position 3, the undo level is 3 and the redo level 2; the
// undo name is that of step index 2 and the redo name that of index 3.
class UndoFacilityImpl final : public CPMUnknown<IUndoFacility> {
public:
    using CPMUnknown::CPMUnknown;

    bool CanUndo(IDataBase* document) const override { return GetUndoLevel(document) > 0; }
    bool CanRedo(IDataBase* document) const override { return GetRedoLevel(document) > 0; }
    int32_t GetUndoLevel(IDataBase* document) const override
    {
        HostDataBase* found = Session().FindDocument(document);
        // A database that is not open has level 0, which makes CanUndo false for it as well.
        return found != nullptr ? static_cast<int32_t>(found->GetUndoPosition()) : 0;
    }
    int32_t GetRedoLevel(IDataBase* document) const override
    {
        HostDataBase* found = Session().FindDocument(document);
        // The subtraction is unsigned, so it relies on the position never passing the number of
        // steps.
        return found != nullptr ? static_cast<int32_t>(found->GetUndoSteps().size() - found->GetUndoPosition()) : 0;
    }
    PMString GetUndoName(IDataBase* document) const override
    {
        HostDataBase* found = Session().FindDocument(document);
        // The test for a position above zero must come before the index, as position minus one
        // would wrap round at zero.
        return found != nullptr && found->GetUndoPosition() > 0 ? found->GetUndoSteps()[found->GetUndoPosition() - 1].name
                                                                : PMString();
    }
    PMString GetRedoName(IDataBase* document) const override
    {
        HostDataBase* found = Session().FindDocument(document);
        return found != nullptr && found->GetUndoPosition() < found->GetUndoSteps().size()
                   ? found->GetUndoSteps()[found->GetUndoPosition()].name
                   : PMString();
    }
    // Fails when nothing can be undone, when fewer than one step is asked for, or when a change is
    // still open. Asking for more steps than there are is no failure: with two steps done, a
    // request for five undoes two and succeeds.
    ErrorCode UndoSteps(IDataBase* document, int32_t steps) override
    {
        HostDataBase* found = Usable(document);
        if (found == nullptr || found->GetUndoPosition() == 0 || steps < 1)
            return kFailure;
        std::vector<HostLazyNotice> notices;
        for (int32_t i = 0; i < steps && found->GetUndoPosition() > 0; ++i) {
            const size_t position = found->GetUndoPosition() - 1;
            auto& units = found->GetUndoSteps()[position].units;
            // Backwards, since a later unit may build on what an earlier one left behind;
            // RedoSteps walks the same units forwards.
            for (auto it = units.rbegin(); it != units.rend(); ++it)
                UndoUnit(*found, *it);
            // Moved step by step, because the loop condition and the next step's index both read
            // it.
            found->SetUndoPosition(position);
            CollectNotices(units, notices);
        }
        found->SetModified(true);
        // Once every step is back, so that observers see the final state.
        HostSendLazy(found, notices, LazyNotificationData::kUndo);
        return kSuccess;
    }
    // The mirror of UndoSteps: the step at the position is applied again and the position moves up
    // past it. A request beyond the last step stops there and still succeeds.
    ErrorCode RedoSteps(IDataBase* document, int32_t steps) override
    {
        HostDataBase* found = Usable(document);
        if (found == nullptr || found->GetUndoPosition() >= found->GetUndoSteps().size() || steps < 1)
            return kFailure;
        std::vector<HostLazyNotice> notices;
        for (int32_t i = 0; i < steps && found->GetUndoPosition() < found->GetUndoSteps().size(); ++i) {
            const size_t position = found->GetUndoPosition();
            auto& units = found->GetUndoSteps()[position].units;
            for (auto& unit : units)
                RedoUnit(*found, unit);
            found->SetUndoPosition(position + 1);
            CollectNotices(units, notices);
        }
        found->SetModified(true);
        // Sent once, after the last step and with the document already marked as modified, so
        // observers never see a state halfway through.
        HostSendLazy(found, notices, LazyNotificationData::kRedo);
        return kSuccess;
    }

private:
    // Appends the notices of a step behind those of the steps before it. Nothing is merged here,
    // so the same notice may occur more than once.
    static void CollectNotices(const std::vector<UnitChanges>& units, std::vector<HostLazyNotice>& notices)
    {
        for (const auto& unit : units)
            notices.insert(notices.end(), unit.lazy.begin(), unit.lazy.end());
    }
    // Undo does not run inside a command or transaction.
    static HostDataBase* Usable(IDataBase* document)
    {
        // Stepping back while a change is being recorded would alter the data under that record.
        // The null result reaches the caller as kFailure, the same as for a database that is not
        // open.
        if (HostSession::GetChangeTracker().IsOpen())
            return nullptr;
        return Session().FindDocument(document);
    }
};

// ---- Documents ----

class DocumentImpl final : public CPMUnknown<IDocument> {
public:
    using CPMUnknown::CPMUnknown;

    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override
    {
        // Comes before the assignment, so that the change is announced while the old name is still
        // in place. The other persistent classes below keep this order too.
        PreDirty();
        fName = name;
    }
    bool IsReadOnlyCopy() const override
    {
        IDataBase* dataBase = ::GetDataBase(this);
        // Both halves are needed: a new document has neither file, and a saved one has a current
        // file. Only a copy has lost the current file but still knows the original.
        return dataBase != nullptr && dataBase->GetSysFile().empty() && !dataBase->GetOriginalSysFile().empty();
    }
    // One call serves both directions; the stream decides whether the name is written or replaced.
    void ReadWrite(IPMStream* stream, ImplementationID) { fName.ReadWrite(stream); }

private:
    PMString fName;
};

class BlackBoxDataImpl final : public CPMUnknown<IBlackBoxData> {
public:
    using CPMUnknown::CPMUnknown;

    int32_t Read(BlackBoxKey key, void* buffer, int32_t size) const override
    {
        auto it = fEntries.find(key);
        // A missing key, an empty entry and an unusable buffer all give 0.
        if (it == fEntries.end() || buffer == nullptr || size <= 0)
            return 0;
        // Copies what fits and reports it: a 10-byte entry read into 4 bytes gives the first four
        // and returns 4. Ask GetDataLength beforehand to get the whole entry.
        const size_t count = std::min(it->second.size(), static_cast<size_t>(size));
        std::copy_n(it->second.begin(), count, static_cast<uint8_t*>(buffer));
        return static_cast<int32_t>(count);
    }
    int32_t GetDataLength(BlackBoxKey key) const override
    {
        auto it = fEntries.find(key);
        // Zero stands for a missing key as well as for an empty entry; GetKeys tells the two
        // apart.
        return it == fEntries.end() ? 0 : static_cast<int32_t>(it->second.size());
    }
    void Write(BlackBoxKey key, const void* buffer, int32_t size) override
    {
        PreDirty();
        HostBytes& entry = fEntries[key];
        // Writing nothing empties the entry but keeps its key, which still shows in GetKeys and is
        // still saved. Erase is what removes the key.
        if (buffer == nullptr || size <= 0)
            entry.clear();
        else
            entry.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
    }
    void Erase(BlackBoxKey key) override
    {
        // Tested before PreDirty, so that erasing an absent key does not mark the object as
        // changed.
        if (fEntries.count(key) == 0)
            return;
        PreDirty();
        fEntries.erase(key);
    }
    std::vector<BlackBoxKey> GetKeys() const override
    {
        std::vector<BlackBoxKey> keys;
        for (const auto& item : fEntries)
            keys.push_back(item.first);
        return keys;
    }

    // Entry count, then per entry: key, byte count, bytes. A count that the
    // stream does not hold ends the reading there.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // The lengths and keys pass through local variables because the transfer calls take a
        // reference they can also read into. The entries go out in the map's key order, so equal
        // content gives equal bytes whatever order it was written in.
        if (stream->IsWriting()) {
            int32_t count = static_cast<int32_t>(fEntries.size());
            stream->XferInt32(count);
            for (auto& [key, bytes] : fEntries) {
                int32_t rawKey = static_cast<int32_t>(key.Get());
                int32_t length = static_cast<int32_t>(bytes.size());
                stream->XferInt32(rawKey);
                stream->XferInt32(length);
                stream->XferByte(bytes.data(), length);
            }
            return;
        }
        // Reading replaces the whole content. If the stream breaks off, the entries completed
        // before that point stay and the broken one is dropped.
        fEntries.clear();
        int32_t count = 0;
        stream->XferInt32(count);
        for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
            int32_t rawKey = 0;
            // Starts below zero, so a length that could not be read fails the test below rather
            // than passing for an empty entry.
            int32_t length = -1;
            stream->XferInt32(rawKey);
            stream->XferInt32(length);
            HostBytes bytes;
            if (stream->GetStreamState() != IPMStream::kStreamStateGood || length < 0 || !ReadBytes(stream, length, bytes))
                return;
            // A key that occurs twice in the stream keeps its later entry.
            fEntries[BlackBoxKey(static_cast<uint32_t>(rawKey))] = std::move(bytes);
        }
    }

private:
    // Reads a piece at a time, so that a false length costs no more memory
    // than the stream holds.
    static bool ReadBytes(IPMStream* stream, int32_t length, HostBytes& bytes)
    {
        // Pieces of 65536 bytes: a length of 150000 is read as 65536, 65536 and 18928. If the
        // length claims far more than the stream has, the first short piece ends the reading with
        // the buffer at most one piece too large.
        constexpr int32_t kPiece = 1 << 16;
        for (int32_t done = 0; done < length;) {
            const int32_t piece = std::min(kPiece, length - done);
            bytes.resize(static_cast<size_t>(done + piece));
            if (stream->XferByte(bytes.data() + done, piece) != piece)
                return false;
            done += piece;
        }
        return true;
    }

    std::map<BlackBoxKey, HostBytes> fEntries;
};

// Transfers a count and then each id, in either direction. The order of the ids is part of the
// data and is kept.
void XferUIDs(IPMStream* stream, std::vector<UID>& uids)
{
    int32_t count = static_cast<int32_t>(uids.size());
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (UID uid : uids) {
            int32_t raw = static_cast<int32_t>(uid.Get());
            stream->XferInt32(raw);
        }
        return;
    }
    uids.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t raw = 0;
        stream->XferInt32(raw);
        // Tested after each id, and no space is set aside from the count, so a false count stops
        // where the stream ends. The ids read up to then stay in the list.
        if (stream->GetStreamState() != IPMStream::kStreamStateGood)
            return;
        uids.emplace_back(static_cast<uint32_t>(raw));
    }
}

// One body for the spread, page and story lists, which differ only in the interface they
// implement. As the base depends on the template parameter, PreDirty has to be called through
// this.
template <class List>
class UIDListDataImpl final : public CPMUnknown<List> {
public:
    using CPMUnknown<List>::CPMUnknown;

    int32_t Count() const override { return static_cast<int32_t>(fUIDs.size()); }
    UID GetNth(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fUIDs.size() ? fUIDs[static_cast<size_t>(index)] : kInvalidUID;
    }
    int32_t IndexOf(UID uid) const override
    {
        auto it = std::find(fUIDs.begin(), fUIDs.end(), uid);
        return it == fUIDs.end() ? -1 : static_cast<int32_t>(it - fUIDs.begin());
    }
    void Insert(UID uid, int32_t index) override
    {
        this->PreDirty();
        // An index outside the list means the end: with three entries, -1, 3 and 9 all append,
        // while 1 puts the uid between the first and second. A uid already in the list is not
        // refused.
        if (index < 0 || static_cast<size_t>(index) > fUIDs.size())
            fUIDs.push_back(uid);
        else
            fUIDs.insert(fUIDs.begin() + index, uid);
    }
    void Remove(UID uid) override
    {
        // Leaves early so that removing an absent uid does not mark the list as changed.
        if (IndexOf(uid) < 0)
            return;
        this->PreDirty();
        // Takes out every occurrence, not just the one IndexOf found.
        std::erase(fUIDs, uid);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDs(stream, fUIDs); }

private:
    std::vector<UID> fUIDs;
};

// Stores the link to the parent and the links to the children separately. Neither setter touches
// the other object, so whoever moves an item must update the child's parent as well as the child
// lists of the old and new parents.
class HierarchyImpl final : public CPMUnknown<IHierarchy> {
public:
    using CPMUnknown::CPMUnknown;

    UID GetParentUID() const override { return fParent; }
    void SetParentUID(UID parent) override
    {
        PreDirty();
        fParent = parent;
    }
    int32_t GetChildCount() const override { return static_cast<int32_t>(fChildren.size()); }
    UID GetChildUID(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fChildren.size() ? fChildren[static_cast<size_t>(index)]
                                                                            : kInvalidUID;
    }
    void AddChild(UID child, int32_t index) override
    {
        PreDirty();
        // The same rule as in UIDListDataImpl: an index outside the list appends.
        if (index < 0 || static_cast<size_t>(index) > fChildren.size())
            fChildren.push_back(child);
        else
            fChildren.insert(fChildren.begin() + index, child);
    }
    void RemoveChild(UID child) override
    {
        if (std::find(fChildren.begin(), fChildren.end(), child) == fChildren.end())
            return;
        PreDirty();
        std::erase(fChildren, child);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t parent = static_cast<int32_t>(fParent.Get());
        stream->XferInt32(parent);
        // When writing, this puts the same value back; when reading, it takes over the parent from
        // the stream. The parent comes before the children in both directions, an order that saved
        // documents depend on.
        fParent = UID(static_cast<uint32_t>(parent));
        XferUIDs(stream, fChildren);
    }

private:
    UID fParent;
    std::vector<UID> fChildren;
};

// ---- Commands ----

class CommandSequenceImpl final : public CPMUnknown<ICommandSequence> {
public:
    using CPMUnknown::CPMUnknown;

    PMString GetName() const override { return fName; }
    // No PreDirty here: the class is registered as plain, so its name is not part of any saved
    // state.
    void SetName(const PMString& name) override { fName = name; }

private:
    PMString fName;
};

// ---- Registration ----

constexpr ImplementationID kSessionImpl{0x7F0201};
constexpr ImplementationID kObjectModelImpl{0x7F0202};
constexpr ImplementationID kPlugInListImpl{0x7F0203};
constexpr ImplementationID kServiceRegistryImpl{0x7F0204};
constexpr ImplementationID kApplicationImpl{0x7F0205};
constexpr ImplementationID kDocumentListImpl{0x7F0206};
constexpr ImplementationID kDocFileHandlerImpl{0x7F0207};
constexpr ImplementationID kUndoFacilityImpl{0x7F0208};
// From here to kHierarchyImpl the ids belong to persistent implementations. A document file stores
// the implementation id with each slot, so a changed number would no longer match the files
// already written.
constexpr ImplementationID kDocumentImpl{0x7F0209};
constexpr ImplementationID kBlackBoxDataImpl{0x7F020A};
constexpr ImplementationID kSpreadListImpl{0x7F020B};
constexpr ImplementationID kPageListImpl{0x7F020C};
constexpr ImplementationID kStoryListImpl{0x7F020D};
constexpr ImplementationID kHierarchyImpl{0x7F020E};
constexpr ImplementationID kCommandSequenceImpl{0x7F020F};
constexpr ImplementationID kMainWindowImpl{0x7F0210};

// The kind is plain unless stated, so a class whose ReadWrite is to be used for saving has to be
// entered as kPersistent.
template <class Impl, ImplKind kind = ImplKind::kPlain>
constexpr ImplementationRecord Record(ImplementationID id, const char* name)
{
    return MakeImplementationRecord<Impl, kind>(id.Get(), name);
}

// The model is given the address of each record, so the array needs static storage. An
// implementation named in the boss classes below needs its record here as well.
constexpr ImplementationRecord kHostRecords[] = {
    Record<SessionImpl>(kSessionImpl, "SessionImpl"),
    Record<ObjectModelImpl>(kObjectModelImpl, "ObjectModelImpl"),
    Record<PlugInListImpl>(kPlugInListImpl, "PlugInListImpl"),
    Record<ServiceRegistryImpl>(kServiceRegistryImpl, "ServiceRegistryImpl"),
    Record<StartupShutdownProviderImpl>(kStartupShutdownProviderImpl, "StartupShutdownProviderImpl"),
    Record<ErrorStringProviderImpl>(kErrorStringProviderImpl, "ErrorStringProviderImpl"),
    Record<ApplicationImpl>(kApplicationImpl, "ApplicationImpl"),
    Record<DocumentListImpl>(kDocumentListImpl, "DocumentListImpl"),
    Record<DocFileHandlerImpl>(kDocFileHandlerImpl, "DocFileHandlerImpl"),
    Record<UndoFacilityImpl>(kUndoFacilityImpl, "UndoFacilityImpl"),
    Record<DocumentImpl, ImplKind::kPersistent>(kDocumentImpl, "DocumentImpl"),
    Record<BlackBoxDataImpl, ImplKind::kPersistent>(kBlackBoxDataImpl, "BlackBoxDataImpl"),
    Record<UIDListDataImpl<ISpreadList>, ImplKind::kPersistent>(kSpreadListImpl, "SpreadListImpl"),
    Record<UIDListDataImpl<IPageList>, ImplKind::kPersistent>(kPageListImpl, "PageListImpl"),
    Record<UIDListDataImpl<IStoryList>, ImplKind::kPersistent>(kStoryListImpl, "StoryListImpl"),
    Record<HierarchyImpl, ImplKind::kPersistent>(kHierarchyImpl, "HierarchyImpl"),
    Record<CommandSequenceImpl>(kCommandSequenceImpl, "CommandSequenceImpl"),
    Record<MainWindowImpl>(kMainWindowImpl, "MainWindowImpl"),
};

// Ties each boss class to its interfaces and their implementations. None has a base class, hence
// kInvalidClass throughout. Spreads, pages and spline items share the hierarchy and black-box
// implementations, and documents and stories use the black box too. The workspace starts without
// interfaces. The table is built on the first call and stays in place, so the returned reference
// remains valid.
const PluginResources& HostResources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kSessionBoss,
             kInvalidClass,
             {{IID_ISESSION, kSessionImpl},
              {IID_IOBJECTMODEL, kObjectModelImpl},
              {IID_IPLUGINLIST, kPlugInListImpl},
              {IID_IK2SERVICEREGISTRY, kServiceRegistryImpl}},
             "kSessionBoss"},
            {kAppBoss,
             kInvalidClass,
             {{IID_IAPPLICATION, kApplicationImpl},
              {IID_IDOCUMENTLIST, kDocumentListImpl},
              {IID_IDOCFILEHANDLER, kDocFileHandlerImpl},
              {IID_IUNDOFACILITY, kUndoFacilityImpl},
              {IID_IMAINWINDOW, kMainWindowImpl}},
             "kAppBoss"},
            {kWorkspaceBoss, kInvalidClass, {}, "kWorkspaceBoss"},
            {kDocBoss,
             kInvalidClass,
             {{IID_IDOCUMENT, kDocumentImpl},
              {IID_IBLACKBOXDATA, kBlackBoxDataImpl},
              {IID_ISPREADLIST, kSpreadListImpl},
              {IID_IPAGELIST, kPageListImpl},
              {IID_ISTORYLIST, kStoryListImpl}},
             "kDocBoss"},
            {kSpreadBoss,
             kInvalidClass,
             {{IID_IHIERARCHY, kHierarchyImpl}, {IID_IBLACKBOXDATA, kBlackBoxDataImpl}},
             "kSpreadBoss"},
            {kPageBoss,
             kInvalidClass,
             {{IID_IHIERARCHY, kHierarchyImpl}, {IID_IBLACKBOXDATA, kBlackBoxDataImpl}},
             "kPageBoss"},
            {kSplineItemBoss,
             kInvalidClass,
             {{IID_IHIERARCHY, kHierarchyImpl}, {IID_IBLACKBOXDATA, kBlackBoxDataImpl}},
             "kSplineItemBoss"},
            {kTextStoryBoss, kInvalidClass, {{IID_IBLACKBOXDATA, kBlackBoxDataImpl}}, "kTextStoryBoss"},
            {kCommandSequenceBoss,
             kInvalidClass,
             {{IID_ICOMMANDSEQUENCE, kCommandSequenceImpl}},
             "kCommandSequenceBoss"},
        },
        {}};
    return resources;
}

}  // namespace

void RegisterHostImplementations(HostObjectModel& model)
{
    // The basic classes go in ahead of the calls below, which add to them: the extension events,
    // for one, attach their interface to kSessionBoss.
    model.RegisterBossClasses(HostResources());
    for (const auto& record : kHostRecords)
        model.RegisterImplementation(&record, kHostPluginID);
    // Layout, text, tables, clipboard and PDF export.
    RegisterHostLayout(model);
    // Subjects, signals and script requests.
    RegisterHostNotifications(model);
    // Object libraries.
    RegisterHostLibraries(model);
    // Books.
    RegisterHostBooks(model);
    // Menus, tools, panels, dialogs, drag and drop and draw events.
    RegisterHostUI(model);
    // Sprites and what trackers ask of the layout view.
    RegisterHostViews(model);
    // The run loop plug-ins hand their descriptors to.
    RegisterHostRunLoop(model);
    // The extension-event bus.
    RegisterHostExtensionEvents(model);
}
