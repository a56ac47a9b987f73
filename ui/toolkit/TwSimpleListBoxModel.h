#pragma once

// List box models of text items, each with an id, a second key and a checked
// flag: TwSimpleListBoxModel paints the rows itself (with a tick area when
// asked), ArdoCheckListBoxModel shows each row as a check box, and
// ArdoListBox is the list box whose selected rows follow its keyboard focus.
// Message thread only.

#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class TwSimpleListBoxModel : public juce::ListBoxModel {
public:
    struct Item {
        std::wstring text;
        int id = 0;
        int key2 = 0;
        bool checked = false;
    };

    // Listeners are not owned and are called newest first.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void SelectionChanged(int lastSelectedRow) = 0;
        virtual void ItemClicked(int row) = 0;
        virtual void ItemDoubleClicked(int row, const juce::MouseEvent& event) = 0;
        virtual void ItemChecked(int row, bool checked) = 0;
    };

    // The list box showing this model is searched for in `owner`'s tree.
    TwSimpleListBoxModel(juce::Component* owner, bool showChecks, bool highlightSelection);
    ~TwSimpleListBoxModel() override;

    // Nothing is added for an empty text or the id 0.
    void AddItem(const std::wstring& text, int id, int key2 = 0, bool checked = false);
    // Null out of range.
    Item* GetItem(int index) const;
    std::wstring GetItemText(int index) const;
    // False out of range; `id` gets the item's id when given and in range.
    bool GetItemChecked(int index, int* id = nullptr) const;
    void SetItemChecked(int index, bool checked);
    // The first item with both keys gets the flag.
    void SetCheckedByKeys(bool checked, int id, int key2);

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // The list box of this model in the owner's tree (found once, then kept).
    juce::ListBox* GetListBox();
    // `component` when it is a list box showing `model`, else the first such
    // list box among its descendants, searched from the last child to the
    // first; null when none.
    static juce::ListBox* FindListBox(const juce::ListBoxModel* model, juce::Component* component);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void NotifyItemChecked(int row, bool checked);

protected:
    // The selection background of a selected row: light blue while the list
    // box has the keyboard focus, light grey without.
    void PaintSelection(juce::Graphics& g, bool selected);
    float EnabledAlpha();

private:
    std::vector<std::unique_ptr<Item>> fItems;
    juce::ListBox* fListBox = nullptr;
    TwListenerList<Listener> fListeners;
    bool fShowChecks;
    bool fHighlightSelection;
    juce::Component* fOwner;
};

// Rows of check boxes: clicking a box sets its item's flag first, then tells
// the listeners.
class ArdoCheckListBoxModel : public TwSimpleListBoxModel {
public:
    class InternalCheckWrapper;

    class InternalToggleButtonWrapper : public juce::ToggleButton {
    public:
        explicit InternalToggleButtonWrapper(InternalCheckWrapper& row) : fRow(row) {}
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        InternalCheckWrapper& fRow;
    };

    class InternalCheckWrapper : public juce::Component, public juce::Button::Listener {
    public:
        InternalCheckWrapper(ArdoCheckListBoxModel& model, int row);
        void SetRow(int row) { fRow = row; }
        int GetRow() const { return fRow; }
        juce::ToggleButton& GetToggle() { return fToggle; }
        // The list box selects the row as for a mouse-up with the event's keys.
        void SelectRow(const juce::MouseEvent& event);
        // The list box takes the keyboard focus.
        void FocusList();

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;
        void resized() override;
        void buttonClicked(juce::Button* button) override;

    private:
        InternalToggleButtonWrapper fToggle;
        ArdoCheckListBoxModel& fModel;
        int fRow;
    };

    explicit ArdoCheckListBoxModel(juce::Component* owner);

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
};

// The list box that tells its listeners of its keyboard focus and repaints
// its selected rows when the focus moves inside it.
class ArdoListBox : public juce::ListBox {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void FocusGained(juce::Component::FocusChangeType cause) = 0;
        virtual void FocusLost(juce::Component::FocusChangeType cause) = 0;
    };

    using juce::ListBox::ListBox;

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

private:
    TwListenerList<Listener> fListeners;
};
