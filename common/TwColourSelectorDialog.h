#pragma once

// The modal dialog in which the user picks a colour with alpha. Run it with
// TwRunModalDialog: "Ok" ends it with 0, "Cancel" with 1, and closing the
// window (close button or Escape) also counts as "Cancel" (1), so only "Ok"
// applies the colour shown in the selector.

#include "TwJuceDialogComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class TwColourSelectorDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    static constexpr int kOk = 0;
    static constexpr int kCancel = 1;

    explicit TwColourSelectorDialog(juce::Colour colour);
    ~TwColourSelectorDialog() override;

    juce::Colour GetColour() const;

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<juce::ColourSelector> fSelector;
    std::unique_ptr<juce::TextButton> fOkButton;
    std::unique_ptr<juce::TextButton> fCancelButton;

    JUCE_DECLARE_NON_COPYABLE(TwColourSelectorDialog)
};
