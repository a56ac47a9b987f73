/*
 * Puts JUCE's colour selector and two buttons together and turns a button press into a call to the
 * listeners. The colour being edited is held by the inner selector alone; SetColour() writes it
 * there and OK reads it back.
 */
#include "ArdoColourSelector.h"

#include "TwTranslate.h"


ArdoColourSelector::ArdoColourSelector()
    : fSelector(juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                    juce::ColourSelector::showColourspace,
                4, 7),
      fOkButton("btOk"),
      fCancelButton("btCancel")
{
    // Lets whatever lies behind this component show through.
    fSelector.setColour(juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    fOkButton.setButtonText(juce::String(TwTranslate(L"Ok").c_str()));
    fCancelButton.setButtonText(juce::String(TwTranslate(L"Cancel").c_str()));
    fOkButton.addListener(this);
    fCancelButton.addListener(this);
    addAndMakeVisible(fSelector);
    addAndMakeVisible(fOkButton);
    addAndMakeVisible(fCancelButton);
}

ArdoColourSelector::~ArdoColourSelector() = default;

void ArdoColourSelector::AddListener(Listener* listener) { fListeners.Add(listener); }

void ArdoColourSelector::SetColour(juce::Colour colour, juce::NotificationType notification)
{
    fSelector.setCurrentColour(colour, notification);
}

void ArdoColourSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 400 x 300 the selector ends at y = 264 and the buttons run from 270 to 294, OK from x =
    // 160 and Cancel from 280.
    fSelector.setBounds(0, 0, w, h - 36);
    fOkButton.setBounds(w - 240, h - 30, 100, 24);
    fCancelButton.setBounds(w - 120, h - 30, 100, 24);
}

void ArdoColourSelector::buttonClicked(juce::Button* button)
{
    if (button == &fOkButton) {
        // Copied before the calls, since a listener may delete this object and the inner selector
        // with it.
        const juce::Colour colour = fSelector.getCurrentColour();
        fListeners.Call(this, [colour](Listener& listener) { listener.ColourSelected(colour); });
    } else if (button == &fCancelButton) {
        fListeners.Call(this, [](Listener& listener) { listener.SelectionCancelled(); });
    }
}
