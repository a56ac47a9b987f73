/*
 * Keeps rows of text with two keys and a check mark, and shows them in a JUCE list box in one of
 * two ways. The simple model paints text and tick itself; the checking model puts a component with
 * a real toggle button on each row. A click on that toggle goes first into the model's item and
 * then to the listeners, while check changes made through the model's setters are silent. Neither
 * model is given its list box: it is searched for below the owner component, and the selection
 * colour and dimming depend on it. The list box class reports focus changes and repaints the
 * selected rows, whose colour follows the focus.
 */
#include "TwSimpleListBoxModel.h"

#include <algorithm>

namespace {

const juce::Colour kFocusedSelection(0xFFADD8E6);
const juce::Colour kUnfocusedSelection(0xFFD3D3D3);

// Passing true counts focus held by a child of the list box as well.
bool HasFocus(juce::ListBox* box) { return box != nullptr && box->hasKeyboardFocus(true); }

}  // namespace

// TwSimpleListBoxModel ----------------------------------------------------------------------

TwSimpleListBoxModel::TwSimpleListBoxModel(juce::Component* owner, bool showChecks, bool highlightSelection)
    : fShowChecks(showChecks), fHighlightSelection(highlightSelection), fOwner(owner)
{
}

TwSimpleListBoxModel::~TwSimpleListBoxModel() = default;

// Empty text or id 0 is dropped without notice, so later items get a lower row than the number of
// calls suggests. The list box isn't told of new rows; the caller has to have it update its
// content.
void TwSimpleListBoxModel::AddItem(const std::wstring& text, int id, int key2, bool checked)
{
    if (text.empty() || id == 0)
        return;
    fItems.push_back(std::make_unique<Item>(Item{text, id, key2, checked}));
}

// Null for a row outside the list, which lets the other accessors take any index.
TwSimpleListBoxModel::Item* TwSimpleListBoxModel::GetItem(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < fItems.size() ? fItems[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

std::wstring TwSimpleListBoxModel::GetItemText(int index) const
{
    const Item* item = GetItem(index);
    return item != nullptr ? item->text : std::wstring();
}

// For a row outside the list the result is false and `id` is left untouched.
bool TwSimpleListBoxModel::GetItemChecked(int index, int* id) const
{
    const Item* item = GetItem(index);
    if (item == nullptr)
        return false;
    if (id != nullptr)
        *id = item->id;
    return item->checked;
}

// Changes the stored state only: no repaint and no call to the listeners.
void TwSimpleListBoxModel::SetItemChecked(int index, bool checked)
{
    if (Item* item = GetItem(index))
        item->checked = checked;
}

// Both keys must match. If several items share them, only the first added one changes.
void TwSimpleListBoxModel::SetCheckedByKeys(bool checked, int id, int key2)
{
    auto found = std::find_if(fItems.begin(), fItems.end(),
                              [&](const auto& item) { return item->id == id && item->key2 == key2; });
    if (found != fItems.end())
        (*found)->checked = checked;
}

void TwSimpleListBoxModel::AddListener(Listener* listener) { fListeners.Add(listener); }

void TwSimpleListBoxModel::RemoveListener(Listener* listener) { fListeners.Remove(listener); }

// A failed search is not remembered, so a list box that is created or given this model later is
// still found.
juce::ListBox* TwSimpleListBoxModel::GetListBox()
{
    if (fListBox == nullptr)
        fListBox = FindListBox(this, fOwner);
    return fListBox;
}

// Depth first, starting with the component itself and then its children from front to back. A list
// box that uses another model doesn't match, but its children are still searched.
juce::ListBox* TwSimpleListBoxModel::FindListBox(const juce::ListBoxModel* model, juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<juce::ListBox*>(component); box != nullptr && box->getModel() == model)
        return box;
    for (int i = component->getNumChildComponents(); --i >= 0;)
        if (juce::ListBox* found = FindListBox(model, component->getChildComponent(i)))
            return found;
    return nullptr;
}

int TwSimpleListBoxModel::getNumRows() { return static_cast<int>(fItems.size()); }

// Without a list box the rows are drawn as enabled.
float TwSimpleListBoxModel::EnabledAlpha()
{
    juce::ListBox* box = GetListBox();
    return box == nullptr || box->isEnabled() ? 1.0f : 0.5f;
}

void TwSimpleListBoxModel::PaintSelection(juce::Graphics& g, bool selected)
{
    if (fHighlightSelection && selected)
        g.fillAll(HasFocus(GetListBox()) ? kFocusedSelection : kUnfocusedSelection);
}

// For a row 20 high the font is 14 high. With checks the tick fits into x 2 to 18 and y 3 to 17,
// and the text starts at 20; without checks it starts at 5.
void TwSimpleListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const Item* item = GetItem(row);
    if (item == nullptr)
        return;
    const int inset = fShowChecks ? 20 : height / 4;
    // Must come before the tick and text, which the fill would otherwise cover.
    PaintSelection(g, selected);
    g.setColour(juce::Colours::black.withMultipliedAlpha(EnabledAlpha()));
    const float fontHeight = static_cast<float>(height) * 0.7f;
    g.setFont(fontHeight);
    if (fShowChecks && item->checked) {
        juce::ListBox* box = GetListBox();
        juce::LookAndFeel& look = box != nullptr ? box->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        const juce::Path tick = look.getTickShape(1.0f);
        const juce::Rectangle<float> area(2.0f, static_cast<float>(height) / 2.0f - fontHeight / 2.0f,
                                          static_cast<float>(inset - 4), fontHeight);
        g.fillPath(tick, tick.getTransformToScaleToFit(area, true, juce::Justification::centred));
    }
    g.drawText(juce::String(item->text.c_str()), inset, 0, width - inset, height, juce::Justification::centredLeft,
               true);
}

