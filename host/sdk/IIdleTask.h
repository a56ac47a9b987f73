#pragma once

// Idle tasks: the host's loop calls each installed task when its delay has
// passed. The application flags tell a task what the host is busy with (any
// of bits 1 to 4 set: the task should not run now). A task answers the delay
// before its next call in milliseconds, or one of the values below. Calls
// may nest (a task that pumps the loop is called again from inside itself).

#include "CPMUnknown.h"

#include <cstdint>

class IdleTimer {
public:
    // Milliseconds left in this idle period.
    virtual uint32_t operator()() const = 0;
    virtual ~IdleTimer() = default;
};

class IIdleTask : public IPMUnknown {
public:
    // Delays a task may answer.
    static constexpr uint32_t kEndOfTime = 0xFFFFFFFF;     // never again until installed anew
    static constexpr uint32_t kOnFlagChange = 0xFFFFFFFE;  // when the application flags change
    static constexpr uint32_t kNextIdle = 0xFFFFFFFD;      // at the next pass of the loop

    // Application flags.
    static constexpr uint32_t kInBackground = 1u << 0;
    static constexpr uint32_t kModalDialogUp = 1u << 1;
    static constexpr uint32_t kMouseTracking = 1u << 2;
    static constexpr uint32_t kUserActive = 1u << 3;
    static constexpr uint32_t kAppBusy = 1u << 4;

    // Installs the task (again) to run after `delayMs`.
    virtual void InstallTask(uint32_t delayMs) = 0;
    virtual void UninstallTask() = 0;
    virtual uint32_t RunTask(uint32_t appFlags, IdleTimer* timeCheck) = 0;
    virtual const char* TaskName() = 0;
};

// The base of idle tasks: installation and removal are the host's.
class CIdleTask : public CPMUnknown<IIdleTask> {
public:
    explicit CIdleTask(IPMUnknown* boss) : CPMUnknown<IIdleTask>(boss) {}

    void InstallTask(uint32_t delayMs) override;
    void UninstallTask() override;
    const char* TaskName() override { return ""; }
};
