// The autotag layers of a document as a whole, in the stand-in host with
// ArdoModel's implementations: shape ids counted in the document, the
// ".xau" side file, forgetting the EIs of earlier runs, deleting the
// selection, and the defaults of new regions in the session's preferences.

#include "ArdoAutotagDefaultValues.h"
#include "LayerRecordBytes.h"
#include "ArdoAutotagDoc.h"
#include "ArdoAutotagLayoutAction.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagRegionShape.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoSpreadAutotagData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwBlackBoxSerializer.h"
#include "TwMemSerializer.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Checks the autotag data of a whole document, which lives on two levels. Layer and Add reach the
// layer a spread holds in memory, while an ArdoAutotagLayer built from a spread's reference reads
// what was saved with it. The tests change the first, let ArdoAutotagDoc or the layout action work
// on it, and look at the level the result must have reached. For the side file the expected bytes
// are put together from int32 values and layer records. The session's preferences are a third
// store, shared by the whole program.
std::string I32(int32_t value) { return Raw(value); }

// Gives the tests a document with two spreads and an added master spread, so that an operation on
// the whole document can be told from one on a single spread.
class AutotagDocument : public testing::Test {
protected:
    AutotagDocument() : fDocument(fDoc.document, IID_IDOCUMENT)
    {
        IDataBase* db = fDoc.document.GetDataBase();
        fSecond = UIDRef(db, HostLayout::NewSpread(db));
        fMaster = UIDRef(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    }

    // Repeated calls for a spread give the same layer, so a selection made through one call is
    // seen by the next. Changes stay in memory until Save is called on it.
    ArdoAutotagLayer& Layer(const UIDRef& spread)
    {
        InterfacePtr<IArdoSpreadAutotagData> data(spread, IID_IARDOSPREADAUTOTAGDATA);
        return *data->GetLayer();  // the spread keeps it
    }
    // The layer owns the region; the returned pointer is good for as long as the layer keeps the
    // shape. Nothing is saved here.
    ArdoAutotagShape* Add(const UIDRef& spread, int32_t id)
    {
        auto region = std::make_unique<ArdoAutotagRegionShape>(id * 10, 20, 30, 40);
        region->SetShapeId(id);
        ArdoAutotagShape* added = region.get();
        Layer(spread).AddShape(std::move(region));
        return added;
    }
    // Every master spread, then every spread, of a fresh document.
    std::vector<UIDRef> AllSpreads()
    {
        std::vector<UIDRef> all;
        InterfacePtr<IMasterSpreadList> masters(fDoc.document, IID_IMASTERSPREADLIST);
        for (int32_t i = 0; i < masters->GetMasterSpreadCount(); ++i)
            all.emplace_back(fDoc.document.GetDataBase(), masters->GetNthMasterSpreadUID(i));
        for (const UIDRef& spread : TwListedRefs<ISpreadList>(fDoc.document))
            all.push_back(spread);
        return all;
    }

    // Has to stay ahead of fDocument, which is initialised from it: members are built in the order
    // of their declaration.
    OxTestDocument fDoc;
    InterfacePtr<IDocument> fDocument;
    UIDRef fSecond;
    UIDRef fMaster;
    ardotest::TempDir fFolder{"autotag-file"};
};

TEST_F(AutotagDocument, ShapeIdsCountUpAndTheCounterIsKeptInTheDocument)
{
    {
        // The inner scope ends this object before the stored data is read, so the second object
        // below can know the counter only from the document.
        ArdoAutotagDoc autotag(fDocument.get());
        EXPECT_EQ(autotag.NextShapeId(), 1);
        EXPECT_EQ(autotag.NextShapeId(), 2);
    }
    TwBlackBoxSerializer saved(fDoc.document, false, IID_ITWDOCAUTOTAGDATAPERSIST);
    int32_t version = 0, counter = 0;
    ASSERT_TRUE(saved.HasData() && saved.ReadInt32(version) && saved.ReadInt32(counter));
    EXPECT_EQ(version, 1);
    // What is stored is the last id given out, not the next one: after 1 and 2 it is 2, and the
    // next call counts up to 3.
    EXPECT_EQ(counter, 2);
    ArdoAutotagDoc again(fDocument.get());
    EXPECT_EQ(again.NextShapeId(), 3) << "a new document object goes on from the stored counter";
}

TEST_F(AutotagDocument, TheFileHoldsTheCounterThenTheSpreadsThenTheMasterSpreads)
{
    ArdoAutotagDoc autotag(fDocument.get());
    // The path is derived from the document's own, so before the first save there is none and both
    // writing and reading must fail.
    EXPECT_EQ(autotag.GetFilePath(), L"") << "never saved";
    EXPECT_FALSE(autotag.WriteFile());
    EXPECT_FALSE(autotag.ReadFile());

    autotag.NextShapeId();
    autotag.NextShapeId();
    Add(fDoc.spread, 1);
    Add(fMaster, 2);
    const std::string document = fFolder / "P12.indd";
    ASSERT_TRUE(OxDocument(fDoc.document).SaveAs(TwUTF8Conv::Wide(document)));
    // Same folder and name as the document, with .indd replaced by .xau.
    EXPECT_EQ(autotag.GetFilePath(), TwUTF8Conv::Wide(fFolder / "P12.xau"));
    EXPECT_FALSE(autotag.ReadFile()) << "nothing there yet";
    ASSERT_TRUE(autotag.WriteFile());

    std::string masters;
    InterfacePtr<IMasterSpreadList> list(fDoc.document, IID_IMASTERSPREADLIST);
    // The master spreads are written in list order, and those the document came with count as
    // well, so the list is walked instead of assuming fMaster alone.
    for (int32_t i = 0; i < list->GetMasterSpreadCount(); ++i) {
        const UIDRef master(fDoc.document.GetDataBase(), list->GetNthMasterSpreadUID(i));
        masters += I32(static_cast<int32_t>(master.GetUID().Get())) + Written(Layer(master));
    }
    // After a leading 1 come the counter, 2 after two calls of NextShapeId, and the number of
    // spreads, also 2. A spread is its UID followed by its layer's record, and the master spreads
    // follow in the same form after their own count.
    const std::string expected = I32(1) + I32(2) + I32(2) + I32(static_cast<int32_t>(fDoc.spread.GetUID().Get())) +
        Written(Layer(fDoc.spread)) + I32(static_cast<int32_t>(fSecond.GetUID().Get())) + Written(Layer(fSecond)) +
        I32(list->GetMasterSpreadCount()) + masters;
    // Compared as hex so that a mismatch is readable in the test's output.
    EXPECT_EQ(Hex(FileBytes(fFolder / "P12.xau")), Hex(expected));

    // Read back: the counter is taken, the spreads' shapes are appended,
    // the master spreads' part is not read.
    autotag.NextShapeId();
    ASSERT_TRUE(autotag.ReadFile());
    // The counter stood at 3 just before reading, so 2 can only have come from the file.
    EXPECT_EQ(autotag.GetCounter(), 2);
    std::vector<ArdoAutotagShape*> shapes;
    Layer(fDoc.spread).CollectShapes(shapes);
    // The region still in memory plus its copy from the file: reading does not empty the layer
    // first, so reading twice doubles the shapes.
    EXPECT_EQ(shapes.size(), 2u);
    shapes.clear();
    Layer(fMaster).CollectShapes(shapes);
    EXPECT_EQ(shapes.size(), 1u);
}

// The bytes start at the counter, here 9, followed by the number of spreads and then UID and layer
// for each. A failure does not undo the spreads already read, but a layer cut off in the middle
// leaves no shape behind.
TEST_F(AutotagDocument, ReadingStopsAtAUIDWithoutAutotagDataAndKeepsWhatItRead)
{
    ArdoAutotagDoc autotag(fDocument.get());
    // A layer that belongs to no spread serves only to produce a valid record with one region.
    ArdoAutotagLayer source;
    source.AddShape(std::make_unique<ArdoAutotagRegionShape>(1, 2, 3, 4));
    const std::string layer = Written(source);
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        size_t read;
    } cases[] = {
        {"one spread", I32(9) + I32(1) + I32(static_cast<int32_t>(fDoc.spread.GetUID().Get())) + layer, true, 1},
        {"a page item's UID after a spread",
         I32(9) + I32(2) + I32(static_cast<int32_t>(fDoc.spread.GetUID().Get())) + layer +
             I32(static_cast<int32_t>(fDoc.item.GetUID().Get())) + layer,
         false, 1},
        {"a UID that does not exist", I32(9) + I32(1) + I32(99999) + layer, false, 0},
        {"a negative count", I32(9) + I32(-1), false, 0},
        {"a count beyond the data", I32(9) + I32(1000000) + I32(static_cast<int32_t>(fSecond.GetUID().Get())) + layer,
         false, 1},
        {"a layer cut short", I32(9) + I32(1) + I32(static_cast<int32_t>(fDoc.spread.GetUID().Get())) + layer.substr(0, 30),
         false, 0},
    };
    for (const auto& item : cases) {
        // The cases share one document and their shapes pile up in it, so what a case has read is
        // the difference between two counts, not the total.
        std::vector<ArdoAutotagShape*> before;
        autotag.GetAllShapes(before);
        // The serializer needs a writable buffer and the cases are const, hence the copy.
        std::string bytes = item.bytes;
        TwMemSerializer in(bytes.data(), bytes.size(), false);
        EXPECT_EQ(autotag.ReadContent(in), item.ok) << item.what;
        std::vector<ArdoAutotagShape*> after;
        autotag.GetAllShapes(after);
        EXPECT_EQ(after.size() - before.size(), item.read) << item.what;
    }
}

