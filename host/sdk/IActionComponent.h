#pragma once

// Menu actions. Each plug-in names its actions in its resources (id, the
// class that carries its action component, the item's name, the menu path
// and the position in the menu); the host shows them in its menu bar. Before
// a menu shows, the host hands the action component the states of its
// actions (IActionStateList) to set; a pick runs the component's DoAction.
// Action filters may hand an action to another component first; suppressed
// UI services may disable or hide an action or a whole menu.

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "HostUIIDs.h"
#include "PMString.h"

#include <vector>

class IActiveContext;
class IControlView;

// A point on the screen, in pixels.
using GSysPoint = PMPoint;

// Action states: bits of enabled and checked.
inline constexpr int16_t kDisabled_Unselected = 0;
inline constexpr int16_t kEnabledAction = 1;
inline constexpr int16_t kSelectedAction = 2;

// The actions of one update, each with its state and, when a component
// renames its item, its new name.
class IActionStateList {
public:
    void AddAction(ActionID action, int16_t state)
    {
        fEntries.push_back({action, state, PMString(), false});
    }
    int32_t Length() const { return static_cast<int32_t>(fEntries.size()); }
    ActionID GetNthAction(int32_t index) const { return fEntries.at(index).action; }
    int16_t GetNthActionState(int32_t index) const { return fEntries.at(index).state; }
    void SetNthActionState(int32_t index, int16_t state) { fEntries.at(index).state = state; }
    void SetNthActionName(int32_t index, const PMString& name)
    {
        fEntries.at(index).name = name;
        fEntries.at(index).named = true;
    }
    // False when no component renamed the item.
    bool GetNthActionName(int32_t index, PMString& name) const
    {
        if (!fEntries.at(index).named)
            return false;
        name = fEntries.at(index).name;
        return true;
    }

private:
    struct Entry {
        ActionID action;
        int16_t state;
        PMString name;
        bool named;
    };
    std::vector<Entry> fEntries;
};

class IActionComponent : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IACTIONCOMPONENT;
    // Sets the state of each of the component's actions in the list.
    virtual void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                                    IPMUnknown* widget) = 0;
    virtual void DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget) = 0;
};

// The base of action components: the states stay as the host passes them.
class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    explicit CActionComponent(IPMUnknown* boss) : CPMUnknown<IActionComponent>(boss) {}
    void UpdateActionStates(IActiveContext*, IActionStateList*, GSysPoint, IPMUnknown*) override {}
};

// Sees every action before it runs (service kActionFilterService): may
// change the class of the component that gets it, or the action.
class IActionFilter : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IACTIONFILTER;
    virtual void FilterAction(ClassID* componentClass, ActionID* action, PMString* name, PMString* area) = 0;
};

// Asked before the host shows or enables a widget, a drag, an action or a
// menu (service kSuppressedUIService); true suppresses it.
class ISuppressedUI : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISUPPRESSEDUI;
    virtual bool IsWidgetDisabled(const IControlView* widget) const = 0;
    virtual bool IsWidgetHidden(const IControlView* widget) const = 0;
    virtual bool IsDragDropDisabled(const IPMUnknown* widget) const = 0;
    virtual bool IsActionDisabled(ActionID action) const = 0;
    virtual bool IsActionHidden(ActionID action) const = 0;
    // A menu by its path ("Main:&Type:&Font").
    virtual bool IsSubMenuDisabled(const PMString& menuPath) const = 0;
    virtual bool IsSubMenuHidden(const PMString& menuPath) const = 0;
    virtual bool IsPlatformDialogControlSuppressed(int32_t dialogId, int32_t controlId) const = 0;
    virtual void Reset() = 0;
};

// Every command the host processes goes past the interceptors (service
// kCommandInterceptorService) first; one that answers non-zero handled it.
class ICommand;
class ICommandInterceptor : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOMMANDINTERCEPTOR;
    virtual int32_t InterceptProcessCommand(ICommand* command) = 0;
};

// The menu bar's actions (on the session): the host's own and the
// plug-ins', in menu order.
class IActionManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IACTIONMANAGER;
    struct Action {
        ActionID id;
        ClassID component;
        PMString name;      // the item's text (a string key is translated)
        PMString menuPath;  // "Main:&File"
        double position;
        uint32_t enabling;  // as the definition's (PluginUIResources.h)
    };
    virtual std::vector<Action> GetActions() const = 0;
    // The states the components set, for every action (an action whose
    // suppressed UI disables it is disabled; a hidden one is left out).
    virtual void UpdateActionStates(IActionStateList& list) = 0;
    // Runs the action through the filters and its component; false when
    // it is unknown, suppressed or disabled.
    virtual bool PerformAction(ActionID action) = 0;
};
