// The combo box and its popup window on the display, driven by key presses
// and clicks delivered through their windows. The popup's clock is the
// test's, so the type-ahead pause and the delay before a release chooses
// pass without waiting.

#include "ArdoComboBox.h"
#include "JuceTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class ComboBoxes : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        ArdoComboPopupMenu::SetClock([this] { return fNow; });
        // The real pointer rests in a corner, away from every popup.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1590.0f, 1190.0f});
    }
    void TearDown() override
    {
        for (juce::Component* window : PopupWindows())
            window->exitModalState(0);
        uitest::RunLoopUntil([] { return PopupWindows().empty(); }, 2000);
        fBox.reset();
        ArdoComboPopupMenu::SetClock(nullptr);
        JuceTest::TearDown();
    }

    // A box in a window of its own at (x, y), with the keyboard focus.
    ArdoComboBox& Show(int x, int y, const std::vector<std::pair<const char*, int>>& items, bool sorted = false)
    {
        fBox = std::make_unique<ArdoComboBox>("combo");
        for (const auto& [text, id] : items)
            fBox->AddItem(text, id);
        fBox->SetSorted(sorted);
        fBox->AddListener(&fChanges);
        fBox->setBounds(x, y, 160, 24);
        fBox->addToDesktop(0);
        fBox->setVisible(true);
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return fBox->isShowing(); }));
        fBox->grabKeyboardFocus();
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return fBox->hasKeyboardFocus(false); }));
        return *fBox;
    }

    static std::vector<ArdoComboWindow*> PopupWindows()
    {
        std::vector<ArdoComboWindow*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<ArdoComboWindow*>(desktop.getComponent(i)))
                windows.push_back(window);
        return windows;
    }

    // The popup once it shows (after the message loop's turn).
    ArdoComboWindow* Popup()
    {
        ArdoComboWindow* found = nullptr;
        uitest::RunLoopUntil([&] {
            const auto windows = PopupWindows();
            found = windows.size() == 1 && windows[0]->isShowing() ? windows[0] : nullptr;
            return found != nullptr;
        });
        return found;
    }

    void Key(int code, juce::juce_wchar character = 0) { uitest::Press(*fBox, juce::KeyPress(code, {}, character)); }
    void Type(char c) { Key(c, static_cast<juce::juce_wchar>(c)); }

    static std::string Highlighted(ArdoComboWindow& window)
    {
        auto* row = window.GetHighlighted();
        return row != nullptr ? row->GetItem().text.toStdString() : "";
    }

    // Waits until the listeners have been told `count` times in all.
    bool Told(int count) { return uitest::RunLoopUntil([&] { return fChanges.count == count; }, 3000); }

    struct Changes : ArdoComboBox::Listener {
        int count = 0;
        void ComboBoxChanged(ArdoComboBox*) override { ++count; }
    } fChanges;
    uint32_t fNow = 1000;
    std::unique_ptr<ArdoComboBox> fBox;
};

}  // namespace

TEST_F(ComboBoxes, TheArrowKeysMoveTheChoiceWithoutWrapping)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoComboBox& box = Show(100, 100, {{"Alpha", 10}, {"Beta", 20}, {"", 5}, {"Zero", 0}, {"Gamma", 30}});
    EXPECT_EQ(box.GetItems().GetNumItems(), 3);  // an empty text or id 0 is not added

    Key(juce::KeyPress::upKey);  // nothing selected: Up does nothing
    EXPECT_EQ(box.GetSelectedId(), 0);
    Key(juce::KeyPress::downKey);  // Down selects the first item
    EXPECT_EQ(box.GetSelectedId(), 10);
    EXPECT_EQ(box.GetText(), "Alpha");
    ASSERT_TRUE(Told(1));
    Key(juce::KeyPress::rightKey);
    Key(juce::KeyPress::downKey);
    EXPECT_EQ(box.GetSelectedId(), 30);
    ASSERT_TRUE(Told(2));  // changes before the loop runs are told once
    Key(juce::KeyPress::downKey);  // the last item: no wrap, nobody told
    EXPECT_EQ(box.GetSelectedId(), 30);
    uitest::Flush();
    EXPECT_EQ(fChanges.count, 2);
    Key(juce::KeyPress::leftKey);
    EXPECT_EQ(box.GetText(), "Beta");
    ASSERT_TRUE(Told(3));

    // The same id again is silent; a synchronous change is told at once.
    box.SetSelectedId(20, juce::sendNotificationSync);
    EXPECT_EQ(fChanges.count, 3);
    box.SetSelectedId(30, juce::sendNotificationSync);
    EXPECT_EQ(fChanges.count, 4);
    // An id no item has: empty text, GetSelectedId 0, told.
    box.SetSelectedId(99, juce::sendNotificationSync);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_EQ(box.GetSelectedId(), 0);
    EXPECT_EQ(fChanges.count, 5);
    // Without a notification kind nobody is told.
    box.SetSelectedId(10, juce::dontSendNotification);
    EXPECT_EQ(box.GetText(), "Alpha");
    uitest::Flush();
    EXPECT_EQ(fChanges.count, 5);
}

