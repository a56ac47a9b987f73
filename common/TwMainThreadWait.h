#pragma once

// Long waits on the host's main thread. A plug-in's start-up installs, on
// the main thread, how that thread's waits serve the host; a wait on that
// thread (a call to a peer, a download) then serves the host on each slice
// of the wait, so the windows are drawn and a request to quit is taken, and
// ends once the application quits. Waits on other threads serve nothing.
//
// Each plug-in carries its own copy and installs it at its start-up.

#include <functional>

namespace TwMainThreadWait {

struct Host {
    // Serves the host once, without waiting (IRunLoop::ServeWhileBusy).
    std::function<void()> serve;
    // True once the application is asked to quit (IRunLoop::IsQuitting);
    // asked on the main thread.
    std::function<bool()> quitting;
};

// On the main thread: its waits serve `host` from now on.
void Install(Host host);
// The waits serve nothing any more.
void Uninstall();

// True on the thread that installed the host.
bool OnMainThread();
// On the main thread: serves the host once (not from inside its own pass).
// Elsewhere nothing.
void Serve();
// True once the application is asked to quit (false without a host). On
// the main thread.
bool Quitting();

}  // namespace TwMainThreadWait
