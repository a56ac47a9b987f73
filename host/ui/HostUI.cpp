// The host's user interface without its windows (see HostUI.h): the state
// of one session's menus, tools, trackers, key handlers, panels, dialogs and
// drag and drop, and the interfaces through which the plug-ins reach it.

#include "HostUI.h"

#include "HostBoss.h"
#include "HostGraphicsPort.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostObjectModel.h"
#include "HostSession.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IDragDrop.h"
#include "IDrwEvtHandler.h"
#include "IIdleTask.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ILayoutAction.h"
#include "IMainWindow.h"
#include "ITool.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "PluginUIResources.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace HostInternal;

namespace {

// The windows' side of the interface, set through HostUI::SetPresenter and not owned here. Null is
// an ordinary state, that of a host running without windows, so each use below tests it first and
// falls back to an identity mapping, a zero window handle or doing nothing. Code added here has to
// do the same.
HostUIPresenter* gPresenter = nullptr;

// The user-interface resources of the modules loaded in the process.
std::vector<const PluginUIResources& (*)()>& UIResourceLists()
{
    // Never destroyed: a module's registration may go after the host's
    // statics at exit.
    static auto* lists = new std::vector<const PluginUIResources& (*)()>;
    return *lists;
}

// Those of the plug-ins the running session has loaded, in load order.
std::vector<const PluginUIResources*> SessionUIResources()
{
    // Joins two lists by plug-in ID: the outer loop runs over the session's plug-ins, so the
    // result follows their load order and not the order in which modules registered. A module that
    // is in the process but not loaded by the session is left out. The pointers lead to the
    // modules' own resources, not to copies, and without a session the result is empty.
    std::vector<const PluginUIResources*> found;
    HostSession* session = HostSession::Current();
    if (session == nullptr)
        return found;
    for (const auto& plugin : session->GetPlugins())
        for (const auto& list : UIResourceLists())
            if (list().pluginId == plugin.id)
                found.push_back(&list());
    return found;
}
// The modifier keys as last reported, shared by the events, the trackers' key queries and the
// selection code. They stand outside UIState, as the mouse location and the presenter do, so
// Shutdown does not reset them.
HostUI::Modifiers gModifiers;
// The mouse in global coordinates as of the last MouseDown, MouseDrag or MouseUp. Key events and
// menu actions carry no position of their own and use this one.
PMPoint gGlobalMouse;

// The items of a menu path or name without the '&' marks.
std::string Plain(const std::string& text)
{
    std::string plain;
    for (char c : text)
        if (c != '&')
            plain += c;
    return plain;
}

// Creates a boss and asks it for T's default interface. The InterfacePtr takes over the reference
// that CreateObject returns, so nobody adds another; the result is null when the object cannot be
// made, which the callers test.
template <class T>
InterfacePtr<T> Make(ClassID classId)
{
    return InterfacePtr<T>(static_cast<T*>(CreateObject(classId, T::kDefaultIID)));
}

// Tools are told apart by the class of their boss: MouseDown looks trackers up with it and
// SelectTool compares it. A null object or one without a host boss gives kInvalidClass.
ClassID HostBossClass(const IPMUnknown* object)
{
    const HostBoss* boss = object != nullptr ? HostBossOf(object) : nullptr;
    return boss != nullptr ? boss->GetClass() : kInvalidClass;
}

// The bosses of every service offering `service` that carry T, in
// registration order.
template <class T>
std::vector<InterfacePtr<T>> ServicesWith(ServiceID service)
{
    // Each provider is queried for T on its own boss, so a service that does not carry T is
    // skipped and the result may be shorter than the provider count. The registry is asked anew at
    // each call and the objects are held by the returned vector, so a caller may loop over it
    // while the objects call back into the host. No registry gives an empty result.
    std::vector<InterfacePtr<T>> found;
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    if (!registry)
        return found;
    for (int32_t i = 0; i < registry->GetServiceProviderCount(service); ++i) {
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(service, i));
        InterfacePtr<T> object(provider.get(), T::kDefaultIID);
        if (object)
            found.push_back(object);
    }
    return found;
}

// The event handed to trackers, key handlers and drag sources. Type, position, character and key
// are fixed when it is made, but the modifier queries read gModifiers at the moment they are
// asked, so a key pressed or released while the event is being handled is seen at once.
class HostEvent final : public IEvent {
public:
    HostEvent(EventType type, const PMPoint& global, char16_t character = 0, VirtualKey key = kVirtualNullKey)
        : fType(type), fGlobal(global), fCharacter(character), fKey(key)
    {
    }
    EventType GetType() const override { return fType; }
    PMPoint GlobalWhere() const override { return fGlobal; }
    bool ShiftKeyDown() const override { return gModifiers.shift; }
    bool OptionAltKeyDown() const override { return gModifiers.option; }
    bool CmdKeyDown() const override { return gModifiers.command; }
    char16_t GetChar() const override { return fCharacter; }
    VirtualKey GetVirtualKey() const override { return fKey; }

private:
    EventType fType;
    PMPoint fGlobal;
    char16_t fCharacter;
    VirtualKey fKey;
};

// Without a presenter, global and pasteboard coordinates are the same, in this function and in its
// inverse below. A headless MouseDown at (100, 50) therefore gives an event at global (100, 50),
// and CTracker::Initialize turns that back into pasteboard (100, 50).
PMPoint ToGlobal(const PMPoint& pasteboard)
{
    return gPresenter != nullptr ? gPresenter->PasteboardToGlobal(pasteboard) : pasteboard;
}

PMPoint ToPasteboard(const PMPoint& global)
{
    return gPresenter != nullptr ? gPresenter->GlobalToPasteboard(global) : global;
}

constexpr ClassID kPaletteWindowBoss{0x7F0D70};

// One panel or dialog, built once by MakePanels. The two views hold no pointer to this struct:
// PanelHolding finds it again by comparing bosses. A panel can be shown and still have no window,
// when there is no presenter or the presenter has no native window for it.
struct Panel {
    PanelDefinition definition;
    InterfacePtr<IControlView> view;     // the panel's (or dialog's) own view
    InterfacePtr<IControlView> content;  // the one view it holds
    bool shown = false;
    // The palette's window (interface 0x112) while the windows show the
    // panel: a new object each time it is shown.
    InterfacePtr<IPMUnknown> window;
};

// One registration for one draw event. RegisterHandler adds no reference to the pointer; the
// handlers found as draw event services are held by UIState::drawHandlerObjects, which Shutdown
// drops only after it has unregistered them.
struct DrawHandler {
    IDrwEvtHandler* handler;  // referenced by the handlers list
    int32_t priority;
    uint64_t order;
};

// One item of a running drag with the data flavors it can deliver. The ID is the source's own;
// AddItemFlavor does not look items up by it but by their position in the list.
struct DragItem {
    uint32_t id;
    std::vector<PMFlavor> flavors;
};

// One session's user interface.
struct UIState {
    // Each of these "read", "made" and "registered" flags guards a step done once per session, on
    // first need. The step sets its flag before it starts working, so a call that comes back in
    // from a plug-in does not start it again, and it leaves the flag alone while no session runs,
    // so an early call is simply repeated later.
    bool actionsRead = false;
    std::vector<IActionManager::Action> actions;
    std::map<ClassID, InterfacePtr<IActionComponent>> components;

    bool toolsMade = false;
    std::vector<InterfacePtr<ITool>> tools;
    // Not referenced: it points at one of the objects that `tools` holds, and is null until
    // MakeTools has found at least one tool.
    ITool* activeTool = nullptr;

    bool trackersRegistered = false;
    // Keyed by widget class and tool class, in that order; the value is the tracker class to
    // create on a mouse press.
    std::map<std::pair<ClassID, ClassID>, ClassID> trackerClasses;
    // Set exactly while a track runs: MouseDown stores it after BeginTracking has agreed, and
    // EndTrack takes it out. IsTracking and the key handling judge by it alone.
    InterfacePtr<ITracker> tracker;
    // The pasteboard point of the latest mouse call that reached the tracker. It becomes the
    // previous point of the next call, and is sent again when only the modifier keys change.
    PMPoint lastPoint;
    // Grows with each notification of a tracker and is not cleared between tracks, so a reader
    // sees the notes of the whole session so far.
    std::vector<std::string> trackingNotes;
    int32_t cursor = 0;

    InterfacePtr<IControlView> layoutView;

    std::vector<InterfacePtr<IEventHandler>> eventHandlers;

    bool drawHandlersRegistered = false;
    std::vector<InterfacePtr<IDrwEvtHandler>> drawHandlerObjects;
    std::map<ClassID, std::vector<DrawHandler>> drawHandlers;
    uint64_t drawOrder = 0;

    bool panelsMade = false;
    std::vector<Panel> panels;
    std::vector<Panel> dialogs;
    // The focused view, not referenced. Reset it together with keyFocusHandler, as SetFocus and
    // the dispatcher's SetKeyFocus do. It can be set while the handler is null, when the view's
    // boss has no event handler.
    IControlView* keyFocus = nullptr;
    InterfacePtr<IEventHandler> keyFocusHandler;
    // What RunModalDialog takes as the user's answer when no presenter can show the dialog.
    // Cancelling is the default, so an unattended dialog applies nothing unless a caller has
    // chosen otherwise.
    IDialogMgr::Result headlessAnswer = IDialogMgr::kCancelled;

    InterfacePtr<IDataExchangeHandler> sourceHandler;
    std::vector<DragItem> dragItems;
};

std::unique_ptr<UIState> gState;

// Makes the state on first use, so a getter called before a session starts also creates it. Code
// that must not bring it to life, such as Shutdown and PanelWindowsClosed, tests gState directly.
// After Shutdown the next call begins with an empty state for the next session.
UIState& State()
{
    if (!gState)
        gState = std::make_unique<UIState>();
    return *gState;
}

bool Running() { return HostSession::Current() != nullptr; }

// ---- Actions ----

// The host's own menu items.
enum : uint32_t {
    // The following values count up from this one, so an item inserted in the middle changes the
    // numbers of those after it; add new ones at the end.
    kNewDocumentAction = 0x7F0D80,
    kCloseDocumentAction,
    kSaveDocumentAction,
    kUndoAction,
    kRedoAction,
    kDeselectAllAction,
    kQuitAction,
};

// Each entry names the component that serves it, its name, its menu path and its position in that
// menu. The positions leave gaps for plug-ins: an item of position 5 on "Main:&File" lands between
// Close (3) and Quit (9).
const std::vector<ActionDefinition>& HostActions()
{
    static const std::vector<ActionDefinition> actions{
        {ActionID(kNewDocumentAction), kHostActionComponentBoss, "New", "Main:&File", 1},
        {ActionID(kSaveDocumentAction), kHostActionComponentBoss, "Save", "Main:&File", 2},
        {ActionID(kCloseDocumentAction), kHostActionComponentBoss, "Close", "Main:&File", 3},
        {ActionID(kQuitAction), kHostActionComponentBoss, "Quit", "Main:&File", 9},
        {ActionID(kUndoAction), kHostActionComponentBoss, "Undo", "Main:&Edit", 1},
        {ActionID(kRedoAction), kHostActionComponentBoss, "Redo", "Main:&Edit", 2},
        {ActionID(kDeselectAllAction), kHostActionComponentBoss, "Deselect All", "Main:&Edit", 3},
        {ActionID(kApplyMasterToPagesActionID), kHostActionComponentBoss, "Apply Master to Pages", "Main:&Layout",
         1},
    };
    return actions;
}

