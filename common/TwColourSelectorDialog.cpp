/*
 * Shows a colour selector above two buttons and turns a click into the dialog's result through
 * EndDialog. The selector alone holds the colour, so the caller reads GetColour while the dialog
 * still exists.
 */
#include "TwColourSelectorDialog.h"

#include "TwTranslate.h"

TwColourSelectorDialog::TwColourSelectorDialog(juce::Colour colour)
    : fSelector(std::make_unique<juce::ColourSelector>()),
      fOkButton(std::make_unique<juce::TextButton>(juce::String(TwTranslate(L"Ok").c_str()))),
      fCancelButton(std::make_unique<juce::TextButton>(juce::String(TwTranslate(L"Cancel").c_str())))
{
    // Closing the window must not apply a colour the user turned down.
    SetCloseResult(kCancel);

    fSelector->setColour(juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    fSelector->setCurrentColour(colour, juce::dontSendNotification);
    addAndMakeVisible(*fSelector);
    addAndMakeVisible(*fOkButton);
    fOkButton->addListener(this);
    addAndMakeVisible(*fCancelButton);
    fCancelButton->addListener(this);
    // Comes last: it triggers resized(), which uses all three children.
    setSize(300, 400);
}

TwColourSelectorDialog::~TwColourSelectorDialog() = default;

// After "Cancel" this still gives the colour last shown, not the starting one.
juce::Colour TwColourSelectorDialog::GetColour() const { return fSelector->getCurrentColour(); }

void TwColourSelectorDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 300 by 400 the selector is 356 high; the buttons start at y 366, x 40 and 170.
    fSelector->setBounds(0, 0, w, h - 44);
    fOkButton->setBounds(w - 260, h - 34, 110, 24);
    fCancelButton->setBounds(w - 130, h - 34, 110, 24);
}

void TwColourSelectorDialog::buttonClicked(juce::Button* button)
{
    if (button == fOkButton.get())
        EndDialog(kOk);
    else if (button == fCancelButton.get())
        EndDialog(kCancel);
}
