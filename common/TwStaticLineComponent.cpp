/*
 * Sizes a separator line and fills it with the outline colour, at half opacity while disabled.
 */
#include "TwStaticLineComponent.h"

TwStaticLineComponent::TwStaticLineComponent(const juce::String& name, int width, int height, int flags)
    : juce::Component(name)
{
    // Only the thickness gets a default; a length of 0 stays 0.
    if ((flags & kVertical) != 0) {
        if (width == 0)
            width = 2;
    } else if (height == 0) {
        height = 2;
    }
    setSize(width, height);
}

void TwStaticLineComponent::paint(juce::Graphics& g)
{
    const juce::Colour outline = findColour(juce::GroupComponent::outlineColourId);
    g.setColour(outline.withAlpha(isEnabled() ? 1.0f : 0.5f));
    g.fillAll();
}
