#pragma once

// Mutes the tag utilities' notifications of tagging events for its life and
// then puts back the muted state it found, so lockers nest. Requests and
// flushes of content updates still reach the listeners. Without the tag
// utilities it does nothing. Main thread only.

class ArdoTagNotifyLocker {
public:
    ArdoTagNotifyLocker();
    virtual ~ArdoTagNotifyLocker();
    ArdoTagNotifyLocker(const ArdoTagNotifyLocker&) = delete;
    ArdoTagNotifyLocker& operator=(const ArdoTagNotifyLocker&) = delete;

private:
    bool fWasMuted = false;
};