TEST_F(AutotagDocument, ResettingTheEiClearsBothIdsInEveryStoredLayer)
{
    const std::vector<UIDRef> spreads = AllSpreads();
    // Guards against loops that check too little: the two spreads and the added master spread must
    // be among them.
    ASSERT_GE(spreads.size(), 3u);
    for (const UIDRef& spread : spreads) {
        Layer(spread).SetAutotagEiId(40);
        Layer(spread).SetAutotagEiSecondId(41);
        // The ids have to be in the stored layers to begin with, otherwise the zeros below would
        // prove nothing.
        Layer(spread).Save();
    }
    ArdoAutotagDoc(fDocument.get()).ResetAutotagEi();
    for (const UIDRef& spread : spreads) {
        // Built anew from the spread, so it shows the saved state. A reset that changed only the
        // layer in memory would leave 40 and 41 here.
        const ArdoAutotagLayer stored(spread);
        EXPECT_EQ(stored.GetAutotagEiId(), 0);
        EXPECT_EQ(stored.GetAutotagEiSecondId(), 0);
    }
}

TEST_F(AutotagDocument, DeletingTheSelectionSavesEveryLayerAndClearsThePanelsSelection)
{
    // Static so that the lambda can count without a capture, and set to 0 because a static keeps
    // its value if the test is run again in the same process.
    static int cleared = 0;
    cleared = 0;
    gArdoAutotagSelectionCleared = [] { ++cleared; };
    ArdoAutotagDoc autotag(fDocument.get());

    // Nothing selected: every layer is still saved.
    autotag.DeleteSelected();
    // The callback comes once for a call of DeleteSelected, even if there was nothing to delete.
    EXPECT_EQ(cleared, 1);
    for (const UIDRef& spread : AllSpreads())
        EXPECT_TRUE(TwBlackBoxSerializer(spread, false, IID_ITWSPREADAUTOTAGDATAPERSIST).HasData());

    ArdoAutotagShape* onSpread = Add(fDoc.spread, 1);
    ArdoAutotagShape* onMaster = Add(fMaster, 2);
    Add(fSecond, 3);
    // The spread's shape is selected before the master's, so the order found below comes from the
    // walk over the document and not from the order of selecting.
    Layer(fDoc.spread).SelectShape(onSpread);
    Layer(fMaster).SelectShape(onMaster);
    std::vector<ArdoAutotagShape*> selected;
    autotag.GetSelectedShapes(selected);
    EXPECT_EQ(selected, (std::vector<ArdoAutotagShape*>{onMaster, onSpread})) << "master spreads first";

    autotag.DeleteSelected();
    EXPECT_EQ(cleared, 2);
    std::vector<ArdoAutotagShape*> all;
    autotag.GetAllShapes(all);
    // Three regions were added and two of them selected; the one on fSecond remains.
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(ArdoAutotagLayer(fDoc.spread).GetDeletedCount(), 1u) << "saved with its deleted shape";
    EXPECT_TRUE(fDoc.document.GetDataBase()->IsModified());
    // The hook is global and outlasts this test, so it is taken off again.
    gArdoAutotagSelectionCleared = nullptr;
}

