// The annotation shapes on their own: their records byte for byte, the
// stroke's curve and bounds, a note's hit testing, resizing, normalising and
// line layout, and the layer's selection, deletion and hit testing.

#include "RecordingDrawContext.h"
#include "LayerRecordBytes.h"
#include "TwAnnotBezier.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwMemSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Builds annotation shapes and layers in memory, puts them through one operation and compares the
// outcome with values worked out by hand. Records make a round trip: Written turns a shape or
// layer into bytes, ReadBack makes a new shape of them, and writing that one again must give the
// same bytes. Put assembles a record field by field, in the machine's own byte order, where an
// older header is wanted. Drawing goes to a RecordingDrawContext, whose counts and texts are
// checked in place of a picture. The layer takes ownership of its shapes, so the tests keep raw
// pointers to recognise them by.
template <class T>
void Put(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Takes the bytes by value because the serializer wants a writable buffer. That copy is gone on
// return, while the shape lives on with the caller.
std::unique_ptr<TwAnnotShape> ReadBack(std::string bytes)
{
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    return ReadShape(in);
}

struct Box {
    double x, y, w, h;
};

Box BoundsOf(TwAnnotShape& shape)
{
    Box b{};
    shape.GetBounds(b.x, b.y, b.w, b.h);
    return b;
}

// The total of 144 bytes is 108 before the point count, 4 for the count and two points of 16. It
// holds for an empty author name and password, whose text would otherwise lengthen the part before
// the count.
TEST(AnnotShapes, AStrokeRecordIsExactAndReadsBack)
{
    TwAnnotBezier stroke(10, 20);
    stroke.AddPoint(30, 40);
    const std::string bytes = Written(stroke);
    ASSERT_EQ(bytes.size(), 144u);
    // The length is passed explicitly because the literal holds zero bytes, at the first of which
    // a plain C string would end. Kind and header version are both 2 here.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x02\0\0\0", 8));
    // The point count and the last point's y close the record.
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 108, 4);
    EXPECT_EQ(count, 2u);
    double lastY = 0;
    // The points start at 112, after the count. The second one starts at 112 + 16 = 128, and its y
    // lies 8 bytes further, at 136.
    std::memcpy(&lastY, bytes.data() + 136, 8);
    EXPECT_EQ(lastY, 40);

    std::unique_ptr<TwAnnotShape> again = ReadBack(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetKind(), TwAnnotShape::kStroke);
    // Comparing the rewritten bytes covers the fields that have no check of their own, such as the
    // times and the line width.
    EXPECT_EQ(Written(*again), bytes);
}

TEST(AnnotShapes, ANoteRecordReadsBackWithEveryField)
{
    // The negative height is deliberate: a note dragged upwards must be stored as it is, not
    // normalised by writing or reading.
    TwAnnotTextShape note(5, 6, 70, -80);
    note.SetText(L"Check the headline");
    note.SetAuthor(7, L"Ana", L"pw");
    note.SetSpreadUID(3);
    note.SetBackgroundColour(1, 0.5, 0, 1);
    note.SetTextColour(0, 0, 1, 0.5);
    note.SetFontSize(14);
    note.SetLineWidth(2);
    const std::string bytes = Written(note);
    std::unique_ptr<TwAnnotShape> again = ReadBack(bytes);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetKind(), TwAnnotShape::kTextNote);
    auto& read = static_cast<TwAnnotTextShape&>(*again);
    EXPECT_EQ(read.GetText(), L"Check the headline");
    EXPECT_EQ(read.GetHeight(), -80);
    EXPECT_EQ(read.GetAuthorName(), L"Ana");
    EXPECT_EQ(read.GetLocalPassword(), L"pw");
    // The line layout is not part of what is read back, so a note fresh from a record has to lay
    // out its text before its lines can be used.
    EXPECT_TRUE(read.IsLayoutDirty());
    EXPECT_EQ(Written(read), bytes);
}

