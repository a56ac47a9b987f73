// Drawing data of page items (paths, text wrap, text-frame options,
// anchoring settings, graphic attributes), gradient swatches and the
// document's view and text preferences.

#include "HostDrawingEdit.h"
#include "HostLayoutInternal.h"
#include "IDrawingData.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <cmath>
#include <map>

// Gradient swatches take their name handling from here: Resources() puts this implementation on
// kGradientBoss, and NewGradientSwatch then names the new object through ISwatchName.
ImplementationID HostSwatchNameImplementation();

using HostInternal::XferValue;

// ---- Streaming the settings ----

namespace {

// The Xfer overloads run in both directions. The stream decides whether the variable is written
// out or overwritten, so one field list serves saving and loading.
void Xfer(IPMStream* s, PMPoint& p) { p.ReadWrite(s); }
void Xfer(IPMStream* s, int32_t& v) { s->XferInt32(v); }
void Xfer(IPMStream* s, bool& v) { s->XferBool(v); }
void Xfer(IPMStream* s, double& v) { s->XferReal(v); }
void Xfer(IPMStream* s, UID& v) { HostInternal::XferUID(s, v); }

bool StreamFailed(IPMStream* s) { return s->GetStreamState() != IPMStream::kStreamStateGood; }

// A vector: its length (bounded), then its items.
template <class T, class F>
void XferVector(IPMStream* s, std::vector<T>& items, F&& item)
{
    // On writing this is the real length; on reading it is the length of whatever the vector held
    // before, and XferInt32 replaces it.
    int32_t count = static_cast<int32_t>(items.size());
    s->XferInt32(count);
    // A length read as negative or above 65536, or from a stream that has already failed, turns
    // into an empty vector instead of a huge allocation.
    if (count < 0 || count > (1 << 16) || StreamFailed(s))
        count = 0;
    // On reading this makes default items for the loop to fill in place; on writing the size is
    // already right and nothing changes.
    items.resize(static_cast<size_t>(count));
    for (T& each : items)
        item(each);
}

// The bound in XferVector holds at both levels, once for the number of paths and again for the
// points of each path.
void XferPaths(IPMStream* s, std::vector<HostPath>& paths)
{
    XferVector(s, paths, [s](HostPath& path) {
        Xfer(s, path.closed);
        XferVector(s, path.points, [s](PathPoint& p) {
            Xfer(s, p.anchor);
            Xfer(s, p.left);
            Xfer(s, p.right);
            Xfer(s, p.type);
        });
    });
}

}  // namespace

// The order of the lines in each XferValue is the stored layout. Nothing in the stream names a
// field, so moving, adding or dropping a line shifts the meaning of what follows in data already
// saved.
void XferValue(IPMStream* s, TextWrapSettings& v)
{
    Xfer(s, v.mode);
    Xfer(s, v.top);
    Xfer(s, v.left);
    Xfer(s, v.bottom);
    Xfer(s, v.right);
    Xfer(s, v.side);
    Xfer(s, v.invert);
    XferPaths(s, v.contour);
}

void XferValue(IPMStream* s, TextFrameOptions& v)
{
    // The four insets go as top, left, bottom, right, the same order TextWrapSettings uses for its
    // offsets.
    for (double* real : {&v.insetTop, &v.insetLeft, &v.insetBottom, &v.insetRight})
        Xfer(s, *real);
    Xfer(s, v.firstBaseline);
    Xfer(s, v.firstBaselineMinimum);
    Xfer(s, v.verticalJustification);
    Xfer(s, v.paragraphSpacingLimit);
    Xfer(s, v.ignoreTextWrap);
    Xfer(s, v.useBaselineGrid);
    Xfer(s, v.gridStart);
    Xfer(s, v.gridRelativeTo);
    Xfer(s, v.gridIncrement);
}

void XferValue(IPMStream* s, AnchorSettings& v)
{
    Xfer(s, v.spaceAbove);
    Xfer(s, v.relativeToSpine);
    for (int32_t* kind : {&v.horizontalReference, &v.verticalReference, &v.objectHorizontal, &v.objectVertical,
                          &v.anchorHorizontal, &v.anchorVertical})
        Xfer(s, *kind);
    Xfer(s, v.keepWithinColumn);
    Xfer(s, v.lockPosition);
}

