#pragma once

// The comparison-operator chooser in front of a filter field's value
// control: offers the operators that fit the field's kind bit, holds the
// chosen operator code as its selected item id, and enables, shows and lays
// out the value control (and the second one of "Between") by the operator.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

enum ArdoFilterOperator : int {
    kArdoOpEqual = 6,
    kArdoOpGreater = 7,
    kArdoOpLess = 8,
    kArdoOpDistinct = 9,
    kArdoOpBetween = 10,
    kArdoOpContain = 12,
    kArdoOpStartsWith = 13,
    kArdoOpEndsWith = 16,
    kArdoOpGreaterOrEqual = 17,
    kArdoOpLessOrEqual = 18,
    kArdoOpUnused = 19,
};

// The kind bits the editors pass.
enum ArdoFilterKindBit : int {
    kArdoFilterText = 0x01,
    kArdoFilterNumber = 0x04,
    kArdoFilterOrdered = 0x08,
    kArdoFilterList = 0x10,
    kArdoFilterPath = 0x20,
    kArdoFilterBoolean = 0x40,
};

class ArdoOperatorFilterComponent : public juce::ComboBox, public juce::ComboBox::Listener {
public:
    // The controls are not owned; `second` may be null.
    ArdoOperatorFilterComponent(int kindBit, juce::Component* value, juce::Component* second);
    ~ArdoOperatorFilterComponent() override;

    // Lays the chooser and the value control(s) out over the parent's area.
    void LayOut();

    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;

private:
    juce::Component* fValue;
    juce::Component* fSecond;
    bool fLayingOut = false;
};