// The order of the menus in the bar: the host's first, then the plug-ins'
// as they appear.
void ReadActions(UIState& state)
{
    // Reads the host's and the plug-ins' definitions once. The vector of actions is not changed
    // afterwards, and UpdateStates and its callers rely on that: they keep pointers to its
    // elements.
    if (state.actionsRead || !Running())
        return;
    state.actionsRead = true;
    std::vector<const ActionDefinition*> all;
    for (const ActionDefinition& action : HostActions())
        all.push_back(&action);
    for (const PluginUIResources* resources : SessionUIResources())
        for (const ActionDefinition& action : resources->actions)
            all.push_back(&action);
    // A menu's rank is the place of the first action that names it. The host's actions come first,
    // so "Main:&File", "Main:&Edit" and "Main:&Layout" have ranks 0, 1 and 2, and a new menu from
    // a plug-in starts at 3. Paths are compared as written, marks included: "Main:File" would
    // count as another menu than "Main:&File".
    std::vector<std::string> menus;
    for (const ActionDefinition* action : all)
        if (std::find(menus.begin(), menus.end(), action->menuPath) == menus.end())
            menus.push_back(action->menuPath);
    // Sorts by menu rank, then by position. The sort is stable, so two items of the same menu and
    // position stay in the order they were read, the host's before a plug-in's and an earlier
    // loaded plug-in's before a later one's.
    std::stable_sort(all.begin(), all.end(), [&menus](const ActionDefinition* a, const ActionDefinition* b) {
        const auto ia = std::find(menus.begin(), menus.end(), a->menuPath);
        const auto ib = std::find(menus.begin(), menus.end(), b->menuPath);
        return ia != ib ? ia < ib : a->position < b->position;
    });
    for (const ActionDefinition* action : all)
        state.actions.push_back({action->id, action->component,
                                 PMString(HostWideFromUTF8(action->name), PMString::kDontTranslateDuringCall),
                                 PMString(HostWideFromUTF8(action->menuPath), PMString::kDontTranslateDuringCall),
                                 action->position, action->enabling});
}

IActionComponent* Component(UIState& state, ClassID componentClass)
{
    // Components are kept for the session, so the object that sets an action's state is also the
    // one that performs it. A class that could not be made is remembered as null and not tried
    // again. The returned pointer is not referenced.
    auto found = state.components.find(componentClass);
    if (found == state.components.end())
        found = state.components.emplace(componentClass, Make<IActionComponent>(componentClass)).first;
    return found->second.get();
}

bool AnySuppressed(const std::function<bool(ISuppressedUI&)>& ask)
{
    // Asks the suppressing services in registration order and stops at the first that says yes, so
    // one plug-in is enough to hide or disable something and no other can overrule it.
    for (const auto& suppressed : ServicesWith<ISuppressedUI>(kSuppressedUIService))
        if (ask(*suppressed))
            return true;
    return false;
}

bool MenuSuppressed(const PMString& menuPath, bool hidden)
{
    // With `hidden` the question is whether the menu is left out, otherwise whether it shows but
    // is disabled. UpdateStates asks the first before it collects an action and the second when it
    // settles the action's state.
    return AnySuppressed([&](ISuppressedUI& ui) {
        return hidden ? ui.IsSubMenuHidden(menuPath) : ui.IsSubMenuDisabled(menuPath);
    });
}

// The states of the actions: each component sets those of its actions,
// from enabled or, for those of custom enabling, from disabled; actions
// that need a document, suppressed actions and menus are disabled (hidden
// ones left out).
void UpdateStates(UIState& state, IActionStateList& list, std::vector<const IActionManager::Action*>* order)
{
    ReadActions(state);
    IActiveContext* context = GetActiveContext();
    const bool hasDocument = context != nullptr && context->GetContextDocument() != nullptr;
    // Actions are grouped by component so that each component gets one call with its own actions.
    // The map is ordered by class, so the resulting list does not follow the menus; GetMenuItems
    // puts the items back in menu order.
    std::map<ClassID, std::vector<const IActionManager::Action*>> byComponent;
    for (const auto& action : state.actions) {
        if (AnySuppressed([&](ISuppressedUI& ui) { return ui.IsActionHidden(action.id); }) ||
            MenuSuppressed(action.menuPath, true))
            continue;
        byComponent[action.component].push_back(&action);
    }
    for (const auto& [componentClass, actions] : byComponent) {
        // The component works on a list of its own, filled in the order of `actions`. Entry i of
        // one therefore belongs to entry i of the other when the results are read back below; a
        // component may change states and names but must keep the list's length and order.
        IActionStateList part;
        for (const auto* action : actions)
            part.AddAction(action->id, (action->enabling & kCustomEnabling) != 0 ? kDisabled_Unselected
                                                                                 : kEnabledAction);
        if (IActionComponent* component = Component(state, componentClass))
            component->UpdateActionStates(context, &part, gGlobalMouse, nullptr);
        for (int32_t i = 0; i < part.Length(); ++i) {
            const auto* action = actions[static_cast<size_t>(i)];
            // The component's answer is only a proposal: an action that needs a document when
            // there is none, a disabled action or a disabled menu overrides it. An action that the
            // component enabled can thus still come out disabled, but one it left disabled is not
            // enabled here.
            int16_t value = part.GetNthActionState(i);
            if (((action->enabling & kDisableIfNoFrontDocument) != 0 && !hasDocument) ||
                AnySuppressed([&](ISuppressedUI& ui) { return ui.IsActionDisabled(action->id); }) ||
                MenuSuppressed(action->menuPath, false))
                value = kDisabled_Unselected;
            list.AddAction(action->id, value);
            PMString name;
            if (part.GetNthActionName(i, name))
                list.SetNthActionName(list.Length() - 1, name);
            // Kept parallel to `list`: one pointer for each action added. The indices agree only
            // if the caller's list was empty on entry, as it is in Perform and GetMenuItems.
            if (order != nullptr)
                order->push_back(action);
        }
    }
}

bool Perform(UIState& state, ActionID id)
{
    ReadActions(state);
    // States are worked out afresh instead of being taken from an earlier menu, so an action that
    // has become disabled since the menu was shown is refused. A hidden action is not in the list
    // at all and ends at the final return false.
    IActionStateList list;
    std::vector<const IActionManager::Action*> order;
    UpdateStates(state, list, &order);
    for (int32_t i = 0; i < list.Length(); ++i) {
        if (list.GetNthAction(i) != id)
            continue;
        if ((list.GetNthActionState(i) & kEnabledAction) == 0)
            return false;
        // Copies, because the filters get them by address and may change them; the registered
        // action must stay as it was. The filters run in registration order and each sees what the
        // one before it left. The component looked up afterwards may thus be another than the
        // registered one, and it is given the filtered action ID, not `id`.
        ClassID componentClass = order[static_cast<size_t>(i)]->component;
        ActionID action = id;
        PMString name = order[static_cast<size_t>(i)]->name;
        PMString area = order[static_cast<size_t>(i)]->menuPath;
        for (const auto& filter : ServicesWith<IActionFilter>(kActionFilterService))
            filter->FilterAction(&componentClass, &action, &name, &area);
        IActionComponent* component = Component(state, componentClass);
        if (component == nullptr)
            return false;
        // True is returned once the component has been called, whatever the action then achieved.
        // The layout is redrawn in any case, since the action may have changed the document.
        component->DoAction(GetActiveContext(), action, gGlobalMouse, nullptr);
        if (gPresenter != nullptr)
            gPresenter->InvalidateLayout();
        return true;
    }
    return false;
}

// ---- Trackers and tools ----

void RegisterTrackers(UIState& state);

class TrackerFactoryImpl final : public CPMUnknown<ITrackerFactory> {
public:
    using CPMUnknown::CPMUnknown;
    // A second installation for the same widget and tool replaces the first, so among the
    // registrars the last one to name a pair decides.
    void InstallTracker(ClassID widget, ClassID tool, ClassID tracker) override
    {
        State().trackerClasses[{widget, tool}] = tracker;
    }
    void RemoveTracker(ClassID widget, ClassID tool) override { State().trackerClasses.erase({widget, tool}); }
    ClassID GetTrackerClass(ClassID widget, ClassID tool) const override
    {
        // The trackers are registered on the first lookup, which is why the lookup goes through
        // RegisterTrackers and InstallTracker does not: the registrars call InstallTracker while
        // that registration is still going on.
        UIState& state = State();
        RegisterTrackers(state);
        const auto found = state.trackerClasses.find({widget, tool});
        return found != state.trackerClasses.end() ? found->second : kInvalidClass;
    }
};

void RegisterTrackers(UIState& state)
{
    if (state.trackersRegistered || !Running())
        return;
    // Set before the registrars run, so that a registrar asking the factory for a tracker class
    // gets what is installed so far instead of starting the registration over.
    state.trackersRegistered = true;
    InterfacePtr<ITrackerFactory> factory(GetExecutionContextSession(), IID_ITRACKERFACTORY);
    for (const auto& registrar : ServicesWith<ITrackerRegister>(kTrackerRegisterService))
        registrar->Register(factory.get());
}

void MakeTools(UIState& state)
{
    if (state.toolsMade || !Running())
        return;
    state.toolsMade = true;
    // The host's pointer tool comes first, so it is the one active at the start, and the plug-ins'
    // tools follow in load order.
    std::vector<std::pair<ClassID, PluginID>> classes{{kPointerToolBoss, kHostPluginID}};
    for (const PluginUIResources* resources : SessionUIResources())
        for (const ToolDefinition& tool : resources->tools)
            classes.emplace_back(tool.toolClass, resources->pluginId);
    int32_t number = 0;
    for (const auto& [toolClass, plugin] : classes) {
        InterfacePtr<ITool> tool = Make<ITool>(toolClass);
        if (!tool) {
            HostReport("the tool class " + HostHex(toolClass.Get()) + " has no tool");
            continue;
        }
        // The number advances only for tools that could be made, so numbers have no gaps: if the
        // second class of three fails, the pointer tool has 0 and the third class gets 1.
        tool->Init(number++, plugin);
        state.tools.push_back(tool);
    }
    if (!state.tools.empty()) {
        // The first tool is selected directly and not through SetActive, so the presenter is not
        // told of a tool change while the tools are still being made.
        state.activeTool = state.tools.front().get();
        state.activeTool->Select();
    }
}

void SetActive(UIState& state, ITool* tool)
{
    // Selecting the active tool again is no change: it gets neither Deselect nor Select. Otherwise
    // the old tool is deselected before the new one is selected, and the presenter is told last,
    // when the new tool is already in place.
    if (tool == state.activeTool)
        return;
    if (state.activeTool != nullptr)
        state.activeTool->Deselect();
    state.activeTool = tool;
    if (tool != nullptr)
        tool->Select();
    if (gPresenter != nullptr)
        gPresenter->ToolChanged();
}

