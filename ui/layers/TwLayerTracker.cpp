/*
 * Runs a mouse gesture on one layer of a spread and shows the shapes in progress as a sprite over
 * the layout view. BeginTracking fixes the spread, its matrices and the limits that later steps
 * read; ContinueTracking feeds points to the derived tracker's TrackTo, and EndTracking leads to
 * FinishTrack and Commit. Tracker and sprite share the shapes through the ShapeData interface on
 * their common object. Points are in pasteboard coordinates while the mouse moves and in the
 * spread's inner coordinates from FinishTrack on. Traits supply what differs between the two
 * layers, and free functions at the end wrap host services.
 */
#include "TwLayerTracker.h"

#include "HostClassIDs.h"
#include "HostUtils.h"
#include "IArdoSpreadAutotagData.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IEvent.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITwAnnotDataPersist.h"
#include "ITwDLPreferences.h"
#include "IViewUtils.h"
#include "IDocument.h"
#include "TwDrawContext.h"
#include "TwDrawContextInDesignImpl.h"
#include "TwOxHostUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- The context that marks nothing ----

NonMarkingAGMGraphicsContext::NonMarkingAGMGraphicsContext(IControlView* view)
{
    // Each step depends on the one before. If the service or the view port is missing, fContext
    // stays null and the getters answer with null or a default matrix.
    InterfacePtr<IViewPortService> service(GetExecutionContextSession(), IID_IVIEWPORTSERVICE);
    if (!service)
        return;
    fPortObject = InterfacePtr<IPMUnknown>(service->QueryNonMarkingViewPort());
    fViewPort = InterfacePtr<IViewPort>(fPortObject.get(), IID_IVIEWPORT);
    fService = std::move(service);
    if (fViewPort)
        fContext = std::make_unique<AGMGraphicsContextWith<DVAGMAcquireCoordSys, DVAGMAcquireClip>>(
            fViewPort.get(), view, nullptr);
}

NonMarkingAGMGraphicsContext::~NonMarkingAGMGraphicsContext()
{
    // Released in reverse order of creation: the context uses the view port, which was obtained
    // from the port object, which came from the service.
    fContext.reset();
    fViewPort.reset();
    fPortObject.reset();
    fService.reset();
}

IViewPort* NonMarkingAGMGraphicsContext::GetViewPort() const { return fContext ? fContext->GetViewPort() : nullptr; }
IControlView* NonMarkingAGMGraphicsContext::GetView() const { return fContext ? fContext->GetView() : nullptr; }
IGraphicsPort* NonMarkingAGMGraphicsContext::QueryGraphicsPort() const
{
    return fContext ? fContext->QueryGraphicsPort() : nullptr;
}
PMMatrix NonMarkingAGMGraphicsContext::GetContentToWindowMatrix() const
{
    return fContext ? fContext->GetContentToWindowMatrix() : PMMatrix();
}

// ---- The layers ----

namespace {

bool IsSpread(const UIDRef& spread)
{
    // The checks run from left to right, so the class is asked only for a UID that the database
    // knows. Both LayerOf functions rely on this before they query a spread's interface.
    IDataBase* db = spread.GetDataBase();
    return db != nullptr && db->IsValidUID(spread.GetUID()) && db->GetClass(spread.GetUID()) == kSpreadBoss;
}

// Turns a position and size into corners: 10, 20, 30, 40 becomes left 10, top 20, right 40, bottom
// 60. The second overload does the same for const member functions, as a pointer to one is a
// different type.
template <class Shape>
PMRect RectOf(Shape& shape, void (Shape::*bounds)(double&, double&, double&, double&))
{
    double x = 0, y = 0, w = 0, h = 0;
    (shape.*bounds)(x, y, w, h);
    return PMRect(x, y, x + w, y + h);
}

template <class Shape>
PMRect RectOf(Shape& shape, void (Shape::*bounds)(double&, double&, double&, double&) const)
{
    double x = 0, y = 0, w = 0, h = 0;
    (shape.*bounds)(x, y, w, h);
    return PMRect(x, y, x + w, y + h);
}

}  // namespace