void XferValue(IPMStream* s, GradientSettings& v)
{
    Xfer(s, v.type);
    // A stop's colour is a swatch UID and goes out as a plain number, valid just in the database
    // it came from. GradientDataImpl::RemapUIDs translates it when the swatch moves to another
    // one.
    XferVector(s, v.stops, [s](GradientStop& stop) {
        Xfer(s, stop.colour);
        Xfer(s, stop.location);
        Xfer(s, stop.midpoint);
        Xfer(s, stop.opacity);
    });
}

void XferValue(IPMStream* s, BaselineGridPrefs& v)
{
    Xfer(s, v.start);
    Xfer(s, v.relativeTo);
    Xfer(s, v.increment);
    Xfer(s, v.shown);
}

void XferValue(IPMStream* s, TextPrefs& v)
{
    for (double* real :
         {&v.smallCapsSize, &v.superscriptSize, &v.subscriptSize, &v.subscriptPosition, &v.superscriptPosition})
        Xfer(s, *real);
}

void XferValue(IPMStream* s, TextWrapPrefs& v)
{
    Xfer(s, v.justifyNextToObject);
    Xfer(s, v.onlyTextBeneath);
    Xfer(s, v.skipByLeading);
}

void XferValue(IPMStream* s, UnitPrefs& v)
{
    Xfer(s, v.pointsPerInch);
    Xfer(s, v.horizontalUnit);
    Xfer(s, v.verticalUnit);
}

void XferValue(IPMStream* s, ViewPrefs& v)
{
    Xfer(s, v.frameEdges);
    Xfer(s, v.guidesShown);
    Xfer(s, v.documentGridShown);
}

