#pragma once

// The kill-user message: when the editorial server disconnects the
// logged-in user ("nsdl:notifyKillUser" on the notification connection),
// the connection is killed and, once it has ended, a message with the
// user's id waits here until the user interface takes it
// (ArdoKillUserMessageImpl, interface 0xC1A3E). At most one message is
// pending; a second kill replaces it.
//
// The kill and the message come on the notification connection's thread,
// the taking on the main thread; the mutex guards the pending message.

#include "ArdoKillUserMessageData.h"
#include "CPMUnknown.h"
#include "DLServerClientListener.h"
#include "IArdoKillUserMessage.h"

#include <memory>
#include <mutex>

class ArdoKillUserMessage : public DLServerClientListener {
public:
    // The process's holder, made on first use; it then follows the
    // notification connection.
    static ArdoKillUserMessage& GetInstance();
    ~ArdoKillUserMessage() override;

    ArdoKillUserMessage(const ArdoKillUserMessage&) = delete;
    ArdoKillUserMessage& operator=(const ArdoKillUserMessage&) = delete;

    // Kills the notification connection when `userId` is the logged-in
    // user's: 0; any other id (or no user logged in): 12, nothing changes.
    int KillIfCurrentUser(int userId);
    // The pending message into `message` (true), or false and `message`
    // untouched when none is pending.
    bool Take(ArdoKillUserMessageData& message);

    // The connection ended for good: when it was killed, a message with the
    // logged-in user's id is stored.
    void OnClientStopped() override;

private:
    ArdoKillUserMessage();

    std::mutex fLock;
    std::unique_ptr<ArdoKillUserMessageData> fPending;
};

// The session's view of the holder (interface 0xC1A3E on the workspace).
class ArdoKillUserMessageImpl : public CPMUnknown<IArdoKillUserMessage> {
public:
    explicit ArdoKillUserMessageImpl(IPMUnknown* boss);

    bool TakeMessage(ArdoKillUserMessageData& message) override;
    bool IsKilled() const override;
};
