#pragma once

// What trackers and draw handlers ask of the layout view: the spread under
// a point, the view's redrawing of a rectangle, and whether a drawing goes
// to a PDF file or a printer. The view's coordinates are those of
// IControlView: content (pasteboard points for the layout view) to window
// pixels, window pixels to global (screen) pixels.

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "UIDRef.h"

class GraphicsData;
class IControlView;
class ILayoutControlData;

// Utilities (Utils<>).
inline constexpr PMIID IID_IVIEWPORTUTILS{0x25D1};
inline constexpr PMIID IID_IPASTEBOARDUTILS{0x2C3B};
// On the layout view's boss.
inline constexpr PMIID IID_IVIEWINVALIDATION{0x1D01A};

// The output a drawing goes to.
class IViewPortUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IVIEWPORTUTILS;
    virtual bool IsPDFViewPort(const GraphicsData* graphics) const = 0;
    virtual bool IsPrintViewPort(const GraphicsData* graphics) const = 0;
};

class IPasteboardUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPASTEBOARDUTILS;
    // The spread of the view's document whose bounds hold the pasteboard
    // point; the null reference when there is none.
    virtual UIDRef GetSpreadUnderPoint(IControlView* view, const PMPoint& pasteboard) const = 0;
};

// The command that makes the spread of its item list the layout view's
// current spread (its first page the current page); its data names the
// document and the view's layout data.
inline constexpr ClassID kSetSpreadCmdBoss{0x50B};
inline constexpr PMIID IID_ILAYOUTCMDDATA{0x1005};

class ILayoutCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILAYOUTCMDDATA;
    // The layout data is not referenced: it lives as long as its view.
    virtual void Set(const UIDRef& document, ILayoutControlData* layout) = 0;
    virtual const UIDRef& GetDocument() const = 0;
    virtual ILayoutControlData* GetLayoutControlData() const = 0;
};

// Redraws part of a view.
class IViewInvalidation : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IVIEWINVALIDATION;
    // `windowRect` in the view's window pixels; `immediate`: drawn before
    // the call returns.
    virtual void InvalidateRect(const PMRect& windowRect, bool immediate) = 0;
};
