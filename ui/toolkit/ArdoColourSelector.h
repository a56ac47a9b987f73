#pragma once

// A colour chooser with OK and Cancel: JUCE's colour selector above, the two
// buttons at the bottom right. It closes nothing itself; it tells its
// listeners, last registered first, which button was pressed (with the
// colour for OK). A listener may delete the selector; the remaining
// listeners are then not called.

#include "TwListenerList.h"

#include <juce_gui_extra/juce_gui_extra.h>

class ArdoColourSelector : public juce::Component, public juce::Button::Listener {
public:
    class Listener {
    public:
        virtual void ColourSelected(juce::Colour colour) = 0;
        virtual void SelectionCancelled() = 0;

    protected:
        ~Listener() = default;
    };

    ArdoColourSelector();
    ~ArdoColourSelector() override;

    // Not owned; null or an already registered listener is ignored.
    void AddListener(Listener* listener);
    // Sets the selector's colour; `notification` is for the selector's own
    // change broadcast, not for this class's listeners.
    void SetColour(juce::Colour colour, juce::NotificationType notification);
    juce::Colour GetColour() const { return fSelector.getCurrentColour(); }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::ColourSelector fSelector;
    juce::TextButton fOkButton;
    juce::TextButton fCancelButton;
    TwListenerList<Listener> fListeners;

    JUCE_DECLARE_NON_COPYABLE(ArdoColourSelector)
};
