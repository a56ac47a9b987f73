/*
 * Holds the factory that picks an editor by property kind, and the editors for the single-value
 * kinds. They share one path: construction loads the control from the property and remembers the
 * control's value as accepted, and a control event then stores the value and notifies. Modified
 * means that the control differs from the accepted value, so an edit that is already stored still
 * counts as modified until it is accepted. Setting a value from text stores and accepts it without
 * notifying. In the event handlers the notification comes last, because a listener may delete the
 * editor.
 */
#include "ArdoPropertyEditors.h"

#include "ArdoMultiListPropertyComponent.h"
#include "TwDateUtils.h"
#include "TwUTF8Conv.h"

#include <typeinfo>

namespace {

// Goes through c_str(), so the result ends at the first null character.
juce::String Text(const std::wstring& text) { return juce::String(text.c_str()); }

// The text read as an int in the "C" locale; none when unreadable.
std::optional<int> IntOf(const std::wstring& text)
{
    try {
        return TwStringToInt(text, "C");
    } catch (const std::bad_cast&) {
        return std::nullopt;
    }
}

}  // namespace

// Kinds 1 and 9 share the text editor, which looks at the kind again to choose the member it reads
// and writes. A kind such as 0 or 11 gives null, so callers must check the result.
ArdoPropertyComponent* ArdoProperty::CreateEditor(bool filterMode) const
{
    switch (GetKind()) {
    case kArdoPropText:
    case kArdoPropNarrowText:
        return new ArdoTextPropertyComponent(*this, filterMode);
    case kArdoPropInteger:
        return new ArdoNumericPropertyComponent(*this, filterMode);
    case kArdoPropDecimal:
        return new ArdoDecimalPropertyComponent(*this, filterMode);
    case kArdoPropDate:
        return new ArdoDatePropertyComponent(*this, filterMode);
    case kArdoPropBoolean:
        return new ArdoBooleanPropertyComponent(*this, filterMode);
    case kArdoPropPath:
        return new ArdoPathPropertyComponent(*this, filterMode);
    case kArdoPropList:
        return new ArdoListPropertyComponent(*this, filterMode);
    case kArdoPropColour:
        return new ArdoColourPropertyComponent(*this, filterMode);
    case kArdoPropMultiList:
        return new ArdoMultiListPropertyComponent(*this, filterMode);
    default:
        return nullptr;
    }
}

// Boolean -----------------------------------------------------------------

ArdoBooleanPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoBooleanPropertyComponent& owner,
                                                                                 bool filterMode)
    : fOwner(owner)
{
    // This runs while the owner is still being constructed: its property is ready, but the owner's
    // methods that use the wrapper must not be called yet.
    fToggle.setToggleState(owner.GetProperty().GetBoolValue(), juce::dontSendNotification);
    fToggle.setEnabled(owner.GetProperty().IsEditable());
    fAccepted = fToggle.getToggleState();
    // Added only after the initial state is set, so that loading the value is not taken for a
    // click.
    fToggle.addListener(this);
    addAndMakeVisible(fToggle);
    SetControl(&fToggle);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterBoolean, &fToggle, nullptr);
}

void ArdoBooleanPropertyComponent::InternalWrapperComponent::buttonClicked(juce::Button*)
{
    fOwner.StoreValue();
    fOwner.NotifyListeners();
}

ArdoBooleanPropertyComponent::ArdoBooleanPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    AddWrapper(fWrapper);
}

void ArdoBooleanPropertyComponent::StoreValue() { fProperty.SetBoolValue(fWrapper.fToggle.getToggleState()); }

bool ArdoBooleanPropertyComponent::IsModified() { return fWrapper.fToggle.getToggleState() != fWrapper.fAccepted; }

void ArdoBooleanPropertyComponent::AcceptValue() { fWrapper.fAccepted = fWrapper.fToggle.getToggleState(); }

void ArdoBooleanPropertyComponent::RevertValue()
{
    fWrapper.fToggle.setToggleState(fWrapper.fAccepted, juce::dontSendNotification);
}

void ArdoBooleanPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    bool state = false;
    // Empty text means off. Unreadable text returns early and leaves the toggle, the property and
    // the accepted state as they were.
    if (!value.empty()) {
        try {
            state = TwStringToBool(value, "C");
        } catch (const std::bad_cast&) {
            return;
        }
    }
    fWrapper.fToggle.setToggleState(state, juce::dontSendNotification);
    StoreValue();
    AcceptValue();
}

// Integer and decimal -------------------------------------------------------

ArdoNumberPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoNumberPropertyComponent& owner,
                                                                                bool filterMode)
    : fOwner(owner)
{
    fField.setMultiLine(false);
    // Both filters belong to the owner, and the false keeps the field from deleting them. The
    // owner's decimal flag and filters are used here, so they must be declared before its wrapper
    // member. The cast gives both branches of the conditional one pointer type.
    fField.setInputFilter(owner.fDecimal ? static_cast<juce::TextEditor::InputFilter*>(&owner.fDecimalFilter)
                                         : &owner.fIntegerFilter,
                          false);
    fField.setText(owner.Shown(false), false);
    fField.setEnabled(owner.GetProperty().IsEditable());
    fField.addListener(this);
    // Read back from the field, because IsModified() compares against the field's text and not
    // against the number.
    fAccepted = fField.getText();
    addAndMakeVisible(fField);
    SetControl(&fField);
    if (filterMode) {
        fSecondField.setMultiLine(false);
        fSecondField.setInputFilter(fField.getInputFilter(), false);
        fSecondField.setText(owner.Shown(true), false);
        fSecondField.addListener(this);
        // The upper bound starts hidden and is handed to the chooser together with the first
        // field. Outside filter mode it is not a child at all.
        addChildComponent(fSecondField);
        MakeOperatorChooser(kArdoFilterNumber, &fField, &fSecondField);
    }
}

void ArdoNumberPropertyComponent::InternalWrapperComponent::Commit(juce::TextEditor& field)
{
    // The fields are told apart by address. The upper bound only updates the property; the
    // notification goes with the first field.
    if (&field == &fSecondField) {
        fOwner.StoreSecond();
        return;
    }
    fOwner.StoreFirst();
    fOwner.NotifyListeners();
}

void ArdoNumberPropertyComponent::InternalWrapperComponent::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    Commit(field);
}

void ArdoNumberPropertyComponent::InternalWrapperComponent::textEditorFocusLost(juce::TextEditor& field)
{
    // Leaving the field commits even when the text is unchanged, and also after Return has already
    // committed it, so listeners can be called more than once for the same value.
    Commit(field);
}

ArdoNumberPropertyComponent::ArdoNumberPropertyComponent(const ArdoProperty& property, bool filterMode, bool decimal)
    : ArdoPropertyComponent(property, kLabelRowHeight), fDecimal(decimal), fWrapper(*this, filterMode)
{
    AddWrapper(fWrapper);
}

juce::String ArdoNumberPropertyComponent::Shown(bool second) const
{
    // Reads the property, not the field; a bound that was never set shows as the property's
    // default of zero.
    if (fDecimal)
        return juce::String(second ? fProperty.GetSecondDecimalValue() : fProperty.GetDecimalValue());
    return juce::String(second ? fProperty.GetSecondIntValue() : fProperty.GetIntValue());
}

void ArdoNumberPropertyComponent::StoreFirst()
{
    // The conversion does not fail: an empty or unreadable text gives 0, and "12abc" gives 12. A
    // cleared field is therefore stored as 0.
    const juce::String text = fWrapper.fField.getText();
    if (fDecimal)
        fProperty.SetDecimalValue(text.getDoubleValue());
    else
        fProperty.SetIntValue(text.getIntValue());
}

void ArdoNumberPropertyComponent::StoreSecond()
{
    const juce::String text = fWrapper.fSecondField.getText();
    if (fDecimal)
        fProperty.SetSecondDecimalValue(text.getDoubleValue());
    else
        fProperty.SetSecondIntValue(text.getIntValue());
}

void ArdoNumberPropertyComponent::StoreValue() { StoreFirst(); }

// Compares text, not numbers: changing "7" to "07" counts as modified although the stored value
// stays 7. Only the first field is tracked, so accepting and reverting leave the upper bound
// alone.
bool ArdoNumberPropertyComponent::IsModified() { return fWrapper.fField.getText() != fWrapper.fAccepted; }

