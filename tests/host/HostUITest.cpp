// The host's user interface without windows: draw events by priority, menu
// states through action components, filters and suppressed UI, command
// interceptors, and a tool's tracker driven by the mouse with Escape
// breaking a track off.

#include "CPMUnknown.h"
#include "HostGraphicsPort.h"
#include "HostLayoutEdit.h"
#include "HostModuleFixture.h"
#include "HostSession.h"
#include "HostUI.h"
#include "HostUtils.h"
#include "IActionComponent.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IDrwEvtHandler.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ILayoutAction.h"
#include "ISession.h"
#include "ITool.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PluginUIResources.h"
#include "TestServiceProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Numbers of the test's own objects, grouped by their last four digits: boss classes from 0100,
// implementations from 0200, actions from 0300 and widgets from 0400. Resources and UIResources
// below tie them together, and the expected logs show the actions' numbers in hex.
constexpr PluginID kUITestPlugin{0x7B0000};
constexpr ClassID kLowDrawBoss{0x7B0100};
constexpr ClassID kHighDrawBoss{0x7B0101};
constexpr ClassID kComponentA{0x7B0102};
constexpr ClassID kComponentB{0x7B0103};
constexpr ClassID kFilterBoss{0x7B0104};
constexpr ClassID kSuppressBoss{0x7B0105};
constexpr ClassID kInterceptBoss{0x7B0106};
constexpr ClassID kToolBoss{0x7B0107};
constexpr ClassID kTrackerBoss{0x7B0108};
constexpr ClassID kRegisterBoss{0x7B0109};
constexpr ClassID kKeyBoss{0x7B010A};
constexpr ClassID kCommandBoss{0x7B010B};

constexpr ActionID kPlain{0x7B0300};
constexpr ActionID kRedirected{0x7B0301};
constexpr ActionID kSuppressed{0x7B0302};
constexpr ActionID kInHiddenMenu{0x7B0303};
constexpr ActionID kCustomEnabled{0x7B0304};
constexpr ActionID kCustomLeft{0x7B0305};
constexpr ActionID kNeedsDocument{0x7B0306};
constexpr ClassID kPanelBoss{0x7B010C};
constexpr ClassID kViewBoss{0x7B010D};
constexpr ClassID kLayoutActionBoss{0x7B010E};
constexpr WidgetID kPanelWidget{0x7B0400};
constexpr WidgetID kViewWidget{0x7B0401};
constexpr WidgetID kHiddenPanelWidget{0x7B0402};
constexpr WidgetID kHiddenViewWidget{0x7B0403};

// The log that the handlers, components and commands below write to and the tests compare with.
// The static lives inside the function, so it exists from the first call on, whoever makes it. The
// comparisons take the whole log in order, so an extra entry fails them as much as an absent one.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Upper-case digits without a prefix, as in 7B0300; eight digits and the closing null fit well
// within the 16 characters.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// One provider class serves both draw handler bosses, which differ in their handler alone.
TEST_SERVICE_PROVIDER(DrawProvider, 0x7B0200, kDrawEventService.Get());
TEST_SERVICE_PROVIDER(RegisterProvider, 0x7B0204, kTrackerRegisterService.Get());

// Registered for the shape and page events; the high one (priority 5)
// draws the second shape itself.
template <int32_t kPriority>
class DrawHandler : public CPMUnknown<IDrwEvtHandler> {
public:
    using CPMUnknown<IDrwEvtHandler>::CPMUnknown;
    // Puts the handler down for four events under the priority of its template argument.
    // UnRegister has to name the same four, or the dispatcher would go on holding this handler for
    // one of them.
    void Register(IDrwEvtDispatcher* dispatcher) override
    {
        for (ClassID id : {kDrawShapeMessage, kBeginShapeMessage, kEndShapeMessage, kEndPageMessage})
            dispatcher->RegisterHandler(id, this, kPriority);
    }
    void UnRegister(IDrwEvtDispatcher* dispatcher) override
    {
        for (ClassID id : {kDrawShapeMessage, kBeginShapeMessage, kEndShapeMessage, kEndPageMessage})
            dispatcher->UnRegisterHandler(id, this);
    }
    // Logs priority, event and object, as in 5:2916 followed by the UID, then answers whether the
    // shape is dealt with. True comes from the priority 5 handler for the draw event of the second
    // shape; other events and shapes get false, so drawing carries on.
    bool HandleDrawEvent(ClassID eventId, void* eventData) override
    {
        auto* data = static_cast<DrawEventData*>(eventData);
        const UID uid = GetUIDRef(data->changedBy).GetUID();
        Events().push_back(std::to_string(kPriority) + ":" + Hex(eventId.Get()) + ":" + std::to_string(uid.Get()));
        return kPriority == 5 && eventId == kDrawShapeMessage && uid == SecondShape();
    }
    // Each instantiation has a UID of its own, so the test has to set the one of DrawHandler<5>.
    static UID& SecondShape()
    {
        static UID uid;
        return uid;
    }
};
class LowDrawHandler final : public DrawHandler<1> {
    using DrawHandler<1>::DrawHandler;
};
class HighDrawHandler final : public DrawHandler<5> {
    using DrawHandler<5>::DrawHandler;
};
CREATE_PMINTERFACE(LowDrawHandler, 0x7B0205);
CREATE_PMINTERFACE(HighDrawHandler, 0x7B0206);