// Written produces header version 2, so the older form is put together by hand. Its two times take
// 4 bytes each instead of 8, which makes everything behind them lie 8 bytes earlier. A reader that
// took the wrong width would misplace the line width, 3, checked below.
TEST(AnnotShapes, HeaderVersionOneHasFourByteTimesAndOtherKindsYieldNoShape)
{
    std::string record;
    Put<int32_t>(record, 2);
    Put<uint32_t>(record, 1);  // header version 1
    // The 9 in the middle is the spread UID; its neighbours are zero, so a reader that is off by
    // one field shows up.
    for (uint32_t field : {0u, 9u, 0u})
        Put(record, field);
    Put<int32_t>(record, 4);              // author id
    Put<int32_t>(record, 0);              // empty name
    Put<uint32_t>(record, 1700000000u);   // created
    Put<uint32_t>(record, 1700000100u);   // modified
    for (double d : {1.0, 2.0, 0.0, 0.0, 0.0, 1.0, 3.0})
        Put(record, d);
    Put<int32_t>(record, 0);  // empty password
    Put<uint32_t>(record, 1);
    Put<uint32_t>(record, 1);
    Put(record, 1.0);
    Put(record, 2.0);
    std::unique_ptr<TwAnnotShape> shape = ReadBack(record);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetCreated(), 1700000000);
    EXPECT_EQ(shape->GetModified(), 1700000100);
    EXPECT_EQ(shape->GetLineWidth(), 3);
    EXPECT_EQ(shape->GetSpreadUID(), 9u);

    std::string kind3;
    Put<int32_t>(kind3, 3);
    // Only the leading kind is exchanged and the rest stays a valid record, so the kind alone is
    // the reason that no shape comes back.
    kind3 += record.substr(4);
    EXPECT_FALSE(ReadBack(kind3));
}