TEST_F(AutotagDocument, DeselectingLeavesNoLayerWithASelection)
{
    Layer(fDoc.spread).SelectShape(Add(fDoc.spread, 1));
    Layer(fMaster).SelectShape(Add(fMaster, 2));
    ArdoAutotagDoc autotag(fDocument.get());
    autotag.DeselectAll();
    std::vector<ArdoAutotagShape*> selected;
    autotag.GetSelectedShapes(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(autotag.CanEdit());
}

// The layout's Deselect All on a spread deselects that spread's shapes only,
// without saving them.
TEST_F(AutotagDocument, TheLayoutActionDeselectsTheSpreadsShapes)
{
    Layer(fDoc.spread).SelectShape(Add(fDoc.spread, 1));
    Layer(fMaster).SelectShape(Add(fMaster, 2));
    // Sets a baseline after the shapes are in place, so that a modified flag found at the end must
    // stem from the deselecting.
    fDoc.document.GetDataBase()->SetModified(false);
    ArdoAutotagLayoutAction action(nullptr);
    action.DeselectAll(fDoc.spread);
    action.DeselectAll(UIDRef::gNull);  // no spread: nothing happens
    std::vector<ArdoAutotagShape*> selected;
    Layer(fDoc.spread).GetSelection(selected);
    EXPECT_TRUE(selected.empty());
    // The vector is used again without clearing, as the check before has just found it empty.
    Layer(fMaster).GetSelection(selected);
    EXPECT_EQ(selected.size(), 1u) << "another spread keeps its selection";
    EXPECT_FALSE(fDoc.document.GetDataBase()->IsModified());
}

TEST_F(AutotagDocument, TheDefaultsComeFromAndGoToTheSessionPreferences)
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    ASSERT_TRUE(preferences);
    ArdoAutotagDefaultValues& defaults = ArdoAutotagDefaultValues::GetInstance();
    // The preferences' own initial values.
    EXPECT_FALSE(defaults.GetColumns());
    EXPECT_EQ(defaults.GetCellCount(), 1);
    EXPECT_EQ(defaults.GetOrderNumber(), 1);
    EXPECT_EQ(defaults.GetOpacity(), 0.12);
    EXPECT_EQ(defaults.GetColour(), 0x1E00FF00u) << "0.12 × 255 = 30.6, truncated";

    // The colour is packed as alpha, red, green, blue, one byte each. 0x80 gives an opacity of 128
    // / 255, 0xFF a red of 1, 0x40 a green of 64 / 255 and 0x00 no blue.
    defaults.SetColour(0x80FF4000);
    EXPECT_EQ(defaults.GetRed(), 1.0);
    EXPECT_EQ(defaults.GetGreen(), 64 / 255.0);
    EXPECT_EQ(defaults.GetBlue(), 0.0);
    EXPECT_EQ(defaults.GetOpacity(), 128 / 255.0);
    defaults.SetColumns(true);
    defaults.SetCellCount(4);
    defaults.SetOrderNumber(3);
    // Save carries the values over to the preferences, where the getters below look for them.
    defaults.Save();
    EXPECT_TRUE(preferences->GetAutotagFlag());
    EXPECT_EQ(preferences->GetAutotagNumber1(), 4);
    EXPECT_EQ(preferences->GetAutotagNumber2(), 3);
    double r = 0, g = 0, b = 0, a = 0;
    preferences->GetAutotagColour(r, g, b, a);
    EXPECT_EQ(a, 128 / 255.0);

    // Changed behind the defaults' back: they hold values of their own and take up the 7 only with
    // Load.
    preferences->SetAutotagNumber1(7);
    defaults.Load();
    EXPECT_EQ(defaults.GetCellCount(), 7);
    // The colour has gone to the preferences as fractions and come back. As the conversion
    // truncates, 128 / 255 times 255 must not end up just below 128, or the alpha would drop to
    // 0x7F.
    EXPECT_EQ(defaults.GetColour(), 0x80FF4000u);
}

}  // namespace
