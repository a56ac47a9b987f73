// JUCE components hosted in the host's panels and dialogs: a view makes its
// panel on demand and puts it into the palette's native window, the sizes
// it accepts, losing and finding windows, dialog contents, and the drag
// source of a panel that starts no drag.

#include "HostSession.h"
#include "HostUI.h"
#include "IDragDrop.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "JuceView.h"
#include "PluginUIResources.h"
#include "TwDialogView.h"
#include "TwNativeWindow.h"
#include "TwUIToolkitIDs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace {

// The same number serves a plug-in, a boss class and a widget at once; the separate ID types keep
// them apart. 0x7B0301 also comes back as the implementation ID of TestView, so a change there has
// to be made in three places.
constexpr PluginID kTestPlugin{0x7B0300};
constexpr ClassID kPanelBoss{0x7B0300}, kViewBoss{0x7B0301}, kDialogBoss{0x7B0302}, kDialogViewBoss{0x7B0303};
constexpr WidgetID kPanelWidget{0x7B0300}, kViewWidget{0x7B0301}, kDialogWidget{0x7B0302};

// Static, because the panels are made inside the toolkit and a test has no object of its own to
// ask before they exist.
struct Probe {
    static inline int made = 0;
    static inline int deleted = 0;
    static inline bool decline = false;
    static inline std::pair<int32_t, int32_t> request;
};

// A palette with a minimum size of 165 by 325.
class TestPanel final : public JuceIDPanel {
public:
    TestPanel() { ++Probe::made; }
    ~TestPanel() override { ++Probe::deleted; }
    // Keeps the request as it arrived, then raises each side to its minimum: 100 by 200 becomes
    // 165 by 325, while 300 by 400 comes back unchanged.
    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override
    {
        Probe::request = {width, height};
        return {std::max(width, 165), std::max(height, 325)};
    }
};

class TestView final : public JuceView {
public:
    using JuceView::JuceView;
    // A null answer is how a view declines. Otherwise the view owns the new panel and deletes it
    // when its window is lost.
    JuceIDPanel* CreateComponent() override { return Probe::decline ? nullptr : new TestPanel; }
};
// This ID must equal the one listed for IID_ICONTROLVIEW in kViewBoss below; it is what ties the
// boss to this class.
CREATE_PERSIST_PMINTERFACE(TestView, 0x7B0301);

const PluginResources& Resources()
{
    // A local static is built on the first call, so the table does not depend on the order in
    // which global objects are initialised.
    static const PluginResources resources{
        kTestPlugin,
        "JuceViewTests",
        {{kPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "panel"},
         {kViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, ImplementationID(0x7B0301)}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "view"},
         {kDialogBoss,
          kInvalidClass,
          {{IID_IDIALOGCONTROLLER, kJuceDlgDialogControllerImpl},
           {IID_ICONTROLVIEW, kJucePanelViewImpl},
           {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "dialog"},
         {kDialogViewBoss, kInvalidClass, {{IID_ICONTROLVIEW, kTwDialogViewImpl}}, "dialog view"}},
        {}};
    return resources;
}
PluginResourcesRegistration gResources(&Resources);

const PluginUIResources& UIResources()
{
    // The widgets are joined to the bosses of Resources() by class ID, under the same plug-in ID.
    // The panel starts at 200 by 300, below the minimum that TestPanel answers.
    static const PluginUIResources resources{
        kTestPlugin,
        {},
        {},
        {{kPanelWidget, kPanelBoss, kViewWidget, kViewBoss, "Test panel", 200, 300}},
        {{kDialogWidget, kDialogBoss, kTwDialogViewWidget, kDialogViewBoss, "Test dialog", 200, 100}}};
    return resources;
}
PluginUIResourcesRegistration gUIResources(&UIResources);

// The registrations the toolkit's library carries.
[[maybe_unused]] void Keep()
{
    REFERENCE_PMINTERFACE(JucePanelView);
    REFERENCE_PMINTERFACE(TwDialogView);
    REFERENCE_PMINTERFACE(JuceDlgDialogController);
    REFERENCE_PMINTERFACE(TwIDCCDragDropSource);
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    // A variable that is set but empty counts as no display.
    return display != nullptr && *display != '\0';
}

// Without a window manager Xlib's default handler ends the process on
// harmless errors.
void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    // Loaded at run time, so the test needs neither X headers nor a link to the library; if the
    // library or the symbol is absent, nothing is changed. The handle stays open, which keeps the
    // library loaded with the handler in place.
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW))
        if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// A palette as a host makes it: a native window whose first child is an
