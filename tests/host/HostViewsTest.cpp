// Drawing over the layout view without windows: sprites on the non-marking
// view port, the spread under a point, the output a drawing goes to, the
// keyboard focus, a tracker's scrolling of the view, and progress bars
// while their display is suppressed.

#include "CPMUnknown.h"
#include "HostGraphicsPort.h"
#include "HostProgress.h"
#include "HostModuleFixture.h"
#include "HostSession.h"
#include "HostUI.h"
#include "HostUtils.h"
#include "ICommand.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IDrwEvtHandler.h"
#include "IEvent.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "IPageCommands.h"
#include "IPDFExport.h"
#include "ISession.h"
#include "ISprite.h"
#include "ITool.h"
#include "IViewUtils.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PluginUIResources.h"
#include "TestServiceProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers a handful of throwaway boss classes with the host, then drives them through HostUI,
// the event dispatcher, commands and progress bars, checking what comes back. The tracker and key
// handlers append strings to the list from Events(), and tests compare the whole list, so order
// and absence count as much as content. Tests that need window geometry install a Presenter, whose
// fixed matrix and scroll offset make the expected numbers computable by hand. The fixture empties
// the event list before a test and detaches the presenter afterwards.
constexpr PluginID kViewsTestPlugin{0x7B1000};
constexpr ClassID kSpriteBoss{0x7B1100};
constexpr ClassID kToolBoss{0x7B1101};
constexpr ClassID kTrackerBoss{0x7B1102};
constexpr ClassID kRegisterBoss{0x7B1103};
constexpr ClassID kPanelBoss{0x7B1104};
constexpr ClassID kViewBoss{0x7B1105};
constexpr ClassID kKeysBoss{0x7B1106};
constexpr WidgetID kPanelWidget{0x7B1400};
constexpr WidgetID kViewWidget{0x7B1401};

std::vector<std::string>& Events()
{
    // Function-local, so the list is built on first use and outlives a single test; SetUp has to
    // clear it or entries would leak into the next comparison.
    static std::vector<std::string> events;
    return events;
}

// kRegisterBoss pairs this provider with TrackerRegister, which is how the host finds the tracker
// installation below.
TEST_SERVICE_PROVIDER(RegisterProvider, 0x7B1200, kTrackerRegisterService.Get());

// Fills (10, 20, 40, 60) in green; its bounds in window pixels.
class Sprite final : public CSprite {
public:
    using CSprite::CSprite;
    PMRect GetShapeBounds() const override
    {
        // With a view, the corners go through its matrix: under Presenter's doubling plus 50, (10,
        // 20, 40, 60) becomes (70, 90, 130, 170). Without a view the rectangle is returned
        // untransformed.
        return GetView() != nullptr ? GetView()->GetContentToWindowMatrix().Transform(Rect()) : Rect();
    }
    void DrawSpriteHandles(IGraphicsContext* context, int32_t, const PMMatrix*) override
    {
        InterfacePtr<IGraphicsPort> port(context->QueryGraphicsPort());
        port->GetPort()->setrgbcolor(0, 1, 0);
        // rectfill takes x, y, width and height, whereas PMRect takes left, top, right and bottom,
        // hence 30 by 40 for the same rectangle. The coordinates are content coordinates, not
        // window pixels.
        port->GetPort()->rectfill(10, 20, 30, 40);
    }
    static PMRect Rect() { return PMRect(10, 20, 40, 60); }
};
CREATE_PMINTERFACE(Sprite, 0x7B1201);

class Tool final : public CTool {
public:
    explicit Tool(IPMUnknown* boss) : CTool(boss, 64, true, false) {}
    // The scrolling test selects the tool by this name, so the two strings must stay equal.
    void Init(int32_t, PluginID) override { SetName(PMString("Scroller", PMString::kDontTranslateDuringCall)); }
};
CREATE_PMINTERFACE(Tool, 0x7B1202);

// The host's own scrolling, said.
class Tracker final : public CTracker {
public:
    using CTracker::CTracker;
    void ContinueTracking(const PMPoint& at, bool) override
    {
        Events().push_back("at " + std::to_string(int(at.X())) + "," + std::to_string(int(at.Y())));
    }
    // Delegates the scrolling to CTracker and logs the distance it returns, not the point asked
    // for, so the log shows how far the view moved.
    PMPoint AutoScroll(const PMPoint& where) override
    {
        const PMPoint scrolled = CTracker::AutoScroll(where);
        Events().push_back("scrolled " + std::to_string(int(scrolled.X())) + "," + std::to_string(int(scrolled.Y())));
        return scrolled;
    }
};
CREATE_PMINTERFACE(Tracker, 0x7B1203);

