/*
 * Gives the annotation and autotag layers their tools in the host: drawing strokes, notes and
 * regions by mouse, selecting shapes, and deleting them by key. A drawing tracker makes its shape
 * at the first TrackTo, reshapes it at later ones, settles it in FinishTrack and passes it to the
 * layer in Commit, so those calls must keep that order. Until Commit the tracker owns the shape,
 * while fFeedback holds a plain pointer to the same object for display, and the two are changed
 * together. A select tool adds its key handler when selected and removes it when left.
 */
#include "TwLayerTools.h"

#include "ArdoAnnotPanel.h"
#include "ArdoAutotagDefaultValues.h"
#include "ArdoLoginData.h"
#include "IArdoAutotagDoc.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ISession.h"
#include "ITwAnnotDoc.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwAnnotDefaultValues.h"
#include "TwDrawContext.h"
#include "TwLocalLoginUtils.h"

void (*gArdoAutotagShowSelection)(ArdoAutotagLayer* layer) = nullptr;

namespace {

constexpr PMRect kToolFrame(0, 0, 30, 24);

// Every open document's interface of the layer.
template <class Interface, class Work>
void ForEachDocument(PMIID id, Work work)
{
    // Without an application the document list stays null and the loop never starts. A document
    // that lacks the interface is passed over.
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> documents(app ? app->QueryDocumentList() : nullptr);
    for (int32_t i = 0; documents && i < documents->GetDocCount(); ++i) {
        InterfacePtr<Interface> layer(documents->GetNthDoc(i), id);
        if (layer)
            work(*layer);
    }
}

// A drawn rectangle (a note or a region) takes the band's place.
template <class Shape>
void PlaceIn(Shape& shape, const PMRect& band)
{
    shape.SetX(band.Left());
    shape.SetY(band.Top());
    shape.SetWidth(band.Width());
    shape.SetHeight(band.Height());
}

// A click draws nothing: the shape being drawn is dropped. True when the
// track was a drag.
template <class Shape, class Feedback>
bool KeepDrawn(bool dragged, std::unique_ptr<Shape>& shape, Feedback& feedback)
{
    if (dragged)
        return true;
    // The feedback list goes first because it points at the shape that the reset destroys. Commit
    // then finds a null pointer and adds nothing to the layer.
    feedback.clear();
    shape.reset();
    return false;
}

bool MayDrawAnnotations()
{
    // Outside local login mode drawing is open to everyone; in that mode it waits until the local
    // user has logged in.
    const TwLocalLoginUtils& login = TwLocalLoginUtils::GetInstance();
    return !login.IsLocalLoginMode() || login.IsLocalUserLoggedIn();
}

}  // namespace

// ---- Tools ----

void TwLayerTool::Init(int32_t number, PluginID plugin)
{
    SetName(PMString(fNameKey));
    InitWidget(fWidget, number, plugin, kToolFrame);
}

// The true marks a select tool: the base then hands CTool 1, false, true where a drawing tool
// gives 64, true, false.
AnnotSelectTool::AnnotSelectTool(IPMUnknown* boss)
    : TwLayerTool(boss, true, "0x186200kAnnotSelectToolStringKey", kAnnotSelectToolWidget)
{
}

void AnnotSelectTool::Select()
{
    TwLayerTool::Select();
    TwDeselectHostSelection();
    // The flag keeps a repeated Select from adding the handler a second time, and lets Deselect
    // remove only what was added.
    if (!fHandlerInstalled) {
        TwInstallKeyHandler(this, IID_ITWANNOTSELECTEVENTHANDLER, true);
        fHandlerInstalled = true;
    }
    TwLocalLoginUtils::GetInstance().RequestLogin();
}

void AnnotSelectTool::Deselect()
{
    TwLayerTool::Deselect();
    if (fHandlerInstalled) {
        TwInstallKeyHandler(this, IID_ITWANNOTSELECTEVENTHANDLER, false);
        fHandlerInstalled = false;
    }
    // Selections are kept per document, so each open document is cleared, not just the front one.
    // The panel is emptied afterwards, so it does not go on showing shapes that are no longer
    // selected.
    ForEachDocument<ITwAnnotDoc>(IID_ITWANNOTDOC, [](ITwAnnotDoc& doc) { doc.DeselectAll(); });
    if (ArdoAnnotPanel* panel = ArdoAnnotPanel::GetInstance())
        panel->SetSelection({}, false);
}

