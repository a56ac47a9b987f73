// The paginator and the colour selector in windows on the display, driven by
// the mouse and the keyboard, and the display-state memory against the
// stand-in editorial server. ArdoModel's login data carries the session and
// the page size, as in the plug-in.

#include "ArdoColourSelector.h"
#include "ArdoDisplayStatusManager.h"
#include "ArdoLoginData.h"
#include "ArdoPaginatorComponent.h"
#include "JuceTestSupport.h"
#include "SessionTestSupport.h"
#include "TwSimpleListBoxModel.h"

#include <memory>
#include <vector>

using uitest::Find;
using uitest::FindButton;

namespace {

// The DisplayState fixture creates this user, logs in as it and reads its preferences back by this
// id.
constexpr int kUser = 4711;

// Base fixture for the tests here. A test places its component on the desktop with Show, which
// needs a display; the session and the login data are set up afresh for each test.
class ToolkitWindows : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        // The paginator takes its page size from the login data, so the offsets the tests expect
        // are multiples of 20.
        ArdoLoginData::GetInstance().SetPageSize(20);
    }
    void TearDown() override
    {
        // The windows go first, while the session and the JUCE environment they may still use are
        // alive.
        fWindows.clear();
        fSession.reset();
        JuceTest::TearDown();
    }

    // Puts `content` on the desktop in a window of its own, showing.
    void Show(juce::Component& content, int width, int height)
    {
        content.setBounds(100, 100, width, height);
        content.addToDesktop(juce::ComponentPeer::windowHasDropShadow);
        content.setVisible(true);
        // A native window may appear only after some messages have been handled, so the loop runs
        // until JUCE reports the component as showing.
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return content.isShowing(); }));
    }

    std::unique_ptr<sessiontest::ModelSession> fSession;
    // Owns components a test creates with new, so that they are freed even when an ASSERT leaves
    // the test early. A component that a listener deletes must not be put here, or it would be
    // deleted twice.
    std::vector<std::unique_ptr<juce::Component>> fWindows;
};

// Keeps the offsets in the order of the calls, so a test can check the sequence as well as the
// number of notifications.
struct PageRecorder : ArdoPaginatorListener {
    std::vector<int> offsets;
    void PageChanged(int offset) override { offsets.push_back(offset); }
};

// The indicator and the four enabled flags as one value, so that a single EXPECT_EQ compares the
// whole look of the paginator.
struct PaginatorState {
    std::string indicator;
    bool first, previous, next, last;
    bool operator==(const PaginatorState&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print both states
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const PaginatorState& s)
{
    return out << s.indicator << " first " << s.first << " previous " << s.previous << " next " << s.next << " last "
               << s.last;
}

PaginatorState StateOf(ArdoPaginatorComponent& paginator)
{
    auto enabled = [&](const char* text) { return FindButton(paginator, text)->isEnabled(); };
    return {Find<juce::Label>(paginator, "lbPageIndicator")->getText().toStdString(), enabled("FirstPage"),
            enabled("PreviousPage"), enabled("NextPage"), enabled("LastPage")};
}

}  // namespace

