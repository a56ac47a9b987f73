#pragma once

// The error dialog: a warning sign, the error's code and message and, on
// request, a read-only text for the developer that repeats the message and
// lists the texts of the reply's information entries.

#include "ArdoErrorInfo.h"
#include "TwJuceDialogComponent.h"

#include <memory>
#include <string>
#include <vector>

class TwStaticLineComponent;

class ArdoErrorDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    static constexpr int kWidth = 600;
    static constexpr int kCollapsedHeight = 160;
    static constexpr int kExpandedHeight = 287;

    // Builds the dialog collapsed. `message` is the composed message of the
    // code (ArdoErrorManager::GetErrorText).
    ArdoErrorDialog(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries);
    ~ArdoErrorDialog() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<juce::GroupComponent> fDeveloperGroup;
    std::unique_ptr<juce::Label> fMessageLabel;
    std::unique_ptr<juce::TextButton> fCloseButton;
    std::unique_ptr<juce::TextEditor> fDeveloperText;
    std::unique_ptr<juce::TextButton> fShowButton;
    std::unique_ptr<TwStaticLineComponent> fSeparator;

    JUCE_DECLARE_NON_COPYABLE(ArdoErrorDialog)
};