namespace {

// One template covers the settings that are a plain struct. A new kind needs the struct, its
// interface id, an XferValue overload, a record in kRecords and an entry in Resources().
template <class Settings, uint32_t kIID>
using SettingsImpl = HostInternal::ValueImpl<IHostSettings<Settings, kIID>, Settings, const Settings&>;

using GradientDataBase = SettingsImpl<GradientSettings, 0x7F00E3>;

// Differs from the other settings in holding references to objects, the stop colours, and so also
// implements HostUIDHolder.
class GradientDataImpl final : public GradientDataBase, public HostUIDHolder {
public:
    using GradientDataBase::GradientDataBase;
    void RemapUIDs(const UIDMap& map) override
    {
        // Works on a copy and stores it through Set once the stops are mapped, so the change goes
        // in as one new value.
        GradientSettings settings = Get();
        // Stops stay in the list whatever the map answers, even kInvalidUID, so the ramp keeps its
        // shape. RemapList, by contrast, drops such entries.
        for (GradientStop& stop : settings.stops)
            stop.colour = map(stop.colour);
        Set(settings);
    }
};

// ---- Paths ----

std::vector<HostPath> RectanglePath(const PMRect& r)
{
    // Corners run from the top left by way of the top right, clockwise on a page whose y grows
    // downwards. The closed flag stays at HostPath's default.
    HostPath path;
    for (PMPoint p : {PMPoint(r.Left(), r.Top()), PMPoint(r.Right(), r.Top()), PMPoint(r.Right(), r.Bottom()),
                      PMPoint(r.Left(), r.Bottom())})
        path.points.push_back(PathPoint::Line(p));
    return {path};
}

// Keeps an item's outline in step with its bounding box. Until paths are set the outline is
// derived from the box; once they are set the box is derived from the points.
class PathGeometryImpl final : public CPMUnknown<IPathGeometry> {
public:
    using CPMUnknown::CPMUnknown;
    std::vector<HostPath> GetPaths() const override
    {
        // Setting an empty list therefore brings back the rectangle, which follows the box again
        // when the item is resized.
        if (!fPaths.empty())
            return fPaths;
        InterfacePtr<IGeometry> geometry(this, IID_IGEOMETRY);
        return geometry ? RectanglePath(geometry->GetPathBoundingBox()) : std::vector<HostPath>();
    }
    void SetPaths(const std::vector<HostPath>& paths) override
    {
        // PreDirty comes ahead of the first change to the member, as it does in
        // GraphicStyleValuesImpl::Set.
        PreDirty();
        fPaths = paths;
        bool any = false;
        PMRect bounds;
        for (const HostPath& path : paths) {
            for (const PathPoint& p : path.points) {
                // Handles count as well as anchors, so the box can be larger than the drawn curve.
                // Anchors (0,0) and (30,0) with handles (10,-12) and (20,-12) give a top of -12,
                // though the curve itself rises only to -9.
                for (PMPoint q : {p.anchor, p.left, p.right}) {
                    // The first point seeds a box of zero size. Starting from the default
                    // rectangle would let its coordinates take part in the minimum and maximum.
                    bounds = any ? PMRect(std::min(bounds.Left(), q.X()), std::min(bounds.Top(), q.Y()),
                                          std::max(bounds.Right(), q.X()), std::max(bounds.Bottom(), q.Y()))
                                 : PMRect(q.X(), q.Y(), q.X(), q.Y());
                    any = true;
                }
            }
        }
        InterfacePtr<IGeometry> geometry(this, IID_IGEOMETRY);
        // Without a single point there is nothing to measure, and the item keeps the box it had.
        if (any && geometry)
            geometry->SetPathBoundingBox(bounds);
    }
    // Restores the paths alone and leaves the bounding box as it is; only SetPaths recomputes it.
    void ReadWrite(IPMStream* stream, ImplementationID) { XferPaths(stream, fPaths); }

private:
    // Empty means that no outline was set and GetPaths answers the bounding box.
    std::vector<HostPath> fPaths;
};

// ---- Graphic attributes ----

void XferAttrValue(IPMStream* stream, GraphicAttrValue& value)
{
    // Streams the alternative the variant holds at this moment. It can't choose one itself, so a
    // reader has to emplace the right type before calling.
    std::visit(
        [stream](auto& v) {
            using T = std::decay_t<decltype(v)>;
            // A feather ramp is the one alternative without an Xfer overload; it goes as a bounded
            // vector of four reals per stop.
            if constexpr (std::is_same_v<T, std::vector<FeatherStop>>) {
                XferVector(stream, v, [stream](FeatherStop& stop) {
                    for (double* real : {&stop.location, &stop.midpoint, &stop.opacity, &stop.density})
                        stream->XferReal(*real);
                });
            } else {
                Xfer(stream, v);
            }
        },
        value);
}

// Holds just the attributes that were set on the item. A missing entry is meaningful: it lets
// HostGetGraphicAttribute fall back to a default, which may depend on the item's present bounds.
class GraphicStyleValuesImpl final : public CPMUnknown<IGraphicStyleValues>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    std::optional<GraphicAttrValue> Get(ClassID attribute) const override
    {
        auto found = fValues.find(attribute);
        return found != fValues.end() ? std::optional<GraphicAttrValue>(found->second) : std::nullopt;
    }
    void Set(ClassID attribute, const GraphicAttrValue& value) override
    {
        PreDirty();
        fValues[attribute] = value;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // The stored form is a count, then for each entry the attribute id, the index of the
        // variant's alternative and the value.
        int32_t count = static_cast<int32_t>(fValues.size());
        stream->XferInt32(count);
        if (stream->IsWriting()) {
            for (auto& [attribute, value] : fValues) {
                int32_t id = static_cast<int32_t>(attribute.Get());
                // The index is saved as a number, which makes the order of the alternatives in
                // GraphicAttrValue part of the stored data. New alternatives belong at the end,
                // with a case in the switch below.
                int32_t kind = static_cast<int32_t>(value.index());
                stream->XferInt32(id);
                stream->XferInt32(kind);
                XferAttrValue(stream, value);
            }
            return;
        }
        fValues.clear();
        // The state test stops the loop when the stream fails, so a wrong, large count doesn't go
        // on adding entries. A negative count adds none.
        for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
            int32_t id = 0, kind = 0;
            stream->XferInt32(id);
            stream->XferInt32(kind);
            GraphicAttrValue value;
            // Puts the right type into the variant for XferAttrValue to fill. Kind 0, like a
            // number not listed, leaves the first alternative, which a default variant already
            // holds.
            switch (kind) {
            case 1: value.emplace<1>(); break;
            case 2: value.emplace<2>(); break;
            case 3: value.emplace<3>(); break;
            case 4: value.emplace<4>(); break;
            case 5: value.emplace<5>(); break;
            default: break;
            }
            XferAttrValue(stream, value);
            fValues[ClassID(static_cast<uint32_t>(id))] = value;
        }
    }
    void RemapUIDs(const UIDMap& map) override
    {
        for (auto& [attribute, value] : fValues) {
            // Only entries that hold a UID, such as a gap swatch, refer to another object;
            // numbers, points and ramps pass through unchanged.
            if (auto* uid = std::get_if<UID>(&value))
                *uid = map(*uid);
        }
    }

