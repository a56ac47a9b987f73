// A plug-in for the shell's tests: it says on the standard output when the
// host loads it, starts its service, runs its idle task, shuts the service
// down and unloads it; its script provider answers the application's 'Tsth'
// (a number it keeps, 7 at first) and 'Tstl' (a list of a number, a text, a
// list and three bytes) and a document's 'Tstd' (its name).
//
// For the windowed shell it has a menu ("Test": an action it runs, one it
// disables, one it checks, one that gives its panel's view the keyboard
// focus, two that open and close a progress bar, one that runs a modal loop
// of its own serving the host and one that ends it), a draw-event handler that
// lists the events of each spread drawn, a tool whose tracker says where the
// mouse goes, drags a green sprite, asks for the crosshair cursor and
// scrolls the view (and which handles Backspace while it is active), a
// panel whose view takes keys and can be dragged onto a page item, and a
// dialog.

#include "CPMUnknown.h"
#include "HostGraphicsPort.h"
#include "IActionComponent.h"
#include "IClipboard.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IDragDrop.h"
#include "IDrwEvtHandler.h"
#include "HostProgress.h"
#include "ISprite.h"
#include "ITool.h"
#include "IIdleTask.h"
#include "ILayout.h"
#include "IDocument.h"
#include "IK2ServiceRegistry.h"
#include "IRunLoop.h"
#include "IScriptProvider.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PlugIn.h"
#include "PluginUIResources.h"
#include "TestServiceProvider.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// These numbers are repeated as bare literals further down, in the CREATE_PMINTERFACE lines and in
// the impl() calls of Resources(). The compiler does not tie them together, so a changed id has to
// be changed in each place: kServiceImpl, for one, must stay equal to the 0x7D0200 given for
// TestPluginService.
constexpr PluginID kTestPlugin{0x7D0000};
constexpr ClassID kTestServiceBoss{0x7D0100};
constexpr PMIID IID_ITESTPLUGINIDLE{0x7D0001};
constexpr ImplementationID kServiceImpl{0x7D0200};
constexpr ImplementationID kIdleImpl{0x7D0201};
constexpr ClassID kTestScriptBoss{0x7D0101};
constexpr ImplementationID kScriptImpl{0x7D0202};

// Flushes after each line, because standard output into a pipe or file is buffered in blocks. A
// test that waits for one line before it sends the next input would otherwise wait on text still
// held here. The window tests compare whole lines, so the prefix is part of what they match.
void Say(const char* what)
{
    std::printf("test plug-in: %s\n", what);
    std::fflush(stdout);
}

// Startup and Shutdown query the same idle task from the session, where Resources() adds it under
// IID_ITESTPLUGINIDLE. Each prints its line even when the task is not found, so the line alone
// does not prove that a task was installed.
class TestPluginService final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override
    {
        Say("startup");
        InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_ITESTPLUGINIDLE);
        if (task)
            task->InstallTask(0);
    }
    void Shutdown() override
    {
        // The task is taken out before "shutdown" is printed, undoing the InstallTask of Startup.
        InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_ITESTPLUGINIDLE);
        if (task)
            task->UninstallTask();
        Say("shutdown");
    }
};
CREATE_PMINTERFACE(TestPluginService, 0x7D0200);

class TestPluginIdleTask final : public CIdleTask {
public:
    using CIdleTask::CIdleTask;
    uint32_t RunTask(uint32_t, IdleTimer*) override
    {
        Say("idle");
        return kNextIdle;
    }
};
CREATE_PMINTERFACE(TestPluginIdleTask, 0x7D0201);

