// The engine idle task: it runs the oldest queued engine command, one a
// pass, only while the host is free and never nested in a command's own
// work; a command is finished (undone in engine mode, closed, released)
// and its thread woken whatever it did.

#include "OxTestDocument.h"

#include "ArdoEngineCommands.h"
#include "ArdoEngineCommangManager.h"
#include "ArdoEngineIdleTask.h"
#include "IIdleTask.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What happened to the commands, in order, from any thread.
class Events {
public:
    // Locked because the waiter threads add their "signalled" event while the test's thread may be
    // using the list.
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fEvents.push_back(event);
    }
    // Returns the events and empties the list under one lock, so each check sees what happened
    // since the previous Take and no event is lost in between.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return std::exchange(fEvents, {});
    }

private:
    std::mutex fLock;
    std::vector<std::string> fEvents;
};

// An engine command that records its steps; its work is a function.
class RecordingCommand final : public ArdoEngineCommand<SCPlaceEis> {
public:
    // Keeps a reference to events, which must outlive the command. An empty work function is
    // allowed, and Execute then just records its step.
    RecordingCommand(std::string name, Events& events, std::function<void()> work = {})
        : ArdoEngineCommand(nullptr), fName(std::move(name)), fEvents(events), fWork(std::move(work))
    {
    }
    void Execute() override
    {
        // Recorded before the work runs, so the event is there even when the work throws.
        fEvents.Add(fName + " execute");
        if (fWork)
            fWork();
    }
    void UndoDocuments() override { fEvents.Add(fName + " undo"); }
    void CloseDocuments() override { fEvents.Add(fName + " close"); }
    void ReleaseDocuments() override { fEvents.Add(fName + " release"); }

    // The request thread's wait, on a thread of its own.
    void WaitOnThread()
    {
        // The thread uses this command through its captured this, so JoinWaiter must be called
        // before the command goes out of scope. Destroying a std::thread that is still joinable
        // ends the program.
        fWaiter = std::thread([this] {
            WaitDone();
            fEvents.Add(fName + " signalled");
        });
    }
    // After the join the "signalled" event is certain to be in the list, so tests call it before
    // Take.
    void JoinWaiter() { fWaiter.join(); }

private:
    std::string fName;
    Events& fEvents;
    std::function<void()> fWork;
    std::thread fWaiter;
};

// Tests either call ArdoEngineIdleTask::Run on a command directly or push commands into the shared
// queue and run single passes. The recorded events show what was done and in which order.
class EngineIdleTaskTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(task); }
    void TearDown() override
    {
        // The queue is a singleton that outlives the test, and the commands are local variables of
        // the test bodies. Left in it, their pointers would dangle when the next test runs a pass.
        while (ArdoEngineCommangManager::GetInstance().Pop() != nullptr) {
        }
    }
    uint32_t Pass(uint32_t flags = 0) { return task->RunTask(flags, nullptr); }

    // Members are initialised in declaration order, so the document exists before task is looked
    // up in the session.
    OxTestDocument doc;
    InterfacePtr<IIdleTask> task{GetExecutionContextSession(), IID_IARDOENGINEIDLETASK};
    Events events;
};

TEST_F(EngineIdleTaskTest, AFailingCommandIsStillUndoneClosedReleasedAndSignalledInThatOrder)
{
    for (const bool engineMode : {true, false}) {
        RecordingCommand command("a", events, [] { BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Broken")); });
        command.WaitOnThread();
        // The exception does not leave Run. Its code and text are kept on the command, where they
        // are read below.
        ArdoEngineIdleTask::Run(command, engineMode);
        command.JoinWaiter();
        std::vector<std::string> expected{"a execute", "a undo", "a close", "a release", "a signalled"};
        // Removes "a undo" at index 1, which leaves execute, close, release and signalled.
        if (!engineMode)
            expected.erase(expected.begin() + 1);  // a client keeps what it fetched
        EXPECT_EQ(events.Take(), expected) << engineMode;
        EXPECT_EQ(command.GetErrorCode(), 36);
        EXPECT_EQ(command.GetErrorMessage(), L"Broken");
    }
}

TEST_F(EngineIdleTaskTest, OneCommandAPassOldestFirstAndOnlyWhileTheHostIsFree)
{
    RecordingCommand first("first", events);
    RecordingCommand second("second", events);
    ArdoEngineCommangManager::GetInstance().Push(&first);
    ArdoEngineCommangManager::GetInstance().Push(&second);
    for (const uint32_t busy : {IIdleTask::kModalDialogUp, IIdleTask::kMouseTracking, IIdleTask::kUserActive,
                                IIdleTask::kAppBusy}) {
        // A pass refused for a busy host asks to be called when the flags change and leaves the
        // queue as it was; both commands still run below, in their order.
        EXPECT_EQ(Pass(busy), IIdleTask::kOnFlagChange) << busy;
        EXPECT_TRUE(events.Take().empty()) << busy;
    }
    first.WaitOnThread();
    // Being in the background does not count as busy. The events lack an "undo" step, so this pass
    // does not run the command in engine mode.
    EXPECT_EQ(Pass(IIdleTask::kInBackground), IIdleTask::kNextIdle);
    first.JoinWaiter();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"first execute", "first close", "first release", "first signalled"}));
    second.WaitOnThread();
    EXPECT_EQ(Pass(), IIdleTask::kNextIdle);
    second.JoinWaiter();
    EXPECT_EQ(events.Take().front(), "second execute");
    EXPECT_EQ(Pass(), IIdleTask::kNextIdle);  // nothing queued
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(EngineIdleTaskTest, APassNestedInACommandTakesNoFurtherCommand)
{
    uint32_t nested = 0;
    // The command's work runs a pass itself while waiting is still queued, which is the nesting
    // the task has to notice.
    RecordingCommand outer("outer", events, [&] { nested = Pass(); });
    RecordingCommand waiting("waiting", events);
    ArdoEngineCommangManager::GetInstance().Push(&outer);
    ArdoEngineCommangManager::GetInstance().Push(&waiting);
    outer.WaitOnThread();
    Pass();
    outer.JoinWaiter();
    EXPECT_EQ(nested, IIdleTask::kNextIdle);
    EXPECT_EQ(events.Take().front(), "outer execute");
    // The command is still in the queue, so neither the nested pass nor the outer one took it.
    EXPECT_EQ(ArdoEngineCommangManager::GetInstance().Pop(), &waiting);
}

}  // namespace
