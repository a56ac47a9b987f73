#include "ArdoColourSelector.h"

#include "TwTranslate.h"

#include <algorithm>

ArdoColourSelector::ArdoColourSelector()
    : fSelector(juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                    juce::ColourSelector::showColourspace,
                4, 7),
      fOkButton("btOk"),
      fCancelButton("btCancel")
{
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

void ArdoColourSelector::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoColourSelector::SetColour(juce::Colour colour, juce::NotificationType notification)
{
    fSelector.setCurrentColour(colour, notification);
}

void ArdoColourSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    fSelector.setBounds(0, 0, w, h - 36);
    fOkButton.setBounds(w - 240, h - 30, 100, 24);
    fCancelButton.setBounds(w - 120, h - 30, 100, 24);
}

template <class Call>
void ArdoColourSelector::Notify(Call call)
{
    const juce::Component::SafePointer<ArdoColourSelector> alive(this);
    const std::vector<Listener*> listeners = fListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend() && alive != nullptr; ++it)
        call(**it);
}

void ArdoColourSelector::buttonClicked(juce::Button* button)
{
    if (button == &fOkButton) {
        const juce::Colour colour = fSelector.getCurrentColour();
        Notify([colour](Listener& listener) { listener.ColourSelected(colour); });
    } else if (button == &fCancelButton) {
        Notify([](Listener& listener) { listener.SelectionCancelled(); });
    }
}
