#pragma once

// The host's user interface without its windows: the menu actions, the tool
// box and trackers, key handling, panels, dialogs, drag and drop and the
// draw events, as the plug-ins see them through the public headers. The
// windowed shell shows them and feeds them the mouse and the keys (through
// a presenter it installs); without a presenter the same calls work
// headless, with screen points equal to pasteboard points.

#include "HostGeometry.h"
#include "HostUIIDs.h"
#include "IActionComponent.h"
#include "IControlView.h"
#include "IEvent.h"
#include "UIDRef.h"

#include <cstdint>
#include <string>
#include <vector>

class HostGraphicsPort;
class ITool;

// What the windows do for the model.
class HostUIPresenter {
public:
    virtual ~HostUIPresenter() = default;
    // The layout view's mapping between screen pixels and pasteboard
    // points.
    virtual PMPoint PasteboardToGlobal(const PMPoint& pasteboard) const = 0;
    virtual PMPoint GlobalToPasteboard(const PMPoint& global) const = 0;
    virtual void InvalidateLayout() = 0;
    virtual void SetCursor(int32_t cursorId) = 0;
    virtual void PanelVisibilityChanged(WidgetID panel) = 0;
    // The native window of a shown panel, 0 otherwise.
    virtual uintptr_t GetPanelWindow(WidgetID panel) const = 0;
    // Runs the dialog (its view inside) until OK or Cancel.
    virtual IDialogMgr::Result RunDialog(WidgetID dialog, IControlView* view) = 0;
    virtual void ToolChanged() = 0;
    // A modal alert: the button picked (1 to 3).
    virtual int16_t ModalAlert(const std::string& text, const std::vector<std::string>& buttons,
                               int16_t defaultButton) = 0;
    // The user quits (the host's Quit item).
    virtual void Quit() = 0;

    // The layout view's matrices: pasteboard points to its window's
    // pixels, the window's pixels to the screen's.
    virtual PMMatrix PasteboardToWindow() const { return PMMatrix(); }
    virtual PMMatrix WindowToGlobal() const { return PMMatrix(); }
    // The pasteboard area the layout view shows.
    virtual PMRect VisibleArea() const { return PMRect(-1e12, -1e12, 1e12, 1e12); }
    // Scrolls the layout view by the pasteboard distance; answers how far
    // it went.
    virtual PMPoint ScrollLayout(const PMPoint&) { return PMPoint(); }
    // Redraws the layout view's window pixels.
    virtual void InvalidateWindowRect(const PMRect&, bool) { InvalidateLayout(); }
    // What the shown sprites draw changed (HostUI::GetSpritePort).
    virtual void SpritesChanged() { InvalidateLayout(); }
    // A widget took the keyboard focus (null: the layout view): the window
    // it is shown in gets the keys from the window system.
    virtual void KeyFocusChanged(IControlView*) {}
};

namespace HostUI {

void SetPresenter(HostUIPresenter* presenter);
HostUIPresenter* GetPresenter();

// ---- Menus ----
struct MenuItem {
    ActionID action;
    std::string menuPath;  // "Main:&File"
    std::string name;      // the item's text
    bool enabled = false;
    bool checked = false;
};
// Every action in menu order, with the states its component gives now.
std::vector<MenuItem> GetMenuItems();
bool PerformAction(ActionID action);
// An item by its menu (without "Main:" and the '&' marks) and text, as in
// "File:New"; false when there is none or it is disabled.
bool PerformMenuItem(const std::string& path);

// ---- Drawing ----
// The spread of the front document's layout view (its current page's),
// the null reference when no document is open.
UIDRef FrontSpread();
// Draws the spread's page outlines and frame edges into the port (spread
// coordinates) and sends the draw events around them.
void DrawSpread(const UIDRef& spread, HostGraphicsPort& port, int32_t flags);

// ---- Tools and the mouse ----
std::vector<ITool*> GetTools();
ITool* GetActiveTool();
// By the tool's class or its name; false when there is none.
bool SelectTool(ClassID toolClass);
bool SelectToolByName(const std::string& name);

struct Modifiers {
    bool shift = false;
    bool option = false;
    bool command = false;
    bool space = false;
};
void SetModifiers(const Modifiers& modifiers);
const Modifiers& GetModifiers();
// A key of the modifiers went down or up: a track in progress gets a step
// at the point where the mouse is (not moved).
void ModifiersChanged(const Modifiers& modifiers);

// Mouse in the layout view: pasteboard points.
void MouseDown(const PMPoint& pasteboard);
void MouseDrag(const PMPoint& pasteboard);
void MouseUp(const PMPoint& pasteboard);
// A range of the text of the text frame at the pasteboard point becomes the
// selection (as the type tool's drag makes it); false when no text frame is
// there.
bool SelectTextAt(const PMPoint& pasteboard, int32_t start, int32_t length);
bool IsTracking();
// A key: the event handlers first, then Escape breaks off a track. True
// when someone handled it.
bool KeyDown(char16_t character, VirtualKey key);
int32_t GetCursor();
// What trackers told the host (begin, continue, end with their points).
std::vector<std::string> GetTrackingNotes();

// The layout view (the host's control view that trackers get).
IControlView* GetLayoutView();
// The panel widget that has the keyboard focus; null while the layout view
// has it.
IControlView* GetKeyFocusView();

// ---- Sprites and the layout view (HostViews.cpp) ----
// Draws the shown sprites again into the sprites' port.
void RedrawSprites();
// What the shown sprites draw, in pasteboard coordinates (painted over
// the page).
const HostGraphicsPort& GetSpritePort();
// What the sprites and the view did ("sprite show", "scroll 0 48",
// "invalidate L T R B"), in order.
std::vector<std::string> GetViewNotes();
// A tracker's mouse left the view: the view scrolls toward the point by
// a step; answers the scroll (pasteboard units).
PMPoint ScrollToward(const PMPoint& pasteboard);
void ShutdownViews();

// ---- Panels and dialogs ----
struct PanelInfo {
    WidgetID widget;
    std::string name;
    int32_t width;
    int32_t height;
};
std::vector<PanelInfo> GetPanels();
std::vector<PanelInfo> GetDialogs();
// The panel's view and the one view it holds (not referenced).
IControlView* GetPanelView(WidgetID panel);
IControlView* GetPanelContent(WidgetID panel);
// A dialog's view for showing it outside a run (a picture of it).
IControlView* GetDialogContent(WidgetID dialog);
bool IsPanelShown(WidgetID panel);
// Shows or hides the panel; a panel whose view (or the view it holds) the
// suppressed UI hides is not shown.
void ShowPanel(WidgetID panel, bool shown);
// What the suppressed-UI services say of a widget: disabled (drawn, but
// taking no input) or hidden.
bool IsWidgetDisabled(const IControlView* widget);
bool IsWidgetHidden(const IControlView* widget);
// Without a presenter dialogs end with this answer (cancelled at first).
void SetHeadlessDialogAnswer(IDialogMgr::Result answer);
// The windows went away: every shown panel's view loses its window.
void PanelWindowsClosed();

// ---- Drag and drop ----
// Drags from the view of the panel (at its point, view pixels) onto the
// page item under the pasteboard point and drops there. Answers what
// happened: "no drag", "refused", "dropped" or "drop failed".
std::string DragFromPanel(WidgetID panel, const PMPoint& from, const PMPoint& pasteboard);

// Releases what the plug-ins made (before they unload).
void Shutdown();

}  // namespace HostUI
