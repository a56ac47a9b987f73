#pragma once

// The dialog manager of a dialog window run modally by TwRunModalDialog.

#include "TwDialogManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TwJuceDialogManager : public TwDialogManager {
public:
    explicit TwJuceDialogManager(juce::Component* window);

    // Keeps the result and ends the window's modal state with it.
    void EndDialog(int result) override;

    int GetResult() const { return fResult; }
    // Whether the content ended the dialog (rather than the user closing
    // the window).
    bool HasEnded() const { return fEnded; }

private:
    int fResult = 0;
    bool fEnded = false;
    juce::Component::SafePointer<juce::Component> fWindow;
};
