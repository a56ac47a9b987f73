// Autotag region shapes and the autotag layer of a spread: the region's
// record, its drawing, handles and resizing, the layer's selection,
// deletion and hit test, and master regions brought onto pages.

#include "ArdoAutotagLayer.h"
#include "LayerRecordBytes.h"
#include "ArdoAutotagPage.h"
#include "ArdoAutotagRegionShape.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoPageAutotagData.h"
#include "IArdoSpreadAutotagData.h"
#include "ILayout.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "OxTestDocument.h"
#include "RecordingDrawContext.h"
#include "TwMemSerializer.h"
#include "TwModelIDs.h"
#include "TwNumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <typeinfo>

namespace {

using ShapeBox = std::array<double, 4>;

// Makes a region ready to be moved into a layer, which then owns it. The id stays 0 unless a test
// needs to recognise the shape later.
std::unique_ptr<ArdoAutotagRegionShape> Region(double x, double y, double width, double height, int32_t id = 0)
{
    auto region = std::make_unique<ArdoAutotagRegionShape>(x, y, width, height);
    region->SetShapeId(id);
    return region;
}

// Gathers the four out-values (x, y, width, height) into an array so that one comparison covers
// them all.
ShapeBox AutotagBoundsOf(const ArdoAutotagShape& shape)
{
    ShapeBox box{};
    shape.GetBounds(box[0], box[1], box[2], box[3]);
    return box;
}

TEST(AutotagRegion, ItsRecordPutsTheIdBeforeTheReservedValuesAndTheOwnerAndReadsBack)
{
    ArdoAutotagRegionShape region(1.5, 2.5, 30, 40);
    region.SetShapeId(77);
    region.SetOwnerSpread(300);
    region.SetColour(0.25, 0.5, 0.75, 1.0);
    region.SetColumns(true);
    region.SetCellCount(3);
    region.SetOrderNumber(4);
    // Selected on purpose: the flag must be missing from the record yet present in the clone.
    region.SetSelected(true);
    // Spelled out field by field so that a change of order or width in the stored format fails
    // here. The columns flag is one byte directly between the last double and the cell count, with
    // no padding.
    const std::string expected = Raw<int32_t>(1) + Raw<int32_t>(1) + Raw<int32_t>(77) + Raw<int32_t>(0) +
        Raw<int32_t>(300) + Raw<int32_t>(0) + Raw(1.5) + Raw(2.5) + Raw(30.0) + Raw(40.0) + Raw(0.25) + Raw(0.5) +
        Raw(0.75) + Raw(1.0) + std::string(1, '\1') + Raw<int32_t>(3) + Raw<int32_t>(4);
    EXPECT_EQ(Written(region), expected);

    std::string bytes = expected;
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    // Starts with an empty rectangle and the initial settings, so equal bytes afterwards can come
    // from nothing but Read.
    ArdoAutotagRegionShape read(0, 0, 0, 0);
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(Written(read), expected);
    EXPECT_FALSE(read.IsSelected()) << "the selection is never stored";

    // A copy keeps every field, the id and the selection included.
    const std::unique_ptr<ArdoAutotagShape> copy = region.Clone();
    EXPECT_EQ(Written(*copy), expected);
    EXPECT_TRUE(copy->IsSelected());

    // A record cut anywhere fails.
    std::string cut = expected.substr(0, expected.size() - 1);
    // Just the last byte is missing, so every field before the order number is whole and Read
    // still has to report failure.
    TwMemSerializer shortIn(cut.data(), cut.size(), false);
    EXPECT_FALSE(ArdoAutotagRegionShape(0, 0, 0, 0).Read(shortIn));
}

TEST(AutotagRegion, ANewRegionIsOneTenthGreenWithOneCell)
{
    ArdoAutotagRegionShape region(0, 0, 10, 10);
    EXPECT_EQ(region.GetKind(), ArdoAutotagShape::kRegion);
    EXPECT_EQ((ShapeBox{region.GetRed(), region.GetGreen(), region.GetBlue(), region.GetOpacity()}), (ShapeBox{0, 1, 0, 0.1}));
    EXPECT_FALSE(region.GetColumns());
    EXPECT_EQ(region.GetCellCount(), 1);
    EXPECT_EQ(region.GetOrderNumber(), 1);
}

TEST(AutotagRegion, DrawsItsFillDividersAndOrderNumber)
{
    const struct {
        bool columns;
        int32_t cells;
        std::vector<ShapeBox> dividers;
    } cases[] = {
        {true, 1, {}},
        {true, 3, {{20, 20, 0, 60}, {60, 20, 0, 60}}},
        {false, 2, {{-20, 50, 120, 0}}},
    };
    for (const auto& item : cases) {
        // The rectangle runs from x = 100 - 120 = -20 to 100 and from y = 80 - 60 = 20 to 80.
        // Three columns are 120 / 3 = 40 wide, giving dividers at 20 and 60; two rows are 30 high,
        // giving one at 50.
        ArdoAutotagRegionShape region(100, 80, -120, -60);  // drawn leftwards and upwards
        region.SetColumns(item.columns);
        region.SetCellCount(item.cells);
        region.SetOrderNumber(12);
        RecordingDrawContext context;
        region.Draw(context);
        // The normalised rectangle: (-20, 20), 120 × 60.
        std::vector<ShapeBox> expected{{-20, 20, 120, 60}};
        expected.insert(expected.end(), item.dividers.begin(), item.dividers.end());
        // Dividers are recorded as fills with zero width or height. The comparison is ordered, so
        // the region's own fill must come first, or it would be painted over them.
        EXPECT_EQ(context.Drawn().filled, expected) << item.cells;
        ASSERT_EQ(context.Drawn().texts.size(), 1u);
        EXPECT_EQ(context.Drawn().texts[0].text, L"12");
        // The number sits 20 right of and 20 below the normalised top-left corner, whatever the
        // division, and not at the raw corner (100, 80).
        EXPECT_EQ(context.Drawn().texts[0].x, 0);
        EXPECT_EQ(context.Drawn().texts[0].y, 40);
    }
}

TEST(AutotagRegion, TheSelectionIsAnOutlineWithEightHandles)
{
    ArdoAutotagRegionShape region(10, 20, 100, 50);
    RecordingDrawContext context;
    region.DrawSelection(context);
    // Drawing order: the four corners, then the middles of the top, right, bottom and left edges.
    // This is not the numbering HitTest uses for the handles, and the comparisons below depend on
    // it.
    const std::vector<ShapeBox> centres = {{10, 20}, {110, 20}, {10, 70}, {110, 70},
                                      {60, 20}, {110, 45}, {60, 70}, {10, 45}};
    std::vector<ShapeBox> handles;
    // Outlines are recorded as left, top, right, bottom, while fills are x, y, width, height;
    // hence 110 and 70 here for a region 100 wide and 50 high.
    std::vector<ShapeBox> outlines{{10, 20, 110, 70}};
    for (const ShapeBox& c : centres) {
        handles.push_back({c[0] - 3, c[1] - 3, 6, 6});
        outlines.push_back({c[0] - 3, c[1] - 3, c[0] + 3, c[1] + 3});
    }
    EXPECT_EQ(context.Drawn().filled, handles);
    EXPECT_EQ(context.Drawn().outlines, outlines);
}

TEST(AutotagRegion, HandlesAreHitWithinSixOnEachSideEdgesIncluded)
{
    // Handles are numbered row by row: 1 to 3 along the top, 4 left, 5 right, 6 to 8 along the
    // bottom; 9 is the body and 0 a miss. A handle wins over the body, as (60, 26) lies in both.
    // The hit area reaches 6 from the centre, twice as far as the drawn square.
    const struct {
        double x, y;
        int32_t handle;
    } cases[] = {
        {16, 20, 1},     // exactly 6 right of the top-left corner
        {4, 14, 1},      // 6 up and left
        {16.01, 20, 9},  // just beyond it: the body
        {60, 26, 2},     {110, 20, 3},  {10, 45, 4}, {116, 45, 5}, {10, 70, 6}, {60, 76, 7},
        {104, 64, 8},    {60, 45, 9},   {30, 20, 9},  {200, 45, 0}, {60, 77, 0},
    };
    ArdoAutotagRegionShape region(10, 20, 100, 50);
    for (const auto& item : cases) {
        // Starts at a value HitTest does not return, so a miss has to write the 0 itself.
        int32_t handle = -1;
        const bool hit = region.HitTest(item.x, item.y, handle);
        EXPECT_EQ(handle, item.handle) << item.x << "," << item.y;
        EXPECT_EQ(hit, item.handle != 0);
    }
}

TEST(AutotagRegion, ARegionDrawnLeftwardsIsHitOnItsRawRectangleUntilNormalised)
{
    // The raw x is the right end, 110, and the left end is 110 - 100 = 10. GetBounds reports the
    // normalised rectangle, while HitTest works on the raw values.
    ArdoAutotagRegionShape region(110, 20, -100, 50);
    EXPECT_EQ(AutotagBoundsOf(region), (ShapeBox{10, 20, 100, 50}));
    int32_t handle = -1;
    EXPECT_FALSE(region.HitTest(60, 45, handle)) << "the body of a negative width holds no point";
    EXPECT_TRUE(region.HitTest(110, 20, handle));
    EXPECT_EQ(handle, 1) << "the raw top-left corner is the right end";

    region.Normalise();
    EXPECT_EQ((ShapeBox{region.GetX(), region.GetY(), region.GetWidth(), region.GetHeight()}), (ShapeBox{10, 20, 100, 50}));
    EXPECT_TRUE(region.HitTest(60, 45, handle));
    EXPECT_EQ(handle, 9);
    double x = 0, y = 0, w = 0, h = 0;
    // The stroke reaches 3 beyond each side, the part of the 6-wide handle squares that lies
    // outside: 10 - 3 = 7 and 100 + 6 = 106.
    region.GetStrokeBounds(x, y, w, h);
    EXPECT_EQ((ShapeBox{x, y, w, h}), (ShapeBox{7, 17, 106, 56}));
}

TEST(AutotagRegion, ResizingStartsFromWhereTheDragBeganForEachHandle)
{
    // The state at the start of the drag. Resize computes from it and from the whole drag so far,
    // so repeated calls during one drag do not add up.
    TwAnnotPlaceData placement;
    placement.x = 10;
    placement.y = 20;
    placement.bounds = {10, 20, 100, 50};
    // A field the handle does not move keeps the region's initial 0, which shows what each handle
    // writes. Handle 1 moves the corner to (15, 16) and takes the same amounts off the size: 100 -
    // 5 = 95 and 50 + 4 = 54. Handle 5 changes the width alone, to 105. Body and miss write
    // nothing.
    const struct {
        int32_t handle;
        ShapeBox result;  // x, y, width, height after a drag of (5, -4)
    } cases[] = {
        {1, {15, 16, 95, 54}}, {2, {0, 16, 0, 54}}, {3, {0, 16, 105, 54}}, {4, {15, 0, 95, 0}},
        {5, {0, 0, 105, 0}},   {6, {15, 0, 95, 46}}, {7, {0, 0, 0, 46}},    {8, {0, 0, 105, 46}},
        {9, {0, 0, 0, 0}},     {0, {0, 0, 0, 0}},
    };
    for (const auto& item : cases) {
        ArdoAutotagRegionShape region(0, 0, 0, 0);  // the current values play no part
        region.Resize(5, -4, item.handle, placement);
        EXPECT_EQ((ShapeBox{region.GetX(), region.GetY(), region.GetWidth(), region.GetHeight()}), item.result)
            << item.handle;
    }
    ArdoAutotagRegionShape region(10, 20, 100, 50);
    // Dragging the right edge past the left one gives 100 - 150 = -50. Resize keeps the sign, and
    // Normalise turns it into a positive width later.
    region.Resize(-150, 0, 5, placement);
    EXPECT_EQ(region.GetWidth(), -50) << "until normalised";
}

TEST(AutotagLayer, SelectionDeletionAndTheHitTestFromTheTop)
{
    ArdoAutotagLayer layer;
    layer.AddShape(Region(0, 0, 100, 100, 1));
    layer.AddShape(Region(50, 50, 100, 100, 2));
    layer.AddShape(Region(300, 300, 10, 10, 3));
    std::vector<ArdoAutotagShape*> shapes;
    layer.CollectShapes(shapes);

    int32_t handle = -1;
    // The point lies in the first region (0 to 100) and in the second (50 to 150), far from the
    // handles of both.
    EXPECT_EQ(layer.HitTest(75, 75, handle), shapes[1]) << "the last added lies on top";
    EXPECT_EQ(handle, 9);
    // Outside the rectangle but exactly 6 from its corner, so the handle is still hit.
    EXPECT_EQ(layer.HitTest(-6, -6, handle), shapes[0]);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(layer.HitTest(200, 10, handle), nullptr);
    EXPECT_EQ(handle, 0);

    layer.SelectShape(shapes[0]);
    layer.SelectShape(shapes[2]);
    // Selecting a shape again must not list it twice.
    layer.SelectShape(shapes[0]);
    std::vector<ArdoAutotagShape*> selected;
    layer.GetSelection(selected);
    EXPECT_EQ(selected, (std::vector<ArdoAutotagShape*>{shapes[0], shapes[2]}));
    layer.DeselectAll();
    // Still holds the two pointers from before; cleared so that the check below depends on what
    // GetSelection adds.
    selected.clear();
    layer.GetSelection(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(shapes[0]->IsSelected());

    layer.SelectShape(shapes[0]);
    layer.SelectShape(shapes[2]);
    const std::string before = Written(layer);
    layer.DeleteSelected();
    std::vector<ArdoAutotagShape*> left;
    layer.CollectShapes(left);
    EXPECT_EQ(left, (std::vector<ArdoAutotagShape*>{shapes[1]}));
    EXPECT_EQ(layer.GetDeletedCount(), 2u);
    // Reading through the old pointer is valid because the layer keeps deleted shapes, now
    // deselected, in a list of their own.
    EXPECT_FALSE(shapes[0]->IsSelected()) << "kept, not freed";
    // The deleted shapes are written after the kept ones: same size, one
    // shape moved from the first list to the second.
    const std::string after = Written(layer);
    EXPECT_EQ(after.size(), before.size());
    std::string bytes = after;
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    ArdoAutotagLayer read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.GetDeletedCount(), 2u);

    // Ownership passes to the caller, so shapes[1] still points to a live object in the second
    // call, which returns null because the layer no longer has it.
    std::unique_ptr<ArdoAutotagShape> removed = layer.RemoveShape(shapes[1]);
    EXPECT_EQ(removed.get(), shapes[1]);
    EXPECT_EQ(layer.RemoveShape(shapes[1]), nullptr);
}

TEST(AutotagLayer, OnlyRegionsMoreThanHalfInsideTheRectangleAreCollected)
{
    // Against the rectangle 0 to 100: at x = -5 exactly half the region is inside, which is not
    // enough; at -4.9 it is 51 of 100 units of area; at (95, 95) it is 5 × 5 = 25 of 100.
    const struct {
        ShapeBox region;
        bool collected;
    } cases[] = {
        {{0, 0, 10, 10}, true}, {{-5, 0, 10, 10}, false}, {{-4.9, 0, 10, 10}, true}, {{95, 95, 10, 10}, false},
    };
    for (const auto& item : cases) {
        ArdoAutotagLayer layer;
        layer.AddShape(Region(item.region[0], item.region[1], item.region[2], item.region[3]));
        std::vector<ArdoAutotagShape*> collected;
        layer.CollectShapesInRect(0, 0, 100, 100, collected);
        EXPECT_EQ(collected.size() == 1, item.collected) << item.region[0] << "," << item.region[1];
    }
}

TEST(AutotagLayer, AnOverriddenMasterRegionIsCopiedOnceAndOnlyTheOtherPageStillShowsIt)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    const UIDRef second = doc.AddPage();
    const UIDRef master(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    InterfacePtr<ISpread> masterSpread(master, IID_ISPREAD);
    double ml = 0, mt = 0, mw = 0, mh = 0;
    OxPage(UIDRef(db, masterSpread->GetNthPageUID(0))).GetBounds(ml, mt, mw, mh);
    InterfacePtr<IArdoSpreadAutotagData> masterData(master, IID_IARDOSPREADAUTOTAGDATA);
    // Placed relative to the master page's own corner, so the test does not depend on where that
    // page lies.
    masterData->GetLayer()->AddShape(Region(ml + 10, mt + 20, 30, 40, 5));
    db->BeginTransaction();
    // Both pages get the same master, so the override made below is the one thing that sets them
    // apart.
    for (const UIDRef& page : {doc.page, second}) {
        InterfacePtr<IMasterPage> pageMaster(page, IID_IMASTERPAGE);
        pageMaster->SetMaster(master.GetUID(), 0);
    }
    db->EndTransaction();

    // The first page takes its copy.
    InterfacePtr<IArdoPageAutotagData> pageData(doc.page, IID_IARDOPAGEAUTOTAGDATA);
    std::vector<ArdoAutotagShape*> masters;
    masterData->GetLayer()->CollectShapes(masters);
    // The copy moves by (7, -3), from (10, 20) to (17, 17) within the master page, and takes 900
    // as its owner spread. It keeps id 5, by which the page knows that this master shape is
    // overridden.
    std::unique_ptr<ArdoAutotagShape> copy =
        ArdoAutotagLayer::OverrideMasterShape(*pageData->GetPage(), *masters[0], 7, -3, 900);
    EXPECT_EQ((ShapeBox{copy->GetX(), copy->GetY(), copy->GetShapeId(), double(copy->GetOwnerSpread())}),
              (ShapeBox{ml + 17, mt + 17, 5, 900}));
    EXPECT_EQ(ArdoAutotagPage(doc.page).GetIds(), std::set<int32_t>{5}) << "the page saves the master shape's id";

    double sl = 0, st = 0, sw = 0, sh = 0;
    OxPage(second).GetBounds(sl, st, sw, sh);
    InterfacePtr<IArdoSpreadAutotagData> spread(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
    // These shapes are built for display and owned by the caller; they are not entries of the
    // spread's layer.
    std::vector<std::unique_ptr<ArdoAutotagShape>> shown;
    spread->GetLayer()->CollectMasterShapes(shown);
    ASSERT_EQ(shown.size(), 1u) << "only on the page that did not override it";
    // The region keeps its offset of (10, 20) from the page corner, now measured from the second
    // page instead of the master page.
    EXPECT_EQ((ShapeBox{shown[0]->GetX(), shown[0]->GetY(), double(shown[0]->GetShapeId()), 0}),
              (ShapeBox{sl + 10, st + 20, 5, 0}));
}

TEST(NumberText, UnsignedNumbersAreWrittenWithoutSeparators)
{
    EXPECT_EQ(TwUIntToWString(0, "C"), L"0");
    EXPECT_EQ(TwUIntToWString(1234567, "C"), L"1234567");
    // The largest 32-bit value lies above the signed maximum of 2147483647, so a conversion
    // through a signed integer would come out negative.
    EXPECT_EQ(TwUIntToWString(UINT32_MAX, "C"), L"4294967295");
    // An unknown locale name must reach the caller as the std::runtime_error that std::locale
    // throws, and not fall back to some default.
    EXPECT_THROW(TwUIntToWString(1, "no-such-locale"), std::runtime_error);
}

}  // namespace