class TestScriptProvider final : public CScriptProvider {
public:
    using CScriptProvider::CScriptProvider;
    void GetScriptElements(std::vector<ScriptElement>& elements) const override
    {
        elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Tsth")});
        elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Tstl")});
        elements.push_back({ScriptObjectKind::kDocument, MakeScriptID("Tstd")});
    }
    // The two read-only properties are tested first, and whatever is left is handled as 'Tsth'. A
    // new element in GetScriptElements therefore needs its own branch above the last part, or it
    // would read and write the number.
    ErrorCode AccessProperty(ScriptRequest& request) override
    {
        // Static, so the value is shared by all instances of the provider and outlives each
        // request: after a set to 12, the next get answers 12 instead of 7.
        static int32_t number = 7;
        if (request.GetProperty() == MakeScriptID("Tstd")) {
            InterfacePtr<IDocument> document(request.GetTarget().object, IID_IDOCUMENT);
            // Covers both a target that is no document and an attempt to set the name; either
            // fails before the document is used.
            if (!document || !request.IsGet())
                return kFailure;
            request.SetReturnData(ScriptData::Text(document->GetName()));
            return kSuccess;
        }
        if (request.GetProperty() == MakeScriptID("Tstl")) {
            if (!request.IsGet())
                return kFailure;
            request.SetReturnData(ScriptData::List(
                {ScriptData::Int32(1), ScriptData::Text(PMString("two", PMString::kDontTranslateDuringCall)),
                 ScriptData::List({ScriptData::Boolean(true)}), ScriptData::Stream({1, 2, 3})}));
            return kSuccess;
        }
        if (request.IsGet()) {
            request.SetReturnData(ScriptData::Int32(number));
            return kSuccess;
        }
        // GetInt32 writes straight into the static, so a successful set needs no further
        // assignment. A value it cannot read as a number gives the error text and kFailure.
        if (!request.GetValue().GetInt32(number)) {
            request.SetErrorString(PMString("Tsth takes a number", PMString::kDontTranslateDuringCall));
            return kFailure;
        }
        return kSuccess;
    }
};
CREATE_PMINTERFACE(TestScriptProvider, 0x7D0202);

// ---- Windows ----

constexpr ClassID kTestActionBoss{0x7D0102};
constexpr ClassID kTestDrawBoss{0x7D0103};
constexpr ClassID kTestToolBoss{0x7D0104};
constexpr ClassID kTestTrackerBoss{0x7D0105};
constexpr ClassID kTestTrackerRegisterBoss{0x7D0106};
constexpr ClassID kTestPanelBoss{0x7D0107};
constexpr ClassID kTestViewBoss{0x7D0108};
constexpr ClassID kTestScrapBoss{0x7D0109};
constexpr ClassID kTestDropBoss{0x7D010A};
constexpr ClassID kTestDialogBoss{0x7D010B};
constexpr ActionID kTestAction{0x7D0300};
constexpr ActionID kTestDisabledAction{0x7D0301};
constexpr ActionID kTestToggleAction{0x7D0302};
constexpr ActionID kTestDialogAction{0x7D0303};
constexpr ActionID kTestFocusAction{0x7D0304};
constexpr ActionID kTestProgressAction{0x7D0305};
constexpr ActionID kTestProgressDoneAction{0x7D0306};
constexpr ActionID kTestServeLoopAction{0x7D0307};
constexpr ActionID kTestEndServeLoopAction{0x7D0308};
constexpr PMFlavor kTestFlavor = 0x54737446;  // 'TstF'
constexpr WidgetID kTestPanelWidget{0x7D0400};
constexpr WidgetID kTestViewWidget{0x7D0401};
constexpr WidgetID kTestDialogWidget{0x7D0402};
constexpr WidgetID kTestDialogViewWidget{0x7D0403};

// Rounds to the nearest whole number, halves away from zero, so that tests can compare exact text:
// (149.6, 155.2) becomes "150 155".
std::string Point(const PMPoint& point)
{
    return std::to_string(std::lround(point.X())) + " " + std::to_string(std::lround(point.Y()));
}

void Say(const std::string& what) { Say(what.c_str()); }

