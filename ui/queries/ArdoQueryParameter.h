#pragma once
// The editors of a stored query's parameters. Each keeps the parameter's
// value as the text the server receives (value text) and the text the
// parameters dialog shows (display text), and makes on demand a component
// with which the user edits the value; the component tells the editor of
// every change through the listener interface the editor implements. An
// editor never keeps its component: each new component starts from the
// editor's current value. Numbers are read and written in the "C" locale.
#include "ArdoColourSelector.h"
#include "ArdoComboBox.h"
#include "TwJuceDateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <map>
#include <string>

class ArdoQueryParameter {
public:
    ArdoQueryParameter(std::wstring label, int kind, int vFlag);
    virtual ~ArdoQueryParameter();
    ArdoQueryParameter(const ArdoQueryParameter&) = default;
    ArdoQueryParameter& operator=(const ArdoQueryParameter&) = delete;

    // A new component editing the value, owned by the caller; none here.
    virtual juce::Component* CreateComponent() { return nullptr; }
    virtual std::wstring GetDisplayText() const { return fDefaultText; }
    virtual std::wstring GetValueText() const { return fDefaultText; }
    virtual void SetValueText(const std::wstring& text) { (void)text; }
    // A new editor with the same label, kind, V flag and value.
    virtual ArdoQueryParameter* Clone() const = 0;

    std::wstring GetLabel() const { return fLabel; }
    int GetKind() const { return fKind; }
    int GetVFlag() const { return fVFlag; }

private:
    std::wstring fDefaultText;
    int fKind;
    std::wstring fLabel;
    int fVFlag;
};

class ArdoQueryParameterString : public ArdoQueryParameter, public juce::TextEditor::Listener {
public:
    ArdoQueryParameterString(std::wstring label, int vFlag) : ArdoQueryParameter(std::move(label), 1, vFlag) {}
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override { return fText; }
    std::wstring GetValueText() const override { return fText; }
    void SetValueText(const std::wstring& text) override { fText = text; }
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterString(*this); }
    void textEditorTextChanged(juce::TextEditor& editor) override;

private:
    ArdoQueryParameterString(const ArdoQueryParameterString&) = default;
    std::wstring fText;
};

// A slider with increment and decrement buttons and an editable text box on
// its left, 24 pixels high and as wide as the slider less 50 pixels.
class ArdoQuerySliderWrapper : public juce::Slider {
public:
    ArdoQuerySliderWrapper();
    void resized() override;
};

// The integer and decimal editors: a value between a minimum and a maximum,
// moved by a step, and its text.
class ArdoQueryParameterNumber : public ArdoQueryParameter, public juce::Slider::Listener {
public:
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override { return fText; }
    std::wstring GetValueText() const override { return fText; }
    void SetValueText(const std::wstring& text) override;
    void sliderValueChanged(juce::Slider* slider) override;
    double GetValue() const { return fValue; }

protected:
    ArdoQueryParameterNumber(std::wstring label, int kind, int vFlag, double minimum, double maximum, double step)
        : ArdoQueryParameter(std::move(label), kind, vFlag), fMinimum(minimum), fMaximum(maximum), fStep(step) {}
    ArdoQueryParameterNumber(const ArdoQueryParameterNumber&) = default;
    virtual std::wstring Format(double value) const = 0;

private:
    double fMinimum;
    double fMaximum;
    double fStep;
    double fValue = 0;
    std::wstring fText;
};

// Sends its value in fixed notation with six decimals (5.000000).
class ArdoQueryParameterInteger : public ArdoQueryParameterNumber {
public:
    using InternalSliderWrapper = ArdoQuerySliderWrapper;
    ArdoQueryParameterInteger(std::wstring label, int vFlag, double minimum, double maximum, double step)
        : ArdoQueryParameterNumber(std::move(label), 2, vFlag, minimum, maximum, step) {}
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterInteger(*this); }

protected:
    std::wstring Format(double value) const override;
};

// Sends its value with two decimals (2.50).
class ArdoQueryParameterDouble : public ArdoQueryParameterNumber {
public:
    using InternalSliderWrapper = ArdoQuerySliderWrapper;
    ArdoQueryParameterDouble(std::wstring label, int vFlag, double minimum, double maximum, double step)
        : ArdoQueryParameterNumber(std::move(label), 7, vFlag, minimum, maximum, step) {}
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterDouble(*this); }

