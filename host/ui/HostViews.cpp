// Drawing over the layout view: the non-marking view port, graphics
// contexts and sprites; the view's scrolling under a tracker, its redrawing
// of a rectangle, the spread under a point and the output of a drawing.

#include "HostBoss.h"
#include "HostGraphicsPort.h"
#include "HostLayoutInternal.h"
#include "HostObjectModel.h"
#include "HostSessionImpl.h"
#include "HostUI.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDrwEvtHandler.h"
#include "ILayout.h"
#include "ISprite.h"
#include "ITool.h"
#include "IViewUtils.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace HostInternal;

namespace {

// The sprites alive now and what they draw.
struct ViewState {
    // Not owned: CreateSprite adds a sprite, and DestroySprite or the destructor takes it out, so
    // no entry outlives its sprite.
    std::vector<CSprite*> sprites;  // in creation order
    // Holds the output of the latest RedrawSprites, which clears it and draws all shown sprites
    // again; nothing is patched in place.
    HostGraphicsPort spritePort;
    // Grows with each sprite, scroll and invalidation call and is emptied when ShutdownViews drops
    // the whole state.
    std::vector<std::string> notes;
    InterfacePtr<IPMUnknown> nonMarking;
};

// Null before the first use and again after ShutdownViews. Code that must not bring the state
// back, such as the sprite destructor, tests this pointer instead of calling Views().
std::unique_ptr<ViewState> gViews;

// Makes the state on demand, so a call after ShutdownViews starts again with no sprites, no notes
// and an empty port.
ViewState& Views()
{
    if (!gViews)
        gViews = std::make_unique<ViewState>();
    return *gViews;
}

// Rounds to hundredths and drops trailing zeros, so notes stay short and comparable: 48.0 gives
// "48" and 3.14159 gives "3.14". %g keeps six significant digits, so 12345.67 comes out as
// "12345.7".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
    return text;
}

std::string RectText(const PMRect& r)
{
    return Number(r.Left()) + " " + Number(r.Top()) + " " + Number(r.Right()) + " " + Number(r.Bottom());
}

void Note(std::string note) { Views().notes.push_back(std::move(note)); }

constexpr ClassID kNonMarkingViewPortBoss{0x7F0D72};

// The values run on from the first one. An entry put in the middle shifts the later ones; kRecords
// and Resources() refer to them by name and so stay in step.
enum : uint32_t {
    kViewPortServiceImpl = 0x7F0DA0,
    kNonMarkingViewPortImpl,
    kNonMarkingGraphicsPortImpl,
    kViewPortUtilsImpl,
    kPasteboardUtilsImpl,
    kViewInvalidationImpl,
    kLayoutCmdDataImpl,
    kSetSpreadCmdImpl,
};

class ViewPortServiceImpl final : public CPMUnknown<IViewPortService> {
public:
    using CPMUnknown::CPMUnknown;
    // Makes the view port at the first call and hands out the same object afterwards. If creation
    // fails the answer is null and the next call tries again.
    IPMUnknown* QueryNonMarkingViewPort() override
    {
        ViewState& views = Views();
        if (!views.nonMarking)
            views.nonMarking.reset(static_cast<IPMUnknown*>(CreateObject(kNonMarkingViewPortBoss, IID_IVIEWPORT)));
        // The caller gets a reference of its own, so releasing it leaves the cached view port
        // alive for the next query.
        if (views.nonMarking)
            views.nonMarking->AddRef();
        return views.nonMarking.get();
    }
};

class NonMarkingViewPortImpl final : public CPMUnknown<IViewPort> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsNonMarking() const override { return true; }
};

// Drawing on the non-marking view port goes to the sprites' record, which
// the windows paint over the page.
class NonMarkingGraphicsPortImpl final : public CPMUnknown<IGraphicsPort> {
public:
    using CPMUnknown::CPMUnknown;
    // The port belongs to the view state, so the pointer must not be kept past ShutdownViews.
    HostGraphicsPort* GetPort() const override { return &Views().spritePort; }
};

class ViewPortUtilsImpl final : public CPMUnknown<IViewPortUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsPDFViewPort(const GraphicsData* graphics) const override
    {
        return graphics != nullptr && graphics->IsPDFOutput();
    }
    bool IsPrintViewPort(const GraphicsData* graphics) const override
    {
        return graphics != nullptr && graphics->IsPrinting();
    }
};

