#pragma once

// The descriptors plug-ins watch through IRunLoop. Without a driver the
// headless idle loop waits on them (HostRunLoopWait); the windowed shell
// installs a driver that hands them to its own event loop, which then calls
// HostRunLoopDispatch.

#include <vector>

class HostObjectModel;

class HostRunLoopDriver {
public:
    virtual ~HostRunLoopDriver() = default;
    virtual void Watch(int fd) = 0;
    virtual void Unwatch(int fd) = 0;
};

// Installs the driver (null: none), handing it every watched descriptor and
// taking them back from the previous one.
void HostRunLoopSetDriver(HostRunLoopDriver* driver);
// Calls the descriptor's callback (nothing when it is not watched).
void HostRunLoopDispatch(int fd);
// Without a driver: waits up to the time for a watched descriptor to become
// readable and calls back each readable one; false when none was. With a
// driver, or with nothing watched, it only sleeps for the time.
bool HostRunLoopWait(int timeoutMs);
std::vector<int> HostRunLoopWatched();

void RegisterHostRunLoop(HostObjectModel& model);
