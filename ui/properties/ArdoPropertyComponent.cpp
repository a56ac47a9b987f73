/*
 * Lays out and paints a property editor, a label with its value control beside or below it, and
 * keeps the drag bar between them in step with the label width held by the enclosing panel. A
 * subclass hands in its wrapper, which places the value control and, in filter mode, the operator
 * chooser. Dragging the bar gives the new width to the panel first and then lays the editor out
 * again, which reads that width back. A commit stores the value before it calls the listeners, so
 * that they find the new value in the property.
 */
#include "ArdoPropertyComponent.h"

#include "ArdoPropertyPanel.h"

#include <algorithm>

ArdoPropertyLookAndFeel& ArdoPropertyLookAndFeel::GetInstance()
{
    static ArdoPropertyLookAndFeel instance;
    return instance;
}

void ArdoPropertyLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                           int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));
    const float bx = static_cast<float>(buttonX), by = static_cast<float>(buttonY);
    const float bw = static_cast<float>(buttonW), bh = static_cast<float>(buttonH);
    juce::Path arrows;
    // For a 20 by 20 button at the origin the upper triangle has its tip at (10, 5) and its base
    // at y 9, the lower one its tip at (10, 15) and its base at y 11.
    arrows.addTriangle(bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw,
                       by + 0.45f * bh);
    arrows.addTriangle(bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw,
                       by + 0.55f * bh);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
    (void)width;
    (void)height;
}

void ArdoPropertyWrapper::MakeOperatorChooser(int kindBit, juce::Component* value, juce::Component* second)
{
    fOperator = std::make_unique<ArdoOperatorFilterComponent>(kindBit, value, second);
    addAndMakeVisible(*fOperator);
}

void ArdoPropertyWrapper::resized()
{
    if (fControl != nullptr)
        fControl->setBounds(getLocalBounds());
    if (fOperator != nullptr)
        fOperator->LayOut();
}

// The label side, the bar and the value side: 20 pixels at least on each
// side, halves at first.
ArdoPropertyComponent::ArdoStretchableLayoutResizerBarWrapper::ArdoStretchableLayoutResizerBarWrapper()
    : juce::StretchableLayoutResizerBar(&fLayout, 1, true)
{
    fLayout.setItemLayout(0, 20, -1.0, -0.5);
    fLayout.setItemLayout(1, 4, 4, 4);
    fLayout.setItemLayout(2, 20, -1.0, -0.5);
}

void ArdoPropertyComponent::ArdoStretchableLayoutResizerBarWrapper::LayOut(bool withBar, int width, int height)
{
    // Placing the bar calls its own resized(); the flag makes that nested call return instead of
    // changing the layout halfway. Without the bar its slot is null: the space stays reserved, but
    // the bar is not moved.
    const juce::ScopedValueSetter<bool> guard(fLayingOut, true);
    juce::Component* parts[] = {&fLabelSide, withBar ? this : nullptr, &fValueSide};
    fLayout.layOutComponents(parts, 3, 0, 0, width, height, false, true);
}

void ArdoPropertyComponent::ArdoStretchableLayoutResizerBarWrapper::hasBeenMoved()
{
    juce::Component* parent = getParentComponent();
    ArdoPropertyComponent* editor = nullptr;
    ArdoPropertyPanel* panel = nullptr;
    if (parent != nullptr && ArdoFindPropertyOwners(this, editor, panel)) {
        LayOut(true, editor->getWidth(), editor->getHeight());
        // Once resized() has replaced the initial fractions by pixel sizes, the preferred size is
        // a width in pixels. The panel must get it before the parent is laid out again below,
        // since the editor asks the panel for the label width. Without a panel the bar goes back
        // to its default place.
        double minimum = 0, maximum = 0, preferred = 0;
        fLayout.getItemLayout(0, minimum, maximum, preferred);
        panel->SetLabelWidth(preferred, true);
    }
    if (parent != nullptr)
        parent->resized();
}

void ArdoPropertyComponent::ArdoStretchableLayoutResizerBarWrapper::resized()
{
    juce::Component* parent = getParentComponent();
    if (fLayingOut || parent == nullptr)
        return;
    const int x = getX();
    // Takes over a position set from outside. The 8 is the bar's width: in a parent 300 wide with
    // the bar at 95, the label side prefers 95 and the value side 300 - 95 - 8 = 197.
    fLayout.setItemLayout(0, 20, -1.0, x);
    fLayout.setItemLayout(2, 20, -1.0, parent->getWidth() - x - 8);
    LayOut(false, parent->getWidth(), parent->getHeight());
}

ArdoPropertyComponent::ArdoPropertyComponent(const ArdoProperty& property, int labelRowHeight)
    : fProperty(property), fLabelRowHeight(labelRowHeight),
      fBar(std::make_unique<ArdoStretchableLayoutResizerBarWrapper>())
{
    addAndMakeVisible(*fBar);
    setColour(kBackgroundColourId, fProperty.IsLabelBeside()
                                       ? juce::Colour(0xFFFFFFFFu)
                                       : juce::Colour(0xFFD3D3D3u).withMultipliedAlpha(0.45f));
}

