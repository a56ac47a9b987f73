#pragma once

// Views, panels (palettes) and dialogs.
//
// A view (IControlView, 0x601) is a widget the host shows: it has a widget
// id, a frame in its window's pixels, and draws through the host's port (in
// its own pixels, origin at its top left). A plug-in names its panels in its
// resources: the panel's widget and class (a PalettePanelView), and the one
// view the panel holds (its widget and class). The host makes a palette for
// each, docked at the main window's side, hidden until it is shown (the
// Window menu or IPanelMgr). A view's window is a native window: a plug-in
// that draws with a toolkit of its own puts its window inside it
// (GetSysWindow).
//
// Dialogs are named the same way: a dialog's widget and class (carrying
// IDialogController and IControlView) and its view. The dialog manager
// runs one modally; without a display it answers as a test set it.

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "HostUIIDs.h"
#include "PMString.h"

#include <cstdint>
#include <vector>

class HostGraphicsPort;
class IPMStream;

class IControlView : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICONTROLVIEW;
    virtual WidgetID GetWidgetID() const = 0;
    virtual void SetWidgetID(WidgetID widget) = 0;
    // The frame in the window's pixels.
    virtual void SetFrame(const PMRect& frame, bool invalidate = true) = 0;
    virtual PMRect GetFrame() const = 0;
    virtual PMRect GetBBox() const = 0;
    // The size the view accepts for a requested size.
    virtual PMPoint ConstrainDimensions(const PMPoint& size) const = 0;
    // The view was put in another window, or lost its window.
    virtual void WindowChanged() = 0;
    // Draws the view through the port, in the view's own pixels.
    virtual void Draw(HostGraphicsPort* port) = 0;
    virtual bool IsVisible(bool checkParents = false) const = 0;
    virtual void Show(bool visible = true) = 0;
    virtual void Invalidate() = 0;
    // The native window the view is shown in (an X window), 0 when none.
    virtual uintptr_t GetSysWindow() const = 0;
    // The panel or dialog holding the view, queried for the interface;
    // null when there is none.
    virtual IPMUnknown* QueryParentFor(PMIID interfaceId) const = 0;
    // The view's content coordinates (pasteboard points for the layout
    // view) to its window's pixels, and the window's pixels to the
    // screen's.
    virtual PMMatrix GetContentToWindowMatrix() const = 0;
    virtual PMMatrix GetWindowToGlobalMatrix() const = 0;
};

// The base of views: keeps the id, frame and visibility; draws nothing.
class DVControlView : public CPMUnknown<IControlView> {
public:
    explicit DVControlView(IPMUnknown* boss) : CPMUnknown<IControlView>(boss) {}
    WidgetID GetWidgetID() const override { return fWidget; }
    void SetWidgetID(WidgetID widget) override { fWidget = widget; }
    void SetFrame(const PMRect& frame, bool invalidate = true) override;
    PMRect GetFrame() const override { return fFrame; }
    PMRect GetBBox() const override { return fFrame; }
    PMPoint ConstrainDimensions(const PMPoint& size) const override { return size; }
    void WindowChanged() override {}
    void Draw(HostGraphicsPort*) override {}
    bool IsVisible(bool checkParents = false) const override;
    void Show(bool visible = true) override { fVisible = visible; }
    void Invalidate() override;
    uintptr_t GetSysWindow() const override;
    IPMUnknown* QueryParentFor(PMIID interfaceId) const override;
    // The view's pixels from its frame's corner; the window's are the
    // screen's.
    PMMatrix GetContentToWindowMatrix() const override
    {
        return PMMatrix(1, 0, 0, 1, fFrame.Left(), fFrame.Top());
    }
    PMMatrix GetWindowToGlobalMatrix() const override { return PMMatrix(); }
    // The widget data (id, frame, visibility), for persistent views.
    void ReadWrite(IPMStream* stream, ImplementationID implementation);

private:
    WidgetID fWidget;
    PMRect fFrame;
    bool fVisible = true;
};

// The child widgets of a panel (interface 0x607 on the panel). A panel or
// dialog class names the host's implementation, kPanelControlDataImpl.
inline constexpr PMIID IID_IPANELCONTROLDATA{0x607};
inline constexpr ImplementationID kPanelControlDataImpl{0x7F0D60};
class IPanelControlData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPANELCONTROLDATA;
    virtual int32_t Length() const = 0;
    // Not referenced.
    virtual IControlView* GetWidget(int32_t index) const = 0;
    // The widget with the id among the children, their children and so on
    // down to `depth` levels; null when there is none.
    virtual IControlView* FindWidget(WidgetID widget, int32_t depth = 1) const = 0;
};

// The base of panels: the view of the panel accepts what its first child
// accepts.
class PalettePanelView : public DVControlView {
public:
    explicit PalettePanelView(IPMUnknown* boss) : DVControlView(boss) {}
    PMPoint ConstrainDimensions(const PMPoint& size) const override;
};

// The panels (interface on the application).
class IPanelMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPANELMGR;
    virtual std::vector<WidgetID> GetPanels() const = 0;
    // The panel's view, not referenced; null for an unknown panel.
    virtual IControlView* GetPanelFromWidgetID(WidgetID panel) const = 0;
    // The panel holding the view (its widget id), or an invalid id.
    virtual WidgetID GetPanelContaining(const IControlView* view) const = 0;
    virtual void ShowPanelByWidgetID(WidgetID panel) = 0;
    virtual void HidePanelByWidgetID(WidgetID panel) = 0;
    virtual bool IsPanelWithWidgetIDShown(WidgetID panel) const = 0;
    // The panel's native window, 0 while it is not shown.
    virtual uintptr_t GetPaletteWindow(WidgetID panel) const = 0;
    virtual PMString GetPanelName(WidgetID panel) const = 0;
    // Gives the view the keyboard focus.
    virtual void SetKeyFocus(IControlView* view) = 0;
    virtual IControlView* GetKeyFocus() const = 0;
};

// A dialog's behaviour (on the dialog's boss).
class IDialogController : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDIALOGCONTROLLER;
    virtual void InitializeDialogFields() = 0;
    // An invalid id: the fields are valid; else the widget to fix.
    virtual WidgetID ValidateDialogFields() = 0;
    virtual void ApplyDialogFields() = 0;
    // The dialog closes (after OK or Cancel).
    virtual void ClosingDialog() = 0;
};

class CDialogController : public CPMUnknown<IDialogController> {
public:
    explicit CDialogController(IPMUnknown* boss) : CPMUnknown<IDialogController>(boss) {}
    void InitializeDialogFields() override {}
    WidgetID ValidateDialogFields() override { return WidgetID(); }
    void ApplyDialogFields() override {}
    void ClosingDialog() override {}
};

// Runs dialogs (interface on the application).
class IDialogMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDIALOGMGR;
    enum Result { kCancelled = 0, kOK = 1 };
    // Shows the dialog modally and answers how it ended; kCancelled for an
    // unknown dialog.
    virtual Result RunModalDialog(WidgetID dialog) = 0;
    virtual std::vector<WidgetID> GetDialogs() const = 0;
    virtual PMString GetDialogTitle(WidgetID dialog) const = 0;
};