// The state is static, so it does not depend on which instance the host calls: a toggle made in
// DoAction shows in the next UpdateActionStates. DoAction can also be entered again while it is
// still running, since the serve loop and the modal dialog both let the host work from inside it.
class TestActionComponent final : public CActionComponent {
public:
    using CActionComponent::CActionComponent;
    // Goes by the ids in the list and not by position. Only the disabled and the toggle action get
    // a state here; the others keep the one the list came with.
    void UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown*) override
    {
        for (int32_t i = 0; i < list->Length(); ++i) {
            if (list->GetNthAction(i) == kTestDisabledAction)
                list->SetNthActionState(i, kDisabled_Unselected);
            if (list->GetNthAction(i) == kTestToggleAction)
                list->SetNthActionState(i, fToggled ? kEnabledAction | kSelectedAction : kEnabledAction);
        }
    }
    // Each action does its work first, then falls through to the common line with its id at the
    // end. For an action that blocks, that line comes last: the dialog prints "dialog ended with
    // OK" and then "action 0x7D0303".
    void DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) override
    {
        if (action == kTestToggleAction)
            fToggled = !fToggled;
        if (action == kTestFocusAction) {
            // The panel's view, found as a plug-in finds a widget of its
            // panel, takes the keys.
            InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
            InterfacePtr<IPanelMgr> panels(app.get(), IID_IPANELMGR);
            InterfacePtr<IPanelControlData> children(panels->GetPanelFromWidgetID(kTestPanelWidget),
                                                     IID_IPANELCONTROLDATA);
            IControlView* view = children ? children->FindWidget(kTestViewWidget, 9999) : nullptr;
            // With the panel or its view not found, the keyboard focus stays where it was.
            if (view != nullptr)
                panels->SetKeyFocus(view);
        }
        // The test for an open bar makes a second pick harmless: the first bar stays and only the
        // action line is printed. The bar is kept in a static pointer because it has to stay open
        // after DoAction returns, until Progress Done resets it.
        if (action == kTestProgressAction && !fProgress) {
            fProgress = std::make_unique<RangeProgressBar>(PMString("Test progress", PMString::kDontTranslateDuringCall),
                                                           0, 4);
            fProgress->SetPosition(1);
        }
        if (action == kTestProgressDoneAction)
            fProgress.reset();
        // Reached from inside the loop below: ServeHost runs the pick, which enters DoAction a
        // second time and sets the flag. The inner call prints "action 0x7D0308", then the outer
        // one prints "serve loop returned" and "action 0x7D0307".
        if (action == kTestEndServeLoopAction)
            fServeLoopEnds = true;
        if (action == kTestServeLoopAction) {
            // A modal loop of the plug-in's own: it serves the host on each
            // pass until the loop's end is picked.
            InterfacePtr<IRunLoop> loop(GetExecutionContextSession(), IID_IRUNLOOP);
            // Cleared before the loop starts, since End Serve Loop may have been picked with no
            // loop running; a flag left set would end this loop before its first pass.
            fServeLoopEnds = false;
            // The flag is read after each ServeHost, so the loop makes no further pass once its
            // end was picked, even if more input is waiting. Without a run loop on the session it
            // is skipped and "serve loop returned" follows at once.
            while (loop && !fServeLoopEnds)
                loop->ServeHost();
            Say("serve loop returned");
        }
        if (action == kTestDialogAction) {
            InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
            InterfacePtr<IDialogMgr> dialogs(app.get(), IID_IDIALOGMGR);
            // RunModalDialog returns only when the dialog has closed, so what TestDialogController
            // prints comes before this line.
            Say(std::string("dialog ended ") + (dialogs->RunModalDialog(kTestDialogWidget) == IDialogMgr::kOK
                                                    ? "with OK"
                                                    : "cancelled"));
        }
        char text[64];
        std::snprintf(text, sizeof text, "action 0x%X", action.Get());
        Say(text);
    }

private:
    static inline bool fToggled = false;
    static inline std::unique_ptr<RangeProgressBar> fProgress;
    static inline bool fServeLoopEnds = false;
};
CREATE_PMINTERFACE(TestActionComponent, 0x7D0203);

// Each provider announces one service and shares a boss in Resources() with the interface that
// does the work: 0x7D0204 sits beside the draw handler 0x7D0208, 0x7D0205 beside the tracker
// register 0x7D020C.
TEST_SERVICE_PROVIDER(TestDrawProvider, 0x7D0204, kDrawEventService.Get());
TEST_SERVICE_PROVIDER(TestTrackerRegisterProvider, 0x7D0205, kTrackerRegisterService.Get());
TEST_SERVICE_PROVIDER(TestScrapProvider, 0x7D0206, kDataExchangeHandlerService.Get());
TEST_SERVICE_PROVIDER(TestDropProvider, 0x7D0207, kDragDropTargetFlavorHelperService.Get());