protected:
    std::wstring Format(double value) const override;
};

// A choice among values with texts; the component offers " " first (the
// value INT_MIN) and the value 0 under the item id INT_MAX.
class ArdoQueryParameterChoice : public ArdoQueryParameter, public ArdoComboBox::Listener {
public:
    static constexpr int kNoneId = INT_MIN;
    static constexpr int kZeroId = INT_MAX;

    ArdoQueryParameterChoice(std::wstring label, int vFlag) : ArdoQueryParameter(std::move(label), 3, vFlag) {}
    // Adds the choice or replaces the text of the value's choice.
    void AddChoice(int value, const std::wstring& text) { fChoices[value] = text; }
    const std::map<int, std::wstring>& GetChoices() const { return fChoices; }
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override;
    std::wstring GetValueText() const override { return fValueText; }
    void SetValueText(const std::wstring& text) override;
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterChoice(*this); }
    void ComboBoxChanged(ArdoComboBox* box) override;

private:
    ArdoQueryParameterChoice(const ArdoQueryParameterChoice&) = default;
    std::map<int, std::wstring> fChoices;
    int fValue = 0;
    std::wstring fValueText = L"0";
};

// Sends the seconds of local midnight of the chosen day; shows dd/mm/yyyy.
class ArdoQueryParameterDate : public ArdoQueryParameter, public TwJuceDateComponent::Listener {
public:
    ArdoQueryParameterDate(std::wstring label, int vFlag) : ArdoQueryParameter(std::move(label), 4, vFlag) {}
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override { return fDisplayText; }
    std::wstring GetValueText() const override { return fValueText; }
    void SetValueText(const std::wstring& text) override;
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterDate(*this); }
    void DateChanged(TwJuceDateComponent* field) override;

private:
    ArdoQueryParameterDate(const ArdoQueryParameterDate&) = default;
    std::wstring fValueText;
    std::wstring fDisplayText;
};

// Sends "1" or "0"; shows "yes" or "no".
class ArdoQueryParameterBool : public ArdoQueryParameter, public juce::Button::Listener {
public:
    ArdoQueryParameterBool(std::wstring label, int vFlag);
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override { return fDisplayText; }
    std::wstring GetValueText() const override { return fValueText; }
    void SetValueText(const std::wstring& text) override;
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterBool(*this); }
    void buttonClicked(juce::Button* button) override;

private:
    ArdoQueryParameterBool(const ArdoQueryParameterBool&) = default;
    void Set(bool on);
    std::wstring fValueText = L"0";
    std::wstring fDisplayText;
};

// Sends a 24-bit colour in decimal; shows six upper-case hexadecimal digits.
class ArdoQueryParameterColour : public ArdoQueryParameter {
public:
    // A swatch of the colour on a checkerboard, with its hexadecimal text;
    // a press opens a colour selector in a call-out box.
    class ColourPropertyComponent : public juce::Component, public ArdoColourSelector::Listener {
    public:
        ColourPropertyComponent(ArdoQueryParameterColour& owner, juce::Colour colour);
        ~ColourPropertyComponent() override;
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void ColourSelected(juce::Colour colour) override;
        void SelectionCancelled() override;
        juce::Colour GetColour() const { return fColour; }

    private:
        void CloseBox();
        ArdoQueryParameterColour& fOwner;
        juce::Colour fColour;
        juce::Component::SafePointer<juce::CallOutBox> fBox;
    };

    ArdoQueryParameterColour(std::wstring label, int vFlag) : ArdoQueryParameter(std::move(label), 6, vFlag) {}
    void SetColour(int colour);
    juce::Component* CreateComponent() override;
    std::wstring GetDisplayText() const override { return fDisplayText; }
    std::wstring GetValueText() const override { return fValueText; }
    void SetValueText(const std::wstring& text) override;
    ArdoQueryParameter* Clone() const override { return new ArdoQueryParameterColour(*this); }

    // Six upper-case hexadecimal digits of the low 24 bits.
    static std::wstring HexText(int colour);

private:
    ArdoQueryParameterColour(const ArdoQueryParameterColour&) = default;
    std::wstring fValueText;
    std::wstring fDisplayText;
};