// The letter is the component's name in the log, which is how a test tells who carried out an
// action.
template <char kName>
class Component : public CActionComponent {
public:
    using CActionComponent::CActionComponent;
    // Enables one of its actions of custom enabling, leaves the others.
    void UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown*) override
    {
        // The list is searched by action ID; kCustomLeft is not touched and so stays disabled in
        // the menu test.
        for (int32_t i = 0; i < list->Length(); ++i)
            if (list->GetNthAction(i) == kCustomEnabled)
                list->SetNthActionState(i, kEnabledAction);
    }
    void DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) override
    {
        Events().push_back(std::string(1, kName) + " does " + Hex(action.Get()));
    }
};
class ComponentA final : public Component<'A'> {
    using Component<'A'>::Component;
};
class ComponentB final : public Component<'B'> {
    using Component<'B'>::Component;
};
CREATE_PMINTERFACE(ComponentA, 0x7B0207);
CREATE_PMINTERFACE(ComponentB, 0x7B0208);

class Filter final : public CPMUnknown<IActionFilter> {
public:
    using CPMUnknown::CPMUnknown;
    // Redirects by overwriting the component class. The action ID stays, so component B is asked
    // to do the action under its own number; actions not named here keep the component they came
    // with.
    void FilterAction(ClassID* componentClass, ActionID* action, PMString*, PMString*) override
    {
        if (*action == kRedirected || action->Get() == kApplyMasterToPagesActionID)
            *componentClass = kComponentB;
    }
};
CREATE_PMINTERFACE(Filter, 0x7B0209);

class Suppress final : public CPMUnknown<ISuppressedUI> {
public:
    using CPMUnknown::CPMUnknown;
    // The views of the hidden panel: its own hidden, its content disabled.
    bool IsWidgetDisabled(const IControlView* view) const override
    {
        return view != nullptr && view->GetWidgetID() == kHiddenViewWidget;
    }
    bool IsWidgetHidden(const IControlView* view) const override
    {
        return view != nullptr && view->GetWidgetID() == kHiddenPanelWidget;
    }
    bool IsDragDropDisabled(const IPMUnknown*) const override { return false; }
    bool IsActionDisabled(ActionID action) const override { return action == kSuppressed; }
    bool IsActionHidden(ActionID) const override { return false; }
    bool IsSubMenuDisabled(const PMString&) const override { return false; }
    // Compared with the full menu path as declared in UIResources, with the Main prefix and the
    // ampersand; the paths the tests hand to PerformMenuItem have neither.
    bool IsSubMenuHidden(const PMString& path) const override { return path.GetUTF8String() == "Main:&Hidden"; }
    bool IsPlatformDialogControlSuppressed(int32_t, int32_t) const override { return false; }
    void Reset() override {}
};
CREATE_PMINTERFACE(Suppress, 0x7B020A);

CREATE_PMINTERFACE(PlainPanelView, 0x7B0211);
CREATE_PMINTERFACE(PlainContentView, 0x7B0212);

