#pragma once

// The tools of the annotation layer (select, sketch, text note) and of the
// autotag layer (region, select), their trackers, the select tools' key
// handlers and the registers that pair each tool with its tracker in the
// layout view. ArdoUI lists the tools in its resources, so the tool box
// offers them from start-up.

#include "ArdoAutotagRegionShape.h"
#include "IEvent.h"
#include "ITool.h"
#include "TwAnnotBezier.h"
#include "TwAnnotTextShape.h"
#include "TwLayerIDs.h"
#include "TwLayerSelectTracker.h"

#include <memory>
#include <vector>

// ---- Tools ----

// A tool of these layers: its name key and tool-box button, no four-char
// code.
class TwLayerTool : public CTool {
public:
    TwLayerTool(IPMUnknown* boss, bool select, const char* nameKey, WidgetID widget)
        : CTool(boss, select ? 1 : 64, !select, select), fNameKey(nameKey), fWidget(widget)
    {
    }
    void Init(int32_t number, PluginID plugin) override;
    uint32_t GetToolFourCC() const override { return 0; }

private:
    const char* fNameKey;
    WidgetID fWidget;
};

class AnnotSelectTool final : public TwLayerTool {
public:
    explicit AnnotSelectTool(IPMUnknown* boss);
    void Select() override;
    void Deselect() override;

private:
    bool fHandlerInstalled = false;
};

// The sketch and text tools ask for the local login when selected.
class AnnotDrawTool : public TwLayerTool {
public:
    using TwLayerTool::TwLayerTool;
    void Select() override;
};

class AnnotSketchTool final : public AnnotDrawTool {
public:
    explicit AnnotSketchTool(IPMUnknown* boss);
};

class AnnotTextTool final : public AnnotDrawTool {
public:
    explicit AnnotTextTool(IPMUnknown* boss);
};

class ArdoAutotagTool final : public TwLayerTool {
public:
    explicit ArdoAutotagTool(IPMUnknown* boss);
};

class ArdoAutotagSelectTool final : public TwLayerTool {
public:
    explicit ArdoAutotagSelectTool(IPMUnknown* boss);
    void Select() override;
    void Deselect() override;

private:
    bool fHandlerInstalled = false;
};

// ---- Key handlers of the select tools ----

// Backspace deletes the front document's selected annotations when the
// user may edit every one of them.
class TwAnnotSelectEventHandler final : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    bool KeyDown(IEvent* event) override;
};

// Backspace and Delete delete the front document's selected regions.
class ArdoAutotagSelectEventHandler final : public CEventHandler {
public:
    using CEventHandler::CEventHandler;
    bool KeyDown(IEvent* event) override;
};

// ---- Select trackers ----

struct TwAnnotSelectPolicy {
    using Marquee = TwAnnotSelectShape;
    static bool CanEdit(TwAnnotShape& shape) { return TwAnnotShape::CanEdit(shape); }
    static void Touch(TwAnnotShape& shape) { shape.Touch(); }
    // The layer tells the spread's holder itself.
    static void Changed(TwAnnotLayer&) {}
    static void ShowSelection(TwAnnotLayer* layer);
};

// The autotag marquee: never stored, never hit.
class ArdoAutotagSelectShape final : public ArdoAutotagShape {
public:
    ArdoAutotagSelectShape(double x, double y, double width, double height)
        : ArdoAutotagShape(kSelection, x, y, width, height)
    {
    }
    void Draw(TwDrawContext& context) override;
    bool HitTest(double, double, int32_t&) override { return false; }
    void GetStrokeBounds(double& x, double& y, double& width, double& height) const override;
    void GetBounds(double& x, double& y, double& width, double& height) const override;
    std::unique_ptr<ArdoAutotagShape> Clone() const override;
};

struct ArdoAutotagSelectPolicy {
    using Marquee = ArdoAutotagSelectShape;
    static bool CanEdit(ArdoAutotagShape&) { return true; }
    static void Touch(ArdoAutotagShape&) {}
    // The spread's autotag data is written at once.
    static void Changed(ArdoAutotagLayer& layer) { layer.Save(); }
    static void ShowSelection(ArdoAutotagLayer* layer);
};

using AnnotSelectTracker = TwLayerSelectTracker<TwAnnotLayerTraits, TwAnnotSelectPolicy>;
using ArdoAutotagSelectTracker = TwLayerSelectTracker<ArdoAutotagLayerTraits, ArdoAutotagSelectPolicy>;

// The autotag panel's part: shows the layer's selection (null: none). Set
// by the open autotag panel, null while it is closed.
extern void (*gArdoAutotagShowSelection)(ArdoAutotagLayer* layer);

// ---- Drawing trackers ----

// Freehand strokes.
class AnnotSketchTracker final : public AnnotTracker {
public:
    using AnnotTracker::AnnotTracker;

protected:
    void TrackTo(const PMPoint& start, const PMPoint& current) override;
    void FinishTrack(const PMPoint& start, const PMPoint& end) override;
    bool MayContinue() override { return true; }
    void Commit() override;
    std::vector<TwAnnotShape*> GetFeedbackShapes() override { return fFeedback; }
    bool MayTrack() override;

private:
    PMPoint fRecordedStart;
    std::unique_ptr<TwAnnotBezier> fStroke;
    std::vector<TwAnnotShape*> fFeedback;
};

// One text note per gesture; the new note is selected, its text takes the
// keys, and the select tool becomes active.
class AnnotTextTracker final : public AnnotTracker {
public:
    using AnnotTracker::AnnotTracker;

protected:
    void TrackTo(const PMPoint& start, const PMPoint& current) override;
    void FinishTrack(const PMPoint& start, const PMPoint& end) override;
    bool MayContinue() override { return true; }
    void Commit() override;
    std::vector<TwAnnotShape*> GetFeedbackShapes() override { return fFeedback; }
    bool MayTrack() override;

private:
    std::vector<TwAnnotShape*> fFeedback;
    std::unique_ptr<TwAnnotTextShape> fNote;
};

// One region rectangle per gesture, with the next shape id of the document.
class ArdoAutotagShapeTracker final : public ArdoAutotagTracker {
public:
    using ArdoAutotagTracker::ArdoAutotagTracker;

protected:
    void TrackTo(const PMPoint& start, const PMPoint& current) override;
    void FinishTrack(const PMPoint& start, const PMPoint& end) override;
    bool MayContinue() override { return true; }
    void Commit() override;
    std::vector<ArdoAutotagShape*> GetFeedbackShapes() override { return fFeedback; }

private:
    std::vector<ArdoAutotagShape*> fFeedback;
    std::unique_ptr<ArdoAutotagRegionShape> fRegion;
};

// Stamps a new annotation with the user: the server user, or in local
// mode the local login's name and password; then its times.
void TwAnnotSetNewAuthor(TwAnnotShape& shape);

// ---- Tracker registers ----

class AnnotTrackerRegister final : public CPMUnknown<ITrackerRegister> {
public:
    using CPMUnknown::CPMUnknown;
    void Register(ITrackerFactory* factory) override;
};

class ArdoAutotagTrackerRegister final : public CPMUnknown<ITrackerRegister> {
public:
    using CPMUnknown::CPMUnknown;
    void Register(ITrackerFactory* factory) override;
};
