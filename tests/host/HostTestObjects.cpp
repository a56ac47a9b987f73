/*
 * Supplies the bosses, implementations and helper functions that host tests load into a running
 * session. Static registrations collect the implementations and the resource table, and
 * RegisterTestModule hands both to the current session, which must happen before the test bosses
 * can be created. SetCountersByCommand then drives the command path: the value travels on the
 * command's data interface and Do copies it to the counter of each item. The startup, responder,
 * idle and undo code appends to the shared TestEvents list, while the Live base keeps a shared
 * count of existing implementation objects.
 */
#include "HostTestObjects.h"

#include "HostSession.h"
#include "IErrorStringService.h"
#include "IIdleTask.h"
#include "IK2ServiceRegistry.h"
#include "IPMStream.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

// Built on the first call, so it is usable whatever the order of static initialisation. Nothing
// here empties it, so entries pile up until a caller clears them.
std::vector<std::string>& TestEvents()
{
    static std::vector<std::string> events;
    return events;
}

int& TestLiveObjects()
{
    static int live = 0;
    return live;
}

namespace {

constexpr ImplementationID kTestCounterImpl{0x7E0200};
constexpr ImplementationID kTestMarkImpl{0x7E0201};
constexpr ImplementationID kTestSetCounterCmdImpl{0x7E0202};
constexpr ImplementationID kTestCounterCmdDataImpl{0x7E0203};
constexpr ImplementationID kTestStartupImpl{0x7E0204};
constexpr ImplementationID kTestResponderProviderImpl{0x7E0205};
constexpr ImplementationID kTestResponderImpl{0x7E0206};
constexpr ImplementationID kTestIdleTaskImpl{0x7E0207};
constexpr ImplementationID kTestErrorStringImpl{0x7E0208};

// Counts through construction and destruction of the object it is a base of, so a count that stays
// up after a session ends points to an unreleased reference.
struct Live {
    Live() { ++TestLiveObjects(); }
    ~Live() { --TestLiveObjects(); }
};

class TestCounter final : public CPMUnknown<ITestCounter>, Live {
public:
    using CPMUnknown::CPMUnknown;
    int32_t Get() const override { return fValue; }
    // PreDirty has to come before the assignment, because undo needs the old value.
    void Set(int32_t value) override
    {
        PreDirty();
        fValue = value;
    }
    // One function serves both directions: XferInt32 takes the field by reference and the stream's
    // mode decides whether it is read or written.
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferInt32(fValue); }

private:
    int32_t fValue = 0;
};
// The number must equal kTestCounterImpl, since the resource table finds the implementation by
// that ID; the same pairing holds for each CREATE line below.
CREATE_PERSIST_PMINTERFACE(TestCounter, 0x7E0200);

class TestMark final : public CPMUnknown<ITestMark>, Live {
public:
    using CPMUnknown::CPMUnknown;
    int32_t Get() const override { return fValue; }
    void Set(int32_t value) override
    {
        PreDirty();
        fValue = value;
    }
    int32_t GetTransient() const override { return fTransient; }
    // Skips PreDirty, and ReadWrite leaves the field out, so neither undo nor a stream ever sees
    // this value.
    void SetTransient(int32_t value) override { fTransient = value; }
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferInt32(fValue); }

private:
    int32_t fValue = 0;
    int32_t fTransient = 0;
};
CREATE_SNAPSHOT_PMINTERFACE(TestMark, 0x7E0201);

class TestCounterCmdData final : public CPMUnknown<ITestCounterCmdData>, Live {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetValue() const override { return fValue; }
    void SetValue(int32_t value) override { fValue = value; }

private:
    int32_t fValue = 0;
};
CREATE_PMINTERFACE(TestCounterCmdData, 0x7E0203);

class TestSetCounterCmd final : public Command, Live {
public:
    explicit TestSetCounterCmd(IPMUnknown* boss) : Command(boss) {}

    // Reads the value from the data interface on its own boss, which the resource table places
    // beside the command. Items without a counter are skipped. With the value -1 and two pages,
    // both counters already hold -1 when the error is set.
    void Do() override
    {
        InterfacePtr<ITestCounterCmdData> data(this, IID_ITESTCOUNTERCMDDATA);
        for (int32_t i = 0; i < GetItemList().Length(); ++i) {
            InterfacePtr<ITestCounter> counter(GetItemList().GetRef(i), IID_ITESTCOUNTER);
            if (counter)
                counter->Set(data->GetValue());
        }
        // Fails after changing: the host must roll the change back.
        if (data->GetValue() < 0) {
            const PMString message("negative counter", PMString::kDontTranslateDuringCall);
            ErrorUtils::PMSetGlobalErrorCode(kFailure, &message);
        }
    }
    // Undo and Redo only record that they were called; the counter's value is restored through its
    // PreDirty, not here.
    void Undo() override { TestEvents().push_back("undo"); }
    void Redo() override { TestEvents().push_back("redo"); }
};
CREATE_PMINTERFACE(TestSetCounterCmd, 0x7E0202);

class TestStartup final : public CPMUnknown<IStartupShutdownService>, Live {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override
    {
        TestEvents().push_back("startup");
        // The idle task sits on the session boss through the resource table's second list; without
        // it only the event is recorded.
        InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_ITESTIDLETASK);
        if (task)
            task->InstallTask(0);
    }
    void Shutdown() override { TestEvents().push_back("shutdown"); }
};
CREATE_PMINTERFACE(TestStartup, 0x7E0204);