void AnnotDrawTool::Select()
{
    TwLayerTool::Select();
    TwLocalLoginUtils::GetInstance().RequestLogin();
}

AnnotSketchTool::AnnotSketchTool(IPMUnknown* boss)
    : AnnotDrawTool(boss, false, "0x186200kAnnotSketchToolStringKey", kAnnotSketchToolWidget)
{
}

AnnotTextTool::AnnotTextTool(IPMUnknown* boss)
    : AnnotDrawTool(boss, false, "0x186200kAnnotTextToolStringKey", kAnnotTextToolWidget)
{
}

ArdoAutotagTool::ArdoAutotagTool(IPMUnknown* boss)
    : TwLayerTool(boss, false, "0x186200kArdoAutotagToolStringKey", kArdoAutotagToolWidget)
{
}

ArdoAutotagSelectTool::ArdoAutotagSelectTool(IPMUnknown* boss)
    : TwLayerTool(boss, true, "0x186200kArdoAutotagSelectToolStringKey", kArdoAutotagSelectToolWidget)
{
}

void ArdoAutotagSelectTool::Select()
{
    TwLayerTool::Select();
    TwDeselectHostSelection();
    if (!fHandlerInstalled) {
        TwInstallKeyHandler(this, IID_IARDOAUTOTAGSELECTEVENTHANDLER, true);
        fHandlerInstalled = true;
    }
}

void ArdoAutotagSelectTool::Deselect()
{
    TwLayerTool::Deselect();
    if (fHandlerInstalled) {
        TwInstallKeyHandler(this, IID_IARDOAUTOTAGSELECTEVENTHANDLER, false);
        fHandlerInstalled = false;
    }
    ForEachDocument<IArdoAutotagDoc>(IID_IARDOAUTOTAGDOC, [](IArdoAutotagDoc& doc) { doc.DeselectAll(); });
    // The pointer is null while no autotag panel is open, so it is tested before each call.
    if (gArdoAutotagShowSelection != nullptr)
        gArdoAutotagShowSelection(nullptr);
}

// ---- Key handlers ----

bool TwAnnotSelectEventHandler::KeyDown(IEvent* event)
{
    // A null event and every key but Backspace go to the base class; the Delete key is among those
    // here, unlike in the autotag handler.
    if (event == nullptr || event->GetVirtualKey() != kVirtualBackspaceKey)
        return CEventHandler::KeyDown(event);
    InterfacePtr<ITwAnnotDoc> annotations(TwFrontDocument(), IID_ITWANNOTDOC);
    if (annotations && annotations->CanEditSelection())
        annotations->DeleteSelected();
    // Backspace counts as handled even when nothing was deleted, so it does not travel on to the
    // base handler. A selection that may not be edited is left whole.
    return true;
}

bool ArdoAutotagSelectEventHandler::KeyDown(IEvent* event)
{
    if (event == nullptr ||
        (event->GetVirtualKey() != kVirtualBackspaceKey && event->GetVirtualKey() != kVirtualDeleteKey))
        return CEventHandler::KeyDown(event);
    InterfacePtr<IArdoAutotagDoc> autotag(TwFrontDocument(), IID_IARDOAUTOTAGDOC);
    if (autotag && autotag->CanEdit())
        autotag->DeleteSelected();
    return true;
}

// ---- Select trackers ----

void TwAnnotSelectPolicy::ShowSelection(TwAnnotLayer* layer)
{
    // A null layer is shown as an empty selection. The false is the flag that
    // AnnotTextTracker::Commit sets to true when a note has just been drawn.
    if (ArdoAnnotPanel* panel = ArdoAnnotPanel::GetInstance())
        panel->SetSelection(layer != nullptr ? layer->GetSelection() : std::vector<TwAnnotShape*>(), false);
}

void ArdoAutotagSelectPolicy::ShowSelection(ArdoAutotagLayer* layer)
{
    if (gArdoAutotagShowSelection != nullptr)
        gArdoAutotagShowSelection(layer);
}