private:
    std::map<ClassID, GraphicAttrValue> fValues;
};

// The ids count up from the first: kTextWrapDataImpl is 0x7F0AE1 and kViewPrefsImpl 0x7F0AEA.
// Inserting one in the middle renumbers those after it, so add new ones at the end.
enum : uint32_t {
    kPathGeometryImpl = 0x7F0AE0,
    kTextWrapDataImpl,
    kTextFrameOptionsImpl,
    kAnchorSettingsImpl,
    kGraphicStyleValuesImpl,
    kGradientDataImpl,
    kBaselineGridPrefsImpl,
    kTextPrefsImpl,
    kTextWrapPrefsImpl,
    kUnitPrefsImpl,
    kViewPrefsImpl,
};

constexpr auto P = ImplKind::kPersistent;

// Joins each class to its implementation id, while Resources() joins that id to an interface of a
// boss. An interface needs its entry in both tables.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<PathGeometryImpl, P>(kPathGeometryImpl, "PathGeometryImpl"),
    MakeImplementationRecord<SettingsImpl<TextWrapSettings, 0x3703>, P>(kTextWrapDataImpl, "TextWrapDataImpl"),
    MakeImplementationRecord<SettingsImpl<TextFrameOptions, 0x7F00E0>, P>(kTextFrameOptionsImpl,
                                                                          "TextFrameOptionsImpl"),
    MakeImplementationRecord<SettingsImpl<AnchorSettings, 0x7F00E1>, P>(kAnchorSettingsImpl, "AnchorSettingsImpl"),
    MakeImplementationRecord<GraphicStyleValuesImpl, P>(kGraphicStyleValuesImpl, "GraphicStyleValuesImpl"),
    MakeImplementationRecord<GradientDataImpl, P>(kGradientDataImpl, "GradientDataImpl"),
    MakeImplementationRecord<SettingsImpl<BaselineGridPrefs, 0x7F00E4>, P>(kBaselineGridPrefsImpl,
                                                                           "BaselineGridPrefsImpl"),
    MakeImplementationRecord<SettingsImpl<TextPrefs, 0x7F00E5>, P>(kTextPrefsImpl, "TextPrefsImpl"),
    MakeImplementationRecord<SettingsImpl<TextWrapPrefs, 0x7F00E6>, P>(kTextWrapPrefsImpl, "TextWrapPrefsImpl"),
    MakeImplementationRecord<SettingsImpl<UnitPrefs, 0x7F00E7>, P>(kUnitPrefsImpl, "UnitPrefsImpl"),
    MakeImplementationRecord<SettingsImpl<ViewPrefs, 0x7F00E8>, P>(kViewPrefsImpl, "ViewPrefsImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // Splines, groups and images share this one text-wrap entry, each object having its own
    // settings.
    const BossInterface wrap = I(IID_ITEXTWRAPDATA, kTextWrapDataImpl);
    // Built on the first call and kept for later ones. The first list defines a new class,
    // kGradientBoss, without a parent; the second adds interfaces to bosses that are defined
    // elsewhere, with the preferences going to the document's root object.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kGradientBoss,
          kInvalidClass,
          {{IID_ISWATCHNAME, HostSwatchNameImplementation()}, I(IID_IGRADIENTDATA, kGradientDataImpl)},
          "kGradientBoss"}},
        {
            {kSplineItemBoss,
             {I(IID_IPATHGEOMETRY, kPathGeometryImpl), wrap, I(IID_IGRAPHICSTYLEVALUES, kGraphicStyleValuesImpl)}},
            {kGroupItemBoss, {wrap}},
            {kImageItemBoss, {wrap}},
            {kMultiColumnItemBoss, {I(IID_ITEXTFRAMEOPTIONS, kTextFrameOptionsImpl)}},
            {kInlineBoss, {I(IID_IANCHORSETTINGS, kAnchorSettingsImpl)}},
            {kDocBoss,
             {I(IID_IBASELINEGRIDPREFS, kBaselineGridPrefsImpl), I(IID_ITEXTPREFS, kTextPrefsImpl),
              I(IID_ITEXTWRAPPREFS, kTextWrapPrefsImpl), I(IID_IUNITPREFS, kUnitPrefsImpl),
              I(IID_IVIEWPREFS, kViewPrefsImpl)}},
        }};
    return resources;
}

