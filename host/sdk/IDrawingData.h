#pragma once

// Drawing data of page items and the document's view and text
// preferences, all saved with the document:
// - the path geometry of spline items (their own path, or the rectangle of
//   their bounds);
// - text wrap (mode, offsets, side, invert and a contour path);
// - the options of a text frame's text (on its multi-column item): inset,
//   first baseline, vertical justification, ignoring text wrap and the
//   frame's own baseline grid;
// - the anchoring settings of an inline object besides its position and
//   offset (IAnchoredObjectData);
// - graphic attributes beyond fill, stroke, tint and weight
//   (IGraphicAttributes): stroke details, the gap, corners, gradient
//   geometry and the gradient feather, read through
//   `HostGetGraphicAttribute`, which also answers their defaults;
// - gradient swatches;
// - the document's baseline-grid, text, text-wrap, unit and view
//   preferences.

#include "HostGeometry.h"
#include "HostIds.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <optional>
#include <variant>
#include <vector>

inline constexpr PMIID IID_IPATHGEOMETRY{0x16CF};
inline constexpr PMIID IID_ITEXTWRAPDATA{0x3703};
inline constexpr PMIID IID_ITEXTFRAMEOPTIONS{0x7F00E0};
inline constexpr PMIID IID_IANCHORSETTINGS{0x7F00E1};
inline constexpr PMIID IID_IGRAPHICSTYLEVALUES{0x7F00E2};
inline constexpr PMIID IID_IGRADIENTDATA{0x7F00E3};
inline constexpr PMIID IID_IBASELINEGRIDPREFS{0x7F00E4};
inline constexpr PMIID IID_ITEXTPREFS{0x7F00E5};
inline constexpr PMIID IID_ITEXTWRAPPREFS{0x7F00E6};
inline constexpr PMIID IID_IUNITPREFS{0x7F00E7};
inline constexpr PMIID IID_IVIEWPREFS{0x7F00E8};

// A gradient swatch (ISwatchName and IGradientData).
inline constexpr ClassID kGradientBoss{0x5503};

// An interface holding one record of settings.
template <class Settings, uint32_t kIID>
class IHostSettings : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID{kIID};
    virtual Settings Get() const = 0;
    virtual void Set(const Settings& settings) = 0;
};

// ---- Paths ----

// A point of a path: its anchor and the two direction points (equal to
// the anchor for a line point). Types: 0 smooth, 1 corner with
// directions, 2 line point.
struct PathPoint {
    PMPoint anchor;
    PMPoint left;
    PMPoint right;
    int32_t type = 2;
    static PathPoint Line(PMPoint p) { return {p, p, p, 2}; }
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct HostPath {
    std::vector<PathPoint> points;
    bool closed = true;
    friend bool operator==(const HostPath&, const HostPath&) = default;
};

// Path types of an item's paths.
enum HostPathType {
    kPointPath = 0,
    kLinePath,
    kSquarePath,
    kRectanglePath,
    kCirclePath,
    kOvalPath,
    kPolygonPath,
    kOpenOrFreePath,
    kCompoundPath,
};

// The paths of a spline item (interface 0x16CF), in its inner
// coordinates: the paths it was given, else the rectangle of its bounds
// (four line points, clockwise from the top left).
class IPathGeometry : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPATHGEOMETRY;
    virtual std::vector<HostPath> GetPaths() const = 0;
    // Gives the item these paths and their bounds as its bounds; no paths
    // go back to the rectangle of the bounds.
    virtual void SetPaths(const std::vector<HostPath>& paths) = 0;
};

// The segments of a path: between each point and the next (and from the
// last back to the first when closed). A segment is a line (0) when its
// ends have no direction towards each other, else a curve (1); its points
// are the two path points it joins.
int32_t HostPathSegmentCount(const HostPath& path);
int32_t HostPathSegmentKind(const HostPath& path, int32_t segment);
std::vector<PathPoint> HostPathSegmentPoints(const HostPath& path, int32_t segment);
// The type of a set of paths (HostPathType).
int32_t HostClassifyPaths(const std::vector<HostPath>& paths);

// ---- Text wrap and text-frame options ----

// Text wrap of a page item (interface 0x3703): mode (0 none, 1 bounding
// box, 2 contour, 3 jump object, 4 next column), offsets, side (0 both, 1
// left, 2 right, 3 towards the spine, 4 away from it, 5 largest area),
// inverted, and the contour the wrap follows in the item's inner
// coordinates (empty: none).
struct TextWrapSettings {
    int32_t mode = 0;
    PMReal top = 0;
    PMReal left = 0;
    PMReal bottom = 0;
    PMReal right = 0;
    int32_t side = 0;
    bool invert = false;
    std::vector<HostPath> contour;
    friend bool operator==(const TextWrapSettings&, const TextWrapSettings&) = default;
};
using ITextWrapData = IHostSettings<TextWrapSettings, 0x3703>;

