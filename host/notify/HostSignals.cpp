// Signals to the responders, and the registration of the host's subjects.

#include "HostLayoutInternal.h"
#include "HostNotifications.h"
#include "HostSession.h"
#include "HostSessionImpl.h"
#include "ICommandData.h"
#include "IK2ServiceRegistry.h"
#include "ILinks.h"
#include "IScriptProvider.h"

#include <algorithm>

namespace {

// The signal a responder is given, with its data as interfaces of the same
// object; lives on the stack for one signal.
class HostSignalMgr final : public ISignalMgr {
public:
    // Only a reference is kept, so the signal must outlive this object.
    explicit HostSignalMgr(const HostSignal& signal) : fSignal(signal) {}

    IPMUnknown* QueryInterface(PMIID interfaceId) const override
    {
        // The query is const but hands out non-const interfaces, hence the cast.
        auto* self = const_cast<HostSignalMgr*>(this);
        if (interfaceId == IID_ISIGNALMGR)
            return self;
        if (interfaceId == IID_IDOCUMENTSIGNALDATA)
            return &self->fDocument;
        // From here on an interface is given only when the signal carries its data: an empty file
        // name, an invalid story UID, an empty story list or a null command yields null. A
        // responder can therefore test for the data by asking for the interface. The document data
        // above is given for every signal, whatever its UIDRef holds.
        if (interfaceId == IID_ISYSFILEDATA && !fSignal.file.empty())
            return &self->fFile;
        if (interfaceId == IID_ISTORYSIGNALDATA && fSignal.story.GetUID() != kInvalidUID)
            return &self->fStory;
        if (interfaceId == IID_ISTORYLISTSIGNALDATA && !fSignal.stories.IsEmpty())
            return &self->fStories;
        if (interfaceId == IID_ILINKSIGNALDATA && fSignal.command != nullptr)
            return &self->fLinks;
        return nullptr;
    }
    // Counting does nothing because the object's life is bound to the stack frame of
    // HostFireSignal. A reference held by a responder does not prolong it, so pointers obtained
    // here end with the signal.
    void AddRef() const override {}
    void Release() const override {}
    ServiceID GetSignal() const override { return fSignal.id; }

private:
    // The data interfaces share the manager's identity.
    template <class T>
    class Part : public T {
    public:
        explicit Part(HostSignalMgr* owner) : fOwner(owner) {}
        // Queries go back to the manager, so a responder holding one part can reach the others
        // from it.
        IPMUnknown* QueryInterface(PMIID interfaceId) const override { return fOwner->QueryInterface(interfaceId); }
        void AddRef() const override {}
        void Release() const override {}

    protected:
        HostSignalMgr* fOwner;
    };
    class Document final : public Part<IDocumentSignalData> {
    public:
        using Part::Part;
        UIDRef GetDocument() const override { return fOwner->fSignal.document; }
        std::string GetFile() const override { return fOwner->fSignal.file; }
    };
    class File final : public Part<ISysFileData> {
    public:
        using Part::Part;
        // Ignored, because the signal is const and the same data goes to the next responder.
        void Set(const std::string&) override {}
        const std::string& GetSysFile() const override { return fOwner->fSignal.file; }
    };
    class Story final : public Part<IStorySignalData> {
    public:
        using Part::Part;
        UIDRef GetStory() const override { return fOwner->fSignal.story; }
    };
    class Stories final : public Part<IStoryListSignalData> {
    public:
        using Part::Part;
        const UIDList& GetStories() const override { return fOwner->fSignal.stories; }
    };

    class Links final : public Part<ILinkSignalData> {
    public:
        using Part::Part;
        // The command and the database are passed on as the sender set them, without a reference
        // being added here.
        ICommand* GetCommand() const override { return fOwner->fSignal.command; }
        IDataBase* GetDataBase() const override { return fOwner->fSignal.database; }
    };

    const HostSignal& fSignal;
    Links fLinks{this};
    Document fDocument{this};
    File fFile{this};
    Story fStory{this};
    Stories fStories{this};
};

// The notice command of new page items: it carries its item list only.
class NoticeCommand final : public Command {
public:
    using Command::Command;
    // Running the command changes nothing in the document; kUpdateLinksCmdBoss below uses this
    // implementation too.
    void Do() override {}
};

// These IDs tie the records in kRecords to the interfaces listed in Resources, so both places must
// use the same ones.
constexpr ImplementationID kNoticeCmdImpl{0x7F0401};
constexpr ImplementationID kQuietOpenFlagImpl{0x7F0402};

// A flag held in memory on the session object; it starts as false and keeps the last value set.
class QuietOpenFlag final : public CPMUnknown<IBoolData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(bool value) override { fValue = value; }
    bool Get() const override { return fValue; }

private:
    bool fValue = false;
};

template <class Impl>
constexpr ImplementationRecord Record(ImplementationID id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id.Get(), name);
}

// Each implementation ID that Resources names has its record here; one added there needs a record
// as well.
constexpr ImplementationRecord kRecords[] = {
    Record<HostSubject>(kSubjectImpl, "HostSubject"),
    Record<NoticeCommand>(kNoticeCmdImpl, "NoticeCommand"),
    Record<QuietOpenFlag>(kQuietOpenFlagImpl, "QuietOpenFlag"),
};

const PluginResources& Resources()
{
    // Builds the entry that gives one class the host's subject. A class left out of the list below
    // gets no IID_ISUBJECT from this registration.
    auto subject = [](ClassID classId) { return BossAddIn{classId, {{IID_ISUBJECT, kSubjectImpl}}}; };
    // Built on the first call and kept, so the returned reference stays valid.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kNewPageItemCmdBoss, kInvalidClass, {{IID_ICOMMAND, kNoticeCmdImpl}}, "kNewPageItemCmdBoss"},
         {kUpdateLinksCmdBoss, kInvalidClass, {{IID_ICOMMAND, kNoticeCmdImpl}}, "kUpdateLinksCmdBoss"}},
        {BossAddIn{kSessionBoss, {{IID_ISUBJECT, kSubjectImpl}, {IID_IQUIETOPENFLAG, kQuietOpenFlagImpl}}},
         subject(kAppBoss), subject(kWorkspaceBoss), subject(kDocBoss), subject(kSpreadBoss), subject(kPageBoss),
         subject(kSplineItemBoss), subject(kGroupItemBoss), subject(kImageItemBoss), subject(kGuideItemBoss),
         subject(kMultiColumnItemBoss), subject(kFrameItemBoss), subject(kTextStoryBoss),
         subject(kDocumentLayerBoss), subject(kTableModelBoss)}};
    return resources;
}

}  // namespace

void HostFireSignal(const HostSignal& signal)
{
    HostSession* session = HostSession::Current();
    if (session == nullptr)
        return;
    // The loop runs over its own copy of the list, so a responder that registers a service does
    // not disturb it; the new service first counts for the next signal.
    const auto services = session->GetImpl().GetServices();
    // One manager serves the whole round, so the responders all see the same data.
    HostSignalMgr signalMgr(signal);
    for (const auto& service : services) {
        // A service may list several signal IDs. One match is enough, and a service naming the
        // same ID twice is still called once.
        if (std::find(service.ids.begin(), service.ids.end(), signal.id) == service.ids.end())
            continue;
        // A service whose object has no responder interface is passed over without ending the
        // round.
        InterfacePtr<IResponder> responder(service.boss, IID_IRESPONDER);
        if (responder)
            responder->Respond(&signalMgr);
    }
}

void RegisterHostNotifications(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