void ArdoAutotagSelectShape::Draw(TwDrawContext& context)
{
    double x = 0, y = 0, w = 0, h = 0;
    GetBounds(x, y, w, h);
    context.SetRGBColour(0, 0, 0);
    context.SetLineWidth(0);
    // RectPath is given two corners, not a size: a marquee at 10, 20 that is 30 wide and 40 high
    // passes 10, 20, 40, 60.
    context.RectPath(x, y, x + w, y + h);
}

void ArdoAutotagSelectShape::GetStrokeBounds(double& x, double& y, double& width, double& height) const
{
    // The marquee's line adds nothing to its extent, so its stroke bounds equal its plain bounds.
    GetBounds(x, y, width, height);
}

void ArdoAutotagSelectShape::GetBounds(double& x, double& y, double& width, double& height) const
{
    x = GetX();
    y = GetY();
    width = GetWidth();
    height = GetHeight();
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagSelectShape::Clone() const
{
    return std::make_unique<ArdoAutotagSelectShape>(*this);
}

// ---- Drawing trackers ----

void TwAnnotSetNewAuthor(TwAnnotShape& shape)
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    const TwLocalLoginUtils& local = TwLocalLoginUtils::GetInstance();
    // The user id comes from the login data in both modes. Local mode pairs it with the user name
    // and the password entered; otherwise the full name is stored.
    if (local.IsLocalLoginMode())
        shape.SetAuthor(login.GetUserId(), login.GetUserName(), local.GetEnteredPassword());
    else
        shape.SetAuthor(login.GetUserId(), login.GetUserFullName(), L"");
    shape.Touch();
}

// BeginTracking asks this before it changes spread or selection, so a refused gesture leaves both
// as they were.
bool AnnotSketchTracker::MayTrack() { return MayDrawAnnotations(); }

void AnnotSketchTracker::TrackTo(const PMPoint& start, const PMPoint& current)
{
    // Only the first call of a gesture makes the stroke and reads the defaults. It then falls
    // through, finds no movement of the start, and adds the current point as well.
    if (!fStroke) {
        fRecordedStart = start;
        fStroke = std::make_unique<TwAnnotBezier>(start.X(), start.Y());
        const TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
        fStroke->SetColour(defaults.GetLineColour());
        fStroke->SetLineWidth(defaults.GetLineWidth());
        fFeedback = {fStroke.get()};
    }
    // The start shifts while Space is held, and the whole stroke then follows it instead of
    // growing. A start going from 10, 10 to 15, 12 moves every point by 5, 2 and adds none; the
    // new start is recorded so that the next call measures from there.
    const PMPoint moved = start - fRecordedStart;
    if (std::abs(moved.X()) <= 1e-8 && std::abs(moved.Y()) <= 1e-8) {
        fStroke->AddPoint(current.X(), current.Y());
    } else {
        fStroke->MoveBy(moved.X(), moved.Y());
        fRecordedStart = start;
    }
}

void AnnotSketchTracker::FinishTrack(const PMPoint& start, const PMPoint&)
{
    if (!fStroke || !KeepDrawn(IsDragged(), fStroke, fFeedback))
        return;
    // TrackTo collected pasteboard points, but start is now in the spread's inner coordinates. The
    // difference between the two forms of the same start carries the stroke over: recorded 100, 50
    // and inner 20, 30 move it by -80, -20.
    fStroke->MoveBy(start.X() - fRecordedStart.X(), start.Y() - fRecordedStart.Y());
    TwAnnotSetNewAuthor(*fStroke);
}

void AnnotSketchTracker::Commit()
{
    TwAnnotLayer* layer = GetLayer();
    if (!fStroke || layer == nullptr)
        return;
    // The plain pointer is kept because the move empties fStroke and makes the layer the owner.
    // The empty fStroke also makes the next gesture begin a new stroke.
    TwAnnotBezier* stroke = fStroke.get();
    fFeedback.clear();
    layer->AddShape(std::move(fStroke));
    stroke->SetSpreadUID(fSpread.GetUID().Get());
    MarkModified();
    InvalidateShapeRect(*stroke);
}

bool AnnotTextTracker::MayTrack() { return MayDrawAnnotations(); }

