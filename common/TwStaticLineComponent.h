#pragma once

// A thin separator line in the look-and-feel colour of group outlines.

#include <juce_gui_basics/juce_gui_basics.h>

class TwStaticLineComponent : public juce::Component {
public:
    // Orientation flag: without it the line is horizontal.
    static constexpr int kVertical = 8;

    // A horizontal line given a height of 0 gets the height 2; a vertical
    // line given a width of 0 gets the width 2. The owner places it later.
    TwStaticLineComponent(const juce::String& name, int width, int height, int flags);

    void paint(juce::Graphics& g) override;
    void enablementChanged() override { repaint(); }

private:
    JUCE_DECLARE_NON_COPYABLE(TwStaticLineComponent)
};
