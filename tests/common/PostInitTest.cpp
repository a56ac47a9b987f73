#include "ArdoLog.h"
#include "TestSupport.h"
#include "TwPostInitManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

struct Probe : TwPostInit {
    int calls = 0;
    std::function<void()> action;
    void PostInit() override
    {
        ++calls;
        if (action)
            action();
    }
};

// Runs RunAll on another thread so that a deadlock fails the test instead of
// hanging it.
void RunAllWithin(TwPostInitManager& manager, std::chrono::seconds limit)
{
    std::packaged_task<void()> task([&manager] { manager.RunAll(); });
    auto done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "RunAll did not return";
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

}  // namespace

TEST(PostInit, RegistrationTable)
{
    struct Case {
        const char* name;
        std::function<void(TwPostInitManager&, Probe&)> before;  // before RunAll
        bool registered;                                         // Register's answer
        int calls;
    };
    const std::vector<Case> cases = {
        {"registered once", [](auto& m, auto& p) { EXPECT_TRUE(m.Register(&p)); }, true, 1},
        {"registered twice",
         [](auto& m, auto& p) {
             EXPECT_TRUE(m.Register(&p));
             EXPECT_TRUE(m.Register(&p));
         },
         true, 1},
        {"unregistered before the run",
         [](auto& m, auto& p) {
             m.Register(&p);
             m.Unregister(&p);
         },
         true, 0},
        {"never registered", [](auto&, auto&) {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwPostInitManager manager;
        Probe probe;
        c.before(manager, probe);
        EXPECT_EQ(probe.calls, 0);
        manager.RunAll();
        EXPECT_EQ(probe.calls, c.calls);
        EXPECT_TRUE(manager.IsCompleted());

        // After the run nothing is kept and a second run calls nobody again.
        Probe late;
        EXPECT_FALSE(manager.Register(&late));
        manager.RunAll();
        EXPECT_EQ(late.calls, 0);
        EXPECT_EQ(probe.calls, c.calls);
    }
}

TEST(PostInit, EmptyRunOnlyCompletes)
{
    TwPostInitManager manager;
    EXPECT_FALSE(manager.IsCompleted());
    manager.RunAll();
    EXPECT_TRUE(manager.IsCompleted());
}

TEST(PostInit, TheInstanceIsOnePerProcess)
{
    EXPECT_EQ(&TwPostInitManager::GetInstance(), &TwPostInitManager::GetInstance());
}

TEST(PostInit, AThrowingObjectDoesNotStopTheOthersAndStaysPending)
{
    TwPostInitManager manager;
    Probe a, b, c;
    bool fail = true;
    b.action = [&fail] {
        if (fail)
            throw std::runtime_error("panel not ready");
    };
    for (Probe* p : {&a, &b, &c})
        manager.Register(p);

    EXPECT_THROW(manager.RunAll(), std::runtime_error);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(manager.IsCompleted());

    const std::string log = ardotest::ReadFile(ArdoLogFilePath());
    EXPECT_NE(log.find("[error] Deferred initialisation failed"), std::string::npos) << log;
    EXPECT_NE(log.find("panel not ready"), std::string::npos) << log;

    // Still collecting: a later object is kept, and the next run calls only
    // what has not run successfully.
    Probe d;
    EXPECT_TRUE(manager.Register(&d));
    fail = false;
    manager.RunAll();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(manager.IsCompleted());
}

TEST(PostInit, APostInitMayRegisterAndUnregisterDuringTheRun)
{
    TwPostInitManager manager;
    // The registry runs in address order: pair[0] runs before pair[1].
    Probe pair[2];
    Probe added;
    pair[0].action = [&] {
        EXPECT_TRUE(manager.Register(&added));
        manager.Unregister(&pair[1]);
        manager.Unregister(&pair[0]);  // an object going away during its own call
    };
    manager.Register(&pair[1]);
    manager.Register(&pair[0]);

    RunAllWithin(manager, std::chrono::seconds(10));
    EXPECT_TRUE(manager.IsCompleted());
    EXPECT_EQ(pair[0].calls, 1);
    EXPECT_EQ(pair[1].calls, 0);
    EXPECT_EQ(added.calls, 1);  // registered during the run, called in the same run
}
