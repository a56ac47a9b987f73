/*
 * Runs a modal drop-down list from opening to the chosen id. Show builds a window with a row per
 * item and hands it to JUCE's modal manager together with a callback that owns it, so list and
 * window can outlive one another and clear the pointer between them when destroyed. Mouse events
 * and a 20 Hz timer per pointer source meet in HandleMousePosition, which highlights, scrolls,
 * chooses or closes; keys work on the same highlight. fWindowPos is the planned rectangle and
 * fChildYOffset the scroll position, so the rows must be laid out again after either changes.
 */
#include "ArdoComboPopupMenu.h"

#include <algorithm>
#include <cwctype>
#include <locale>

namespace {

// Pixels. The height of the scrolling bands at the top and bottom edge, and also the margin kept
// from the display size and the unit of a wheel step.
constexpr int kScrollZone = 24;
// This and the next four are milliseconds on the clock that Now() reads.
constexpr uint32_t kFocusLossDelay = 10;
// Matters for mouse events, which can arrive between the timer ticks that come 50 ms apart.
constexpr uint32_t kScrollInterval = 20;
// Keeps the release of the click that opened the window from choosing a row at once.
constexpr uint32_t kReleaseDelay = 250;
constexpr uint32_t kMouseRestDelay = 350;
constexpr uint32_t kTypeAheadPause = 1000;
constexpr int kTimerRate = 20;

// Set when the application lost the foreground while a window was open: the
// focus is then not given back.
bool menuHiddenByAppChange = false;

// A function-local static, so it is built on first use and shared by all menus and windows. An
// empty function means the system counter.
ArdoComboPopupMenu::Clock& InjectedClock()
{
    static ArdoComboPopupMenu::Clock clock;
    return clock;
}

// Case-insensitive order of the standard library's upper-case conversion.
bool TextLess(const juce::String& a, const juce::String& b)
{
    // Uses the global locale at the time of the call. Upper-casing puts "apple" before "Banana" (A
    // before B), where the raw characters would put B before a.
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    const std::wstring left = a.toWideCharPointer();
    const std::wstring right = b.toWideCharPointer();
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const wchar_t l = facet.toupper(left[i]);
        const wchar_t r = facet.toupper(right[i]);
        if (l != r)
            return l < r;
    }
    // The common part is equal, so the shorter text comes first: "ab" before "abc". Equal texts
    // give false both ways, as std::sort requires.
    return left.size() < right.size();
}