// A spread's bounds on the pasteboard.
PMRect SpreadBounds(IDataBase* db, UID spread)
{
    // Both the geometry and the hierarchy are needed: the first gives the box, the second the
    // matrix that takes it to the pasteboard. If either is missing, the result is a default
    // rectangle.
    InterfacePtr<IGeometry> geometry(db, spread, IID_IGEOMETRY);
    InterfacePtr<IPMUnknown> object(db, spread, IID_IHIERARCHY);
    if (!geometry || !object)
        return PMRect();
    return geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(object.get()));
}

class PasteboardUtilsImpl final : public CPMUnknown<IPasteboardUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Goes from the view to its layout data, then to the document and its spread list. The null
    // reference comes back when one of these is missing or no spread holds the point.
    UIDRef GetSpreadUnderPoint(IControlView* view, const PMPoint& pasteboard) const override
    {
        InterfacePtr<ILayoutControlData> layout(view, IID_ILAYOUTCONTROLDATA);
        const UIDRef document = layout ? layout->GetDocumentRef() : UIDRef::gNull;
        IDataBase* db = document.GetDataBase();
        InterfacePtr<ISpreadList> spreads(RootRef(db), IID_ISPREADLIST);
        if (db == nullptr || !spreads)
            return UIDRef::gNull;
        // Spreads are tried in list order and the first hit wins, should bounds overlap.
        for (int32_t i = 0; i < spreads->Count(); ++i)
            if (SpreadBounds(db, spreads->GetNth(i)).Contains(pasteboard))
                return UIDRef(db, spreads->GetNth(i));
        return UIDRef::gNull;
    }
};

// The layout view's: recorded, and redrawn by the windows.
class ViewInvalidationImpl final : public CPMUnknown<IViewInvalidation> {
public:
    using CPMUnknown::CPMUnknown;
    // The note is written even without a presenter, so headless runs can still check what was
    // invalidated.
    void InvalidateRect(const PMRect& windowRect, bool immediate) override
    {
        Note("invalidate " + RectText(windowRect));
        if (HostUIPresenter* presenter = HostUI::GetPresenter())
            presenter->InvalidateWindowRect(windowRect, immediate);
    }
};

class LayoutCmdDataImpl final : public CPMUnknown<ILayoutCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const UIDRef& document, ILayoutControlData* layout) override
    {
        // The layout pointer is stored as it is, without a reference: the view must live until the
        // command has run.
        fDocument = document;
        fLayout = layout;
    }
    const UIDRef& GetDocument() const override { return fDocument; }
    ILayoutControlData* GetLayoutControlData() const override { return fLayout; }

private:
    UIDRef fDocument;
    ILayoutControlData* fLayout = nullptr;
};

class SetSpreadCmd final : public Command {
public:
    explicit SetSpreadCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    // Takes the layout view and document from the command's data interface and the spread from its
    // item list, so both must be filled in before the command is processed.
    void Do() override
    {
        InterfacePtr<ILayoutCmdData> data(this, IID_ILAYOUTCMDDATA);
        ILayoutControlData* layout = data ? data->GetLayoutControlData() : nullptr;
        const UIDList& items = GetItemList();
        IDataBase* db = items.GetDataBase();
        // The order of the tests matters. A layout that is not null proves that data is not null,
        // and the length test comes before items[0] is read.
        if (layout == nullptr || items.Length() != 1 || db == nullptr || db != data->GetDocument().GetDataBase() ||
            db->GetClass(items[0]) != kSpreadBoss) {
            Fail("the spread to show lacks its layout view, or is no spread of the document");
            return;
        }
        InterfacePtr<ISpread> spread(db, items[0], IID_ISPREAD);
        // The spread is shown through its first page, so one without pages cannot be shown.
        if (!spread || spread->GetNumPages() == 0) {
            Fail("the spread to show has no pages");
            return;
        }
        // The layout view is steered by page, not by spread: making page 0 current brings its
        // spread to the front.
        layout->SetPage(spread->GetNthPageUID(0));
        layout->Invalidate();
    }
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<LayoutCmdDataImpl, ImplKind::kPlain>(kLayoutCmdDataImpl, "LayoutCmdDataImpl"),
    MakeImplementationRecord<SetSpreadCmd, ImplKind::kPlain>(kSetSpreadCmdImpl, "SetSpreadCmd"),
    MakeImplementationRecord<ViewPortServiceImpl, ImplKind::kPlain>(kViewPortServiceImpl, "ViewPortServiceImpl"),
    MakeImplementationRecord<NonMarkingViewPortImpl, ImplKind::kPlain>(kNonMarkingViewPortImpl,
                                                                       "NonMarkingViewPortImpl"),
    MakeImplementationRecord<NonMarkingGraphicsPortImpl, ImplKind::kPlain>(kNonMarkingGraphicsPortImpl,
                                                                           "NonMarkingGraphicsPortImpl"),
    MakeImplementationRecord<ViewPortUtilsImpl, ImplKind::kPlain>(kViewPortUtilsImpl, "ViewPortUtilsImpl"),
    MakeImplementationRecord<PasteboardUtilsImpl, ImplKind::kPlain>(kPasteboardUtilsImpl, "PasteboardUtilsImpl"),
    MakeImplementationRecord<ViewInvalidationImpl, ImplKind::kPlain>(kViewInvalidationImpl, "ViewInvalidationImpl"),
};

