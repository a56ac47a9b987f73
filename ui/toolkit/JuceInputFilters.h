#pragma once

// Input filters of numeric text fields: an edit is let through only when the
// whole text it would leave in the editor is one number, read in the "C"
// locale (the point is the decimal separator, white space around the number
// is allowed). A deletion always goes through, since the editor reports it as
// an empty input.

#include <juce_gui_basics/juce_gui_basics.h>

class JuceDecimalFilter : public juce::TextEditor::InputFilter {
public:
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
};

class JuceIntegerFilter : public juce::TextEditor::InputFilter {
public:
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
};
