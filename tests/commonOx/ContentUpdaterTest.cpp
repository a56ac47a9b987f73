// The content updater over a document with ArdoModel's data: previews
// placed with the content's matrix, frames and threads duplicated with
// their EI, the frame tagged, and the tables and insertion points of story
// content built.

#include "DLContentUpdater.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "FakeTagUtils.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwContentXml.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoInsPointDataAttr.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ITableModel.h"
#include "TwModelIDs.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

// Fetches previews from a folder of the test instead of the server.
class LocalUpdater : public DLContentUpdater {
public:
    // Hands the document on to the real updater; only the fetching of previews is replaced.
    LocalUpdater(IDocument* document, std::string folder) : DLContentUpdater(document), fFolder(std::move(folder)) {}
    // The preview names asked for, in order, so that a test can also show that none was fetched.
    std::vector<std::wstring> fetched;

protected:
    std::wstring FetchPreview(const std::wstring& name) override
    {
        fetched.push_back(name);
        // Widens the folder character by character, which holds for ASCII paths, and answers the
        // full path of a file the test has written there.
        return std::wstring(fFolder.begin(), fFolder.end()) + L"/" + name;
    }

private:
    std::string fFolder;
};

// Gives each test its own document, a temporary folder with one small preview image, and an
// updater that reads previews from that folder. The static helpers read results back from the
// host's objects, so the tests judge what is in the document and not what the updater reports.
class ContentUpdaterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize(); }
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        IDataBase* db = doc.document.GetDataBase();
        fDocument.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
        fUpdater = std::make_unique<LocalUpdater>(fDocument.get(), fTemp.Path());
        Magick::InitializeMagick(nullptr);
        // Three bytes per pixel for 20 by 10 pixels, 600 bytes of the same middle grey.
        std::vector<uint8_t> pixels(20 * 10 * 3, 128);
        Magick::Image image(20, 10, "RGB", Magick::CharPixel, pixels.data());
        image.write(fTemp / "preview.png");
    }
    void TearDown() override
    {
        // The updater was built on the pointer that fDocument holds, so it goes before the
        // document is released.
        fUpdater.reset();
        fDocument.reset();
    }
    UIDRef NewGraphicFrame()
    {
        IDataBase* db = doc.document.GetDataBase();
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
        // The frame is 100 wide and 50 high, the same two to one shape as the preview image.
        const UID frame = HostLayout::NewGraphicFrame(db, layer, PMRect(10, 10, 110, 60));
        db->EndTransaction();
        return UIDRef(db, frame);
    }
    const XERCES_CPP_NAMESPACE::DOMElement* Parse(const std::string& xml)
    {
        std::string error;
        // fXml keeps the document alive for the element returned, until the next Parse call
        // replaces it.
        fXml = TwParseContentXml(xml, error);
        EXPECT_TRUE(fXml) << error;
        return fXml ? fXml->getDocumentElement() : nullptr;
    }
    static PMMatrix GraphicMatrix(const UIDRef& frame)
    {
        InterfacePtr<ITransform> transform(DLContentUpdater::GetGraphicItems(frame), IID_ITRANSFORM);
        return transform ? transform->GetInnerToParentMatrix() : PMMatrix(0, 0, 0, 0, -1, -1);
    }
    static PMRect SpreadBounds(const UIDRef& item)
    {
        InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
        // Compares in spread coordinates, because a moved copy can have the same path in its own
        // inner coordinates as its source.
        return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    }

    // A new empty story; its text model.
    InterfacePtr<ITextModel> NewStory()
    {
        // A frame with no text has a story of just the final character, which Text leaves out.
        return InterfacePtr<ITextModel>(TwGetStoryRef(doc.AddTextFrame(L"", PMRect(0, 0, 300, 300))),
                                        IID_ITEXTMODEL);
    }
    static std::wstring Text(ITextModel* text) { return text->CopyRange(0, text->TotalLength() - 1); }
    // The insertion point's id at the index, 0 when none is there.
    static int32_t InsPointAt(ITextModel* text, int32_t index)
    {
        InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
        InterfacePtr<IArdoInsPointDataAttr> point(static_cast<IArdoInsPointDataAttr*>(
            chars->QueryAttributeAt(index, kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
        return point ? point->GetId() : 0;
    }
    // Answers -1 when the attribute is missing, so an absent value cannot pass for an imported
    // size.
    static double RealAt(ITextModel* text, int32_t index, ClassID attribute)
    {
        InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
        InterfacePtr<ITextAttrRealNumber> value(
            static_cast<ITextAttrRealNumber*>(chars->QueryAttributeAt(index, attribute, IID_ITEXTATTRREAL)));
        return value ? value->Get() : -1;
    }

    // Declared first and therefore destroyed last, after the members that refer to its contents.
    OxTestDocument doc;
    ardotest::TempDir fTemp{"content-updater"};
    InterfacePtr<IDocument> fDocument;
    std::unique_ptr<LocalUpdater> fUpdater;
    TwDOMDocumentPtr fXml;
};

TEST_F(ContentUpdaterTest, APreviewIsPlacedWithTheContentsMatrix)
{
    struct Case {
        const char* attributes;
        PMReal dx;
    };
    // The second case moves the graphic 10.5 to the right, so mat02 ends up in Tx. In the third, a
    // word and an empty string count as absent values and change nothing.
    const Case cases[] = {{"", 0}, {" mat02=\"10.5\"", 10.5}, {" mat02=\"ten\" mat00=\"\"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The matrix of the same preview placed without one.
        const UIDRef reference = NewGraphicFrame();
        fUpdater->UpdateGraphic(reference, Parse("<IMG><GRAPHIC preview=\"preview.png\"/></IMG>"), 4, 6, 77);
        const PMMatrix placed = GraphicMatrix(reference);

        const UIDRef frame = NewGraphicFrame();
        fUpdater->UpdateGraphic(frame, Parse(std::string("<IMG><GRAPHIC preview=\"preview.png\"") + c.attributes +
                                             "/></IMG>"),
                                4, 6, 77);
        const PMMatrix matrix = GraphicMatrix(frame);
        EXPECT_DOUBLE_EQ(matrix.A(), placed.A());
        EXPECT_DOUBLE_EQ(matrix.D(), placed.D());
        // The offset comes on top of the translation that placing the preview gives by itself,
        // which is why a reference frame is measured and no fixed number is expected.
        EXPECT_DOUBLE_EQ(matrix.Tx(), placed.Tx() + c.dx);
        EXPECT_DOUBLE_EQ(matrix.Ty(), placed.Ty());
        DLPageItem item(frame);
        // The three numbers passed to UpdateGraphic were 4, 6 and 77: tag index, object type and
        // object id. The last is also stored as the frame's EI.
        EXPECT_EQ(item.GetTagObjectType(), 6);
        EXPECT_EQ(item.GetTagObjectId(), 77);
        EXPECT_EQ(item.GetTagIndex(), 4);
        EXPECT_EQ(item.GetEiIdRaw(), 77);
    }
}

TEST_F(ContentUpdaterTest, WithoutAPreviewTheFrameIsOnlyTagged)
{
    // One element has no GRAPHIC child, the other a GRAPHIC with an empty preview name; both must
    // still get their tag.
    for (const char* xml : {"<IMG/>", "<IMG><GRAPHIC preview=\"\"/></IMG>"}) {
        const UIDRef frame = NewGraphicFrame();
        fUpdater->UpdateGraphic(frame, Parse(xml), 2, 6, 5);
        EXPECT_EQ(DLPageItem(frame).GetTagIndex(), 2);
        EXPECT_EQ(DLContentUpdater::GetGraphicItems(frame), UIDRef::gNull) << xml;
    }
    // Shows that FetchPreview was not even asked, so an empty name does not lead to a fetch.
    EXPECT_TRUE(fUpdater->fetched.empty());
}

TEST_F(ContentUpdaterTest, ADuplicateKeepsTheStoredEiAndSitsTwentyPointsOff)
{
    DLDocument document(doc.document);
    document.SetEiInfo(10, 0, 0, false, false);
    document.SetEiInfo(20, 10, 0, false, false);  // a stored 10 now means EI 20
    const UIDRef frame = NewGraphicFrame();
    DLPageItem source(frame);
    source.SetEiId(10);
    source.SetEiType(3);
    // Makes sure that the stored and the resolved id differ, 10 against 20; otherwise the raw id
    // check on the copy would prove nothing.
    ASSERT_EQ(source.GetEiId(), 20);

    const UIDRef copy = fUpdater->DuplicateFrame(frame);
    ASSERT_NE(copy, UIDRef::gNull);
    EXPECT_NE(copy, frame);
    // The copy has to carry the stored 10. Copying the resolved 20 would look right through
    // GetEiId but change what is stored.
    EXPECT_EQ(DLPageItem(copy).GetEiIdRaw(), 10);
    EXPECT_EQ(DLPageItem(copy).GetEiType(), 3);
    const PMRect from = SpreadBounds(frame), to = SpreadBounds(copy);
    EXPECT_DOUBLE_EQ(to.Left(), from.Left() + 20);
    EXPECT_DOUBLE_EQ(to.Top(), from.Top() + 20);

    // A null reference is answered with a null reference, so callers can pass on a failed lookup.
    EXPECT_EQ(fUpdater->DuplicateFrame(UIDRef::gNull), UIDRef::gNull);
}

TEST_F(ContentUpdaterTest, DuplicatedStoryFramesGetAnEmptyStory)
{
    const UIDRef first = doc.AddTextFrame(L"Some text that flows");
    DLPageItem(first).SetEiId(8);
    const UIDRef story = TwGetStoryRef(first);
    const UIDRef copyStory = fUpdater->DuplicateTextFrames(story);
    ASSERT_NE(copyStory, UIDRef::gNull);
    EXPECT_NE(copyStory, story);
    InterfacePtr<ITextModel> text(copyStory, IID_ITEXTMODEL);
    // Only the final character is left in the new story, while the source story below still has
    // its text.
    EXPECT_EQ(text->TotalLength(), 1);
    InterfacePtr<ITextModel> original(story, IID_ITEXTMODEL);
    EXPECT_GT(original->TotalLength(), 1);
    // The EI is set on the source frame, not on its story, so it is looked for on the first frame
    // of the new story.
    EXPECT_EQ(DLPageItem(TwGetFirstFrameOfStory(copyStory)).GetEiIdRaw(), 8);
    EXPECT_EQ(fUpdater->DuplicateTextFrames(UIDRef::gNull), UIDRef::gNull);
}

TEST_F(ContentUpdaterTest, StoryContentBuildsItsTablesAndInsertionPoints)
{
    InterfacePtr<ITextModel> story(NewStory());
    IDataBase* db = doc.document.GetDataBase();
    IUndoFacility* undo = doc.Undo();
    // Taken before the import and compared at the end, to show that all the edits together form
    // one undo step.
    const int32_t level = undo->GetUndoLevel(db);
    // As the package writer writes a table: its attributes and closer, then
    // the cells with theirs, the cell texts among them.
    int32_t count = -1;
    // In this input the TABLE values after "on" begin with the id 9, then two rows and two
    // columns. A cell gives its row, column, row span and column span. Formatting instructions
    // come before the matching TATTR closer, while the font size behind the closer belongs to the
    // cell's text.
    const int32_t result = fUpdater->UpdateStoryText(
        Parse("<TEXT>a<?TABLE on:9:2:2:0:0?><?TCDIMENSIONS 1:150.5:0:0?><?TATTR off:table?><?TABLEROW on:0?>"
              "<?TABLECELL on:0:0:1:1:7?><?TEINSET 1:2:3:4?><?TATTR off:cell?><?CFONTSIZE 20?>p<?TABLECELL off?>"
              "<?TABLECELL on:0:1:2:1:8?><?TATTR off:cell?>q<?ArdoINSPOINT 1:77?><?TABLECELL off?>"
              "<?TABLEROW off?><?TABLEROW on:1?><?TABLECELL on:1:0:1:1:9?><?TATTR off:cell?>r<?TABLECELL off?>"
              "<?TABLEROW off?><?TABLE off:9?>b<?EMSPACE?><?ArdoINSPOINT 1:78?>c</TEXT>"),
        story.get(), 0, &count);
    EXPECT_EQ(result, DLContentUpdater::kImported) << fUpdater->GetLastError();
    // The story holds its own text, the table's anchor and the insertion
    // point (special characters stay in front of it); the cell texts lie in
    // the table.
    EXPECT_EQ(Text(story.get()), std::wstring(L"a") + kTextChar_Table + L"b\u2003\uFEFF" L"c");
    // The characters are a, the table's anchor, b, the em space, the insertion point's mark and c.
    // The cell texts p, q and r are not counted, although the same import wrote them.
    EXPECT_EQ(count, 6);
    // The mark has index 4, after a, the anchor, b and the em space; index 5 is the plain c and
    // carries no id.
    EXPECT_EQ(InsPointAt(story.get(), 4), 78);
    EXPECT_EQ(InsPointAt(story.get(), 5), 0);

    // The anchor at index 1 owns the table frame, and the table model is reached through it.
    InterfacePtr<ITableFrame> frame(db, story->GetOwnedItemAt(1), IID_ITABLEFRAME);
    ASSERT_TRUE(frame);
    InterfacePtr<ITableModel> table(frame->QueryModel());
    EXPECT_EQ(table->GetTotalRows(), 2);
    EXPECT_EQ(table->GetTotalCols(), 2);
    // The cell in row 0, column 1 was given as 2 rows by 1 column. It also covers row 1, which is
    // why the second row of the input has only one cell.
    EXPECT_EQ(table->GetCellSpan({0, 1}), (GridSpan{2, 1}));
    InterfacePtr<ITableTextContainer> cells(table, IID_ITABLETEXTCONTAINER);
    InterfacePtr<ITextModel> cellText(db, table->GetTableTextModelUID(), IID_ITEXTMODEL);
    auto range = [&](GridAddress cell) {
        int32_t start = 0, end = 0;
        EXPECT_TRUE(cells->GetCellTextRange(cell, start, end));
        // Answers start and length. One is taken off for the character that ends the cell: the
        // cell with p covers two characters and gives length 1.
        return std::make_pair(start, end - start - 1);
    };
    auto read = [&](GridAddress cell) { return cellText->CopyRange(range(cell).first, range(cell).second); };
    EXPECT_EQ(read({0, 0}), L"p");
    // An insertion point inside a cell puts its mark into the cell's text, not into the story
    // around the table.
    EXPECT_EQ(read({0, 1}), L"q\uFEFF");
    EXPECT_EQ(read({1, 0}), L"r");
    EXPECT_EQ(RealAt(cellText.get(), range({0, 0}).first, HostTextAttr::kPointSize), 20);
    // The size set in the first cell must not run on into the text of a later one.
    EXPECT_NE(RealAt(cellText.get(), range({1, 0}).first, HostTextAttr::kPointSize), 20);
    // The q is the first character of the cell, so the mark with id 77 follows one further on.
    EXPECT_EQ(InsPointAt(cellText.get(), range({0, 1}).first + 1), 77);
    // The table's and the first cell's formatting.
    InterfacePtr<ITableAttrAccessor> attributes(table, IID_ITABLEATTRACCESSOR);
    // The dimensions instruction named column 1 with 150.5, so the value is asked of that column.
    InterfacePtr<ITextAttrRealNumber> width(
        static_cast<ITextAttrRealNumber*>(attributes->QueryColAttribute(1, ClassID(0xB60D), IID_ITEXTATTRREAL)));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->Get(), 150.5);
    for (const GridAddress cell : {GridAddress{0, 0}, GridAddress{1, 0}}) {
        InterfacePtr<ITextAttrRealNumber> inset(static_cast<ITextAttrRealNumber*>(
            attributes->QueryCellAttribute(cell, ClassID(0xB62D), IID_ITEXTATTRREAL)));
        // The attribute asked for holds the third of the four insets 1:2:3:4, so the first cell
        // gives 3. The cell below had no inset instruction and must show 0, which also proves that
        // the attribute is there, since a missing one would give -1.
        EXPECT_EQ(inset ? inset->Get() : -1, cell.row == 0 ? 3 : 0) << cell.row;
    }

    // One undo step takes all of it back.
    EXPECT_EQ(undo->GetUndoLevel(db), level + 1);
    EXPECT_EQ(undo->Undo(db), kSuccess);
    // The text model is fetched again by its UID, so the check reads the state after the undo
    // through a fresh interface.
    InterfacePtr<ITextModel> undone(db, ::GetUID(story.get()), IID_ITEXTMODEL);
    EXPECT_EQ(Text(undone.get()), L"");
}

TEST_F(ContentUpdaterTest, TableInstructionsOutOfPlaceAndUnreadableTableFormatting)
{
    struct Case {
        const char* xml;
        int32_t result;
        const wchar_t* text;
    };
    // The oversized tables test two bounds. 100000 by 100000 is ten thousand million cells, more
    // than 32 bits can count. In the last case 1 + 2147483647 + 2147483647 is 4294967295, which as
    // a signed 32-bit number reads -1 and would slip under a simple upper limit.
    const Case cases[] = {
        // Cells and closers without a table, and a table that cannot be
        // built (no columns), leave the text where it is.
        {"<TEXT><?TABLECELL on:0:0:1:1?>a<?TEINSET 1:1:1:1?><?TATTR off:cell?><?TABLECELL off?>"
         "<?TABLE off?>b</TEXT>",
         DLContentUpdater::kImported, L"ab"},
        {"<TEXT>a<?TABLE on:1:1:0:0:0?><?TABLE off?>b</TEXT>", DLContentUpdater::kImported, L"ab"},
        // Insertion points of another kind or without an id add nothing.
        {"<TEXT>a<?ArdoINSPOINT 2:7?><?ArdoINSPOINT 1:0?><?ArdoINSPOINT 1?>b</TEXT>", DLContentUpdater::kImported,
         L"ab"},
        // Table formatting that cannot be read ends the import; what came
        // before stays.
        {"<TEXT>a<?TABLE on:1:1:1:0:0?><?TCDIMENSIONS 0:wide:1:1?><?TATTR off:table?>b</TEXT>",
         DLContentUpdater::kUnreadableInstruction, nullptr},
        {"<TEXT>a<?ArdoINSPOINT 1:x?>b</TEXT>", DLContentUpdater::kUnreadableInstruction, L"a"},
        // A table beyond the cell bound, or whose rows wrap in 32 bits, is
        // refused before anything of it is built.
        {"<TEXT>a<?TABLE on:1:100000:100000:0:0?>b<?TABLE off?></TEXT>", DLContentUpdater::kUnreadableInstruction,
         L"a"},
        {"<TEXT>a<?TABLE on:1:1:2:2147483647:2147483647?>b<?TABLE off?></TEXT>",
         DLContentUpdater::kUnreadableInstruction, L"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new story for each case, so whatever an interrupted import leaves behind cannot reach
        // the next one.
        InterfacePtr<ITextModel> story(NewStory());
        EXPECT_EQ(fUpdater->UpdateStoryText(Parse(c.xml), story.get(), 0), c.result);
        // A null text marks the case where the table was already built when the import ended: the
        // a and the table's anchor stay, and the b behind them never arrives.
        const std::wstring expected = c.text != nullptr ? c.text : std::wstring(L"a") + kTextChar_Table;
        EXPECT_EQ(Text(story.get()), expected);
        // An error text goes with each refused import and with none of the successful ones,
        // including those that skip misplaced instructions.
        EXPECT_EQ(fUpdater->GetLastError().empty(), c.result == DLContentUpdater::kImported);
    }
}

}  // namespace
