#pragma once

// Drawing over the layout view without marking the document, and sprites.
//
// The session's view-port service (0x16D1) hands out the view port for
// drawing that does not mark the document: what is drawn on it goes over
// the page view for the moment only (the document is not changed and the
// page is not redrawn). A graphics context is built on that view port and
// a control view for one drawing step; the port it hands out (0x1605)
// records the drawing, in pasteboard coordinates.
//
// A sprite (0x1618, on a tracker's boss) is what a tracker drags: created
// on a context, shown, erased, scrolled with the view, hidden and
// destroyed. While it is shown the host draws it over the page view by
// calling DrawSpriteHandles whenever the view is drawn.

#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "UIDRef.h"

class HostGraphicsPort;
class IControlView;

inline constexpr PMIID IID_IVIEWPORTSERVICE{0x16D1};
inline constexpr PMIID IID_IVIEWPORT{0x1602};
inline constexpr PMIID IID_IGRAPHICSPORT{0x1605};
inline constexpr PMIID IID_ISPRITE{0x1618};

// A view port: where a context's drawing goes.
class IViewPort : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IVIEWPORT;
    // True for a view port whose drawing marks nothing.
    virtual bool IsNonMarking() const = 0;
};

// The port a context hands out (on the view port's boss).
class IGraphicsPort : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGRAPHICSPORT;
    // Not referenced; lives as long as the view port.
    virtual HostGraphicsPort* GetPort() const = 0;
};

// The session's view ports.
class IViewPortService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IVIEWPORTSERVICE;
    // The boss of the view port for drawing that does not mark the
    // document, referenced.
    virtual IPMUnknown* QueryNonMarkingViewPort() = 0;
};

// One drawing step on a view.
class IGraphicsContext {
public:
    virtual ~IGraphicsContext() = default;
    virtual IViewPort* GetViewPort() const = 0;
    virtual IControlView* GetView() const = 0;
    // Referenced; null when the view port has no port.
    virtual IGraphicsPort* QueryGraphicsPort() const = 0;
    // Pasteboard coordinates to the view's window pixels.
    virtual PMMatrix GetContentToWindowMatrix() const = 0;
};

// How a context takes the view's coordinates and clip (the host's own).
struct DVAGMAcquireCoordSys {};
struct DVAGMAcquireClip {};

class AGMGraphicsContext : public IGraphicsContext {
public:
    // `clip` null: no clip region.
    AGMGraphicsContext(IViewPort* viewPort, IControlView* view, const PMRect* clip = nullptr);
    IViewPort* GetViewPort() const override { return fViewPort; }
    IControlView* GetView() const override { return fView; }
    IGraphicsPort* QueryGraphicsPort() const override;
    PMMatrix GetContentToWindowMatrix() const override;

private:
    IViewPort* fViewPort;
    IControlView* fView;
};

template <class CoordSys, class Clip>
class AGMGraphicsContextWith : public AGMGraphicsContext {
public:
    using AGMGraphicsContext::AGMGraphicsContext;
};

// Draw flags of sprites.
inline constexpr int32_t kSpriteDrawFlagsDefault = 64;

class ISprite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISPRITE;
    virtual void CreateSprite(IGraphicsContext* context, const UIDList* items, const PMPoint& where,
                              bool withHandles) = 0;
    virtual void Show(IGraphicsContext* context, const PMPoint& where, int32_t drawFlags, const PMMatrix* matrix) = 0;
    virtual void Erase(IGraphicsContext* context, const PMPoint& where, int32_t drawFlags, const PMMatrix* matrix) = 0;
    // The view scrolled by `delta` (pasteboard units).
    virtual void Scroll(IGraphicsContext* context, const PMPoint& delta, int32_t drawFlags,
                        const PMMatrix* matrix) = 0;
    virtual void Hide(IGraphicsContext* context, bool erase, const PMMatrix* matrix) = 0;
    virtual void DestroySprite() = 0;
    // The view is redrawn where the sprite's bounds are.
    virtual void InvalidateBBox() = 0;
    virtual bool IsShown() const = 0;
    // Window pixels of the handles (none in this host).
    virtual PMRect GetHandleDeviceBounds() const = 0;
    // Window pixels of what the sprite draws.
    virtual PMRect GetShapeBounds() const = 0;
    virtual PMRect GetSelectionBounds() const = 0;
    // Draws the sprite on the context's port, in pasteboard coordinates.
    virtual void DrawSpriteHandles(IGraphicsContext* context, int32_t drawFlags, const PMMatrix* matrix) = 0;
};

// The host's sprite; a tracker's sprite overrides the bounds and the
// drawing.
class CSprite : public CPMUnknown<ISprite> {
public:
    explicit CSprite(IPMUnknown* boss) : CPMUnknown<ISprite>(boss) {}
    ~CSprite() override;
    void CreateSprite(IGraphicsContext* context, const UIDList* items, const PMPoint& where,
                      bool withHandles) override;
    void Show(IGraphicsContext* context, const PMPoint& where, int32_t drawFlags, const PMMatrix* matrix) override;
    void Erase(IGraphicsContext* context, const PMPoint& where, int32_t drawFlags, const PMMatrix* matrix) override;
    void Scroll(IGraphicsContext* context, const PMPoint& delta, int32_t drawFlags, const PMMatrix* matrix) override;
    void Hide(IGraphicsContext* context, bool erase, const PMMatrix* matrix) override;
    void DestroySprite() override;
    void InvalidateBBox() override;
    bool IsShown() const override { return fShown; }
    PMRect GetHandleDeviceBounds() const override { return PMRect(); }
    PMRect GetShapeBounds() const override { return PMRect(); }
    PMRect GetSelectionBounds() const override { return GetShapeBounds(); }
    void DrawSpriteHandles(IGraphicsContext*, int32_t, const PMMatrix*) override {}

protected:
    IControlView* GetView() const { return fView; }

private:
    IControlView* fView = nullptr;
    bool fCreated = false;
    bool fShown = false;
};
