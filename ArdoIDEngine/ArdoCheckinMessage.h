#pragma once

// The check-in message queue: the documents that the editorial server
// announced as checked in ("nsdl:messageCheckin" on the notification
// connection, posted from that connection's thread), oldest first, until the
// user interface takes them one at a time on the main thread
// (ArdoCheckinMessageImpl, interface 0xC1A2A), which may pause the taking
// while it checks documents in itself.

#include "ArdoCheckinMessageData.h"
#include "CPMUnknown.h"
#include "IArdoCheckinMessage.h"

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <deque>

class ArdoCheckinMessage {
public:
    // The process's queue, made on first use.
    static ArdoCheckinMessage& GetInstance();
    virtual ~ArdoCheckinMessage();

    ArdoCheckinMessage(const ArdoCheckinMessage&) = delete;
    ArdoCheckinMessage& operator=(const ArdoCheckinMessage&) = delete;

    // Appends a copy at the back; any thread.
    void Post(const ArdoCheckinMessageData& message);
    // The oldest message into `message`, removed (true); false and `message`
    // untouched when the queue is empty.
    bool Take(ArdoCheckinMessageData& message);

private:
    ArdoCheckinMessage();

    boost::mutex fLock;
    std::deque<ArdoCheckinMessageData> fMessages;
};

// The session's view of the queue (interface 0xC1A2A on the workspace); the
// paused flag belongs to it and is used on the main thread only.
class ArdoCheckinMessageImpl : public CPMUnknown<IArdoCheckinMessage> {
public:
    explicit ArdoCheckinMessageImpl(IPMUnknown* boss);

    bool TakeMessage(ArdoCheckinMessageData& message) override;
    void SetPaused(int32_t paused) override;

private:
    int32_t fPaused = 0;
};
