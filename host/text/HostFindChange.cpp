// Literal find and change: the service that keeps what to find, what to
// change it to, the options and the target, the commands that set them, and
// the change-all command.

#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "IK2ServiceRegistry.h"
#include "ISession.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <cwctype>

using namespace HostInternal;

ImplementationID HostStringDataImplementation();

namespace HostInternal {
ImplementationID DataImplementation(PMIID iid);
}

namespace {

class FindChangeServiceProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    // The registry lookup in ServiceState uses this ID. The provider shares its boss with the
    // options and the service, which lets that lookup get from the provider to the state.
    ServiceID GetServiceID() override { return kFindChangeService; }
};

// The service's state: the texts, the options and the target.
class FindChangeStateImpl final : public CPMUnknown<IFindChangeOptions> {
public:
    using CPMUnknown::CPMUnknown;
    std::wstring GetFindText() const override { return find; }
    std::wstring GetChangeText() const override { return change; }
    int32_t GetMode() const override { return mode; }
    bool GetIgnoreCase() const override { return ignoreCase; }
    bool GetLockedStories() const override { return lockedStories; }

    // Public because the interface has getters alone: the option commands write these fields
    // directly through the pointer from ServiceState.
    std::wstring find;
    std::wstring change;
    int32_t mode = 0;
    bool ignoreCase = false;
    bool lockedStories = false;
};

class FindChangeServiceImpl final : public CPMUnknown<IFindChangeService> {
public:
    using CPMUnknown::CPMUnknown;
    IFindChangeTarget* QueryTarget() const override
    {
        // The caller gets a reference of its own and has to release it. Without a target the
        // result is null.
        if (fTarget)
            fTarget->AddRef();
        return fTarget.get();
    }
    void SetTarget(IFindChangeTarget* target) override
    {
        // The new target is referenced before the old one is let go, so setting the target that is
        // already held cannot destroy it on the way. Null clears the target.
        if (target != nullptr)
            target->AddRef();
        fTarget.reset(target);
    }

private:
    InterfacePtr<IFindChangeTarget> fTarget;
};

class FindChangeTargetImpl final : public CPMUnknown<IFindChangeTarget> {
public:
    using CPMUnknown::CPMUnknown;
    // The options passed in are not kept. The change-all command reads them from the service's
    // state when it runs, so a later option command still has an effect on this target.
    void Set(const UIDRef& story, const IFindChangeOptions*) override { fStory = story; }
    UIDRef GetStory() const override { return fStory; }

private:
    UIDRef fStory;
};

class FindChangeTargetUtilsImpl final : public CPMUnknown<IFindChangeTargetUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool MakeTarget(const UIDRef& story, const FindChangeTargetOptions&, UIDRef& target) const override
    {
        // A story qualifies when it has a text model. On failure the caller's target is left as it
        // was.
        if (!InterfacePtr<ITextModel>(story, IID_ITEXTMODEL))
            return false;
        target = story;
        return true;
    }
};

class FindChangeAllCmdDataImpl final : public CPMUnknown<IFindChangeAllCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void SetService(IFindChangeService* service) override
    {
        // The command data holds its own reference, so the service stays alive until the data is
        // destroyed or given another service.
        if (service != nullptr)
            service->AddRef();
        fService.reset(service);
    }
    // Unlike QueryTarget, this lends the pointer without adding a reference: the caller must not
    // release it, and it is good only while this object holds the service.
    IFindChangeService* GetService() const override { return fService.get(); }
    int32_t GetChangedCount() const override { return fCount; }
    void SetChangedCount(int32_t count) override { fCount = count; }

private:
    InterfacePtr<IFindChangeService> fService;
    // Written at the end of a successful run, so it stays 0 when a fresh command fails.
    int32_t fCount = 0;
};

// The service's state, from the registry.
FindChangeStateImpl* ServiceState()
{
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    // A missing registry is carried on as null to the cast at the end, which then gives null as
    // well. Both callers test for that.
    InterfacePtr<IK2ServiceProvider> provider(registry ? registry->QueryNthServiceProvider(kFindChangeService, 0)
                                                       : nullptr);
    InterfacePtr<IFindChangeOptions> options(provider, IID_IFINDCHANGEOPTIONS);
    return dynamic_cast<FindChangeStateImpl*>(options.get());  // the service lives as long as the session
}

// A command that sets one part of the service's state from its datum. It
// changes no document.
template <class Data, auto Apply>
class OptionCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        // The datum's interface ID comes from its type, so a new option needs a setter function
        // and an alias, and no new class. The datum's Get result must fit the setter's second
        // parameter.
        InterfacePtr<Data> data(this, Data::kDefaultIID);
        FindChangeStateImpl* state = ServiceState();
        if (!data || state == nullptr) {
            Fail("find and change is not available");
            return;
        }
        Apply(*state, data->Get());
    }
};