// Lists the events of each spread drawn, on one line at its end; draws a
// thin red frame inside each page at its end.
class TestDrawHandler final : public CPMUnknown<IDrwEvtHandler> {
public:
    using CPMUnknown::CPMUnknown;
    void Register(IDrwEvtDispatcher* dispatcher) override
    {
        // The range holds 24 ids; leaving out 0x2913 to 0x2915 registers 21 of them. The window
        // test's pattern lists the events by number, so an id added or dropped here changes what
        // it must expect.
        for (uint32_t id = 0x2904; id <= 0x291B; ++id)
            if (id < 0x2913 || id > 0x2915)
                dispatcher->RegisterHandler(ClassID(id), this, 1);
    }
    void UnRegister(IDrwEvtDispatcher* dispatcher) override
    {
        for (uint32_t id = 0x2904; id <= 0x291B; ++id)
            dispatcher->UnRegisterHandler(ClassID(id), this);
    }
    // Collects the ids in fEvents from call to call and prints them when the spread ends. It
    // answers false to each event, so it claims none of them and only watches, apart from the
    // frame it draws on a page.
    bool HandleDrawEvent(ClassID eventId, void* eventData) override
    {
        char id[16];
        // Writes a leading space and capital hex digits without "0x", so the finished line reads
        // "draw events: 2904 2905" and so on. The window test cuts off the first 26 characters,
        // which are the prefix and "draw events:", and matches the rest.
        std::snprintf(id, sizeof id, " %X", eventId.Get());
        fEvents += id;
        auto* data = static_cast<DrawEventData*>(eventData);
        if (eventId == kEndPageMessage && data->gd != nullptr && data->gd->GetGraphicsPort() != nullptr) {
            InterfacePtr<IGeometry> geometry(data->changedBy, IID_IGEOMETRY);
            if (geometry) {
                // The box is taken in the spread's coordinates, and the frame is inset by 4 on
                // each side, hence 8 off the width and height: a 600 by 800 page at 0, 0 gets a
                // 592 by 792 frame at 4, 4.
                const PMRect b = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(data->changedBy));
                HostGraphicsPort* port = data->gd->GetGraphicsPort();
                // Saved and restored around the frame, so that the red colour and line width do
                // not carry over to what is drawn next on the same port.
                port->gsave();
                port->setrgbcolor(1, 0, 0);
                port->setlinewidth(1);
                port->rectstroke(b.Left() + 4, b.Top() + 4, b.Width() - 8, b.Height() - 8);
                port->grestore();
            }
        }
        if (eventId == kEndSpreadMessage) {
            Say("draw events:" + fEvents);
            // Without this, the next spread's line would begin with the events of this one.
            fEvents.clear();
        }
        return false;
    }

private:
    std::string fEvents;
};
CREATE_PMINTERFACE(TestDrawHandler, 0x7D0208);

// While the test tool is active, Backspace is its.
class TestKeyHandler final : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    bool KeyDown(IEvent* event) override
    {
        // Other keys are answered with false and stay unhandled. TestTool adds this handler on
        // Select and removes it on Deselect, so it sees no keys while another tool is active.
        if (event->GetVirtualKey() != kVirtualBackspaceKey)
            return false;
        Say("key backspace");
        return true;
    }
};
CREATE_PMINTERFACE(TestKeyHandler, 0x7D0209);

class TestTool final : public CTool {
public:
    explicit TestTool(IPMUnknown* boss) : CTool(boss, 64, true, false) {}
    void Init(int32_t number, PluginID plugin) override
    {
        SetName(PMString("Test tool", PMString::kDontTranslateDuringCall));
        InitWidget(WidgetID(0x7D0410), number, plugin, PMRect(0, 0, 30, 24));
    }
    void Select() override
    {
        CTool::Select();
        Handle(true);
        Say("tool selected");
    }
    void Deselect() override
    {
        CTool::Deselect();
        Handle(false);
        Say("tool deselected");
    }

private:
    // Adds or removes the boss's key handler.
    void Handle(bool add)
    {
        // The key handler is queried from the tool's own boss, where Resources() puts
        // TestKeyHandler beside TestTool. Adding and removing go through the same query, so
        // Deselect removes what Select added. If the dispatcher or handler is missing, nothing
        // happens.
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IEventDispatcher> dispatcher(app.get(), IID_IEVENTDISPATCHER);
        InterfacePtr<IEventHandler> handler(this, IID_IEVENTHANDLER);
        if (dispatcher && handler && add)
            dispatcher->AddEventHandler(handler.get());
        else if (dispatcher && handler)
            dispatcher->RemoveEventHandler(handler.get());
    }
};
CREATE_PMINTERFACE(TestTool, 0x7D020A);

