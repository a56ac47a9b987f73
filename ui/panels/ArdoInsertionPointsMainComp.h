#pragma once

// The strip along the bottom of the content palette that walks through the
// insertion points of the stories: a label naming the entity that owns the
// insertion point before the caret, and a left (previous) and a right (next)
// arrow. It decides nothing: its owner sets the label and the arrows and
// does the moving when told of a click.

#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ArdoInsertionPointsMainComp : public juce::Component, public juce::Button::Listener {
public:
    class ArdoInsertionPointsMainCompListener {
    public:
        virtual ~ArdoInsertionPointsMainCompListener() = default;
        virtual void NextClicked() = 0;
        virtual void PreviousClicked() = 0;
    };

    ArdoInsertionPointsMainComp();
    ~ArdoInsertionPointsMainComp() override;

    // Each listener once; called from the last registered to the first.
    void AddListener(ArdoInsertionPointsMainCompListener* listener) { fListeners.Add(listener); }
    void RemoveListener(ArdoInsertionPointsMainCompListener* listener) { fListeners.Remove(listener); }

    // Shows the text, or "EI none" when it is empty.
    void SetLabel(const juce::String& text);
    juce::String GetLabel() const { return fLabel->getText(); }
    void SetNextEnabled(bool enabled) { fRight->setEnabled(enabled); }
    void SetPreviousEnabled(bool enabled) { fLeft->setEnabled(enabled); }

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    std::unique_ptr<juce::Label> fLabel;
    std::unique_ptr<juce::ImageButton> fLeft;
    std::unique_ptr<juce::ImageButton> fRight;
    TwListenerList<ArdoInsertionPointsMainCompListener> fListeners;
};