class TrackerRegister final : public CPMUnknown<ITrackerRegister> {
public:
    using CPMUnknown::CPMUnknown;
    // Ties the tracker to the pair of layout widget and tool: a mouse press in the layout view
    // while kToolBoss is the active tool leads to kTrackerBoss.
    void Register(ITrackerFactory* factory) override { factory->InstallTracker(kLayoutWidgetBoss, kToolBoss, kTrackerBoss); }
};
CREATE_PMINTERFACE(TrackerRegister, 0x7B1204);

CREATE_PMINTERFACE(PlainPanelView, 0x7B1205);
CREATE_PMINTERFACE(PlainContentView, 0x7B1206);

// Says each key it is given and takes it.
template <char kWho>
class Keys : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    // Logs the handler's letter and the numeric key code, such as "P 8". Returning true marks the
    // key as handled, so a focused widget that takes a key keeps it from the handler added to the
    // dispatcher.
    bool KeyDown(IEvent* event) override
    {
        Events().push_back(std::string(1, kWho) + " " + std::to_string(static_cast<int>(event->GetVirtualKey())));
        return true;
    }
};
// This class and ToolKeys give the two instantiations plain names to hand to CREATE_PMINTERFACE;
// the letter tells the focused panel widget (P) from the dispatcher's handler (T) in the log.
class PanelKeys final : public Keys<'P'> {
    using Keys<'P'>::Keys;
};
class ToolKeys final : public Keys<'T'> {
    using Keys<'T'>::Keys;
};
CREATE_PMINTERFACE(PanelKeys, 0x7B1207);
CREATE_PMINTERFACE(ToolKeys, 0x7B1208);

// Maps each boss to its interfaces. The implementation numbers must match those given to the
// macros above, since nothing but the number links an interface entry to its class.
const PluginResources& Resources()
{
    auto i = [](uint32_t id) { return ImplementationID(id); };
    static const PluginResources resources{
        kViewsTestPlugin,
        "HostViewsTests",
        {{kSpriteBoss, kInvalidClass, {{IID_ISPRITE, i(0x7B1201)}}, "sprite"},
         {kToolBoss, kInvalidClass, {{IID_ITOOL, i(0x7B1202)}}, "tool"},
         {kTrackerBoss, kInvalidClass, {{IID_ITRACKER, i(0x7B1203)}}, "tracker"},
         {kRegisterBoss, kInvalidClass, {{IID_IK2SERVICEPROVIDER, i(0x7B1200)}, {IID_ITRACKERREGISTER, i(0x7B1204)}}, "reg"},
         {kPanelBoss, kInvalidClass, {{IID_ICONTROLVIEW, i(0x7B1205)}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}}, "panel"},
         {kViewBoss, kInvalidClass, {{IID_ICONTROLVIEW, i(0x7B1206)}, {IID_IEVENTHANDLER, i(0x7B1207)}}, "view"},
         {kKeysBoss, kInvalidClass, {{IID_IEVENTHANDLER, i(0x7B1208)}}, "keys"}},
        {}};
    return resources;
}
// Registers the function rather than the table, so the table need not exist until somebody calls
// it.
PluginResourcesRegistration gResources(&Resources);

const PluginUIResources& UIResources()
{
    // Offers the tool and one panel, with the key-taking view nested inside it; the focus test
    // looks that view up through the panel by kViewWidget.
    static const PluginUIResources resources{
        kViewsTestPlugin, {}, {{kToolBoss}}, {{kPanelWidget, kPanelBoss, kViewWidget, kViewBoss, "Keys"}}, {}};
    return resources;
}
PluginUIResourcesRegistration gUIResources(&UIResources);

