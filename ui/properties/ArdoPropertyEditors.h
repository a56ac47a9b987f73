/*
 * Gives each kind of property its own on-screen control behind the common interface of
 * ArdoPropertyComponent, so a panel can drive them all alike. An inner wrapper holds the control
 * as a direct member and, except for the colour kind, is itself the control's listener and keeps a
 * reference back to its editor. To save an edit the item panel asks IsModified, calls StoreValue,
 * reads the value from GetProperty, and ends with AcceptValue or RevertValue depending on the
 * server's answer. The references handed out by the control getters live only as long as the
 * editor, which a panel rebuild deletes.
 */
#pragma once

// The editors of the property kinds (ArdoProperty::CreateEditor makes the
// one that fits). Each owns a wrapper with its value control, the operator
// chooser in filter mode, and its accepted value. Message thread only.

#include "ArdoColourSelector.h"
#include "ArdoPropertyComponent.h"
#include "JuceInputFilters.h"
#include "TwJuceDateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

// Kind 5: a toggle without text.
class ArdoBooleanPropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::Button::Listener {
    public:
        InternalWrapperComponent(ArdoBooleanPropertyComponent& owner, bool filterMode);
        void buttonClicked(juce::Button* button) override;
        juce::ToggleButton fToggle;
        bool fAccepted = false;

    private:
        ArdoBooleanPropertyComponent& fOwner;
    };

    ArdoBooleanPropertyComponent(const ArdoProperty& property, bool filterMode);
    // ArdoPropertyItemPanel::SaveModified calls this before SaveEdit. The order matters because
    // SaveEdit builds its command from GetProperty() and not from the control, so typed content
    // that was not stored would not be in the command.
    void StoreValue() override;
    // Decides whether anything is sent: SaveEdit skips an editor that answers false. It has to
    // turn false once AcceptValue has run, or the next SaveModified would send the same edit
    // again.
    bool IsModified() override;
    // Called after the server has taken the value and before the update group is processed or the
    // panel rebuilt, so the editor still exists here.
    void AcceptValue() override;
    // The counterpart for a failed server call; the panel shows no message of its own and relies
    // on this to bring the editor back.
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    juce::ToggleButton& GetToggle() { return fWrapper.fToggle; }

private:
    // Held by value and given a reference to this editor, so it is built while the editor's own
    // constructor is still running. Its constructor can rely only on the base class and on members
    // declared above it.
    InternalWrapperComponent fWrapper;
};

// Kinds 2 and 3: a single-line number field (and a second one for the upper
// bound of "Between" in filter mode). The decimal field shows six
// significant digits.
class ArdoNumberPropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::TextEditor::Listener {
    public:
        InternalWrapperComponent(ArdoNumberPropertyComponent& owner, bool filterMode);
        void textEditorReturnKeyPressed(juce::TextEditor& field) override;
        void textEditorFocusLost(juce::TextEditor& field) override;
        juce::TextEditor fField;
        juce::TextEditor fSecondField;
        juce::String fAccepted;

    private:
        // One listener serves both fields, so the argument is what tells the value from the upper
        // bound. JUCE reports the Return key and the loss of focus separately, so one edit can
        // arrive here twice.
        void Commit(juce::TextEditor& field);
        ArdoNumberPropertyComponent& fOwner;
    };

    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    juce::TextEditor& GetField() { return fWrapper.fField; }
    juce::TextEditor& GetSecondField() { return fWrapper.fSecondField; }

protected:
    // Protected, so this class is created only through its two subclasses, which fix the flag:
    // false for whole numbers, true for decimals.
    ArdoNumberPropertyComponent(const ArdoProperty& property, bool filterMode, bool decimal);

private:
    void StoreFirst();
    void StoreSecond();
    juce::String Shown(bool second) const;

    bool fDecimal;
    // Both filters are declared before fWrapper on purpose: members are destroyed in reverse
    // order, so the text fields go first and cannot be left pointing at a dead filter.
    JuceIntegerFilter fIntegerFilter;
    JuceDecimalFilter fDecimalFilter;
    InternalWrapperComponent fWrapper;
};

class ArdoNumericPropertyComponent : public ArdoNumberPropertyComponent {
public:
    ArdoNumericPropertyComponent(const ArdoProperty& property, bool filterMode)
        : ArdoNumberPropertyComponent(property, filterMode, false)
    {
    }
};

class ArdoDecimalPropertyComponent : public ArdoNumberPropertyComponent {
public:
    ArdoDecimalPropertyComponent(const ArdoProperty& property, bool filterMode)
        : ArdoNumberPropertyComponent(property, filterMode, true)
    {
    }
};

// Kind 4: the date field; the value is "%04d-%02d-%02d" of its held day.
class ArdoDatePropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public TwJuceDateComponent::Listener {
    public:
        InternalWrapperComponent(ArdoDatePropertyComponent& owner, bool filterMode);
        void DateChanged(TwJuceDateComponent* field) override;
        TwJuceDateComponent fDate;
        // Kept in the same text form as CurrentValue, so the two can be compared as plain strings.
        std::string fAccepted;

    private:
        ArdoDatePropertyComponent& fOwner;
    };

    ArdoDatePropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    TwJuceDateComponent& GetDateField() { return fWrapper.fDate; }
    // The fixed width pads with zeros: 5 March 2024 gives "2024-03-05". Equal days therefore give
    // equal text, and for four-digit years the text order is the date order.
    std::string CurrentValue() const;

private:
    void Show(const std::string& date);
    InternalWrapperComponent fWrapper;
};

