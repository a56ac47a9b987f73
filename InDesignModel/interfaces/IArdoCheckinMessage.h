#pragma once

// The check-in messages of the model plug-in (interface 0xC1A2A on the
// session's workspace): the documents that other users checked in, as the
// editorial server announced them, oldest first.

#include "ArdoCheckinMessageData.h"
#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class IArdoCheckinMessage : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOCHECKINMESSAGE;

    // Moves the oldest queued message into the record: true; false (the
    // record untouched) when none is queued or taking is paused.
    virtual bool TakeMessage(ArdoCheckinMessageData& message) = 0;
    // Non-zero pauses taking (the messages stay queued); 0 resumes.
    virtual void SetPaused(int32_t paused) = 0;
};