// The rectangle the tracker drags (pasteboard), which its sprite draws.
PMRect gDragged;

// Has no shape of its own: it draws gDragged, which TestTracker sets on each move. Whoever changes
// the rectangle must erase the sprite before and show it after.
class TestSprite final : public CSprite {
public:
    using CSprite::CSprite;
    PMRect GetShapeBounds() const override
    {
        // gDragged is in pasteboard coordinates, so with a view the bounds are carried over into
        // its window. They therefore change when the view scrolls, even if the rectangle does not.
        return GetView() != nullptr ? GetView()->GetContentToWindowMatrix().Transform(gDragged) : gDragged;
    }
    void DrawSpriteHandles(IGraphicsContext* context, int32_t flags, const PMMatrix* matrix) override
    {
        CSprite::DrawSpriteHandles(context, flags, matrix);
        InterfacePtr<IGraphicsPort> port(context->QueryGraphicsPort());
        if (!port)
            return;
        // A green of 0.8 is 204 in eight bits, the colour (0, 204, 0) that the window test counts
        // in its screenshots.
        port->GetPort()->setrgbcolor(0, 0.8, 0);
        port->GetPort()->rectfill(gDragged.Left(), gDragged.Top(), gDragged.Width(), gDragged.Height());
    }
};
CREATE_PMINTERFACE(TestSprite, 0x7D0215);

