#pragma once

// Runs a dialog content modally in a dialog window on the message thread.

#include <functional>
#include <string>

namespace juce { class Component; class PopupMenu; }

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

// Whether windows can be shown: a display is connected and the application
// is not quitting (a dialog or an alert put up then would hold its
// shutdown; what it would show is logged instead).
bool TwCanShowWindows();
// Why no window can be shown, as the first words of that log record: "No
// display" or "Quitting".
const wchar_t* TwNoWindowsReason();

// Runs the modal loop of a window already shown modally (a dialog, an
// alert) and answers its result. Meanwhile the pass set below runs on a
// short timer, so the application around the plug-in goes on.
// The keyboard focus goes to `focus` (when given) as soon as the window can
// take it, unless something inside the window has it by then.
int TwRunModalLoop(juce::Component& window, juce::Component* focus = nullptr);
// What a modal loop runs on each pass, and once more with `ended` true when
// the loop has ended (the plug-in that hosts the toolkit sets it once its
// toolkit runs in the host's loop; empty: nothing).
void TwSetModalLoopPass(std::function<void(bool ended)> pass);
// Whether `window` runs a modal loop whose keyboard focus has not reached
// the component asked for yet: keys sent to it now would go nowhere. A
// window that has not taken the focus after a few seconds counts as ready.
bool TwIsWaitingForFocus(const juce::Component* window);

// Gives the keyboard focus back to `component` unless it was deleted or is
// blocked by another modal component.
void TwRestoreFocus(juce::Component* component);

// Shows the popup menu at `target` (at the mouse when null) and runs its
// modal loop with the pass set above, as a dialog's; the chosen entry's id,
// 0 when none was chosen.
int TwRunPopupMenu(const juce::PopupMenu& menu, juce::Component* target = nullptr);