// The defaults of the graphic attributes kept in IGraphicStyleValues; the
// gradient geometry's defaults follow the item's bounds.
struct GraphicDefault {
    ClassID attribute;
    GraphicAttrValue value;
};
// The type of each literal matters, because it picks the variant alternative the caller receives:
// PMReal(0), int32_t(0) and false are three different answers. It should agree with the type that
// is stored for the same attribute.
const GraphicDefault kGraphicDefaults[] = {
    {HostGraphicAttr::kStrokeTint, PMReal(100)},    {HostGraphicAttr::kStrokeAlignment, int32_t(0)},
    {HostGraphicAttr::kEndCap, int32_t(0)},         {HostGraphicAttr::kMiterLimit, PMReal(4)},
    {HostGraphicAttr::kJoin, int32_t(0)},           {HostGraphicAttr::kCornerSize, PMReal(12)},
    {HostGraphicAttr::kGapTint, PMReal(100)},       {HostGraphicAttr::kGapOverprint, false},
    {HostGraphicAttr::kCornerEffect, int32_t(0)},   {HostGraphicAttr::kLineEnd, int32_t(0)},
    {HostGraphicAttr::kLineStart, int32_t(0)},      {HostGraphicAttr::kStrokeType, int32_t(0)},
    {HostGraphicAttr::kFillGradientAngle, PMReal(0)}, {HostGraphicAttr::kStrokeGradientAngle, PMReal(0)},
    {HostGraphicAttr::kFeatherOn, false},           {HostGraphicAttr::kFeatherType, int32_t(1)},
    {HostGraphicAttr::kFeatherRamp, std::vector<FeatherStop>{{0, 50, 100, 100}, {100, 50, 0, 100}}},
    {HostGraphicAttr::kFeatherAngle, PMReal(0)},    {HostGraphicAttr::kFeatherLength, PMReal(0)},
    {HostGraphicAttr::kFeatherHiliteAngle, PMReal(0)}, {HostGraphicAttr::kFeatherHiliteLength, PMReal(0)},
    {HostGraphicAttr::kFeatherOpacity, PMReal(0)},
};

// Answers kInvalidUID if the root object has no swatch list.
UID NoneSwatch(IDataBase* db)
{
    InterfacePtr<ISwatchList> swatches(HostInternal::RootRef(db), IID_ISWATCHLIST);
    return swatches ? swatches->GetNoneSwatchUID() : kInvalidUID;
}

}  // namespace