// The expected controls lie on a line through the middle point, parallel to the chord from first
// to last point, half of each leg's projection away. For (0,0), (10,10), (20,10) the chord is
// (20,10) and the legs project to 0.6 and 0.4 of it, giving (10,10) - (6,3) = (4,7) and (10,10) +
// (4,2) = (14,12). With a chord of zero length both controls fall on the middle point. Fewer than
// three points have no controls and empty bounds.
TEST(AnnotShapes, TheStrokeCurveAndBoundsFollowItsPoints)
{
    const struct {
        const char* name;
        std::vector<TwAnnotPoint> points;
        std::vector<TwAnnotPoint> controls;
        Box bounds;
    } cases[] = {
        {"one point", {{5, 5}}, {}, {0, 0, 0, 0}},
        {"two points", {{5, 5}, {9, 9}}, {}, {0, 0, 0, 0}},
        {"a symmetric arc", {{0, 0}, {10, 10}, {20, 0}}, {{5, 10}, {15, 10}}, {0, 0, 20, 10}},
        {"a curve bulging past its points", {{0, 0}, {10, 10}, {20, 10}}, {{4, 7}, {14, 12}}, {0, 0, 20, 11}},
        {"back to where it began", {{0, 0}, {10, 0}, {0, 0}}, {{10, 0}, {10, 0}}, {0, 0, 10, 0}},
    };
    for (const auto& c : cases) {
        TwAnnotBezier stroke(c.points[0].x, c.points[0].y);
        for (size_t i = 1; i < c.points.size(); ++i)
            stroke.AddPoint(c.points[i].x, c.points[i].y);
        ASSERT_EQ(stroke.GetControlPoints().size(), c.controls.size()) << c.name;
        for (size_t i = 0; i < c.controls.size(); ++i) {
            EXPECT_NEAR(stroke.GetControlPoints()[i].x, c.controls[i].x, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(stroke.GetControlPoints()[i].y, c.controls[i].y, 1e-9) << c.name << " " << i;
        }
        // The bounds are those of the curve, not of its points or controls. From (10,10) over
        // control (14,12) to (20,10) the curve is highest halfway, at 2.5 + 6 + 2.5 = 11, which is
        // neither the points' 10 nor the control's 12.
        const Box b = BoundsOf(stroke);
        EXPECT_NEAR(b.x, c.bounds.x, 1e-9) << c.name;
        EXPECT_NEAR(b.y, c.bounds.y, 1e-9) << c.name;
        EXPECT_NEAR(b.w, c.bounds.w, 1e-9) << c.name;
        EXPECT_NEAR(b.h, c.bounds.h, 1e-9) << c.name;
    }
}

TEST(AnnotShapes, AStrokeIgnoresARepeatedPointAndIsHitInItsStrokeBounds)
{
    TwAnnotBezier stroke(0, 0);
    stroke.AddPoint(10, 10);
    stroke.AddPoint(10, 10);
    EXPECT_EQ(stroke.GetPoints().size(), 2u);
    // Starts at a value that is no part, so that a HitTest which left it unset would be noticed.
    int32_t part = -1;
    // Fewer than three points: all-zero bounds, hit only near the origin.
    EXPECT_TRUE(stroke.HitTest(3, -3, part));
    EXPECT_EQ(part, TwAnnotShape::kBody);
    EXPECT_FALSE(stroke.HitTest(10, 10, part));
    EXPECT_EQ(part, TwAnnotShape::kNothing);

    // The third point gives the stroke a curve: two quadratic pieces, one on either side of the
    // middle point, drawn as a single stroked path.
    stroke.AddPoint(20, 0);
    RecordingDrawContext context;
    stroke.Draw(context);
    EXPECT_EQ(context.Drawn().quads, 2);
    EXPECT_EQ(context.Drawn().strokes, 1);
    stroke.SetLineWidth(10);  // the stroke bounds grow by the line width
    // Half the line width goes to either side. The curve's bounds, 0 to 20 by 0 to 10, then reach
    // from -5 to 25 and from -5 to 15, so (-5, 15) is a corner that still counts and -5.5 is
    // outside.
    EXPECT_TRUE(stroke.HitTest(-5, 15, part));
    EXPECT_FALSE(stroke.HitTest(-5.5, 15, part));
    stroke.MoveTo(100, 100);
    // The stroke began at (0,0), so moving it to (100,100) shifts its points by that much and the
    // last one goes from (20,0) to (120,100).
    EXPECT_EQ(stroke.GetPoints().back(), (TwAnnotPoint{120, 100}));
    EXPECT_NEAR(BoundsOf(stroke).x, 100, 1e-9);
}

// Parts 1 to 8 are the handles, numbered row by row from the top left and skipping the centre; 9
// is the body and 0 a miss. A handle reaches 6 to either side, so (94,94) still hits the first and
// (93,150), 7 away from the left one, misses. The body has no such margin: (150,99) is one unit
// above it and hits nothing.
TEST(AnnotShapes, ANoteIsHitOnItsHandlesFirstThenItsBody)
{
    TwAnnotTextShape note(100, 100, 200, 100);
    const struct {
        double x, y;
        int32_t part;
    } cases[] = {
        {100, 100, 1}, {200, 100, 2}, {300, 100, 3}, {100, 150, 4}, {300, 150, 5}, {100, 200, 6},
        {200, 200, 7}, {300, 200, 8}, {150, 150, 9}, {94, 94, 1},   {306, 206, 8}, {93, 150, 0},
        {150, 99, 0}, {250, 130, 9},
    };
    for (const auto& c : cases) {
        int32_t part = -1;
        EXPECT_EQ(note.HitTest(c.x, c.y, part), c.part != 0) << c.x << "," << c.y;
        EXPECT_EQ(part, c.part) << c.x << "," << c.y;
    }
    // Handles closer than their squares: the lower part wins.
    TwAnnotTextShape tiny(0, 0, 4, 4);
    int32_t part = -1;
    // In a note of 4 by 4 the point (2,2) is within reach of every handle, so the result depends
    // on the order in which they are tried.
    EXPECT_TRUE(tiny.HitTest(2, 2, part));
    EXPECT_EQ(part, 1);
}

// The first two arguments act as the distance dragged. Handle 1 moves the top left corner: x 100 +
// 10, y 100 + 20, width 200 - 10, height 100 - 20, so the opposite corner stays put. Handle 5
// changes the width alone, to 200 + 10. Working from the start values keeps repeated calls during
// one drag from adding up.
TEST(AnnotShapes, ANoteResizesFromWhereTheDragBegan)
{
    const TwAnnotPlaceData start{{100, 100, 200, 100}, 100, 100};
    const struct {
        int32_t part;
        Box expected;  // x, y, width, height
    } cases[] = {
        {1, {110, 120, 190, 80}}, {2, {50, 120, 40, 80}},  {3, {50, 120, 210, 80}}, {4, {110, 50, 190, 30}},
        {5, {50, 50, 210, 30}},   {6, {110, 50, 190, 120}}, {7, {50, 50, 40, 120}},  {8, {50, 50, 210, 120}},
    };
    for (const auto& c : cases) {
        // The current values differ from the start: only the handle's own
        // fields change, always from the start.
        TwAnnotTextShape note(50, 50, 40, 30);
        note.Resize(10, 20, c.part, start);
        EXPECT_EQ(note.GetX(), c.expected.x) << c.part;
        EXPECT_EQ(note.GetY(), c.expected.y) << c.part;
        EXPECT_EQ(note.GetWidth(), c.expected.w) << c.part;
        EXPECT_EQ(note.GetHeight(), c.expected.h) << c.part;
    }
}

TEST(AnnotShapes, ANoteDraggedUpAndLeftReportsAndNormalisesToItsTopLeftCorner)
{
    // With negative sizes x and y name the bottom right corner: 300 - 200 and 200 - 100 give the
    // top left one. GetBounds already answers this way while the note itself is unchanged;
    // Normalise then stores it.
    TwAnnotTextShape note(300, 200, -200, -100);
    const Box before = BoundsOf(note);
    EXPECT_EQ(before.x, 100);
    EXPECT_EQ(before.y, 100);
    EXPECT_EQ(before.w, 200);
    EXPECT_EQ(before.h, 100);
    note.Normalise();
    EXPECT_EQ(note.GetX(), 100);
    EXPECT_EQ(note.GetY(), 100);
    EXPECT_EQ(note.GetWidth(), 200);
    EXPECT_EQ(note.GetHeight(), 100);
    EXPECT_TRUE(note.IsLayoutDirty());
}

TEST(AnnotShapes, ANoteLaysOutParagraphsAndDrawsOnlyLinesWithText)
{
    TwAnnotTextShape note(10, 20, 200, 200);
    note.SetText(L"a\n\nb");
    RecordingDrawContext context;
    // Drawing also lays out the text, so the lines can be inspected only after this call.
    note.Draw(context);
    ASSERT_EQ(note.GetLines().size(), 3u);
    EXPECT_EQ(note.GetLines()[1].length, 0u);
    ASSERT_EQ(context.Drawn().texts.size(), 2u);
    EXPECT_EQ(context.Drawn().texts[0].text, L"a");
    EXPECT_EQ(context.Drawn().texts[1].text, L"b");
    // Inset 5 (line width 0); each line 10 high, the empty one takes none.
    EXPECT_EQ(context.Drawn().texts[0].y, 20 + 5 + 10);
    EXPECT_EQ(context.Drawn().texts[1].y, 20 + 5 + 20);
    EXPECT_EQ(context.Drawn().texts[0].x, 15);
    EXPECT_FALSE(note.IsLayoutDirty());
}

// The available width is the note's less 5 on each side, and a character takes 6. "one two three "
// with its space is 14 units, or 84, and fits into 90, so the break comes before "four". In the
// note of width 50 the first word needs 60 of 40, and nothing after it is drawn either.
TEST(AnnotShapes, ANoteBreaksAtSpacesAndShowsNothingWhenItsFirstWordIsTooWide)
{
    const struct {
        const char* name;
        double width;
        std::wstring text;
        std::vector<std::wstring> lines;
    } cases[] = {
        // 100 - 10 = 90 available: 15 units (90) never fit, 14 do.
        {"words wrap", 100, L"one two three four five", {L"one two three", L"four five"}},
        {"a first word wider than the note", 50, L"abcdefghij klm", {}},
        {"a note narrower than its margin", 10, L"a", {}},
    };
    for (const auto& c : cases) {
        TwAnnotTextShape note(0, 0, c.width, 200);
        note.SetText(c.text);
        RecordingDrawContext context;
        note.Draw(context);
        std::vector<std::wstring> drawn;
        for (const DrawnText& t : context.Drawn().texts)
            drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.lines) << c.name;
        EXPECT_EQ(context.Drawn().fills, 1) << c.name << ": the background is drawn all the same";
        EXPECT_EQ(context.Drawn().rects, 1) << c.name;
    }
}