// Sees every command; takes the test command while `take` is set.
class Interceptor final : public CPMUnknown<ICommandInterceptor> {
public:
    using CPMUnknown::CPMUnknown;
    // The entry is written before the answer is given, so a command that is taken shows in the log
    // as well. A result of 1 keeps the command's own Do from running.
    int32_t InterceptProcessCommand(ICommand* command) override
    {
        Events().push_back("intercepted " + command->GetName().GetUTF8String());
        return Take() ? 1 : 0;
    }
    static bool& Take()
    {
        static bool take = false;
        return take;
    }
};
CREATE_PMINTERFACE(Interceptor, 0x7B020B);

class TestCommand final : public Command {
public:
    using Command::Command;
    void Do() override { Events().push_back("command done"); }
};
CREATE_PMINTERFACE(TestCommand, 0x7B020C);

class Tool final : public CTool {
public:
    explicit Tool(IPMUnknown* boss) : CTool(boss, 64, true, false) {}
    // The name set here is the one the tracker test selects the tool by.
    void Init(int32_t, PluginID) override { SetName(PMString("Pen", PMString::kDontTranslateDuringCall)); }
};
CREATE_PMINTERFACE(Tool, 0x7B020D);

// Writes each step of a track to the log, so a test can read the exact run of calls. The int
// conversion cuts off fractions of a coordinate; the points used below are whole.
class Tracker final : public CTracker {
public:
    using CTracker::CTracker;
    bool BeginTracking(IEvent*) override
    {
        Events().push_back("begin " + std::to_string(int(fStartPoint.X())) + "," + std::to_string(int(fStartPoint.Y())));
        return true;
    }
    void ContinueTracking(const PMPoint& at, bool moved) override
    {
        // A step without movement is logged as "still": that is what a repeated drag to one point
        // or a change of modifier keys gives.
        Events().push_back(std::string(moved ? "move " : "still ") + std::to_string(int(at.X())) + "," +
                           std::to_string(int(at.Y())) + (IsShiftKeyPressed() ? " shift" : ""));
    }
    bool EndTracking(IEvent*) override
    {
        Events().push_back("end " + std::to_string(int(fLastMousePoint.X())));
        return true;
    }
    void AbortTracking(IEvent* event) override
    {
        CTracker::AbortTracking(event);
        Events().push_back("abort");
    }
};
CREATE_PMINTERFACE(Tracker, 0x7B020E);

class TrackerRegister final : public CPMUnknown<ITrackerRegister> {
public:
    using CPMUnknown::CPMUnknown;
    void Register(ITrackerFactory* factory) override
    {
        // Ties the tracker to a pair: the layout widget the mouse is used in and the tool that has
        // to be active.
        factory->InstallTracker(kLayoutWidgetBoss, kToolBoss, kTrackerBoss);
    }
};
CREATE_PMINTERFACE(TrackerRegister, 0x7B020F);

// Takes Escape while it is installed.
class KeyHandler final : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    // True means the key is used up. Escape is held back from the tracker that way, while other
    // keys are logged and passed on.
    bool KeyDown(IEvent* event) override
    {
        Events().push_back("key " + std::to_string(static_cast<int>(event->GetVirtualKey())));
        return event->GetVirtualKey() == kVirtualEscapeKey;
    }
};
CREATE_PMINTERFACE(KeyHandler, 0x7B0210);

// Says which spread it was told of.
class LayoutAction final : public CPMUnknown<ILayoutAction> {
public:
    using CPMUnknown::CPMUnknown;
    void DeselectAll(const UIDRef& spread) override
    {
        Events().push_back("deselect all on spread " + std::to_string(spread.GetUID().Get()));
    }
    void SelectAll(const UIDRef&) override {}
};
CREATE_PMINTERFACE(LayoutAction, 0x7B0213);