// Looks in a fixed order: the basic fill and stroke attributes, the values set on the item, the
// None swatch for the gap, defaults computed from the bounds, and last the table. On false, value
// is left as it was; that happens without a database, without either interface, or for an
// attribute no step knows.
bool HostGetGraphicAttribute(const UIDRef& item, ClassID attribute, GraphicAttrValue& value)
{
    IDataBase* db = item.GetDataBase();
    if (db == nullptr)
        return false;
    InterfacePtr<IGraphicAttributes> basic(db, item.GetUID(), IID_IGRAPHICATTRIBUTES);
    InterfacePtr<IGraphicStyleValues> values(db, item.GetUID(), IID_IGRAPHICSTYLEVALUES);
    if (!basic || !values)
        return false;
    // An unset swatch is reported as the document's None swatch, so callers needn't treat
    // kInvalidUID as a separate case.
    auto swatch = [db](UID uid) { return uid == kInvalidUID ? NoneSwatch(db) : uid; };
    // Fill swatch, fill tint, stroke swatch and stroke weight come from IGraphicAttributes and are
    // tested first. An entry for one of them in IGraphicStyleValues would not be seen here.
    if (attribute == HostGraphicAttr::kFillSwatch)
        value = swatch(basic->GetFillSwatch());
    else if (attribute == HostGraphicAttr::kFillTint)
        value = basic->GetFillTint();
    else if (attribute == HostGraphicAttr::kStrokeSwatch)
        value = swatch(basic->GetStrokeSwatch());
    else if (attribute == HostGraphicAttr::kStrokeWeight)
        value = basic->GetStrokeWeight();
    else if (auto stored = values->Get(attribute))
        value = *stored;
    else if (attribute == HostGraphicAttr::kGapSwatch)
        value = NoneSwatch(db);
    else {
        // Computed anew on each call, so an unset gradient follows a resized item. A box from
        // (0,0) to (200,100) gives length 200, radius 100 and centre (100,50).
        InterfacePtr<IGeometry> geometry(db, item.GetUID(), IID_IGEOMETRY);
        const PMRect bounds = geometry ? geometry->GetPathBoundingBox() : PMRect();
        const PMPoint centre((bounds.Left() + bounds.Right()) / 2, (bounds.Top() + bounds.Bottom()) / 2);
        using namespace HostGraphicAttr;
        if (attribute == kFillGradientLength || attribute == kStrokeGradientLength)
            value = bounds.Width();
        else if (attribute == kFillGradientRadius || attribute == kStrokeGradientRadius)
            value = bounds.Width() / 2;
        else if (attribute == kFillGradientCenter || attribute == kStrokeGradientCenter || attribute == kFeatherCenter)
            value = centre;
        else {
            const auto found = std::find_if(std::begin(kGraphicDefaults), std::end(kGraphicDefaults),
                                            [attribute](const GraphicDefault& d) { return d.attribute == attribute; });
            if (found == std::end(kGraphicDefaults))
                return false;
            value = found->value;
        }
    }
    return true;
}

// ---- Paths ----

int32_t HostPathSegmentCount(const HostPath& path)
{
    // Four points make four segments when the path is closed, the last one leading back to the
    // start, and three when it is open. A single point has none.
    const auto n = static_cast<int32_t>(path.points.size());
    if (n < 2)
        return 0;
    return path.closed ? n : n - 1;
}

std::vector<PathPoint> HostPathSegmentPoints(const HostPath& path, int32_t segment)
{
    if (segment < 0 || segment >= HostPathSegmentCount(path))
        return {};
    const size_t n = path.points.size();
    const auto from = static_cast<size_t>(segment);
    // The modulo matters only for the closing segment: with four points, segment 3 runs from point
    // 3 to point 0. An open path has no such segment, as the range check above ends one earlier.
    return {path.points[from], path.points[(from + 1) % n]};
}

// Answers 0 for a straight segment, 1 for a curved one and 2 if the path has no segment of that
// number.
int32_t HostPathSegmentKind(const HostPath& path, int32_t segment)
{
    const std::vector<PathPoint> ends = HostPathSegmentPoints(path, segment);
    if (ends.empty())
        return 2;
    // Only the two handles facing the segment count, the right one of its start and the left one
    // of its end. The comparison is exact, so a handle pulled out along the line already makes it
    // a curve.
    return ends[0].right == ends[0].anchor && ends[1].left == ends[1].anchor ? 0 : 1;
}

