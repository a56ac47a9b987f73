#pragma once

// What the hidden text's commands share.

#include "ICommand.h"
#include "TwModelIDs.h"

// Fails the command in progress with the message.
inline void HidTxtCommandFailed(const char* message)
{
    const PMString text(message, PMString::kDontTranslateDuringCall);
    ErrorUtils::PMSetGlobalErrorCode(kFailure, &text);
}