void ArdoNumberPropertyComponent::AcceptValue() { fWrapper.fAccepted = fWrapper.fField.getText(); }

void ArdoNumberPropertyComponent::RevertValue() { fWrapper.fField.setText(fWrapper.fAccepted, false); }

void ArdoNumberPropertyComponent::SetValueText(const std::wstring& value, const std::wstring& second)
{
    // The text is shown as given while the property gets the number read from it. An empty text
    // leaves the field blank and stores 0.
    fWrapper.fField.setText(Text(value), false);
    StoreFirst();
    if (IsFilterMode()) {
        fWrapper.fSecondField.setText(Text(second), false);
        StoreSecond();
    }
    AcceptValue();
}

// Date ------------------------------------------------------------------

ArdoDatePropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoDatePropertyComponent& owner,
                                                                              bool filterMode)
    : fOwner(owner)
{
    fDate.setColour(juce::Label::outlineColourId, juce::Colours::white);
    fDate.setWantsKeyboardFocus(true);
    fDate.setEnabled(owner.GetProperty().IsEditable());
    addAndMakeVisible(fDate);
    SetControl(&fDate);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterOrdered, &fDate, nullptr);
}

void ArdoDatePropertyComponent::InternalWrapperComponent::DateChanged(TwJuceDateComponent*)
{
    fOwner.StoreValue();
    fOwner.NotifyListeners();
}

ArdoDatePropertyComponent::ArdoDatePropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    // The date is shown before the listener is added, so loading it is not reported as an edit.
    // The accepted value is read back from the control, which gives it the same format as the
    // values it is later compared with.
    Show(fProperty.GetDateValue());
    fWrapper.fAccepted = CurrentValue();
    fWrapper.fDate.AddListener(&fWrapper);
    AddWrapper(fWrapper);
}

void ArdoDatePropertyComponent::Show(const std::string& date)
{
    // The parsed date is in seconds and juce::Time wants milliseconds: 86400 becomes 86400000, one
    // day after the epoch. The cast comes before the multiplication because the product of a
    // present-day date does not fit in 32 bits.
    fWrapper.fDate.SetDate(juce::Time(static_cast<juce::int64>(TwParseDate(date, true)) * 1000));
}

std::string ArdoDatePropertyComponent::CurrentValue() const
{
    // juce::Time counts months from 0, so March comes as 2 and is passed on as 3. Its getters
    // answer in local time.
    const juce::Time held = fWrapper.fDate.GetDate();
    return TwFormatDate(held.getYear(), held.getMonth() + 1, held.getDayOfMonth());
}

void ArdoDatePropertyComponent::StoreValue() { fProperty.SetDateValue(CurrentValue()); }

bool ArdoDatePropertyComponent::IsModified() { return CurrentValue() != fWrapper.fAccepted; }

void ArdoDatePropertyComponent::AcceptValue() { fWrapper.fAccepted = CurrentValue(); }

void ArdoDatePropertyComponent::RevertValue() { Show(fWrapper.fAccepted); }

void ArdoDatePropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    if (!value.empty())
        Show(TwUTF8Conv::Narrow(value));
    else
        fWrapper.fDate.setText({}, juce::dontSendNotification);
    // What is stored and accepted is the control's date formatted anew, not the text that was
    // passed in.
    StoreValue();
    AcceptValue();
}

// List ------------------------------------------------------------------

ArdoListPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoListPropertyComponent& owner,
                                                                              bool filterMode)
    : fOwner(owner)
{
    fBox.setEditableText(false);
    fBox.setLookAndFeel(&ArdoPropertyLookAndFeel::GetInstance());
    const ArdoProperty& property = owner.GetProperty();
    // The property's own choices are shifted by a fixed offset, because a combo box keeps id 0 for
    // "nothing selected" and a choice may have id 0. Entries of the auxiliary-data list keep their
    // ids. Offset() has to agree with the branch taken here, or Select() and CurrentValue() would
    // translate ids wrongly.
    if (!property.GetChoices().empty()) {
        for (const ArdoPropertyChoice& choice : property.GetChoices())
            fBox.addItem(Text(choice.text), choice.id + kChoiceIdOffset);
    } else {
        for (const ArdoPropertyChoice& entry : ArdoAuxDataListChoices(property.GetListId()))
            if (!entry.text.empty() && entry.id != 0)  // 0 is no item id of a combo box
                fBox.addItem(Text(entry.text), entry.id);
    }
    fBox.setEnabled(property.IsEditable());
    addAndMakeVisible(fBox);
    SetControl(&fBox);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterList, &fBox, nullptr);
}

