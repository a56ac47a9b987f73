#pragma once

// Tools of the tool box and the trackers that follow the mouse in the layout
// view.
//
// A plug-in names its tools' classes in its resources; the host makes each
// tool object and calls Init with its number in the tool box and the
// plug-in id. One tool is active (IToolBoxUtils on the session); a
// mouse-down in the layout view makes the tracker that the tracker registry
// names for (the layout widget class, the active tool's class) and drives
// it: SetupTracker, Initialize, BeginTracking (false: no track), then
// ContinueTracking at each move with the button down, EndTracking at the
// button's release, or AbortTracking when the track is broken off (Escape).
// Points are pasteboard points unless named global (screen pixels).

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "HostUIIDs.h"
#include "IEvent.h"
#include "PMString.h"

class IControlView;
class ISnapper;

class ITool : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITOOL;
    // Called once when the tool box is built.
    virtual void Init(int32_t toolNumber, PluginID plugin) = 0;
    virtual PMString GetName() const = 0;
    virtual WidgetID GetToolWidget() const = 0;
    // The kind of tool (the host's pointer tool is kind 1).
    virtual uint32_t GetToolType() const = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    virtual bool IsSelected() const = 0;
    virtual uint32_t GetToolFourCC() const = 0;
};

class CTool : public CPMUnknown<ITool> {
public:
    // The kind, and whether the tool makes items and selects them (kept
    // for the host).
    CTool(IPMUnknown* boss, uint32_t toolType, bool createsItems, bool selectsItems)
        : CPMUnknown<ITool>(boss), fType(toolType), fCreates(createsItems), fSelects(selectsItems)
    {
    }
    void Init(int32_t, PluginID) override {}
    PMString GetName() const override { return fName; }
    WidgetID GetToolWidget() const override { return fWidget; }
    uint32_t GetToolType() const override { return fType; }
    void Select() override { fSelected = true; }
    void Deselect() override { fSelected = false; }
    bool IsSelected() const override { return fSelected; }
    uint32_t GetToolFourCC() const override { return 0; }
    bool CreatesItems() const { return fCreates; }
    bool SelectsItems() const { return fSelects; }

protected:
    void SetName(const PMString& name) { fName = name; }
    // The tool's button in the tool box: its widget id and frame.
    void InitWidget(WidgetID widget, int32_t, PluginID, const PMRect& frame)
    {
        fWidget = widget;
        fFrame = frame;
    }

private:
    uint32_t fType;
    bool fCreates;
    bool fSelects;
    bool fSelected = false;
    PMString fName;
    WidgetID fWidget;
    PMRect fFrame;
};

// The tool box (interface 0x19B on the session).
class IToolBoxUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITOOLBOXUTILS;
    // Referenced; null when there is none.
    virtual ITool* QueryActiveTool() const = 0;
    virtual ITool* QueryTool(ClassID toolClass) const = 0;
    // Deselects the active tool and selects this one.
    virtual void SetActiveTool(ITool* tool) = 0;
    // The tool box's tools in their order (not referenced).
    virtual std::vector<ITool*> GetTools() const = 0;
};

// Snapping of tracked points (trackers may switch it off).
class ISnapper {
public:
    virtual void SetSnapping(bool on) = 0;

protected:
    ~ISnapper() = default;
};

// Which tracker follows which tool in which widget.
class ITrackerFactory : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITRACKERFACTORY;
    virtual void InstallTracker(ClassID widget, ClassID tool, ClassID tracker) = 0;
    virtual void RemoveTracker(ClassID widget, ClassID tool) = 0;
    virtual ClassID GetTrackerClass(ClassID widget, ClassID tool) const = 0;
};

// Services (kTrackerRegisterService) asked once to install their pairs.
class ITrackerRegister : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITRACKERREGISTER;
    virtual void Register(ITrackerFactory* factory) = 0;
    virtual void Unregister(ITrackerFactory* factory) {}
};

struct CursorSpec {
    int32_t cursorId = 0;
};

// Effects a tracker reports as it tracks.
inline constexpr int32_t kTrackingEffectNone = 0;

class ITracker : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITRACKER;
    virtual void SetupTracker(IControlView* view, ISnapper* snapper, IPMUnknown* itemContext) = 0;
    // The mouse-down: sets the start point.
    virtual void Initialize(IEvent* event) = 0;
    // False: nothing is tracked.
    virtual bool BeginTracking(IEvent* event) = 0;
    virtual void ContinueTracking(const PMPoint& current, bool mouseMoved) = 0;
    virtual bool EndTracking(IEvent* event) = 0;
    virtual void AbortTracking(IEvent* event) = 0;
    // The mouse left the view while tracking: the view scrolls toward the
    // point; answers the scroll (pasteboard units).
    virtual PMPoint AutoScroll(const PMPoint& where) = 0;
    virtual bool IsTracking() const = 0;
    // The host's record of the mouse: the last point handed on and the one
    // before it.
    virtual void SetMousePoints(const PMPoint& last, const PMPoint& previous) = 0;
};

// The base of trackers.
class CTracker : public CPMUnknown<ITracker> {
public:
    explicit CTracker(IPMUnknown* boss) : CPMUnknown<ITracker>(boss) {}

    void SetupTracker(IControlView* view, ISnapper* snapper, IPMUnknown*) override
    {
        fControlView = view;
        fSnapper = snapper;
    }
    void Initialize(IEvent* event) override;
    bool BeginTracking(IEvent*) override { return true; }
    void ContinueTracking(const PMPoint&, bool) override {}
    bool EndTracking(IEvent*) override { return true; }
    void AbortTracking(IEvent*) override { fTracking = false; }
    // Scrolls the view toward the point by a step (when it is outside).
    PMPoint AutoScroll(const PMPoint& where) override;
    bool IsTracking() const override { return fTracking; }
    void SetMousePoints(const PMPoint& last, const PMPoint& previous) override
    {
        fLastMousePoint = last;
        fPrevMousePoint = previous;
    }

protected:
    IControlView* GetControlView() const { return fControlView; }
    ISnapper* GetSnapper() const { return fSnapper; }
    // Screen pixels and pasteboard points of the tracked view.
    PMPoint GlobalToPasteboard(const PMPoint& global) const;
    PMPoint PasteboardToGlobal(const PMPoint& pasteboard) const;
    // Deselects the page items of the front document.
    void DeselectAllItems();
    // Tell the host's tracking observers (recorded by the host).
    void NotifyBeginTracking(const PMPoint& where, int32_t effect);
    void NotifyContinueTracking(const PMPoint& start, const PMPoint& where, int32_t effect);
    void NotifyEndTracking(const PMPoint& start, const PMPoint& where, int32_t effect);
    void ChangeModalCursor(const CursorSpec& cursor);
    // Non-zero while the alternate cursors apply (the option key is down).
    int32_t GetAlternateCursorState() const { return IsOptionAltKeyPressed() ? 1 : 0; }

    PMPoint fStartPoint;       // the mouse-down, pasteboard
    PMPoint fLastMousePoint;   // the last point handed on
    PMPoint fPrevMousePoint;   // the one before it
    bool fTracking = false;

private:
    IControlView* fControlView = nullptr;
    ISnapper* fSnapper = nullptr;
};