class ToolBoxUtilsImpl final : public CPMUnknown<IToolBoxUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ITool* QueryActiveTool() const override
    {
        // The Query methods add a reference that the caller has to release, while GetTools below
        // returns bare pointers that live as long as the session's tool list.
        UIState& state = State();
        MakeTools(state);
        if (state.activeTool != nullptr)
            state.activeTool->AddRef();
        return state.activeTool;
    }
    ITool* QueryTool(ClassID toolClass) const override
    {
        UIState& state = State();
        MakeTools(state);
        for (const auto& tool : state.tools) {
            if (HostBossClass(tool.get()) == toolClass) {
                tool->AddRef();
                return tool.get();
            }
        }
        return nullptr;
    }
    void SetActiveTool(ITool* tool) override
    {
        UIState& state = State();
        MakeTools(state);
        // Only a tool of the list is accepted. Any other object, and null, matches no entry and
        // leaves the active tool as it is, so the unreferenced activeTool pointer cannot come to
        // point outside the list.
        for (const auto& each : state.tools)
            if (each.get() == tool)
                SetActive(state, tool);
    }
    std::vector<ITool*> GetTools() const override
    {
        UIState& state = State();
        MakeTools(state);
        std::vector<ITool*> tools;
        for (const auto& tool : state.tools)
            tools.push_back(tool.get());
        return tools;
    }
};

// The host's pointer tool: a click selects the topmost page item under it.
class PointerToolImpl final : public CTool {
public:
    explicit PointerToolImpl(IPMUnknown* boss) : CTool(boss, 1, false, true) {}
    void Init(int32_t number, PluginID plugin) override
    {
        // This name is what HostUI::SelectToolByName compares, so "Selection" picks the pointer
        // tool.
        SetName(PMString("Selection", PMString::kDontTranslateDuringCall));
        InitWidget(WidgetID(kPointerToolBoss.Get()), number, plugin, PMRect(0, 0, 30, 24));
    }
};

// ---- The layout view ----

UIDRef FrontSpreadOf()
{
    // The spread in view is that of the layout's current page. Where the document has no current
    // page, or the page belongs to no spread, the first spread of the document stands in. Without
    // a front document or any spread the result is UIDRef::gNull, which the callers take as
    // nothing to work on.
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> documents(app ? app->QueryDocumentList() : nullptr);
    IDocument* front = documents ? documents->GetFrontDocument() : nullptr;  // not referenced
    if (front == nullptr)
        return UIDRef::gNull;
    IDataBase* db = ::GetDataBase(front);
    InterfacePtr<ILayoutControlData> layout(RootRef(db), IID_ILAYOUTCONTROLDATA);
    UID page = layout ? layout->GetPage() : kInvalidUID;
    UID spread = page != kInvalidUID ? SpreadOf(db, page) : kInvalidUID;
    if (spread == kInvalidUID) {
        InterfacePtr<ISpreadList> spreads(RootRef(db), IID_ISPREADLIST);
        if (spreads && spreads->Count() > 0)
            spread = spreads->GetNth(0);
    }
    return spread != kInvalidUID ? UIDRef(db, spread) : UIDRef::gNull;
}

// The view through which trackers reach the layout. It keeps no scrolling or scale itself: both
// matrices come from the presenter at each call, so they follow the window, and without one they
// are default matrices.
class LayoutViewImpl final : public DVControlView {
public:
    explicit LayoutViewImpl(IPMUnknown* boss) : DVControlView(boss) {}
    void Invalidate() override
    {
        if (gPresenter != nullptr)
            gPresenter->InvalidateLayout();
    }
    PMMatrix GetContentToWindowMatrix() const override
    {
        return gPresenter != nullptr ? gPresenter->PasteboardToWindow() : PMMatrix();
    }
    PMMatrix GetWindowToGlobalMatrix() const override
    {
        return gPresenter != nullptr ? gPresenter->WindowToGlobal() : PMMatrix();
    }
};

// The layout data of the front document, as the layout view's.
class LayoutViewDataImpl final : public CPMUnknown<ILayoutControlData> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetPage() const override { return With<UID>([](ILayoutControlData& d) { return d.GetPage(); }, kInvalidUID); }
    void SetPage(UID page) override
    {
        // SetPage returns nothing, and With needs a value to return, so the lambda gives a dummy 0
        // after the call. Invalidate uses the same form with true, to learn whether there was a
        // document to call.
        With<int>([page](ILayoutControlData& d) { return d.SetPage(page), 0; }, 0);
    }
    UIDRef GetDocumentRef() const override
    {
        return With<UIDRef>([](ILayoutControlData& d) { return d.GetDocumentRef(); }, UIDRef::gNull);
    }
    UIDRef GetSpreadRef() const override
    {
        return With<UIDRef>([](ILayoutControlData& d) { return d.GetSpreadRef(); }, UIDRef::gNull);
    }
    int32_t GetInvalidationCount() const override
    {
        return With<int32_t>([](ILayoutControlData& d) { return d.GetInvalidationCount(); }, 0);
    }
    void Invalidate() override
    {
        // The document's redraws the view.
        if (!With<bool>([](ILayoutControlData& d) { return d.Invalidate(), true; }, false) && gPresenter != nullptr)
            gPresenter->InvalidateLayout();
    }

private:
    template <class R, class F>
    R With(F&& f, R otherwise) const
    {
        // Looks the front document up again at each call and does not keep it, so closing a
        // document or bringing another to the front takes effect at once. `otherwise` is returned
        // when there is no spread to show or the document has no layout data.
        const UIDRef spread = FrontSpreadOf();
        if (spread == UIDRef::gNull)
            return otherwise;
        InterfacePtr<ILayoutControlData> data(RootRef(spread.GetDataBase()), IID_ILAYOUTCONTROLDATA);
        return data ? f(*data) : otherwise;
    }
};

IControlView* LayoutView(UIState& state)
{
    // Made on first request and only while a session runs; before that the result is null. The
    // state holds the reference and callers get a bare pointer.
    if (!state.layoutView && Running())
        state.layoutView = Make<IControlView>(kLayoutWidgetBoss);
    return state.layoutView.get();
}

// The topmost page item of the front spread under the pasteboard point.
UIDRef ItemAt(const PMPoint& pasteboard)
{
    const UIDRef spread = FrontSpreadOf();
    if (spread == UIDRef::gNull)
        return UIDRef::gNull;
    IDataBase* db = spread.GetDataBase();
    InterfacePtr<IPMUnknown> spreadObject(spread, IID_IHIERARCHY);
    // This matrix leads from the spread to the pasteboard, so it is inverted to bring the point
    // into spread coordinates, where the items' bounds are compared. That way the point is
    // converted once, not each item's bounds.
    PMMatrix toSpread = InnerToPasteboardMatrix(spreadObject.get());
    toSpread.Invert();
    const PMPoint point = toSpread.Transform(pasteboard);
    UIDRef hit = UIDRef::gNull;
    // Children are visited in order and a later hit replaces an earlier one, so the item drawn
    // last wins: with A below B and the point inside both, `hit` is first A, then B. The test uses
    // the bounding box and not the outline. A page item's own children are not visited, and the
    // pages' layer is left out so that a page is not taken for an item.
    std::function<void(UID)> walk = [&](UID parent) {
        for (UID child : Children(db, parent)) {
            if (IsPageItemClass(db, child)) {
                InterfacePtr<IGeometry> geometry(db, child, IID_IGEOMETRY);
                if (geometry) {
                    const PMRect bounds = geometry->GetStrokeBoundingBox(ToSpread(db, child));
                    if (bounds.Contains(point))
                        hit = UIDRef(db, child);
                }
                continue;
            }
            InterfacePtr<ISpreadLayer> layer(db, child, IID_ISPREADLAYER);
            if (layer && !layer->IsPagesLayer())
                walk(child);
        }
    };
    walk(spread.GetUID());
    return hit;
}

void SelectAt(const PMPoint& pasteboard)
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    const UIDRef item = ItemAt(pasteboard);
    InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
    // The present selection, read before it changes. A shift click extends it only if it is not
    // empty and lies in the same document; otherwise the clicked item replaces it. With A and B
    // selected, a shift click on B leaves A, and one on C gives A, B and C. A shift click on empty
    // space keeps the selection, a plain one clears it.
    UIDList items = target ? target->GetUIDList() : UIDList();
    if (item == UIDRef::gNull) {
        if (!gModifiers.shift)
            selection->DeselectAll();
    } else if (gModifiers.shift && items.GetDataBase() == item.GetDataBase() && !items.IsEmpty()) {
        // Shift adds the item to the selection, or takes it out.
        if (items.Contains(item.GetUID()))
            items.Remove(items.Location(item.GetUID()));
        else
            items.Append(item.GetUID());
        selection->SelectPageItems(items);
    } else {
        selection->SelectPageItems(UIDList(item));
    }
    if (gPresenter != nullptr)
        gPresenter->InvalidateLayout();
}

bool SelectTextAtPoint(const PMPoint& pasteboard, int32_t start, int32_t length)
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    // Finds the topmost item under the point, then the story shown in it. No item there, or an
    // item without a story, gives false and leaves the selection alone. Start and length are
    // passed on as they are.
    const UIDRef item = ItemAt(pasteboard);
    IDataBase* db = item.GetDataBase();
    const UID story = db != nullptr ? HostLayout::GetStoryOfFrame(db, item.GetUID()) : kInvalidUID;
    if (selection == nullptr || story == kInvalidUID)
        return false;
    selection->SelectText(UIDRef(db, story), start, length);
    if (gPresenter != nullptr)
        gPresenter->InvalidateLayout();
    return true;
}

// ---- Panels ----

void MakePanels(UIState& state)
{
    if (state.panelsMade || !Running())
        return;
    // Set before any class is created: a view made below may ask for its panel while it is set up,
    // and PanelHolding would otherwise start making the panels again. The lists are filled in this
    // one pass, so pointers to their elements stay good until the state goes.
    state.panelsMade = true;
    // Builds one panel or dialog: the object of the panel class, which acts as container, and the
    // view it holds. `own` is the interface the boss is created through, the dialog controller for
    // dialogs; the control view is then queried from the same boss. If either view is missing the
    // definition is reported and left out of the list.
    auto make = [](const PanelDefinition& definition, std::vector<Panel>& into, PMIID own) {
        Panel panel;
        panel.definition = definition;
        InterfacePtr<IPMUnknown> boss(static_cast<IPMUnknown*>(CreateObject(definition.panelClass, own)));
        panel.view = InterfacePtr<IControlView>(boss.get(), IID_ICONTROLVIEW);
        panel.content = Make<IControlView>(definition.viewClass);
        if (!panel.view || !panel.content) {
            HostReport("the panel " + definition.name + " cannot be made from its classes");
            return;
        }
        panel.view->SetWidgetID(definition.widget);
        // Panel and content get the same frame, starting at the origin. No redraw is asked for,
        // since nothing shows yet and the entry is not in its list.
        panel.view->SetFrame(PMRect(0, 0, definition.width, definition.height), false);
        panel.content->SetWidgetID(definition.viewWidget);
        panel.content->SetFrame(PMRect(0, 0, definition.width, definition.height), false);
        into.push_back(std::move(panel));
    };
    for (const PluginUIResources* resources : SessionUIResources()) {
        for (const PanelDefinition& definition : resources->panels)
            make(definition, state.panels, IID_ICONTROLVIEW);
        for (const PanelDefinition& definition : resources->dialogs)
            make(definition, state.dialogs, IID_IDIALOGCONTROLLER);
    }
}

