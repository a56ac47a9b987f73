/*
 * A combo box whose selection is an id held in a juce::Value, with the matching item's text in a
 * label. Arrow keys, the popup and outside changes of the Value all end in SetSelectedId(), which
 * keeps id, last id and label in step and tells the listeners through the async update. The popup
 * opens in a later message: ShowPopupIfNotActive() sets fMenuActive and posts ShowPopup(), and
 * PopupFinished() clears the flag and takes the result.
 */
#include "ArdoComboBox.h"

#include <algorithm>

ArdoComboBox::ArdoComboBox(const juce::String& name) : juce::Component(name), fCurrentId(juce::var(0))
{
    setRepaintsOnMouseActivity(true);
    // Creates the label, which nearly every other method uses without a null check, so it must
    // come before anything that can select an item.
    lookAndFeelChanged();
    fCurrentId.addListener(this);
}

ArdoComboBox::~ArdoComboBox()
{
    fCurrentId.removeListener(this);
    HidePopup();
    fLabel.reset();
}

void ArdoComboBox::AddItem(const juce::String& text, int id)
{
    // Id 0 is refused because GetSelectedId() returns it for no selection and PopupFinished()
    // takes it as no choice.
    if (text.isNotEmpty() && id != 0)
        fItems.AddItem(id, text, false);
}

void ArdoComboBox::Clear(juce::NotificationType notification)
{
    fItems.Clear();
    SetSelectedId(0, notification);
}

int ArdoComboBox::GetSelectedId() const
{
    // An id without an item is reported as 0, although fCurrentId still holds it.
    const ArdoComboPopupMenu::Item* item = fItems.FindItem(static_cast<int>(fCurrentId.getValue()));
    return item != nullptr ? item->id : 0;
}

juce::String ArdoComboBox::GetText() const { return fLabel->getText(); }

void ArdoComboBox::SetSelectedId(int id, juce::NotificationType notification)
{
    const ArdoComboPopupMenu::Item* item = fItems.FindItem(id);
    const juce::String newText = item != nullptr ? item->text : juce::String();
    // The text is compared too, so that an id selected before its item was added can be selected
    // again to fill the label; that second call also notifies.
    if (id == fLastCurrentId && fLabel->getText() == newText)
        return;
    fLabel->setText(newText, juce::dontSendNotification);
    // Set before fCurrentId, so that valueChanged() finds both equal and does not take this change
    // for one from outside.
    fLastCurrentId = id;
    fCurrentId = id;
    repaint();
    // Several changes before the message is handled give one call to the listeners; the
    // synchronous case delivers the pending call at once.
    if (notification != juce::dontSendNotification)
        triggerAsyncUpdate();
    if (notification == juce::sendNotificationSync)
        handleUpdateNowIfNeeded();
}

void ArdoComboBox::valueChanged(juce::Value&)
{
    // Reached with differing ids when the Value was set directly; the label and the listeners then
    // have to follow.
    if (static_cast<int>(fCurrentId.getValue()) != fLastCurrentId)
        SetSelectedId(static_cast<int>(fCurrentId.getValue()), juce::sendNotificationAsync);
}

void ArdoComboBox::handleAsyncUpdate()
{
    fListeners.Call(this, [this](Listener& listener) { listener.ComboBoxChanged(this); });
}

void ArdoComboBox::setTooltip(const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip(text);
    // The label covers most of the box and is what the mouse rests on, so it needs the tooltip
    // itself; getTooltip() reads it back from there.
    fLabel->setTooltip(text);
}

juce::String ArdoComboBox::getTooltip() { return fLabel->getTooltip(); }

// ---- keys ----

bool ArdoComboBox::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::leftKey)) {
        NudgeSelectedItem(-1);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey) || key.isKeyCode(juce::KeyPress::rightKey)) {
        NudgeSelectedItem(1);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey)) {
        ShowPopupIfNotActive();
        return true;
    }
    return false;
}

bool ArdoComboBox::keyStateChanged(bool isKeyDown)
{
    // Claims the arrow keys' presses, which keyPressed() handles, so that they do not go on to the
    // parent; releases are passed on.
    return isKeyDown
           && (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::upKey)
               || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::leftKey)
               || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::downKey)
               || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::rightKey));
}

void ArdoComboBox::NudgeSelectedItem(int delta)
{
    const int current = static_cast<int>(fCurrentId.getValue());
    int index = fItems.IndexOfItemId(current);
    // A label text that differs from the item's counts as no selection. Down then goes to the
    // first item (-1 + 1 = 0) and up does nothing (-2). The selection does not wrap at either end.
    if (index >= 0 && fItems.GetItem(index)->text != fLabel->getText())
        index = -1;
    const int target = index + delta;
    if (target >= 0 && target < fItems.GetNumItems())
        SetSelectedId(fItems.GetItem(target)->id, juce::sendNotificationAsync);
}

// ---- mouse and the popup ----

void ArdoComboBox::mouseDown(const juce::MouseEvent& event)
{
    // Repeats drag events while the button is held, after 300 ms at first and every 50 ms once
    // mouseDrag() has run.
    beginDragAutoRepeat(300);
    fIsButtonDown = isEnabled() && !event.mods.isPopupMenu();
    if (fIsButtonDown)
        ShowPopupIfNotActive();
}

void ArdoComboBox::mouseDrag(const juce::MouseEvent& event)
{
    beginDragAutoRepeat(50);
    if (fIsButtonDown && event.mouseWasDraggedSinceMouseDown())
        ShowPopupIfNotActive();
}

