#pragma once

// The program's own drop-down choice box: a label with the chosen item's
// text and two small arrows; a click or Return opens the items in an
// ArdoComboPopupMenu window (type-ahead while it is open); the arrow keys
// move the choice without opening it (no wrap-around). Items are a text and
// a non-zero id; a sorted box shows its items in case-insensitive order
// from the first opening on. The label is never editable. Listeners are
// told after the selected id has changed, last registered first.

#include "ArdoComboPopupMenu.h"
#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class ArdoComboBox : public juce::Component,
                     public juce::SettableTooltipClient,
                     public juce::Label::Listener,
                     public juce::Value::Listener,
                     public juce::AsyncUpdater {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void ComboBoxChanged(ArdoComboBox* box) = 0;
    };

    explicit ArdoComboBox(const juce::String& name = {});
    ~ArdoComboBox() override;

    // Ignored for an empty text or id 0; duplicates are allowed.
    void AddItem(const juce::String& text, int id);
    void AddListener(Listener* listener) { fListeners.Add(listener); }
    void Clear(juce::NotificationType notification);
    // The id of the first item with the current id, 0 when none has it.
    int GetSelectedId() const;
    juce::String GetText() const;
    void SetSelectedId(int id, juce::NotificationType notification);
    void SetSorted(bool sorted) { fItems.SetSorted(sorted); }
    // The items (for the popup and tests).
    const ArdoComboPopupMenu& GetItems() const { return fItems; }
    bool IsPopupActive() const { return fMenuActive; }

    void setTooltip(const juce::String& text) override;
    juce::String getTooltip() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override { repaint(); }
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }
    void resized() override;
    void colourChanged() override { lookAndFeelChanged(); }

    void labelTextChanged(juce::Label*) override { triggerAsyncUpdate(); }
    void valueChanged(juce::Value&) override;
    void handleAsyncUpdate() override;

private:
    enum class LabelEditable { kUndetermined, kNotEditable, kEditable };

    void NudgeSelectedItem(int delta);
    void ShowPopupIfNotActive();
    void ShowPopup();
    static void PopupFinished(int result, juce::Component::SafePointer<ArdoComboBox> box);
    void HidePopup();

    ArdoComboPopupMenu fItems;
    juce::Value fCurrentId;
    int fLastCurrentId = 0;
    bool fIsButtonDown = false;
    bool fMenuActive = false;
    TwListenerList<Listener> fListeners;
    std::unique_ptr<juce::Label> fLabel;
    juce::String fNoChoicesText = "(no choices)";
    LabelEditable fLabelEditableState = LabelEditable::kUndetermined;

    JUCE_DECLARE_NON_COPYABLE(ArdoComboBox)
};