// An empty prefix matches any text.
bool StartsWithIgnoringCase(const juce::String& text, const juce::String& prefix)
{
    if (prefix.length() > text.length())
        return false;
    for (int i = 0; i < prefix.length(); ++i)
        if (std::towupper(static_cast<wint_t>(text[i])) != std::towupper(static_cast<wint_t>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// ---- ArdoComboPopupMenu ----

void ArdoComboPopupMenu::SetClock(Clock clock) { InjectedClock() = std::move(clock); }

uint32_t ArdoComboPopupMenu::Now()
{
    return InjectedClock() ? InjectedClock()() : juce::Time::getMillisecondCounter();
}

// The modal manager's callback owns the window, so the window may still exist here. Without this
// call its destructor would write to the destroyed list.
ArdoComboPopupMenu::~ArdoComboPopupMenu()
{
    if (fActiveWindow != nullptr)
        fActiveWindow->ForgetOwner();
}

void ArdoComboPopupMenu::AddItem(int32_t id, const juce::String& text, bool ticked)
{
    fItems.push_back({text, id, ticked});
}

// The pointer goes into the vector: adding, clearing or sorting items makes it stale.
const ArdoComboPopupMenu::Item* ArdoComboPopupMenu::FindItem(int32_t id) const
{
    const int index = IndexOfItemId(id);
    return index < 0 ? nullptr : &fItems[static_cast<size_t>(index)];
}

const ArdoComboPopupMenu::Item* ArdoComboPopupMenu::GetItem(int index) const
{
    return index < 0 || index >= GetNumItems() ? nullptr : &fItems[static_cast<size_t>(index)];
}

// With duplicate ids the first in the current order wins, and that order can change when Show
// sorts.
int ArdoComboPopupMenu::IndexOfItemId(int32_t id) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Duplicates of the id are all ticked; an id that no item has clears every tick.
void ArdoComboPopupMenu::SetTicked(int32_t id)
{
    for (Item& item : fItems)
        item.ticked = item.id == id;
}

void ArdoComboPopupMenu::Show(juce::Component& target, int32_t keepInView, int standardItemHeight,
                              juce::ModalComponentManager::Callback* completion)
{
    // Sorts the stored list itself, so indexes taken before the first opening no longer fit
    // afterwards. Items with equal texts may end up in either order.
    if (fSorted)
        std::sort(fItems.begin(), fItems.end(), [](const Item& a, const Item& b) { return TextLess(a.text, b.text); });
    // Created before the window is shown, because its constructor records which component has the
    // focus now.
    auto* callback = new ArdoComboCompletionCallback;
    auto* window = new ArdoComboWindow(*this, fItems, target, keepInView, standardItemHeight);
    fActiveWindow = window;
    callback->component.reset(window);
    window->setVisible(true);
    // The last argument tells JUCE not to delete the window, since the callback owns it. Taking no
    // focus leaves it with the box.
    window->enterModalState(false, completion, false);
    // JUCE runs modal callbacks last attached first, so the focus is given back before
    // `completion` sees the result. Attaching needs the window to be modal already.
    juce::ModalComponentManager::getInstance()->attachCallback(window, callback);
    window->toFront(false);
}

void ArdoComboPopupMenu::Dismiss()
{
    if (fActiveWindow != nullptr && fActiveWindow->isVisible())
        fActiveWindow->DismissMenu(nullptr);
}

// ---- ArdoComboCompletionCallback ----

ArdoComboCompletionCallback::ArdoComboCompletionCallback()
{
    // The flag is shared by all windows, so each opening must start with it cleared.
    menuHiddenByAppChange = false;
    fPrevFocused = juce::Component::getCurrentlyFocusedComponent();
    fPrevTopLevel = fPrevFocused != nullptr ? fPrevFocused->getTopLevelComponent() : nullptr;
}

void ArdoComboCompletionCallback::modalStateFinished(int)
{
    // Bringing the old window to the front now would pull the user back from the application they
    // switched to.
    if (menuHiddenByAppChange)
        return;
    // The weak references turn null if the components were deleted while the list was open. The
    // window comes first, then the exact component inside it.
    if (fPrevTopLevel != nullptr)
        fPrevTopLevel->toFront(true);
    if (fPrevFocused != nullptr && fPrevFocused->isShowing())
        fPrevFocused->grabKeyboardFocus();
}

// ---- ArdoComboWindow ----

ArdoComboWindow::ArdoComboWindow(ArdoComboPopupMenu& owner, const std::vector<ArdoComboPopupMenu::Item>& items,
                                 juce::Component& target, int32_t keepInView, int standardItemHeight)
    : juce::Component("combomenu"), fOwner(&owner), fTarget(&target), fStandardItemHeight(standardItemHeight)
{
    // The window never holds the focus. Its keys still arrive, because JUCE passes key presses
    // meant for a blocked component to the modal one.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setAlwaysOnTop(true);
    setOpaque(getLookAndFeel().findColour(juce::PopupMenu::backgroundColourId).isOpaque());
    fCreationTime = fLastFocusedTime = fTimeEnteredCurrentChild = fLastKeyTime = ArdoComboPopupMenu::Now();

    for (const auto& item : items) {
        // The row copies its item, so later changes to the list do not reach an open window.
        auto row = std::make_unique<ArdoComboItemComponent>(item);
        addAndMakeVisible(*row);
        int width = 80, height = 16;
        getLookAndFeel().getIdealPopupMenuItemSize(item.text, false, standardItemHeight, width, height);
        // The lower limit of 1 keeps row heights above zero, which Scroll needs to find a step
        // size.
        row->setSize(width, juce::jlimit(1, 600, height));
        row->addMouseListener(this, false);
        fRows.push_back(std::move(row));
    }

    Place(target.getScreenBounds(), keepInView);

    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                 | getLookAndFeel().getMenuWindowFlags());
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    // Creates the main mouse's state and starts its timer, so the pointer is followed before the
    // first mouse event arrives.
    GetMouseState(juce::Desktop::getInstance().getMainMouseSource());
}

ArdoComboWindow::~ArdoComboWindow()
{
    // A later Show may already have stored a newer window there; that pointer must stay.
    if (fOwner != nullptr && fOwner->fActiveWindow == this)
        fOwner->fActiveWindow = nullptr;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // The states refer to this window and its rows from their timers, so they go before the rows.
    fMouseSourceStates.clear();
    fRows.clear();
}

int ArdoComboWindow::BorderSize() { return getLookAndFeel().getPopupMenuBorderSize(); }

void ArdoComboWindow::Place(juce::Rectangle<int> targetArea, int32_t keepInView)
{
    CalculateWindowPos(targetArea);
    // UpdateYPositions measures from the component's actual top, so the position has to be set
    // before it runs.
    setTopLeftPosition(fWindowPos.getPosition());
    UpdateYPositions();
    if (keepInView != 0) {
        // The box's top in window coordinates, or -1 when it lies outside the window. A box at 300
        // with the window at 324 gives -24, so -1: scroll only if needed. A window pushed up to
        // 200 gives 100, and the row is moved level with the box.
        const int y = targetArea.getY() - fWindowPos.getY();
        EnsureItemIsVisible(keepInView, y >= 0 && y < fWindowPos.getHeight() ? y : -1);
    }
    ResizeToBestWindowPos();
}

void ArdoComboWindow::CalculateWindowPos(juce::Rectangle<int> target)
{
    const juce::Rectangle<int> mon =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(target.getCentre()) != nullptr
            ? juce::Desktop::getInstance().getDisplays().getDisplayForPoint(target.getCentre())->totalArea
            : juce::Rectangle<int>(0, 0, 1024, 768);
    int widest = fStandardItemHeight;
    int contentHeight = 0;
    for (const auto& row : fRows) {
        widest = std::max(widest, row->getWidth());
        contentHeight += row->getHeight();
    }
    // The target's width is the lower limit and wins over the display limit.
    fColumnWidth = std::max(std::min(widest, mon.getWidth() - kScrollZone), target.getWidth());
    fContentHeight = contentHeight;
    // On a display 1080 high the rows get at most 1056 pixels. Sixty rows of 20 need 1200, so the
    // list scrolls. The borders are added after that comparison.
    int height = std::min(mon.getHeight() - kScrollZone, contentHeight);
    fNeedsToScroll = height < contentHeight;
    height += 2 * BorderSize();

    const int spaceUnder = mon.getBottom() - target.getBottom();
    const int spaceOver = target.getY() - mon.getY();
    // Goes under the box if more than 30 pixels would remain there, or if there is at least as
    // much room as above. Display 0 to 1080, box 900 to 924, height 200: 156 under is too little
    // and 900 over is more, so y is 700.
    int y = height < spaceUnder - 30 || spaceUnder >= spaceOver ? target.getBottom() : target.getY() - height;
    const int x = std::max(mon.getX() + 1, std::min(mon.getRight() - (fColumnWidth + 6), target.getX()));
    // The outer max wins when the window is too tall for both limits, so its top stays on the
    // display.
    y = std::max(mon.getY() + 1, std::min(mon.getBottom() - (height + 6), y));
    fWindowPos = {x, y, fColumnWidth, height};
}

void ArdoComboWindow::UpdateYPositions()
{
    // The last term makes up for the actual top differing from the planned one. Planned top 100,
    // offset -40: ResizeToBestWindowPos puts the window at 140, and 40 - 40 leaves the first row
    // at the border.
    int y = BorderSize() - fChildYOffset - (getY() - fWindowPos.getY());
    for (const auto& row : fRows) {
        row->setBounds(0, y, fColumnWidth, row->getHeight());
        y += row->getHeight();
    }
}

void ArdoComboWindow::EnsureItemIsVisible(int32_t id, int wantedY)
{
    // Searches from the end, so among duplicate ids the last row is the one brought into view.
    for (auto it = fRows.rbegin(); it != fRows.rend(); ++it) {
        ArdoComboItemComponent& row = **it;
        if (row.GetItem().id != id)
            continue;
        // Too low a window (96 pixels or less) has no useful room between its scroll bands.
        if (fWindowPos.getHeight() <= kScrollZone * 4)
            return;
        if (wantedY <= 0 && row.getY() >= 0 && row.getBottom() <= fWindowPos.getHeight())
            return;
        // No wanted place: take the nearest one clear of both scroll bands. The inner max keeps
        // the range valid when the row is tall.
        if (wantedY < 0)
            wantedY = juce::jlimit(kScrollZone,
                                   std::max(kScrollZone, fWindowPos.getHeight() - (kScrollZone + row.getHeight())),
                                   row.getY());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(fWindowPos.getTopLeft());
        const juce::Rectangle<int> mon = display != nullptr ? display->totalArea : fWindowPos;
        int deltaY = wantedY - row.getY();
        fWindowPos.setSize(std::min(fWindowPos.getWidth(), mon.getWidth()),
                           std::min(fWindowPos.getHeight(), mon.getHeight()));
        // The window itself takes as much of the move as the display allows and the scroll offset
        // takes the rest. Display 0 to 1080, window top 14, height 1060, row 20 high at 1100:
        // wantedY is 1016, so deltaY is -84. The window can rise 14 to 0, and the remaining -70
        // makes the offset 70.
        const int newY = juce::jlimit(mon.getY(), mon.getBottom() - fWindowPos.getHeight(), fWindowPos.getY() + deltaY);
        deltaY -= newY - fWindowPos.getY();
        fChildYOffset -= deltaY;
        fWindowPos.setY(newY);
        UpdateYPositions();
        return;
    }
}

void ArdoComboWindow::ResizeToBestWindowPos()
{
    // Works on a copy: the component shrinks while fWindowPos keeps the planned size for later
    // layouts.
    juce::Rectangle<int> r = fWindowPos;
    if (fChildYOffset < 0) {
        r = r.withTop(std::min(r.getBottom(), r.getY() - fChildYOffset));
    } else if (fChildYOffset > 0) {
        // Empty space below the last row is cut off. Height 200, content 300, offset 120: 180
        // pixels of rows remain, so 20 are removed.
        const int spaceAtBottom = r.getHeight() - (fContentHeight - fChildYOffset);
        if (spaceAtBottom > 0)
            r.setSize(r.getWidth(), r.getHeight() - spaceAtBottom);
    }
    setBounds(r);
    UpdateYPositions();
}

void ArdoComboWindow::Refresh()
{
    UpdateYPositions();
    ResizeToBestWindowPos();
    repaint();
}

// A positive delta moves further down the list. Steps beyond either end are clamped or ignored,
// and a list that fits does not move.
void ArdoComboWindow::AlterChildYOffset(int delta)
{
    if (fChildYOffset > 0 && delta < 0) {
        fChildYOffset = std::max(0, fChildYOffset + delta);
        Refresh();
    } else if (fChildYOffset == 0 && !fNeedsToScroll) {
        return;
    } else if (delta > 0 && fChildYOffset < fContentHeight - fWindowPos.getHeight()) {
        fChildYOffset = std::min(fChildYOffset + delta, fContentHeight - fWindowPos.getHeight() + BorderSize());
        Refresh();
    }
}

ArdoComboWindow::MouseSourceState& ArdoComboWindow::GetMouseState(juce::MouseInputSource source)
{
    MouseSourceState* found = nullptr;
    // The timers of sources of another type stop, so a resting mouse does not compete with a
    // touch. HandleMouseEvent starts a timer again once its source is used.
    for (auto& state : fMouseSourceStates) {
        if (state->source == source)
            found = state.get();
        else if (state->source.getType() != source.getType())
            state->stopTimer();
    }
    if (found != nullptr)
        return *found;
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    fMouseSourceStates.push_back(std::make_unique<MouseSourceState>(*this, source));
    return *fMouseSourceStates.back();
}

bool ArdoComboWindow::IsBlockedByOtherWindow() const
{
    // Only another window of this class counts; any other modal component does not block.
    auto* modal = dynamic_cast<ArdoComboWindow*>(juce::Component::getCurrentlyModalComponent());
    return modal != nullptr && modal != this;
}

void ArdoComboWindow::HandleMouseEvent(const juce::MouseEvent& event)
{
    MouseSourceState& state = GetMouseState(event.source);
    if (!isVisible() || IsBlockedByOtherWindow())
        return;
    state.startTimerHz(kTimerRate);
    state.HandleMousePosition(event.getScreenPosition());
}

// Tests just this window, against the position of each known pointer source.
bool ArdoComboWindow::IsOverAnyMenu()
{
    for (const auto& state : fMouseSourceStates)
        if (reallyContains(getLocalPoint(nullptr, state->source.getScreenPosition()).roundToInt(), true))
            return true;
    return false;
}

void ArdoComboWindow::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Rolling up gives a positive deltaY and so a smaller offset: 0.1 moves the rows by 24 pixels.
    AlterChildYOffset(juce::roundToInt(-10.0f * wheel.deltaY * kScrollZone));
}

void ArdoComboWindow::paint(juce::Graphics& g)
{
    // An opaque component must cover all its pixels, whatever the look and feel leaves unpainted.
    if (isOpaque())
        g.fillAll(juce::Colours::white);
    getLookAndFeel().drawPopupMenuBackground(g, getWidth(), getHeight());
}

void ArdoComboWindow::paintOverChildren(juce::Graphics& g)
{
    if (!CanScroll())
        return;
    if (fChildYOffset > 0)
        getLookAndFeel().drawPopupMenuUpDownArrow(g, getWidth(), kScrollZone, true);
    if (fChildYOffset < fContentHeight - fWindowPos.getHeight()) {
        // Shifts the origin for everything drawn afterwards, so the upper arrow has to be painted
        // first.
        g.setOrigin(0, getHeight() - kScrollZone);
        getLookAndFeel().drawPopupMenuUpDownArrow(g, getWidth(), kScrollZone, false);
    }
}

bool ArdoComboWindow::keyPressed(const juce::KeyPress& key)
{
    // Return is consumed even with nothing highlighted; the window then stays open.
    if (key.isKeyCode(juce::KeyPress::returnKey)) {
        TriggerCurrentlyHighlightedItem();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::escapeKey)) {
        DismissMenu(nullptr);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey)) {
        SelectNextItem(key.isKeyCode(juce::KeyPress::upKey) ? -1 : 1);
        return true;
    }
    return CompleteTypedText(key);
}

