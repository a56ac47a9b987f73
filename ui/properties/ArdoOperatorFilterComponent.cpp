/*
 * Fills a combo box with the operators whose mask covers the field's kind bit and keeps the value
 * controls in step with the choice. A change sets visibility and enabling first and calls LayOut
 * last, because the layout reads whether the second control is visible.
 */
#include "ArdoOperatorFilterComponent.h"

#include "ArdoPropertyComponent.h"
#include "TwTranslate.h"

#include <array>

namespace {

struct OperatorEntry {
    const wchar_t* text;
    int code;
    int kindMask;
};

// In the order they are offered.
constexpr std::array<OperatorEntry, 11> kOperators{{
    {L"Unused", kArdoOpUnused, 0x7F},
    {L"Equal", kArdoOpEqual, 0x7F},
    {L"Distinct", kArdoOpDistinct, 0x3F},
    {L"Contain", kArdoOpContain, 0x01},
    {L"Starts With", kArdoOpStartsWith, 0x01},
    {L"Ends With", kArdoOpEndsWith, 0x01},
    {L"Between", kArdoOpBetween, 0x0E},
    {L"<=", kArdoOpLessOrEqual, 0x0E},
    {L"<", kArdoOpLess, 0x0E},
    {L">", kArdoOpGreater, 0x0E},
    {L">=", kArdoOpGreaterOrEqual, 0x0E},
}};

}  // namespace

ArdoOperatorFilterComponent::ArdoOperatorFilterComponent(int kindBit, juce::Component* value, juce::Component* second)
    : fValue(value), fSecond(second)
{
    for (const OperatorEntry& entry : kOperators)
        if ((entry.kindMask & kindBit) == kindBit)
            addItem(juce::String(TwTranslate(entry.text).c_str()), entry.code);
    addListener(this);
    // The listener is already attached, so this synchronous selection runs comboBoxChanged and
    // leaves the controls disabled and the second one hidden.
    setSelectedId(kArdoOpUnused, juce::sendNotificationSync);
    setLookAndFeel(&ArdoPropertyLookAndFeel::GetInstance());
}

ArdoOperatorFilterComponent::~ArdoOperatorFilterComponent()
{
    removeListener(this);
    fLayingOut = true;  // the container is going: no more layout
    setLookAndFeel(nullptr);
}

void ArdoOperatorFilterComponent::comboBoxChanged(juce::ComboBox*)
{
    const int op = getSelectedId();
    if (fSecond != nullptr) {
        fSecond->setVisible(op == kArdoOpBetween);
        fSecond->setEnabled(op != kArdoOpUnused);
    }
    if (fValue != nullptr)
        fValue->setEnabled(op != kArdoOpUnused);
    LayOut();
}

void ArdoOperatorFilterComponent::resized()
{
    juce::ComboBox::resized();
    LayOut();
}

void ArdoOperatorFilterComponent::LayOut()
{
    juce::Component* container = getParentComponent();
    if (container == nullptr || fLayingOut)
        return;
    // setBounds below can call resized, which calls LayOut again; the flag stops that recursion.
    const juce::ScopedValueSetter<bool> guard(fLayingOut, true);
    const int width = container->getWidth();
    const int height = container->getHeight();
    const bool secondShown = fSecond != nullptr && fSecond->isVisible();
    const int n = secondShown ? 3 : 2;
    // At width 400 with both controls the chooser takes 90 and each value 151; at 240 three times
    // 90 no longer fits, so they take 80 and 76.
    const int chooser = n * 90 <= width ? 90 : width / n;
    int valueWidth = width - chooser;
    if (secondShown)
        valueWidth = (width - chooser) / 2 - 4;
    setBounds(0, 0, chooser, height);
    if (fValue != nullptr)
        fValue->setBounds(chooser, 0, valueWidth, height);
    if (secondShown)
        fSecond->setBounds(chooser + valueWidth + 4, 0, valueWidth, height);
}