// BeginTracking creates the sprite, ContinueTracking redraws it, and both EndTracking and
// AbortTracking remove it through EraseSprite. All of them reach it through OnSprite, which makes
// a fresh drawing context for each call, so none is held between mouse events.
class TestTracker final : public CTracker {
public:
    using CTracker::CTracker;
    bool BeginTracking(IEvent* event) override
    {
        Say("track begin " + Point(fStartPoint) + (event->ShiftKeyDown() ? " shift" : ""));
        NotifyBeginTracking(fStartPoint, 0);
        // Only creates the sprite; the first real move shows it. A click without a move prints its
        // begin and end and leaves nothing green on the page.
        OnSprite([](ISprite& sprite, IGraphicsContext& context) {
            sprite.CreateSprite(&context, nullptr, PMPoint(), false);
        });
        return true;
    }
    void ContinueTracking(const PMPoint& current, bool moved) override
    {
        // Calls without a movement are passed over, so the output has one line for each step: a
        // drag from 100 120 to 300 260 in 4 steps gives 150 155, 200 190, 250 225 and 300 260.
        if (!moved)
            return;
        Say("track continue " + Point(current));
        OnSprite([&](ISprite& sprite, IGraphicsContext& context) {
            // Erased while gDragged still holds the old rectangle, because the sprite takes its
            // bounds from it. With the new rectangle set first, the erase would work on the wrong
            // area and could leave old green behind.
            sprite.Erase(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
            // Sorts the two corners, so a drag up or to the left still has a positive size: from
            // (300, 260) to (100, 120) gives left 100, top 120, right 300, bottom 260.
            gDragged = PMRect(std::min(fStartPoint.X(), current.X()), std::min(fStartPoint.Y(), current.Y()),
                              std::max(fStartPoint.X(), current.X()), std::max(fStartPoint.Y(), current.Y()));
            sprite.Show(&context, PMPoint(), kSpriteDrawFlagsDefault, nullptr);
        });
        ChangeModalCursor(CursorSpec{GetAlternateCursorState() != 0 ? 5309 : 309});
    }
    bool EndTracking(IEvent*) override
    {
        Say("track end " + Point(fLastMousePoint));
        EraseSprite();
        return true;
    }
    void AbortTracking(IEvent* event) override
    {
        CTracker::AbortTracking(event);
        EraseSprite();
        Say("track aborted");
    }
    // The base class does the scrolling and answers the distance, such as 48 0, which is passed on
    // to the sprite and returned unchanged. gDragged stays as it is, being in pasteboard
    // coordinates.
    PMPoint AutoScroll(const PMPoint& where) override
    {
        const PMPoint scrolled = CTracker::AutoScroll(where);
        OnSprite([&](ISprite& sprite, IGraphicsContext& context) {
            // The sprite's bounds depend on the view's content-to-window matrix, so a box worked
            // out before the scroll no longer holds.
            sprite.InvalidateBBox();
            sprite.Scroll(&context, scrolled, kSpriteDrawFlagsDefault, nullptr);
        });
        Say("autoscroll " + Point(scrolled));
        return scrolled;
    }

private:
    // Runs on the sprite with a context that does not mark the document.
    template <class F>
    void OnSprite(F&& step)
    {
        // A missing service leaves the pointers after it null, and the check below then skips the
        // step altogether. The steps can thus take plain references, but callers are not told when
        // nothing was drawn.
        InterfacePtr<IViewPortService> service(GetExecutionContextSession(), IID_IVIEWPORTSERVICE);
        InterfacePtr<IPMUnknown> boss(service ? service->QueryNonMarkingViewPort() : nullptr);
        InterfacePtr<IViewPort> viewPort(boss.get(), IID_IVIEWPORT);
        InterfacePtr<ISprite> sprite(this, IID_ISPRITE);
        if (!viewPort || !sprite)
            return;
        // Takes on the view's coordinates and clip for the length of this call. The context ends
        // with the function, so a step must not keep a pointer to it.
        AGMGraphicsContextWith<DVAGMAcquireCoordSys, DVAGMAcquireClip> context(viewPort.get(), GetControlView());
        step(*sprite, context);
    }
    void EraseSprite()
    {
        OnSprite([](ISprite& sprite, IGraphicsContext& context) {
            // Hidden first, while the sprite still exists to clear its pixels; destroying it alone
            // is not relied on to clean the screen. The cursor then goes back to 0, which the
            // shell reports as the arrow.
            sprite.Hide(&context, true, nullptr);
            sprite.DestroySprite();
        });
        ChangeModalCursor(CursorSpec{0});
    }
};
CREATE_PMINTERFACE(TestTracker, 0x7D020B);

class TestTrackerRegister final : public CPMUnknown<ITrackerRegister> {
public:
    using CPMUnknown::CPMUnknown;
    void Register(ITrackerFactory* factory) override
    {
        // Ties three bosses together: a mouse press in the layout widget while the test tool is
        // active is tracked by kTestTrackerBoss.
        factory->InstallTracker(kLayoutWidgetBoss, kTestToolBoss, kTestTrackerBoss);
    }
};
CREATE_PMINTERFACE(TestTrackerRegister, 0x7D020C);

class TestPanelView final : public PalettePanelView {
public:
    using PalettePanelView::PalettePanelView;
};
CREATE_PMINTERFACE(TestPanelView, 0x7D020D);

// A view that says what it is, on a yellow ground.
class TestContentView final : public DVControlView {
public:
    using DVControlView::DVControlView;
    PMPoint ConstrainDimensions(const PMPoint& size) const override
    {
        // Each side is held to its own minimum: 100 by 200 becomes 120 by 200, and larger sizes
        // pass unchanged.
        return PMPoint(std::max(size.X(), 120.0), std::max(size.Y(), 80.0));
    }
    void Draw(HostGraphicsPort* port) override
    {
        const PMRect frame = GetFrame();
        // In eight bits this is (255, 242, 153), the yellow that the window test counts to tell
        // that the panel was drawn. The two must change together.
        port->setrgbcolor(1, 0.95, 0.6);
        port->rectfill(0, 0, frame.Width(), frame.Height());
        port->setrgbcolor(0.2, 0.2, 0.2);
        port->setlinewidth(2);
        port->rectstroke(10, 10, frame.Width() - 20, frame.Height() - 20);
    }
    // Floating or docking the panel moves the view from one window to another, which shows as
    // "view without a window" followed by "view in a window".
    void WindowChanged() override { Say(GetSysWindow() != 0 ? "view in a window" : "view without a window"); }
};
CREATE_PMINTERFACE(TestContentView, 0x7D020E);

// The view's keys while it has the keyboard focus.
class TestViewKeys final : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    // Takes every key, so none is left over for the layout while this view has the focus. The key
    // is printed as its number: Shift and Backspace give "panel key 8 shift".
    bool KeyDown(IEvent* event) override
    {
        Say("panel key " + std::to_string(static_cast<int>(event->GetVirtualKey())) +
            (event->ShiftKeyDown() ? " shift" : ""));
        return true;
    }
};
CREATE_PMINTERFACE(TestViewKeys, 0x7D0214);