void AnnotTextTracker::TrackTo(const PMPoint& start, const PMPoint& current)
{
    const PMRect band = TwTrackRules::RubberBand(start, current);
    // The constructor already places the new note, so the first call returns early. Later calls
    // change only place and size, and the defaults read here hold for the whole gesture.
    if (!fNote) {
        fNote = std::make_unique<TwAnnotTextShape>(band.Left(), band.Top(), band.Width(), band.Height());
        const TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
        fNote->SetColour(defaults.GetLineColour());
        fNote->SetBackgroundColour(defaults.GetBackgroundColour());
        fNote->SetTextColour(defaults.GetTextColour());
        fNote->SetLineWidth(defaults.GetLineWidth());
        fNote->SetFontSize(defaults.GetFontSize());
        fFeedback = {fNote.get()};
        return;
    }
    PlaceIn(*fNote, band);
}

void AnnotTextTracker::FinishTrack(const PMPoint& start, const PMPoint& end)
{
    if (!fNote || !KeepDrawn(IsDragged(), fNote, fFeedback))
        return;
    // The band is worked out again from the inner coordinates given here, replacing the pasteboard
    // band that TrackTo left. Both corners are known, so no offset is needed as it is for a
    // stroke.
    const PMRect band = TwTrackRules::RubberBand(start, end);
    PlaceIn(*fNote, band);
    TwAnnotSetNewAuthor(*fNote);
}

namespace {

// The host's keyboard focus goes to the annotation panel's view, unless it
// has it: the keys reach the panel's window, where the note's text takes
// them.
void GiveKeysToAnnotPanel()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IPanelMgr> panels(app.get(), IID_IPANELMGR);
    IControlView* panel = panels ? panels->GetPanelFromWidgetID(kArdoAnnotPanelWidget) : nullptr;
    InterfacePtr<IPanelControlData> widgets(panel, IID_IPANELCONTROLDATA);
    IControlView* view = widgets ? widgets->FindWidget(kArdoAnnotViewWidget, 9999) : nullptr;
    // A view can only have been found through panels, so testing view covers both pointers.
    if (view != nullptr && panels->GetKeyFocus() != view)
        panels->SetKeyFocus(view);
}

}  // namespace

void AnnotTextTracker::Commit()
{
    TwAnnotLayer* layer = GetLayer();
    if (fNote && layer != nullptr) {
        TwAnnotTextShape* note = fNote.get();
        fFeedback.clear();
        layer->AddShape(std::move(fNote));
        // The note must be in the layer and selected before GetSelection is read below, or the
        // panel would not be given it.
        layer->SelectShape(note);
        note->SetSpreadUID(fSpread.GetUID().Get());
        MarkModified();
        InvalidateShapeRect(*note);
        // The panel's note text takes the keys: the user types the note.
        if (ArdoAnnotPanel* panel = ArdoAnnotPanel::GetInstance()) {
            GiveKeysToAnnotPanel();
            panel->SetSelection(layer->GetSelection(), true);
        }
    }
    // This stands outside the test on purpose of the flow: a mere click, which leaves no note,
    // also ends the text tool.
    TwActivateTool(kAnnotSelectToolBoss);
}

void ArdoAutotagShapeTracker::TrackTo(const PMPoint& start, const PMPoint& current)
{
    const PMRect band = TwTrackRules::RubberBand(start, current);
    if (!fRegion) {
        fRegion = std::make_unique<ArdoAutotagRegionShape>(band.Left(), band.Top(), band.Width(), band.Height());
        const ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
        fRegion->SetColumns(defaults.GetColumns());
        fRegion->SetCellCount(defaults.GetCellCount());
        fRegion->SetColour(defaults.GetRed(), defaults.GetGreen(), defaults.GetBlue(), defaults.GetOpacity());
        fRegion->SetOrderNumber(defaults.GetOrderNumber());
        fFeedback = {fRegion.get()};
        return;
    }
    PlaceIn(*fRegion, band);
}

void ArdoAutotagShapeTracker::FinishTrack(const PMPoint& start, const PMPoint& end)
{
    if (!fRegion || !KeepDrawn(IsDragged(), fRegion, fFeedback))
        return;
    // As with a note, the band is rebuilt in inner coordinates. A region gets no author.
    const PMRect band = TwTrackRules::RubberBand(start, end);
    PlaceIn(*fRegion, band);
}

