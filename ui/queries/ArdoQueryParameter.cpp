/*
 * Holds the value of one query parameter and makes the component that edits it, with one class per
 * kind of value. SetValueText loads a stored text, CreateComponent shows it, and the component's
 * callbacks write edits back into the parameter. Most kinds keep a value text for the query beside
 * a text for display, and both have to change together. The components keep a pointer to the
 * parameter as their listener or owner, so it must outlive them.
 */
#include "ArdoQueryParameter.h"

#include "ArdoQueryNumbers.h"
#include "TwDateUtils.h"
#include "TwTranslate.h"

#include <cfloat>
#include <cstdio>

ArdoQueryParameter::ArdoQueryParameter(std::wstring label, int kind, int vFlag)
    : fKind(kind), fLabel(std::move(label)), fVFlag(vFlag)
{
}

ArdoQueryParameter::~ArdoQueryParameter() = default;

// Text ------------------------------------------------------------------------------------

juce::Component* ArdoQueryParameterString::CreateComponent()
{
    auto* editor = new juce::TextEditor();
    editor->setPasswordCharacter(0);
    editor->setReturnKeyStartsNewLine(false);
    editor->setEscapeAndReturnKeysConsumed(false);
    editor->setSelectAllWhenFocused(true);
    editor->addListener(this);
    editor->setText(juce::String(fText.c_str()), true);
    return editor;
}

void ArdoQueryParameterString::textEditorTextChanged(juce::TextEditor& editor)
{
    fText = editor.getText().toWideCharPointer();
}

// Numbers ---------------------------------------------------------------------------------

ArdoQuerySliderWrapper::ArdoQuerySliderWrapper() : juce::Slider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft) {}

void ArdoQuerySliderWrapper::resized()
{
    // Keeps 50 pixels for the buttons: a width of 120 leaves 70 for the text box, and 50 or less
    // leaves 0. It is set before the base class lays out its parts from it.
    const int width = getWidth() >= 51 ? getWidth() - 50 : 0;
    setTextBoxStyle(juce::Slider::TextBoxLeft, false, width, 24);
    juce::Slider::resized();
}

juce::Component* ArdoQueryParameterNumber::CreateComponent()
{
    auto* slider = new ArdoQuerySliderWrapper();
    // The range has to be set before the value, because the slider fits a value to the range and
    // step it has at that moment.
    slider->setRange(fMinimum, fMaximum, fStep);
    slider->addListener(this);
    slider->setValue(fValue, juce::dontSendNotification);
    // No notification was sent, so the callback is run by hand. It stores the value as the slider
    // adjusted it, and fText then agrees with what is shown.
    sliderValueChanged(slider);
    return slider;
}

void ArdoQueryParameterNumber::sliderValueChanged(juce::Slider* slider)
{
    fValue = slider->getValue();
    fText = Format(fValue);
}

void ArdoQueryParameterNumber::SetValueText(const std::wstring& text)
{
    fText = text;
    double value = 0;
    // An unreadable text stays in fText while fValue keeps its former number; creating the
    // component later rewrites fText from fValue.
    if (ArdoQueryNumbers::ReadDouble(text, value))
        fValue = value;
}

std::wstring ArdoQueryParameterInteger::Format(double value) const { return TwDoubleToString(value, "C"); }

std::wstring ArdoQueryParameterDouble::Format(double value) const
{
    // Room for the largest double, which needs 309 digits before the point. 2.5 is written as
    // "2.50".
    char text[400];
    std::snprintf(text, sizeof text, "%.02f", value);
    return std::wstring(text, text + std::strlen(text));
}

// Choice ----------------------------------------------------------------------------------

juce::Component* ArdoQueryParameterChoice::CreateComponent()
{
    auto* box = new ArdoComboBox();
    box->SetSorted(true);
    box->AddItem(" ", kNoneId);
    // A choice of value 0 is entered under kZeroId, and ComboBoxChanged turns that id back into 0
    // before storing it.
    for (const auto& [value, text] : fChoices)
        box->AddItem(juce::String(text.c_str()), value == 0 ? kZeroId : value);
    box->AddListener(this);
    if (fValue != kNoneId) {
        box->SetSelectedId(fValue, juce::dontSendNotification);
        ComboBoxChanged(box);
    }
    return box;
}

