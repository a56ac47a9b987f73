/*
 * Puts the program's marks over the host's own drawing. The handler registers for a whole table of
 * draw events, but drawing follows from just two of them. HandleDrawEvent drops unknown events and
 * printed or PDF output, asks the preferences, and passes the event data to a private draw method
 * that works on the object in changedBy. A page's end leads to the red frame, a spread's end to
 * the annotation layer and then the autotag layer. Each method must leave the port's graphics
 * state as it found it: the layers do so through ShapePass, the frame with its own gsave and
 * grestore.
 */
#include "DLDrawEvtHandler.h"

#include "ArdoAutotagLayer.h"
#include "ArdoAutotagPanel.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "HostClassIDs.h"
#include "HostGraphicsPort.h"
#include "IArdoSpreadAutotagData.h"
#include "IDataBase.h"
#include "ILayout.h"
#include "ITwAnnotDataPersist.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "TwAnnotLayer.h"
#include "TwDroppedLayers.h"
#include "TwDrawContext.h"
#include "TwDrawContextInDesignImpl.h"
#include "TwOxHostUtils.h"
#include "TwUIIDs.h"

#include <algorithm>
#include <memory>

namespace {

// The event's graphics port: null without graphics data.
HostGraphicsPort* PortOf(const DrawEventData& data)
{
    return data.gd != nullptr ? data.gd->GetGraphicsPort() : nullptr;
}

// A drawing pass of the program's shapes on the event's port, inside the
// port's saved graphics state.
class ShapePass {
public:
    // The port is held by reference and must outlive the pass. The cast is unchecked, so it holds
    // only while the context's implementation is a TwDrawContextInDesignImpl.
    explicit ShapePass(HostGraphicsPort& port) : fPort(port)
    {
        fPort.gsave();
        static_cast<TwDrawContextInDesignImpl*>(fContext.GetImplementation())->SetPort(&fPort);
    }
    // Restoring in the destructor keeps gsave and grestore balanced on every way out, including
    // the early returns the draw methods take after making a pass.
    ~ShapePass() { fPort.grestore(); }
    // A copy would restore the port a second time for a single gsave.
    ShapePass(const ShapePass&) = delete;
    ShapePass& operator=(const ShapePass&) = delete;

    TwDrawContext& Context() { return fContext; }

private:
    HostGraphicsPort& fPort;
    TwDrawContext fContext;
};

}  // namespace

void DLDrawEHSrvc::GetName(PMString* name)
{
    if (name != nullptr)
        *name = PMString("DLDrawEHSrvc", PMString::kDontTranslateDuringCall);
}

const std::vector<DLDrawEvtHandler::Event>& DLDrawEvtHandler::Events()
{
    static const std::vector<Event> events{
        {kDrawSpreadMessage, "kDrawSpreadMessage"},
        {kBeginSpreadMessage, "kBeginSpreadMessage"},
        {kEndSpreadMessage, "kEndSpreadMessage"},
        {kDrawSpreadPageMessage, "kDrawSpreadPageMessage"},
        {kBeginSpreadPageMessage, "kBeginSpreadPageMessage"},
        {kEndSpreadPageMessage, "kEndSpreadPageMessage"},
        {kDrawLayerMessage, "kDrawLayerMessage"},
        {kBeginLayerMessage, "kBeginLayerMessage"},
        {kEndLayerMessage, "kEndLayerMessage"},
        {kDrawPageMessage, "kDrawPageMessage"},
        {kBeginPageMessage, "kBeginPageMessage"},
        {kEndPageMessage, "kEndPageMessage"},
        {kDrawGroupMessage, "kDrawGroupMessage"},
        {kBeginGroupMessage, "kBeginGroupMessage"},
        {kEndGroupMessage, "kEndGroupMessage"},
        {kDrawShapeMessage, "kDrawShapeMessage"},
        {kBeginShapeMessage, "kBeginShapeMessage"},
        {kEndShapeMessage, "kEndShapeMessage"},
        {kDrawMasterSpreadMessage, "kDrawMasterSpreadMessage"},
        {kBeginMasterSpreadMessage, "kBeginMasterSpreadMessage"},
        {kEndMasterSpreadMessage, "kEndMasterSpreadMessage"},
    };
    return events;
}

DLDrawEvtHandler::DLDrawEvtHandler(IPMUnknown* boss) : CPMUnknown<IDrwEvtHandler>(boss), fEvents(Events()) {}

void DLDrawEvtHandler::Register(IDrwEvtDispatcher* dispatcher)
{
    if (dispatcher == nullptr)
        return;
    for (const Event& event : fEvents)
        dispatcher->RegisterHandler(event.id, this, 1);
}

// Walks the same member list as Register, so each registration is taken back under the id it was
// made with.
void DLDrawEvtHandler::UnRegister(IDrwEvtDispatcher* dispatcher)
{
    if (dispatcher == nullptr)
        return;
    for (const Event& event : fEvents)
        dispatcher->UnRegisterHandler(event.id, this);
}