Panel* FindPanel(UIState& state, WidgetID widget)
{
    MakePanels(state);
    for (Panel& panel : state.panels)
        if (panel.definition.widget == widget)
            return &panel;
    return nullptr;
}

// The panel or dialog whose own view or content is the boss.
Panel* PanelHolding(UIState& state, const IPMUnknown* boss, bool asContent)
{
    MakePanels(state);
    for (auto* list : {&state.panels, &state.dialogs}) {
        for (Panel& panel : *list) {
            // Two interface pointers of one boss can differ, so both sides are brought to the same
            // interface, IControlView, before they are compared. The temporary InterfacePtrs
            // release what they queried at the end of the condition.
            IControlView* view = asContent ? panel.content.get() : panel.view.get();
            if (view != nullptr && InterfacePtr<IPMUnknown>(view, IID_ICONTROLVIEW).get() ==
                                       InterfacePtr<IPMUnknown>(boss, IID_ICONTROLVIEW).get())
                return &panel;
        }
    }
    return nullptr;
}

class PanelControlDataImpl final : public CPMUnknown<IPanelControlData> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t Length() const override { return Content() != nullptr ? 1 : 0; }
    IControlView* GetWidget(int32_t index) const override { return index == 0 ? Content() : nullptr; }
    IControlView* FindWidget(WidgetID widget, int32_t depth) const override
    {
        IControlView* content = Content();
        // The depth counts levels from the content down: 1 looks at the content only, 2 also at
        // what the content itself holds, and so on. Each step passes depth minus one to the panel
        // data of the next level, so the search ends at 0 even if the views go deeper.
        if (content == nullptr || depth < 1)
            return nullptr;
        if (content->GetWidgetID() == widget)
            return content;
        InterfacePtr<IPanelControlData> deeper(content, IID_IPANELCONTROLDATA);
        return deeper ? deeper->FindWidget(widget, depth - 1) : nullptr;
    }

private:
    IControlView* Content() const
    {
        // This interface sits on the panel's own view, so the panel is looked up by that view and
        // not by its content.
        Panel* panel = PanelHolding(State(), GetBoss(), false);
        return panel != nullptr ? panel->content.get() : nullptr;
    }
};

// A shown palette's window: its handle is the palette's native window.
class PaletteWindowImpl final : public CPMUnknown<IMainWindow> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetMainWindowHandle() const override
    {
        // The object stores no handle. It finds the panel whose window it is and asks the
        // presenter for the native window each time. Once ShowPanel has dropped it from its panel
        // the answer is 0, even if a plug-in still holds a reference to it.
        for (const Panel& panel : State().panels)
            if (panel.window && InterfacePtr<IPMUnknown>(panel.window.get(), IID_IMAINWINDOW).get() ==
                                    InterfacePtr<IPMUnknown>(this, IID_IMAINWINDOW).get())
                return gPresenter != nullptr ? static_cast<int32_t>(gPresenter->GetPanelWindow(panel.definition.widget))
                                             : 0;
        return 0;
    }
};

void SetFocus(IControlView* view);

class PanelMgrImpl final : public CPMUnknown<IPanelMgr> {
public:
    using CPMUnknown::CPMUnknown;
    std::vector<WidgetID> GetPanels() const override
    {
        std::vector<WidgetID> panels;
        for (const auto& panel : HostUI::GetPanels())
            panels.push_back(panel.widget);
        return panels;
    }
    IControlView* GetPanelFromWidgetID(WidgetID widget) const override
    {
        Panel* panel = FindPanel(State(), widget);
        return panel != nullptr ? panel->view.get() : nullptr;
    }
    WidgetID GetPanelContaining(const IControlView* view) const override
    {
        // The view may be the content or the container, so both are tried. A view that belongs to
        // no panel or dialog gives an empty WidgetID.
        Panel* panel = PanelHolding(State(), view, true);
        if (panel == nullptr)
            panel = PanelHolding(State(), view, false);
        return panel != nullptr ? panel->definition.widget : WidgetID();
    }
    void ShowPanelByWidgetID(WidgetID panel) override { HostUI::ShowPanel(panel, true); }
    void HidePanelByWidgetID(WidgetID panel) override { HostUI::ShowPanel(panel, false); }
    bool IsPanelWithWidgetIDShown(WidgetID panel) const override { return HostUI::IsPanelShown(panel); }
    uintptr_t GetPaletteWindow(WidgetID panel) const override
    {
        return gPresenter != nullptr && HostUI::IsPanelShown(panel) ? gPresenter->GetPanelWindow(panel) : 0;
    }
    PMString GetPanelName(WidgetID widget) const override
    {
        Panel* panel = FindPanel(State(), widget);
        return panel != nullptr ? PMString(HostWideFromUTF8(panel->definition.name), PMString::kDontTranslateDuringCall)
                                : PMString();
    }
    void SetKeyFocus(IControlView* view) override { SetFocus(view); }
    IControlView* GetKeyFocus() const override { return State().keyFocus; }
};

class DialogMgrImpl final : public CPMUnknown<IDialogMgr> {
public:
    using CPMUnknown::CPMUnknown;
    Result RunModalDialog(WidgetID widget) override
    {
        UIState& state = State();
        MakePanels(state);
        Panel* dialog = nullptr;
        for (Panel& each : state.dialogs)
            if (each.definition.widget == widget)
                dialog = &each;
        // An unknown dialog counts as cancelled, and no controller is called for it.
        if (dialog == nullptr)
            return kCancelled;
        InterfacePtr<IDialogController> controller(dialog->view.get(), IID_IDIALOGCONTROLLER);
        if (!controller)
            return kCancelled;
        HostSession* session = HostSession::Current();
        // The flags from before the dialog are put back whole at the end. Because they are saved
        // and not merely cleared, a dialog opened from within another leaves the outer one's
        // kModalDialogUp in place.
        const uint32_t flags = session->GetIdleFlags();
        session->SetIdleFlags(flags | IIdleTask::kModalDialogUp);
        // The controller's calls come in a fixed order: the fields are initialized on each run,
        // since the dialog object is reused for the whole session; they are validated after an OK;
        // applied only if the result is OK; and ClosingDialog follows in either case.
        controller->InitializeDialogFields();
        Result result = kCancelled;
        for (;;) {
            // The loop repeats only for a dialog that a presenter shows: answering OK with a field
            // that fails brings it up again with the fields as they are. The headless answer would
            // be the same each time, so without a presenter there is one pass.
            result = gPresenter != nullptr ? gPresenter->RunDialog(widget, dialog->content.get()) : state.headlessAnswer;
            // Fields that are not valid keep a shown dialog up.
            if (result != kOK || controller->ValidateDialogFields() == WidgetID() || gPresenter == nullptr)
                break;
        }
        if (result == kOK)
            controller->ApplyDialogFields();
        controller->ClosingDialog();
        session->SetIdleFlags(flags);
        return result;
    }
    std::vector<WidgetID> GetDialogs() const override
    {
        std::vector<WidgetID> dialogs;
        for (const auto& dialog : HostUI::GetDialogs())
            dialogs.push_back(dialog.widget);
        return dialogs;
    }
    PMString GetDialogTitle(WidgetID widget) const override
    {
        for (const auto& dialog : HostUI::GetDialogs())
            if (dialog.widget == widget)
                return PMString(HostWideFromUTF8(dialog.name), PMString::kDontTranslateDuringCall);
        return PMString();
    }
};

// ---- Key handlers ----

// The widget (its boss's event handler) that gets the keys first; null:
// the layout view.
void SetFocus(IControlView* view)
{
    UIState& state = State();
    // View and handler change together and the presenter hears of it last. A null view clears
    // both, which gives the keys back to the layout view. A view without an event handler still
    // takes the focus, and KeyDown then has no focused handler to call.
    state.keyFocus = view;
    state.keyFocusHandler = view != nullptr ? InterfacePtr<IEventHandler>(view, IID_IEVENTHANDLER)
                                            : InterfacePtr<IEventHandler>();
    if (gPresenter != nullptr)
        gPresenter->KeyFocusChanged(view);
}

class EventDispatcherImpl final : public CPMUnknown<IEventDispatcher> {
public:
    using CPMUnknown::CPMUnknown;
    void AddEventHandler(IEventHandler* handler, bool front) override
    {
        if (handler == nullptr)
            return;
        // The reference added here is the one the InterfacePtr below takes over and releases when
        // the handler is removed. The same handler added twice is in the list twice, and
        // RemoveEventHandler takes out one entry per call.
        handler->AddRef();
        auto& handlers = State().eventHandlers;
        InterfacePtr<IEventHandler> held(handler);
        // KeyDown asks the handlers from the front and stops at the first that uses the key, so
        // `front` means being asked before those already there.
        if (front)
            handlers.insert(handlers.begin(), held);
        else
            handlers.push_back(held);
    }
    void RemoveEventHandler(IEventHandler* handler) override
    {
        auto& handlers = State().eventHandlers;
        const auto found = std::find_if(handlers.begin(), handlers.end(),
                                        [handler](const auto& each) { return each.get() == handler; });
        if (found != handlers.end())
            handlers.erase(found);
    }
    void SetKeyFocus(IEventHandler* handler) override
    {
        UIState& state = State();
        InterfacePtr<IControlView> view(handler, IID_ICONTROLVIEW);
        state.keyFocus = view.get();
        // Referenced before the reset: if the handler already has the focus, releasing the old
        // reference first could destroy it. The reference also keeps the boss alive whose view
        // keyFocus points at without a reference of its own.
        if (handler != nullptr)
            handler->AddRef();
        state.keyFocusHandler.reset(handler);
        if (gPresenter != nullptr)
            gPresenter->KeyFocusChanged(view.get());
    }
    IEventHandler* QueryKeyFocusHandler() const override
    {
        IEventHandler* handler = State().keyFocusHandler.get();
        if (handler != nullptr)
            handler->AddRef();
        return handler;
    }
};

// ---- Drawing ----

class DrwEvtDispatcherImpl final : public CPMUnknown<IDrwEvtDispatcher> {
public:
    using CPMUnknown::CPMUnknown;
    void RegisterHandler(ClassID eventId, IDrwEvtHandler* handler, int32_t priority) override
    {
        UIState& state = State();
        auto& list = state.drawHandlers[eventId];
        // drawOrder is one counter for all events and only goes up, which gives each registration
        // its place. Higher priorities come first and equal ones in the order of registration:
        // handlers registered with 5, 10 and 5 are asked as 10, then the first 5, then the second.
        list.push_back({handler, priority, state.drawOrder++});
        std::stable_sort(list.begin(), list.end(), [](const DrawHandler& a, const DrawHandler& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
        });
    }
    void UnRegisterHandler(ClassID eventId, IDrwEvtHandler* handler) override
    {
        // Removes every registration of the handler for this event, whatever its priority; those
        // for other events stay and need a call of their own.
        auto& list = State().drawHandlers[eventId];
        std::erase_if(list, [handler](const DrawHandler& each) { return each.handler == handler; });
    }
};

