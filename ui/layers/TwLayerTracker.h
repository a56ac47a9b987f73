#pragma once

// The trackers of the annotation and autotag layers. Their shapes are no
// page items, so the layout view can neither select nor drag them: every
// mouse track over these layers runs through a tracker of this family.
// The base fixes the spread being edited, constrains points to 6 inside
// it, watches the modifiers and the space bar, applies the drag threshold,
// draws the feedback through the tracker boss's sprite on a context that
// marks nothing, and drives the hooks the concrete trackers implement.
//
// One design, two layers: TwLayerTracker<Traits> with the annotation or
// the autotag traits (what the layer is, where the spread keeps it, which
// preference shows it).

#include "ArdoAutotagLayer.h"
#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "ISprite.h"
#include "ITool.h"
#include "InterfacePtr.h"
#include "TwAnnotLayer.h"
#include "UIDRef.h"

#include <memory>
#include <vector>

class ITwDLPreferences;
class ILayoutControlData;

// A graphics context over the control view on the session's non-marking
// view port: what is drawn on it marks nothing. Built for one drawing step.
class NonMarkingAGMGraphicsContext final : public IGraphicsContext {
public:
    explicit NonMarkingAGMGraphicsContext(IControlView* view);
    ~NonMarkingAGMGraphicsContext() override;
    NonMarkingAGMGraphicsContext(const NonMarkingAGMGraphicsContext&) = delete;
    NonMarkingAGMGraphicsContext& operator=(const NonMarkingAGMGraphicsContext&) = delete;

    bool IsValid() const { return fContext != nullptr; }
    IViewPort* GetViewPort() const override;
    IControlView* GetView() const override;
    IGraphicsPort* QueryGraphicsPort() const override;
    PMMatrix GetContentToWindowMatrix() const override;

private:
    InterfacePtr<IViewPortService> fService;
    InterfacePtr<IPMUnknown> fPortObject;
    InterfacePtr<IViewPort> fViewPort;
    std::unique_ptr<AGMGraphicsContextWith<DVAGMAcquireCoordSys, DVAGMAcquireClip>> fContext;
};

// The shapes a tracker's sprite draws (on the tracker's boss).
template <class Shape, uint32_t Id>
class ITwLayerShapeData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID{Id};
    virtual void SetShapes(const std::vector<Shape*>& shapes) = 0;
    virtual std::vector<Shape*> GetShapes() const = 0;
    virtual ~ITwLayerShapeData() = default;
};

inline constexpr PMIID IID_ITWANNOTSHAPEDATA{0x186218};
inline constexpr PMIID IID_IARDOAUTOTAGSHAPEDATA{0x186221};
using ITwAnnotShapeData = ITwLayerShapeData<TwAnnotShape, 0x186218>;
using IArdoAutotagShapeData = ITwLayerShapeData<ArdoAutotagShape, 0x186221>;

template <class Interface>
class TwLayerShapeData final : public CPMUnknown<Interface> {
public:
    using Shape = std::remove_pointer_t<typename decltype(std::declval<Interface>().GetShapes())::value_type>;
    explicit TwLayerShapeData(IPMUnknown* boss) : CPMUnknown<Interface>(boss) {}
    void SetShapes(const std::vector<Shape*>& shapes) override { fShapes = shapes; }
    std::vector<Shape*> GetShapes() const override { return fShapes; }

private:
    std::vector<Shape*> fShapes;
};

using TwAnnotShapeData = TwLayerShapeData<ITwAnnotShapeData>;
using ArdoAutotagShapeData = TwLayerShapeData<IArdoAutotagShapeData>;

// What the annotation layer's trackers address.
struct TwAnnotLayerTraits {
    using Layer = TwAnnotLayer;
    using Shape = TwAnnotShape;
    using ShapeData = ITwAnnotShapeData;
    static bool IsShown(const ITwDLPreferences& preferences);
    // Null for an object that is no spread or has no annotations.
    static Layer* LayerOf(const UIDRef& spread);
    static PMRect StrokeRect(Shape& shape);
    static PMRect BoundsRect(Shape& shape);
    static std::vector<Shape*> Selection(const Layer& layer) { return layer.GetSelection(); }
};

// What the autotag layer's trackers address.
struct ArdoAutotagLayerTraits {
    using Layer = ArdoAutotagLayer;
    using Shape = ArdoAutotagShape;
    using ShapeData = IArdoAutotagShapeData;
    static bool IsShown(const ITwDLPreferences& preferences);
    static Layer* LayerOf(const UIDRef& spread);
    static PMRect StrokeRect(Shape& shape);
    static PMRect BoundsRect(Shape& shape);
    static std::vector<Shape*> Selection(const Layer& layer)
    {
        std::vector<Shape*> shapes;
        layer.GetSelection(shapes);
        return shapes;
    }
};