void ArdoComboWindow::inputAttemptWhenModal()
{
    // A tick can close the window, so its existence is checked after each one before any member is
    // used again.
    const juce::WeakReference<juce::Component> alive(this);
    for (size_t i = 0; i < fMouseSourceStates.size(); ++i) {
        fMouseSourceStates[i]->timerCallback();
        if (alive == nullptr)
            return;
    }
    // The input was outside the window: close it without a choice.
    if (!IsOverAnyMenu() && isVisible()) {
        fCurrentChild = nullptr;
        exitModalState(0);
    }
}

int ArdoComboWindow::IndexOf(const ArdoComboItemComponent* row) const
{
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

ArdoComboWindow::ArdoComboItemComponent* ArdoComboWindow::GetHighlighted() const { return fCurrentChild.getComponent(); }

void ArdoComboWindow::SetCurrentlyHighlightedChild(ArdoComboItemComponent* row)
{
    if (fCurrentChild != nullptr)
        fCurrentChild->SetHighlighted(false);
    fCurrentChild = row;
    if (row != nullptr) {
        row->SetHighlighted(true);
        fTimeEnteredCurrentChild = ArdoComboPopupMenu::Now();
    }
}

void ArdoComboWindow::SelectNextItem(int delta)
{
    if (fRows.empty())
        return;
    // Otherwise the resting pointer would take the highlight back at the next tick. Moving the
    // mouse over the window ends this.
    fDisableMouseMoves = true;
    const int count = static_cast<int>(fRows.size());
    const int start = fCurrentChild != nullptr ? std::max(0, IndexOf(fCurrentChild.getComponent())) : 0;
    // The second remainder wraps negative values, as % keeps the sign: row 0 of 5 going up gives
    // -1, then 4.
    ArdoComboItemComponent* next = fRows[static_cast<size_t>(((start + delta) % count + count) % count)].get();
    SetCurrentlyHighlightedChild(next);
    EnsureItemIsVisible(next->GetItem().id, -1);
    ResizeToBestWindowPos();
}

bool ArdoComboWindow::CompleteTypedText(const juce::KeyPress& key)
{
    const uint32_t now = ArdoComboPopupMenu::Now();
    if (fLastKeyTime == 0)
        fLastKeyTime = now;
    // An unsigned difference stays right when the counter wraps. "n" and "e" within a second
    // search for "ne"; after a longer pause "e" starts afresh.
    if (now - fLastKeyTime > kTypeAheadPause)
        fTypedText.clear();
    if (key.getTextCharacter() != 0)
        fTypedText += juce::String::charToString(key.getTextCharacter());
    bool found = false;
    for (const auto& row : fRows) {
        if (!StartsWithIgnoringCase(row->GetItem().text, fTypedText))
            continue;
        fDisableMouseMoves = true;
        SetCurrentlyHighlightedChild(row.get());
        // Lays the window out from the box again with the match in view; skipped if the box has
        // been deleted.
        if (fTarget != nullptr)
            Place(fTarget->getScreenBounds(), row->GetItem().id);
        found = true;
        break;
    }
    // Updated without a match too, so the pause counts from the last key that came here. A false
    // result leaves the key unconsumed.
    fLastKeyTime = now;
    return found;
}

void ArdoComboWindow::TriggerCurrentlyHighlightedItem()
{
    if (fCurrentChild != nullptr) {
        // A copy, because DismissMenu drops the highlight before it reads the id.
        const ArdoComboPopupMenu::Item item = fCurrentChild->GetItem();
        DismissMenu(&item);
    }
}

void ArdoComboWindow::DismissMenu(const ArdoComboPopupMenu::Item* item)
{
    if (!isVisible())
        return;
    fCurrentChild = nullptr;
    // JUCE delivers the result later from its message loop, not within this call. 0 means no
    // choice, so an item with id 0 could not be told from a dismissal.
    exitModalState(item != nullptr ? item->id : 0);
}

// ---- rows ----

void ArdoComboWindow::ArdoComboItemComponent::SetHighlighted(bool on)
{
    if (fIsHighlighted != on) {
        fIsHighlighted = on;
        repaint();
    }
}

void ArdoComboWindow::ArdoComboItemComponent::paint(juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuItem(g, getLocalBounds(), false, true, fIsHighlighted, fItem.ticked, false,
                                       fItem.text, {}, nullptr, nullptr);
}

// ---- mouse sources ----

ArdoComboWindow::MouseSourceState::MouseSourceState(ArdoComboWindow& window, juce::MouseInputSource s)
    : source(s), fWindow(window), fLastScrollTime(ArdoComboPopupMenu::Now())
{
    startTimerHz(kTimerRate);
}

void ArdoComboWindow::MouseSourceState::timerCallback()
{
    const juce::Point<int> global = source.getScreenPosition().roundToInt();
    // For touch and pen, a position both left of and above the window is ignored.
    if (!source.isMouse()) {
        const juce::Point<int> local = fWindow.getLocalPoint(nullptr, global);
        if (local.x < 0 && local.y < 0)
            return;
    }
    if (!fWindow.isVisible() || fWindow.IsBlockedByOtherWindow())
        return;
    HandleMousePosition(global);
}

void ArdoComboWindow::MouseSourceState::HandleMousePosition(juce::Point<int> global)
{
    const juce::Point<int> local = fWindow.getLocalPoint(nullptr, global);
    const uint32_t now = ArdoComboPopupMenu::Now();
    // Must come first: a release handled below chooses whichever row is highlighted by then.
    HighlightItemUnderMouse(global, local, now);

    bool overScrollArea = false;
    // While a button is held the pointer may be above or below the window and still scroll, as
    // long as it is within its width.
    if (fWindow.CanScroll() && local.x >= 0 && local.x < fWindow.getWidth()
        && ((local.y >= 0 && local.y < fWindow.getHeight()) || source.getCurrentModifiers().isAnyMouseButtonDown())) {
        if (fWindow.fChildYOffset > 0 && local.y < kScrollZone)
            overScrollArea = Scroll(now, -1);
        else if (fWindow.fChildYOffset < fWindow.fContentHeight - fWindow.fWindowPos.getHeight()
                 && local.y > fWindow.getHeight() - kScrollZone)
            overScrollArea = Scroll(now, 1);
    }
    if (!overScrollArea)
        fScrollAcceleration = 1.0;

    const bool isOverAny = fWindow.IsOverAnyMenu();
    const bool wasDown = fIsDown;
    const auto buttons = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                         || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    // A press counts once the pointer has been over the window. This allows pressing on the box,
    // dragging to a row and releasing there.
    fIsDown = fWindow.fHasBeenOver && buttons;

    bool focused = false;
    if (juce::Process::isForegroundProcess()) {
        if (juce::Component::getCurrentlyFocusedComponent() != nullptr) {
            focused = true;
        } else {
            // No component has the focus, so a focused native window is looked for. Until this
            // loop has found one, its absence is not taken as lost focus.
            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (juce::ComponentPeer::getPeer(i)->isFocused()) {
                    fWindow.fHasAnyJuceCompHadFocus = true;
                    focused = true;
                    break;
                }
            focused = focused || !fWindow.fHasAnyJuceCompHadFocus;
        }
    }
    if (!focused) {
        // A gap of up to 10 ms is tolerated. The flag is set before closing so that the completion
        // callback leaves the focus alone.
        if (now > fWindow.fLastFocusedTime + kFocusLossDelay) {
            menuHiddenByAppChange = true;
            fWindow.DismissMenu(nullptr);
        }
        return;
    }
    // A release over a scroll band neither chooses nor closes. Inside the window it takes the
    // highlighted row, if there is one; outside it closes without a choice.
    if (wasDown && now > fWindow.fCreationTime + kReleaseDelay && !fIsDown && !overScrollArea) {
        if (fWindow.reallyContains(local, true))
            fWindow.TriggerCurrentlyHighlightedItem();
        else if (!isOverAny)
            fWindow.DismissMenu(nullptr);
        return;
    }
    fWindow.fLastFocusedTime = now;
}

void ArdoComboWindow::MouseSourceState::HighlightItemUnderMouse(juce::Point<int> global, juce::Point<int> local,
                                                                uint32_t now)
{
    // A resting pointer is skipped for 350 ms after its last move, then tested at each tick, so
    // the highlight follows rows that scroll beneath it.
    if (global == fLastMousePos && now <= fLastMouseMoveTime + kMouseRestDelay)
        return;
    const bool isMouseOver = fWindow.reallyContains(local, true);
    if (isMouseOver)
        fWindow.fHasBeenOver = true;
    if (fLastMousePos.getDistanceFrom(global) > 2) {
        fLastMouseMoveTime = now;
        if (fWindow.fDisableMouseMoves && isMouseOver)
            fWindow.fDisableMouseMoves = false;
    }
    // Leaves fLastMousePos as it was, so small moves add up from the place where the keys took
    // over until they exceed 2 pixels.
    if (fWindow.fDisableMouseMoves)
        return;
    fLastMousePos = global;
    ArdoComboItemComponent* row = nullptr;
    // The window itself is no row; for a component inside a row, the enclosing row is used.
    if (juce::Component* child = fWindow.getComponentAt(local); child != &fWindow && child != nullptr)
        row = dynamic_cast<ArdoComboItemComponent*>(child) != nullptr
                  ? static_cast<ArdoComboItemComponent*>(child)
                  : child->findParentComponentOfClass<ArdoComboItemComponent>();
    if (row != fWindow.fCurrentChild.getComponent())
        fWindow.SetCurrentlyHighlightedChild(isMouseOver ? row : nullptr);
}

bool ArdoComboWindow::MouseSourceState::Scroll(uint32_t now, int direction)
{
    if (now > fLastScrollTime + kScrollInterval) {
        // The factor is cut to whole rows, so the step is one row until the 18th scroll in a run
        // (1.04^18 is about 2.03), and four at most. Leaving the band resets it.
        fScrollAcceleration = std::min(4.0, fScrollAcceleration * 1.04);
        int amount = 0;
        for (const auto& row : fWindow.fRows)
            if ((amount = static_cast<int>(fScrollAcceleration) * row->getHeight()) != 0)
                break;
        fWindow.AlterChildYOffset(amount * direction);
        fLastScrollTime = now;
    }
    // True even when it was too early to scroll: the pointer is in a band, so the acceleration is
    // kept and a release does not choose.
    return true;
}