void TwSimpleListBoxModel::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    // The model is not a component, so there is no widget for the list to watch between calls.
    fListeners.Call(nullptr, [row](Listener& listener) { listener.ItemClicked(row); });
}

void TwSimpleListBoxModel::listBoxItemDoubleClicked(int row, const juce::MouseEvent& event)
{
    fListeners.Call(nullptr, [row, &event](Listener& listener) { listener.ItemDoubleClicked(row, event); });
}

void TwSimpleListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    fListeners.Call(nullptr, [lastRowSelected](Listener& listener) { listener.SelectionChanged(lastRowSelected); });
}

// Leaves the item as it is; the caller stores the new state first, so that listeners reading the
// model see it.
void TwSimpleListBoxModel::NotifyItemChecked(int row, bool checked)
{
    fListeners.Call(nullptr, [row, checked](Listener& listener) { listener.ItemChecked(row, checked); });
}

// ArdoCheckListBoxModel --------------------------------------------------------------------

ArdoCheckListBoxModel::ArdoCheckListBoxModel(juce::Component* owner) : TwSimpleListBoxModel(owner, true, true) {}

// Only the background: text and toggle belong to the component that refreshComponentForRow puts on
// the row.
void ArdoCheckListBoxModel::paintListBoxItem(int, juce::Graphics& g, int, int, bool selected)
{
    PaintSelection(g, selected);
}

// JUCE hands over the row's previous component and takes ownership of the returned one, so one of
// another type has to be deleted here. A row past the end gets empty text and no check.
juce::Component* ArdoCheckListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    auto* wrapper = dynamic_cast<InternalCheckWrapper*>(existing);
    if (wrapper == nullptr) {
        delete existing;
        wrapper = new InternalCheckWrapper(*this, row);
    }
    // List boxes reuse row components while scrolling, so a kept wrapper may now stand for another
    // row and needs both its number and its check state renewed.
    wrapper->SetRow(row);
    // Without dontSendNotification a mere refresh would reach buttonClicked and be reported as a
    // user's click.
    wrapper->GetToggle().setToggleState(GetItemChecked(row), juce::dontSendNotification);
    return wrapper;
}

ArdoCheckListBoxModel::InternalCheckWrapper::InternalCheckWrapper(ArdoCheckListBoxModel& model, int row)
    : fToggle(*this), fModel(model), fRow(row)
{
    addAndMakeVisible(fToggle);
    fToggle.setToggleState(model.GetItemChecked(row), juce::dontSendNotification);
    fToggle.addListener(this);
    // Neither the row nor its toggle takes the focus; FocusList gives it to the list box on
    // release, which keeps the arrow keys working there.
    for (juce::Component* component : {static_cast<juce::Component*>(this), static_cast<juce::Component*>(&fToggle)}) {
        component->setMouseClickGrabsKeyboardFocus(false);
        component->setWantsKeyboardFocus(false);
    }
}