// Tests run from the special to the general: several paths, no points, one point, open paths, then
// closed shapes by their corners. Each later test relies on the earlier ones having returned.
int32_t HostClassifyPaths(const std::vector<HostPath>& paths)
{
    if (paths.size() > 1)
        return kCompoundPath;
    if (paths.empty() || paths[0].points.empty())
        return kOpenOrFreePath;
    const HostPath& path = paths[0];
    const size_t n = path.points.size();
    if (n == 1)
        return kPointPath;
    bool lines = true;
    for (int32_t s = 0; s < HostPathSegmentCount(path); ++s)
        lines = lines && HostPathSegmentKind(path, s) == 0;
    // Of the open paths only a single straight segment has a kind of its own; an open polyline is
    // reported as kOpenOrFreePath.
    if (!path.closed)
        return n == 2 && lines ? kLinePath : kOpenOrFreePath;
    // These bounds use the anchors alone, unlike those in SetPaths, so handles don't affect
    // whether the sides count as equal.
    PMReal left = path.points[0].anchor.X(), right = left, top = path.points[0].anchor.Y(), bottom = top;
    for (const PathPoint& p : path.points) {
        left = std::min(left, p.anchor.X());
        right = std::max(right, p.anchor.X());
        top = std::min(top, p.anchor.Y());
        bottom = std::max(bottom, p.anchor.Y());
    }
    // The tolerance absorbs rounding in the subtractions. The corner test below can compare
    // exactly, since the bounds are copies of anchor coordinates.
    const bool equalSides = std::abs((right - left) - (bottom - top)) < 1e-6;
    if (n == 4 && lines) {
        // Axis-aligned: every point is a corner of the bounds.
        const bool corners = std::all_of(path.points.begin(), path.points.end(), [&](const PathPoint& p) {
            // A square standing on its tip fails this: with points (50,0), (100,50), (50,100) and
            // (0,50), the first has an x of neither 0 nor 100. It ends up as a polygon.
            return (p.anchor.X() == left || p.anchor.X() == right) && (p.anchor.Y() == top || p.anchor.Y() == bottom);
        });
        if (corners)
            return equalSides ? kSquarePath : kRectanglePath;
    }
    // An oval is recognised by four points of type 0 and at least one curved segment; the lengths
    // of the handles aren't examined.
    if (n == 4 && !lines && std::all_of(path.points.begin(), path.points.end(),
                                        [](const PathPoint& p) { return p.type == 0; }))
        return equalSides ? kCirclePath : kOvalPath;
    // What remains is closed: straight sides make a polygon, and a shape with any curve counts as
    // free.
    return lines ? kPolygonPath : kOpenOrFreePath;
}

// ---- Units ----

namespace {
// Position is the unit's index for callers, so the order must stay. The count comes from the array
// and follows when a name is appended.
const char* const kUnitNames[] = {"Points",      "Picas",   "Inches", "Inches Decimal", "Millimeters",
                                  "Centimeters", "Ciceros", "Agates", "Pixels"};
}

int32_t HostMeasurementUnitCount() { return static_cast<int32_t>(std::size(kUnitNames)); }

PMString HostMeasurementUnitName(int32_t index)
{
    // An index out of range gives an empty string.
    return index >= 0 && index < HostMeasurementUnitCount() ? PMString(kUnitNames[index]) : PMString();
}

// ---- Building ----

namespace HostLayout {

UID NewGradientSwatch(IDataBase* db, const PMString& name, const GradientSettings& gradient)
{
    InterfacePtr<ISwatchList> list(HostInternal::RootRef(db), IID_ISWATCHLIST);
    // The checks come before the transaction, so a refused call changes nothing. A name already in
    // the swatch list is refused too, not replaced.
    if (!HostInternal::UsableDocument(db) || !list || name.IsEmpty() || list->FindSwatch(name) != UIDRef::gNull)
        return kInvalidUID;
    return HostInternal::InTransaction(db, [&] {
        const UID swatch = db->NewUID(kGradientBoss);
        InterfacePtr<ISwatchName> swatchName(db, swatch, IID_ISWATCHNAME);
        swatchName->SetSwatchName(name);
        InterfacePtr<IGradientData> data(db, swatch, IID_IGRADIENTDATA);
        data->Set(gradient);
        // Added last, so the swatch enters the list with its name and stops already in place.
        list->AddSwatch(swatch);
        return swatch;
    });
}

}  // namespace HostLayout

void RegisterHostDrawingData(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