class TestDragSource final : public CDragDropSource {
public:
    using CDragDropSource::CDragDropSource;
    bool WillDrag(IEvent*) const override { return true; }
    bool DoAddDragContent(IDragDropController* controller) override
    {
        // The handler is looked up by flavour, which finds a handler such as TestScrapHandler.
        // Without one the answer is false and no content is added, so the drag has nothing to
        // offer.
        InterfacePtr<IDataExchangeHandler> handler(controller->QueryHandler(kTestFlavor));
        if (!handler)
            return false;
        controller->SetSourceHandler(handler.get());
        controller->AddItemFlavor(controller->AddDragItem(1), kTestFlavor);
        return true;
    }
};
CREATE_PMINTERFACE(TestDragSource, 0x7D020F);

class TestScrapHandler final : public CPMUnknown<IDataExchangeHandler> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFlavor() const override { return kTestFlavor; }
    void Clear() override {}
};
CREATE_PMINTERFACE(TestScrapHandler, 0x7D0210);

class TestDropHelper final : public CDragDropTargetFlavorHelper {
public:
    using CDragDropTargetFlavorHelper::CDragDropTargetFlavorHelper;
    DragDropTargetResponse DetermineFlavorResponse(IPMUnknown*, const DataObjectIterator* iterator, IPMUnknown*,
                                                   IDragDropController*) override
    {
        // The flavour must be present in all the dragged objects; a mixed drag or a missing
        // iterator is turned down.
        if (iterator == nullptr || !iterator->FlavorExistsWithPriorityInAllObjects(kTestFlavor).exists)
            return kWontAcceptTargetResponse;
        return {iterator->FlavorExistsWithPriorityInAllObjects(kTestFlavor), 1, 0, 0, 0};
    }
    ErrorCode ProcessDragDropCommand(IPMUnknown* target, IDragDropController* controller, int32_t action) override
    {
        // The order matters: for an action other than a drop the first test already fails, and
        // InternalizeDrag is not called.
        if (action != kDragDropActionDrop || controller->InternalizeDrag(kTestFlavor) != kSuccess)
            return kFailure;
        Say("dropped on item " + std::to_string(GetUIDRef(target).GetUID().Get()));
        return kSuccess;
    }
};
CREATE_PMINTERFACE(TestDropHelper, 0x7D0211);

// Prints the stages of the dialog so that tests can check their order; after OK they expect
// "dialog applied", "dialog closing" and then "dialog ended with OK" from DoAction.
class TestDialogController final : public CDialogController {
public:
    using CDialogController::CDialogController;
    void InitializeDialogFields() override { Say("dialog fields set"); }
    void ApplyDialogFields() override { Say("dialog applied"); }
    void ClosingDialog() override { Say("dialog closing"); }
};
CREATE_PMINTERFACE(TestDialogController, 0x7D0212);

class TestDialogView final : public DVControlView {
public:
    using DVControlView::DVControlView;
};
CREATE_PMINTERFACE(TestDialogView, 0x7D0213);