ArdoListPropertyComponent::InternalWrapperComponent::~InternalWrapperComponent()
{
    // The look-and-feel is one shared object that the box does not own, so the box lets go of it
    // before it is destroyed.
    fBox.setLookAndFeel(nullptr);
}

void ArdoListPropertyComponent::InternalWrapperComponent::comboBoxChanged(juce::ComboBox*)
{
    fOwner.StoreValue();
    fOwner.NotifyListeners();
}

ArdoListPropertyComponent::ArdoListPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    // Selected and accepted before the listener is added, so that the initial choice does not
    // arrive as a user's edit.
    Select(fProperty.GetIntValue());
    fWrapper.fAccepted = CurrentValue();
    fWrapper.fBox.addListener(&fWrapper);
    AddWrapper(fWrapper);
}

void ArdoListPropertyComponent::Select(int value)
{
    // A value that matches no item leaves nothing selected, and CurrentValue() then answers 0.
    fWrapper.fBox.setSelectedId(value + Offset(), juce::dontSendNotification);
}

int ArdoListPropertyComponent::CurrentValue() const
{
    const int id = fWrapper.fBox.getSelectedId();
    // Id 0 has to be caught before the subtraction, or an empty selection would come out as the
    // negated offset. The result 0 can thus mean either no selection or a choice whose own id is
    // 0.
    return id == 0 ? 0 : id - Offset();
}

void ArdoListPropertyComponent::StoreValue() { fProperty.SetIntValue(CurrentValue()); }

bool ArdoListPropertyComponent::IsModified() { return CurrentValue() != fWrapper.fAccepted; }

void ArdoListPropertyComponent::AcceptValue() { fWrapper.fAccepted = CurrentValue(); }

void ArdoListPropertyComponent::RevertValue() { Select(fWrapper.fAccepted); }

void ArdoListPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    // The text is an id such as "3", not the label of a choice. Unreadable text keeps the present
    // selection, which is then stored and accepted all the same.
    if (value.empty())
        fWrapper.fBox.setSelectedId(0, juce::dontSendNotification);
    else if (const std::optional<int> id = IntOf(value))
        Select(*id);
    StoreValue();
    AcceptValue();
}

// Path ------------------------------------------------------------------

ArdoPathPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoPathPropertyComponent& owner,
                                                                              bool filterMode)
    : fChooser({}, juce::File(Text(owner.GetProperty().GetTextValue())), false, true, false, "*.*", {}, {}),
      fOwner(owner)
{
    // The three flags passed to the chooser make it pick an existing directory and keep the user
    // from typing a path.
    fChooser.setEnabled(owner.GetProperty().IsEditable());
    // Taken from the chooser and not from the property, since juce::File may write the same path
    // differently and the editor would then look modified from the start.
    fAccepted = fChooser.getCurrentFileText();
    fChooser.addListener(this);
    addAndMakeVisible(fChooser);
    SetControl(&fChooser);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterPath, &fChooser, nullptr);
}

void ArdoPathPropertyComponent::InternalWrapperComponent::filenameComponentChanged(juce::FilenameComponent*)
{
    fOwner.StoreValue();
    fOwner.NotifyListeners();
}

ArdoPathPropertyComponent::ArdoPathPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    AddWrapper(fWrapper);
}

void ArdoPathPropertyComponent::StoreValue()
{
    // The wide pointer belongs to a temporary string, which lives until the end of this statement;
    // the property has made its own copy by then.
    fProperty.SetTextValue(fWrapper.fChooser.getCurrentFileText().toWideCharPointer());
}

bool ArdoPathPropertyComponent::IsModified() { return fWrapper.fChooser.getCurrentFileText() != fWrapper.fAccepted; }

void ArdoPathPropertyComponent::AcceptValue() { fWrapper.fAccepted = fWrapper.fChooser.getCurrentFileText(); }