void ArdoQueryParameterChoice::ComboBoxChanged(ArdoComboBox* box)
{
    const int id = box->GetSelectedId();
    fValue = id == kZeroId ? 0 : id;
    fValueText = std::to_wstring(fValue);
}

std::wstring ArdoQueryParameterChoice::GetDisplayText() const
{
    auto found = fChoices.find(fValue);
    // A value without an entry in the choices falls back to the base class's text.
    return found != fChoices.end() ? found->second : ArdoQueryParameter::GetDisplayText();
}

void ArdoQueryParameterChoice::SetValueText(const std::wstring& text)
{
    int value = 0;
    // Unlike the number parameter, an unreadable text is dropped here and the former value and
    // text both stay.
    if (!ArdoQueryNumbers::ReadInt(text, value))
        return;
    fValue = value;
    fValueText = text;
}

// Date ------------------------------------------------------------------------------------

juce::Component* ArdoQueryParameterDate::CreateComponent()
{
    auto* field = new TwJuceDateComponent();
    field->setColour(0x1000282, juce::Colours::white);
    field->setWantsKeyboardFocus(true);
    field->AddListener(this);
    // A parameter without a value starts at the current time.
    if (fValueText.empty())
        SetValueText(std::to_wstring(TwCurrentUtcSeconds()));
    int64_t seconds = 0;
    if (!ArdoQueryNumbers::ReadInt64(fValueText, seconds))
        return field;
    // The value is in seconds, but juce::Time counts milliseconds.
    field->SetDate(juce::Time(seconds * 1000));
    DateChanged(field);
    return field;
}

void ArdoQueryParameterDate::DateChanged(TwJuceDateComponent* field)
{
    const juce::Time date = field->GetDate();
    char text[64];
    // getMonth counts from 0, so 5 March gives month 2 and the text begins "05/03/".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.getDayOfMonth(), date.getMonth() + 1, date.getYear());
    fDisplayText = std::wstring(text, text + std::strlen(text));
    // The value is parsed back from the day text, so the time of day in a loaded value is lost
    // once the field has been created.
    fValueText = std::to_wstring(static_cast<long long>(TwParseDate(text, false)));
}

void ArdoQueryParameterDate::SetValueText(const std::wstring& text)
{
    fValueText = text;
    int64_t seconds = 0;
    // An unreadable text is kept as the value, but the display text stays as it was.
    if (ArdoQueryNumbers::ReadInt64(text, seconds))
        fDisplayText = TwFormatTime(static_cast<time_t>(seconds), L"%d/%m/%Y");
}

// Yes or no -------------------------------------------------------------------------------

ArdoQueryParameterBool::ArdoQueryParameterBool(std::wstring label, int vFlag)
    : ArdoQueryParameter(std::move(label), 5, vFlag), fDisplayText(TwTranslate(L"no"))
{
}

// The one place that writes both texts after construction, which keeps "1" with yes and "0" with
// no.
void ArdoQueryParameterBool::Set(bool on)
{
    fValueText = on ? L"1" : L"0";
    fDisplayText = TwTranslate(on ? L"yes" : L"no");
}

juce::Component* ArdoQueryParameterBool::CreateComponent()
{
    auto* button = new juce::ToggleButton(juce::String());
    int value = 0;
    button->setToggleState(ArdoQueryNumbers::ReadInt(fValueText, value) && value != 0, juce::dontSendNotification);
    button->addListener(this);
    // Run by hand so that an untouched button still leaves "0" or "1" as the value instead of an
    // empty text.
    buttonClicked(button);
    return button;
}

void ArdoQueryParameterBool::buttonClicked(juce::Button* button) { Set(button->getToggleState()); }

