#pragma once

// ArdoUI's identifiers: its plug-in id, its implementations, interfaces and
// classes. The spaces overlap in numbers (0x186200 is the plug-in, the
// start-up service's implementation, the idle task's interface and the
// start-up service's class), which the separate id types keep apart.

#include "HostIds.h"

inline constexpr PluginID kArdoUIPluginID{0x186200};

// Implementations.
inline constexpr ImplementationID kTwStartupShutdownImpl{0x186200};
inline constexpr ImplementationID kTwIdleTaskImpl{0x186202};
inline constexpr ImplementationID kCTwDLSelectionObserverImpl{0x186217};

// Interfaces.
inline constexpr PMIID IID_ITWIDLETASK{0x186200};  // the idle task, on the session
inline constexpr PMIID IID_ITWSELECTIONOBSERVER{0x186208};  // the selection observer, on the session

// Classes.
inline constexpr ClassID kTwStartupShutdownBoss{0x186200};  // ArdoUI's start-up service
