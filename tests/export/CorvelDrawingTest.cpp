// Drawing values of the Corvel package's boxes and the layout's
// preferences: text wrap with its contour, text-frame options, anchoring,
// path geometry, graphic attributes with gradients and feathers, colour
// texts, baseline grid, text options and views; insertion points in text.

#include "CorvelFixture.h"
#include "FakeTagUtils.h"
#include "HostDrawingEdit.h"
#include "IDrawingData.h"
#include "ILayoutUtils.h"
#include "ImplementationRegistry.h"
#include "TwAttrValues.h"

#include <cmath>

using Strings = std::vector<std::string>;

// Builds page items and preferences through the host's interfaces, exports the document and
// compares the resulting XML with values worked out by hand. The setters wrap each change in a
// transaction and must run before Export, since the elements read afterwards show the document as
// it was then. Box and Child find an item's element by its id on the first spread's layer, and the
// tests read attributes from there. Values that are passed through are compared as text, while
// most computed coordinates are compared as numbers within a small tolerance. The settings mostly
// use distinct numbers, so that two exchanged fields show up.
class CorvelDrawingTest : public CorvelTest {
protected:
    // Items have to go onto this layer, because Box searches the first spread's layer and nothing
    // else.
    UID Layer() { return LayerOn(fDb, Spread(fDb)); }
    // A text frame consists of a graphic frame and the text content inside it, each with its own
    // UID. Text-frame options are set on the inner one, and their elements are exported under its
    // id.
    UID TextBox(UID frame)
    {
        InterfacePtr<IGraphicFrameData> data(fDb, frame, IID_IGRAPHICFRAMEDATA);
        return data->GetTextContentUID();
    }
    // The interface is named by the caller and the settings type is deduced, so one helper serves
    // preferences on the root and data on single items.
    template <class T, class S>
    void SetSettings(UID uid, const S& settings)
    {
        InterfacePtr<T> data(fDb, uid, T::kDefaultIID);
        // A failed assertion here leaves only this helper; the calling test records the failure
        // and goes on.
        ASSERT_TRUE(data);
        fDb->BeginTransaction();
        data->Set(settings);
        fDb->EndTransaction();
    }
    // The value carries its own kind, so callers spell out PMReal or int32_t: a plain literal
    // could pick a kind that the attribute does not read.
    void SetValue(UID item, ClassID attribute, const GraphicAttrValue& value)
    {
        InterfacePtr<IGraphicStyleValues> values(fDb, item, IID_IGRAPHICSTYLEVALUES);
        fDb->BeginTransaction();
        values->Set(attribute, value);
        fDb->EndTransaction();
    }
    void SetFill(UID item, UID swatch)
    {
        InterfacePtr<IGraphicAttributes> attributes(fDb, item, IID_IGRAPHICATTRIBUTES);
        fDb->BeginTransaction();
        attributes->SetFillSwatch(swatch);
        fDb->EndTransaction();
    }
    // The rotation is applied to the item's present matrix, so repeated calls add up instead of
    // replacing each other.
    void Rotate(UID item, double degrees)
    {
        InterfacePtr<ITransform> transform(fDb, item, IID_ITRANSFORM);
        PMMatrix matrix = transform->GetInnerToParentMatrix();
        matrix.Rotate(degrees);
        fDb->BeginTransaction();
        transform->SetInnerToParentMatrix(matrix);
        fDb->EndTransaction();
    }
    // The box element of an item (by id) on the first spread's layer.
    const DOMElement* Box(UID id) const
    {
        // Only direct children of the layer are compared. A member of a group lies inside the
        // group's box and has to be looked up there.
        const DOMElement* layer = Children(FirstSpread(), "SPREADLAYER").at(0);
        for (const DOMElement* box = layer->getFirstElementChild(); box != nullptr;
             box = box->getNextElementSibling()) {
            if (Attr(box, "id") == Id(id))
                return box;
        }
        return nullptr;
    }
    // Null stands for a missing box as well as for a missing child; of several children with the
    // name, the first is taken.
    const DOMElement* Child(UID id, const char* name) const
    {
        const DOMElement* box = Box(id);
        if (box == nullptr)
            return nullptr;
        const auto found = Children(box, name);
        return found.empty() ? nullptr : found[0];
    }
    // stod throws when the text holds no number, so an empty attribute fails the test instead of
    // counting as 0.
    static double Number(const DOMElement* element, const char* name) { return std::stod(Attr(element, name)); }
};

