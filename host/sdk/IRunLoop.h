#pragma once

// The host's run loop, offered to plug-ins (interface on the session). A
// plug-in that runs a toolkit of its own hands the host the file
// descriptors its toolkit waits on; the host calls back on its main thread
// whenever one is readable, from whichever loop drives it (the windows' or
// the headless idle loop). Callbacks must not block.

#include "IPMUnknown.h"

#include <functional>

inline constexpr PMIID IID_IRUNLOOP{0x7F0D10};

class IRunLoop : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IRUNLOOP;
    using Callback = std::function<void(int fd)>;
    // Calls back while the descriptor is readable; watching it again
    // replaces the callback.
    virtual void WatchFd(int fd, Callback callback) = 0;
    // Stops watching; nothing for a descriptor not watched.
    virtual void UnwatchFd(int fd) = 0;
};