void RegisterDrawHandlers(UIState& state)
{
    if (state.drawHandlersRegistered || !Running())
        return;
    state.drawHandlersRegistered = true;
    InterfacePtr<IDrwEvtDispatcher> dispatcher(GetExecutionContextSession(), IID_IDRWEVTDISPATCHER);
    // The handlers are held here before any of them registers, because the dispatcher's lists keep
    // bare pointers to them.
    state.drawHandlerObjects = ServicesWith<IDrwEvtHandler>(kDrawEventService);
    for (const auto& handler : state.drawHandlerObjects)
        handler->Register(dispatcher.get());
}

// Sends the event; true when a handler answered true.
bool Send(UIState& state, ClassID eventId, IPMUnknown* object, GraphicsData& graphics, int32_t flags)
{
    // Lives on the stack for this one event, so a handler must not keep its address. Handlers are
    // asked in the sorted order, and the first to answer true ends the event: those of lower
    // priority do not see it.
    DrawEventData data{object, flags, &graphics};
    // Copied: a handler may unregister while it runs.
    const auto handlers = state.drawHandlers[eventId];
    for (const DrawHandler& each : handlers)
        if (each.handler->HandleDrawEvent(eventId, &data))
            return true;
    return false;
}

// Draws one spread by walking spread, layers, pages and items, and sends the plug-ins' draw events
// around each. The references and flags stay the same for the whole walk, and all drawing goes to
// the one port.
struct SpreadDrawer {
    UIState& state;
    IDataBase* db;
    HostGraphicsPort& port;
    GraphicsData graphics;
    int32_t flags;

    void Bracket(ClassID draw, ClassID begin, ClassID end, UID uid, const std::function<void()>& inside)
    {
        InterfacePtr<IPMUnknown> object(db, uid, IID_IHIERARCHY);
        // A handler that answers true to the draw event has taken the object over: its begin and
        // end events are not sent and nothing inside it is drawn, so answering for a layer
        // suppresses all of its items. The answers to begin and end are not looked at, so once
        // begin has been sent the end follows.
        if (Send(state, draw, object.get(), graphics, flags))
            return;
        Send(state, begin, object.get(), graphics, flags);
        inside();
        Send(state, end, object.get(), graphics, flags);
    }

    // A frame's edges in light blue (the way the layout shows frames).
    void Edges(UID item)
    {
        InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
        if (!geometry)
            return;
        const PMRect bounds = geometry->GetPathBoundingBox();
        // Each corner is transformed by itself, so the frame of a rotated item is drawn rotated
        // and not as an upright box around it.
        const PMMatrix toSpread = ToSpread(db, item);
        port.gsave();
        port.setrgbcolor(0.29, 0.56, 0.89);
        port.setlinewidth(0);
        port.newpath();
        // The first corner is repeated at the end, so four segments close the outline without a
        // closing operator.
        const PMPoint corners[] = {{bounds.Left(), bounds.Top()}, {bounds.Right(), bounds.Top()},
                                   {bounds.Right(), bounds.Bottom()}, {bounds.Left(), bounds.Bottom()},
                                   {bounds.Left(), bounds.Top()}};
        for (size_t i = 0; i < std::size(corners); ++i) {
            const PMPoint p = toSpread.Transform(corners[i]);
            if (i == 0) {
                port.moveto(p.X(), p.Y());
            } else {
                // A straight segment as a curve whose control points lie on it.
                const PMPoint q = toSpread.Transform(corners[i - 1]);
                // The control points are the segment's own ends: from q to p the curve has the
                // controls q and p and ends at p, so it stays on the straight line between them.
                port.curveto(q.X(), q.Y(), p.X(), p.Y(), p.X(), p.Y());
            }
        }
        port.stroke();
        port.grestore();
    }

    void Items(UID parent)
    {
        // Children are drawn in order, the later ones over the earlier, which is the same order in
        // which ItemAt looks for the topmost. A hidden item is skipped before any event is sent,
        // and a hidden group takes its members with it.
        for (UID item : Children(db, parent)) {
            InterfacePtr<IItemVisibility> visibility(db, item, IID_IITEMVISIBILITY);
            if (visibility && visibility->IsHidden())
                continue;
            // Groups are tested before other page items: a group has messages of its own and draws
            // its members instead of edges. Since it calls Items again, groups may be nested.
            if (db->GetClass(item) == kGroupItemBoss)
                Bracket(kDrawGroupMessage, kBeginGroupMessage, kEndGroupMessage, item, [&] { Items(item); });
            else if (IsPageItemClass(db, item))
                Bracket(kDrawShapeMessage, kBeginShapeMessage, kEndShapeMessage, item, [&] { Edges(item); });
        }
    }

    void Page(UID page)
    {
        Bracket(kDrawPageMessage, kBeginPageMessage, kEndPageMessage, page, [&] {
            InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
            if (geometry) {
                const PMRect bounds = geometry->GetStrokeBoundingBox(ToSpread(db, page));
                port.gsave();
                port.setrgbcolor(0, 0, 0);
                port.setlinewidth(0);
                port.rectstroke(bounds.Left(), bounds.Top(), bounds.Width(), bounds.Height());
                port.grestore();
            }
            InterfacePtr<IMasterPage> master(db, page, IID_IMASTERPAGE);
            if (master && master->GetMasterSpreadUID() != kInvalidUID) {
                const UID masterSpread = master->GetMasterSpreadUID();
                // The master's layers are drawn without its pages' layer. Besides leaving out the
                // master's page borders, this ends the recursion: Page is reached only through a
                // pages' layer, so a master's own master is not followed. The master comes after
                // the page's border and, with the pages' layer first, below the spread's own
                // items.
                Bracket(kDrawMasterSpreadMessage, kBeginMasterSpreadMessage, kEndMasterSpreadMessage, masterSpread,
                        [&] { Layers(masterSpread, false); });
            }
        });
    }

    // The content layers of the spread (and the pages' layer first when
    // `pages`).
    void Layers(UID spread, bool pages)
    {
        for (UID part : Children(db, spread)) {
            InterfacePtr<ISpreadLayer> layer(db, part, IID_ISPREADLAYER);
            if (!layer)
                continue;
            if (layer->IsPagesLayer()) {
                if (pages)
                    Bracket(kDrawSpreadPageMessage, kBeginSpreadPageMessage, kEndSpreadPageMessage, part, [&] {
                        for (UID page : Children(db, part))
                            Page(page);
                    });
                continue;
            }
            // A layer without a document layer counts as visible; only one whose document layer is
            // switched off is skipped, and then without any event.
            InterfacePtr<IDocumentLayer> docLayer(layer->QueryDocLayer());
            if (docLayer && !docLayer->IsVisible())
                continue;
            Bracket(kDrawLayerMessage, kBeginLayerMessage, kEndLayerMessage, part, [&] { Items(part); });
        }
    }
};

// ---- Drag and drop ----

class FlavorIterator final : public DataObjectIterator {
public:
    explicit FlavorIterator(const std::vector<DragItem>& items) : fItems(items) {}
    DragDropFlavorResponse FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const override
    {
        // The flavor has to be present in every item. With one item offering A and B and another
        // offering only B, B is found and A is not. An empty drag is answered with no, since the
        // loop alone would say yes to any flavor.
        if (fItems.empty())
            return {};
        for (const DragItem& item : fItems)
            if (std::find(item.flavors.begin(), item.flavors.end(), flavor) == item.flavors.end())
                return {};
        return {true, 0};
    }

private:
    // A reference to the live list, not a copy: flavors added after the iterator was made are seen
    // too, and it must not be used once the UI state is gone.
    const std::vector<DragItem>& fItems;
};

class DragDropControllerImpl final : public CPMUnknown<IDragDropController> {
public:
    using CPMUnknown::CPMUnknown;
    IDataExchangeHandler* QueryHandler(PMFlavor flavor) override
    {
        // Registration order decides if several handlers serve the same flavor. The reference
        // added is for the caller; the one in the temporary list goes when the loop is left.
        for (const auto& handler : ServicesWith<IDataExchangeHandler>(kDataExchangeHandlerService)) {
            if (handler->GetFlavor() == flavor) {
                handler->AddRef();
                return handler.get();
            }
        }
        return nullptr;
    }
    void SetSourceHandler(IDataExchangeHandler* handler) override
    {
        // The added reference is the one the InterfacePtr takes over. Null is allowed and clears
        // the handler, and QuerySourceHandler then returns null.
        if (handler != nullptr)
            handler->AddRef();
        State().sourceHandler.reset(handler);
    }
    IDataExchangeHandler* QuerySourceHandler() override
    {
        IDataExchangeHandler* handler = State().sourceHandler.get();
        if (handler != nullptr)
            handler->AddRef();
        return handler;
    }
    uint32_t AddDragItem(uint32_t itemId) override
    {
        State().dragItems.push_back({itemId, {}});
        // The number returned is the item's place counted from 1, not the ID passed in.
        // AddItemFlavor expects this number: the first item added gives 1 and is found at index 0.
        // A number of 0 or beyond the list is ignored there.
        return static_cast<uint32_t>(State().dragItems.size());
    }
    void AddItemFlavor(uint32_t item, PMFlavor flavor, uint32_t) override
    {
        auto& items = State().dragItems;
        if (item >= 1 && item <= items.size())
            items[item - 1].flavors.push_back(flavor);
    }
    int32_t GetItemCount() const override { return static_cast<int32_t>(State().dragItems.size()); }
    ErrorCode InternalizeDrag(PMFlavor flavor) override
    {
        // Only checks whether the whole drag offers the flavor. The data itself stays with the
        // source handler, from which the drop target has to fetch it.
        return FlavorIterator(State().dragItems).FlavorExistsWithPriorityInAllObjects(flavor).exists ? kSuccess
                                                                                                    : kFailure;
    }
    const DataObjectIterator* GetDataObjectIterator() const override
    {
        // The controller owns the iterator and replaces it at the next call, so a caller must not
        // keep an earlier one.
        fIterator = std::make_unique<FlavorIterator>(State().dragItems);
        return fIterator.get();
    }

private:
    mutable std::unique_ptr<FlavorIterator> fIterator;
};

// The service providers a plug-in's boss names beside its filter,
// suppressed UI or command interceptor.
template <uint32_t Service>
class UIServiceProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    // The service is a template argument, so one class serves several services, each instance
    // registered under an implementation ID of its own in kRecords.
    ServiceID GetServiceID() override { return ServiceID(Service); }
};

// ---- Registration ----

enum : uint32_t {
    // These IDs count up from the first and tie kRecords to the interfaces listed in Resources.
    // Add new ones at the end, and give each a record, or the class that names it has no code
    // behind it.
    kActionManagerImpl = 0x7F0D40,
    kToolBoxUtilsImpl,
    kTrackerFactoryImpl,
    kDrwEvtDispatcherImpl,
    kDragDropControllerImpl,
    kEventDispatcherImpl,
    kPanelMgrImpl,
    kDialogMgrImpl,
    kPointerToolImpl,
    kLayoutViewImpl,
    kLayoutViewDataImpl,
    kHostActionComponentImpl,
    kPaletteWindowImpl,
};