// The layout view shows pasteboard (0, 0, 100, 100) at twice the size, 50
// pixels from the window's corner; it scrolls as asked.
class Presenter final : public HostUIPresenter {
public:
    // Global and pasteboard points are the same here, so the mouse positions in the tracker test
    // can be read directly as pasteboard coordinates.
    PMPoint PasteboardToGlobal(const PMPoint& point) const override { return point; }
    PMPoint GlobalToPasteboard(const PMPoint& point) const override { return point; }
    void InvalidateLayout() override {}
    void SetCursor(int32_t) override {}
    void PanelVisibilityChanged(WidgetID) override {}
    uintptr_t GetPanelWindow(WidgetID) const override { return 0; }
    IDialogMgr::Result RunDialog(WidgetID, IControlView*) override { return IDialogMgr::kCancelled; }
    void ToolChanged() override {}
    // Gives back the answer it was handed, so an alert cannot block the run.
    int16_t ModalAlert(const std::string&, const std::vector<std::string>&, int16_t answer) override { return answer; }
    void Quit() override {}
    PMMatrix PasteboardToWindow() const override { return PMMatrix(2, 0, 0, 2, 50, 50); }
    // A 100 by 100 window onto the pasteboard, moved solely by fScroll: after a scroll of (48,
    // -10) it spans 48 to 148 across and -10 to 90 down.
    PMRect VisibleArea() const override { return PMRect(fScroll.X(), fScroll.Y(), fScroll.X() + 100, fScroll.Y() + 100); }
    // Grants the full distance and says so in its return value; AutoScroll's logged result
    // therefore equals the step requested.
    PMPoint ScrollLayout(const PMPoint& delta) override
    {
        fScroll = PMPoint(fScroll.X() + delta.X(), fScroll.Y() + delta.Y());
        return delta;
    }
    void InvalidateWindowRect(const PMRect& rect, bool) override { invalidated.push_back(rect); }

    PMPoint fScroll;
    std::vector<PMRect> invalidated;
};

class HostViewsTest : public HostModuleTest {
protected:
    void SetUp() override
    {
        // Cleared before the base fixture starts, so whatever startup might log stays in the list
        // and is seen by the test.
        Events().clear();
        HostModuleTest::SetUp();
    }
    void TearDown() override
    {
        // Presenters are locals of the test bodies and are gone by now, so the pointer is dropped
        // before the base teardown runs.
        HostUI::SetPresenter(nullptr);
        HostModuleTest::TearDown();
    }
};