bool TwAnnotLayerTraits::IsShown(const ITwDLPreferences& preferences) { return preferences.GetShowAnnotLayer(); }

TwAnnotLayer* TwAnnotLayerTraits::LayerOf(const UIDRef& spread)
{
    if (!IsSpread(spread))
        return nullptr;
    InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
    return annotations ? annotations->GetLayer() : nullptr;
}

PMRect TwAnnotLayerTraits::StrokeRect(TwAnnotShape& shape) { return RectOf(shape, &TwAnnotShape::GetStrokeBounds); }
PMRect TwAnnotLayerTraits::BoundsRect(TwAnnotShape& shape) { return RectOf(shape, &TwAnnotShape::GetBounds); }

bool ArdoAutotagLayerTraits::IsShown(const ITwDLPreferences& preferences)
{
    return preferences.GetShowAutotagLayer();
}

ArdoAutotagLayer* ArdoAutotagLayerTraits::LayerOf(const UIDRef& spread)
{
    if (!IsSpread(spread))
        return nullptr;
    InterfacePtr<IArdoSpreadAutotagData> autotag(spread, IID_IARDOSPREADAUTOTAGDATA);
    return autotag ? autotag->GetLayer() : nullptr;
}

PMRect ArdoAutotagLayerTraits::StrokeRect(ArdoAutotagShape& shape)
{
    return RectOf(shape, &ArdoAutotagShape::GetStrokeBounds);
}
PMRect ArdoAutotagLayerTraits::BoundsRect(ArdoAutotagShape& shape)
{
    return RectOf(shape, &ArdoAutotagShape::GetBounds);
}

// ---- Rules ----

namespace TwTrackRules {

bool PassesThreshold(const PMPoint& globalStart, const PMPoint& global)
{
    // Movement along one axis is enough, and a distance of exactly kDragThreshold does not count.
    // The points are global ones, so the distance needed does not depend on the zoom of the view.
    return std::fabs(global.X() - globalStart.X()) > kDragThreshold ||
           std::fabs(global.Y() - globalStart.Y()) > kDragThreshold;
}

PMPoint ConstrainTo(const PMPoint& point, const PMRect& rect)
{
    // std::clamp requires that its upper limit is not below the lower one. The std::max ensures
    // this for a rectangle turned inside out by the inset: with left 10 and right 4, every x
    // becomes 10.
    return PMPoint(std::clamp(point.X(), rect.Left(), std::max(rect.Left(), rect.Right())),
                   std::clamp(point.Y(), rect.Top(), std::max(rect.Top(), rect.Bottom())));
}

PMRect RubberBand(const PMPoint& start, const PMPoint& current)
{
    // Dragging left or up swaps the corners, so that left and top come first. A start of 50, 20
    // and a current point of 10, 60 give x 10, w 40, y 20, h 40, hence the rectangle 10, 20, 50,
    // 60.
    double x = start.X(), w = current.X() - start.X();
    if (start.X() - current.X() > 1e-8) {
        x = current.X();
        w = start.X() - current.X();
    }
    double y = start.Y(), h = current.Y() - start.Y();
    if (start.Y() - current.Y() > 1e-8) {
        y = current.Y();
        h = start.Y() - current.Y();
    }
    return PMRect(x, y, x + w, y + h);
}

PMRect UnionOf(const std::vector<PMRect>& rects)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    // Starts inside out, so the first rectangle replaces all four sides. Rectangles 0, 0, 10, 10
    // and 5, -5, 20, 8 give 0, -5, 20, 10. An empty list returns the inside-out start value, which
    // callers must not treat as an area.
    PMRect all(kMax, kMax, -kMax, -kMax);
    for (const PMRect& r : rects)
        all = PMRect(std::min(all.Left(), r.Left()), std::min(all.Top(), r.Top()), std::max(all.Right(), r.Right()),
                     std::max(all.Bottom(), r.Bottom()));
    return all;
}

