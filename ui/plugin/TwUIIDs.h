#pragma once

// ArdoUI's identifiers: its plug-in id, its implementations and classes. The
// spaces overlap in numbers (0x186200 is the plug-in, the start-up service's
// implementation and its class), which the separate id types keep apart.

#include "HostIds.h"

inline constexpr PluginID kArdoUIPluginID{0x186200};

// Implementations.
inline constexpr ImplementationID kTwStartupShutdownImpl{0x186200};

// Classes.
inline constexpr ClassID kTwStartupShutdownBoss{0x186200};  // ArdoUI's start-up service