// Positions are offsets of entries, not page numbers: with 20 entries to a page, the pages of 45
// entries start at 0, 20 and 40.
TEST_F(ToolkitWindows, ThePaginatorWalksThroughThePagesByClicks)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoPaginatorComponent paginator;
    PageRecorder older, newer;
    paginator.AddListener(&older);
    paginator.AddListener(&newer);
    // The second registration and the null one must have no effect; the offsets compared after the
    // clicks would show a doubled call.
    paginator.AddListener(&newer);
    paginator.AddListener(nullptr);
    Show(paginator, 300, 30);
    EXPECT_EQ(FindButton(paginator, "FirstPage")->getBounds(), juce::Rectangle<int>(10, 2, 16, 26));
    EXPECT_EQ(FindButton(paginator, "LastPage")->getBounds(), juce::Rectangle<int>(274, 2, 16, 26));
    EXPECT_EQ(Find<juce::Label>(paginator, "lbPageIndicator")->getBounds(), juce::Rectangle<int>(46, 2, 208, 26));

    EXPECT_EQ(StateOf(paginator), (PaginatorState{"0/0", false, false, false, false}));
    // The argument counts entries: 45 entries at 20 to a page make three pages, the last with 5.
    // At offset 0 there is nothing before, so first and previous stay disabled.
    paginator.SetPageCount(45);
    EXPECT_EQ(StateOf(paginator), (PaginatorState{"1/3", false, false, true, true}));

    juce::Button& next = *FindButton(paginator, "NextPage");
    uitest::Click(next);
    EXPECT_EQ(paginator.GetCurrentPage(), 20);
    // Offset 20 gives page 20 / 20 + 1 = 2 of 3, with pages on both sides, so all four buttons are
    // enabled.
    EXPECT_EQ(StateOf(paginator), (PaginatorState{"2/3", true, true, true, true}));
    uitest::Click(next);
    EXPECT_EQ(paginator.GetCurrentPage(), 40);
    EXPECT_EQ(StateOf(paginator), (PaginatorState{"3/3", true, true, false, false}));
    uitest::Click(next);  // disabled: nothing happens
    EXPECT_EQ(paginator.GetCurrentPage(), 40);
    uitest::Click(*FindButton(paginator, "PreviousPage"));
    EXPECT_EQ(paginator.GetCurrentPage(), 20);
    uitest::Click(*FindButton(paginator, "LastPage"));
    EXPECT_EQ(paginator.GetCurrentPage(), 40);
    uitest::Click(*FindButton(paginator, "FirstPage"));
    EXPECT_EQ(paginator.GetCurrentPage(), 0);
    // Five entries for six clicks: the click on the disabled next button added none.
    EXPECT_EQ(newer.offsets, (std::vector<int>{20, 40, 20, 40, 0}));
    EXPECT_EQ(older.offsets, newer.offsets);

    // Previous from an offset inside the first page goes to its start.
    paginator.SetCurrentPage(5);
    // Offset 5 lies in the first page: 5 / 20 + 1 = 1 in whole numbers. Previous is still usable
    // there, as the next click shows.
    EXPECT_EQ(StateOf(paginator).indicator, "1/3");
    uitest::Click(*FindButton(paginator, "PreviousPage"));
    EXPECT_EQ(paginator.GetCurrentPage(), 0);

    // The setters do not tell the listeners; an offset is taken as given.
    paginator.SetCurrentPage(100);
    // 100 / 20 + 1 = 6, although there are only three pages: the offset is not clamped to the
    // count.
    EXPECT_EQ(StateOf(paginator).indicator, "6/3");
    // Five from the clicks before and one from the last click on previous; the two SetCurrentPage
    // calls added none.
    EXPECT_EQ(newer.offsets.size(), 6u);

    // The page size is read again at each refresh; without one the
    // indicator shows "/" and next and last stay where they are.
    ArdoLoginData::GetInstance().SetPageSize(0);
    paginator.SetCurrentPage(0);
    EXPECT_EQ(StateOf(paginator), (PaginatorState{"/", false, false, true, true}));
    // Both buttons are enabled but cannot work out a target without a page size, so the offset
    // must remain 0.
    uitest::Click(next);
    uitest::Click(*FindButton(paginator, "LastPage"));
    EXPECT_EQ(paginator.GetCurrentPage(), 0);

    // An empty result: nothing to move to.
    ArdoLoginData::GetInstance().SetPageSize(20);
    paginator.SetPageCount(0);
    EXPECT_EQ(StateOf(paginator), (PaginatorState{"0/0", false, false, false, false}));
}

TEST_F(ToolkitWindows, TheColourSelectorAnswersOkWithThePickedColourAndCancel)
{
    UITEST_REQUIRE_DISPLAY();
    auto* selector = new ArdoColourSelector;
    fWindows.emplace_back(selector);
    struct Answers : ArdoColourSelector::Listener {
        std::vector<juce::Colour> colours;
        int cancelled = 0;
        void ColourSelected(juce::Colour colour) override { colours.push_back(colour); }
        void SelectionCancelled() override { ++cancelled; }
    } answers;
    selector->AddListener(&answers);
    // Registered twice on purpose: a single OK must still give a single answer, which the size
    // check after the click proves.
    selector->AddListener(&answers);
    // Red is the starting colour that the click in the colour space has to change.
    selector->SetColour(juce::Colours::red, juce::dontSendNotification);
    Show(*selector, 400, 400);

    juce::Button* ok = Find<juce::TextButton>(*selector, "btOk");
    juce::Button* cancel = Find<juce::TextButton>(*selector, "btCancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->getButtonText(), "Ok");
    EXPECT_EQ(cancel->getButtonText(), "Cancel");
    EXPECT_EQ(ok->getBounds(), juce::Rectangle<int>(160, 370, 100, 24));
    EXPECT_EQ(cancel->getBounds(), juce::Rectangle<int>(280, 370, 100, 24));
    auto* chooser = Find<juce::ColourSelector>(*selector);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getBounds(), juce::Rectangle<int>(0, 0, 400, 364));

    // A click in the colour space picks another colour; OK reports it.
    juce::Component* space = nullptr;
    // JUCE keeps the class of the colour space private, so it cannot be found by type. It is taken
    // to be the chooser's child with the largest area.
    for (juce::Component* child : chooser->getChildren())
        if (space == nullptr || child->getWidth() * child->getHeight() > space->getWidth() * space->getHeight())
            space = child;
    ASSERT_NE(space, nullptr);
    uitest::Click(*space);
    // Read before OK is clicked, so the reported colour is compared with what the selector held at
    // that moment.
    const juce::Colour picked = selector->GetColour();
    EXPECT_NE(picked, juce::Colours::red);
    uitest::Click(*ok);
    ASSERT_EQ(answers.colours.size(), 1u);
    EXPECT_EQ(answers.colours[0], picked);

    // The keyboard: the focused Cancel button pressed with Return.
    cancel->grabKeyboardFocus();
    // Focus is granted through the window system and may arrive later; a key pressed before that
    // would not test the focused button.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return cancel->hasKeyboardFocus(false); }));
    uitest::Press(*cancel, juce::KeyPress(juce::KeyPress::returnKey));
    // JUCE buttons answer Return with a click posted to the message loop, so the count changes
    // only once the loop runs.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return answers.cancelled == 1; }));
    EXPECT_EQ(answers.colours.size(), 1u);
}