// The restored path reaches the property through the chooser's change
// notification, which arrives later.
void ArdoPathPropertyComponent::RevertValue()
{
    fWrapper.fChooser.setCurrentFile(juce::File(fWrapper.fAccepted), false, juce::sendNotificationAsync);
}

void ArdoPathPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    // No notification is sent, so the property is updated directly below instead of through
    // filenameComponentChanged().
    fWrapper.fChooser.setCurrentFile(juce::File(Text(value)), false, juce::dontSendNotification);
    StoreValue();
    AcceptValue();
}

// Text ------------------------------------------------------------------

ArdoTextPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoTextPropertyComponent& owner,
                                                                              bool filterMode)
    : fOwner(owner)
{
    const ArdoProperty& property = owner.GetProperty();
    // A label above the field means a multi-line text with word wrap, in which Return adds a line
    // instead of committing.
    if (!property.IsLabelBeside()) {
        fField.setMultiLine(true, true);
        fField.setReturnKeyStartsNewLine(true);
    }
    if (property.GetKind() == kArdoPropNarrowText) {
        const std::string& bytes = property.GetDateValue();
        std::wstring wide;
        // The step through unsigned char keeps bytes above 127 positive: 0xE9 becomes character
        // 233, where a signed char would be widened to a negative number first.
        for (const char byte : bytes)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
        fField.setText(Text(wide), false);
    } else {
        fField.setText(Text(property.GetTextValue()), false);
    }
    fField.setEnabled(property.IsEditable());
    fAccepted = fField.getText();
    fField.addListener(this);
    addAndMakeVisible(fField);
    SetControl(&fField);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterText, &fField, nullptr);
}

void ArdoTextPropertyComponent::InternalWrapperComponent::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    // In a multi-line field Return is part of the text, so the edit is committed when the focus
    // leaves.
    if (field.isMultiLine())
        return;
    fOwner.StoreValue();
    fOwner.NotifyChanged();
}

void ArdoTextPropertyComponent::InternalWrapperComponent::textEditorFocusLost(juce::TextEditor&)
{
    fOwner.StoreValue();
    fOwner.NotifyChanged();
}

ArdoTextPropertyComponent::ArdoTextPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    AddWrapper(fWrapper);
}

void ArdoTextPropertyComponent::StoreValue()
{
    const juce::String text = fWrapper.fField.getText();
    // Mirrors the constructor: narrow text lives in the date member, other text in the text
    // member. The local string keeps the wide pointer valid during the call.
    if (fProperty.GetKind() == kArdoPropNarrowText)
        fProperty.SetDateValue(text.toStdString());
    else
        fProperty.SetTextValue(text.toWideCharPointer());
}

bool ArdoTextPropertyComponent::IsModified() { return fWrapper.fField.getText() != fWrapper.fAccepted; }

void ArdoTextPropertyComponent::AcceptValue() { fWrapper.fAccepted = fWrapper.fField.getText(); }

void ArdoTextPropertyComponent::RevertValue() { fWrapper.fField.setText(fWrapper.fAccepted, false); }

void ArdoTextPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    fWrapper.fField.setText(Text(value), false);
    StoreValue();
    AcceptValue();
}

// Colour ----------------------------------------------------------------

ColourPropertyComponent::~ColourPropertyComponent()
{
    // An open colour box would otherwise stay on screen after the swatch it belongs to is gone.
    Dismiss();
}

void ColourPropertyComponent::SetColour(juce::Colour colour)
{
    // Does not call the chosen callback, so setting a colour from code reaches no listener.
    fColour = colour;
    repaint();
}

void ColourPropertyComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF808080u));
    const juce::Rectangle<int> area(2, 2, std::max(0, getWidth() - 4), std::max(0, getHeight() - 4));
    // Both squares of the board are overlaid with the colour: an opaque colour hides the pattern,
    // a translucent one lets it show through.
    g.fillCheckerBoard(area.toFloat(), 10.0f, 10.0f, juce::Colour(0xFFDDDDDDu).overlaidWith(fColour),
                       juce::Colour(0xFFFFFFFFu).overlaidWith(fColour));
    // The text colour is derived from the swatch as it looks on white, so that the hex digits stay
    // readable on light and dark colours.
    g.setColour(juce::Colours::white.overlaidWith(fColour).contrasting(1.0f));
    g.setFont(juce::Font(static_cast<float>(getHeight()) * 0.6f, juce::Font::bold));
    g.drawFittedText(fColour.toDisplayString(false), 2, 1, getWidth() - 4, getHeight() - 1,
                     juce::Justification::centred, 1);
}