int32_t Cursor(int32_t id, bool alternate) { return alternate ? id + kAlternateCursorOffset : id; }

}  // namespace TwTrackRules

// ---- The tracker base ----

template <class Traits>
template <class Step>
void TwLayerTracker<Traits>::OnSprite(Step&& step)
{
    // The context lives only for this call, so a step must not keep a reference to it. Without a
    // valid context or a sprite the step is skipped silently.
    NonMarkingAGMGraphicsContext context(GetControlView());
    InterfacePtr<ISprite> sprite(this, IID_ISPRITE);
    if (context.IsValid() && sprite)
        step(*sprite, context);
}

template <class Traits>
void TwLayerTracker<Traits>::SetupTracker(IControlView* view, ISnapper* snapper, IPMUnknown* itemContext)
{
    CTracker::SetupTracker(view, snapper, itemContext);
    if (snapper != nullptr)
        snapper->SetSnapping(false);
}

template <class Traits>
bool TwLayerTracker<Traits>::BeginTracking(IEvent* event)
{
    // The refusals come first: a click off any spread, a hidden layer, a tracker that may not draw
    // or a missing layout ends here before the spread or a selection is touched.
    Utils<IPasteboardUtils> pasteboard;
    const UIDRef clicked = pasteboard ? pasteboard->GetSpreadUnderPoint(GetControlView(), fStartPoint) : UIDRef::gNull;
    if (clicked == UIDRef::gNull)
        return false;
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    if (preferences && !Traits::IsShown(*preferences))
        return false;
    if (!MayTrack())
        return false;
    InterfacePtr<ILayoutControlData> layout(GetControlView(), IID_ILAYOUTCONTROLDATA);
    if (!layout)
        return false;
    if (layout->GetSpreadRef() != clicked) {
        // The selection of the spread being left is cleared while the layout still refers to it;
        // after the command, GetSpreadRef would name the other one.
        ClearSpreadSelection(layout->GetSpreadRef());
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetSpreadCmdBoss));
        InterfacePtr<ILayoutCmdData> data(command.get(), IID_ILAYOUTCMDDATA);
        if (command && data) {
            data->Set(layout->GetDocumentRef(), layout.get());
            command->SetItemList(UIDList(clicked));
            CmdUtils::ProcessCommand(command.get());
        }
        CTracker::Initialize(event);
    }
    fDragged = false;
    DeselectAllItems();

    // Read back from the layout instead of taken from clicked: if the command could not be
    // created, the gesture works on the spread that the layout really has.
    fSpread = layout->GetSpreadRef();
    InterfacePtr<IPMUnknown> spread(fSpread, IID_ISPREAD);
    fInnerToPasteboard = InnerToPasteboardMatrix(spread.get());
    fPasteboardToInner = fInnerToPasteboard.Inverse();
    InterfacePtr<IGeometry> geometry(fSpread, IID_IGEOMETRY);
    const PMRect bounds = geometry ? geometry->GetPathBoundingBox() : PMRect();
    // The limits are the spread's bounds moved in by kSpreadInset on each side, in inner
    // coordinates. That is why points are converted with ToInner, clamped, and converted back.
    fConstraint = PMRect(bounds.Left() + TwTrackRules::kSpreadInset, bounds.Top() + TwTrackRules::kSpreadInset,
                         bounds.Right() - TwTrackRules::kSpreadInset, bounds.Bottom() - TwTrackRules::kSpreadInset);
    fConstrainedStart = ToPasteboard(TwTrackRules::ConstrainTo(ToInner(fStartPoint), fConstraint));

    PMPoint mouse = GlobalToPasteboard(event != nullptr ? event->GlobalWhere() : GetGlobalMouseLocation());
    ConstrainPoints(mouse);
    fGlobalStart = PasteboardToGlobal(fConstrainedStart);
    OnSprite([](ISprite& sprite, IGraphicsContext& context) {
        sprite.CreateSprite(&context, nullptr, PMPoint(0, 0), false);
    });
    // The drawing trackers make their shape in this first call, before any drag is known. If the
    // mouse is released without one, FinishTrack drops it again.
    TrackTo(fConstrainedStart, mouse);
    Utils<ILayoutUIUtils> layoutUtils;
    const PMPoint where =
        layoutUtils ? layoutUtils->GlobalToPasteboard(GetControlView(), GetGlobalMouseLocation()) : mouse;
    NotifyBeginTracking(where, TwTrackRules::kTrackingEffect);
    fFeedbackShown = false;
    return true;
}