TEST_F(HostViewsTest, ASpriteDrawsOverTheViewWhileShownAndMarksNothing)
{
    const UIDRef document = NewDocument();
    Presenter presenter;
    HostUI::SetPresenter(&presenter);
    IDataBase* db = document.GetDataBase();
    // Making the document may have marked it modified; starting from a clean flag lets the check
    // near the end blame the sprite alone.
    db->SetModified(false);
    InterfacePtr<ILayoutControlData> layout(HostUI::GetLayoutView(), IID_ILAYOUTCONTROLDATA);
    // Baseline for the later comparison: sprite work must not raise the layout's own invalidation
    // count.
    const int32_t invalidations = layout->GetInvalidationCount();

    InterfacePtr<IViewPortService> service(GetExecutionContextSession(), IID_IVIEWPORTSERVICE);
    ASSERT_TRUE(service);
    InterfacePtr<IPMUnknown> boss(service->QueryNonMarkingViewPort());
    InterfacePtr<IViewPort> viewPort(boss.get(), IID_IVIEWPORT);
    ASSERT_TRUE(viewPort);
    EXPECT_TRUE(viewPort->IsNonMarking());
    AGMGraphicsContextWith<DVAGMAcquireCoordSys, DVAGMAcquireClip> context(viewPort.get(), HostUI::GetLayoutView());
    EXPECT_EQ(context.GetContentToWindowMatrix(), PMMatrix(2, 0, 0, 2, 50, 50));

    InterfacePtr<ISprite> sprite(CreateObject2<ISprite>(kSpriteBoss, IID_ISPRITE));
    // Reads the sprite port afresh at each call, so the same expression serves before and after a
    // step.
    auto drawn = [] { return HostUI::GetSpritePort().Describe(); };
    // Not created yet: showing draws nothing.
    sprite->Show(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
    EXPECT_EQ(drawn(), "");
    sprite->CreateSprite(&context, nullptr, PMPoint(), false);
    EXPECT_EQ(drawn(), "");
    sprite->Show(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
    EXPECT_NE(drawn().find("rectfill 10 20 30 40"), std::string::npos) << drawn();
    sprite->Erase(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
    EXPECT_EQ(drawn(), "");
    sprite->Show(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
    // The handles are drawn in content coordinates, so the recorded rectfill keeps its numbers
    // even though the page has moved by 48.
    sprite->Scroll(&context, PMPoint(0, 48), kSpriteDrawFlagsDefault, nullptr);
    EXPECT_NE(drawn().find("rectfill 10 20 30 40"), std::string::npos) << "goes with the page";
    // Done while the sprite is still shown, and the sole step here expected to reach the
    // presenter's InvalidateWindowRect.
    sprite->InvalidateBBox();
    sprite->Hide(&context, true, nullptr);
    EXPECT_EQ(drawn(), "");
    sprite->DestroySprite();

    // The sprite's bounds, in window pixels, were redrawn.
    ASSERT_EQ(presenter.invalidated.size(), 1u);
    EXPECT_EQ(presenter.invalidated[0], PMRect(70, 90, 130, 170));
    // The first entry is the creation: the Show called before CreateSprite leaves no note as well
    // as no drawing.
    EXPECT_EQ(HostUI::GetViewNotes(),
              (std::vector<std::string>{"sprite create", "sprite show", "sprite erase", "sprite show",
                                        "sprite scroll 0 48", "sprite invalidate 70 90 130 170",
                                        "invalidate 70 90 130 170", "sprite hide", "sprite destroy"}));
    // Nothing of it reached the document.
    EXPECT_FALSE(db->IsModified());
    EXPECT_EQ(layout->GetInvalidationCount(), invalidations);

    // A sprite released while shown leaves the view.
    sprite->CreateSprite(&context, nullptr, PMPoint(), false);
    sprite->Show(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
    // Drops the reference without Hide or DestroySprite; the redraw that follows must then find
    // nothing left to draw.
    sprite.reset();
    HostUI::RedrawSprites();
    EXPECT_EQ(drawn(), "");
}

TEST_F(HostViewsTest, TheSpreadUnderAPointAndTheOutputOfADrawing)
{
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    ASSERT_TRUE(spreads && spreads->Count() > 0);
    const UIDRef first(db, spreads->GetNth(0));
    InterfacePtr<IGeometry> geometry(first, IID_IGEOMETRY);
    InterfacePtr<IPMUnknown> spreadObject(first, IID_IHIERARCHY);
    // Converts the spread's own box to pasteboard coordinates, the space in which the points below
    // are tested.
    const PMRect bounds = geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(spreadObject.get()));

    IControlView* view = HostUI::GetLayoutView();
    InterfacePtr<ILayoutControlData> layout(view, IID_ILAYOUTCONTROLDATA);
    EXPECT_EQ(layout->GetSpreadRef(), first);
    Utils<IPasteboardUtils> pasteboard;
    ASSERT_TRUE(pasteboard);
    const PMPoint inside((bounds.Left() + bounds.Right()) / 2, (bounds.Top() + bounds.Bottom()) / 2);
    EXPECT_EQ(pasteboard->GetSpreadUnderPoint(view, inside), first);
    // Same height as the centre but 100000 beyond the right edge, so it misses on the horizontal
    // alone and yields the null reference, as a null view does.
    EXPECT_EQ(pasteboard->GetSpreadUnderPoint(view, PMPoint(bounds.Right() + 1e5, inside.Y())), UIDRef::gNull);
    EXPECT_EQ(pasteboard->GetSpreadUnderPoint(nullptr, inside), UIDRef::gNull);

    Utils<IViewPortUtils> viewPorts;
    ASSERT_TRUE(viewPorts);
    struct Case {
        bool printing, pdf;
    };
    // Runs the four combinations to show the two flags are independent: a drawing that is both
    // printing and PDF answers true to both questions.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        GraphicsData graphics(nullptr, c.printing, c.pdf);
        EXPECT_EQ(viewPorts->IsPDFViewPort(&graphics), c.pdf);
        EXPECT_EQ(viewPorts->IsPrintViewPort(&graphics), c.printing);
    }
    EXPECT_FALSE(viewPorts->IsPDFViewPort(nullptr));
}

TEST_F(HostViewsTest, TheSetSpreadCommandShowsAnotherSpreadAndGlobalPointsMapToThePasteboard)
{
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kNewSpreadCmdBoss));
        InterfacePtr<INewSpreadCmdData> data(command, IID_INEWSPREADCMDDATA);
        INewSpreadCmdData::Values values;
        values.document = document;
        values.pageSize = PMPoint(300, 400);
        data->Set(values);
        command->SetItemList(UIDList(document));
        ASSERT_EQ(CmdUtils::ProcessCommand(command.get()), kSuccess);
    }
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    ASSERT_EQ(spreads->Count(), 2);
    const UIDRef first(db, spreads->GetNth(0));
    const UIDRef second(db, spreads->GetNth(1));
    InterfacePtr<ILayoutControlData> layout(HostUI::GetLayoutView(), IID_ILAYOUTCONTROLDATA);
    ASSERT_EQ(layout->GetSpreadRef(), first);

    // Processes the set-spread command for one item and returns its status. The target travels in
    // the item list, while the document and layout view travel in the command data.
    auto show = [&](UID item) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetSpreadCmdBoss));
        InterfacePtr<ILayoutCmdData> data(command, IID_ILAYOUTCMDDATA);
        data->Set(document, layout.get());
        command->SetItemList(UIDList(UIDRef(db, item)));
        return CmdUtils::ProcessCommand(command.get());
    };
    EXPECT_EQ(show(second.GetUID()), kSuccess);
    EXPECT_EQ(layout->GetSpreadRef(), second);
    EXPECT_EQ(HostUI::FrontSpread(), second);
    // A page is no spread: refused, the view stays.
    InterfacePtr<ISpread> spread(second, IID_ISPREAD);
    EXPECT_NE(show(spread->GetNthPageUID(0)), kSuccess);
    // Resets the global error code after the refusal, so a leftover failure cannot affect the next
    // command.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(layout->GetSpreadRef(), second);
    EXPECT_EQ(show(first.GetUID()), kSuccess);
    EXPECT_EQ(layout->GetSpreadRef(), first);

    Presenter presenter;
    HostUI::SetPresenter(&presenter);
    Utils<ILayoutUIUtils> layoutUI;
    // Inverts the presenter's matrix: (150 - 50) / 2 = 50 and (250 - 50) / 2 = 100. The
    // presenter's own GlobalToPasteboard would have returned the point unchanged.
    EXPECT_EQ(layoutUI->GlobalToPasteboard(HostUI::GetLayoutView(), PMPoint(150, 250)), PMPoint(50, 100));
}

