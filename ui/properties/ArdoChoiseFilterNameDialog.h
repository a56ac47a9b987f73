#pragma once

// The small modal dialog in which the user names the filter values the
// filter bar saves: "Filter Name:" and a one-line field holding the proposed
// name, "Apply" (Return) and "Cancel" (Escape). "Apply" with an empty field
// warns and keeps the dialog open; otherwise it ends with 1 and the caller
// reads the name as typed (spaces kept). "Cancel" ends with 0.

#include "TwJuceDialogComponent.h"

#include <memory>
#include <string>

class ArdoBoxLayoutManager;
class TwStaticLineComponent;

class ArdoChoiseFilterNameDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    explicit ArdoChoiseFilterNameDialog(const std::wstring& proposedName);
    ~ArdoChoiseFilterNameDialog() override;

    std::wstring GetName() const;

    void buttonClicked(juce::Button* button) override;

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<ArdoBoxLayoutManager> fLayout;
    std::unique_ptr<juce::Label> fLabel;
    std::unique_ptr<juce::TextEditor> fName;
    std::unique_ptr<TwStaticLineComponent> fSeparator;
    std::unique_ptr<juce::TextButton> fApply;
    std::unique_ptr<juce::TextButton> fCancel;
};
