#pragma once

// The base of the property editors: one ArdoProperty shown as a label and a
// value control, with a drag bar between them that sets the label width of
// the whole panel. Each editor keeps its own copy of the property, writes
// every committed user edit into it and tells its listeners; the value it
// last loaded, was set to or accepted (the accepted value) tells whether it
// is modified. Programmatic changes never notify. Message thread only.

#include "ArdoOperatorFilterComponent.h"
#include "ArdoProperty.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class ArdoPropertyPanel;

// Calls `call` on each listener from the last added to the first, the index
// kept inside a list that listeners shrink; stops once `widget` is deleted.
template <class Listener, class Call>
void ArdoCallListeners(const std::vector<Listener*>& listeners, juce::Component* widget, Call call)
{
    const juce::Component::SafePointer<juce::Component> alive(widget);
    for (size_t i = listeners.size(); i > 0;) {
        --i;
        call(*listeners[i]);
        if (alive == nullptr)
            return;
        i = std::min(i, listeners.size());
    }
}

// Draws the combo boxes of the list editors and the operator choosers:
// a flat background with two small arrows.
class ArdoPropertyLookAndFeel : public juce::LookAndFeel_V3 {
public:
    static ArdoPropertyLookAndFeel& GetInstance();

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
};

// The area inside an editor holding its value control and, in filter mode,
// its operator chooser.
class ArdoPropertyWrapper : public juce::Component {
public:
    // The control takes the whole area; a chooser then lays itself and the
    // value control(s) out over it.
    void resized() override;

    ArdoOperatorFilterComponent* GetOperatorChooser() const { return fOperator.get(); }

protected:
    // The control fills the wrapper; `second` is the upper bound of "Between".
    void SetControl(juce::Component* control) { fControl = control; }
    void MakeOperatorChooser(int kindBit, juce::Component* value, juce::Component* second);

private:
    juce::Component* fControl = nullptr;
    std::unique_ptr<ArdoOperatorFilterComponent> fOperator;
};

class ArdoPropertyComponent : public juce::Component {
public:
    class ArdoPropListener {
    public:
        virtual void PropertyChanged(ArdoPropertyComponent* editor) = 0;

    protected:
        ~ArdoPropListener() = default;
    };

    // The vertical bar between label and value.
    class ArdoStretchableLayoutResizerBarWrapper : public juce::StretchableLayoutResizerBar {
    public:
        ArdoStretchableLayoutResizerBarWrapper();
        void hasBeenMoved() override;
        void resized() override;

    private:
        void LayOut(bool withBar, int width, int height);

        juce::StretchableLayoutManager fLayout;
        juce::Component fLabelSide;
        juce::Component fValueSide;
        bool fLayingOut = false;
    };

    static constexpr int kLabelRowHeight = 22;
    static constexpr int kBackgroundColourId = 0x100E801;

    ArdoPropertyComponent(const ArdoProperty& property, int labelRowHeight);
    ~ArdoPropertyComponent() override;

    // The operator code chosen in filter mode; 0 without a chooser.
    virtual int GetOperator();
    // Selects the operator with an asynchronous change notification.
    virtual void SetOperator(int op);
    virtual void ClearValue();
    virtual void StoreValue() = 0;
    virtual bool IsModified() = 0;
    virtual void AcceptValue() = 0;
    virtual void RevertValue() = 0;
    virtual void SetValueText(const std::wstring& value, const std::wstring& second) = 0;

    // The editor's own copy, holding every committed edit.
    ArdoProperty& GetProperty() { return fProperty; }
    const ArdoProperty& GetProperty() const { return fProperty; }

    // Not owned; null or a listener already present is ignored.
    void AddListener(ArdoPropListener* listener);
    void RemoveListener(ArdoPropListener* listener);
    // From the last added listener to the first; stops when a listener
    // deletes the editor.
    void NotifyListeners();
    int GetPreferredHeight() const { return fLabelRowHeight; }
    // The enclosing panel's label width, else a third of the width, at most
    // 200.
    int GetLabelWidth() const;
    void CommitIfModified();

    ArdoStretchableLayoutResizerBarWrapper& GetLabelBar() { return *fBar; }
    ArdoPropertyWrapper* GetWrapper() const { return fWrapper; }

    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    // The subclass's wrapper (owned by it) becomes the second child.
    void AddWrapper(ArdoPropertyWrapper& wrapper);
    bool IsFilterMode() const { return fWrapper != nullptr && fWrapper->GetOperatorChooser() != nullptr; }

    ArdoProperty fProperty;

private:
    int fLabelRowHeight;
    std::vector<ArdoPropListener*> fListeners;
    std::unique_ptr<ArdoStretchableLayoutResizerBarWrapper> fBar;
    ArdoPropertyWrapper* fWrapper = nullptr;
};

// From `component` up to the first editor (itself included), then on up to
// the first panel; true when a panel was found.
bool ArdoFindPropertyOwners(juce::Component* component, ArdoPropertyComponent*& editor, ArdoPropertyPanel*& panel);
