// Drawing data of page items and the document's preferences: saved and
// reopened with the document, undone; graphic
// attributes answer their defaults; paths are classified by their shape.

#include "HostDrawingEdit.h"
#include "HostLayoutFixture.h"
#include "IDrawingData.h"
#include "IStyles.h"
#include "TestSupport.h"

#include <string>

using ardotest::TempDir;

namespace {

// Settings are written through an item's or the root's interfaces inside a transaction, then read
// back by UID, after the document was saved, closed and opened again or after an undo. The same
// UIDs serve on both sides, so the checks also rely on objects keeping their UIDs in the file.
// Values that were not set are asked for through HostGetGraphicAttribute, which tells a default
// from an attribute the item does not have. The path functions are tested on plain path values,
// built here from straight and smooth points.
PathPoint Smooth(PMPoint anchor, PMPoint left, PMPoint right) { return {anchor, left, right, 0}; }

// Its corners are the side middles of a 100 × 100 box, so no side is parallel to an axis: it
// counts as a polygon, not a square, and its bounds are exactly (0, 0, 100, 100). Both facts are
// used by the tests below.
HostPath Diamond()
{
    return {{PathPoint::Line({50, 0}), PathPoint::Line({100, 50}), PathPoint::Line({50, 100}),
             PathPoint::Line({0, 50})},
            true};
}

// Reads settings by the interface's own default ID. Where the object lacks the interface the
// result is a value-initialized one, so a test that expects other settings fails on the comparison
// and not on a null pointer.
template <class T>
auto Settings(IDataBase* db, UID uid)
{
    InterfacePtr<T> data(db, uid, T::kDefaultIID);
    // The operand of decltype is not evaluated, so Get() is not called through a null pointer
    // here.
    return data ? data->Get() : decltype(data->Get()){};
}

class HostDrawingDataTest : public HostLayoutTest {};

// What is compared at the end comes from the database opened from the file, not from the one the
// values were set in.
TEST_F(HostDrawingDataTest, ItemDataAndPreferencesAreSavedAndReopened)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 210, 110), 1, L"text");
    const UID shape = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 100, 100));
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    const UID anchored = HostLayout::NewInlineFrame(db, story, 1, PMRect(0, 0, 20, 20), true);
    InterfacePtr<IHierarchy> anchoredNode(db, anchored, IID_IHIERARCHY);
    // The anchor settings belong to the frame's parent in the hierarchy, the inline object
    // standing in the text, so its UID is needed as well as the frame's.
    const UID inlineObject = anchoredNode->GetParentUID();
    InterfacePtr<IHierarchy> frameNode(db, frame, IID_IHIERARCHY);
    // The text frame options are set on the frame's first child, not on the frame.
    const UID textBox = frameNode->GetChildUID(0);
    const UID red = HostLayout::NewColorSwatch(db, PMString("Red"), 1, 0, 0);
    // The stops name their color by UID, so the red swatch has to exist first, and the comparison
    // after reopening holds only if that UID is still the same.
    const GradientSettings gradient{2, {{red, 0, 50, 100}, {red, 100, 40, 60}}};
    const UID gradientSwatch = HostLayout::NewGradientSwatch(db, PMString("Ramp"), gradient);
    ASSERT_NE(gradientSwatch, kInvalidUID);
    EXPECT_EQ(HostLayout::NewGradientSwatch(db, PMString("Ramp"), gradient), kInvalidUID) << "names are unique";

    // Neighbouring numbers mostly differ (the text preferences are 60, 50, 40, 30, 20), so two
    // fields swapped on the way to the file or back would show in the comparison.
    const TextWrapSettings wrap{2, 1, 2, 3, 4, 5, true, {Diamond()}};
    const TextFrameOptions options{1, 2, 3, 4, 4, 6, 3, 8, true, true, 10, 0, 14};
    const AnchorSettings anchor{3, true, 1, 2, 3, 4, 5, 6, false, true};
    const BaselineGridPrefs grid{20, 0, 15, true};
    const TextPrefs text{60, 50, 40, 30, 20};
    const TextWrapPrefs wrapPrefs{true, false, true};
    const UnitPrefs units{72.27, 2, 4};
    const ViewPrefs views{1, false, true};
    const std::vector<HostPath> paths = {Diamond()};
    const std::vector<FeatherStop> ramp = {{0, 50, 100, 100}, {60, 30, 10, 80}};

    db->BeginTransaction();
    // The temporary pointers in these statements release their interface at the end of the
    // statement.
    InterfacePtr<ITextWrapData>(db, shape, IID_ITEXTWRAPDATA)->Set(wrap);
    InterfacePtr<ITextFrameOptions>(db, textBox, IID_ITEXTFRAMEOPTIONS)->Set(options);
    InterfacePtr<IAnchorSettings>(db, inlineObject, IID_IANCHORSETTINGS)->Set(anchor);
    InterfacePtr<IBaselineGridPrefs>(Root(db), IID_IBASELINEGRIDPREFS)->Set(grid);
    InterfacePtr<ITextPrefs>(Root(db), IID_ITEXTPREFS)->Set(text);
    InterfacePtr<ITextWrapPrefs>(Root(db), IID_ITEXTWRAPPREFS)->Set(wrapPrefs);
    InterfacePtr<IUnitPrefs>(Root(db), IID_IUNITPREFS)->Set(units);
    InterfacePtr<IViewPrefs>(Root(db), IID_IVIEWPREFS)->Set(views);
    InterfacePtr<IPathGeometry>(db, shape, IID_IPATHGEOMETRY)->SetPaths(paths);
    InterfacePtr<IGraphicStyleValues> values(db, shape, IID_IGRAPHICSTYLEVALUES);
    // The values set here are of different types: integer, UID, bool, point, ramp and real. The
    // integer is spelled int32_t so that it has the type it is compared with after reopening.
    values->Set(HostGraphicAttr::kStrokeAlignment, int32_t(2));
    values->Set(HostGraphicAttr::kGapSwatch, red);
    values->Set(HostGraphicAttr::kFeatherOn, true);
    values->Set(HostGraphicAttr::kFeatherCenter, PMPoint(3, 4));
    values->Set(HostGraphicAttr::kFeatherRamp, ramp);
    values->Set(HostGraphicAttr::kMiterLimit, PMReal(7.5));
    // A named pointer would keep its reference to the end of the test, past the closing of the
    // document. It is let go here, as the temporaries above already were.
    values.reset();
    db->EndTransaction();

    const std::string path = dir / "drawing.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);
    // From here on the old database pointer is not used; the document it belonged to is closed.
    IDataBase* reopened = fFiles->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);

    EXPECT_EQ(Settings<ITextWrapData>(reopened, shape), wrap);
    EXPECT_EQ(Settings<ITextFrameOptions>(reopened, textBox), options);
    EXPECT_EQ(Settings<IAnchorSettings>(reopened, inlineObject), anchor);
    EXPECT_EQ(Settings<IGradientData>(reopened, gradientSwatch), gradient);
    EXPECT_EQ(Settings<IBaselineGridPrefs>(reopened, reopened->GetRootUID()), grid);
    EXPECT_EQ(Settings<ITextPrefs>(reopened, reopened->GetRootUID()), text);
    EXPECT_EQ(Settings<ITextWrapPrefs>(reopened, reopened->GetRootUID()), wrapPrefs);
    EXPECT_EQ(Settings<IUnitPrefs>(reopened, reopened->GetRootUID()), units);
    EXPECT_EQ(Settings<IViewPrefs>(reopened, reopened->GetRootUID()), views);
    InterfacePtr<IPathGeometry> reopenedPaths(reopened, shape, IID_IPATHGEOMETRY);
    EXPECT_EQ(reopenedPaths->GetPaths(), paths);
    InterfacePtr<ISwatchList> swatches(Root(reopened), IID_ISWATCHLIST);
    // The swatch must be found by its name too, and lead to the same object.
    EXPECT_EQ(swatches->FindSwatch(PMString("Ramp")).GetUID(), gradientSwatch);

    const UIDRef item(reopened, shape);
    GraphicAttrValue value;
    // One variable takes all the answers, so each lookup is asserted first: a failed one would
    // leave the previous answer to be compared.
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kStrokeAlignment, value));
    EXPECT_EQ(value, GraphicAttrValue(int32_t(2)));
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kGapSwatch, value));
    EXPECT_EQ(value, GraphicAttrValue(red));
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kFeatherOn, value));
    EXPECT_EQ(value, GraphicAttrValue(true));
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kFeatherCenter, value));
    EXPECT_EQ(value, GraphicAttrValue(PMPoint(3, 4)));
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kFeatherRamp, value));
    EXPECT_EQ(value, GraphicAttrValue(ramp));
    ASSERT_TRUE(HostGetGraphicAttribute(item, HostGraphicAttr::kMiterLimit, value));
    EXPECT_EQ(value, GraphicAttrValue(PMReal(7.5)));
}