// A listener may close the selector from inside its callback. After that neither the selector nor
// its remaining listeners may be touched by the notification in progress.
TEST_F(ToolkitWindows, AListenerThatDeletesTheColourSelectorEndsTheCalls)
{
    UITEST_REQUIRE_DISPLAY();
    // Not handed to fWindows, because the closer deletes it during the click.
    auto* selector = new ArdoColourSelector;
    struct Closer : ArdoColourSelector::Listener {
        ArdoColourSelector* owned = nullptr;
        int calls = 0;
        void ColourSelected(juce::Colour) override
        {
            ++calls;
            delete owned;
            owned = nullptr;
        }
        void SelectionCancelled() override { ++calls; }
    } first, closer;
    // Must be set before the click; ColourSelected deletes whatever this points to.
    closer.owned = selector;
    selector->AddListener(&first);
    selector->AddListener(&closer);  // called first
    Show(*selector, 300, 300);
    uitest::Click(*Find<juce::TextButton>(*selector, "btOk"));
    EXPECT_EQ(closer.calls, 1);
    // The listener registered first would be called second; a count of 0 shows that the loop
    // stopped after the deletion.
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(closer.owned, nullptr);
}

TEST_F(ToolkitWindows, ACheckListShowsItsSelectionInTheFocusColour)
{
    UITEST_REQUIRE_DISPLAY();
    juce::Component owner;
    // Declared before the list, so it is destroyed after the list that refers to it.
    ArdoCheckListBoxModel model(&owner);
    model.AddItem(L"Alpha", 1);
    model.AddItem(L"Beta", 2);
    ArdoListBox list("checks", &model);
    juce::TextEditor elsewhere;
    owner.addAndMakeVisible(list);
    owner.addAndMakeVisible(elsewhere);
    list.setBounds(0, 0, 200, 100);
    elsewhere.setBounds(0, 110, 200, 24);
    list.setRowHeight(20);
    struct Focus : ArdoListBox::Listener {
        int gained = 0, lost = 0;
        void FocusGained(juce::Component::FocusChangeType) override { ++gained; }
        void FocusLost(juce::Component::FocusChangeType) override { ++lost; }
    } focus;
    list.AddListener(&focus);
    Show(owner, 200, 140);
    // Brings the row components up to date, so that row 1 has a component to click.
    list.updateContent();

    // A click on the text of row 1 selects it and gives the list the focus;
    // the row's check box is left alone.
    juce::Component* row = list.getComponentForRowNumber(1);
    ASSERT_NE(row, nullptr);
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    // The peer exists only while the owner is on the desktop, so this has to follow Show.
    juce::ComponentPeer& peer = *owner.getPeer();
    const juce::Point<float> at = owner.getLocalPoint(row, juce::Point<int>(120, 10)).toFloat();
    // A press with the left button held, followed by an event at the same point with no button
    // held, which JUCE takes as the release.
    peer.handleMouseEvent(mouse, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                          juce::Time::currentTimeMillis());
    peer.handleMouseEvent(mouse, at, {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    // True also counts focus held by a child of the list, such as a row.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return list.hasKeyboardFocus(true); }));
    EXPECT_TRUE(list.isRowSelected(1));
    EXPECT_FALSE(model.GetItemChecked(1));
    EXPECT_GE(focus.gained, 1);
    // Draws the row anew at each call, so the colour follows the current focus. The pixel has to
    // lie clear of the text and the check box.
    auto background = [&] { return row->createComponentSnapshot(row->getLocalBounds()).getPixelAt(60, 10); };
    EXPECT_EQ(background(), juce::Colour(0xFFADD8E6));

    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !list.hasKeyboardFocus(true); }));
    EXPECT_GE(focus.lost, 1);
    // The row is still selected; only the focus has gone, and that alone changes its background.
    EXPECT_EQ(background(), juce::Colour(0xFFD3D3D3));

    // A click on the row's check box ticks its item.
    uitest::Click(*Find<juce::ToggleButton>(*row));
    // The argument is the row, not the item's id: Beta is row 1 and has id 2.
    EXPECT_TRUE(model.GetItemChecked(1));
}

