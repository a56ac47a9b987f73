#pragma once

// ArdoUI's idle task (implementation 0x186202): the one place where work
// that other threads queue reaches the host's main thread. Each pass, unless
// the host is busy: the periodic save of modified server documents, the
// refused-link warning, the tagging tasks that ArdoModel's tag utilities
// reported (ArdoTagTaskManager), at most one check-in message of the server, at most
// one queued order of the mini server, and the server's kill-user message
// for this user.

#include "ArdoTagTaskManager.h"
#include "IIdleTask.h"

#include <ctime>
#include <functional>

class TwIdleTask final : public CIdleTask {
public:
    explicit TwIdleTask(IPMUnknown* boss);

    uint32_t RunTask(uint32_t appFlags, IdleTimer* timeCheck) override;
    // Installed, the task also listens to ArdoModel's tag utilities;
    // uninstalled, it no longer does.
    void InstallTask(uint32_t delayMs) override;
    void UninstallTask() override;
    const char* TaskName() override { return "0x186200kTwIdleTaskKey"; }

    // The periodic save: with an interval of `minutes` (0: never), saves the
    // modified documents of the server once the whole minutes since the last
    // save reach it.
    void AutoSave();

    // The local wall clock (one-second resolution) the periodic save reads;
    // tests replace it (null: the system clock).
    static void SetClock(std::function<std::time_t()> clock);

private:
    void ShowLinkWarning();
    void HandleCheckinMessage();
    void HandleKillUserMessage();

    bool fRunning = false;
    std::time_t fLastSave;
    // Listens to the tag utilities while the task is installed.
    ArdoTagTaskManager fTagTasks;
};
