#pragma once

// The base of every dialog content: an opaque component on the dialog
// background, which ends its dialog through the dialog manager the runner
// gives it (TwRunModalDialog).

#include <juce_gui_basics/juce_gui_basics.h>

class TwDialogManager;

class TwJuceDialogComponent : public juce::Component {
public:
    TwJuceDialogComponent();

    TwDialogManager* GetDialogManager() const { return fDialogManager; }
    // Only the runner sets it, for the time the dialog runs.
    void SetDialogManager(TwDialogManager* manager) { fDialogManager = manager; }

    // The result the runner returns when the user closes the window (close
    // button or Escape) instead of the content ending the dialog; 0 unless
    // the content says otherwise.
    int GetCloseResult() const { return fCloseResult; }
    void SetCloseResult(int result) { fCloseResult = result; }

    void paint(juce::Graphics& g) override;

    static const juce::Colour kBackground;

protected:
    // Ends the dialog with `result` when the dialog is being run.
    void EndDialog(int result);

private:
    TwDialogManager* fDialogManager = nullptr;
    int fCloseResult = 0;

    JUCE_DECLARE_NON_COPYABLE(TwJuceDialogComponent)
};