template <class Traits>
void TwLayerTracker<Traits>::ConstrainPoints(PMPoint& point)
{
    // The modifier state is stored so that ContinueTracking can notice a key change while the
    // mouse rests.
    fShift = IsShiftKeyPressed();
    fOption = IsOptionAltKeyPressed();
    // Space drags the start along with the mouse. With the start at 10, 10, a previous point of
    // 50, 40 and a new one of 55, 42, the start becomes 15, 12. Start and point are then clamped
    // separately, so a shape pushed against the limit gets smaller.
    if (IsSpaceKeyPressed())
        fConstrainedStart = fConstrainedStart + (point - fPrevMousePoint);
    fConstrainedStart = ToPasteboard(TwTrackRules::ConstrainTo(ToInner(fConstrainedStart), fConstraint));
    point = ToPasteboard(TwTrackRules::ConstrainTo(ToInner(point), fConstraint));
    fGlobalStart = PasteboardToGlobal(fConstrainedStart);
}

template <class Traits>
void TwLayerTracker<Traits>::ContinueTracking(const PMPoint& current, bool mouseMoved)
{
    if (!MayContinue())
        return;
    if (!mouseMoved && fShift == IsShiftKeyPressed() && fOption == IsOptionAltKeyPressed()) {
        fFeedbackShown = true;
        return;
    }
    // Measured from the start on each call, so a pointer brought back close to it also stops here.
    // The last shape then stays, and fDragged remains true until the next BeginTracking.
    if (!TwTrackRules::PassesThreshold(fGlobalStart, PasteboardToGlobal(current))) {
        fFeedbackShown = true;
        return;
    }
    fDragged = true;
    // ConstrainPoints may move fConstrainedStart and changes the point passed to it. These copies
    // let the notification report the earlier start and the unclamped mouse position.
    const PMPoint start = fConstrainedStart;
    PMPoint point = current;
    ConstrainPoints(point);
    // Erasing has to come before TrackTo, which alters the same shape objects from which the
    // sprite works out its bounds.
    OnSprite([&](ISprite& sprite, IGraphicsContext& context) {
        if (fFeedbackShown)
            sprite.Erase(&context, PMPoint(0, 0), kSpriteDrawFlagsDefault, nullptr);
    });
    NotifyContinueTracking(start, current, TwTrackRules::kTrackingEffect);
    TrackTo(fConstrainedStart, point);
    // Set after TrackTo, since that call may have made the shapes or replaced the list.
    if (InterfacePtr<typename Traits::ShapeData> data(this, Traits::ShapeData::kDefaultIID); data)
        data->SetShapes(GetFeedbackShapes());
    OnSprite([](ISprite& sprite, IGraphicsContext& context) {
        sprite.Show(&context, PMPoint(0, 0), kSpriteDrawFlagsDefault, nullptr);
    });
    UpdateCursor();
    fFeedbackShown = true;
}