void ArdoCheckListBoxModel::InternalCheckWrapper::SelectRow(const juce::MouseEvent& event)
{
    // The true says mouse-up, so a plain press on one of several selected rows deselects the
    // others at once.
    if (juce::ListBox* box = fModel.GetListBox())
        box->selectRowsBasedOnModifierKeys(fRow, event.mods, true);
    // Called directly so that listeners hear of the press even when the selection stays as it was.
    fModel.selectedRowsChanged(fRow);
}

void ArdoCheckListBoxModel::InternalCheckWrapper::FocusList()
{
    if (juce::ListBox* box = fModel.GetListBox())
        box->grabKeyboardFocus();
}

void ArdoCheckListBoxModel::InternalCheckWrapper::mouseDown(const juce::MouseEvent& event) { SelectRow(event); }

void ArdoCheckListBoxModel::InternalCheckWrapper::mouseUp(const juce::MouseEvent&) { FocusList(); }

void ArdoCheckListBoxModel::InternalCheckWrapper::paint(juce::Graphics& g)
{
    juce::ListBox* box = fModel.GetListBox();
    const bool selected = box != nullptr && box->isRowSelected(fRow);
    g.fillAll(!selected ? juce::Colours::white : HasFocus(box) ? kFocusedSelection : kUnfocusedSelection);
    const juce::Colour text = getLookAndFeel().findColour(juce::Label::textColourId);
    g.setColour(text.withMultipliedAlpha(box == nullptr || box->isEnabled() ? 1.0f : 0.5f));
    constexpr float kFontHeight = 15.0f;
    g.setFont(kFontHeight);
    const int height = std::max(0, getHeight() - 2);
    // The text starts at 24, where the toggle ends, and leaves 2 at the right. A row 32 high has
    // 30 for text and so allows two lines of 15; lower rows still get one.
    g.drawFittedText(juce::String(fModel.GetItemText(fRow).c_str()), 24, 1, std::max(0, getWidth() - 26), height,
                     juce::Justification::centredLeft, std::max(1, static_cast<int>(height / kFontHeight)), 0.0f);
}

void ArdoCheckListBoxModel::InternalCheckWrapper::resized()
{
    // At most 22 wide; the max calls keep a very small row from giving negative sizes.
    fToggle.setBounds(2, 1, std::min(22, std::max(0, getWidth() - 4)), std::max(0, getHeight() - 2));
}

void ArdoCheckListBoxModel::InternalCheckWrapper::buttonClicked(juce::Button* button)
{
    if (button != &fToggle)
        return;
    // The button has already flipped its state by the time it calls its listeners, so this is the
    // new one.
    const bool checked = fToggle.getToggleState();
    fModel.SetItemChecked(fRow, checked);
    fModel.NotifyItemChecked(fRow, checked);
}

// Mouse events on the toggle don't reach the row beneath it, so it passes the selection on itself,
// before the press is handled.
void ArdoCheckListBoxModel::InternalToggleButtonWrapper::mouseDown(const juce::MouseEvent& event)
{
    fRow.SelectRow(event);
    juce::ToggleButton::mouseDown(event);
}

void ArdoCheckListBoxModel::InternalToggleButtonWrapper::mouseUp(const juce::MouseEvent& event)
{
    // The base class fires the click from here, so the check change is reported before the focus
    // moves to the list.
    juce::ToggleButton::mouseUp(event);
    fRow.FocusList();
}

// ArdoListBox ------------------------------------------------------------------------------

void ArdoListBox::AddListener(Listener* listener) { fListeners.Add(listener); }

void ArdoListBox::RemoveListener(Listener* listener) { fListeners.Remove(listener); }

void ArdoListBox::focusGained(FocusChangeType cause)
{
    // Passing this stops the remaining calls if a listener deletes the list box.
    fListeners.Call(this, [cause](Listener& listener) { listener.FocusGained(cause); });
}

void ArdoListBox::focusLost(FocusChangeType cause)
{
    fListeners.Call(this, [cause](Listener& listener) { listener.FocusLost(cause); });
}

void ArdoListBox::focusOfChildComponentChanged(FocusChangeType)
{
    // These rows are the ones whose colour depends on the focus.
    const juce::SparseSet<int> selected = getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        repaintRow(selected[i]);
}