class TestResponderProvider final : public CServiceProvider, Live {
public:
    using CServiceProvider::CServiceProvider;
    ServiceID GetServiceID() override { return kAfterNewDocSignal; }
    bool HasMultipleIDs() const override { return true; }
    void GetServiceIDs(std::vector<ServiceID>& ids) override
    {
        // Appends, so IDs already in the vector stay.
        ids.insert(ids.end(), {kAfterNewDocSignal, kAfterOpenDocSignal, kBeforeSaveDocSignal, kBeforeCloseDocSignal,
                               kAfterCloseDocSignal});
    }
};
CREATE_PMINTERFACE(TestResponderProvider, 0x7E0205);

class TestResponder final : public CResponder, Live {
public:
    using CResponder::CResponder;
    void Respond(ISignalMgr* signalMgr) override
    {
        InterfacePtr<IDocumentSignalData> data(signalMgr, IID_IDOCUMENTSIGNALDATA);
        // A signal manager without document data, or with a document no longer in its database,
        // gives the bare text, such as "signal 3596" instead of "signal 3596 document".
        const bool hasDocument = data && data->GetDocument().ExistsInDB();
        TestEvents().push_back("signal " + std::to_string(signalMgr->GetSignal().Get())
                               + (hasDocument ? " document" : ""));
    }
};
CREATE_PMINTERFACE(TestResponder, 0x7E0206);

// Runs until told otherwise; skips while the host is busy.
class TestIdleTask final : public CIdleTask, Live {
public:
    using CIdleTask::CIdleTask;
    uint32_t RunTask(uint32_t appFlags, IdleTimer*) override
    {
        // The mask covers bits 1 to 4: flags of 0x01 pass and record "idle", while 0x04 returns
        // kOnFlagChange and records nothing.
        if ((appFlags & 0x1E) != 0)
            return kOnFlagChange;
        TestEvents().push_back("idle");
        return kNextIdle;
    }
    const char* TaskName() override { return "test idle task"; }
};
CREATE_PMINTERFACE(TestIdleTask, 0x7E0207);

// The texts of the test plug-in's codes in its table.
class TestErrorStrings final : public CErrorStringService, Live {
public:
    explicit TestErrorStrings(IPMUnknown* boss) : CErrorStringService(boss, kTestPluginID, kTestErrorStringTable) {}
};
CREATE_PMINTERFACE(TestErrorStrings, 0x7E0208);

const ErrorStringTable kTestErrorTexts{
    kTestPluginID, kTestErrorStringTable, {{0x7E0001, "The counter is out of range."}, {0x7E00FF, "Last code."}}};
// Another table of the same prefix, which the service does not read.
const ErrorStringTable kOtherErrorTexts{kTestPluginID, kTestErrorStringTable + 1, {{0x7E0002, "Not this table."}}};
// These come after the tables they refer to, because objects in one source file are initialised in
// order of definition.
ErrorStringTableRegistration gErrorTexts(kTestErrorTexts);
ErrorStringTableRegistration gOtherErrorTexts(kOtherErrorTexts);

// The first list defines new bosses, among them a page boss derived from kPageBoss that names its
// own mark. The second adds interfaces to bosses the host already has: counter and mark to pages,
// the idle task to the session.
const PluginResources& TestResources()
{
    static const PluginResources resources{
        kTestPluginID,
        "HostTests",
        {
            {kTestSetCounterCmdBoss,
             kInvalidClass,
             {{IID_ICOMMAND, kTestSetCounterCmdImpl}, {IID_ITESTCOUNTERCMDDATA, kTestCounterCmdDataImpl}},
             "kTestSetCounterCmdBoss"},
            {kTestStartupBoss,
             kInvalidClass,
             {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kTestStartupImpl}},
             "kTestStartupBoss"},
            {kTestResponderBoss,
             kInvalidClass,
             {{IID_IK2SERVICEPROVIDER, kTestResponderProviderImpl}, {IID_IRESPONDER, kTestResponderImpl}},
             "kTestResponderBoss"},
            {kTestDerivedPageBoss, kPageBoss, {{IID_ITESTMARK, kTestMarkImpl}}, "kTestDerivedPageBoss"},
            {kTestErrorStringBoss,
             kInvalidClass,
             {{IID_IK2SERVICEPROVIDER, kErrorStringProviderImpl}, {IID_IERRORSTRINGSERVICE, kTestErrorStringImpl}},
             "kTestErrorStringBoss"},
        },
        {
            {kPageBoss, {{IID_ITESTCOUNTER, kTestCounterImpl}, {IID_ITESTMARK, kTestMarkImpl}}},
            {kSessionBoss, {{IID_ITESTIDLETASK, kTestIdleTaskImpl}}},
        }};
    return resources;
}
PluginResourcesRegistration gResources(&TestResources);

}  // namespace

// Needs a current session. ASSERT_TRUE leaves only this function, so a caller goes on after a
// failure unless it checks for one.
void RegisterTestModule()
{
    std::string error;
    ASSERT_TRUE(HostSession::Current()->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error))
        << error;
}

// Value and item list must be set before ProcessCommand, as Do reads both. If the boss cannot be
// created, the answer is kFailure and no counter is touched.
ErrorCode SetCountersByCommand(const UIDList& items, int32_t value)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kTestSetCounterCmdBoss));
    if (!command)
        return kFailure;
    InterfacePtr<ITestCounterCmdData> data(command, IID_ITESTCOUNTERCMDDATA);
    data->SetValue(value);
    command->SetItemList(items);
    command->SetName(PMString("Set Counter", PMString::kDontTranslateDuringCall));
    return CmdUtils::ProcessCommand(command);
}