// The options of a text frame's text (on its multi-column item): the
// inset, the first baseline (offset kind: 0 ascent, 1 cap height, 2
// leading, 3 x height, 4 fixed; its minimum), vertical justification (0
// top, 1 centre, 2 bottom, 3 justify) with its paragraph spacing limit,
// whether the frame ignores text wrap, and the frame's own baseline grid.
struct TextFrameOptions {
    PMReal insetTop = 0;
    PMReal insetLeft = 0;
    PMReal insetBottom = 0;
    PMReal insetRight = 0;
    int32_t firstBaseline = 0;
    PMReal firstBaselineMinimum = 0;
    int32_t verticalJustification = 0;
    PMReal paragraphSpacingLimit = 0;
    bool ignoreTextWrap = false;
    bool useBaselineGrid = false;
    PMReal gridStart = 0;
    int32_t gridRelativeTo = 1;
    PMReal gridIncrement = 12;
    friend bool operator==(const TextFrameOptions&, const TextFrameOptions&) = default;
};
using ITextFrameOptions = IHostSettings<TextFrameOptions, 0x7F00E0>;

// How an anchored object sits by its anchor (on the inline object, with
// IAnchoredObjectData): the space above an above-line object, whether the
// reference is relative to the spine, the horizontal and vertical
// reference kinds, the object's and the anchor's reference points (0..8,
// top left to bottom right), keep within the column, lock the position.
struct AnchorSettings {
    PMReal spaceAbove = 0;
    bool relativeToSpine = false;
    int32_t horizontalReference = 0;
    int32_t verticalReference = 0;
    int32_t objectHorizontal = 0;
    int32_t objectVertical = 0;
    int32_t anchorHorizontal = 0;
    int32_t anchorVertical = 0;
    bool keepWithinColumn = true;
    bool lockPosition = false;
    friend bool operator==(const AnchorSettings&, const AnchorSettings&) = default;
};
using IAnchorSettings = IHostSettings<AnchorSettings, 0x7F00E1>;

// ---- Graphic attributes ----

// A stop of a gradient feather's ramp.
struct FeatherStop {
    PMReal location = 0;
    PMReal midpoint = 50;
    PMReal opacity = 100;
    PMReal density = 100;
    friend bool operator==(const FeatherStop&, const FeatherStop&) = default;
};
using GraphicAttrValue = std::variant<bool, int32_t, PMReal, UID, PMPoint, std::vector<FeatherStop>>;

// A page item's graphic attributes besides IGraphicAttributes, by
// attribute class; what is not set has its default.
class IGraphicStyleValues : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IGRAPHICSTYLEVALUES;
    virtual std::optional<GraphicAttrValue> Get(ClassID attribute) const = 0;
    virtual void Set(ClassID attribute, const GraphicAttrValue& value) = 0;
};

namespace HostGraphicAttr {
// Read from IGraphicAttributes (swatch UIDs, the none swatch for none).
inline constexpr ClassID kFillSwatch{0x7F0B00};
inline constexpr ClassID kFillTint{0x7F0B01};
inline constexpr ClassID kStrokeSwatch{0x7F0B02};
inline constexpr ClassID kStrokeWeight{0x7F0B03};
// The others (default in brackets).
inline constexpr ClassID kStrokeTint{0x7F0B04};        // real (100)
inline constexpr ClassID kStrokeAlignment{0x7F0B05};   // int: 0 centre, 1 inside, 2 outside (0)
inline constexpr ClassID kEndCap{0x7F0B06};            // int: 0 butt, 1 round, 2 projecting (0)
inline constexpr ClassID kMiterLimit{0x7F0B07};        // real (4)
inline constexpr ClassID kJoin{0x7F0B08};              // int: 0 miter, 1 round, 2 bevel (0)
inline constexpr ClassID kCornerSize{0x7F0B09};        // real (12)
inline constexpr ClassID kGapTint{0x7F0B0A};           // real (100)
inline constexpr ClassID kGapOverprint{0x7F0B0B};      // bool (false)
inline constexpr ClassID kCornerEffect{0x7F0B0C};      // int: 0 none, 1 fancy, 2 bevel, 3 inset, 4 inverse round, 5 round (0)
inline constexpr ClassID kLineEnd{0x7F0B0D};           // int, arrowhead (0 none)
inline constexpr ClassID kLineStart{0x7F0B0E};         // int, arrowhead (0 none)
inline constexpr ClassID kStrokeType{0x7F0B0F};        // int (0 solid)
inline constexpr ClassID kGapSwatch{0x7F0B10};         // UID (the none swatch)
// Gradient geometry of the fill and of the stroke, in the item's inner
// coordinates (angle 0, length the bounds' width, centre the bounds'
// centre, radius half the bounds' width).
inline constexpr ClassID kFillGradientAngle{0x7F0B11};     // real, degrees
inline constexpr ClassID kFillGradientLength{0x7F0B12};    // real
inline constexpr ClassID kFillGradientCenter{0x7F0B13};    // point
inline constexpr ClassID kFillGradientRadius{0x7F0B14};    // real
inline constexpr ClassID kStrokeGradientAngle{0x7F0B15};   // real, degrees
inline constexpr ClassID kStrokeGradientLength{0x7F0B16};  // real
inline constexpr ClassID kStrokeGradientCenter{0x7F0B17};  // point
inline constexpr ClassID kStrokeGradientRadius{0x7F0B18};  // real
// The gradient feather: on (false), type (int 1 linear, 2 radial), ramp
// (stops), angle (0), length, centre (point, inner coordinates), hilite
// angle, hilite length, opacity (each real 0 unless set).
inline constexpr ClassID kFeatherOn{0x2A95};
inline constexpr ClassID kFeatherType{0x2A96};
inline constexpr ClassID kFeatherRamp{0x2A97};
inline constexpr ClassID kFeatherAngle{0x2A98};
inline constexpr ClassID kFeatherLength{0x2A99};
inline constexpr ClassID kFeatherCenter{0x2A9A};
inline constexpr ClassID kFeatherHiliteAngle{0x2A9B};
inline constexpr ClassID kFeatherHiliteLength{0x2A9C};
inline constexpr ClassID kFeatherOpacity{0x2A9D};
}  // namespace HostGraphicAttr