TEST_F(ComboBoxes, AnEmptyBoxOffersNoChoicesWhoseChoiceSelectsNothing)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoComboBox& box = Show(100, 100, {});
    uitest::Click(box);
    uitest::Click(box);  // a second click before the popup shows: still one popup
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0]->GetItem().text, "(no choices)");
    EXPECT_EQ(popup->GetRows()[0]->GetItem().id, 1);
    uitest::SaveArtefact(popup->createComponentSnapshot(popup->getLocalBounds()), "combo-no-choices.png");

    Key(juce::KeyPress::downKey);
    EXPECT_EQ(Highlighted(*popup), "(no choices)");
    Key(juce::KeyPress::returnKey);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return PopupWindows().empty() && !box.IsPopupActive(); }));
    ASSERT_TRUE(Told(1));  // id 1 was applied once
    EXPECT_EQ(box.GetSelectedId(), 0);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_TRUE(box.hasKeyboardFocus(false));  // the focus came back
}

TEST_F(ComboBoxes, TypingJumpsToTheFirstMatchingRowAndForgetsAfterAPause)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoComboBox& box = Show(100, 100, {{"Banana", 3}, {"apricot", 2}, {"Apple", 1}}, true);
    Key(juce::KeyPress::downKey);  // before the first opening: insertion order
    EXPECT_EQ(box.GetText(), "Banana");

    Key(juce::KeyPress::returnKey);
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> rows;
    for (const auto& row : popup->GetRows())
        rows.push_back(row->GetItem().text.toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"Apple", "apricot", "Banana"}));
    EXPECT_TRUE(popup->GetRows()[2]->GetItem().ticked);
    EXPECT_GE(popup->getWidth(), box.getWidth());
    uitest::SaveArtefact(popup->createComponentSnapshot(popup->getLocalBounds()), "combo-popup.png");

    Type('a');
    EXPECT_EQ(Highlighted(*popup), "Apple");
    fNow += 400;
    Type('p');
    EXPECT_EQ(Highlighted(*popup), "Apple");
    fNow += 400;
    Type('r');
    EXPECT_EQ(Highlighted(*popup), "apricot");
    fNow += 1001;  // a pause: the typed prefix starts again
    Type('b');
    EXPECT_EQ(Highlighted(*popup), "Banana");
    fNow += 10;
    Type('x');  // matches nothing, and is kept ...
    Type('a');
    EXPECT_EQ(Highlighted(*popup), "Banana");
    fNow += 999;  // ... until a pause of more than a second
    Type('a');
    EXPECT_EQ(Highlighted(*popup), "Banana");
    fNow += 1001;
    Type('a');
    EXPECT_EQ(Highlighted(*popup), "Apple");
    Key(juce::KeyPress::spaceKey, ' ');  // Space does not choose
    EXPECT_EQ(PopupWindows().size(), 1u);

    Key(juce::KeyPress::returnKey);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return PopupWindows().empty(); }));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return box.GetSelectedId() == 1; }));
    // From now on the arrow keys follow the sorted order.
    Key(juce::KeyPress::downKey);
    EXPECT_EQ(box.GetText(), "apricot");
}

TEST_F(ComboBoxes, UpAndDownWrapInThePopupAndEscapeChoosesNothing)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoComboBox& box = Show(100, 100, {{"One", 1}, {"Two", 2}, {"Three", 3}});
    Key(juce::KeyPress::returnKey);
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    Key(juce::KeyPress::downKey);  // nothing highlighted: Down goes to the second row
    EXPECT_EQ(Highlighted(*popup), "Two");
    Key(juce::KeyPress::downKey);
    Key(juce::KeyPress::downKey);
    EXPECT_EQ(Highlighted(*popup), "One");  // wrapped
    Key(juce::KeyPress::upKey);
    EXPECT_EQ(Highlighted(*popup), "Three");  // wrapped back
    Key(juce::KeyPress::escapeKey);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return PopupWindows().empty() && !box.IsPopupActive(); }));
    EXPECT_EQ(box.GetSelectedId(), 0);

    // Opened again, Up with nothing highlighted goes to the last row.
    Key(juce::KeyPress::returnKey);
    popup = Popup();
    ASSERT_NE(popup, nullptr);
    Key(juce::KeyPress::upKey);
    EXPECT_EQ(Highlighted(*popup), "Three");
    uitest::Flush();
    EXPECT_EQ(fChanges.count, 0);
}

