#pragma once

// ArdoModel's idle task (implementation 0xC1A8A, on the session under
// interface 0xC1A2B; the start-up installs it). On every pass in which the
// application is free it writes changed tags back into their content XML
// once the last change is old enough, settles the page items placed since
// the last pass, then runs the oldest queued engine command, if any: one
// command a pass. Main thread only.

#include "IIdleTask.h"

class SoapCommandEng;

class ArdoEngineIdleTask : public CIdleTask {
public:
    explicit ArdoEngineIdleTask(IPMUnknown* boss) : CIdleTask(boss) {}

    uint32_t RunTask(uint32_t appFlags, IdleTimer* timeCheck) override;
    const char* TaskName() override { return "Engine idle task"; }

    // Runs the command (a failure becomes its reply's error), then finishes
    // it: undone in engine mode, closed, released and signalled, in that
    // order, even when a step fails.
    static void Run(SoapCommandEng& command, bool engineMode);

private:
    // Set while the task works, so that a pass nested in its work returns.
    bool fBusy = false;
};