bool DLDrawEvtHandler::HandleDrawEvent(ClassID eventId, void* eventData)
{
    const auto* data = static_cast<const DrawEventData*>(eventData);
    // Both pointers are tested before the table is searched, since everything below reads through
    // data->gd.
    if (data == nullptr || data->gd == nullptr
        || std::none_of(fEvents.begin(), fEvents.end(), [eventId](const Event& e) { return e.id == eventId; }))
        return false;
    // Any one of the three signs is enough to draw nothing: PDF output, printing as the graphics
    // data reports it, or the printing flag of the event.
    if (data->gd->IsPDFOutput() || data->gd->IsPrinting() || (data->flags & kDrawFlagPrinting) != 0)
        return false;
    // Asked for again at each event, so a changed preference shows at the next redraw without
    // registering anew.
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    if (!preferences)
        return false;
    if (eventId == kEndPageMessage) {
        if (preferences->GetShowRedPage())
            DrawRedPage(*data);
    } else if (eventId == kEndSpreadMessage) {
        // The two layers are switched independently. When both are on, the autotag layer is drawn
        // second and lies over the annotations.
        if (preferences->GetShowAnnotLayer())
            DrawAnnotationLayer(*data);
        if (preferences->GetShowAutotagLayer())
            DrawAutotagLayer(*data);
    }
    return false;
}

void DLDrawEvtHandler::DrawRedPage(const DrawEventData& data)
{
    IDataBase* db = ::GetDataBase(data.changedBy);
    const UIDRef ref = ::GetUIDRef(data.changedBy);
    // DLPage is built only on an object whose class in the database is a page; a null database
    // must be ruled out before it is asked.
    if (db == nullptr || db->GetClass(ref.GetUID()) != kPageBoss)
        return;
    const DLPage page(ref);
    if (!page.IsValid())
        return;
    const DLDocument document(page.GetDocumentRef());
    if (!document.IsEiEditable(page.GetEiId()))
        return;
    InterfacePtr<IGeometry> geometry(data.changedBy, IID_IGEOMETRY);
    HostGraphicsPort* port = PortOf(data);
    if (!geometry || port == nullptr)
        return;
    // The box is taken in spread coordinates, through the page's own inner-to-spread matrix.
    const PMRect bounds = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry.get()));
    port->gsave();
    // A stroke runs centred on its path, so insetting by half the line width of 5 keeps the frame
    // inside the page. With bounds from 0,0 to 600,800 the path starts at 2.5,2.5 and measures 595
    // by 795, and the red covers the outermost 5 units of each side.
    const double left = bounds.Left() + 2.5;
    const double top = bounds.Top() + 2.5;
    port->setrgbcolor(1, 0, 0);
    port->setlinewidth(5.0);
    port->rectstroke(left, top, bounds.Right() - 2.5 - left, bounds.Bottom() - 2.5 - top);
    port->grestore();
}

void DLDrawEvtHandler::DrawAnnotationLayer(const DrawEventData& data)
{
    InterfacePtr<ITwAnnotDataPersist> annotations(data.changedBy, IID_ITWANNOTDATAPERSIST);
    HostGraphicsPort* port = PortOf(data);
    if (!annotations || port == nullptr)
        return;
    ShapePass pass(*port);
    TwAnnotLayer* layer = annotations->GetLayer();
    if (layer == nullptr)
        return;
    // A dropped layer is noted under its spread's reference and still drawn.
    if (layer->WasDropped())
        TwNoteDroppedLayer(::GetUIDRef(data.changedBy));
    layer->Draw(pass.Context());
}

void DLDrawEvtHandler::DrawAutotagLayer(const DrawEventData& data)
{
    HostGraphicsPort* port = PortOf(data);
    if (port == nullptr)
        return;
    ShapePass pass(*port);
    // Serves only as a test that the event's object is a spread; the pointer is not used further.
    InterfacePtr<IPMUnknown> spread(data.changedBy, IID_ISPREAD);
    InterfacePtr<IArdoSpreadAutotagData> autotag(data.changedBy, IID_IARDOSPREADAUTOTAGDATA);
    if (!spread || !autotag)
        return;
    ArdoAutotagLayer* layer = autotag->GetLayer();
    if (layer == nullptr)
        return;
    if (layer->WasDropped())
        TwNoteDroppedLayer(::GetUIDRef(data.changedBy));
    // After an undo or a redo the autotag panel shows the regions as read.
    ArdoAutotagLayerDrawn(layer);
    // The vector owns the collected shapes, which must live until they are drawn. They go first,
    // so the spread's own regions lie above those of its master.
    std::vector<std::unique_ptr<ArdoAutotagShape>> shapes;
    layer->CollectMasterShapes(shapes);
    for (const auto& shape : shapes)
        shape->Draw(pass.Context());
    shapes.clear();
    layer->Draw(pass.Context());
}

CREATE_PMINTERFACE(DLDrawEHSrvc, kDLDrawEHSrvcImpl.Get());
CREATE_PMINTERFACE(DLDrawEvtHandler, kDLDrawEvtHandlerImpl.Get());