// Joins boss classes to implementations: each boss lists its interfaces with the number given to
// CREATE_PMINTERFACE or TEST_SERVICE_PROVIDER above, or with a constant of the host for a
// ready-made one. The numbers in the two places have to agree, or the boss would not get the class
// meant for it. The static is filled at the first call, and the reference stays valid for the rest
// of the run.
const PluginResources& Resources()
{
    auto i = [](uint32_t id) { return ImplementationID(id); };
    static const PluginResources resources{
        kUITestPlugin,
        "HostUITests",
        {{kLowDrawBoss, kInvalidClass, {{IID_IK2SERVICEPROVIDER, i(0x7B0200)}, {IID_IDRWEVTHANDLER, i(0x7B0205)}}, "low"},
         {kHighDrawBoss, kInvalidClass, {{IID_IK2SERVICEPROVIDER, i(0x7B0200)}, {IID_IDRWEVTHANDLER, i(0x7B0206)}}, "high"},
         {kComponentA, kInvalidClass, {{IID_IACTIONCOMPONENT, i(0x7B0207)}}, "a"},
         {kComponentB, kInvalidClass, {{IID_IACTIONCOMPONENT, i(0x7B0208)}}, "b"},
         // The host's providers offer the three services.
         {kFilterBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kActionFilterProviderImpl}, {IID_IACTIONFILTER, i(0x7B0209)}},
          "filter"},
         {kSuppressBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kSuppressedUIProviderImpl}, {IID_ISUPPRESSEDUI, i(0x7B020A)}},
          "sup"},
         {kInterceptBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kCommandInterceptorProviderImpl}, {IID_ICOMMANDINTERCEPTOR, i(0x7B020B)}},
          "intercept"},
         {kPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, i(0x7B0211)}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "panel"},
         {kViewBoss, kInvalidClass, {{IID_ICONTROLVIEW, i(0x7B0212)}}, "view"},
         {kToolBoss, kInvalidClass, {{IID_ITOOL, i(0x7B020D)}}, "tool"},
         {kTrackerBoss, kInvalidClass, {{IID_ITRACKER, i(0x7B020E)}}, "tracker"},
         {kRegisterBoss, kInvalidClass, {{IID_IK2SERVICEPROVIDER, i(0x7B0204)}, {IID_ITRACKERREGISTER, i(0x7B020F)}}, "reg"},
         {kKeyBoss, kInvalidClass, {{IID_IEVENTHANDLER, i(0x7B0210)}}, "keys"},
         {kCommandBoss, kInvalidClass, {{IID_ICOMMAND, i(0x7B020C)}}, "command"},
         {kLayoutActionBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kLayoutActionProviderImpl}, {IID_ILAYOUTACTION, i(0x7B0213)}},
          "layout action"}},
        {}};
    return resources;
}
// Set up during static initialization, before the first test. It is given the function's address
// instead of the resources, which are built when the function is called.
PluginResourcesRegistration gResources(&Resources);

// Redirected is declared for component A, so an entry from B shows the filter at work. Both panels
// share their two boss classes and differ in their widget IDs, which is what Suppress goes by.
// Flags stand at the end of a row where an action has a rule for being enabled.
const PluginUIResources& UIResources()
{
    static const PluginUIResources resources{kUITestPlugin,
                                             {{kPlain, kComponentA, "Plain", "Main:&Tests", 1},
                                              {kRedirected, kComponentA, "Redirected", "Main:&Tests", 2},
                                              {kSuppressed, kComponentA, "Suppressed", "Main:&Tests", 3},
                                              {kInHiddenMenu, kComponentA, "Hidden", "Main:&Hidden", 1},
                                              {kCustomEnabled, kComponentA, "Custom", "Main:&Enabling", 1,
                                               kCustomEnabling},
                                              {kCustomLeft, kComponentA, "Left", "Main:&Enabling", 2,
                                               kCustomEnabling},
                                              {kNeedsDocument, kComponentA, "Document", "Main:&Enabling", 3,
                                               kDisableIfNoFrontDocument}},
                                             {{kToolBoss}},
                                             {{kPanelWidget, kPanelBoss, kViewWidget, kViewBoss, "Shown"},
                                              {kHiddenPanelWidget, kPanelBoss, kHiddenViewWidget, kViewBoss, "Hidden"}},
                                             {}};
    return resources;
}
PluginUIResourcesRegistration gUIResources(&UIResources);

class HostUITest : public HostModuleTest {
protected:
    void SetUp() override
    {
        // Cleared because the log outlives each test, and before the base class sets up, so
        // entries made during that set-up stay in it.
        Events().clear();
        HostModuleTest::SetUp();
    }
};