template <class Traits>
PMPoint TwLayerTracker<Traits>::AutoScroll(const PMPoint& where)
{
    const PMPoint scrolled = CTracker::AutoScroll(where);
    OnSprite([&](ISprite& sprite, IGraphicsContext& context) {
        // Scrolling changes the content-to-window matrix on which the sprite's bounds rest, so the
        // old box is discarded before the sprite moves.
        sprite.InvalidateBBox();
        sprite.Scroll(&context, scrolled, kSpriteDrawFlagsDefault, nullptr);
    });
    return scrolled;
}

template <class Traits>
bool TwLayerTracker<Traits>::EndTracking(IEvent*)
{
    // The sprite's list is emptied before EndTrack, because FinishTrack may destroy a shape and
    // Commit may hand it to the layer. EraseFeedback follows with no shape pointers left to draw.
    if (InterfacePtr<typename Traits::ShapeData> data(this, Traits::ShapeData::kDefaultIID); data)
        data->SetShapes({});
    EndTrack();
    EraseFeedback();
    fTracking = false;
    return true;
}

template <class Traits>
void TwLayerTracker<Traits>::EndTrack()
{
    // The end point comes from the last mouse position, not from the event. The notification goes
    // out even if the spread has no layer, in which case nothing is finished or committed.
    PMPoint point = fLastMousePoint;
    ConstrainPoints(point);
    NotifyEndTracking(fConstrainedStart, point, TwTrackRules::kTrackingEffect);
    if (Traits::LayerOf(fSpread) == nullptr)
        return;
    TrackTo(fConstrainedStart, point);
    // Layers hold their shapes in inner coordinates, so both points are converted here. If the
    // spread lies at 80, 20 on the pasteboard, the point 100, 50 becomes 20, 30. Commit must come
    // after this, as its redraw request expects converted shapes.
    FinishTrack(ToInner(fConstrainedStart), ToInner(point));
    Commit();
}

template <class Traits>
void TwLayerTracker<Traits>::EraseFeedback()
{
    OnSprite([](ISprite& sprite, IGraphicsContext& context) {
        sprite.Hide(&context, true, nullptr);
        sprite.DestroySprite();
    });
}

template <class Traits>
void TwLayerTracker<Traits>::UpdateCursor()
{
    ChangeModalCursor(CursorSpec{TwTrackRules::Cursor(TwTrackRules::kBaseCursor, GetAlternateCursorState() != 0)});
}

template <class Traits>
void TwLayerTracker<Traits>::ClearSpreadSelection(const UIDRef& spread)
{
    Layer* layer = Traits::LayerOf(spread);
    if (layer == nullptr)
        return;
    std::vector<Shape*> shapes;
    layer->CollectShapes(shapes);
    for (Shape* shape : shapes) {
        const PMRect r = Traits::StrokeRect(*shape);
        InvalidateViewRect(r.Left(), r.Top(), r.Width(), r.Height());
    }
    layer->DeselectAll();
}

template <class Traits>
void TwLayerTracker<Traits>::InvalidateShapeRect(Shape& shape)
{
    const PMRect r = Traits::StrokeRect(shape);
    InvalidateViewRect(r.Left(), r.Top(), r.Width(), r.Height());
}

template <class Traits>
void TwLayerTracker<Traits>::InvalidateViewRect(double x, double y, double w, double h)
{
    IControlView* view = GetControlView();
    InterfacePtr<IViewInvalidation> invalidation(view, IID_IVIEWINVALIDATION);
    if (!invalidation)
        return;
    // One unit is added to width and height, so 10, 20, 30, 40 reaches to 41, 61. The corners are
    // sorted after the transform because it may turn them round: a half turn gives -10, -20 and
    // -41, -61, and the sorted rectangle is -41, -61, -10, -20.
    const PMPoint a = fInnerToPasteboard.Transform(PMPoint(x, y));
    const PMPoint b = fInnerToPasteboard.Transform(PMPoint(x + w + 1, y + h + 1));
    const PMRect pasteboard(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::max(a.X(), b.X()),
                            std::max(a.Y(), b.Y()));
    invalidation->InvalidateRect(view->GetContentToWindowMatrix().Transform(pasteboard), true);
}