// The integer is ignored; it is there so that the signature fits a command with an integer datum.
// The values repeat the initial ones of FindChangeStateImpl, so a field added there needs a line
// here too.
void Reset(FindChangeStateImpl& state, int32_t)
{
    state.find.clear();
    state.change.clear();
    state.mode = 0;
    state.ignoreCase = false;
    state.lockedStories = false;
}
void SetFind(FindChangeStateImpl& state, const std::wstring& text) { state.find = text; }
void SetChange(FindChangeStateImpl& state, const std::wstring& text) { state.change = text; }
void SetMode(FindChangeStateImpl& state, int32_t mode) { state.mode = mode; }
void SetIgnoreCase(FindChangeStateImpl& state, bool value) { state.ignoreCase = value; }
void SetLockedStories(FindChangeStateImpl& state, bool value) { state.lockedStories = value; }

using ResetCmd = OptionCmd<IIntData, &Reset>;
using FindTextCmd = OptionCmd<IStringData, &SetFind>;
using ChangeTextCmd = OptionCmd<IStringData, &SetChange>;
using ModeCmd = OptionCmd<IIntData, &SetMode>;
using IgnoreCaseCmd = OptionCmd<IBoolData, &SetIgnoreCase>;
using LockedStoriesCmd = OptionCmd<IBoolData, &SetLockedStories>;

// The caller must ensure that at + find.size() does not pass the end of the text, as nothing is
// checked here. Case is folded character by character, so a match has the same length as the find
// text, and a letter whose capital form takes two characters does not match those two.
bool SameText(const std::wstring& text, size_t at, const std::wstring& find, bool ignoreCase)
{
    for (size_t i = 0; i < find.size(); ++i) {
        const wchar_t a = text[at + i];
        const wchar_t b = find[i];
        if (ignoreCase ? std::towupper(a) != std::towupper(b) : a != b)
            return false;
    }
    return true;
}

class FindChangeAllCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        // The checks below come before the first edit, so a failing command leaves the text, the
        // count and the service's target untouched.
        InterfacePtr<IFindChangeAllCmdData> data(this, IID_IFINDCHANGEALLCMDDATA);
        IFindChangeService* service = data ? data->GetService() : nullptr;
        // This takes over the reference from QueryTarget, which keeps the target alive after the
        // service drops it at the end.
        InterfacePtr<IFindChangeTarget> target(service != nullptr ? service->QueryTarget() : nullptr);
        FindChangeStateImpl* state = ServiceState();
        // An empty find text has to be refused: it would match everywhere with length 0, and the
        // search loop would never move on.
        if (!target || state == nullptr || state->find.empty()) {
            Fail("nothing to find");
            return;
        }
        const UIDRef story = target->GetStory();
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
        if (!text) {
            Fail("the story is gone");
            return;
        }
        // A story without lock data counts as unlocked.
        if (lock && lock->IsLocked()) {
            Fail("the story is locked");
            return;
        }
        // Every occurrence in the text as it is now, then replaced from the
        // last, so that earlier positions stay true.
        const std::wstring all = text->CopyRange(0, text->TotalLength() - 1);
        // The copied text leaves out the story's last character, so a match can neither include
        // nor replace it.
        const std::wstring& find = state->find;
        std::vector<size_t> found;
        // The sum is compared, not a difference of sizes, because an unsigned difference would
        // wrap when the text is shorter than the find text. In that case the loop does not run.
        for (size_t at = 0; at + find.size() <= all.size();) {
            if (SameText(all, at, find, state->ignoreCase)) {
                found.push_back(at);
                // Matches do not overlap: finding \"aa\" in \"aaaaa\" gives positions 0 and 2, and
                // the last character stays.
                at += find.size();
            } else {
                ++at;
            }
        }
        // With matches of length 3 at 2 and 8 and a change text of length 5, replacing 8 first
        // leaves 2 valid. Going forward, the second match would have moved to 10. Changed text is
        // not searched again, so a change text that contains the find text cannot loop.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            text->Replace(static_cast<int32_t>(*it), static_cast<int32_t>(find.size()), state->change);
        // No match is still a success, reported as a count of 0.
        data->SetChangedCount(static_cast<int32_t>(found.size()));
        // The target serves one search.
        service->SetTarget(nullptr);
        // The story is listed even when nothing was replaced.
        SetItemList(UIDList(story));
    }
};