TEST_F(HostUITest, DrawEventsGoToHandlersByPriorityAndADrawnShapeGetsNoBracket)
{
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    const UID spread = spreads->GetNth(0);
    const UID layer = HostLayout::GetSpreadLayer(db, spread, kInvalidUID);
    const UID first = HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 100, 100), 1, L"one");
    const UID second = HostLayout::NewRectangle(db, layer, PMRect(120, 10, 200, 100));
    // This and the clearing come after the shapes are made: the UID is not known before, and the
    // log may hold entries from building the document.
    DrawHandler<5>::SecondShape() = second;
    Events().clear();

    HostGraphicsPort port;
    HostUI::DrawSpread(UIDRef(db, spread), port, 0);
    InterfacePtr<ISpread> spreadData(db, spread, IID_ISPREAD);
    const std::string page = std::to_string(spreadData->GetNthPageUID(0).Get());
    const std::string a = std::to_string(first.Get());
    const std::string b = std::to_string(second.Get());
    // Handlers are asked in order of priority, 5 before 1, for each event. The page's event 290F
    // comes before the shapes; the first frame then passes through 2916, 2917 and 2918. For the
    // rectangle the high handler answers true to 2916, so the low one is not asked and the other
    // two events do not follow.
    EXPECT_EQ(Events(), (std::vector<std::string>{"5:290F:" + page, "1:290F:" + page,
                                                  "5:2916:" + a, "1:2916:" + a, "5:2917:" + a, "1:2917:" + a,
                                                  "5:2918:" + a, "1:2918:" + a,
                                                  // The high handler drew the rectangle: nothing more of it.
                                                  "5:2916:" + b}));
    // The host drew the page's outline and the first frame's edges only.
    int strokes = 0;
    // Each comparison counts as 0 or 1. A stroke by the host for the second shape would bring the
    // sum to 3.
    for (const auto& operation : port.GetOperations())
        strokes += operation.op == HostGraphicsPort::Op::rectstroke || operation.op == HostGraphicsPort::Op::stroke;
    EXPECT_EQ(strokes, 2);
}

TEST_F(HostUITest, MenuStatesFollowFiltersAndSuppressedUI)
{
    std::vector<std::string> items;
    // Passes over the host's own menus and the Enabling menu, which has a test of its own, so the
    // list does not depend on what the host puts into those.
    for (const auto& item : HostUI::GetMenuItems())
        if (item.menuPath != "Main:&File" && item.menuPath != "Main:&Edit" && item.menuPath != "Main:&Layout" &&
            item.menuPath != "Main:&Enabling")
            items.push_back(item.menuPath + ":" + item.name + (item.enabled ? "" : " (disabled)"));
    // The hidden menu is left out; the suppressed action is disabled.
    EXPECT_EQ(items, (std::vector<std::string>{"Main:&Tests:Plain", "Main:&Tests:Redirected",
                                               "Main:&Tests:Suppressed (disabled)"}));

    EXPECT_TRUE(HostUI::PerformMenuItem("Tests:Plain"));
    EXPECT_TRUE(HostUI::PerformMenuItem("Tests:Redirected"));
    // Refused before it reaches a component, as the log below has no entry for it. The action of
    // the hidden menu is refused even when asked for by ID, so hiding a menu is more than a matter
    // of display.
    EXPECT_FALSE(HostUI::PerformMenuItem("Tests:Suppressed"));
    EXPECT_FALSE(HostUI::PerformAction(kInHiddenMenu));
    EXPECT_EQ(Events(), (std::vector<std::string>{"A does 7B0300", "B does 7B0301"}));
}

// An action of custom enabling starts disabled: only its component enables
// it. One that needs a document is disabled while none is open.
TEST_F(HostUITest, ActionsOfCustomEnablingStartDisabledAndSomeNeedADocument)
{
    // Collects the menu anew at each call, so the states before and after a document opens can be
    // compared.
    const auto states = [] {
        std::vector<std::string> items;
        for (const auto& item : HostUI::GetMenuItems())
            if (item.menuPath == "Main:&Enabling")
                items.push_back(item.name + (item.enabled ? "" : " (disabled)"));
        return items;
    };
    // Custom is enabled by component A in UpdateActionStates. Left belongs to the same component
    // but is not touched there, and Document is disabled for want of a document.
    EXPECT_EQ(states(), (std::vector<std::string>{"Custom", "Left (disabled)", "Document (disabled)"}));
    EXPECT_FALSE(HostUI::PerformMenuItem("Enabling:Left"));
    EXPECT_FALSE(HostUI::PerformMenuItem("Enabling:Document"));
    NewDocument();
    EXPECT_EQ(states(), (std::vector<std::string>{"Custom", "Left (disabled)", "Document"}));
    EXPECT_TRUE(HostUI::PerformMenuItem("Enabling:Document"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"A does 7B0306"}));
}

