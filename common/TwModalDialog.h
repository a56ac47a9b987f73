#pragma once

// Runs a dialog content modally in a dialog window on the message thread.

#include <string>

class TwJuceDialogComponent;

// Shows `content` (owned by the caller, never deleted here) in a dialog
// window titled `title` and runs the window's modal loop. Returns the value
// the content passed to its dialog manager's EndDialog, or the content's
// close result (0 unless it says otherwise) when the user closed the window
// with its close button or Escape. The window is gone when this returns; the
// content keeps what the user entered and has no dialog manager any more.
// Where no display is available nothing is shown and the close result is
// returned.
int TwRunModalDialog(TwJuceDialogComponent* content, const std::wstring& title, bool resizable);

// Whether windows can be shown (a display is connected).
bool TwCanShowWindows();

// Gives the keyboard focus back to `component` unless it was deleted or is
// blocked by another modal component.
namespace juce { class Component; }
void TwRestoreFocus(juce::Component* component);
