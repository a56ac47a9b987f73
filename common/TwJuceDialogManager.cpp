/*
 * Records a dialog's result before ending its window's modal state.
 */
#include "TwJuceDialogManager.h"

TwJuceDialogManager::TwJuceDialogManager(juce::Component* window) : fWindow(window) {}

void TwJuceDialogManager::EndDialog(int result)
{
    fResult = result;
    fEnded = true;
    // Null once the window is deleted; the result is still kept.
    if (juce::Component* window = fWindow.getComponent())
        window->exitModalState(result);
}