TEST_F(CorvelDrawingTest, LayoutPreferencesAreWritten)
{
    // The first three values come back as start, relativeto and increament; the fourth has no
    // attribute in BASELINEGRID.
    SetSettings<IBaselineGridPrefs>(fDb->GetRootUID(), BaselineGridPrefs{20, 0, 15, true});
    SetSettings<ITextPrefs>(fDb->GetRootUID(), TextPrefs{60, 50, 40, 30, 20});
    SetSettings<ITextWrapPrefs>(fDb->GetRootUID(), TextWrapPrefs{true, false, true});
    // The resolution is written as a number, but the unit codes 1 and 4 come out as the names
    // Picas and Millimeters.
    SetSettings<IUnitPrefs>(fDb->GetRootUID(), UnitPrefs{72, 1, 4});
    SetSettings<IViewPrefs>(fDb->GetRootUID(), ViewPrefs{1, true, false});
    Export();

    const DOMElement* grid = Children(Layout(), "BASELINEGRID").at(0);
    // The whole set of names is compared, so an additional attribute fails the test just like a
    // missing one.
    EXPECT_EQ(AttributeNames(grid), Sorted({"start", "relativeto", "increament"}));
    EXPECT_EQ(Attr(grid, "start"), "20");
    EXPECT_EQ(Attr(grid, "relativeto"), "0");
    EXPECT_EQ(Attr(grid, "increament"), "15");

    const DOMElement* options = Children(Layout(), "TEXTOPTIONS").at(0);
    EXPECT_EQ(AttributeNames(options),
              Sorted({"scsize", "supersize", "subsize", "subpos", "superpos", "JustifyTextWrap", "ZOrderTextWrap",
                      "LeadingTextWrap", "ppi", "huom", "vuom"}));
    // The five sizes and positions follow the order of the TextPrefs values above, and the wrap
    // switches are written as 1 or 0.
    const std::pair<const char*, const char*> values[] = {
        {"scsize", "60"},       {"supersize", "50"},      {"subsize", "40"},        {"subpos", "30"},
        {"superpos", "20"},     {"JustifyTextWrap", "1"}, {"ZOrderTextWrap", "0"},  {"LeadingTextWrap", "1"},
        {"ppi", "72"},          {"huom", "Picas"},        {"vuom", "Millimeters"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(Attr(options, name), value) << name;

    const DOMElement* views = Children(Layout(), "VIEWS").at(0);
    EXPECT_EQ(AttributeNames(views), Sorted({"baselinegrid", "frameedges", "guide", "documentgrid",
                                             "showpdfbackground"}));
    EXPECT_EQ(Attr(views, "baselinegrid"), "1");
    EXPECT_EQ(Attr(views, "frameedges"), "0") << "frame edges are hidden";
    EXPECT_EQ(Attr(views, "guide"), "1");
    EXPECT_EQ(Attr(views, "documentgrid"), "0");
    EXPECT_EQ(Attr(views, "showpdfbackground"), "1");
}

TEST_F(CorvelDrawingTest, TextBoxOptionsGiveInsetBaselineAndAlignment)
{
    const char* const alignments[] = {"top", "center", "bottom", "justify", "top"};
    // Each kind belongs to the alignment at the same index above. 7 is not among the known kinds 0
    // to 3 and falls back to top.
    const int32_t kinds[] = {0, 1, 2, 3, 7};
    std::vector<UID> frames;
    for (int32_t kind : kinds) {
        const UID frame = HostLayout::NewTextFrame(fDb, Layer(), PMRect(0, 0, 100, 50), 1, L"text");
        // In order: the insets top, left, bottom and right, the first baseline's offset 2 and
        // minimum 6, the alignment kind, the paragraph spacing 8, two switches, and the frame's
        // own grid with start 10, relativeto 0 and increament 14.
        SetSettings<ITextFrameOptions>(TextBox(frame),
                                       TextFrameOptions{1, 2, 3, 4, 2, 6, kind, 8, true, true, 10, 0, 14});
        frames.push_back(frame);
    }
    Export();
    for (size_t i = 0; i < frames.size(); ++i) {
        const UID box = TextBox(frames[i]);
        const DOMElement* alignment = Child(box, "VALIGNMENT");
        ASSERT_NE(alignment, nullptr);
        EXPECT_EQ(Attr(alignment, "valign"), alignments[i]) << kinds[i];
        EXPECT_EQ(Attr(alignment, "paraspacing"), "8");
    }
    // The frames differ only in their alignment, so the first one stands for all of them in the
    // remaining checks.
    const UID box = TextBox(frames[0]);
    const DOMElement* inset = Child(box, "INSET");
    EXPECT_EQ(AttributeNames(inset), Sorted({"bottominset", "leftinset", "rightinset", "topinset"}));
    EXPECT_EQ(Attr(inset, "topinset"), "1");
    EXPECT_EQ(Attr(inset, "leftinset"), "2");
    EXPECT_EQ(Attr(inset, "bottominset"), "3");
    EXPECT_EQ(Attr(inset, "rightinset"), "4");
    const DOMElement* baseline = Child(box, "BASELINE");
    EXPECT_EQ(AttributeNames(baseline), Sorted({"offset", "minimum", "start", "relativeto", "increament", "use"}));
    EXPECT_EQ(Attr(baseline, "offset"), "2");
    EXPECT_EQ(Attr(baseline, "minimum"), "6");
    EXPECT_EQ(Attr(baseline, "start"), "10");
    EXPECT_EQ(Attr(baseline, "relativeto"), "0");
    EXPECT_EQ(Attr(baseline, "increament"), "14");
    EXPECT_EQ(Attr(baseline, "use"), "1");
    // The frame ignores text wrap.
    EXPECT_EQ(Attr(Child(box, "TEXTWRAP"), "ignore"), "1");
}

TEST_F(CorvelDrawingTest, TextWrapWithItsContourAndIgnoreOnlyOnFrames)
{
    const UID shape = HostLayout::NewRectangle(fDb, Layer(), PMRect(100, 100, 200, 150));
    const UID other = HostLayout::NewRectangle(fDb, Layer(), PMRect(300, 100, 320, 120));
    // Grouping moves both shapes below the group, which gives one wrap element on an item without
    // frame data and one on an item that has it.
    const UID group = HostLayout::NewGroup(fDb, {shape, other});
    // A triangle contour in the shape's inner coordinates.
    InterfacePtr<IGeometry> geometry(fDb, shape, IID_IGEOMETRY);
    const PMRect inner = geometry->GetPathBoundingBox();
    // The base runs along the bottom edge and the apex sits in the middle of the top edge; the
    // last value closes the path.
    const HostPath triangle = {{PathPoint::Line({inner.Left(), inner.Bottom()}),
                                PathPoint::Line({(inner.Left() + inner.Right()) / 2, inner.Top()}),
                                PathPoint::Line({inner.Right(), inner.Bottom()})},
                               true};
    // Type 2, the offsets 1 to 4, side 5, inverted, and the triangle as the only contour path.
    SetSettings<ITextWrapData>(shape, TextWrapSettings{2, 1, 2, 3, 4, 5, true, {triangle}});
    Export();

    const DOMElement* groupBox = Box(group);
    ASSERT_NE(groupBox, nullptr);
    const DOMElement* groupWrap = Children(groupBox, "TEXTWRAP").at(0);
    // The attribute has to be absent, not 0, and Attr alone might not tell these apart.
    EXPECT_FALSE(groupWrap->hasAttribute(TwUCSConv("ignore").GetText())) << "a group has no frame data";

    // The shape is a member of the group, so it is searched among the group's boxes and not with
    // Box.
    const DOMElement* shapeBox = nullptr;
    for (const DOMElement* box : Children(groupBox, "PAGEITEMBOX")) {
        if (Attr(box, "id") == Id(shape))
            shapeBox = box;
    }
    ASSERT_NE(shapeBox, nullptr);
    const DOMElement* wrap = Children(shapeBox, "TEXTWRAP").at(0);
    EXPECT_EQ(AttributeNames(wrap), Sorted({"ignore", "type", "topoffset", "bottomoffset", "leftoffset",
                                            "rightoffset", "side", "invert"}));
    // The host's order is top, left, bottom, right.
    const std::pair<const char*, const char*> values[] = {{"ignore", "0"},     {"type", "2"},
                                                          {"topoffset", "1"},  {"leftoffset", "2"},
                                                          {"bottomoffset", "3"}, {"rightoffset", "4"},
                                                          {"side", "5"},       {"invert", "1"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(Attr(wrap, name), value) << name;
    const DOMElement* contour = Children(wrap, "PATHGEOMETRY").at(0);
    // Three points make a polygon, although the shape that carries the wrap is a rectangle.
    EXPECT_EQ(Attr(contour, "type"), "poly");
    const DOMElement* path = Children(contour, "PATH").at(0);
    EXPECT_EQ(Attr(path, "points"), "3");
    const auto points = Children(path, "PATHPOINT");
    ASSERT_EQ(points.size(), 3u);
    // The apex lies straight above the centre of the shape's bounds: no
    // horizontal offset, half the height above.
    EXPECT_NEAR(Number(points[1], "adx"), 0, 1e-9);
    // The shape is 50 high, so its top edge is 25 from the centre. The value is positive because
    // the offset is the centre minus the point.
    EXPECT_NEAR(Number(points[1], "ady"), 25, 1e-9);
}

TEST_F(CorvelDrawingTest, PathPointsAreOffsetsFromTheCentreOnTheSpread)
{
    const UID shape = HostLayout::NewRectangle(fDb, Layer(), PMRect(100, 100, 200, 150));
    // A circle of radius 20 in a second item.
    const UID round = HostLayout::NewRectangle(fDb, Layer(), PMRect(300, 300, 340, 340));
    // The direction handles' length: about 20 times 0.5523, the usual factor for drawing a quarter
    // circle with one Bézier curve.
    const PMReal k = 11;
    auto smooth = [](PMPoint a, PMPoint l, PMPoint r) { return PathPoint{a, l, r, 0}; };
    InterfacePtr<IPathGeometry> roundPaths(fDb, round, IID_IPATHGEOMETRY);
    fDb->BeginTransaction();
    // The points are in the item's inner coordinates, from 0 to 40, and run top, right, bottom,
    // left with the centre at (20, 20).
    roundPaths->SetPaths({{{smooth({20, 0}, {20 - k, 0}, {20 + k, 0}), smooth({40, 20}, {40, 20 - k}, {40, 20 + k}),
                            smooth({20, 40}, {20 + k, 40}, {20 - k, 40}), smooth({0, 20}, {0, 20 + k}, {0, 20 - k})},
                           true}});
    fDb->EndTransaction();
    // Only the rectangle is turned, so the circle's expected numbers can be read straight from its
    // points.
    Rotate(shape, 30);
    Export();

    const DOMElement* geometry = Child(shape, "PATHGEOMETRY");
    ASSERT_NE(geometry, nullptr);
    // The kind survives the rotation: a turned rectangle is not reported as a polygon.
    EXPECT_EQ(Attr(geometry, "type"), "rectangle");
    const DOMElement* path = Children(geometry, "PATH").at(0);
    EXPECT_EQ(Attr(path, "isclosed"), "1");
    const auto points = Children(path, "PATHPOINT");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(AttributeNames(points[0]), Sorted({"type", "ldx", "ldy", "rdx", "rdy", "adx", "ady"}));
    // Opposite corners are symmetric around the centre, also when turned.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Attr(points[i], "type"), "L");
        EXPECT_NEAR(Number(points[i], "adx"), -Number(points[i + 2], "adx"), 1e-9);
        EXPECT_NEAR(Number(points[i], "ady"), -Number(points[i + 2], "ady"), 1e-9);
        EXPECT_EQ(Attr(points[i], "ldx"), Attr(points[i], "adx")) << "a line point's directions are its anchor";
    }
    // The bounds' half diagonal is each corner's distance from the centre.
    EXPECT_NEAR(std::hypot(Number(points[0], "adx"), Number(points[0], "ady")), std::hypot(50, 25), 1e-9);
    const auto segments = Children(path, "PATHSEGMENTS");
    // A closed path has as many segments as points, the last one leading back to the first point.
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(Attr(segments[0], "type"), "line");
    EXPECT_EQ(Children(segments[0], "PATHSEGMENT").size(), 2u);

    const DOMElement* circle = Child(round, "PATHGEOMETRY");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(Attr(circle, "type"), "circle");
    const DOMElement* top = Children(Children(circle, "PATH").at(0), "PATHPOINT").at(0);
    EXPECT_EQ(Attr(top, "type"), "CS");
    // The top point at y 0 gives 20 - 0 = 20. Its left handle at x 9 gives 20 - 9 = 11, which is
    // why the next value is positive.
    EXPECT_NEAR(Number(top, "ady"), 20, 1e-9);
    EXPECT_NEAR(Number(top, "ldx"), k, 1e-9);
    EXPECT_EQ(Attr(Children(Children(circle, "PATH").at(0), "PATHSEGMENTS").at(0), "type"), "curve");
}

TEST_F(CorvelDrawingTest, GraphicAttributesTellColoursGradientsAndTheFeather)
{
    const UID red = HostLayout::NewColorSwatch(fDb, PMString("Red"), 1, 0, 0);
    const UID blue = HostLayout::NewColorSwatch(fDb, PMString("Blue"), 0, 0, 1);
    // Each stop names its swatch first and then three numbers. The exported text puts the numbers
    // first and the colour last.
    const UID linear =
        HostLayout::NewGradientSwatch(fDb, PMString("Linear"), GradientSettings{1, {{red, 0, 50, 100}, {blue, 100, 40, 60}}});
    const UID radial =
        HostLayout::NewGradientSwatch(fDb, PMString("Radial"), GradientSettings{2, {{blue, 0, 50, 100}, {red, 100, 50, 100}}});

    // This rectangle gets no fill at all and shows what is written when nothing is set.
    const UID none = HostLayout::NewRectangle(fDb, Layer(), PMRect(0, 0, 10, 10));
    const UID flat = HostLayout::NewRectangle(fDb, Layer(), PMRect(0, 20, 10, 30));
    SetFill(flat, red);
    struct Case {
        double gradient, rotation, expected;
    };
    // The expected angle is the gradient's angle minus the item's rotation, brought back into the
    // range around 0: 170 - (-20) = 190, which is written as -170.
    const Case angles[] = {{0, 30, -30}, {0, -30, 30}, {170, -20, -170}};
    std::vector<UID> turned;
    for (const Case& c : angles) {
        const UID item = HostLayout::NewRectangle(fDb, Layer(), PMRect(100, 100, 140, 120));
        SetFill(item, linear);
        SetValue(item, HostGraphicAttr::kFillGradientAngle, PMReal(c.gradient));
        Rotate(item, c.rotation);
        turned.push_back(item);
    }
    const UID round = HostLayout::NewRectangle(fDb, Layer(), PMRect(200, 200, 260, 240));
    SetFill(round, radial);
    SetValue(round, HostGraphicAttr::kFillGradientRadius, PMReal(25));
    SetValue(round, HostGraphicAttr::kFeatherOn, true);
    SetValue(round, HostGraphicAttr::kFeatherAngle, PMReal(45));
    SetValue(round, HostGraphicAttr::kFeatherLength, PMReal(30));
    // The centre is given in the item's inner coordinates but exported as a point on the spread.
    SetValue(round, HostGraphicAttr::kFeatherCenter, PMPoint(0, 0));
    SetValue(round, HostGraphicAttr::kFeatherType, int32_t(2));
    SetValue(round, HostGraphicAttr::kFeatherOpacity, int32_t(5));  // the wrong kind counts as 0
    SetValue(round, HostGraphicAttr::kFeatherRamp, std::vector<FeatherStop>{{0, 50, 100, 100}, {100, 25, 0, 80}});
    Export();

    const DOMElement* noneAttr = Child(none, "GRAPHICSATTR");
    ASSERT_NE(noneAttr, nullptr);
    // The full set of attributes is written even for an item without gradient or feather; unused
    // ones carry neutral values such as 0, None or an empty text.
    EXPECT_EQ(AttributeNames(noneAttr),
              Sorted({"StrokeWeight", "StrokeColour", "StrokeColourGradient", "StrokeAlignment", "StrokeTint",
                      "StrokeCap", "StrokeMiterLimit", "StrokeJoin", "StrokeLineType", "StrokeLineStart",
                      "StrokeLineEnd", "StrokeGapColour", "StrokeGapColourGradient", "StrokeGapTint",
                      "StrokeGapOverprint", "CornerEffect", "CornerSize", "FillColour", "FillColourGradient",
                      "FillTint", "FillColourNone", "StrokeColourNone", "GradientAngle", "GradientStrokeAngle",
                      "GradientLength", "GradientStrokeLength", "GradientGradCenter", "GradientStrokeGradCenter",
                      "GradientStrokeRadius", "GradientRadius", "GradientFeatherEffect"}));
    EXPECT_EQ(Attr(noneAttr, "FillColour"), "None");
    // The flag reads the other way round from its name: 0 for an item with no fill, and 1 below
    // for the one filled with Red.
    EXPECT_EQ(Attr(noneAttr, "FillColourNone"), "0");
    EXPECT_EQ(Attr(noneAttr, "StrokeGapColour"), "None");
    EXPECT_EQ(Attr(noneAttr, "StrokeMiterLimit"), "4");
    EXPECT_EQ(Attr(noneAttr, "GradientFeatherEffect"), "");

    const DOMElement* flatAttr = Child(flat, "GRAPHICSATTR");
    EXPECT_EQ(Attr(flatAttr, "FillColour"), "#FF0000");
    EXPECT_EQ(Attr(flatAttr, "FillColourNone"), "1");
    // A plain colour has no gradient geometry, so these stay 0 instead of being derived from the
    // item's bounds.
    for (const char* name : {"GradientAngle", "GradientLength", "GradientRadius"})
        EXPECT_EQ(Attr(flatAttr, name), "0") << name;
    EXPECT_EQ(Attr(flatAttr, "GradientGradCenter"), "0:0");
    EXPECT_EQ(Attr(flatAttr, "FillColourGradient"), "");

    for (size_t i = 0; i < turned.size(); ++i) {
        const DOMElement* attr = Child(turned[i], "GRAPHICSATTR");
        ASSERT_NE(attr, nullptr) << i;
        EXPECT_NEAR(Number(attr, "GradientAngle"), angles[i].expected, 1e-9) << i;
        EXPECT_EQ(Attr(attr, "FillColour"), "None");
        // The gradient's type 1 comes first, then for each stop its three numbers and its colour
        // as hex text.
        EXPECT_EQ(Attr(attr, "FillColourGradient"), "1:0:50:100:#FF0000:100:40:60:#0000FF");
        // No length was set, so the width of the item itself is used. The bounds of the item
        // turned by 30 degrees would be about 44.6 wide, so the length is not measured on the
        // spread.
        EXPECT_EQ(Attr(attr, "GradientLength"), "40") << "the bounds' width";
        EXPECT_EQ(Attr(attr, "GradientRadius"), "0") << "a linear gradient has no radius";
        // The centre stays the centre of the bounds on the spread, turned or
        // not.
        const PMRect bounds = CTwDLXMLGenerator::GetBoundsInSpread(UIDRef(fDb, turned[i]));
        // The centre is a single text of the form x:y, split here so that both halves can be
        // compared as numbers.
        const std::string centre = Attr(attr, "GradientGradCenter");
        const size_t colon = centre.find(':');
        ASSERT_NE(colon, std::string::npos);
        EXPECT_NEAR(std::stod(centre.substr(0, colon)), (bounds.Left() + bounds.Right()) / 2, 1e-9);
        EXPECT_NEAR(std::stod(centre.substr(colon + 1)), (bounds.Top() + bounds.Bottom()) / 2, 1e-9);
    }

    const DOMElement* roundAttr = Child(round, "GRAPHICSATTR");
    // The radius is the one set above and not a value derived from the 60 by 40 bounds.
    EXPECT_EQ(Attr(roundAttr, "GradientRadius"), "25");
    EXPECT_EQ(Attr(roundAttr, "FillColourGradient"), "2:0:50:100:#0000FF:100:50:100:#FF0000");
    // Angle, length, centre on the spread, hilite angle and length,
    // opacity (of the wrong kind: 0), type, the stops.
    const PMPoint centre = CTwDLXMLGenerator::GetSpreadMatrix(UIDRef(fDb, round)).Transform(PMPoint(0, 0));
    // The coordinates are formatted with TwRealText so that both sides agree on the digits. Behind
    // the type 2 come the two stops, each with its four numbers unchanged.
    EXPECT_EQ(W(Attr(roundAttr, "GradientFeatherEffect")),
              L"45:30:" + TwRealText(centre.X()) + L":" + TwRealText(centre.Y()) +
                  L":0:0:0:2:0:50:100:100:100:25:0:80");
}

TEST_F(CorvelDrawingTest, ColourTextsOfSwatchesColoursAndGradients)
{
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    // 128 of 255 is hex 80, so the colour has to come back as FF0080 without being off by one from
    // rounding.
    const UID pink = HostLayout::NewColorSwatch(fDb, PMString("Pink"), 1, 0, 128.0 / 255);
    const UID gradient = HostLayout::NewGradientSwatch(
        fDb, PMString("Ramp"), GradientSettings{1, {{pink, 0, 50, 100}, {pink, 100, 50, 100}}});
    InterfacePtr<ISwatchList> swatches(Root(fDb), IID_ISWATCHLIST);
    // The old content shows that the text is cleared when the swatch is not a gradient.
    std::wstring text = L"stale";
    EXPECT_EQ(generator.GetColourText(fDb, pink, &text), L"#FF0080");
    EXPECT_EQ(text, L"");
    EXPECT_EQ(generator.GetColourText(fDb, swatches->GetNoneSwatchUID(), &text), L"None");
    EXPECT_EQ(text, L"");
    // A gradient has no single colour, so the result is None and the description goes into the
    // text. The None swatch gives the same result with an empty text, so a caller needs both to
    // tell them apart.
    EXPECT_EQ(generator.GetColourText(fDb, gradient, &text), L"None");
    EXPECT_EQ(text, L"1:0:50:100:#FF0080:100:50:100:#FF0080");
    EXPECT_EQ(generator.GetColourText(fDb, Page(fDb), &text), L"#FFFFFF") << "neither a swatch nor a colour";
    EXPECT_EQ(text, L"");
    // An invalid UID falls back to white as well, so white alone does not prove that a colour was
    // found.
    EXPECT_EQ(generator.GetColourText(fDb, kInvalidUID, &text), L"#FFFFFF");
}

TEST_F(CorvelDrawingTest, AnAnchoredFrameTellsItsAnchoring)
{
    const UID textFrame = HostLayout::NewTextFrame(fDb, Layer(), PMRect(0, 0, 200, 100), 1, L"abc");
    const UID story = HostLayout::GetStoryOfFrame(fDb, textFrame);
    // The anchored frame goes in first and the inline one then lands before it, which can move the
    // anchored one's place in the text.
    const UID anchored = HostLayout::NewInlineFrame(fDb, story, 2, PMRect(0, 0, 20, 20), true);
    const UID inlined = HostLayout::NewInlineFrame(fDb, story, 1, PMRect(0, 0, 20, 20), false);
    InterfacePtr<IHierarchy> node(fDb, anchored, IID_IHIERARCHY);
    // The anchor settings, the offset and the text index belong to the inline object, the frame's
    // parent in the hierarchy, and not to the frame itself.
    const UID inlineObject = node->GetParentUID();
    // 3 comes back as yabove, true as spine 1, the numbers 1 to 6 as the types, object and page
    // points, and the last two as pin 0 and lock 1.
    SetSettings<IAnchorSettings>(inlineObject, AnchorSettings{3, true, 1, 2, 3, 4, 5, 6, false, true});
    InterfacePtr<IAnchoredObjectData> placing(fDb, inlineObject, IID_IANCHOREDOBJECTDATA);
    fDb->BeginTransaction();
    placing->SetOffset(PMPoint(7, 8));
    fDb->EndTransaction();
    InterfacePtr<IOwnedItem> owned(fDb, inlineObject, IID_IOWNEDITEM);
    // The index is read after both insertions and not written as a number, since the second
    // insertion may have changed it.
    const int32_t index = owned->GetTextIndex();
    Export();

    const DOMElement* element = Child(anchored, "INLINE");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(AttributeNames(element), Sorted({"position", "xoffset", "yoffset", "yabove", "spine", "typehor",
                                               "typever", "objhor", "objver", "pthor", "ptver", "pin", "lock",
                                               "owner", "textindex"}));
    const std::pair<const char*, std::string> values[] = {
        {"position", "2"}, {"xoffset", "7"}, {"yoffset", "8"}, {"yabove", "3"},  {"spine", "1"},
        {"typehor", "1"},  {"typever", "2"}, {"objhor", "3"},  {"objver", "4"},  {"pthor", "5"},
        {"ptver", "6"},    {"pin", "0"},     {"lock", "1"},    {"owner", Id(TextBox(textFrame))},
        {"textindex", std::to_string(index)},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(Attr(element, name), value) << name;
    EXPECT_EQ(Child(inlined, "INLINE"), nullptr) << "an object in line is not anchored";
    // INLINE comes last among a box's own children.
    const DOMElement* box = Box(anchored);
    // The order of the children is part of what is checked, so the last name is looked at and not
    // just its presence.
    const auto names = ChildNames(box);
    EXPECT_EQ(names.back(), "INLINE");
}

TEST_F(CorvelDrawingTest, InsertionPointsAreMarkedInStoriesAndRanges)
{
    std::string error;
    ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    RegisterFakeTagUtils(*fSession);
    // The characters have the indexes 0 to 4, with U+FEFF at 1 and 3. Only the one at 1 gets an
    // insertion point below.
    const UID frame = HostLayout::NewTextFrame(fDb, Layer(), PMRect(0, 0, 200, 100), 1, L"a\uFEFFb\uFEFFc");
    const UID story = HostLayout::GetStoryOfFrame(fDb, frame);
    FakePutInsPoint(UIDRef(fDb, story), 1, 42);
    Export();
    const DOMElement* element = nullptr;
    // The document can export several stories, so the right one is picked by its id.
    for (const DOMElement* each : Children(Children(fRoot, "CONTENT").at(0), "STORY")) {
        if (Attr(each, "id") == Id(story))
            element = each;
    }
    ASSERT_NE(element, nullptr);
    Strings nodes = Nodes(element);
    // Formatting nodes and the TEXTIN instructions would stand between the pieces; what remains is
    // the text and the marks in their order.
    std::erase_if(nodes, [](const std::string& n) { return IsFormatting(n) || n.rfind("?TEXTIN", 0) == 0; });
    // The second U+FEFF carries no insertion point: nothing is written.
    EXPECT_EQ(nodes, (Strings{"a", "?ArdoINSPOINT 1:42", "bc"}));

    // Line by line, the character is unknown first.
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    DOMElement* range = generator.GetDocument()->createElement(TwUCSConv("TEXT").GetText());
    // The range covers the three characters at 0 to 2, that is a, the marked U+FEFF and b; the
    // second U+FEFF lies outside it.
    generator.WriteTextRange(UIDRef(fDb, story), 0, 3, range, 0, 0);
    Strings rangeNodes = Nodes(range);
    std::erase_if(rangeNodes, [](const std::string& n) { return IsFormatting(n) || n.rfind("?TEXTIN", 0) == 0; });
    // Unlike in the whole story, the special character leaves an UNKNOWNCHAR node, followed by its
    // insertion point.
    EXPECT_EQ(rangeNodes, (Strings{"a", "?UNKNOWNCHAR", "?ArdoINSPOINT 1:42", "b"}));
}
