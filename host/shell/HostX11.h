#pragma once

// What the windowed shell asks of the X server directly, through its JUCE's
// connection: clicks sent to whichever window (of any client) is under a
// point, as the server would deliver them, and the pixels on screen.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

#include <string>
#include <vector>

// A click (button 1 left, 3 right) at the point of the window (its pixels),
// delivered to the deepest window there, with the control key held when
// asked. False when there is no display or no such window.
bool HostX11Click(uintptr_t window, int x, int y, int button = 1, bool control = false);
// The pointer moved to the point of the window (its pixels), as a person
// moves the mouse there; the motion is queued for the toolkit. False when
// there is no display or no such window.
bool HostX11MovePointer(uintptr_t window, int x, int y);
// The deepest window at the point of the window (its pixels); 0 when there
// is no display or no such window.
uintptr_t HostX11WindowAt(uintptr_t window, int x, int y);
// A key pressed and released in the window, as the server delivers it to
// the window that has the keyboard focus: NAME is one character or a named
// key (backspace, delete, escape, return, tab, space, up, down, left, right,
// home, end, pageup, pagedown); the modifier keys go down before it and up
// after it. False when there is no display, no window or no such key.
bool HostX11Key(uintptr_t window, const std::string& name, bool shift, bool control, bool alt);
// The window that has the keyboard focus (0 when none).
uintptr_t HostX11Focus();
// Whether the window lies inside the other (a child, a child's child...).
bool HostX11IsInside(uintptr_t window, uintptr_t ancestor);
// Gives the window the keyboard focus.
void HostX11SetFocus(uintptr_t window);
// The window's size (empty when it cannot be read).
juce::Rectangle<int> HostX11WindowArea(uintptr_t window);
// Hands the windows the events that wait in the connection's queue: a round
// trip (as the calls above make) reads the events that came meanwhile into
// it, and the quiet connection would keep them until the next event.
void HostX11DispatchQueued();
// The window's area as shown on screen, child windows of other programs
// included; an invalid image when it cannot be read.
juce::Image HostX11Grab(uintptr_t window, juce::Rectangle<int> area);
// What the screen shows over the windows (their union, in the root window,
// so that windows on top of them show too); an invalid image when it cannot
// be read.
juce::Image HostX11GrabAround(const std::vector<uintptr_t>& windows);