TEST(AnnotLayer, SelectionDeletionAndHitTesting)
{
    TwAnnotLayer layer;
    auto lower = std::make_unique<TwAnnotTextShape>(0, 0, 100, 100);
    auto upper = std::make_unique<TwAnnotTextShape>(50, 50, 100, 100);
    TwAnnotShape* first = lower.get();
    TwAnnotShape* second = upper.get();
    layer.AddShape(std::move(lower));
    layer.AddShape(std::move(upper));
    EXPECT_EQ(first->GetLayer(), &layer);

    int32_t part = -1;
    // The notes overlap from 50 to 100 in both directions, so (75,75) lies in both and (20,20) in
    // the lower one alone.
    EXPECT_EQ(layer.HitTest(75, 75, part), second) << "the shape added last lies on top";
    EXPECT_EQ(layer.HitTest(20, 20, part), first);
    EXPECT_EQ(layer.HitTest(500, 500, part), nullptr);

    layer.SelectShape(second);
    // Selecting a shape twice must not enter it twice.
    layer.SelectShape(second);
    EXPECT_EQ(layer.GetSelection().size(), 1u);
    const std::string before = Written(layer);
    // Deleting moves the shape to the removed ones without destroying it, which is why second may
    // still be used below.
    layer.DeleteSelected();
    std::vector<TwAnnotShape*> shapes, removed;
    layer.CollectShapes(shapes);
    layer.CollectRemovedShapes(removed);
    EXPECT_EQ(shapes, std::vector<TwAnnotShape*>{first});
    EXPECT_EQ(removed, std::vector<TwAnnotShape*>{second});
    EXPECT_FALSE(second->IsSelected());
    EXPECT_TRUE(layer.GetSelection().empty());
    // Still stored, as a removed shape, and read back as one.
    const std::string after = Written(layer);
    EXPECT_EQ(after.size(), before.size());
    TwAnnotLayer again;
    std::string bytes = after;
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    ASSERT_TRUE(again.Read(in));
    removed.clear();
    again.CollectRemovedShapes(removed);
    EXPECT_EQ(removed.size(), 1u);

    layer.DeleteAll();
    // DeleteAll drops the removed shapes as well as the remaining one: the record is shorter than
    // with either still in it.
    EXPECT_EQ(Written(layer).size(), 12u);
}

