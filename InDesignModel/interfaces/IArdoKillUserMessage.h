#pragma once

// The kill-user message of the model plug-in (interface 0xC1A3E on the
// session's workspace), through which the user-interface plug-in learns that
// the editorial server disconnected the user.

#include "ArdoKillUserMessageData.h"
#include "IPMUnknown.h"
#include "TwModelIDs.h"

class IArdoKillUserMessage : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOKILLUSERMESSAGE;

    // Takes the pending message: true with the record filled, false (the
    // record untouched) when none is pending.
    virtual bool TakeMessage(ArdoKillUserMessageData& message) = 0;
    // True once the server has killed the notification connection.
    virtual bool IsKilled() const = 0;
};
