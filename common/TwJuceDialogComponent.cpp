/*
 * Paints the dialog background and forwards a dialog's result to its manager.
 */
#include "TwJuceDialogComponent.h"

#include "TwDialogManager.h"

const juce::Colour TwJuceDialogComponent::kBackground(240, 240, 240);

// JUCE paints nothing behind an opaque component, so paint must fill it all.
TwJuceDialogComponent::TwJuceDialogComponent() { setOpaque(true); }

void TwJuceDialogComponent::paint(juce::Graphics& g) { g.fillAll(kBackground); }

void TwJuceDialogComponent::EndDialog(int result)
{
    if (fDialogManager != nullptr)
        fDialogManager->EndDialog(result);
}