TEST_F(HostDrawingDataTest, GraphicAttributesAnswerDefaultsOnlyForItemsThatHaveThem)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID shape = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 80, 40));
    const UID other = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 10, 10));
    const UID group = HostLayout::NewGroup(db, {shape, other});
    InterfacePtr<ISwatchList> swatches(Root(db), IID_ISWATCHLIST);
    // The none swatch is an object of this document with a UID of its own, so the expected value
    // is looked up and not written as a constant.
    const UID none = swatches->GetNoneSwatchUID();

    struct Case {
        ClassID attribute;
        GraphicAttrValue value;
    };
    // None of these were set on the shape. Some defaults follow from its 80 × 40 bounds: the fill
    // gradient's length is the width, 80, and the stroke gradient's center is the middle, (80 / 2,
    // 40 / 2) = (40, 20).
    const Case cases[] = {
        {HostGraphicAttr::kFillSwatch, none},          // no fill is the none swatch
        {HostGraphicAttr::kGapSwatch, none},
        {HostGraphicAttr::kStrokeTint, PMReal(100)},
        {HostGraphicAttr::kMiterLimit, PMReal(4)},
        {HostGraphicAttr::kJoin, int32_t(0)},
        {HostGraphicAttr::kFeatherOn, false},
        {HostGraphicAttr::kFillGradientLength, PMReal(80)},
        {HostGraphicAttr::kFillGradientRadius, PMReal(40)},
        {HostGraphicAttr::kStrokeGradientCenter, PMPoint(40, 20)},
    };
    for (const Case& c : cases) {
        GraphicAttrValue value;
        ASSERT_TRUE(HostGetGraphicAttribute(UIDRef(db, shape), c.attribute, value)) << c.attribute.Get();
        EXPECT_EQ(value, c.value) << c.attribute.Get();
    }
    GraphicAttrValue value;
    // False means that there is no such attribute to answer, which differs from an attribute that
    // was not set: that one gives true and its default.
    EXPECT_FALSE(HostGetGraphicAttribute(UIDRef(db, shape), ClassID(0x7F0BFF), value)) << "unknown attribute";
    EXPECT_FALSE(HostGetGraphicAttribute(UIDRef(db, group), HostGraphicAttr::kStrokeTint, value))
        << "groups have no graphic attributes";
}