// Kind 7: a combo box of the own choices (item id = choice id + 3) or, without
// them, of the auxiliary-data list's entries (item id = entry id).
class ArdoListPropertyComponent : public ArdoPropertyComponent {
public:
    // juce::ComboBox uses item id 0 for "nothing selected", so a choice with id 0 could not be an
    // item as it stands. Shifted by 3 it becomes item 3, and choice ids down to -2 still give a
    // positive item id.
    static constexpr int kChoiceIdOffset = 3;

    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::ComboBox::Listener {
    public:
        InternalWrapperComponent(ArdoListPropertyComponent& owner, bool filterMode);
        ~InternalWrapperComponent() override;
        void comboBoxChanged(juce::ComboBox* box) override;
        juce::ComboBox fBox;
        int fAccepted = 0;

    private:
        ArdoListPropertyComponent& fOwner;
    };

    ArdoListPropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    juce::ComboBox& GetComboBox() { return fWrapper.fBox; }
    int CurrentValue() const;

private:
    void Select(int value);
    // Has to be applied in both directions, added when selecting and subtracted when reading. With
    // own choices item 7 stands for choice 4; with list entries item 7 is entry 7.
    int Offset() const { return fProperty.GetChoices().empty() ? 0 : kChoiceIdOffset; }
    InternalWrapperComponent fWrapper;
};

// Kind 6: a folder chooser.
class ArdoPathPropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::FilenameComponentListener {
    public:
        InternalWrapperComponent(ArdoPathPropertyComponent& owner, bool filterMode);
        void filenameComponentChanged(juce::FilenameComponent* chooser) override;
        juce::FilenameComponent fChooser;
        juce::String fAccepted;

    private:
        ArdoPathPropertyComponent& fOwner;
    };

    ArdoPathPropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    juce::FilenameComponent& GetChooser() { return fWrapper.fChooser; }

private:
    InternalWrapperComponent fWrapper;
};

// Kinds 1 and 9: a text field, multi-line when the label stands above it.
// Kind 9 keeps the value as UTF-8 text in the date member.
class ArdoTextPropertyComponent : public ArdoPropertyComponent {
public:
    class InternalWrapperComponent : public ArdoPropertyWrapper, public juce::TextEditor::Listener {
    public:
        InternalWrapperComponent(ArdoTextPropertyComponent& owner, bool filterMode);
        void textEditorReturnKeyPressed(juce::TextEditor& field) override;
        void textEditorFocusLost(juce::TextEditor& field) override;
        juce::TextEditor fField;
        juce::String fAccepted;

    private:
        ArdoTextPropertyComponent& fOwner;
    };

    ArdoTextPropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    // Virtual so that a subclass can step in between a text change and the listeners; an override
    // that does not call NotifyListeners keeps the panel from hearing of the edit.
    virtual void NotifyChanged() { NotifyListeners(); }
    juce::TextEditor& GetField() { return fWrapper.fField; }

private:
    InternalWrapperComponent fWrapper;
};

// The colour swatch: the colour on a checkerboard with its hexadecimal
// text; a click opens the colour selector in a call-out box.
class ColourPropertyComponent : public juce::Component, public ArdoColourSelector::Listener {
public:
    // The callback takes no colour, so whoever is told of a choice reads it back through
    // GetColour().
    explicit ColourPropertyComponent(std::function<void()> chosen) : fChosen(std::move(chosen)) {}
    ~ColourPropertyComponent() override;
    juce::Colour GetColour() const { return fColour; }
    void SetColour(juce::Colour colour);
    // The selector of the open call-out box, or null.
    ArdoColourSelector* GetSelector() const { return fSelector; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void ColourSelected(juce::Colour colour) override;
    void SelectionCancelled() override;

private:
    void Dismiss();

    juce::Colour fColour{0xFF000000u};
    std::function<void()> fChosen;
    // Not owned, and unlike fBox it does not clear itself when its target is deleted, so it must
    // be reset whenever the box goes away.
    ArdoColourSelector* fSelector = nullptr;
    // A call-out box can be dismissed and deleted by JUCE without this component asking for it;
    // the safe pointer then reads as null instead of dangling.
    juce::Component::SafePointer<juce::CallOutBox> fBox;
};

// Kind 8: the colour swatch; the value is 0xRRGGBB.
class ArdoColourPropertyComponent : public ArdoPropertyComponent {
public:
    // The one wrapper without a listener base or an owner member: the swatch reports through the
    // callback given to its constructor.
    class InternalWrapperComponent : public ArdoPropertyWrapper {
    public:
        InternalWrapperComponent(ArdoColourPropertyComponent& owner, bool filterMode);
        ColourPropertyComponent fSwatch;
        // Zero is black as 0xRRGGBB and so agrees with the swatch's initial opaque black,
        // 0xFF000000.
        int fAccepted = 0;
    };

    ArdoColourPropertyComponent(const ArdoProperty& property, bool filterMode);
    void StoreValue() override;
    bool IsModified() override;
    void AcceptValue() override;
    void RevertValue() override;
    void SetValueText(const std::wstring& value, const std::wstring& second) override;
    ColourPropertyComponent& GetSwatch() { return fWrapper.fSwatch; }
    int CurrentValue() const;
    // The stored value has no alpha byte while juce::Colour expects one: 0xFF0000 taken directly
    // as ARGB would be a fully transparent red, not a solid one.
    static juce::Colour ColourOf(int value);

private:
    InternalWrapperComponent fWrapper;
};