// The host's own action 6164 is enabled with a document; a filter may
// hand it to another component.
TEST_F(HostUITest, TheHostsMasterPagesActionNeedsADocumentAndFollowsTheFilter)
{
    // Looks the action up by ID and gives its path, name and state; "none" tells an absent action
    // from a disabled one.
    const auto state = [] {
        for (const auto& item : HostUI::GetMenuItems())
            if (item.action.Get() == kApplyMasterToPagesActionID)
                return item.menuPath + ":" + item.name + (item.enabled ? "" : " (disabled)");
        return std::string("none");
    };
    EXPECT_EQ(state(), "Main:&Layout:Apply Master to Pages (disabled)");
    EXPECT_FALSE(HostUI::PerformMenuItem("Layout:Apply Master to Pages"));
    NewDocument();
    EXPECT_EQ(state(), "Main:&Layout:Apply Master to Pages");
    EXPECT_TRUE(HostUI::PerformMenuItem("Layout:Apply Master to Pages"));
    // 1814 is 6164 in hex. Filter names component B for it, so the entry comes from B although
    // UIResources declares no menu item for the action.
    EXPECT_EQ(Events(), (std::vector<std::string>{"B does 1814"}));
}

// Edit > Deselect All tells the layout actions the front spread.
TEST_F(HostUITest, DeselectAllTellsTheLayoutActionsTheFrontSpread)
{
    const UIDRef document = NewDocument();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    ASSERT_TRUE(spreads);
    Events().clear();
    EXPECT_TRUE(HostUI::PerformMenuItem("Edit:Deselect All"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"deselect all on spread " +
                                                  std::to_string(spreads->GetNth(0).Get())}));
}

// Widgets: the suppressed-UI services' answers; a hidden panel does not
// show.
TEST_F(HostUITest, SuppressedWidgetsAreDisabledOrHiddenAndAHiddenPanelStaysClosed)
{
    EXPECT_FALSE(HostUI::IsWidgetDisabled(HostUI::GetPanelContent(kViewWidget)));
    EXPECT_TRUE(HostUI::IsWidgetDisabled(HostUI::GetPanelContent(kHiddenPanelWidget)));
    EXPECT_FALSE(HostUI::IsWidgetHidden(HostUI::GetPanelView(kPanelWidget)));
    EXPECT_TRUE(HostUI::IsWidgetHidden(HostUI::GetPanelView(kHiddenPanelWidget)));
    EXPECT_FALSE(HostUI::IsWidgetDisabled(nullptr));

    // The same request goes to both panels, so the difference in the answers comes from what
    // Suppress says about their widgets.
    HostUI::ShowPanel(kPanelWidget, true);
    HostUI::ShowPanel(kHiddenPanelWidget, true);
    EXPECT_TRUE(HostUI::IsPanelShown(kPanelWidget));
    EXPECT_FALSE(HostUI::IsPanelShown(kHiddenPanelWidget));
}

TEST_F(HostUITest, InterceptorsSeeEveryCommandAndMayTakeOne)
{
    // The first pass lets the command run, the second has the interceptor take it. ProcessCommand
    // reports success both times, so the log, with one "command done" for two passes, is what
    // shows that Do was left out.
    for (bool take : {false, true}) {
        Interceptor::Take() = take;
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kCommandBoss));
        command->SetName(PMString("Test command", PMString::kDontTranslateDuringCall));
        EXPECT_EQ(CmdUtils::ProcessCommand(command.get()), kSuccess);
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"intercepted Test command", "command done",
                                                  "intercepted Test command"}));
}