ArdoPropertyComponent::~ArdoPropertyComponent() = default;

void ArdoPropertyComponent::AddWrapper(ArdoPropertyWrapper& wrapper)
{
    // The wrapper is a member of the subclass and does not exist yet while this base is
    // constructed, so the subclass calls this from its constructor body.
    fWrapper = &wrapper;
    addAndMakeVisible(wrapper);
}

int ArdoPropertyComponent::GetOperator()
{
    return fWrapper != nullptr && fWrapper->GetOperatorChooser() != nullptr
               ? fWrapper->GetOperatorChooser()->getSelectedId()
               : 0;
}

void ArdoPropertyComponent::SetOperator(int op)
{
    if (fWrapper != nullptr && fWrapper->GetOperatorChooser() != nullptr)
        fWrapper->GetOperatorChooser()->setSelectedId(op, juce::sendNotificationAsync);
}

void ArdoPropertyComponent::ClearValue()
{
    // What an empty text means is up to the subclass: off for a boolean, nothing selected for a
    // list, black for a colour.
    SetValueText(std::wstring(), std::wstring());
}

void ArdoPropertyComponent::AddListener(ArdoPropListener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoPropertyComponent::RemoveListener(ArdoPropListener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

void ArdoPropertyComponent::NotifyListeners()
{
    // The list itself is passed, not a copy, so a listener may remove itself during the call. No
    // member is touched afterwards, because a listener may have deleted this editor.
    ArdoCallListeners(fListeners, this, [this](ArdoPropListener& listener) { listener.PropertyChanged(this); });
}

int ArdoPropertyComponent::GetLabelWidth() const
{
    ArdoPropertyComponent* editor = nullptr;
    ArdoPropertyPanel* panel = nullptr;
    if (ArdoFindPropertyOwners(const_cast<ArdoPropertyComponent*>(this), editor, panel))
        return static_cast<int>(panel->GetLabelWidth());
    return std::min(getWidth() / 3, 200);
}

void ArdoPropertyComponent::CommitIfModified()
{
    // Nothing is accepted here: the value still counts as modified afterwards, and a second call
    // notifies again unless the value was accepted or reverted in between.
    if (!IsModified())
        return;
    StoreValue();
    NotifyListeners();
}

void ArdoPropertyComponent::resized()
{
    const int width = getWidth(), height = getHeight();
    if (fProperty.IsLabelBeside()) {
        const int label = GetLabelWidth();
        // With a label width of 100 the bar covers x 95 to 103 and the wrapper starts at 100. The
        // wrapper is the later child and lies on top, which leaves the 5 pixels to its left for
        // dragging.
        fBar->setBounds(label - 5, 1, 8, height - 3);
        if (fWrapper != nullptr)
            fWrapper->setBounds(label, 1, width - label - 1, height - 3);
    } else {
        fBar->setBounds(-4, fLabelRowHeight, 8, std::max(0, height - fLabelRowHeight - 2));
        if (fWrapper != nullptr)
            fWrapper->setBounds(1, fLabelRowHeight, std::max(0, width - 2), std::max(0, height - fLabelRowHeight - 2));
    }
}

void ArdoPropertyComponent::paint(juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const bool beside = fProperty.IsLabelBeside();
    const int label = GetLabelWidth();
    g.setColour(findColour(kBackgroundColourId));
    if (beside)
        g.fillRect(1, 1, label - 1, height - 2);
    else
        g.fillRect(1, 1, width - 2, fLabelRowHeight - 2);
    if (beside) {
        g.setColour(juce::Colour(0xFF555555u));
        g.drawLine(static_cast<float>(label) - 0.6f, 0.0f, static_cast<float>(label) - 0.6f,
                   static_cast<float>(height), 1.0f);
        g.drawLine(0.0f, static_cast<float>(height), static_cast<float>(width), static_cast<float>(height), 1.0f);
    }
    g.setColour(juce::Colours::black.withAlpha(fProperty.IsEditable() && isEnabled() ? 1.0f : 0.5f));
    g.setFont(juce::Font(static_cast<float>(std::min(height, 20)) * 0.65f));
    const juce::String text(fProperty.GetLabel().c_str());
    if (beside)
        g.drawFittedText(text, 3, 1, label - 5, height - 3, juce::Justification::centredLeft, 2);
    else
        g.drawFittedText(text, 2, 2, width - 4, fLabelRowHeight - 4, juce::Justification::centredLeft, 2);
}

bool ArdoFindPropertyOwners(juce::Component* component, ArdoPropertyComponent*& editor, ArdoPropertyPanel*& panel)
{
    editor = nullptr;
    panel = nullptr;
    // The loop steps to the parent once more after finding the editor, so the panel search starts
    // above it. A panel can only be found after an editor, and a true result means that both
    // pointers are set.
    for (; component != nullptr && editor == nullptr; component = component->getParentComponent())
        editor = dynamic_cast<ArdoPropertyComponent*>(component);
    for (; component != nullptr && panel == nullptr; component = component->getParentComponent())
        panel = dynamic_cast<ArdoPropertyPanel*>(component);
    return panel != nullptr;
}
