#pragma once

// The modal dialog in which the page designer writes the text of one
// content node: a label naming the node, a multi-line editor, OK and Cancel.
// OK with nothing but white space is refused with a warning and the dialog
// stays open; the caller reads the text after the dialog ended with 1.

#include "TwJuceDialogComponent.h"

#include <memory>
#include <string>

class ArdoBoxLayoutManager;
class TwStaticLineComponent;

class ArdoNodeContentDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    explicit ArdoNodeContentDialog(const std::wstring& nodeName);
    ~ArdoNodeContentDialog() override;

    void SetText(const std::wstring& text);
    // The editor's text without leading and trailing white space.
    std::wstring GetText() const;

    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<ArdoBoxLayoutManager> fLayout;
    std::unique_ptr<juce::TextButton> fOk;
    std::unique_ptr<juce::TextButton> fCancel;
    std::unique_ptr<juce::Label> fLabel;
    std::unique_ptr<juce::TextEditor> fEditor;
    std::unique_ptr<TwStaticLineComponent> fSeparator;
};