const PluginResources& Resources()
{
    auto impl = [](uint32_t id) { return ImplementationID(id); };
    // Built once, on the first call, and kept, so the reference stays valid. Each boss row pairs
    // interface ids with implementation numbers that must match a CREATE_PMINTERFACE above. The
    // last row makes no new boss but adds the idle task to the existing session boss.
    static const PluginResources resources{
        kTestPlugin,
        "HostTestPlugin",
        {{kTestServiceBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kServiceImpl}},
          "kTestServiceBoss"},
         {kTestScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, kScriptImpl}}, "kTestScriptBoss"},
         {kTestActionBoss, kInvalidClass, {{IID_IACTIONCOMPONENT, impl(0x7D0203)}}, "kTestActionBoss"},
         {kTestDrawBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, impl(0x7D0204)}, {IID_IDRWEVTHANDLER, impl(0x7D0208)}},
          "kTestDrawBoss"},
         {kTestToolBoss,
          kInvalidClass,
          {{IID_ITOOL, impl(0x7D020A)}, {IID_IEVENTHANDLER, impl(0x7D0209)}},
          "kTestToolBoss"},
         {kTestTrackerBoss,
          kInvalidClass,
          {{IID_ITRACKER, impl(0x7D020B)}, {IID_ISPRITE, impl(0x7D0215)}},
          "kTestTrackerBoss"},
         {kTestTrackerRegisterBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, impl(0x7D0205)}, {IID_ITRACKERREGISTER, impl(0x7D020C)}},
          "kTestTrackerRegisterBoss"},
         {kTestPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, impl(0x7D020D)}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kTestPanelBoss"},
         {kTestViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, impl(0x7D020E)},
           {IID_IDRAGDROPSOURCE, impl(0x7D020F)},
           {IID_IEVENTHANDLER, impl(0x7D0214)}},
          "kTestViewBoss"},
         {kTestScrapBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, impl(0x7D0206)}, {IID_IDATAEXCHANGEHANDLER, impl(0x7D0210)}},
          "kTestScrapBoss"},
         {kTestDropBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, impl(0x7D0207)}, {IID_IDRAGDROPTARGETFLAVORHELPER, impl(0x7D0211)}},
          "kTestDropBoss"},
         {kTestDialogBoss,
          kInvalidClass,
          {{IID_IDIALOGCONTROLLER, impl(0x7D0212)},
           {IID_ICONTROLVIEW, impl(0x7D0213)},
           {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kTestDialogBoss"}},
        {{kSessionBoss, {{IID_ITESTPLUGINIDLE, kIdleImpl}}}}};
    return resources;
}

const PluginUIResources& UIResources()
{
    // All nine actions go to the one action component, which tells them apart by id. The window
    // tests pick items by these names, so renaming one breaks its input line. The dialog's content
    // reuses kTestViewBoss, so the lines of TestContentView can come from the dialog as well as
    // from the panel.
    static const PluginUIResources resources{
        kTestPlugin,
        {{kTestAction, kTestActionBoss, "Test Action", "Main:&Test", 1},
         {kTestDisabledAction, kTestActionBoss, "Disabled Action", "Main:&Test", 2},
         {kTestToggleAction, kTestActionBoss, "Toggle", "Main:&Test", 3},
         {kTestDialogAction, kTestActionBoss, "Test Dialog...", "Main:&Test", 4},
         {kTestFocusAction, kTestActionBoss, "Focus Panel", "Main:&Test", 5},
         {kTestProgressAction, kTestActionBoss, "Progress", "Main:&Test", 6},
         {kTestProgressDoneAction, kTestActionBoss, "Progress Done", "Main:&Test", 7},
         {kTestServeLoopAction, kTestActionBoss, "Serve Loop", "Main:&Test", 8},
         {kTestEndServeLoopAction, kTestActionBoss, "End Serve Loop", "Main:&Test", 9}},
        {{kTestToolBoss}},
        {{kTestPanelWidget, kTestPanelBoss, kTestViewWidget, kTestViewBoss, "Test panel", 220, 140}},
        {{kTestDialogWidget, kTestDialogBoss, kTestDialogViewWidget, kTestViewBoss, "Test dialog", 240, 120}}};
    return resources;
}
// Both objects are constructed when the library is loaded, before GetPlugIn can be called. They
// are given the functions and not the tables.
PluginUIResourcesRegistration gUIResources(&UIResources);
PluginResourcesRegistration gResources(&Resources);

class TestPlugin final : public PlugIn {
public:
    bool Load(IPMUnknown* host) override
    {
        // The host hands the session, on which the plug-in list answers.
        InterfacePtr<IPlugInList> list(host, IID_IPLUGINLIST);
        std::string path;
        // Plain "load" is printed only if the list exists and finds a file for this plug-in's own
        // id. Loading succeeds in either case, so a test has to look at the line to see the
        // difference.
        Say(list && list->GetPluginFile(GetPluginID(), path) == 1 ? "load" : "load without plug-in list");
        return true;
    }
    bool Unload() override
    {
        Say("unload");
        return true;
    }
};
TestPlugin gPlugin;

}  // namespace

// The C linkage and default visibility let the function be found by its plain name in the shared
// library. The object it returns is static and belongs to the library: the caller must not delete
// it or use it after the library is closed.
extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &gPlugin; }