class ActionManagerImpl final : public CPMUnknown<IActionManager> {
public:
    using CPMUnknown::CPMUnknown;
    std::vector<Action> GetActions() const override
    {
        ReadActions(State());
        return State().actions;
    }
    void UpdateActionStates(IActionStateList& list) override { UpdateStates(State(), list, nullptr); }
    bool PerformAction(ActionID action) override { return Perform(State(), action); }
};

// The host's own menu items.
class HostActionComponentImpl final : public CActionComponent {
public:
    using CActionComponent::CActionComponent;
    void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint, IPMUnknown*) override
    {
        // New and Quit are not touched and keep the state they came with; the others depend on a
        // document only. Undo and Redo are enabled even when there is nothing to take back, and
        // DoAction asks CanUndo and CanRedo before it acts.
        const bool hasDocument = context != nullptr && context->GetContextDocument() != nullptr;
        for (int32_t i = 0; i < list->Length(); ++i) {
            const uint32_t id = list->GetNthAction(i).Get();
            if (id == kSaveDocumentAction || id == kCloseDocumentAction || id == kUndoAction || id == kRedoAction ||
                id == kDeselectAllAction || id == kApplyMasterToPagesActionID)
                list->SetNthActionState(i, hasDocument ? kEnabledAction : kDisabled_Unselected);
        }
    }
    void DoAction(IActiveContext* context, ActionID action, GSysPoint, IPMUnknown*) override
    {
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
        InterfacePtr<IDocFileHandler> files(app.get(), IID_IDOCFILEHANDLER);
        IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
        // The context's document, not the session's front document, is what Save, Close, Undo and
        // Redo act on. Without one the reference is gNull and they do nothing.
        const UIDRef documentRef = document != nullptr ? ::GetUIDRef(document) : UIDRef::gNull;
        switch (action.Get()) {
        case kNewDocumentAction:
            if (files)
                files->NewDocument(PMString());
            break;
        case kSaveDocumentAction:
            if (files && documentRef != UIDRef::gNull)
                files->Save(documentRef);
            break;
        case kCloseDocumentAction:
            if (files && documentRef != UIDRef::gNull)
                files->Close(documentRef);
            break;
        case kUndoAction:
        case kRedoAction:
            if (documentRef != UIDRef::gNull) {
                InterfacePtr<IUndoFacility> undo(app.get(), IID_IUNDOFACILITY);
                IDataBase* db = documentRef.GetDataBase();
                if (undo && action.Get() == kUndoAction && undo->CanUndo(db))
                    undo->Undo(db);
                else if (undo && action.Get() == kRedoAction && undo->CanRedo(db))
                    undo->Redo(db);
            }
            break;
        case kDeselectAllAction:
            // Two steps: the host's selection is cleared first, then each layout action service is
            // told, with the front spread, to drop what it keeps selected itself. Without a spread
            // the second step is left out.
            if (ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr)
                selection->DeselectAll();
            // The plug-ins' own selections on the spread follow.
            if (const UIDRef spread = FrontSpreadOf(); spread != UIDRef::gNull)
                for (const auto& action : ServicesWith<ILayoutAction>(kLayoutActionService))
                    action->DeselectAll(spread);
            break;
        case kQuitAction:
            if (gPresenter != nullptr)
                gPresenter->Quit();
            break;
        case kApplyMasterToPagesActionID:
            // The stand-in's pages keep the master they have: the action is
            // there for the plug-ins that act on it before the host.
            HostReport("apply master to pages: the pages keep their masters");
            break;
        default:
            break;
        }
    }
};

// Ties each implementation ID to the code that makes it. The panel data and the service providers
// take their IDs from outside the enum above, because plug-ins name them in their own classes, and
// the host's classes in Resources do not use them.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<ActionManagerImpl, ImplKind::kPlain>(kActionManagerImpl, "ActionManagerImpl"),
    MakeImplementationRecord<ToolBoxUtilsImpl, ImplKind::kPlain>(kToolBoxUtilsImpl, "ToolBoxUtilsImpl"),
    MakeImplementationRecord<TrackerFactoryImpl, ImplKind::kPlain>(kTrackerFactoryImpl, "TrackerFactoryImpl"),
    MakeImplementationRecord<DrwEvtDispatcherImpl, ImplKind::kPlain>(kDrwEvtDispatcherImpl, "DrwEvtDispatcherImpl"),
    MakeImplementationRecord<DragDropControllerImpl, ImplKind::kPlain>(kDragDropControllerImpl,
                                                                       "DragDropControllerImpl"),
    MakeImplementationRecord<EventDispatcherImpl, ImplKind::kPlain>(kEventDispatcherImpl, "EventDispatcherImpl"),
    MakeImplementationRecord<PanelMgrImpl, ImplKind::kPlain>(kPanelMgrImpl, "PanelMgrImpl"),
    MakeImplementationRecord<DialogMgrImpl, ImplKind::kPlain>(kDialogMgrImpl, "DialogMgrImpl"),
    MakeImplementationRecord<PointerToolImpl, ImplKind::kPlain>(kPointerToolImpl, "PointerToolImpl"),
    MakeImplementationRecord<LayoutViewImpl, ImplKind::kPlain>(kLayoutViewImpl, "LayoutViewImpl"),
    MakeImplementationRecord<LayoutViewDataImpl, ImplKind::kPlain>(kLayoutViewDataImpl, "LayoutViewDataImpl"),
    MakeImplementationRecord<HostActionComponentImpl, ImplKind::kPlain>(kHostActionComponentImpl,
                                                                        "HostActionComponentImpl"),
    MakeImplementationRecord<PanelControlDataImpl, ImplKind::kPlain>(kPanelControlDataImpl.Get(),
                                                                     "PanelControlDataImpl"),
    MakeImplementationRecord<PaletteWindowImpl, ImplKind::kPlain>(kPaletteWindowImpl, "PaletteWindowImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kActionFilterService.Get()>, ImplKind::kPlain>(
        kActionFilterProviderImpl.Get(), "ActionFilterProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kSuppressedUIService.Get()>, ImplKind::kPlain>(
        kSuppressedUIProviderImpl.Get(), "SuppressedUIProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kCommandInterceptorService.Get()>, ImplKind::kPlain>(
        kCommandInterceptorProviderImpl.Get(), "CommandInterceptorProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kTrackerRegisterService.Get()>, ImplKind::kPlain>(
        kTrackerRegisterProviderImpl.Get(), "TrackerRegisterProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kDataExchangeHandlerService.Get()>, ImplKind::kPlain>(
        kDataExchangeHandlerProviderImpl.Get(), "DataExchangeHandlerProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kDragDropTargetFlavorHelperService.Get()>, ImplKind::kPlain>(
        kDragDropTargetFlavorHelperProviderImpl.Get(), "DragDropTargetFlavorHelperProviderImpl"),
    MakeImplementationRecord<UIServiceProviderImpl<kLayoutActionService.Get()>, ImplKind::kPlain>(
        kLayoutActionProviderImpl.Get(), "LayoutActionProviderImpl"),
};

const PluginResources& Resources()
{
    auto impl = [](uint32_t id) { return ImplementationID(id); };
    // Built on first use and then shared. The first group declares the host's own boss classes,
    // the second adds interfaces to the session and application bosses. Where an interface is
    // added decides where it has to be queried: the tracker factory on the session, as MouseDown
    // does, and the panel manager on the application.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kPointerToolBoss, kInvalidClass, {{IID_ITOOL, impl(kPointerToolImpl)}}, "kPointerToolBoss"},
         {kLayoutWidgetBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, impl(kLayoutViewImpl)}, {IID_ILAYOUTCONTROLDATA, impl(kLayoutViewDataImpl)}},
          "kLayoutWidgetBoss"},
         {kHostActionComponentBoss,
          kInvalidClass,
          {{IID_IACTIONCOMPONENT, impl(kHostActionComponentImpl)}},
          "kHostActionComponentBoss"},
         {kPaletteWindowBoss, kInvalidClass, {{IID_IMAINWINDOW, impl(kPaletteWindowImpl)}}, "kPaletteWindowBoss"}},
        {{kSessionBoss,
          {{IID_IACTIONMANAGER, impl(kActionManagerImpl)},
           {IID_ITOOLBOXUTILS, impl(kToolBoxUtilsImpl)},
           {IID_ITRACKERFACTORY, impl(kTrackerFactoryImpl)},
           {IID_IDRWEVTDISPATCHER, impl(kDrwEvtDispatcherImpl)},
           {IID_IDRAGDROPCONTROLLER, impl(kDragDropControllerImpl)}}},
         {kAppBoss,
          {{IID_IEVENTDISPATCHER, impl(kEventDispatcherImpl)},
           {IID_IPANELMGR, impl(kPanelMgrImpl)},
           {IID_IDIALOGMGR, impl(kDialogMgrImpl)}}}}};
    return resources;
}

}  // namespace

void RegisterHostUI(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }

PluginUIResourcesRegistration::PluginUIResourcesRegistration(const PluginUIResources& (*resources)())
    : fResources(resources)
{
    // Only the function's address is kept, and it is called when a session asks for resources.
    // Registering during static initialization thus does not depend on the module's resources
    // being built yet. The destructor takes the address out again, so a module that goes leaves no
    // pointer to its code behind.
    UIResourceLists().push_back(resources);
}

PluginUIResourcesRegistration::~PluginUIResourcesRegistration() { std::erase(UIResourceLists(), fResources); }

// ---- The bases' host side ----

void CTracker::Initialize(IEvent* event)
{
    // Without an event the start is the last mouse point already set, so SetMousePoints has to
    // come before Initialize, as it does in MouseDown. All three points begin equal, which makes
    // the first move measure from the place of the press.
    fStartPoint = event != nullptr ? ToPasteboard(event->GlobalWhere()) : fLastMousePoint;
    fLastMousePoint = fStartPoint;
    fPrevMousePoint = fStartPoint;
    fTracking = true;
}

PMPoint CTracker::GlobalToPasteboard(const PMPoint& global) const { return ToPasteboard(global); }
PMPoint CTracker::PasteboardToGlobal(const PMPoint& pasteboard) const { return ToGlobal(pasteboard); }

void CTracker::DeselectAllItems()
{
    IActiveContext* context = GetActiveContext();
    if (ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr)
        selection->DeselectAll();
}

namespace {
std::string PointText(const PMPoint& p)
{
    auto number = [](double v) {
        char buffer[32];
        // Rounds to hundredths and drops trailing zeros, so that notes can be compared as text:
        // 12.345678 gives "12.35" and 72.0 gives "72". The format keeps six significant digits, so
        // 12345.67 gives "12345.7".
        std::snprintf(buffer, sizeof buffer, "%g", std::round(v * 100) / 100);
        return std::string(buffer);
    };
    return number(p.X()) + " " + number(p.Y());
}
}  // namespace

void CTracker::NotifyBeginTracking(const PMPoint& where, int32_t)
{
    State().trackingNotes.push_back("begin " + PointText(where));
}

void CTracker::NotifyContinueTracking(const PMPoint& start, const PMPoint& where, int32_t)
{
    State().trackingNotes.push_back("continue " + PointText(start) + " " + PointText(where));
}

void CTracker::NotifyEndTracking(const PMPoint& start, const PMPoint& where, int32_t)
{
    State().trackingNotes.push_back("end " + PointText(start) + " " + PointText(where));
}