void ArdoQueryParameterBool::SetValueText(const std::wstring& text)
{
    int value = 0;
    // Any non-zero number counts as yes, so "2" is stored as "1"; an unreadable text counts as no.
    Set(ArdoQueryNumbers::ReadInt(text, value) && value != 0);
}

// Colour ----------------------------------------------------------------------------------

std::wstring ArdoQueryParameterColour::HexText(int colour)
{
    char text[16];
    // The mask drops bits above the 24 colour bits: 255 gives "0000FF" and -1 gives "FFFFFF"
    // instead of eight digits.
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
    return std::wstring(text, text + std::strlen(text));
}

void ArdoQueryParameterColour::SetColour(int colour)
{
    fValueText = std::to_wstring(colour);
    fDisplayText = HexText(colour);
}

void ArdoQueryParameterColour::SetValueText(const std::wstring& text)
{
    fValueText = text;
    int colour = 0;
    if (ArdoQueryNumbers::ReadInt(text, colour))
        fDisplayText = HexText(colour);
}

juce::Component* ArdoQueryParameterColour::CreateComponent()
{
    int colour = 0;
    if (!ArdoQueryNumbers::ReadInt(fValueText, colour))
        colour = 0;
    // Red is in the high byte: 16744448 is 0xFF8000 and splits into 255, 128 and 0. The casts cut
    // off the bits above each part.
    auto* component = new ColourPropertyComponent(
        *this, juce::Colour(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour)));
    // Writes the starting colour back, so an empty or unreadable value becomes "0", the black that
    // is shown.
    SetColour(colour);
    return component;
}

ArdoQueryParameterColour::ColourPropertyComponent::ColourPropertyComponent(ArdoQueryParameterColour& owner,
                                                                           juce::Colour colour)
    : fOwner(owner), fColour(colour)
{
}

ArdoQueryParameterColour::ColourPropertyComponent::~ColourPropertyComponent() { CloseBox(); }

void ArdoQueryParameterColour::ColourPropertyComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(128, 128, 128));
    const juce::Rectangle<int> inner = getLocalBounds().reduced(2);
    // The two square colours are blended with the chosen one, so the pattern shows only through a
    // translucent colour.
    g.fillCheckerBoard(inner.toFloat(), 10.0f, 10.0f, juce::Colour(221, 221, 221).overlaidWith(fColour),
                       juce::Colours::white.overlaidWith(fColour));
    g.setColour(juce::Colours::white.overlaidWith(fColour).contrasting());
    g.setFont(juce::Font(0.6f * static_cast<float>(getHeight()), juce::Font::bold));
    g.drawText(fColour.toDisplayString(false), getLocalBounds().reduced(2, 0).withTrimmedTop(1),
               juce::Justification::centred, false);
}

void ArdoQueryParameterColour::ColourPropertyComponent::mouseDown(const juce::MouseEvent&)
{
    auto selector = std::make_unique<ArdoColourSelector>();
    selector->setSize(300, 400);
    selector->SetColour(fColour, juce::dontSendNotification);
    selector->AddListener(this);
    // The call-out box takes over the selector and deletes itself after being dismissed, so fBox
    // is a plain pointer to something not owned here.
    fBox = &juce::CallOutBox::launchAsynchronously(std::move(selector), getScreenBounds(), nullptr);
}

void ArdoQueryParameterColour::ColourPropertyComponent::CloseBox()
{
    if (fBox != nullptr)
        fBox->dismiss();
    // Cleared so that a second call, as from the destructor after a selection, does nothing.
    fBox = nullptr;
}

void ArdoQueryParameterColour::ColourPropertyComponent::ColourSelected(juce::Colour colour)
{
    CloseBox();
    fColour = colour;
    // The alpha byte is masked off, which keeps the stored number between 0 and 16777215.
    fOwner.SetColour(static_cast<int>(colour.getARGB() & 0xFFFFFFu));
    repaint();
}

void ArdoQueryParameterColour::ColourPropertyComponent::SelectionCancelled() { CloseBox(); }