void ArdoComboBox::mouseUp(const juce::MouseEvent& event)
{
    if (!fIsButtonDown)
        return;
    fIsButtonDown = false;
    repaint();
    // Events also arrive from the label, in its coordinates, hence the conversion. If the popup
    // from the press is still active, the call does nothing.
    if (reallyContains(event.getEventRelativeTo(this).getPosition(), true))
        ShowPopupIfNotActive();
}

void ArdoComboBox::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Component::mouseWheelMove(event, wheel);  // passed on to the parent
}

void ArdoComboBox::ShowPopupIfNotActive()
{
    if (fMenuActive)
        return;
    // Set now and not in ShowPopup(), so that further presses before the message arrives do not
    // queue a second popup.
    fMenuActive = true;
    // The box may be deleted before the message is handled; the pointer is then null.
    juce::Component::SafePointer<ArdoComboBox> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->ShowPopup();
    });
}

void ArdoComboBox::ShowPopup()
{
    juce::Component::SafePointer<ArdoComboBox> self(this);
    auto* completion =
        juce::ModalCallbackFunction::create([self](int result) { ArdoComboBox::PopupFinished(result, self); });
    if (fItems.GetNumItems() > 0) {
        const int current = static_cast<int>(fCurrentId.getValue());
        fItems.SetTicked(current);
        const ArdoComboPopupMenu::Item* item = fItems.FindItem(current);
        fItems.Show(*this, item != nullptr ? item->id : 0, getHeight(), completion);
        return;
    }
    ArdoComboPopupMenu noChoices;
    noChoices.AddItem(1, fNoChoicesText, false);
    noChoices.Show(*this, 1, getHeight(), completion);
}

void ArdoComboBox::PopupFinished(int result, juce::Component::SafePointer<ArdoComboBox> box)
{
    if (box == nullptr)
        return;
    // Clears fMenuActive whatever the result, or the popup could never open again. A result of 0
    // leaves the selection as it was.
    box->HidePopup();
    if (result != 0)
        box->SetSelectedId(result, juce::sendNotificationAsync);
}

void ArdoComboBox::HidePopup()
{
    if (!fMenuActive)
        return;
    // Cleared before Dismiss(), so that a nested call to HidePopup() returns at once.
    fMenuActive = false;
    fItems.Dismiss();
    repaint();
}

// ---- drawing ----

void ArdoComboBox::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ComboBox::backgroundColourId));
    if (isEnabled() && hasKeyboardFocus(false)) {
        g.setColour(findColour(juce::ComboBox::buttonColourId));
        g.drawRect(0, 0, getWidth(), getHeight(), 2);
    } else {
        g.setColour(findColour(juce::ComboBox::outlineColourId));
        g.drawRect(0, 0, getWidth(), getHeight(), 1);
    }
    // The arrows fill the space right of the label. In a box of 100 x 24 the label ends at 80, so
    // the upper triangle has its tip at (90, 6) and its base from 86 to 94 at y = 10.8.
    const float x0 = static_cast<float>(fLabel->getRight());
    const float w = static_cast<float>(getWidth()) - x0;
    const float h = static_cast<float>(getHeight());
    juce::Path arrows;
    arrows.addTriangle(x0 + 0.5f * w, 0.25f * h, x0 + 0.7f * w, 0.45f * h, x0 + 0.3f * w, 0.45f * h);
    arrows.addTriangle(x0 + 0.5f * w, 0.75f * h, x0 + 0.7f * w, 0.55f * h, x0 + 0.3f * w, 0.55f * h);
    g.setColour(findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

void ArdoComboBox::resized()
{
    if (getWidth() > 0 && getHeight() > 0) {
        fLabel->setBounds(1, 1, getWidth() - getHeight() + 3, getHeight() - 2);
        // At height 16 the font is 13.6 high; from about 18 on it stays at 15.
        fLabel->setFont(juce::Font(std::min(15.0f, static_cast<float>(getHeight()) * 0.85f), juce::Font::plain));
    }
}

void ArdoComboBox::lookAndFeelChanged()
{
    repaint();
    auto label = std::make_unique<juce::Label>(juce::String(), juce::String());
    // Carries the old label's state over to the new one; in the constructor's call there is no old
    // label. It is removed as a child before the assignment below deletes it.
    if (fLabel != nullptr) {
        label->setEditable(fLabel->isEditableOnSingleClick(), fLabel->isEditableOnDoubleClick(), false);
        label->setJustificationType(fLabel->getJustificationType());
        label->setTooltip(fLabel->getTooltip());
        label->setText(fLabel->getText(), juce::dontSendNotification);
        removeChildComponent(fLabel.get());
    }
    fLabel = std::move(label);
    addAndMakeVisible(*fLabel);
    const LabelEditable state =
        fLabel->isEditable() ? LabelEditable::kEditable : LabelEditable::kNotEditable;
    if (state != fLabelEditableState) {
        fLabelEditableState = state;
        // The box takes the keyboard focus itself only if the label cannot be edited.
        setWantsKeyboardFocus(state == LabelEditable::kNotEditable);
    }
    fLabel->addListener(this);
    // Brings presses on the label to the box's own mouse methods, so that a click on the text
    // opens the popup too.
    fLabel->addMouseListener(this, false);
    fLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // The label holds copies of the combo box's colours, which is why they are looked up again for
    // each new label.
    fLabel->setColour(juce::Label::textColourId, findColour(juce::ComboBox::textColourId));
    fLabel->setColour(juce::TextEditor::textColourId, findColour(juce::ComboBox::textColourId));
    fLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    fLabel->setColour(juce::TextEditor::highlightColourId, findColour(juce::TextEditor::highlightColourId));
    fLabel->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // The new label has no bounds or font size until this runs.
    resized();
}