const PluginResources& Resources()
{
    auto I = [](PMIID iid, uint32_t impl) { return BossInterface{iid, ImplementationID(impl)}; };
    // Built once and kept for the program's life, so the returned reference stays valid. The view
    // port boss carries both the view port and the graphics port, which lets QueryGraphicsPort get
    // from one to the other.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kNonMarkingViewPortBoss,
          kInvalidClass,
          {I(IID_IVIEWPORT, kNonMarkingViewPortImpl), I(IID_IGRAPHICSPORT, kNonMarkingGraphicsPortImpl)},
          "kNonMarkingViewPortBoss"},
         {kSetSpreadCmdBoss,
          kInvalidClass,
          {I(IID_ICOMMAND, kSetSpreadCmdImpl), I(IID_ILAYOUTCMDDATA, kLayoutCmdDataImpl)},
          "kSetSpreadCmdBoss"}},
        {{kSessionBoss, {I(IID_IVIEWPORTSERVICE, kViewPortServiceImpl)}},
         {kUtilsBoss, {I(IID_IVIEWPORTUTILS, kViewPortUtilsImpl), I(IID_IPASTEBOARDUTILS, kPasteboardUtilsImpl)}},
         {kLayoutWidgetBoss, {I(IID_IVIEWINVALIDATION, kViewInvalidationImpl)}}}};
    return resources;
}

}  // namespace

void RegisterHostViews(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }

// ---- Contexts ----

AGMGraphicsContext::AGMGraphicsContext(IViewPort* viewPort, IControlView* view, const PMRect*)
    : fViewPort(viewPort), fView(view)
{
}

// Asks the view port's own boss for its drawing port. With the non-marking view port this leads to
// the sprites' port; without a view port the answer is null.
IGraphicsPort* AGMGraphicsContext::QueryGraphicsPort() const
{
    return fViewPort != nullptr ? static_cast<IGraphicsPort*>(fViewPort->QueryInterface(IID_IGRAPHICSPORT)) : nullptr;
}

PMMatrix AGMGraphicsContext::GetContentToWindowMatrix() const
{
    return fView != nullptr ? fView->GetContentToWindowMatrix() : PMMatrix();
}

// ---- Sprites ----

CSprite::~CSprite()
{
    // Tests gViews directly, so a sprite that dies after ShutdownViews does not create a new
    // state. Unlike DestroySprite, this writes no note and redraws nothing.
    if (gViews)
        std::erase(gViews->sprites, this);
}

// A repeated call takes the new context's view and hides the sprite, but does not list it twice.
// Nothing is drawn until Show.
void CSprite::CreateSprite(IGraphicsContext* context, const UIDList*, const PMPoint&, bool)
{
    fView = context != nullptr ? context->GetView() : nullptr;
    if (!fCreated)
        Views().sprites.push_back(this);
    fCreated = true;
    fShown = false;
    Note("sprite create");
}

// The flag has to be set before the redraw, since RedrawSprites skips sprites that are not shown.
void CSprite::Show(IGraphicsContext*, const PMPoint&, int32_t, const PMMatrix*)
{
    if (!fCreated)
        return;
    fShown = true;
    Note("sprite show");
    HostUI::RedrawSprites();
}

// The sprite stays listed and can be shown again; only its drawing leaves the port.
void CSprite::Erase(IGraphicsContext*, const PMPoint&, int32_t, const PMMatrix*)
{
    if (!fCreated)
        return;
    fShown = false;
    Note("sprite erase");
    HostUI::RedrawSprites();
}