// edge and whose next child is the view's area.
class Palette final : public juce::Component {
public:
    Palette()
    {
        setBounds(40, 40, 220, 320);
        setVisible(true);
        // The palette has to be on the desktop first: only then does it have a peer whose native
        // handle can be the parent of the two child windows.
        addToDesktop(0);
        // The edge goes in before the area. The view's area is looked up as the sibling after the
        // first child, so the order matters.
        for (juce::Component* child : {&fEdge, &fArea}) {
            child->setVisible(true);
            child->addToDesktop(0, getPeer()->getNativeHandle());
        }
        fEdge.setBounds(0, 0, 220, 2);
        fArea.setBounds(0, 2, 220, 318);
    }
    ~Palette() override
    {
        // The child windows are closed while the palette's native window still exists; that one
        // goes later, in the base class destructor.
        fArea.removeFromDesktop();
        fEdge.removeFromDesktop();
    }
    uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(getPeer()->getNativeHandle()); }
    uintptr_t Area() const { return reinterpret_cast<uintptr_t>(fArea.getPeer()->getNativeHandle()); }

private:
    juce::Component fEdge, fArea;
};

class Presenter final : public HostUIPresenter {
public:
    PMPoint PasteboardToGlobal(const PMPoint& point) const override { return point; }
    PMPoint GlobalToPasteboard(const PMPoint& point) const override { return point; }
    void InvalidateLayout() override {}
    void SetCursor(int32_t) override {}
    void PanelVisibilityChanged(WidgetID panel) override
    {
        // The state is asked of HostUI, and a palette that already exists is kept, so a repeated
        // notice does not replace the window under a living component.
        if (HostUI::IsPanelShown(panel) && !fPalette)
            fPalette = std::make_unique<Palette>();
        else if (!HostUI::IsPanelShown(panel))
            fPalette.reset();
    }
    // Zero stands for no window; it is the answer before the panel is first shown and after it is
    // hidden.
    uintptr_t GetPanelWindow(WidgetID) const override { return fPalette ? fPalette->Handle() : 0; }
    IDialogMgr::Result RunDialog(WidgetID, IControlView*) override { return IDialogMgr::kCancelled; }
    void ToolChanged() override {}
    int16_t ModalAlert(const std::string&, const std::vector<std::string>&, int16_t answer) override { return answer; }
    void Quit() override {}
    const Palette* GetPalette() const { return fPalette.get(); }

private:
    std::unique_ptr<Palette> fPalette;
};

class JuceViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before Start, so that the counts also cover whatever starting the session makes.
        Probe::made = Probe::deleted = 0;
        Probe::request = {};
        Start();
    }
    void TearDown() override
    {
        // The presenter is detached before the session ends. The decline flag is static and would
        // otherwise carry over into the next test.
        HostUI::SetPresenter(nullptr);
        fSession.reset();
        Probe::decline = false;
    }
    void Start()
    {
        fSession = std::make_unique<HostSession>();
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        fSession->Startup();
    }
    // The panel shown in the presenter's palette window. Without a display
    // the test is skipped, and its body returns at once.
    void ShowInWindow()
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        IgnoreXErrors();
        HostUI::SetPresenter(&fPresenter);
        // The frame is left, top, right, bottom: a box of 100 by 50 at (10, 20). The presenter
        // must be set by now, since showing the panel makes the palette through it.
        HostUI::GetPanelContent(kPanelWidget)->SetFrame(PMRect(10, 20, 110, 70));
        HostUI::ShowPanel(kPanelWidget, true);
    }
    // Looked up afresh on each call, because a test may replace the session and its views.
    TestView* View() { return dynamic_cast<TestView*>(HostUI::GetPanelContent(kPanelWidget)); }

    // Declared first and so destroyed last: JUCE has to outlive the palette and the session's
    // components.
    juce::ScopedJuceInitialiser_GUI fJuce;
    Presenter fPresenter;
    std::unique_ptr<HostSession> fSession;
};

TEST_F(JuceViewTest, SizesReachThePanelTruncatedAndItsAnswerReachesTheHost)
{
    IControlView* panel = HostUI::GetPanelView(kPanelWidget);
    ASSERT_NE(View()->GetComponent(), nullptr);  // made at the first frame
    // Asked of the outer panel view, yet the request reaches TestPanel: 100.9 by 200.9 is cut to
    // 100 by 200, not rounded, and the raised size travels back.
    const PMPoint answer = panel->ConstrainDimensions(PMPoint(100.9, 200.9));
    EXPECT_EQ(Probe::request, std::make_pair(100, 200));
    EXPECT_EQ(answer, PMPoint(165, 325));
    EXPECT_EQ(View()->ConstrainDimensions(PMPoint(300.7, 400.2)), PMPoint(300, 400));
}

