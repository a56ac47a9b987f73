// The annotation and autotag data of spreads and pages: their records and
// bytes, the distrust of lengths and kinds read from documents, and the
// regions kept with their pages when pages move, are deleted or a master
// spread is copied.

#include "OxTestDocument.h"

#include "ArdoAutotagCopyMaster.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagMovePage.h"
#include "ArdoAutotagPage.h"
#include "ArdoAutotagRegionShape.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostMemStream.h"
#include "IArdoPageAutotagData.h"
#include "IArdoSpreadAutotagData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwAnnotBezier.h"
#include "TwAnnotDataPersist.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwBlackBoxSerializer.h"
#include "TwMemSerializer.h"
#include "TestSupport.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

namespace {

// Checks the stored data of spreads and pages by its bytes and by what is read back from it.
// Annotation layers pass through the spread's stream, where a header with a payload size precedes
// the record. Autotag layers and page id sets lie in blobs that a new ArdoAutotagLayer or
// ArdoAutotagPage reads when built on a spread or page, so tests build a second object to see what
// was really saved. Damaged records are put together by hand from pieces of good ones. The later
// tests follow regions as pages move, go or take a master, often comparing the live layer with the
// stored one.
std::string Written(TwSerializable& record)
{
    TwMemSerializer out(nullptr, 0, true);
    EXPECT_TRUE(record.Write(out));
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

// Writes the holder as the document would store it, header included. ReadWrite serves both
// directions and goes by the stream it is given, so Load calls the same method. The cast is
// unchecked and holds only while the interface is implemented by TwAnnotDataPersist.
std::string Stream(ITwAnnotDataPersist* holder)
{
    HostMemWriteStream out;
    static_cast<TwAnnotDataPersist*>(holder)->ReadWrite(&out, kTwAnnotDataPersistImpl);
    return std::string(out.GetBytes().begin(), out.GetBytes().end());
}

// Reads into the holder's existing layer. The stream is told the real length of the bytes, which
// is what a too large size in the header runs up against.
void Load(ITwAnnotDataPersist* holder, const std::string& bytes)
{
    HostMemReadStream in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    static_cast<TwAnnotDataPersist*>(holder)->ReadWrite(&in, kTwAnnotDataPersistImpl);
}

size_t ShapeCount(ITwAnnotDataPersist* holder)
{
    std::vector<TwAnnotShape*> shapes;
    holder->GetLayer()->CollectShapes(shapes);
    return shapes.size();
}

// A region's place and size as plain values, which can be compared after the region itself is
// gone. Equality is exact, with no tolerance.
struct Rect {
    double x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Answers copies in the layer's order. The borrowed pointers are not used after the call, so a
// temporary layer may be passed in.
std::vector<Rect> Regions(const ArdoAutotagLayer& layer)
{
    std::vector<ArdoAutotagShape*> regions;
    layer.CollectShapes(regions);
    std::vector<Rect> rects;
    for (ArdoAutotagShape* r : regions)
        rects.push_back({r->GetX(), r->GetY(), r->GetWidth(), r->GetHeight()});
    return rects;
}

// A stroke of two points without an author; the constructor already sets the first point, (10,
// 20).
std::unique_ptr<TwAnnotBezier> Stroke()
{
    auto stroke = std::make_unique<TwAnnotBezier>(10, 20);
    stroke->AddPoint(30, 40);
    return stroke;
}

// The four bytes as they lie in memory, which match strings such as "01000000" for 1 where the
// lowest byte comes first.
std::string Int(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

TEST(AnnotationData, AnEmptyLayerIsTwelvePayloadBytesBehindItsHeader)
{
    OxTestDocument doc;
    InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
    ASSERT_TRUE(holder);
    // Five integers: 1 and the payload size 12 (0c) form the header; the payload is 1 and two
    // shape counts of 0, three times four bytes.
    EXPECT_EQ(Hex(Stream(holder)), Hex(Bytes("01000000 0c000000 01000000 00000000 00000000")));
}

TEST(AnnotationData, ShapesRoundTripThroughTheSpreadStream)
{
    OxTestDocument doc;
    InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
    auto stroke = Stroke();
    // The point count lies at byte 108, so the size is 108 + 4 + 2 points of 16 bytes = 144. The
    // damaged records further down cut a stroke at that place.
    EXPECT_EQ(Written(*stroke).size(), 144u);
    // The first integer is the kind, from which the reader chooses the class of the shape.
    EXPECT_EQ(Hex(Written(*stroke).substr(0, 8)), Hex(Bytes("02000000 02000000")));
    auto note = std::make_unique<TwAnnotTextShape>(5, 6, 70, 80);
    note->SetText(L"Check the headline");
    note->SetAuthor(7, L"Ana", L"");
    note->SetSpreadUID(3);
    // The layer takes ownership. stroke and note are empty after these two calls, so the checks
    // below work from what was streamed.
    holder->GetLayer()->AddShape(std::move(stroke));
    holder->GetLayer()->AddShape(std::move(note));
    const std::string bytes = Stream(holder);

    IDataBase* db = doc.document.GetDataBase();
    // A second spread of the same document, so that nothing read back can come from the layer that
    // was written.
    InterfacePtr<ITwAnnotDataPersist> other(UIDRef(db, HostLayout::NewSpread(db)), IID_ITWANNOTDATAPERSIST);
    Load(other, bytes);
    std::vector<TwAnnotShape*> shapes;
    other->GetLayer()->CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_EQ(shapes[0]->GetKind(), TwAnnotShape::kStroke);
    EXPECT_EQ(static_cast<TwAnnotBezier*>(shapes[0])->GetPoints(),
              (std::vector<TwAnnotPoint>{{10, 20}, {30, 40}}));
    ASSERT_EQ(shapes[1]->GetKind(), TwAnnotShape::kTextNote);
    EXPECT_EQ(static_cast<TwAnnotTextShape*>(shapes[1])->GetText(), L"Check the headline");
    EXPECT_EQ(shapes[1]->GetAuthorName(), L"Ana");
    EXPECT_EQ(shapes[1]->GetCreatorId(), 7);
    // A shape read from a stream has to point at the layer that holds it now, not at the one that
    // wrote it.
    EXPECT_EQ(shapes[1]->GetLayer(), other->GetLayer());
    // Writing again must give the same bytes, which also covers stored fields that are not
    // compared one by one, such as the place of the note.
    EXPECT_EQ(Stream(other), bytes);

    // Shapes of other authors go; shapes without author stay.
    other->GetLayer()->DeleteOtherAuthorsShapes(8);
    // The note's creator is 7 and not 8, so it goes and the stroke is the one left. The pointers
    // in shapes must not be used after this deletion.
    EXPECT_EQ(ShapeCount(other), 1u);
}

TEST(AnnotationData, ShapesAndRegionsAreKeptWithTheDocument)
{
    ardotest::TempDir dir;
    const std::string path = dir / "annotated.ardodoc";
    OxTestDocument doc;
    {
        // The block releases both interfaces before the document is closed.
        InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
        holder->GetLayer()->AddShape(Stroke());
        InterfacePtr<IArdoSpreadAutotagData> regions(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
        regions->GetLayer()->AddShape(std::make_unique<ArdoAutotagRegionShape>(1, 2, 3, 4));
        // Regions are put into their blob by this call; the stroke above gets no such call and
        // must still be kept with the document.
        regions->GetLayer()->Save();
    }
    ASSERT_EQ(doc.Files()->SaveAs(doc.document, path), kSuccess);
    ASSERT_EQ(doc.Files()->Close(doc.document), kSuccess);

    const UIDRef reopened = doc.Files()->Open(path);
    ASSERT_NE(reopened, UIDRef::gNull);
    IDataBase* db = reopened.GetDataBase();
    InterfacePtr<ISpreadList> spreads(reopened, IID_ISPREADLIST);
    const UIDRef spread(db, spreads->GetNth(0));
    InterfacePtr<ITwAnnotDataPersist> holder(spread, IID_ITWANNOTDATAPERSIST);
    EXPECT_EQ(ShapeCount(holder), 1u);
    InterfacePtr<IArdoSpreadAutotagData> regions(spread, IID_IARDOSPREADAUTOTAGDATA);
    EXPECT_EQ(Regions(*regions->GetLayer()).size(), 1u);
    // Opening the document and reading both layers must not mark it as changed.
    EXPECT_FALSE(db->IsModified());
}

// A record that cannot be read in full, or whose shapes break a bound,
// leaves the layer empty and marked dropped, and streams out as it came
// until the layer changes; a stream without a whole payload leaves the layer
// as it was.
TEST(AnnotationData, DataReadFromADocumentIsNotTrusted)
{
    OxTestDocument doc;
    InterfacePtr<ITwAnnotDataPersist> holder(doc.spread, IID_ITWANNOTDATAPERSIST);
    auto* persist = static_cast<TwAnnotDataPersist*>(holder.get());
    const std::string stroke = Written(*Stroke());
    // Header and payload as the stream holds them: 1, the payload's true size, the payload. Rows
    // that need a wrong size or a short header build the stream themselves.
    const auto blob = [](const std::string& payload) { return Int(1) + Int(int32_t(payload.size())) + payload; };
    // A payload with both lists: 1, a count of one with its stroke, then a count of 0 for the
    // second list. That is 4 + 4 + 144 + 4 = 156 bytes.
    const std::string two = Int(1) + Int(1) + stroke + Int(0);
    auto far = Stroke();
    // A finite number, so a check for infinity alone would let it pass.
    far->AddPoint(1e300, 0);
    auto big = std::make_unique<TwAnnotTextShape>(10, 20, 100, 50);
    big->SetFontSize(1e6);

    // Each row starts from a layer of one stroke. 1 means that the layer was kept or, in the first
    // row, replaced and not added to, which would give 2; 0 means that it was emptied. A bad shape
    // takes the good ones before it along: kind 7 follows a whole stroke and still leaves 0. The
    // point count row cuts the stroke at byte 108 and puts -1 where 2 stood. In the row with the
    // second list two strokes are announced and one follows.
    const struct {
        const char* name;
        std::string stream;
        size_t shapes;  // held afterwards, starting from one
        bool dropped;
    } cases[] = {
        {"a good layer replaces the old", blob(two), 1, false},
        {"size 0 leaves the layer", Bytes("01000000 00000000"), 1, false},
        {"short header leaves the layer", Bytes("0100"), 1, false},
        {"size beyond the stream leaves the layer", Int(1) + Int(100000) + two, 1, false},
        {"unknown kind", blob(Int(1) + Int(3) + stroke + Int(7) + std::string(64, 'x') + Int(0)), 0, true},
        {"shape count beyond the data", blob(Int(1) + Int(0x7fffffff) + stroke), 0, true},
        {"negative shape count", blob(Int(1) + Int(-1)), 0, true},
        {"point count beyond the data", blob(Int(1) + Int(1) + stroke.substr(0, 108) + Int(-1)), 0, true},
        {"second list cut short", blob(Int(1) + Int(1) + stroke + Int(2) + stroke), 0, true},
        {"a point beyond any pasteboard", blob(Int(1) + Int(1) + Written(*far) + Int(0)), 0, true},
        {"a text size beyond the panel's", blob(Int(1) + Int(1) + Written(*big) + Int(0)), 0, true},
    };
    for (const auto& item : cases) {
        // The rows share one holder, so the shapes and the dropped mark of the row before have to
        // be cleared first.
        holder->GetLayer()->DeleteAll();
        holder->GetLayer()->SetDropped(false);
        holder->GetLayer()->AddShape(Stroke());
        Load(holder, item.stream);
        EXPECT_EQ(ShapeCount(holder), item.shapes) << item.name;
        EXPECT_EQ(holder->GetLayer()->WasDropped(), item.dropped) << item.name;
        HostMemWriteStream out;
        persist->ReadWrite(&out, kTwAnnotDataPersistImpl);
        const std::string streamed(out.GetBytes().begin(), out.GetBytes().end());
        // Rows that leave the layer alone stream the layer's own stroke and not their input, so
        // only dropped layers are compared with what came in.
        if (item.dropped)
            EXPECT_EQ(streamed, item.stream) << item.name << ": kept as it came";
    }
    // A shape added to the dropped layer: the layer is saved in place of
    // what could not be read.
    holder->GetLayer()->AddShape(Stroke());
    HostMemWriteStream out;
    persist->ReadWrite(&out, kTwAnnotDataPersistImpl);
    EXPECT_EQ(std::string(out.GetBytes().begin(), out.GetBytes().end()), blob(two));
}

// The id matters to tests that look at ids or overrides; the others tell regions apart by their
// place and leave it at 0.
std::unique_ptr<ArdoAutotagShape> Region(double x, double y, double width, double height, int32_t id = 0)
{
    auto region = std::make_unique<ArdoAutotagRegionShape>(x, y, width, height);
    region->SetShapeId(id);
    return region;
}

TEST(AutotagData, LayersAndPageSetsRoundTripThroughTheirBlobs)
{
    OxTestDocument doc;
    {
        // The block ends this layer's life, so the one built below can know the region only from
        // the saved blob.
        ArdoAutotagLayer layer(doc.spread);
        layer.SetAutotagEiId(120);
        layer.SetAutotagEiSecondId(5);
        auto region = std::make_unique<ArdoAutotagRegionShape>(1, 2, 30, 40);
        region->SetColumns(true);
        region->SetCellCount(3);
        region->SetOrderNumber(2);
        region->SetShapeId(9);
        layer.AddShape(std::move(region));
        layer.Save();
        // Four integers, the last of them the region count, then a region of 24 + 64 + 1 + 8 = 97
        // bytes and a closing integer: 16 + 97 + 4 = 117.
        EXPECT_EQ(Written(layer).size(), 4 * 4u + (6 * 4 + 8 * 8 + 1 + 2 * 4) + 4);
    }
    ArdoAutotagLayer again(doc.spread);
    EXPECT_EQ(again.GetAutotagEiId(), 120);
    EXPECT_EQ(again.GetAutotagEiSecondId(), 5);
    std::vector<ArdoAutotagShape*> regions;
    again.CollectShapes(regions);
    ASSERT_EQ(regions.size(), 1u);
    const auto* region = static_cast<ArdoAutotagRegionShape*>(regions[0]);
    EXPECT_EQ(region->GetShapeId(), 9);
    EXPECT_TRUE(region->GetColumns());
    EXPECT_EQ(region->GetCellCount(), 3);
    EXPECT_EQ(region->GetOrderNumber(), 2);

    {
        ArdoAutotagPage page(doc.page);
        // The ids are kept sorted, so 4 comes before 30 (1e) both in the set and in the bytes
        // compared below, behind 1 and the count 2.
        page.AddId(30);
        page.AddId(4);
        page.Save();
    }
    EXPECT_EQ(ArdoAutotagPage(doc.page).GetIds(), (std::set<int32_t>{4, 30}));
    TwMemSerializer out(nullptr, 0, true);
    ArdoAutotagPage(doc.page).Write(out);
    EXPECT_EQ(Hex(std::string(static_cast<const char*>(out.GetData()), out.GetSize())),
              Hex(Bytes("01000000 02000000 04000000 1e000000")));
    InterfacePtr<IArdoPageAutotagData> pageData(doc.page, IID_IARDOPAGEAUTOTAGDATA);
    // Clears through the page's own data object, while the check reads with a new one, so the
    // emptied set must have been stored.
    pageData->GetPage()->ClearAndSave();
    EXPECT_TRUE(ArdoAutotagPage(doc.page).GetIds().empty());
}

TEST(AutotagData, UnknownKindsAndLengthsFailCleanly)
{
    // Not tied to a spread; it serves only to yield the bytes of a region.
    ArdoAutotagLayer source;
    source.AddShape(Region(0, 0, 10, 10, 1));
    // Skips the 16 bytes of the four leading integers and takes the 97 of the region.
    const std::string region = Written(source).substr(16, 97);
    // Read stops at the first thing it cannot take and answers false, but keeps regions already
    // read whole: the unknown kind and the million announced regions each leave 1. A region whose
    // own values break a bound is not kept, hence 0 for the cell counts and the place past any
    // pasteboard. The offsets follow the record: six integers put x at 24; eight doubles and one
    // byte more put the cell count at 24 + 64 + 1 = 89, and its four bytes end at 93.
    const struct {
        const char* name;
        std::string payload;
        bool ok;
        size_t regions;
    } cases[] = {
        {"two regions", Int(1) + Int(0) + Int(0) + Int(2) + region + region + Int(0), true, 2},
        {"unknown kind", Int(1) + Int(0) + Int(0) + Int(2) + region + Int(2) + region + Int(0), false, 1},
        {"count beyond the data", Int(1) + Int(0) + Int(0) + Int(1000000) + region, false, 1},
        {"negative count", Int(1) + Int(0) + Int(0) + Int(-5), false, 0},
        {"region cut short", Int(1) + Int(0) + Int(0) + Int(1) + region.substr(0, 50), false, 0},
        // The cell count lies at byte 89 of a region's record, x at byte 24.
        {"two thousand million cells",
         Int(1) + Int(0) + Int(0) + Int(1) + region.substr(0, 89) + Int(0x7fffffff) + region.substr(93) + Int(0), false,
         0},
        {"a negative cell count", Int(1) + Int(0) + Int(0) + Int(1) + region.substr(0, 89) + Int(-1) + region.substr(93),
         false, 0},
        {"a region past any pasteboard",
         Int(1) + Int(0) + Int(0) + Int(1) + region.substr(0, 24) + Bytes("000000000000f07f") + region.substr(32) +
             Int(0),
         false, 0},
    };
    for (const auto& item : cases) {
        ArdoAutotagLayer layer;
        // The serializer takes a pointer to changeable memory, so the const payload needs a cast;
        // false opens it for reading.
        TwMemSerializer in(const_cast<char*>(item.payload.data()), item.payload.size(), false);
        EXPECT_EQ(layer.Read(in), item.ok) << item.name;
        EXPECT_EQ(Regions(layer).size(), item.regions) << item.name;
    }
    // 0x40000000 ids of four bytes make 2^32 bytes, which wraps to 0 in 32 bits, so a size check
    // done in 32 bits would let this count through. One id follows, and it is kept although Read
    // fails.
    const std::string page = Int(1) + Int(0x40000000) + Int(3);
    ArdoAutotagPage ids;
    TwMemSerializer in(const_cast<char*>(page.data()), page.size(), false);
    EXPECT_FALSE(ids.Read(in));
    EXPECT_EQ(ids.GetIds(), (std::set<int32_t>{3}));
}

// Each Save is a step of the document's undo: undo and redo put another
// blob back, and the spread's layer shows what that blob holds (a region
// pointed at before stays alive). A blob whose region breaks a bound leaves
// the layer empty and dropped, and stays as it is while the layer holds
// nothing to write.
TEST(AutotagData, TheLayerShowsWhatItsBlobHoldsThroughUndoAndRedo)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    InterfacePtr<IArdoSpreadAutotagData> data(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
    ArdoAutotagLayer* layer = data->GetLayer();
    // Adds a region and saves it in a transaction of its own, so that each call is one step for
    // undo.
    const auto drawn = [&](double x) {
        db->BeginTransaction();
        layer->AddShape(Region(x, 10, 50, 50));
        layer->Save();
        db->EndTransaction();
    };
    drawn(10);
    drawn(100);
    // Pointers into the layer, held across the undo to see that the regions they name are not
    // freed. The last, at 100, is also selected.
    std::vector<ArdoAutotagShape*> held;
    layer->CollectShapes(held);
    layer->SelectShape(held.back());

    // Takes back the second Save. Its region leaves the layer and the selection with it, since a
    // selection must not name a region that is no longer shown. The layer is asked for through its
    // data again after each step.
    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    EXPECT_EQ(Regions(*data->GetLayer()), (std::vector<Rect>{{10, 10, 50, 50}}));
    std::vector<ArdoAutotagShape*> selected;
    data->GetLayer()->GetSelection(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(held.back()->GetX(), 100) << "what was pointed at stays alive";
    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    EXPECT_TRUE(Regions(*data->GetLayer()).empty());
    ASSERT_EQ(doc.Undo()->RedoSteps(db, 2), kSuccess);
    EXPECT_EQ(Regions(*data->GetLayer()), (std::vector<Rect>{{10, 10, 50, 50}, {100, 10, 50, 50}}));
    // A layer built on the spread reads the blob itself, so this compares what is stored with what
    // is shown.
    EXPECT_EQ(Regions(ArdoAutotagLayer(doc.spread)), Regions(*data->GetLayer())) << "what is stored";

    // A region of two thousand million cells.
    ArdoAutotagLayer source;
    auto huge = std::make_unique<ArdoAutotagRegionShape>(0, 0, 10, 10);
    // The setter takes the huge count as it is; the bound is applied when the record is read.
    huge->SetCellCount(0x7fffffff);
    source.AddShape(std::move(huge));
    {
        // Puts the bytes into the spread's blob past the live layer, which has to notice by itself
        // that the blob has changed. The block ends the serializer before the layer is asked for
        // again.
        TwBlackBoxSerializer out(doc.spread, true, IID_ITWSPREADAUTOTAGDATAPERSIST);
        // The two calls give two strings of equal content. Both live to the end of the statement,
        // so the pointer stays valid during the write.
        out.WriteBytes(Written(source).data(), Written(source).size());
    }
    ArdoAutotagLayer* reread = data->GetLayer();
    EXPECT_TRUE(Regions(*reread).empty());
    EXPECT_TRUE(reread->WasDropped());
    // With an id of 0 and no regions there is nothing to write, so Save must leave the blob alone;
    // an empty layer written over it would lose the data that could not be read.
    reread->SetAutotagEiId(0);
    reread->Save();
    EXPECT_TRUE(ArdoAutotagLayer(doc.spread).WasDropped()) << "the damaged blob stays";
    reread->AddShape(Region(1, 2, 3, 4));
    reread->Save();
    EXPECT_FALSE(ArdoAutotagLayer(doc.spread).WasDropped()) << "replaced once there is something to write";
}

TEST(AutotagData, ARegionIsCoveredWhenMoreThanHalfOfItLiesInside)
{
    // Measured against the square from 0 to 100. At x = -5 a region 10 wide has 5 inside, exactly
    // half, and is not covered; at -4 it has 6 inside and is.
    const struct {
        Rect region;
        bool covered;
    } cases[] = {
        {{0, 0, 10, 10}, true},     // inside
        {{-5, 0, 10, 10}, false},   // exactly half
        {{-4, 0, 10, 10}, true},    // more than half
        {{0, 95, 10, 10}, false},   // half below
        {{200, 0, 10, 10}, false},  // apart
    };
    for (const auto& item : cases) {
        ArdoAutotagLayer layer;
        layer.AddShape(Region(item.region.x, item.region.y, item.region.w, item.region.h));
        std::vector<ArdoAutotagShape*> covered;
        layer.CollectShapesInRect(0, 0, 100, 100, covered);
        EXPECT_EQ(covered.size() == 1, item.covered) << item.region.x << "," << item.region.y;
    }
}

// Puts one region on the page and one mostly beside it. Under the more-than-half rule the second
// does not belong to the page, so it must stay where it is in these tests.
class PageMoveTest : public testing::Test {
protected:
    void SetUp() override
    {
        OxPage(doc.page).GetBounds(left, top, width, height);
        InterfacePtr<IArdoSpreadAutotagData> data(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
        layer = data->GetLayer();
        layer->AddShape(Region(left + 10, top + 10, 50, 50, 1));  // on the page
        // Reaches from left - 45 to left + 5, so only 5 of its 50 units of width lie on the page.
        layer->AddShape(Region(left - 45, top + 10, 50, 50, 2));  // mostly beside it
        layer->Save();
    }
    // Moves the page by changing its matrix within a transaction. The regions are left where they
    // are until a mover shifts them.
    void ShiftPage(double dx, double dy)
    {
        InterfacePtr<ITransform> transform(doc.page, IID_ITRANSFORM);
        PMMatrix matrix = transform->GetInnerToParentMatrix();
        matrix.Translate(dx, dy);
        doc.document.GetDataBase()->BeginTransaction();
        transform->SetInnerToParentMatrix(matrix);
        doc.document.GetDataBase()->EndTransaction();
    }

    OxTestDocument doc;
    double left = 0, top = 0, width = 0, height = 0;
    // Borrowed from the spread's data and not owned here; null until SetUp has run.
    ArdoAutotagLayer* layer = nullptr;
};

TEST_F(PageMoveTest, RegionsFollowAPageThatMovesOnItsSpread)
{
    ArdoAutotagMovePage mover(doc.document.GetDataBase());
    // Has to come before the page moves, since the shift is the difference between the remembered
    // place and the present one.
    mover.RememberPages();
    ShiftPage(7, -3);
    mover.ShiftAndRemember();
    // 7 and -3 added to the first region's offsets of 10 and 10 give 17 and 7; the second region
    // does not move.
    EXPECT_EQ(Regions(*layer), (std::vector<Rect>{{left + 17, top + 7, 50, 50}, {left - 45, top + 10, 50, 50}}));
    EXPECT_EQ(Regions(ArdoAutotagLayer(doc.spread)), Regions(*layer));  // saved
}

TEST_F(PageMoveTest, RegionsGoWithAPageToAnotherSpread)
{
    IDataBase* db = doc.document.GetDataBase();
    const UIDRef target(db, HostLayout::NewSpread(db));
    ArdoAutotagMovePage mover(db);
    // Starts a move that lasts until EndMove. In between, page commands nested in it must leave
    // the regions alone, or they would be handled twice.
    mover.MoveToSpread(doc.page, doc.spread, target);
    EXPECT_TRUE(mover.IsMoving());
    mover.ShiftAndRememberUnlessMoving();  // a nested page command does nothing of its own
    EXPECT_EQ(Regions(ArdoAutotagLayer(doc.spread)), (std::vector<Rect>{{left - 45, top + 10, 50, 50}}));
    // Built from the target's blob, so the region must have been saved there. Its coordinates are
    // unchanged; its owner becomes the target's UID.
    ArdoAutotagLayer moved(target);
    EXPECT_EQ(Regions(moved), (std::vector<Rect>{{left + 10, top + 10, 50, 50}}));
    std::vector<ArdoAutotagShape*> regions;
    moved.CollectShapes(regions);
    EXPECT_EQ(regions[0]->GetOwnerSpread(), int32_t(target.GetUID().Get()));
    mover.EndMove();
    EXPECT_FALSE(mover.IsMoving());
}

TEST_F(PageMoveTest, DeletedRegionsAreNeverTouchedAgain)
{
    ArdoAutotagMovePage mover(doc.document.GetDataBase());
    mover.RememberPages();
    UIDList pages(doc.document.GetDataBase());
    pages.Append(doc.page.GetUID());
    // Only the region on the page goes; the one mostly beside it is left in the stored layer too.
    mover.DeleteRegionsOfPages(pages);
    EXPECT_EQ(Regions(ArdoAutotagLayer(doc.spread)), (std::vector<Rect>{{left - 45, top + 10, 50, 50}}));

    // A region deleted by someone else between remembering and shifting.
    layer->AddShape(Region(left + 20, top + 20, 10, 10, 3));
    mover.RememberPages();
    std::vector<ArdoAutotagShape*> regions;
    layer->CollectShapes(regions);
    // The last region collected is the one just added. The mover remembers it and is not told that
    // it is deleted.
    layer->DeleteRegions({regions.back()});
    ShiftPage(5, 5);
    mover.ShiftRegions();  // under the address sanitiser a stale region would fail here
    // The region left over is not the page's and so is not shifted by 5 and 5, and the deleted one
    // must not come back.
    EXPECT_EQ(Regions(*layer), (std::vector<Rect>{{left - 45, top + 10, 50, 50}}));
}

TEST(AutotagData, ACopiedMasterSpreadGetsClonesOfItsRegions)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    const UIDRef master(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    const UIDRef copy(db, HostLayout::NewMasterSpread(db, PMString("C"), PMString("Master"), 1));
    {
        InterfacePtr<IArdoSpreadAutotagData> data(master, IID_IARDOSPREADAUTOTAGDATA);
        // Not saved here, so the copier has to find these regions in the master's live layer.
        data->GetLayer()->AddShape(Region(1, 2, 3, 4, 11));
        data->GetLayer()->AddShape(Region(5, 6, 7, 8, 12));
    }
    ArdoAutotagCopyMaster copier;
    copier.SetSource(master);
    copier.CopyTo(copy);
    // One copy uses up the source; another CopyTo needs SetSource again.
    EXPECT_EQ(copier.GetSource(), UIDRef::gNull);
    // Read from the copy's own blob, so CopyTo must have saved. The clones keep their ids, while
    // their owner becomes the new spread.
    ArdoAutotagLayer copied(copy);
    EXPECT_EQ(Regions(copied), (std::vector<Rect>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    std::vector<ArdoAutotagShape*> regions;
    copied.CollectShapes(regions);
    EXPECT_EQ(regions[1]->GetShapeId(), 12);
    EXPECT_EQ(regions[1]->GetOwnerSpread(), int32_t(copy.GetUID().Get()));
}

TEST(AutotagData, APageShowsItsMastersRegionsMovedOntoItUnlessItOverridesThem)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    const UIDRef master(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    InterfacePtr<ISpread> masterSpread(master, IID_ISPREAD);
    double ml = 0, mt = 0, mw = 0, mh = 0;
    // The regions below are placed from this corner of the master page, so the test does not
    // depend on where the master page lies.
    OxPage(UIDRef(db, masterSpread->GetNthPageUID(0))).GetBounds(ml, mt, mw, mh);
    {
        InterfacePtr<IArdoSpreadAutotagData> data(master, IID_IARDOSPREADAUTOTAGDATA);
        data->GetLayer()->AddShape(Region(ml + 10, mt + 20, 30, 40, 1));   // on the master page
        data->GetLayer()->AddShape(Region(ml + 50, mt + 20, 30, 40, 2));   // too, but overridden
        // Reaches from ml - 100 to ml - 70, wholly off the master page, so no page may show it.
        data->GetLayer()->AddShape(Region(ml - 100, mt, 30, 40, 3));       // beside it
    }
    InterfacePtr<IMasterPage> pageMaster(doc.page, IID_IMASTERPAGE);
    db->BeginTransaction();
    // 0 picks the first page of the master spread, the one whose bounds were taken above.
    pageMaster->SetMaster(master.GetUID(), 0);
    db->EndTransaction();
    InterfacePtr<IArdoPageAutotagData> pageData(doc.page, IID_IARDOPAGEAUTOTAGDATA);
    // The page's id set names the master regions it overrides, so region 2 is left out of what the
    // master gives.
    pageData->GetPage()->AddId(2);

    double left = 0, top = 0, width = 0, height = 0;
    OxPage(doc.page).GetBounds(left, top, width, height);
    InterfacePtr<IArdoSpreadAutotagData> spread(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
    // Owned by the caller: these are copies moved onto the page, not regions of the master's
    // layer.
    std::vector<std::unique_ptr<ArdoAutotagShape>> shapes;
    spread->GetLayer()->CollectMasterShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetShapeId(), 1);
    // The offset of 10 and 20 from the master page's corner is kept and now counts from this
    // page's corner.
    EXPECT_EQ((Rect{shapes[0]->GetX(), shapes[0]->GetY(), shapes[0]->GetWidth(), shapes[0]->GetHeight()}),
              (Rect{left + 10, top + 20, 30, 40}));
    // The master's own layer keeps its regions.
    InterfacePtr<IArdoSpreadAutotagData> masterData(master, IID_IARDOSPREADAUTOTAGDATA);
    std::vector<ArdoAutotagShape*> kept;
    masterData->GetLayer()->CollectShapes(kept);
    // The overridden region and the one beside the page still count here, as collecting for a page
    // takes nothing away from the master.
    EXPECT_EQ(kept.size(), 3u);
}

}  // namespace