void CSprite::Scroll(IGraphicsContext*, const PMPoint& delta, int32_t, const PMMatrix*)
{
    if (!fCreated)
        return;
    // What the sprite draws is in pasteboard coordinates: it goes with the
    // page as the view scrolls.
    Note("sprite scroll " + Number(delta.X()) + " " + Number(delta.Y()));
    // The distance went into the note only; the redraw does not shift anything by it.
    HostUI::RedrawSprites();
}

void CSprite::Hide(IGraphicsContext*, bool, const PMMatrix*)
{
    if (!fCreated)
        return;
    fShown = false;
    Note("sprite hide");
    HostUI::RedrawSprites();
}

void CSprite::DestroySprite()
{
    if (!fCreated)
        return;
    fCreated = false;
    fShown = false;
    // Taken out before the redraw, so its drawing disappears with it. A second call returns early,
    // and CreateSprite can list the sprite again.
    std::erase(Views().sprites, this);
    Note("sprite destroy");
    HostUI::RedrawSprites();
}

void CSprite::InvalidateBBox()
{
    const PMRect bounds = GetShapeBounds();
    Note("sprite invalidate " + RectText(bounds));
    InterfacePtr<IViewInvalidation> invalidation(fView, IID_IVIEWINVALIDATION);
    // Inverted bounds, such as left 10 and right 5, are noted but not passed on. A box of zero
    // width or height still is.
    if (invalidation && bounds.Right() >= bounds.Left() && bounds.Bottom() >= bounds.Top())
        invalidation->InvalidateRect(bounds, false);
}

// ---- Trackers ----

PMPoint CTracker::AutoScroll(const PMPoint& where) { return HostUI::ScrollToward(where); }

// ---- HostUI ----

namespace HostUI {

void RedrawSprites()
{
    ViewState& views = Views();
    // Without this the drawings of earlier passes would pile up in the port.
    views.spritePort.ClearOperations();
    IControlView* layout = GetLayoutView();
    InterfacePtr<IViewPortService> service(GetExecutionContextSession(), IID_IVIEWPORTSERVICE);
    InterfacePtr<IPMUnknown> viewPortBoss(service ? service->QueryNonMarkingViewPort() : nullptr);
    InterfacePtr<IViewPort> viewPort(viewPortBoss.get(), IID_IVIEWPORT);
    // Copied: a sprite's drawing may end another.
    const std::vector<CSprite*> sprites = views.sprites;
    for (CSprite* sprite : sprites) {
        if (!sprite->IsShown())
            continue;
        AGMGraphicsContext context(viewPort.get(), layout);
        // Each sprite draws within its own saved graphics state, so a colour or matrix it sets
        // does not reach the next one. The context leads to this same port through the non-marking
        // view port.
        views.spritePort.gsave();
        sprite->DrawSpriteHandles(&context, kSpriteDrawFlagsDefault, nullptr);
        views.spritePort.grestore();
    }
    // Told last, when the port holds the complete new drawing.
    if (HostUIPresenter* presenter = GetPresenter())
        presenter->SpritesChanged();
}

const HostGraphicsPort& GetSpritePort() { return Views().spritePort; }

std::vector<std::string> GetViewNotes() { return Views().notes; }

PMPoint ScrollToward(const PMPoint& pasteboard)
{
    HostUIPresenter* presenter = GetPresenter();
    if (presenter == nullptr)
        return PMPoint();
    const PMRect visible = presenter->VisibleArea();
    // The view moves by how far the point is outside it, at most a step.
    static constexpr double kStep = 48;
    // With a visible range of 0 to 600, 630 gives 30 and 700 gives 48, while -10 gives -10 and
    // -100 gives -48. A value inside the range or on its edge gives 0. Each axis is limited on its
    // own.
    auto overshoot = [](double value, double low, double high) {
        return value < low ? std::max(value - low, -kStep) : value > high ? std::min(value - high, kStep) : 0.0;
    };
    const PMPoint wanted(overshoot(pasteboard.X(), visible.Left(), visible.Right()),
                         overshoot(pasteboard.Y(), visible.Top(), visible.Bottom()));
    if (wanted.X() == 0 && wanted.Y() == 0)
        return PMPoint();
    // The presenter may scroll less than wanted, so its answer is what is noted and returned.
    const PMPoint scrolled = presenter->ScrollLayout(wanted);
    Note("scroll " + Number(scrolled.X()) + " " + Number(scrolled.Y()));
    return scrolled;
}

// Releases the cached view port and drops the notes and the sprite list, but does not delete the
// sprites themselves.
void ShutdownViews() { gViews.reset(); }

}  // namespace HostUI