template <class Traits>
void TwLayerTracker<Traits>::MarkModified() const
{
    if (IDataBase* db = fSpread.GetDataBase())
        db->SetModified(true);
}

// The template bodies are in this .cpp, so other sources can link only to the instances made here.
// A layer with new traits needs its own line, both here and for the sprite below.
template class TwLayerTracker<TwAnnotLayerTraits>;
template class TwLayerTracker<ArdoAutotagLayerTraits>;

// ---- The sprite ----

template <class Traits>
PMRect TwLayerSprite<Traits>::GetShapeBounds() const
{
    InterfacePtr<typename Traits::ShapeData> data(this, Traits::ShapeData::kDefaultIID);
    std::vector<PMRect> rects;
    if (data)
        for (auto* shape : data->GetShapes())
            rects.push_back(Traits::StrokeRect(*shape));
    const PMRect all = TwTrackRules::UnionOf(rects);
    // While tracking, the shapes are in pasteboard coordinates, so the view's matrix alone takes
    // them to the window. Without shapes the union holds extreme values and is returned
    // untransformed.
    return GetView() != nullptr && !rects.empty() ? GetView()->GetContentToWindowMatrix().Transform(all) : all;
}

template <class Traits>
void TwLayerSprite<Traits>::DrawSpriteHandles(IGraphicsContext* context, int32_t drawFlags, const PMMatrix* matrix)
{
    CSprite::DrawSpriteHandles(context, drawFlags, matrix);
    InterfacePtr<typename Traits::ShapeData> data(this, Traits::ShapeData::kDefaultIID);
    InterfacePtr<IGraphicsPort> port(context != nullptr ? context->QueryGraphicsPort() : nullptr);
    if (!data || !port || port->GetPort() == nullptr)
        return;
    const auto shapes = data->GetShapes();
    TwDrawContext draw;
    // The cast is valid only as long as a default TwDrawContext carries the InDesign
    // implementation. The port has to be set before the first shape draws.
    static_cast<TwDrawContextInDesignImpl*>(draw.GetImplementation())->SetPort(port->GetPort());
    for (auto* shape : shapes)
        shape->Draw(draw);
}

template class TwLayerSprite<TwAnnotLayerTraits>;
template class TwLayerSprite<ArdoAutotagLayerTraits>;

// ---- Host helpers ----

UIDRef TwFrontDocument()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> documents(app ? app->QueryDocumentList() : nullptr);
    IDocument* front = documents ? documents->GetFrontDocument() : nullptr;
    // With no document open the result is gNull, so callers test the interface they query from it
    // before use.
    return front != nullptr ? ::GetUIDRef(front) : UIDRef::gNull;
}

void TwActivateTool(ClassID toolClass)
{
    InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
    InterfacePtr<ITool> tool(tools ? tools->QueryTool(toolClass) : nullptr);
    if (tools && tool)
        tools->SetActiveTool(tool.get());
}

void TwInstallKeyHandler(IPMUnknown* boss, PMIID handlerId, bool install)
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IEventDispatcher> dispatcher(app.get(), IID_IEVENTDISPATCHER);
    // The handler is looked up on the caller's own object, so adding and removing concern the same
    // one. Nothing here prevents a double installation; the tools do that with fHandlerInstalled.
    InterfacePtr<IEventHandler> handler(boss, handlerId);
    if (!dispatcher || !handler)
        return;
    if (install)
        dispatcher->AddEventHandler(handler.get(), true);
    else
        dispatcher->RemoveEventHandler(handler.get());
}

void TwDeselectHostSelection()
{
    IActiveContext* context = GetActiveContext();
    if (ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr)
        selection->DeselectAll();
}