TEST_F(HostDrawingDataTest, ItemDataAreUndone)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID shape = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 100, 100));
    const TextWrapSettings wrap{1, 4, 4, 4, 4, 0, false, {}};
    // The transaction holds nothing but this one change, so a single undo takes back the wrap and
    // leaves the rectangle.
    db->BeginTransaction();
    InterfacePtr<ITextWrapData>(db, shape, IID_ITEXTWRAPDATA)->Set(wrap);
    db->EndTransaction();
    EXPECT_EQ(Settings<ITextWrapData>(db, shape), wrap);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(Settings<ITextWrapData>(db, shape), TextWrapSettings());
}

TEST(HostPaths, ShapesAreClassifiedAndSegmentsJoinTheirPoints)
{
    // A closed path does not repeat its first point: the square has four points, and the flag
    // joins the last to the first.
    auto polyline = [](std::initializer_list<PMPoint> points, bool closed) {
        HostPath path;
        for (PMPoint p : points)
            path.points.push_back(PathPoint::Line(p));
        path.closed = closed;
        return path;
    };
    // A circle of radius 50 round (50, 50) from four smooth points.
    const PMReal k = 27.6;
    // The points run top, right, bottom, left. The left handle faces the previous point and the
    // right one the next: at (50, 0) they are (22.4, 0) and (77.6, 0). The handle length 27.6 is
    // about 0.552 × 50, the usual factor for drawing a quarter circle as one Bézier curve.
    const HostPath circle = {{Smooth({50, 0}, {50 - k, 0}, {50 + k, 0}), Smooth({100, 50}, {100, 50 - k}, {100, 50 + k}),
                              Smooth({50, 100}, {50 + k, 100}, {50 - k, 100}), Smooth({0, 50}, {0, 50 + k}, {0, 50 - k})},
                             true};
    // Doubling x makes the shape 200 wide and 100 high. The handles are stretched with the
    // anchors, or the curves would no longer be those of an ellipse.
    HostPath oval = circle;
    for (PathPoint& p : oval.points) {
        p.anchor.X(p.anchor.X() * 2);
        p.left.X(p.left.X() * 2);
        p.right.X(p.right.X() * 2);
    }
    struct Case {
        const char* name;
        std::vector<HostPath> paths;
        int32_t type;
    };
    // Several cases differ in one respect: 10 × 10 against 20 × 10 sides, the circle against its
    // stretched copy, two open points against three. Two diamonds together are compound, though
    // one alone is a polygon.
    const Case cases[] = {
        {"point", {polyline({{1, 1}}, false)}, kPointPath},
        {"line", {polyline({{0, 0}, {10, 5}}, false)}, kLinePath},
        {"square", {polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}, kSquarePath},
        {"rectangle", {polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true)}, kRectanglePath},
        {"circle", {circle}, kCirclePath},
        {"oval", {oval}, kOvalPath},
        {"diamond", {Diamond()}, kPolygonPath},
        {"open polyline", {polyline({{0, 0}, {10, 0}, {10, 10}}, false)}, kOpenOrFreePath},
        {"two paths", {Diamond(), Diamond()}, kCompoundPath},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostClassifyPaths(c.paths), c.type) << c.name;

    const HostPath square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // A closed path has as many segments as points, and the last one wraps round: segment 3 goes
    // from point 3 to point 0. An open path has one fewer, so three points give two segments.
    ASSERT_EQ(HostPathSegmentCount(square), 4);
    EXPECT_EQ(HostPathSegmentPoints(square, 3), (std::vector<PathPoint>{square.points[3], square.points[0]}));
    // Kind 0 is a straight segment, kind 1 a curved one.
    EXPECT_EQ(HostPathSegmentKind(square, 0), 0);
    EXPECT_EQ(HostPathSegmentKind(circle, 0), 1);
    EXPECT_EQ(HostPathSegmentCount(polyline({{0, 0}, {10, 0}, {10, 10}}, false)), 2);
}