TEST_F(HostUITest, TheActiveToolsTrackerFollowsTheMouseAndEscapeBreaksItOff)
{
    NewDocument();
    ASSERT_TRUE(HostUI::SelectToolByName("Pen"));
    HostUI::MouseDown(PMPoint(10, 20));
    // The first flag is shift, as the log shows. It stays set for both drags until
    // ModifiersChanged clears it.
    HostUI::SetModifiers({true, false, false, false});
    HostUI::MouseDrag(PMPoint(30, 40));
    HostUI::MouseDrag(PMPoint(30, 40));
    // Releasing shift without moving is a step of its own.
    HostUI::ModifiersChanged({});
    // The release logs "end 50" and no step of its own for the way from 30 to 50; the last point
    // is already the release point when EndTracking runs.
    HostUI::MouseUp(PMPoint(50, 60));
    EXPECT_FALSE(HostUI::IsTracking());

    // A key handler sees keys first and takes Escape; without it Escape
    // breaks the track off.
    InterfacePtr<IEventHandler> keys(CreateObject2<IEventHandler>(kKeyBoss, IID_IEVENTHANDLER));
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IEventDispatcher> dispatcher(app.get(), IID_IEVENTDISPATCHER);
    dispatcher->AddEventHandler(keys.get());
    HostUI::MouseDown(PMPoint(5, 5));
    // The key counts as handled because the handler took it, and the track goes on.
    EXPECT_TRUE(HostUI::KeyDown(0, kVirtualEscapeKey));
    EXPECT_TRUE(HostUI::IsTracking());
    dispatcher->RemoveEventHandler(keys.get());
    // Now Escape gets through to the track and aborts it, which also counts as handled. With no
    // track left, the same key finds no taker and KeyDown answers false.
    EXPECT_TRUE(HostUI::KeyDown(0, kVirtualEscapeKey));
    EXPECT_FALSE(HostUI::IsTracking());
    EXPECT_FALSE(HostUI::KeyDown(0, kVirtualEscapeKey));

    EXPECT_EQ(Events(), (std::vector<std::string>{"begin 10,20", "move 30,40 shift", "still 30,40 shift", "still 30,40", "end 50",
                                                  "begin 5,5", "key 27", "abort"}));
}

// Delete and Backspace in the layout view delete the selected page items in
// one command, which Edit > Undo takes back; with nothing selected, or
// while a panel's widget has the keyboard, the key deletes nothing.
TEST_F(HostUITest, DeleteAndBackspaceDeleteTheSelectedItemsUndoably)
{
    const struct {
        const char* name;
        VirtualKey key;
    } keys[] = {{"Delete", kVirtualDeleteKey}, {"Backspace", kVirtualBackspaceKey}};
    for (const auto& c : keys) {
        // A fresh document for each key keeps the first round's shapes and undo steps out of the
        // second.
        const UIDRef document = NewDocument();
        IDataBase* db = document.GetDataBase();
        InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
        ASSERT_TRUE(spreads) << c.name;
        const UID layer = HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID);
        const UID gone = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 50, 50));
        const UID kept = HostLayout::NewRectangle(db, layer, PMRect(100, 0, 150, 50));
        InterfacePtr<IHierarchy> items(db, layer, IID_IHIERARCHY);
        ASSERT_TRUE(items) << c.name;
        ASSERT_EQ(items->GetChildCount(), 2) << c.name;
        ISelectionManager* selection = Utils<ISelectionUtils>()->GetActiveSelection();
        ASSERT_NE(selection, nullptr) << c.name;

        // Emptied explicitly, so the first press does not depend on what making the shapes left
        // selected.
        selection->DeselectAll();
        EXPECT_FALSE(HostUI::KeyDown(0, c.key)) << c.name << " with nothing selected";
        EXPECT_EQ(items->GetChildCount(), 2) << c.name;

        selection->SelectPageItems(UIDList(UIDRef(db, gone)));
        EXPECT_TRUE(HostUI::KeyDown(0, c.key)) << c.name;
        ASSERT_EQ(items->GetChildCount(), 1) << c.name;
        EXPECT_EQ(items->GetChildUID(0), kept) << c.name;
        // The selection must drop the UID as well, or a later command could be given an item that
        // is gone.
        InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
        EXPECT_TRUE(target->GetUIDList().IsEmpty()) << c.name << ": the deleted items stay selected";

        EXPECT_TRUE(HostUI::PerformMenuItem("Edit:Undo")) << c.name;
        InterfacePtr<IHierarchy> undone(db, layer, IID_IHIERARCHY);  // the layer's state as it was
        ASSERT_TRUE(undone) << c.name;
        EXPECT_EQ(undone->GetChildCount(), 2) << c.name << ": Undo did not bring the item back";
    }
}

}  // namespace