TEST_F(HostViewsTest, KeysGoToTheFocusedWidgetFirstUntilTheLayoutViewIsClicked)
{
    NewDocument();
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IEventDispatcher> dispatcher(app.get(), IID_IEVENTDISPATCHER);
    InterfacePtr<IPanelMgr> panels(app.get(), IID_IPANELMGR);
    InterfacePtr<IEventHandler> toolKeys(CreateObject2<IEventHandler>(kKeysBoss, IID_IEVENTHANDLER));
    dispatcher->AddEventHandler(toolKeys.get());

    InterfacePtr<IPanelControlData> children(panels->GetPanelFromWidgetID(kPanelWidget), IID_IPANELCONTROLDATA);
    IControlView* widget = children->FindWidget(kViewWidget, 9999);
    ASSERT_NE(widget, nullptr);
    // The temporary InterfacePtr takes over the queried reference and releases it at the end of
    // the statement.
    EXPECT_EQ(InterfacePtr<IEventHandler>(dispatcher->QueryKeyFocusHandler()).get(), nullptr);
    panels->SetKeyFocus(widget);
    // Kept beyond this check, because the focus is later handed back through this handler instead
    // of the widget.
    InterfacePtr<IEventHandler> focused(dispatcher->QueryKeyFocusHandler());
    EXPECT_EQ(focused.get(), InterfacePtr<IEventHandler>(widget, IID_IEVENTHANDLER).get());
    EXPECT_EQ(HostUI::GetKeyFocusView(), widget);

    for (VirtualKey key : {kVirtualBackspaceKey, kVirtualDeleteKey})
        EXPECT_TRUE(HostUI::KeyDown(0, key));
    // A click in the layout view takes the focus back.
    HostUI::MouseDown(PMPoint(10, 10));
    HostUI::MouseUp(PMPoint(10, 10));
    EXPECT_EQ(HostUI::GetKeyFocusView(), nullptr);
    for (VirtualKey key : {kVirtualBackspaceKey, kVirtualDeleteKey})
        EXPECT_TRUE(HostUI::KeyDown(0, key));
    // Given by handler, and given back.
    dispatcher->SetKeyFocus(focused.get());
    EXPECT_EQ(HostUI::GetKeyFocusView(), widget);
    EXPECT_TRUE(HostUI::KeyDown(0, kVirtualDeleteKey));
    dispatcher->SetKeyFocus(nullptr);
    dispatcher->RemoveEventHandler(toolKeys.get());
    // With the focus cleared and the added handler removed, nobody takes the key, so it reports
    // false and adds no entry to the log.
    EXPECT_FALSE(HostUI::KeyDown(0, kVirtualDeleteKey));

    EXPECT_EQ(Events(), (std::vector<std::string>{"P 8", "P 127", "T 8", "T 127", "P 127"}));
}