void ArdoAutotagShapeTracker::Commit()
{
    if (!fRegion)
        return;
    const UIDRef document = TwFrontDocument();
    InterfacePtr<IArdoAutotagDoc> autotag(document, IID_IARDOAUTOTAGDOC);
    if (!autotag)
        return;
    // The id taken and the layer written are one step for undo: the
    // region drawn goes with one Undo.
    IDataBase* db = document.GetDataBase();
    db->BeginTransaction();
    // The destructor closes the transaction on every way out, the early return for a missing layer
    // included. Since it runs last, the tool change and the panel update below still happen inside
    // the transaction.
    const struct Ended {
        IDataBase* db;
        ~Ended() { db->EndTransaction(); }
    } ended{db};
    fRegion->SetShapeId(autotag->NextShapeId());
    ArdoAutotagLayer* layer = GetLayer();
    if (layer == nullptr)
        return;
    ArdoAutotagRegionShape* region = fRegion.get();
    fFeedback.clear();
    // The owner spread is set before the region enters the layer, and so before Save writes the
    // layer out.
    region->SetOwnerSpread(static_cast<int32_t>(fSpread.GetUID().Get()));
    layer->AddShape(std::move(fRegion));
    layer->SelectShape(region);
    layer->Save();
    MarkModified();
    InvalidateShapeRect(*region);
    TwActivateTool(kArdoAutotagSelectToolBoss);
    if (gArdoAutotagShowSelection != nullptr)
        gArdoAutotagShowSelection(layer);
}

// ---- Registers ----

void AnnotTrackerRegister::Register(ITrackerFactory* factory)
{
    if (factory == nullptr)
        return;
    // Each row ties a tool to the tracker that the layout view starts for it; a new drawing or
    // select tool needs a row of its own.
    factory->InstallTracker(kLayoutWidgetBoss, kAnnotTextToolBoss, kAnnotTextTrackerBoss);
    factory->InstallTracker(kLayoutWidgetBoss, kAnnotSketchToolBoss, kAnnotSketchTrackerBoss);
    factory->InstallTracker(kLayoutWidgetBoss, kAnnotSelectToolBoss, kAnnotSelectTrackerBoss);
}

void ArdoAutotagTrackerRegister::Register(ITrackerFactory* factory)
{
    if (factory == nullptr)
        return;
    factory->InstallTracker(kLayoutWidgetBoss, kArdoAutotagToolBoss, kArdoAutotagTrackerBoss);
    factory->InstallTracker(kLayoutWidgetBoss, kArdoAutotagSelectToolBoss, kArdoAutotagSelectTrackerBoss);
}

// Each line binds a class to the implementation id by which the host creates it. The id has to
// agree with the one the plug-in's resources name for that interface.
CREATE_PMINTERFACE(AnnotSelectTool, kAnnotSelectToolImpl.Get());
CREATE_PMINTERFACE(AnnotSketchTool, kAnnotSketchToolImpl.Get());
CREATE_PMINTERFACE(AnnotTextTool, kAnnotTextToolImpl.Get());
CREATE_PMINTERFACE(AnnotSelectTracker, kAnnotSelectTrackerImpl.Get());
CREATE_PMINTERFACE(AnnotSketchTracker, kAnnotSketchTrackerImpl.Get());
CREATE_PMINTERFACE(AnnotTextTracker, kAnnotTextTrackerImpl.Get());
CREATE_PMINTERFACE(AnnotSprite, kAnnotSpriteImpl.Get());
CREATE_PMINTERFACE(TwAnnotShapeData, kTwAnnotShapeDataImpl.Get());
CREATE_PMINTERFACE(TwAnnotSelectEventHandler, kTwAnnotSelectEventHandlerImpl.Get());
CREATE_PMINTERFACE(AnnotTrackerRegister, kAnnotTrackerRegisterImpl.Get());

CREATE_PMINTERFACE(ArdoAutotagTool, kArdoAutotagToolImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagSelectTool, kArdoAutotagSelectToolImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagShapeTracker, kArdoAutotagShapeTrackerImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagSelectTracker, kArdoAutotagSelectTrackerImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagSprite, kArdoAutotagSpriteImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagShapeData, kArdoAutotagShapeDataImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagSelectEventHandler, kArdoAutotagSelectEventHandlerImpl.Get());
CREATE_PMINTERFACE(ArdoAutotagTrackerRegister, kArdoAutotagTrackerRegisterImpl.Get());
