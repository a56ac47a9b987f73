#pragma once

// The content of the annotation panel: who made the selected annotation and
// when it was made and last changed, a note's text, and the line width, line
// colour and, for a note, background colour, text colour and text size.
// With nothing selected the controls show and change the defaults of new
// annotations. Every change goes to the listeners.
//
// Modes: 0 nothing selected (the defaults), 1 one note, 2 one stroke,
// 3 several shapes, 4 one shape the user may not edit; 3 and 4 change
// nothing.

#include "TwPostInit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class TwAnnotShape;

class TwAnnotMainComp : public juce::Component,
                        public juce::Button::Listener,
                        public juce::TextEditor::Listener,
                        public juce::Slider::Listener,
                        public TwPostInit {
public:
    // The narrowest width that shows the controls in two rows of three;
    // narrower, they wrap into three rows of two.
    static constexpr int kThreeColumnWidth = 390;

    class TwAnnotMainCompListener {
    public:
        virtual ~TwAnnotMainCompListener() = default;
        virtual void TextChanged(const juce::String& text) = 0;
        virtual void LineColourChanged(juce::Colour colour) = 0;
        virtual void BackgroundColourChanged(juce::Colour colour) = 0;
        virtual void TextColourChanged(juce::Colour colour) = 0;
        virtual void LineWidthChanged(double value) = 0;
        virtual void TextSizeChanged(double value) = 0;
    };

    TwAnnotMainComp();
    ~TwAnnotMainComp() override;

    // Null and repeated listeners are left out.
    void AddListener(TwAnnotMainCompListener* listener);
    // `focus`: the note's text takes the keyboard focus.
    void SetSelection(const std::vector<TwAnnotShape*>& shapes, bool focus);
    void SetMode(int mode);
    int GetMode() const { return fMode; }
    bool IsEditingDefaults() const { return fDefaults; }
    void UpdateInfo();

    // The info label texts: the word, ": " and the value, or the word and
    // ":" alone.
    juce::String GetAuthorText() const { return fAuthor->getText(); }
    juce::String GetCreationText() const { return fCreation->getText(); }
    juce::String GetModificationText() const { return fModification->getText(); }
    juce::TextEditor& GetTextEditor() { return *fText; }
    juce::Slider& GetLineWidthSlider() { return *fLineWidth; }
    juce::Slider& GetTextSizeSlider() { return *fTextSize; }
    juce::Button& GetLineColourButton() { return *fLineColourButton; }
    juce::Button& GetBackgroundButton() { return *fBackgroundButton; }
    juce::Button& GetTextColourButton() { return *fTextColourButton; }
    juce::Colour GetLineColour() const { return fLineColour; }

    // A colour chosen for the line (0), the background (1) or the text (2).
    void ApplyColour(int which, juce::Colour colour);

    void PostInit() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;

private:
    void ShowDefaults();
    void SetSwatch(int which, juce::Colour colour);
    template <class Call>
    void Tell(Call call);

    std::unique_ptr<juce::Label> fAuthor;
    std::unique_ptr<juce::Label> fCreation;
    std::unique_ptr<juce::Label> fModification;
    std::unique_ptr<juce::TextEditor> fText;
    std::unique_ptr<juce::Label> fLineWidthLabel;
    std::unique_ptr<juce::Slider> fLineWidth;
    std::unique_ptr<juce::Label> fLineColourLabel;
    std::unique_ptr<juce::Label> fLineColourSwatch;
    std::unique_ptr<juce::TextButton> fLineColourButton;
    std::unique_ptr<juce::Label> fBackgroundLabel;
    std::unique_ptr<juce::Label> fBackgroundSwatch;
    std::unique_ptr<juce::TextButton> fBackgroundButton;
    std::unique_ptr<juce::Label> fTextColourLabel;
    std::unique_ptr<juce::Label> fTextColourSwatch;
    std::unique_ptr<juce::TextButton> fTextColourButton;
    std::unique_ptr<juce::Label> fTextSizeLabel;
    std::unique_ptr<juce::Slider> fTextSize;

    juce::Colour fLineColour{juce::Colours::black};
    juce::Colour fBackground{juce::Colours::white};
    juce::Colour fTextColour{juce::Colours::black};
    std::vector<TwAnnotShape*> fShapes;
    std::vector<TwAnnotMainCompListener*> fListeners;
    int fMode = 0;
    bool fDefaults = true;
};

// A time (seconds since 1970) in local time as "%d/%m/%Y at %H:%M".
juce::String TwAnnotTimeText(int64_t seconds);