// The rules of a track that need no host.
namespace TwTrackRules {
// Inset of the constraint rectangle from the spread's bounds.
inline constexpr double kSpreadInset = 6;
// A step counts only beyond this distance (global units) from the start.
inline constexpr double kDragThreshold = 3.00000001;
inline constexpr int32_t kBaseCursor = 309;
inline constexpr int32_t kAlternateCursorOffset = 5000;
// The tracking effect reported to the host.
inline constexpr int32_t kTrackingEffect = 0x8000;

bool PassesThreshold(const PMPoint& globalStart, const PMPoint& global);
PMPoint ConstrainTo(const PMPoint& point, const PMRect& rect);
// The rectangle (x, y, width, height) of two points: the start unless the
// current point lies before it by more than 1e-8.
PMRect RubberBand(const PMPoint& start, const PMPoint& current);
// The union of rectangles, from the extreme values: an empty list gives
// the inverted rectangle.
PMRect UnionOf(const std::vector<PMRect>& rects);
int32_t Cursor(int32_t id, bool alternate);
}  // namespace TwTrackRules

// The tracker base of one layer.
template <class Traits>
class TwLayerTracker : public CTracker {
public:
    using Layer = typename Traits::Layer;
    using Shape = typename Traits::Shape;

    explicit TwLayerTracker(IPMUnknown* boss) : CTracker(boss) {}

    void SetupTracker(IControlView* view, ISnapper* snapper, IPMUnknown* itemContext) override;
    void ContinueTracking(const PMPoint& current, bool mouseMoved) override;
    void AbortTracking(IEvent* event) override { CTracker::AbortTracking(event); }
    bool BeginTracking(IEvent* event) override;
    bool EndTracking(IEvent* event) override;
    PMPoint AutoScroll(const PMPoint& where) override;

protected:
    virtual void TrackTo(const PMPoint&, const PMPoint&) {}
    virtual void FinishTrack(const PMPoint&, const PMPoint&) {}
    virtual void EraseFeedback();
    virtual void EndTrack();
    virtual bool MayContinue() = 0;
    virtual void Commit() {}
    virtual std::vector<Shape*> GetFeedbackShapes() = 0;
    virtual void UpdateCursor();
    virtual bool MayTrack() { return true; }

    void ConstrainPoints(PMPoint& point);
    void ClearSpreadSelection(const UIDRef& spread);
    void InvalidateShapeRect(Shape& shape);
    void InvalidateViewRect(double x, double y, double w, double h);

    // The layer of the tracked spread; null when it has none.
    Layer* GetLayer() const { return Traits::LayerOf(fSpread); }
    bool IsDragged() const { return fDragged; }
    PMPoint ToInner(const PMPoint& p) const { return fPasteboardToInner.Transform(p); }
    PMPoint ToPasteboard(const PMPoint& p) const { return fInnerToPasteboard.Transform(p); }
    // The tracked spread's document: modified.
    void MarkModified() const;

    UIDRef fSpread;
    PMMatrix fPasteboardToInner;
    PMMatrix fInnerToPasteboard;
    bool fShift = false;
    bool fOption = false;
    PMPoint fConstrainedStart;
    PMRect fConstraint;
    PMPoint fGlobalStart;
    bool fFeedbackShown = false;

private:
    template <class Step>
    void OnSprite(Step&& step);
    bool fDragged = false;
};

using AnnotTracker = TwLayerTracker<TwAnnotLayerTraits>;
using ArdoAutotagTracker = TwLayerTracker<ArdoAutotagLayerTraits>;

extern template class TwLayerTracker<TwAnnotLayerTraits>;
extern template class TwLayerTracker<ArdoAutotagLayerTraits>;

// The sprite of a layer's trackers: draws the boss's feedback shapes.
template <class Traits>
class TwLayerSprite final : public CSprite {
public:
    explicit TwLayerSprite(IPMUnknown* boss) : CSprite(boss) {}
    PMRect GetShapeBounds() const override;
    void DrawSpriteHandles(IGraphicsContext* context, int32_t drawFlags, const PMMatrix* matrix) override;
};

using AnnotSprite = TwLayerSprite<TwAnnotLayerTraits>;
using ArdoAutotagSprite = TwLayerSprite<ArdoAutotagLayerTraits>;

extern template class TwLayerSprite<TwAnnotLayerTraits>;
extern template class TwLayerSprite<ArdoAutotagLayerTraits>;

// The front document's reference; the null reference when none is open.
UIDRef TwFrontDocument();
// Makes the tool of the class the active one.
void TwActivateTool(ClassID toolClass);
// Adds (or removes) the event handler of the boss to the application's
// event dispatcher.
void TwInstallKeyHandler(IPMUnknown* boss, PMIID handlerId, bool install);
// The host's selection of page items: nothing selected.
void TwDeselectHostSelection();
