#pragma once

// The native (X) windows below a window the host hands over, in the window
// system's order: 0 when there is none, or without a display.

#include <cstdint>

uintptr_t TwFirstChildWindow(uintptr_t window);
uintptr_t TwNextSiblingWindow(uintptr_t window);

// Sends what JUCE has queued for the window system (drawing included) now.
void TwFlushNativeWindows();

// Hands JUCE the window system's events that wait in the connection's queue.
// A round trip made outside JUCE's own event callback (a window's state, its
// tree) reads the events that came meanwhile into that queue: the
// connection then stays quiet, and they would wait for the next event.
void TwDispatchQueuedNativeEvents();
