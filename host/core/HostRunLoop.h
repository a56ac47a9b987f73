#pragma once

// The descriptors plug-ins watch through IRunLoop. Without a driver the
// headless idle loop waits on them (HostRunLoopWait); the windowed shell
// installs a driver that hands them to its own event loop, which then calls
// HostRunLoopDispatch.

#include "IRunLoop.h"

#include <string>
#include <vector>

class HostObjectModel;

class HostRunLoopDriver {
public:
    virtual ~HostRunLoopDriver() = default;
    virtual void Watch(int fd) = 0;
    virtual void Unwatch(int fd) = 0;
    // The plug-ins' modal windows changed (HostRunLoopModalWindows has the
    // new list).
    virtual void ModalWindowsChanged(const std::vector<IRunLoop::ModalWindow>& before) { (void)before; }
    // A plug-in's modal loop asks the host to serve what is pending.
    virtual void Serve() {}
    // A plug-in's long wait on the main thread asks the host to draw its
    // windows and take a request to quit (IRunLoop::ServeWhileBusy).
    virtual void ServeBusy() {}
};

// The application is asked to quit (its window closed, File > Quit, an
// interruption). Safe in a signal handler; it stays asked.
void HostRunLoopRequestQuit();
bool HostRunLoopQuitRequested();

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
// The plug-ins' modal windows now, the front one last.
const std::vector<IRunLoop::ModalWindow>& HostRunLoopModalWindows();

// Tells every plug-in that the host's pictures begin (true) or end (false).
void HostPluginPicturesUnderway(bool taking);
// Every plug-in's pictures of its own dialogs, written into the folder; the
// paths written.
std::vector<std::string> HostPluginPicturesTake(const std::string& folder);

void RegisterHostRunLoop(HostObjectModel& model);