TEST_F(HostDrawingDataTest, ItemsWithoutOwnPathsAreTheRectangleOfTheirBounds)
{
    IDataBase* db = NewDocument();
    const UID shape = HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(10, 20, 50, 80));
    InterfacePtr<IPathGeometry> paths(db, shape, IID_IPATHGEOMETRY);
    InterfacePtr<IGeometry> geometry(db, shape, IID_IGEOMETRY);
    // The expected corners are taken from the item's geometry and not from the numbers given to
    // NewRectangle, so the check does not depend on how the geometry states its bounds. They run
    // from the top left through the top right.
    const PMRect r = geometry->GetPathBoundingBox();
    const std::vector<HostPath> expected = {{{PathPoint::Line({r.Left(), r.Top()}), PathPoint::Line({r.Right(), r.Top()}),
                                              PathPoint::Line({r.Right(), r.Bottom()}),
                                              PathPoint::Line({r.Left(), r.Bottom()})},
                                             true}};
    EXPECT_EQ(paths->GetPaths(), expected);
    db->BeginTransaction();
    paths->SetPaths({Diamond()});
    db->EndTransaction();
    // The geometry pointer was queried before the change and must answer the new bounds all the
    // same.
    EXPECT_EQ(geometry->GetPathBoundingBox(), PMRect(0, 0, 100, 100)) << "the bounds follow the paths";
}

}  // namespace
