#pragma once

// Mouse and key events, as the host hands them to trackers, tools and event
// handlers, and the state of the modifier keys while the host handles one.

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "HostUIIDs.h"

// Keys that are not characters.
enum class VirtualKey : int32_t {
    kVirtualNullKey = 0,
    kVirtualBackspaceKey = 8,
    kVirtualTabKey = 9,
    kVirtualEnterKey = 13,
    kVirtualEscapeKey = 27,
    kVirtualDeleteKey = 127,
    kVirtualLeftArrowKey = 0x1C,
    kVirtualRightArrowKey = 0x1D,
    kVirtualUpArrowKey = 0x1E,
    kVirtualDownArrowKey = 0x1F,
};
using enum VirtualKey;

class IEvent {
public:
    enum EventType { kLButtonDn, kLButtonUp, kMouseMove, kMouseDrag, kKeyDown, kKeyUp };
    virtual ~IEvent() = default;
    virtual EventType GetType() const = 0;
    // The mouse's place on the screen, in pixels.
    virtual PMPoint GlobalWhere() const = 0;
    virtual bool ShiftKeyDown() const = 0;
    virtual bool OptionAltKeyDown() const = 0;
    virtual bool CmdKeyDown() const = 0;
    // Key events: the character typed (0 for none) and the virtual key.
    virtual char16_t GetChar() const = 0;
    virtual VirtualKey GetVirtualKey() const = 0;
};

// The modifier keys and the space bar as they are while the host handles
// the current event.
bool IsShiftKeyPressed();
bool IsOptionAltKeyPressed();
bool IsCommandKeyPressed();
bool IsSpaceKeyPressed();
// The mouse's place on the screen.
PMPoint GetGlobalMouseLocation();

// Handlers of key events (the application's event dispatcher, 0x10A, asks
// the handlers added to it, the last added first, before the active tool).
class IEventHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IEVENTHANDLER;
    // True: handled, no one else sees the event.
    virtual bool KeyDown(IEvent* event) = 0;
    virtual bool KeyCmd(IEvent* event) = 0;
    virtual bool KeyUp(IEvent* event) = 0;
};

class CEventHandler : public CPMUnknown<IEventHandler> {
public:
    explicit CEventHandler(IPMUnknown* boss) : CPMUnknown<IEventHandler>(boss) {}
    bool KeyDown(IEvent*) override { return false; }
    bool KeyCmd(IEvent*) override { return false; }
    bool KeyUp(IEvent*) override { return false; }
};

// The application's event dispatcher (interface 0x10A on the application).
class IEventDispatcher : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IEVENTDISPATCHER;
    // The dispatcher keeps a reference while the handler is added; `front`
    // puts it before the handlers added earlier.
    virtual void AddEventHandler(IEventHandler* handler, bool front = true) = 0;
    virtual void RemoveEventHandler(IEventHandler* handler) = 0;
    // The keyboard focus: the handler of a panel's widget sees key events
    // before the handlers added here; null gives the focus back to the
    // layout view (a click in it does too).
    virtual void SetKeyFocus(IEventHandler* handler) = 0;
    // Referenced; null while the layout view has the focus.
    virtual IEventHandler* QueryKeyFocusHandler() const = 0;
};
