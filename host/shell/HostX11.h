#pragma once

// What the windowed shell asks of the X server directly, through its JUCE's
// connection: clicks sent to whichever window (of any client) is under a
// point, as the server would deliver them, and the pixels on screen.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// A left click at the point of the window (its pixels), delivered to the
// deepest window there. False when there is no display or no such window.
bool HostX11Click(uintptr_t window, int x, int y);
// The window's area as shown on screen, child windows of other programs
// included; an invalid image when it cannot be read.
juce::Image HostX11Grab(uintptr_t window, juce::Rectangle<int> area);