enum : uint32_t {
    // The IDs count up from here to 0x7F06AC, so an entry put in the middle renumbers the ones
    // after it. New entries belong at the end.
    kFindChangeServiceProviderImpl = 0x7F06A0,
    kFindChangeStateImpl,
    kFindChangeServiceImpl,
    kFindChangeTargetImpl,
    kFindChangeTargetUtilsImpl,
    kFindChangeAllCmdDataImpl,
    kResetCmdImpl,
    kFindTextCmdImpl,
    kChangeTextCmdImpl,
    kModeCmdImpl,
    kIgnoreCaseCmdImpl,
    kLockedStoriesCmdImpl,
    kFindChangeAllCmdImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

// An implementation named in the boss tables below needs its record here, under the same ID; the
// alias commands are told apart by their template arguments.
const ImplementationRecord kRecords[] = {
    Record<FindChangeServiceProviderImpl>(kFindChangeServiceProviderImpl, "FindChangeServiceProviderImpl"),
    Record<FindChangeStateImpl>(kFindChangeStateImpl, "FindChangeStateImpl"),
    Record<FindChangeServiceImpl>(kFindChangeServiceImpl, "FindChangeServiceImpl"),
    Record<FindChangeTargetImpl>(kFindChangeTargetImpl, "FindChangeTargetImpl"),
    Record<FindChangeTargetUtilsImpl>(kFindChangeTargetUtilsImpl, "FindChangeTargetUtilsImpl"),
    Record<FindChangeAllCmdDataImpl>(kFindChangeAllCmdDataImpl, "FindChangeAllCmdDataImpl"),
    Record<ResetCmd>(kResetCmdImpl, "FindChangeResetCmd"),
    Record<FindTextCmd>(kFindTextCmdImpl, "FindChangeFindTextCmd"),
    Record<ChangeTextCmd>(kChangeTextCmdImpl, "FindChangeChangeTextCmd"),
    Record<ModeCmd>(kModeCmdImpl, "FindChangeModeCmd"),
    Record<IgnoreCaseCmd>(kIgnoreCaseCmdImpl, "FindChangeIgnoreCaseCmd"),
    Record<LockedStoriesCmd>(kLockedStoriesCmdImpl, "FindChangeLockedStoriesCmd"),
    Record<FindChangeAllCmd>(kFindChangeAllCmdImpl, "FindChangeAllCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// An option command: the command, its datum and the common datum.
BossClassDefinition OptionCommand(ClassID id, uint32_t impl, BossInterface datum, const char* name)
{
    // The command's own datum is the one that OptionCmd reads through Data::kDefaultIID, so its
    // interface must match the Data type of the command's alias.
    return {id, kInvalidClass, {I(IID_ICOMMAND, impl), datum, {IID_IFINDCHANGECMDDATA, DataImplementation(IID_IINTDATA)}},
            name};
}

const PluginResources& Resources()
{
    // The three datum implementations come from other parts of the host, so they have no record in
    // this table.
    const BossInterface intDatum{IID_IINTDATA, DataImplementation(IID_IINTDATA)};
    const BossInterface boolDatum{IID_IBOOLDATA, DataImplementation(IID_IBOOLDATA)};
    const BossInterface stringDatum{IID_ISTRINGDATA, HostStringDataImplementation()};
    // Provider, options and service must stay together on the first boss, or ServiceState finds no
    // state. The target utilities are added to a boss that is defined elsewhere.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kFindChangeServiceBoss,
             kInvalidClass,
             {I(IID_IK2SERVICEPROVIDER, kFindChangeServiceProviderImpl),
              I(IID_IFINDCHANGEOPTIONS, kFindChangeStateImpl), I(IID_IFINDCHANGESERVICE, kFindChangeServiceImpl)},
             "kFindChangeServiceBoss"},
            {kFindChangeTargetBoss, kInvalidClass, {I(IID_IFINDCHANGETARGET, kFindChangeTargetImpl)},
             "kFindChangeTargetBoss"},
            OptionCommand(kFindChangeResetCmdBoss, kResetCmdImpl, intDatum, "kFindChangeResetCmdBoss"),
            OptionCommand(kFindChangeFindTextCmdBoss, kFindTextCmdImpl, stringDatum, "kFindChangeFindTextCmdBoss"),
            OptionCommand(kFindChangeChangeTextCmdBoss, kChangeTextCmdImpl, stringDatum,
                          "kFindChangeChangeTextCmdBoss"),
            OptionCommand(kFindChangeModeCmdBoss, kModeCmdImpl, intDatum, "kFindChangeModeCmdBoss"),
            OptionCommand(kFindChangeIgnoreCaseCmdBoss, kIgnoreCaseCmdImpl, boolDatum, "kFindChangeIgnoreCaseCmdBoss"),
            OptionCommand(kFindChangeLockedStoriesCmdBoss, kLockedStoriesCmdImpl, boolDatum,
                          "kFindChangeLockedStoriesCmdBoss"),
            {kFindChangeAllCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kFindChangeAllCmdImpl), I(IID_IFINDCHANGEALLCMDDATA, kFindChangeAllCmdDataImpl)},
             "kFindChangeAllCmdBoss"},
        },
        {
            {kUtilsBoss, {I(IID_IFINDCHANGETARGETUTILS, kFindChangeTargetUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

void RegisterHostFindChange(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