TEST_F(HostViewsTest, ATrackerLeavingTheViewScrollsItByAStepTowardTheMouse)
{
    NewDocument();
    Presenter presenter;
    HostUI::SetPresenter(&presenter);
    ASSERT_TRUE(HostUI::SelectToolByName("Scroller"));
    HostUI::MouseDown(PMPoint(50, 50));
    HostUI::MouseDrag(PMPoint(90, 50));   // inside: no scroll
    // The visible area is (0, 0, 100, 100). The mouse is 200 past the right edge, cut to a step of
    // 48, and 10 above the top, which is under a step and used whole. The scroll is logged before
    // the tracking point.
    HostUI::MouseDrag(PMPoint(300, -10)); // right by a step, up by 10
    // The area is now (48, -10, 148, 90): 160 - 148 gives 12 across, and 40 lies within the
    // height, so 0 down.
    HostUI::MouseDrag(PMPoint(160, 40));  // 12 beyond the right edge now at 148
    HostUI::MouseUp(PMPoint(160, 40));
    EXPECT_EQ(Events(), (std::vector<std::string>{"at 90,50", "scrolled 48,-10", "at 300,-10", "scrolled 12,0",
                                                  "at 160,40"}));
    // The two steps added up: 48 + 12 = 60 across and -10 + 0 down.
    EXPECT_EQ(presenter.fScroll, PMPoint(60, -10));

    // Without windows nothing scrolls.
    HostUI::SetPresenter(nullptr);
    EXPECT_EQ(HostUI::ScrollToward(PMPoint(1e6, 1e6)), PMPoint());
}

TEST_F(HostViewsTest, ABarOpenedWhileTheDisplayIsSuppressedIsLoggedButNotShown)
{
    // Static so that the listener lambda can reach it without a capture; the assignment below
    // restarts the count if the test is run again in one process.
    static int changes = 0;
    changes = 0;
    HostProgressSetListener([] { ++changes; });
    std::FILE* line = std::tmpfile();
    HostProgressSetDisplay(line);
    {
        TaskProgressBar shown(PMString("Shown", PMString::kDontTranslateDuringCall), 2);
        {
            SuppressProgressBarDisplay quiet;
            // Declared after the suppressor, so it is destroyed first and still closes under
            // suppression. The bar opened earlier stays displayed throughout.
            RangeProgressBar hidden(PMString("Hidden", PMString::kDontTranslateDuringCall), 0, 3);
            hidden.SetPosition(2);
            EXPECT_FALSE(hidden.IsDisplayed());
            EXPECT_TRUE(shown.IsDisplayed());
        }
        shown.DoTask(PMString("step", PMString::kDontTranslateDuringCall));
    }
    // The display is detached before the file is read and closed, so the host is not left holding
    // a closed stream.
    HostProgressSetDisplay(nullptr);
    HostProgressSetListener(nullptr);
    // Open, open, move, close, task, close: each heard.
    EXPECT_EQ(changes, 6);
    // Returns to the start, as the stream was last written at its end and is read from here on.
    std::rewind(line);
    std::string shownText;
    // An int, because EOF must stay distinct from any character value.
    for (int c; (c = std::fgetc(line)) != EOF;)
        shownText += static_cast<char>(c);
    std::fclose(line);
    EXPECT_NE(shownText.find("Shown"), std::string::npos) << shownText;
    EXPECT_EQ(shownText.find("Hidden"), std::string::npos) << shownText;
    const auto log = HostProgressLog();
    // Suppression affects the display but not the log: the hidden bar's move is still recorded.
    EXPECT_NE(std::find(log.begin(), log.end(), "RangeProgressBar SetPosition 2"), log.end());
}

}  // namespace