void ColourPropertyComponent::mouseDown(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    auto selector = std::make_unique<ArdoColourSelector>();
    selector->setSize(300, 400);
    // The colour is set silently and before the listener is added, so that opening the selector
    // does not count as choosing a colour.
    selector->SetColour(fColour, juce::dontSendNotification);
    selector->AddListener(this);
    // The plain pointer has to be taken before the move below, which gives the selector to the
    // call-out box. With a null parent the box sits on the desktop, hence the screen coordinates.
    fSelector = selector.get();
    fBox = &juce::CallOutBox::launchAsynchronously(std::move(selector), getScreenBounds(), nullptr);
}

void ColourPropertyComponent::Dismiss()
{
    // The selector belongs to the box and goes away with it, so the pointer is dropped here.
    // Calling this with no box open does nothing more.
    fSelector = nullptr;
    if (fBox != nullptr)
        fBox->dismiss();
}

void ColourPropertyComponent::ColourSelected(juce::Colour colour)
{
    Dismiss();
    // The new colour must be in place before the callback runs, because the callback stores the
    // value by reading it from this swatch.
    SetColour(colour);
    if (fChosen)
        fChosen();
}

// Closing without a choice keeps the old colour and tells nobody.
void ColourPropertyComponent::SelectionCancelled() { Dismiss(); }

ArdoColourPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(ArdoColourPropertyComponent& owner,
                                                                                bool filterMode)
    : fSwatch([&owner] {
          owner.StoreValue();
          owner.NotifyListeners();
      })
{
    fSwatch.SetColour(ColourOf(owner.GetProperty().GetIntValue()));
    fSwatch.setEnabled(owner.GetProperty().IsEditable());
    // Masked to 24 bits like CurrentValue(): a property value of -1 shows as white and reads back
    // as 0xFFFFFF, and without the mask the untouched editor would count as modified.
    fAccepted = owner.GetProperty().GetIntValue() & 0xFFFFFF;
    addAndMakeVisible(fSwatch);
    SetControl(&fSwatch);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterOrdered, &fSwatch, nullptr);
}

ArdoColourPropertyComponent::ArdoColourPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    AddWrapper(fWrapper);
}

juce::Colour ArdoColourPropertyComponent::ColourOf(int value)
{
    // The value is laid out as 0xRRGGBB, with higher bits ignored: 16744448 is 0xFF8000, giving
    // red 255, green 128 and blue 0. The colour is opaque.
    return juce::Colour(static_cast<juce::uint8>((value >> 16) & 255), static_cast<juce::uint8>((value >> 8) & 255),
                        static_cast<juce::uint8>(value & 255));
}

int ArdoColourPropertyComponent::CurrentValue() const
{
    // Drops the alpha byte, the reverse of ColourOf(): the opaque 0xFFFF8000 gives 0xFF8000 again.
    return static_cast<int>(fWrapper.fSwatch.GetColour().getARGB() & 0xFFFFFFu);
}

void ArdoColourPropertyComponent::StoreValue() { fProperty.SetIntValue(CurrentValue()); }

bool ArdoColourPropertyComponent::IsModified() { return CurrentValue() != fWrapper.fAccepted; }

void ArdoColourPropertyComponent::AcceptValue() { fWrapper.fAccepted = CurrentValue(); }

void ArdoColourPropertyComponent::RevertValue() { fWrapper.fSwatch.SetColour(ColourOf(fWrapper.fAccepted)); }

void ArdoColourPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    // The text is the colour as one number, so "255" is pure blue, and an empty text means black,
    // stored as 0. Unreadable text keeps the present colour, which is still stored and accepted.
    if (value.empty())
        fWrapper.fSwatch.SetColour(juce::Colours::black);
    else if (const std::optional<int> number = IntOf(value))
        fWrapper.fSwatch.SetColour(ColourOf(*number));
    StoreValue();
    AcceptValue();
}