TEST_F(ComboBoxes, AClickOnARowChoosesItAndAClickOutsideDismisses)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoComboBox& box = Show(100, 100, {{"One", 1}, {"Two", 2}, {"Three", 3}});
    // A right-button press never opens the popup.
    juce::ComponentPeer& peer = *box.getPeer();
    const juce::Point<float> centre = box.getLocalBounds().getCentre().toFloat();
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre,
                          juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f,
                          juce::Time::currentTimeMillis());
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre, {}, 0.0f, 0.0f,
                          juce::Time::currentTimeMillis());
    EXPECT_FALSE(box.IsPopupActive());

    uitest::Click(box);
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    fNow += 300;  // a release this long after the opening chooses
    {
        // The button is held while it is down, as the X server reports it.
        juce::ComponentPeer& rows = *popup->getPeer();
        const auto at = popup->getLocalPoint(popup->GetRows()[2].get(), juce::Point<int>(20, 5)).toFloat();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        rows.handleMouseEvent(mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = left;
        rows.handleMouseEvent(mouse, at, left, 0.0f, 0.0f, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = {};
        rows.handleMouseEvent(mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    }
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return box.GetSelectedId() == 3; }));
    EXPECT_TRUE(PopupWindows().empty());

    // A click outside the popup (on the box itself) dismisses it with 0.
    uitest::Click(box);
    popup = Popup();
    ASSERT_NE(popup, nullptr);
    uitest::Click(box);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return PopupWindows().empty() && !box.IsPopupActive(); }));
    EXPECT_EQ(box.GetSelectedId(), 3);
}

TEST_F(ComboBoxes, ThePopupOpensBelowTheBoxUnlessOnlyTheSpaceAboveIsEnough)
{
    UITEST_REQUIRE_DISPLAY();
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    std::vector<std::pair<const char*, int>> items;
    static const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (int i = 0; i < 12; ++i)
        items.emplace_back(names[i], i + 1);

    ArdoComboBox& high = Show(100, 100, items);
    uitest::Click(high);
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getY(), high.getScreenBounds().getBottom());
    popup->exitModalState(0);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return PopupWindows().empty() && !high.IsPopupActive(); }));

    ArdoComboBox& low = Show(100, display.getBottom() - 60, items);
    uitest::Click(low);
    popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getBottom(), low.getScreenBounds().getY());
    EXPECT_FALSE(popup->NeedsToScroll());
}

TEST_F(ComboBoxes, AListTallerThanTheDisplayScrolls)
{
    UITEST_REQUIRE_DISPLAY();
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("Item " + std::to_string(1000 + i));
    std::vector<std::pair<const char*, int>> items;
    for (int i = 0; i < 200; ++i)
        items.emplace_back(names[static_cast<size_t>(i)].c_str(), i + 1);
    ArdoComboBox& box = Show(100, 100, items);
    uitest::Click(box);
    ArdoComboWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->NeedsToScroll());
    const int border = popup->getLookAndFeel().getPopupMenuBorderSize();
    EXPECT_LE(popup->getHeight(), display.getHeight() - 24 + 2 * border);
    EXPECT_EQ(popup->GetChildYOffset(), 0);

    // The wheel scrolls the rows; the keys bring the highlighted row into view.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.5f;
    popup->mouseWheelMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, popup, popup, juce::Time(), {}, juce::Time(), 1, false),
                          wheel);
    EXPECT_EQ(popup->GetChildYOffset(), 120);
    Key(juce::KeyPress::upKey);  // wraps to the last row, which comes into view
    EXPECT_EQ(Highlighted(*popup), "Item 1199");
    const auto& last = *popup->GetRows().back();
    EXPECT_LE(last.getBottom(), popup->getHeight() + border);  // at most under the border
    EXPECT_GE(last.getY(), popup->getHeight() - 24 - last.getHeight());
}