// Display-state memory --------------------------------------------------------------------

namespace {

// A component that remembers a text.
class Remembering : public juce::Component, public ArdoComponentStatus {
public:
    // Component is the first base and so already constructed when its reference is passed on.
    Remembering() : ArdoComponentStatus(static_cast<juce::Component&>(*this)) {}
    std::wstring GetStatus() override { return state; }
    // Records each call, empty texts included, and leaves `state` alone, so saving and restoring
    // can be checked separately.
    void SetStatus(const std::wstring& status) override { restored.push_back(status); }

    std::wstring state;
    std::vector<std::wstring> restored;
};

// Nests the preview in a panel through a middle component without an ID. Nothing is shown, so
// these tests need no display.
class DisplayState : public ToolkitWindows {
protected:
    void SetUp() override
    {
        ToolkitWindows::SetUp();
        sessiontest::Sessions().AddUser({kUser, L"maria", L"secret", L"Maria Sol"});
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
        fPanel.setComponentID("P");
        fPanel.addChildComponent(fMiddle);
        fMiddle.addChildComponent(fPreview);
        fPreview.setComponentID("ImagePreview");
    }

    // Counts the requests with command type 95 or 96 received so far. Tests compare two counts, so
    // earlier calls do not matter.
    int PreferenceCalls() const
    {
        int calls = 0;
        for (const auto& request : sessiontest::Peer().Requests())
            if (request.command && (request.command->mCommandType == 95 || request.command->mCommandType == 96))
                ++calls;
        return calls;
    }

    // Parents are declared before their children, so the children are destroyed first and leave
    // their parents properly.
    juce::Component fPanel;
    juce::Component fMiddle;  // no ID: adds nothing to the key
    Remembering fPreview;
};

}  // namespace

TEST_F(DisplayState, AComponentsStateIsKeptOnTheServerUnderItsPath)
{
    ArdoDisplayStatusManager& manager = ArdoDisplayStatusManager::GetInstance();
    EXPECT_EQ(fPreview.GetStatusKey(), L"P/ImagePreview");
    manager.AddComponent(&fPreview);
    // A second registration changes nothing: one RemoveComponent at the end is enough to make
    // HasComponent false.
    manager.AddComponent(&fPreview);
    EXPECT_TRUE(manager.HasComponent(&fPreview));

    // Nothing stored yet: the component is told an empty text.
    manager.LoadStatus(&fPreview);
    EXPECT_EQ(fPreview.restored, std::vector<std::wstring>{L""});

    fPreview.state = L"<Zoom value=\"2.5\"/>";
    manager.SaveStatus(&fPreview);
    EXPECT_EQ(sessiontest::Sessions().GetUserPreference(kUser, 39, L"P/ImagePreview"), fPreview.state);
    manager.LoadStatus(&fPreview);
    EXPECT_EQ(fPreview.restored.back(), fPreview.state);

    // A component without IDs on its path is stored under the empty key.
    Remembering loose;
    loose.state = L"<Loose/>";
    EXPECT_EQ(loose.GetStatusKey(), L"");
    // Saving works without AddComponent; registration is not a precondition.
    manager.SaveStatus(&loose);
    EXPECT_EQ(sessiontest::Sessions().GetUserPreference(kUser, 39, L""), loose.state);

    manager.RemoveComponent(&fPreview);
    manager.RemoveComponent(&loose);  // never registered: nothing changes
    EXPECT_FALSE(manager.HasComponent(&fPreview));
}

TEST_F(DisplayState, SwitchedOffItMakesNoServerCall)
{
    ArdoDisplayStatusManager& manager = ArdoDisplayStatusManager::GetInstance();
    // Counted after the login, so that only calls made while the manager is disabled could raise
    // it.
    const int before = PreferenceCalls();
    manager.SetDisabled(true);
    fPreview.state = L"<Kept/>";
    manager.SaveStatus(&fPreview);
    manager.LoadStatus(&fPreview);
    EXPECT_EQ(PreferenceCalls(), before);
    EXPECT_TRUE(fPreview.restored.empty());
    // The server is asked directly, since a text saved by another way would not show in the call
    // count.
    EXPECT_NE(sessiontest::Sessions().GetUserPreference(kUser, 39, L"P/ImagePreview"), fPreview.state);
}