// Author 0 stands for a shape without author, which belongs to nobody else and is kept. Of 0, 7
// and 8 only 8 goes, and it must leave the selection too, since all three were selected.
TEST(AnnotLayer, OtherAuthorsShapesGoButShapesWithoutAuthorStay)
{
    TwAnnotLayer layer;
    for (int32_t author : {0, 7, 8}) {
        auto note = std::make_unique<TwAnnotTextShape>(0, 0, 10, 10);
        note->SetAuthor(author, L"", L"");
        TwAnnotShape* shape = note.get();
        layer.AddShape(std::move(note));
        layer.SelectShape(shape);
    }
    layer.DeleteOtherAuthorsShapes(7);
    std::vector<TwAnnotShape*> shapes;
    layer.CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->GetCreatorId(), 0);
    EXPECT_EQ(shapes[1]->GetCreatorId(), 7);
    EXPECT_EQ(layer.GetSelection().size(), 2u);

    // RemoveShape hands ownership back to the caller. The shape must forget its layer and leave
    // the selection, or either side would keep a pointer to something it no longer has a hold on.
    std::unique_ptr<TwAnnotShape> taken = layer.RemoveShape(shapes[0]);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->GetLayer(), nullptr);
    EXPECT_EQ(layer.GetSelection().size(), 1u);
}

}  // namespace