// The host's graphic-attribute reading: the item's value of the attribute,
// its default when the item has graphic attributes but no value set;
// false for items without graphic attributes and unknown attributes.
bool HostGetGraphicAttribute(const UIDRef& item, ClassID attribute, GraphicAttrValue& value);

// A stop of a gradient swatch: its colour swatch, location and midpoint
// (percent) and opacity (percent).
struct GradientStop {
    UID colour;
    PMReal location = 0;
    PMReal midpoint = 50;
    PMReal opacity = 100;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
// A gradient swatch's type (1 linear, 2 radial) and stops.
struct GradientSettings {
    int32_t type = 1;
    std::vector<GradientStop> stops;
    friend bool operator==(const GradientSettings&, const GradientSettings&) = default;
};
using IGradientData = IHostSettings<GradientSettings, 0x7F00E3>;

// ---- Preferences of the document ----

// The baseline grid: start, relative to (0 top of page, 1 top margin),
// increment, shown in views.
struct BaselineGridPrefs {
    PMReal start = 36;
    int32_t relativeTo = 1;
    PMReal increment = 12;
    bool shown = false;
    friend bool operator==(const BaselineGridPrefs&, const BaselineGridPrefs&) = default;
};
using IBaselineGridPrefs = IHostSettings<BaselineGridPrefs, 0x7F00E4>;

// Sizes and positions of small capitals, superscript and subscript, in
// percent.
struct TextPrefs {
    PMReal smallCapsSize = 70;
    PMReal superscriptSize = 58.3;
    PMReal subscriptSize = 58.3;
    PMReal subscriptPosition = 33.3;
    PMReal superscriptPosition = 33.3;
    friend bool operator==(const TextPrefs&, const TextPrefs&) = default;
};
using ITextPrefs = IHostSettings<TextPrefs, 0x7F00E5>;

// Text wrap: justify text next to an object, wrap only text beneath,
// skip by leading.
struct TextWrapPrefs {
    bool justifyNextToObject = false;
    bool onlyTextBeneath = false;
    bool skipByLeading = false;
    friend bool operator==(const TextWrapPrefs&, const TextWrapPrefs&) = default;
};
using ITextWrapPrefs = IHostSettings<TextWrapPrefs, 0x7F00E6>;

// Points per inch and the ruler units (indexes into the host's list of
// measurement units, `HostMeasurementUnitName`).
struct UnitPrefs {
    PMReal pointsPerInch = 72;
    int32_t horizontalUnit = 0;
    int32_t verticalUnit = 0;
    friend bool operator==(const UnitPrefs&, const UnitPrefs&) = default;
};
using IUnitPrefs = IHostSettings<UnitPrefs, 0x7F00E7>;
// The name of a measurement unit by its index (empty past the list's end).
PMString HostMeasurementUnitName(int32_t index);
int32_t HostMeasurementUnitCount();

// What views show: frame edges (0 shown, 1 hidden), guides and the
// document grid (the baseline grid is in its preferences).
struct ViewPrefs {
    int32_t frameEdges = 0;
    bool guidesShown = true;
    bool documentGridShown = false;
    friend bool operator==(const ViewPrefs&, const ViewPrefs&) = default;
};
using IViewPrefs = IHostSettings<ViewPrefs, 0x7F00E8>;