void CTracker::ChangeModalCursor(const CursorSpec& cursor)
{
    // Remembered as well as shown, so that HostUI::GetCursor can report the cursor when there is
    // no presenter.
    State().cursor = cursor.cursorId;
    if (gPresenter != nullptr)
        gPresenter->SetCursor(cursor.cursorId);
}

void DVControlView::SetFrame(const PMRect& frame, bool invalidate)
{
    fFrame = frame;
    if (invalidate)
        Invalidate();
}

void DVControlView::ReadWrite(IPMStream* stream, ImplementationID)
{
    // One code path for both directions: the locals are loaded with the present values, the stream
    // writes or overwrites them, and only when reading are they put back. The order of widget,
    // left, top, right, bottom and visibility is the stored format, so changing it breaks reading
    // of what was written before.
    int32_t widget = static_cast<int32_t>(fWidget.Get());
    double left = fFrame.Left(), top = fFrame.Top(), right = fFrame.Right(), bottom = fFrame.Bottom();
    stream->XferInt32(widget);
    for (double* value : {&left, &top, &right, &bottom})
        stream->XferReal(*value);
    stream->XferBool(fVisible);
    if (stream->IsReading()) {
        fWidget = WidgetID(static_cast<uint32_t>(widget));
        fFrame = PMRect(left, top, right, bottom);
    }
}

bool DVControlView::IsVisible(bool checkParents) const
{
    if (!fVisible)
        return false;
    if (!checkParents)
        return true;
    // The parents count only for a view that is the content of a panel; a view found in no panel
    // is visible by its own flag.
    Panel* panel = PanelHolding(State(), GetBoss(), true);
    return panel == nullptr || panel->shown;
}

void DVControlView::Invalidate()
{
    if (gPresenter == nullptr)
        return;
    // Redraws through the panel that holds this view as its content. For a view found in no panel
    // nothing happens here; the layout view overrides this method to redraw the layout.
    if (Panel* panel = PanelHolding(State(), GetBoss(), true))
        gPresenter->PanelVisibilityChanged(panel->definition.widget);
}

uintptr_t DVControlView::GetSysWindow() const
{
    // A panel's content and its container share one window, so both are looked up, the content
    // first. The handle is 0 while the panel is hidden, and no reference comes with it.
    Panel* panel = PanelHolding(State(), GetBoss(), true);
    if (panel == nullptr)
        panel = PanelHolding(State(), GetBoss(), false);
    return panel != nullptr && gPresenter != nullptr && panel->shown ? gPresenter->GetPanelWindow(panel->definition.widget)
                                                                     : 0;
}

IPMUnknown* DVControlView::QueryParentFor(PMIID interfaceId) const
{
    // The parents of a content view are two objects: the palette's window for IID_IMAINWINDOW and
    // the panel's own view for any other interface. The window is null while the panel has none,
    // which is how a view learns in WindowChanged that its window has gone. The result is
    // referenced for the caller.
    Panel* panel = PanelHolding(State(), GetBoss(), true);
    if (interfaceId == IID_IMAINWINDOW)
        return panel != nullptr && panel->window ? panel->window->QueryInterface(interfaceId) : nullptr;
    return panel != nullptr && panel->view ? panel->view->QueryInterface(interfaceId) : nullptr;
}

PMPoint PalettePanelView::ConstrainDimensions(const PMPoint& size) const
{
    InterfacePtr<IPanelControlData> children(this, IID_IPANELCONTROLDATA);
    // The panel has no size limits of its own and takes those of the first view it holds; an empty
    // panel accepts the size asked for.
    IControlView* first = children && children->Length() > 0 ? children->GetWidget(0) : nullptr;
    return first != nullptr ? first->ConstrainDimensions(size) : size;
}

bool IsShiftKeyPressed() { return gModifiers.shift; }
bool IsOptionAltKeyPressed() { return gModifiers.option; }
bool IsCommandKeyPressed() { return gModifiers.command; }
bool IsSpaceKeyPressed() { return gModifiers.space; }
PMPoint GetGlobalMouseLocation() { return gGlobalMouse; }

// ---- HostUI ----

namespace HostUI {

// The presenter is not owned: it has to outlive its use here, and its owner sets null before it
// goes.
void SetPresenter(HostUIPresenter* presenter) { gPresenter = presenter; }
HostUIPresenter* GetPresenter() { return gPresenter; }

std::vector<MenuItem> GetMenuItems()
{
    UIState& state = State();
    IActionStateList list;
    std::vector<const IActionManager::Action*> order;
    UpdateStates(state, list, &order);
    std::vector<MenuItem> items;
    // The outer loop runs over the actions in menu order and looks each up in the list, which is
    // ordered by component. Hidden actions are not in the list and so do not appear.
    for (const auto& action : state.actions) {
        for (int32_t i = 0; i < list.Length(); ++i) {
            if (list.GetNthAction(i) != action.id)
                continue;
            // The registered name is the starting value; a name that the component set for the
            // present state takes its place. PerformMenuItem compares this shown name.
            PMString name = action.name;
            list.GetNthActionName(i, name);
            const int16_t value = list.GetNthActionState(i);
            items.push_back({action.id, action.menuPath.GetUTF8String(), name.GetUTF8String(),
                             (value & kEnabledAction) != 0, (value & kSelectedAction) != 0});
        }
    }
    return items;
}

bool PerformAction(ActionID action) { return Perform(State(), action); }

bool PerformMenuItem(const std::string& path)
{
    // The path is written without marks and without "Main:": the menu "Main:&File" becomes
    // "Main:File", then "File", and with the item "New" gives "File:New". The first item that
    // matches decides, and if it is disabled the answer is false without looking further.
    // PerformAction then works the states out once more.
    for (const MenuItem& item : GetMenuItems()) {
        std::string menu = Plain(item.menuPath);
        if (menu.rfind("Main:", 0) == 0)
            menu = menu.substr(5);
        if (menu + ":" + Plain(item.name) == path)
            return item.enabled && PerformAction(item.action);
    }
    return false;
}

UIDRef FrontSpread() { return FrontSpreadOf(); }

void DrawSpread(const UIDRef& spread, HostGraphicsPort& port, int32_t flags)
{
    UIState& state = State();
    // The handlers have to be registered before the first event, or the first drawing would miss
    // them.
    RegisterDrawHandlers(state);
    IDataBase* db = spread.GetDataBase();
    if (db == nullptr)
        return;
    SpreadDrawer drawer{state, db, port, GraphicsData(&port, (flags & kDrawFlagPrinting) != 0, false), flags};
    // The spread itself is bracketed like any other object, so a handler that answers its draw
    // event replaces the whole drawing. Its pages are asked for here, unlike those of a master
    // spread.
    drawer.Bracket(kDrawSpreadMessage, kBeginSpreadMessage, kEndSpreadMessage, spread.GetUID(),
                   [&] { drawer.Layers(spread.GetUID(), true); });
}

std::vector<ITool*> GetTools()
{
    InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
    return tools ? tools->GetTools() : std::vector<ITool*>();
}

// Makes the tools if needed, so the first caller already gets the default tool. The pointer is not
// referenced.
ITool* GetActiveTool()
{
    MakeTools(State());
    return State().activeTool;
}

bool SelectTool(ClassID toolClass)
{
    for (ITool* tool : GetTools()) {
        if (HostBossClass(tool) == toolClass) {
            SetActive(State(), tool);
            return true;
        }
    }
    return false;
}

bool SelectToolByName(const std::string& name)
{
    for (ITool* tool : GetTools()) {
        if (tool->GetName().GetUTF8String() == name) {
            SetActive(State(), tool);
            return true;
        }
    }
    return false;
}

// Only stores the keys, for setting them up before a mouse or key call. ModifiersChanged also
// tells a running tracker.
void SetModifiers(const Modifiers& modifiers) { gModifiers = modifiers; }
const Modifiers& GetModifiers() { return gModifiers; }

void ModifiersChanged(const Modifiers& modifiers)
{
    // Compared before the new keys are stored. A tracker that behaves differently with Shift, say,
    // gets its last point again with "moved" false, so it can react while the mouse stands still;
    // an unchanged set of keys causes no call.
    const bool changed = modifiers.shift != gModifiers.shift || modifiers.option != gModifiers.option ||
                         modifiers.command != gModifiers.command || modifiers.space != gModifiers.space;
    gModifiers = modifiers;
    UIState& state = State();
    if (changed && state.tracker) {
        state.tracker->SetMousePoints(state.lastPoint, state.lastPoint);
        state.tracker->ContinueTracking(state.lastPoint, false);
    }
}

void MouseDown(const PMPoint& pasteboard)
{
    UIState& state = State();
    // One track at a time: a second press during a track is ignored, and does not even move the
    // mouse location or the focus.
    if (state.tracker)
        return;
    gGlobalMouse = ToGlobal(pasteboard);
    // A click in the layout view takes the keyboard focus from a panel.
    SetFocus(nullptr);
    ITool* tool = GetActiveTool();
    const ClassID toolClass = tool != nullptr ? HostBossClass(tool) : kInvalidClass;
    InterfacePtr<ITrackerFactory> factory(GetExecutionContextSession(), IID_ITRACKERFACTORY);
    const ClassID trackerClass = factory ? factory->GetTrackerClass(kLayoutWidgetBoss, toolClass) : kInvalidClass;
    // Without a tracker for this tool over the layout, only the pointer tool does anything: it
    // selects what lies under the point. A tracker installed for the pointer tool's class
    // therefore takes the place of the host's own selecting.
    if (trackerClass == kInvalidClass) {
        if (toolClass == kPointerToolBoss)
            SelectAt(pasteboard);
        return;
    }
    InterfacePtr<ITracker> tracker = Make<ITracker>(trackerClass);
    if (!tracker)
        return;
    HostEvent event(IEvent::kLButtonDn, gGlobalMouse);
    // The tracker learns its view first, then its points, then the event, since Initialize may
    // need the points. BeginTracking decides: false means that the press is finished, and the
    // tracker is dropped without being stored and without an end or abort call.
    tracker->SetupTracker(LayoutView(state), nullptr, nullptr);
    tracker->SetMousePoints(pasteboard, pasteboard);
    tracker->Initialize(&event);
    if (!tracker->BeginTracking(&event))
        return;
    state.tracker = tracker;
    state.lastPoint = pasteboard;
    // The flag stays up from here until EndTrack clears it, and lets idle tasks see that a mouse
    // track is running.
    HostSession::Current()->SetIdleFlags(HostSession::Current()->GetIdleFlags() | IIdleTask::kMouseTracking);
}

void MouseDrag(const PMPoint& pasteboard)
{
    UIState& state = State();
    gGlobalMouse = ToGlobal(pasteboard);
    if (!state.tracker)
        return;
    // Worked out, and passed on as the previous point, before lastPoint is overwritten in the
    // lines that follow.
    const bool moved = !(pasteboard == state.lastPoint);
    state.tracker->SetMousePoints(pasteboard, state.lastPoint);
    state.lastPoint = pasteboard;
    // Outside the view: the tracker scrolls it toward the mouse first.
    if (gPresenter != nullptr && !gPresenter->VisibleArea().Contains(pasteboard)) {
        state.tracker->AutoScroll(pasteboard);
        // Scrolling changes how the pasteboard maps to the screen, so the same pasteboard point
        // now has another global position.
        gGlobalMouse = ToGlobal(pasteboard);
    }
    // Tested again because AutoScroll calls out to the tracker and the presenter, and the track
    // may have been ended in the meantime.
    if (state.tracker)
        state.tracker->ContinueTracking(pasteboard, moved);
}

namespace {
void EndTrack(UIState& state, bool abort)
{
    // The tracker is taken out of the state before it is called. If its end leads back into the
    // host, no track is running any more and it cannot be ended twice, while the local reference
    // keeps the object alive until the call returns. The caller has to make sure that there is a
    // tracker.
    InterfacePtr<ITracker> tracker = std::move(state.tracker);
    state.tracker.reset();
    HostEvent event(IEvent::kLButtonUp, gGlobalMouse);
    if (abort)
        tracker->AbortTracking(&event);
    else
        tracker->EndTracking(&event);
    HostSession::Current()->SetIdleFlags(HostSession::Current()->GetIdleFlags() & ~IIdleTask::kMouseTracking);
    if (gPresenter != nullptr)
        gPresenter->InvalidateLayout();
}
}  // namespace

void MouseUp(const PMPoint& pasteboard)
{
    UIState& state = State();
    gGlobalMouse = ToGlobal(pasteboard);
    if (!state.tracker)
        return;
    // The tracker gets the release point before it ends, so EndTracking works with the final
    // position even if no drag came before the release.
    state.tracker->SetMousePoints(pasteboard, state.lastPoint);
    state.lastPoint = pasteboard;
    EndTrack(state, false);
}

bool IsTracking() { return static_cast<bool>(State().tracker); }

bool SelectTextAt(const PMPoint& pasteboard, int32_t start, int32_t length)
{
    return SelectTextAtPoint(pasteboard, start, length);
}

namespace {
// Delete and Backspace in the layout view: the selected page items go, in
// one delete command (the plug-ins' observers see it, Edit > Undo takes it
// back). False when no page item is selected.
bool DeleteSelectedItems()
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
    // A copy of the list, taken while the items are still selected, since the selection is cleared
    // before the command runs.
    const UIDList items = target ? target->GetUIDList() : UIDList();
    if (items.IsEmpty() || items.GetDataBase() == nullptr)
        return false;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kDeleteCmdBoss));
    if (!command)
        return false;
    command->SetItemList(items);
    // Deselecting comes after the command has been made, so that a failure there leaves the
    // selection alone, and before it runs, so that the selection does not refer to items that are
    // gone.
    selection->DeselectAll();
    CmdUtils::ProcessCommand(command);
    if (gPresenter != nullptr)
        gPresenter->InvalidateLayout();
    return true;
}
}  // namespace

