/*
 * Turns clicks on two small image buttons into previous and next calls on the registered
 * listeners, and shows a text beside them. Both arrows start disabled, so no click gets through
 * until the owner enables one with SetNextEnabled or SetPreviousEnabled.
 */
#include "ArdoInsertionPointsMainComp.h"

#include "ArdoIcons.h"
#include "TwTranslate.h"

namespace {

std::unique_ptr<juce::ImageButton> MakeArrow(const char* name, juce::Image normal, juce::Image over, juce::Image down)
{
    auto button = std::make_unique<juce::ImageButton>(name);
    const juce::Colour clear = juce::Colours::transparentBlack;
    // The button keeps its own size and the picture is scaled into it with its proportions kept.
    // The final 0 makes the whole rectangle clickable, transparent pixels included.
    button->setImages(false, true, true, normal, 1.0f, clear, over, 1.0f, clear, down, 1.0f, clear, 0.0f);
    button->setEnabled(false);
    // A click on an arrow must not pull the keyboard focus to it.
    button->setWantsKeyboardFocus(false);
    return button;
}

}  // namespace

ArdoInsertionPointsMainComp::ArdoInsertionPointsMainComp()
{
    setWantsKeyboardFocus(false);
    fLabel = std::make_unique<juce::Label>("type", juce::String());
    fLabel->setJustificationType(juce::Justification::centredLeft);
    fLabel->setBorderSize(juce::BorderSize<int>(0));
    fLeft = MakeArrow("greenArrowLeftButton", ArdoGetIconArrowLeft(), ArdoGetIconArrowLeftOver(),
                      ArdoGetIconArrowLeftDown());
    fRight = MakeArrow("greenArrowRightButton", ArdoGetIconArrowRight(), ArdoGetIconArrowRightOver(),
                       ArdoGetIconArrowRightDown());
    fLeft->addListener(this);
    fRight->addListener(this);
    addAndMakeVisible(*fLabel);
    addAndMakeVisible(*fLeft);
    addAndMakeVisible(*fRight);
}

ArdoInsertionPointsMainComp::~ArdoInsertionPointsMainComp()
{
    fRight.reset();
    fLeft.reset();
    fLabel.reset();
}

void ArdoInsertionPointsMainComp::SetLabel(const juce::String& text)
{
    fLabel->setText(text.isEmpty() ? juce::String(TwTranslate(L"EI none").c_str()) : text, juce::dontSendNotification);
}

void ArdoInsertionPointsMainComp::buttonClicked(juce::Button* button)
{
    if (button == fLeft.get())
        fListeners.Call(this, [](ArdoInsertionPointsMainCompListener& l) { l.PreviousClicked(); });
    else if (button == fRight.get())
        fListeners.Call(this, [](ArdoInsertionPointsMainCompListener& l) { l.NextClicked(); });
}

void ArdoInsertionPointsMainComp::resized()
{
    fLeft->setBounds(10, 15, 16, 16);
    fRight->setBounds(35, 15, 16, 16);
    // Starts at 60 and stops 5 pixels before the right edge: a strip 300 wide gives 300 - 65 =
    // 235, so the label ends at 295.
    fLabel->setBounds(60, 15, getWidth() - 65, 20);
}
