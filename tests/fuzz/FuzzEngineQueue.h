#pragma once

// The engine's command queue, closed once for the process: an engine command
// that an input starts is answered at once with the queue's refusal instead
// of waiting for a main thread that never runs it.

#include "ArdoEngineCommangManager.h"

namespace ardofuzz {

inline void CloseEngineQueue()
{
    static const bool closed = [] {
        ArdoEngineCommangManager::GetInstance().Close(L"closed");
        return true;
    }();
    (void)closed;
}

}  // namespace ardofuzz