TEST_F(JuceViewTest, TheComponentLivesInThePalettesAreaWithTheViewsBox)
{
    ShowInWindow();
    // A skip inside ShowInWindow returns only from that helper, so the body has to leave by
    // itself.
    if (IsSkipped())
        return;
    JuceIDPanel* component = View()->GetComponent();
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(component->isOnDesktop());
    const uintptr_t own = reinterpret_cast<uintptr_t>(component->getPeer()->getNativeHandle());
    EXPECT_EQ(TwFirstChildWindow(fPresenter.GetPalette()->Area()), own);
    EXPECT_EQ(TwNextSiblingWindow(TwFirstChildWindow(fPresenter.GetPalette()->Handle())), fPresenter.GetPalette()->Area());
    EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(10, 20, 100, 50));
    EXPECT_TRUE(component->isVisible());

    // The same window again changes nothing, not even the bounds.
    component->setBounds(0, 0, 30, 30);
    // The bounds set by hand are a marker: had the view placed its component again, they would be
    // back at (10, 20, 100, 50).
    View()->WindowChanged();
    EXPECT_EQ(View()->GetComponent(), component);
    EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(0, 0, 30, 30));
}

TEST_F(JuceViewTest, LosingTheWindowDeletesTheComponentAndShowingAgainMakesAFreshOne)
{
    ShowInWindow();
    if (IsSkipped())
        return;
    // Setting the frame without a window and then showing the panel make one component between
    // them.
    ASSERT_EQ(Probe::made, 1);
    HostUI::ShowPanel(kPanelWidget, false);
    EXPECT_EQ(View()->GetComponent(), nullptr);
    EXPECT_EQ(Probe::deleted, 1);
    HostUI::ShowPanel(kPanelWidget, true);
    ASSERT_NE(View()->GetComponent(), nullptr);
    EXPECT_EQ(Probe::made, 2);
    EXPECT_TRUE(View()->GetComponent()->isOnDesktop());
}

TEST_F(JuceViewTest, AViewThatDeclinesShowsNothingAndKeepsWorking)
{
    Probe::decline = true;
    // A new session, so that its views are made with the flag already set.
    fSession.reset();
    Start();
    ShowInWindow();
    if (IsSkipped())
        return;
    EXPECT_EQ(View()->GetComponent(), nullptr);
    // With no panel to ask, the size comes back untouched, fractions included.
    EXPECT_EQ(View()->ConstrainDimensions(PMPoint(100.9, 200.9)), PMPoint(100.9, 200.9));
    View()->SetFrame(PMRect(0, 0, 50, 50));
    View()->WindowChanged();
    HostUI::ShowPanel(kPanelWidget, false);
    // The count includes the session from SetUp, so starting a session alone makes no panel
    // either.
    EXPECT_EQ(Probe::made, 0);
}

TEST_F(JuceViewTest, APanelWithoutDragOperationsStartsNoDragAndLeavesTheOutlineToTheHost)
{
    ShowInWindow();
    if (IsSkipped())
        return;
    EXPECT_EQ(HostUI::DragFromPanel(kPanelWidget, PMPoint(5, 5), PMPoint(0, 0)), "no drag");
    InterfacePtr<IDragDropSource> source(View(), IID_IDRAGDROPSOURCE);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->DoMakeDragOutlineRegion(), nullptr);
    // Without its panel the source answers no as well.
    HostUI::ShowPanel(kPanelWidget, false);
    // Hiding deleted the component but not the view, so the source is still valid; it has to
    // answer without a panel and without an event.
    EXPECT_FALSE(source->WillDrag(nullptr));
}

TEST_F(JuceViewTest, ADialogsContentOutlivesTheDialog)
{
    struct Content final : juce::Component {
        ~Content() override { *gone = true; }
        bool* gone = nullptr;
    };
    // Declared before the content, whose destructor writes through the pointer and so needs the
    // flag to be still alive.
    bool gone = false;
    auto content = std::make_unique<Content>();
    content->gone = &gone;
    auto* view = dynamic_cast<TwDialogView*>(HostUI::GetDialogContent(kDialogWidget));
    ASSERT_NE(view, nullptr);
    view->SetContent(content.get());
    view->WindowChanged();  // no window: the empty main panel goes
    // The frame makes a new main panel, which takes in the content set earlier and gives it the
    // full 200 by 100.
    view->SetFrame(PMRect(0, 0, 200, 100));
    ASSERT_NE(view->GetComponent(), nullptr);
    EXPECT_EQ(content->getParentComponent(), view->GetComponent());
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDialogMgr> dialogs(app.get(), IID_IDIALOGMGR);
    dialogs->RunModalDialog(kDialogWidget);
    // The run ends with the content detached, while the view keeps its main panel, now empty.
    EXPECT_EQ(content->getParentComponent(), nullptr);
    EXPECT_EQ(view->GetComponent()->getNumChildComponents(), 0);
    fSession.reset();  // the views and their empty main panel go
    // The content still belongs to the test's own pointer; the view only borrowed it.
    EXPECT_FALSE(gone);
}

}  // namespace
