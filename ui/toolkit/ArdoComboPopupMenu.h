#pragma once

// The item list of ArdoComboBox and the window it pops up in: a borderless,
// always-on-top, modal column of rows under (or over) the box, at least as
// wide as the box, scrolling when taller than the display allows. The
// window follows the mouse with a timer, moves through the rows with the
// arrow keys (wrapping), jumps to the first row whose text begins with what
// was typed (the typed prefix is forgotten after a pause of a second) and
// ends by handing the chosen item's id, or 0, to the caller's completion.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ArdoComboWindow;

class ArdoComboPopupMenu {
public:
    struct Item {
        juce::String text;
        int32_t id = 0;
        bool ticked = false;
    };

    ArdoComboPopupMenu() = default;
    virtual ~ArdoComboPopupMenu();
    ArdoComboPopupMenu(const ArdoComboPopupMenu&) = delete;
    ArdoComboPopupMenu& operator=(const ArdoComboPopupMenu&) = delete;

    // No checks here: the combo box filters what it adds.
    void AddItem(int32_t id, const juce::String& text, bool ticked);
    void Clear() { fItems.clear(); }
    const Item* FindItem(int32_t id) const;
    const Item* GetItem(int index) const;
    int GetNumItems() const { return static_cast<int>(fItems.size()); }
    int IndexOfItemId(int32_t id) const;
    // Every item is ticked exactly when its id is `id`.
    void SetTicked(int32_t id);
    void SetSorted(bool sorted) { fSorted = sorted; }

    // Opens the window under `target` (sorting the items first when the list
    // is sorted); `keepInView` (0 for none) is the id of the row to bring
    // into view. `completion` (owned from here) gets the chosen id or 0.
    void Show(juce::Component& target, int32_t keepInView, int standardItemHeight,
              juce::ModalComponentManager::Callback* completion);
    // Ends the open window's modal state with 0.
    void Dismiss();

    ArdoComboWindow* GetActiveWindow() const { return fActiveWindow; }

    // The millisecond counter the windows read (type-ahead pause, the delay
    // before a release chooses, scrolling); the system's when not set.
    using Clock = std::function<uint32_t()>;
    static void SetClock(Clock clock);
    static uint32_t Now();

private:
    friend class ArdoComboWindow;

    std::vector<Item> fItems;
    ArdoComboWindow* fActiveWindow = nullptr;
    bool fSorted = false;
};

class ArdoComboWindow : public juce::Component {
public:
    class ArdoComboItemComponent : public juce::Component {
    public:
        explicit ArdoComboItemComponent(const ArdoComboPopupMenu::Item& item) : fItem(item) {}
        ~ArdoComboItemComponent() override = default;
        void paint(juce::Graphics& g) override;

        const ArdoComboPopupMenu::Item& GetItem() const { return fItem; }
        bool IsHighlighted() const { return fIsHighlighted; }
        void SetHighlighted(bool on);

    private:
        ArdoComboPopupMenu::Item fItem;
        bool fIsHighlighted = false;
    };

    class MouseSourceState : public juce::Timer {
    public:
        MouseSourceState(ArdoComboWindow& window, juce::MouseInputSource source);
        ~MouseSourceState() override = default;
        void timerCallback() override;
        void HandleMousePosition(juce::Point<int> global);

        juce::MouseInputSource source;

    private:
        void HighlightItemUnderMouse(juce::Point<int> global, juce::Point<int> local, uint32_t now);
        bool Scroll(uint32_t now, int direction);

        ArdoComboWindow& fWindow;
        juce::Point<int> fLastMousePos;
        double fScrollAcceleration = 1.0;
        uint32_t fLastScrollTime;
        uint32_t fLastMouseMoveTime = 0;
        bool fIsDown = false;
    };

    ArdoComboWindow(ArdoComboPopupMenu& owner, const std::vector<ArdoComboPopupMenu::Item>& items,
                    juce::Component& target, int32_t keepInView, int standardItemHeight);
    ~ArdoComboWindow() override;

    void mouseMove(const juce::MouseEvent& event) override { HandleMouseEvent(event); }
    void mouseDown(const juce::MouseEvent& event) override { HandleMouseEvent(event); }
    void mouseDrag(const juce::MouseEvent& event) override { HandleMouseEvent(event); }
    void mouseUp(const juce::MouseEvent& event) override { HandleMouseEvent(event); }
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;

    // For the owner and tests: the rows in list order and the highlighted one.
    const std::vector<std::unique_ptr<ArdoComboItemComponent>>& GetRows() const { return fRows; }
    ArdoComboItemComponent* GetHighlighted() const;
    int GetChildYOffset() const { return fChildYOffset; }
    bool NeedsToScroll() const { return fNeedsToScroll; }

    void DismissMenu(const ArdoComboPopupMenu::Item* item);
    void ForgetOwner() { fOwner = nullptr; }

private:
    friend class MouseSourceState;

    void Place(juce::Rectangle<int> target, int32_t keepInView);
    void CalculateWindowPos(juce::Rectangle<int> target);
    void UpdateYPositions();
    void EnsureItemIsVisible(int32_t id, int wantedY);
    void ResizeToBestWindowPos();
    void AlterChildYOffset(int delta);
    void Refresh();
    void HandleMouseEvent(const juce::MouseEvent& event);
    MouseSourceState& GetMouseState(juce::MouseInputSource source);
    bool IsOverAnyMenu();
    bool CanScroll() const { return fChildYOffset != 0 || fNeedsToScroll; }
    bool IsBlockedByOtherWindow() const;
    void SetCurrentlyHighlightedChild(ArdoComboItemComponent* row);
    void SelectNextItem(int delta);
    bool CompleteTypedText(const juce::KeyPress& key);
    void TriggerCurrentlyHighlightedItem();
    int BorderSize();
    int IndexOf(const ArdoComboItemComponent* row) const;

    ArdoComboPopupMenu* fOwner;
    juce::WeakReference<juce::Component> fTarget;
    uint32_t fCreationTime, fLastFocusedTime, fTimeEnteredCurrentChild, fLastKeyTime;
    juce::Rectangle<int> fWindowPos;
    int fChildYOffset = 0;
    bool fNeedsToScroll = false;
    int fContentHeight = 0;
    std::vector<std::unique_ptr<ArdoComboItemComponent>> fRows;
    int fStandardItemHeight;
    int fColumnWidth = 0;
    std::vector<std::unique_ptr<MouseSourceState>> fMouseSourceStates;
    bool fHasBeenOver = false;
    bool fHasAnyJuceCompHadFocus = false;
    juce::Component::SafePointer<ArdoComboItemComponent> fCurrentChild;
    bool fDisableMouseMoves = false;
    juce::String fTypedText;

    JUCE_DECLARE_NON_COPYABLE(ArdoComboWindow)
};

// Owns the window and gives the keyboard focus back when it closes.
class ArdoComboCompletionCallback : public juce::ModalComponentManager::Callback {
public:
    ArdoComboCompletionCallback();
    ~ArdoComboCompletionCallback() override = default;
    void modalStateFinished(int result) override;

    std::unique_ptr<juce::Component> component;

private:
    juce::WeakReference<juce::Component> fPrevFocused;
    juce::WeakReference<juce::Component> fPrevTopLevel;
};