bool KeyDown(char16_t character, VirtualKey key)
{
    UIState& state = State();
    // A key passes through these in turn until one uses it: the focused widget, the registered
    // handlers from the front, then the host's own Escape and Delete. The result tells the caller
    // whether it was used.
    HostEvent event(IEvent::kKeyDown, gGlobalMouse, character, key);
    // The focused widget first (held: it may give the focus away).
    if (InterfacePtr<IEventHandler> focus = state.keyFocusHandler; focus && focus->KeyDown(&event))
        return true;
    // Copied: a handler may remove itself.
    const auto handlers = state.eventHandlers;
    for (const auto& handler : handlers)
        if (handler->KeyDown(&event))
            return true;
    // Escape ends a track by aborting it, not by finishing it. It comes after the handlers, so one
    // that uses Escape itself keeps the track going.
    if (key == kVirtualEscapeKey && state.tracker) {
        EndTrack(state, true);
        return true;
    }
    // Deleting needs the focus to be in the layout: a focused widget that did not use Backspace
    // must not cost the user the selected page items. It is also held back while a track may be
    // working on them.
    if ((key == kVirtualDeleteKey || key == kVirtualBackspaceKey) && !state.keyFocus && !state.tracker)
        return DeleteSelectedItems();
    return false;
}

int32_t GetCursor() { return State().cursor; }
std::vector<std::string> GetTrackingNotes() { return State().trackingNotes; }
IControlView* GetLayoutView() { return LayoutView(State()); }
IControlView* GetKeyFocusView() { return State().keyFocus; }

namespace {
// The pointer to member selects the list, so panels and dialogs share the code. The panels are
// made before the list is read, and the result is a copy that stays good however the panels
// change.
std::vector<PanelInfo> Infos(std::vector<Panel> UIState::*list)
{
    MakePanels(State());
    std::vector<PanelInfo> infos;
    for (const Panel& panel : State().*list)
        infos.push_back({panel.definition.widget, panel.definition.name, panel.definition.width,
                         panel.definition.height});
    return infos;
}
}  // namespace

std::vector<PanelInfo> GetPanels() { return Infos(&UIState::panels); }
std::vector<PanelInfo> GetDialogs() { return Infos(&UIState::dialogs); }

IControlView* GetPanelView(WidgetID widget)
{
    Panel* panel = FindPanel(State(), widget);
    return panel != nullptr ? panel->view.get() : nullptr;
}

IControlView* GetPanelContent(WidgetID widget)
{
    Panel* panel = FindPanel(State(), widget);
    return panel != nullptr ? panel->content.get() : nullptr;
}

IControlView* GetDialogContent(WidgetID widget)
{
    MakePanels(State());
    for (Panel& dialog : State().dialogs)
        if (dialog.definition.widget == widget)
            return dialog.content.get();
    return nullptr;
}

bool IsPanelShown(WidgetID widget)
{
    Panel* panel = FindPanel(State(), widget);
    return panel != nullptr && panel->shown;
}

bool IsWidgetDisabled(const IControlView* widget)
{
    return AnySuppressed([&](ISuppressedUI& ui) { return ui.IsWidgetDisabled(widget); });
}

bool IsWidgetHidden(const IControlView* widget)
{
    return AnySuppressed([&](ISuppressedUI& ui) { return ui.IsWidgetHidden(widget); });
}

void ShowPanel(WidgetID widget, bool shown)
{
    Panel* panel = FindPanel(State(), widget);
    // Showing a shown panel or hiding a hidden one does nothing, so the view gets no needless
    // WindowChanged and keeps its window object.
    if (panel == nullptr || panel->shown == shown)
        return;
    // A panel the suppressed UI hides does not show.
    if (shown && (IsWidgetHidden(panel->view.get()) || IsWidgetHidden(panel->content.get())))
        return;
    // Set before the presenter is told, because the presenter and the views may ask IsPanelShown
    // from within that call.
    panel->shown = shown;
    // The view hears of its window's loss before the window goes.
    panel->window.reset();
    if (!shown)
        panel->content->WindowChanged();
    if (gPresenter != nullptr)
        gPresenter->PanelVisibilityChanged(widget);
    if (!shown)
        return;
    // The presenter has been told by now, so a palette can have its native window. The window
    // object is made only if there is one, and WindowChanged comes last, so that the view finds it
    // through QueryParentFor. Without a presenter the panel counts as shown but has no window.
    if (gPresenter != nullptr && gPresenter->GetPanelWindow(widget) != 0)
        panel->window = InterfacePtr<IPMUnknown>(Make<IMainWindow>(kPaletteWindowBoss).get(), IID_IMAINWINDOW);
    panel->content->WindowChanged();
}

void SetHeadlessDialogAnswer(IDialogMgr::Result answer) { State().headlessAnswer = answer; }

void PanelWindowsClosed()
{
    // Tests the state directly, so that closing windows after Shutdown does not create a new one.
    if (!gState)
        return;
    for (Panel& panel : gState->panels) {
        if (!panel.window)
            continue;
        // Same order as in ShowPanel: the window object goes first, so the view finds none when it
        // hears of the change. `shown` is left as it is, since only the windows have gone and
        // nobody has hidden the panel.
        panel.window.reset();
        panel.content->WindowChanged();
    }
}

std::string DragFromPanel(WidgetID widget, const PMPoint& from, const PMPoint& pasteboard)
{
    UIState& state = State();
    Panel* panel = FindPanel(state, widget);
    if (panel == nullptr)
        return "no drag";
    InterfacePtr<IDragDropSource> source(panel->content.get(), IID_IDRAGDROPSOURCE);
    // `from` is measured from the content's top left corner, so the frame's origin is added: a
    // press at (5, 5) in a frame starting at (0, 20) is passed on as (5, 25). These are panel
    // coordinates and do not go through the presenter.
    const PMRect frame = panel->content->GetFrame();
    HostEvent down(IEvent::kLButtonDn, PMPoint(frame.Left() + from.X(), frame.Top() + from.Y()));
    if (!source || AnySuppressed([&](ISuppressedUI& ui) { return ui.IsDragDropDisabled(source.get()); }) ||
        !source->WillDrag(&down))
        return "no drag";
    InterfacePtr<IDragDropController> controller(GetExecutionContextSession(), IID_IDRAGDROPCONTROLLER);
    // Cleared before the source adds its content, and again at the end, so that neither items nor
    // a handler of an earlier drag are offered to a drop target.
    state.dragItems.clear();
    state.sourceHandler.reset();
    // Stays if the source adds no content, if there is no page item under the point or if no
    // helper accepts. "no drag" above means that the source never started.
    std::string outcome = "refused";
    if (source->DoAddDragContent(controller.get())) {
        const UIDRef target = ItemAt(pasteboard);
        InterfacePtr<IPMUnknown> targetObject(target, IID_IHIERARCHY);
        for (const auto& helper : ServicesWith<IDragDropTargetFlavorHelper>(kDragDropTargetFlavorHelperService)) {
            if (!targetObject)
                break;
            const DragDropTargetResponse response = helper->DetermineFlavorResponse(
                targetObject.get(), controller->GetDataObjectIterator(), source.get(), controller.get());
            // The first helper that accepts the drag is the only one to process it. If its command
            // fails the outcome is "drop failed", and no other helper is tried.
            if (!response.Accepts())
                continue;
            outcome = helper->ProcessDragDropCommand(targetObject.get(), controller.get(), kDragDropActionDrop) ==
                              kSuccess
                          ? "dropped"
                          : "drop failed";
            break;
        }
    }
    state.dragItems.clear();
    state.sourceHandler.reset();
    if (gPresenter != nullptr)
        gPresenter->InvalidateLayout();
    return outcome;
}

void Shutdown()
{
    if (!gState)
        return;
    UIState& state = *gState;
    // A track still running is aborted first, while the session is there: EndTrack changes the
    // session's idle flags, and the tracker may still need its view and the document.
    if (state.tracker)
        EndTrack(state, true);
    // Handlers are unregistered while the state still holds them, since the dispatcher's lists
    // contain bare pointers only. The active tool then gets its Deselect, which balances the
    // Select it had when it became active.
    InterfacePtr<IDrwEvtDispatcher> dispatcher(GetExecutionContextSession(), IID_IDRWEVTDISPATCHER);
    for (const auto& handler : state.drawHandlerObjects)
        handler->UnRegister(dispatcher.get());
    if (state.activeTool != nullptr)
        state.activeTool->Deselect();
    ShutdownViews();
    // Dropped before the plug-ins unload (their objects go with them).
    gState.reset();
}

}  // namespace HostUI
