// The model plug-in's content updater over a document, the library-entity
// command's data and the deferred placement: story text with its
// formatting and tag, the value readers, tables built from their
// instructions, images placed and named, inline graphics reused, previews
// taken from a package, and the errors of an update.

#include "ArdoCompression.h"
#include "TwZip.h"
#include "ArdoDPlaceProcessor.h"
#include "ContentTestSupport.h"
#include "DLXMLContent.h"
#include "IArdoIDCommandsDataManager.h"
#include "IArdoModelUtils.h"
#include "NewEiFromLibraryCmd.h"
#include "ArdoContentUpdater.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "TwOxDocData.h"
#include "FakeTagUtils.h"
#include "IArdoInsPointDataAttr.h"
#include "ITwDLDataTagTextAttr.h"
#include "ISubject.h"
#include "TwModelIDs.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwContentXml.h"
#include "TwException.h"
#include "TwUCSConv.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "IImageData.h"
#include "ILayout.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

#include <Magick++.h>
#include <chrono>
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>

XERCES_CPP_NAMESPACE_USE

namespace {

// Widens each char by itself without decoding, so the result is right for ASCII text only.
std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Downloads binaries from a table of the test instead of the server.
class LocalUpdater : public ArdoContentUpdater {
public:
    using ArdoContentUpdater::ArdoContentUpdater;
    // Maps a binary id to the path of a local file. An id that is not in the table downloads as an
    // empty path.
    std::map<int32_t, std::wstring> binaries;

protected:
    std::wstring DownloadBinary(int32_t binaryId) override
    {
        const auto found = binaries.find(binaryId);
        return found == binaries.end() ? std::wstring() : found->second;
    }
};

// Keeps the frame and the node id of each placement in order of arrival.
class Recorder : public ArdoBaseContentUpdater::Listener {
public:
    void FramePlaced(const UIDRef& frame, int32_t nodeId) override { placed.emplace_back(frame, nodeId); }
    std::vector<std::pair<UIDRef, int32_t>> placed;
};

class ContentUpdaterModelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both libraries must be initialized before their first use. Xerces counts the calls of
        // Initialize, so this one may stand beside another in the same program.
        XMLPlatformUtils::Initialize();
        Magick::InitializeMagick(nullptr);
    }
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        IDataBase* db = doc.document.GetDataBase();
        // The database's root object is the document itself. reset takes over the reference that
        // Instantiate returns.
        fDocument.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
        fUpdater = std::make_unique<LocalUpdater>(fDocument.get());
        // A plain grey picture of 20 by 10 pixels with three bytes each, 600 bytes in all; the
        // tests use it wherever a readable image is needed.
        std::vector<uint8_t> pixels(20 * 10 * 3, 128);
        Magick::Image image(20, 10, "RGB", Magick::CharPixel, pixels.data());
        image.write(fTemp / "picture.png");
    }
    void TearDown() override
    {
        // The updater was given the bare document pointer, so it has to go before the document's
        // reference does.
        fUpdater.reset();
        fDocument.reset();
    }
    // The parsed document is kept in fXml and replaces the one before. Elements from an earlier
    // call are invalid after the next, so tests fetch their nodes again each time.
    DOMElement* Parse(const std::string& xml)
    {
        std::string error;
        fXml = TwParseContentXml(xml, error);
        EXPECT_TRUE(fXml) << error;
        return fXml ? fXml->getDocumentElement() : nullptr;
    }
    UIDRef Story(const std::wstring& text)
    {
        return TwGetStoryRef(doc.AddTextFrame(text, PMRect(0, 0, 300, 300)));
    }
    // The last character is left out because a story ends with a paragraph end of its own, which
    // the expected texts do not mention.
    static std::wstring Text(const UIDRef& story)
    {
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        return text->CopyRange(0, text->TotalLength() - 1);
    }
    // Each call appends to what the story already holds, so expected texts grow through a test.
    // The node number becomes the tag's index, while 6 and 123 become its object type and id.
    std::wstring Update(const UIDRef& story, const std::string& xml, int32_t node = 5)
    {
        fUpdater->UpdateStory(Parse(xml), story, kInvalidUID, node, 6, 123, fReusable);
        return Text(story);
    }
    UIDRef NewGraphicFrame()
    {
        IDataBase* db = doc.document.GetDataBase();
        // Changes to the database have to happen inside a transaction; the frame's reference is
        // formed after it is closed.
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
        const UID frame = HostLayout::NewGraphicFrame(db, layer, PMRect(10, 10, 110, 60));
        db->EndTransaction();
        return UIDRef(db, frame);
    }
    static std::wstring Attribute(const DOMElement* element, const char* name)
    {
        return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
    }

    OxTestDocument doc;
    ardotest::TempDir fTemp{"model-updater"};
    InterfacePtr<IDocument> fDocument;
    std::unique_ptr<LocalUpdater> fUpdater;
    // Owns the tree that the pointers returned by Parse lead into.
    TwDOMDocumentPtr fXml;
    // Inline items that an update may use again; the updater takes an item out of the set when it
    // does.
    std::set<UID> fReusable;
};

// Answers an empty string where no font style is set, so "no style" and "empty style" look alike
// to the tests.
std::wstring FontStyleAt(const UIDRef& story, int32_t index)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    InterfacePtr<ITextAttrString> style(
        static_cast<ITextAttrString*>(chars->QueryAttributeAt(index, HostTextAttr::kFontStyle, IID_ITEXTATTRSTRING)));
    return style ? style->Get().GetWideString() : std::wstring();
}

TEST_F(ContentUpdaterModelTest, TextIsAppendedFormattedAndTagged)
{
    const UIDRef story = Story(L"x");
    // The text goes in behind the "x" that was there, so A is at index 1 and B at 2. Only B
    // follows the bold instruction.
    EXPECT_EQ(Update(story, "<TEXT>A<?CBOLD on?>B</TEXT>"), L"xAB");
    EXPECT_NE(FontStyleAt(story, 1), L"Bold");
    EXPECT_EQ(FontStyleAt(story, 2), L"Bold");
    // Text that was in the story before the update must not be tagged as part of the entity.
    EXPECT_EQ(InterfacePtr<ITwDLDataTagTextAttr>(FakeQueryTag(story, 0)), nullptr);
    for (int32_t at : {1, 2}) {
        InterfacePtr<ITwDLDataTagTextAttr> tag(FakeQueryTag(story, at));
        ASSERT_TRUE(tag) << at;
        EXPECT_EQ(tag->GetObjectType(), 6);
        EXPECT_EQ(tag->GetObjectId(), 123);
        // 5 is the default node number of Update, and the name below is that of the XML element.
        EXPECT_EQ(tag->GetTagIndex(), 5);
        EXPECT_EQ(tag->GetName().GetWideString(), L"TEXT");
    }
    // The comparison is exact, and the state starts afresh with each node.
    EXPECT_EQ(Update(story, "<TEXT><?CBOLD ON?>C</TEXT>"), L"xABC");
    EXPECT_NE(FontStyleAt(story, 3), L"Bold");
    EXPECT_EQ(Update(story, "<TEXT>D</TEXT>"), L"xABCD");
    EXPECT_NE(FontStyleAt(story, 4), L"Bold");
}

TEST_F(ContentUpdaterModelTest, EachMixOfCharacterFormattingHoldsWhereverItComesBack)
{
    // The mixes come back in another order, with small caps and a script
    // position in between; each run has exactly its own mix.
    const UIDRef story = Story(L"x");
    // Each letter is a run of its own at index 1 to 9. Bold starts at b, italic joins it at c,
    // bold alone ends at d, and so e is italic with small caps. From f on the same styles are
    // built up a second time, in another order.
    EXPECT_EQ(Update(story, "<TEXT>a<?CBOLD on?>b<?CITALIC on?>c<?CBOLD off?>d<?CCAP small_lowercase?>"
                            "e<?CITALIC off?><?CCAP normal?><?CSCRIPT superscript?>f<?CSCRIPT normal?>"
                            "<?CBOLD on?>g<?CITALIC on?>h<?CBOLD off?><?CITALIC off?>i</TEXT>"),
              L"xabcdefghi");
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    // -1 stands for an attribute that is not set at that position.
    auto intAt = [&](int32_t index, ClassID attribute) {
        InterfacePtr<ITextAttrInt32> value(
            static_cast<ITextAttrInt32*>(chars->QueryAttributeAt(index, attribute, IID_ITEXTATTRINT)));
        return value ? value->Get() : -1;
    };
    // An empty style or a 0 does not mean a fixed value but "the same as the untouched first
    // character".
    const struct {
        int32_t at;
        const wchar_t* fontStyle;
        int32_t capitalization;
        int32_t position;
    } kRuns[] = {{1, L"", 0, 0}, {2, L"Bold", 0, 0}, {3, L"Bold Italic", 0, 0}, {4, L"Italic", 0, 0},
                 {5, L"Italic", 2, 0}, {6, L"", 0, 1}, {7, L"Bold", 0, 0}, {8, L"Bold Italic", 0, 0},
                 {9, L"", 0, 0}};
    // Read from the "x" at index 0, which the update did not touch, so the test does not depend on
    // the host's default values.
    const int32_t plainCapitalization = intAt(0, ClassID(0x1B11));
    const int32_t plainPosition = intAt(0, ClassID(0x1B3C));
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.at);
        if (*run.fontStyle != 0)
            EXPECT_EQ(FontStyleAt(story, run.at), run.fontStyle);
        else
            EXPECT_EQ(FontStyleAt(story, run.at), FontStyleAt(story, 0));
        EXPECT_EQ(intAt(run.at, ClassID(0x1B11)), run.capitalization != 0 ? run.capitalization : plainCapitalization);
        EXPECT_EQ(intAt(run.at, ClassID(0x1B3C)), run.position != 0 ? run.position : plainPosition);
    }
}

TEST_F(ContentUpdaterModelTest, FormattingValuesAreRead)
{
    struct Case {
        const wchar_t* data;
        std::wstring styleName;
    };
    // The style name is what follows the two numbers, with single or doubled colons between the
    // fields. It is taken as it stands, including the "#\#" in the middle, and without a name the
    // result is empty.
    for (const Case& c : {Case{L"on:1:2:Heads#\\#Title", L"Heads#\\#Title"}, Case{L"off", L""},
                          Case{L"on:1:2", L""}, Case{L"", L""}, Case{L"on::1::2::Body", L"Body"}})
        EXPECT_EQ(ArdoContentUpdater::ParseCPIValue(c.data), c.styleName) << c.data;

    struct List {
        const wchar_t* data;
        int32_t kind;
        int32_t level;
    };
    // Before: kind 0, level 3.
    for (const List& c : {List{L"", 0, 3}, List{L"N:2:1:3:-1:0:0:0:N", 2, 2},
                          List{L"N:2:107634:a:1:r:-1:0:0:0:B", 1, 2}, List{L"N:2:1:3:r:5:Bul:0:0:0:b", 1, 2},
                          List{L"B:c:1:3:r:-1:0:0:0:B", 2, 3}, List{L"N:4", 2, 4},
                          // As the paragraph attributes write them.
                          List{L"N:1:107639:A:^#.^t:L:-1::OFF:1:OFF:N:1.:", 2, 1},
                          List{L"N:2:5::^#.^t:R:7:Emph:ON:1:OFF:B::", 1, 2},
                          List{L"B:L:U:8226:-1::Regular:-1::\t", 2, 3}}) {
        // The function changes only what the text mentions, so each case starts from known values.
        // Empty text leaves 0 and 3, "N:4" gives kind 2 and level 4, and the texts starting with B
        // give kind 2 but leave the level at 3.
        int32_t kind = 0, level = 3;
        ArdoContentUpdater::ParsePBNValue(c.data, kind, level);
        EXPECT_EQ(kind, c.kind) << c.data;
        EXPECT_EQ(level, c.level) << c.data;
    }

    EXPECT_TRUE(fUpdater->ReadFormatInstruction(L"CSCRIPT", L"superscript"));
    EXPECT_EQ(fUpdater->GetFormatState().scriptPosition, 1);
    // An unknown value such as "sub" is still accepted as a script instruction, but it sets the
    // position back from 1 to 0 instead of keeping the superscript.
    EXPECT_TRUE(fUpdater->ReadFormatInstruction(L"CSCRIPT", L"sub"));
    EXPECT_EQ(fUpdater->GetFormatState().scriptPosition, 0);
    EXPECT_TRUE(fUpdater->ReadFormatInstruction(L"CCAP", L"small_lowercase"));
    EXPECT_TRUE(fUpdater->GetFormatState().smallCaps);
    // The answer is false for a paragraph style name even though the name is stored, so the return
    // value must not be read as "instruction ignored".
    EXPECT_FALSE(fUpdater->ReadFormatInstruction(L"PSTYLENAME", L"Body"));
    EXPECT_EQ(fUpdater->GetFormatState().paragraphStyleName, L"Body");
}

TEST_F(ContentUpdaterModelTest, TableInstructionsBuildATableWithItsCellTexts)
{
    const UIDRef story = Story(L"");
    // The table has 2 rows and 2 columns. Column 1 is 150.5 wide, the cell at row 0, column 1
    // covers two rows, and the inset is given while cell 0, 0 is open. The "a" goes before the
    // table and the "b" behind it.
    const std::wstring text = Update(story,
                                     "<TEXT>a<?TABLE on:9:2:2:0:0?>"
                                     "<?TCDIMENSIONS 1:150.5:0:0?><?TRDIMENSIONS 0:1:30:0:0?>"
                                     "<?TABLECELL on:0:0:1:1?>p<?TEINSET 1:2:3:4?><?TABLECELL off?>"
                                     "<?TABLECELL on:0:1:2:1?>q<?TABLECELL off?>"
                                     "<?TABLECELL on:1:0:1:1?>r<?TABLECELL off?>"
                                     "<?TATTR off:table?><?TABLE off?>b</TEXT>");
    // "off" puts insertion behind the table's anchor.
    EXPECT_EQ(text, std::wstring(L"a") + kTextChar_Table + L"b");
    // The updater stacks up open tables, open cells and the places to return to. After balanced
    // instructions all three must be empty, or the next text would go into a cell.
    EXPECT_TRUE(fUpdater->GetOpenTables().empty());
    EXPECT_TRUE(fUpdater->GetOpenCells().empty());
    EXPECT_TRUE(fUpdater->GetResumePositions().empty());

    InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
    // The table hangs on its anchor character, which is at index 1, right after the "a".
    InterfacePtr<ITableFrame> frame(story.GetDataBase(), model->GetOwnedItemAt(1), IID_ITABLEFRAME);
    ASSERT_TRUE(frame);
    InterfacePtr<ITableModel> table(frame->QueryModel());
    EXPECT_EQ(table->GetTotalRows(), 2);
    EXPECT_EQ(table->GetTotalCols(), 2);
    EXPECT_EQ(table->GetCellSpan({0, 1}), (GridSpan{2, 1}));  // 2 x 1 merged
    EXPECT_EQ(table->GetCellSpan({0, 0}), (GridSpan{1, 1}));
    InterfacePtr<ITableTextContainer> cells(table, IID_ITABLETEXTCONTAINER);
    // The cells' texts are not in the story but in a text model of the table's own, which is why
    // the story text above shows only the anchor.
    InterfacePtr<ITextModel> cellText(story.GetDataBase(), table->GetTableTextModelUID(), IID_ITEXTMODEL);
    auto read = [&](GridAddress cell) {
        int32_t start = 0, end = 0;
        // The range of a cell includes its closing character, so one is taken off. The "?" marks a
        // cell without a range and cannot be mistaken for an empty cell.
        return cells->GetCellTextRange(cell, start, end) ? cellText->CopyRange(start, end - start - 1) : L"?";
    };
    EXPECT_EQ(read({0, 0}), L"p");
    EXPECT_EQ(read({0, 1}), L"q");
    EXPECT_EQ(read({1, 0}), L"r");
    InterfacePtr<ITableAttrAccessor> attributes(table, IID_ITABLEATTRACCESSOR);
    InterfacePtr<ITextAttrRealNumber> width(
        static_cast<ITextAttrRealNumber*>(attributes->QueryColAttribute(1, ClassID(0xB60D), IID_ITEXTATTRREAL)));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->Get(), 150.5);
    // Of the four values in "1:2:3:4" the attribute read here receives the third.
    InterfacePtr<ITextAttrRealNumber> inset(static_cast<ITextAttrRealNumber*>(
        attributes->QueryCellAttribute({0, 0}, ClassID(0xB62D), IID_ITEXTATTRREAL)));
    ASSERT_TRUE(inset);
    EXPECT_EQ(inset->Get(), 3);

    // The table anchor and the text around it are tagged; cell texts are not.
    for (int32_t at : {0, 1, 2})
        EXPECT_TRUE(InterfacePtr<ITwDLDataTagTextAttr>(FakeQueryTag(story, at))) << at;
}

TEST_F(ContentUpdaterModelTest, InstructionsWithoutATableAndInsertionPoints)
{
    const UIDRef story = Story(L"");
    // Cell instructions without a table, a table that cannot be built and
    // insertion points of another kind or id 0 do nothing.
    EXPECT_EQ(Update(story, "<TEXT><?TABLECELL on:0:0:1:1?>a<?TEINSET 1:1:1:1?><?TABLECELL off?>"
                            "<?ArdoINSPOINT 2:7?><?ArdoINSPOINT 1:0?><?ArdoINSPOINT 1:x?></TEXT>"),
              L"a");
    // A table with zero rows cannot be built. Its "on" opens nothing, its "off" closes nothing,
    // and the "b" goes straight into the story behind the "a" of the first update.
    EXPECT_EQ(Update(story, "<TEXT><?TABLE on:1:0:2?>b<?TABLE off?></TEXT>"), L"ab");
    EXPECT_TRUE(fUpdater->GetOpenTables().empty());
    // An insertion point is one character of its own, here at index 3. The literal is split
    // because "d" is a hexadecimal digit and would otherwise be read as part of the \xFEFF escape.
    EXPECT_EQ(Update(story, "<TEXT>c<?ArdoINSPOINT 1:77?>d</TEXT>"), L"abc\xFEFF" L"d");
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    // The id is stored as an attribute of that single character, so the query at 3 finds it and
    // the one at 4 must not.
    InterfacePtr<IArdoInsPointDataAttr> point(static_cast<IArdoInsPointDataAttr*>(
        chars->QueryAttributeAt(3, kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetId(), 77);
    // The text after it is no part of the point.
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(chars->QueryAttributeAt(4, kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
}

// A table asking for more cells than a table of content may have is an error
// of the update, found at once, before anything is built; row counts whose
// sum wraps in 32 bits make no small table.
TEST_F(ContentUpdaterModelTest, TablesBeyondTheCellBoundAreErrorsOfTheUpdate)
{
    const UIDRef story = Story(L"");
    // The first case is simply too large. In the others the last two numbers add to the rows: 1 +
    // 2147483647 + 2147483647 is 4294967295, which is -1 in 32 bits, and 2147483647 + 2147483647 +
    // 2 is 4294967296, which wraps to 0. The sum therefore has to be formed in a wider type before
    // it is compared.
    for (const std::string table : {"on:9:100000:100000:0:0", "on:9:1:2:2147483647:2147483647",
                                    "on:9:2147483647:1:2147483647:2"}) {
        SCOPED_TRACE(table);
        const auto start = std::chrono::steady_clock::now();
        try {
            Update(story, "<TEXT>a<?TABLE " + table + "?>b<?TABLE off?></TEXT>");
            // Reached only if Update returns normally, which would mean that the table was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const TwTableTooLarge& e) {
            const std::string* message = TwExceptionMessage(e);
            ASSERT_NE(message, nullptr);
            EXPECT_NE(message->find("at most 100000 cells"), std::string::npos) << *message;
        }
        // The time limit shows that the size is checked first: building that many cells would take
        // far longer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // The exception leaves the updater without a half-opened table, so the same updater can go
        // on with the next case.
        EXPECT_TRUE(fUpdater->GetOpenTables().empty());
    }
}

TEST_F(ContentUpdaterModelTest, PlaceImageNamesThePreviewAndCreatesAMissingGraphic)
{
    const UIDRef frame = NewGraphicFrame();
    DOMElement* node = Parse("<IMG nodeid=\"45\"><CAPTION>c</CAPTION></IMG>");
    fUpdater->PlaceImage(frame, node, 45, 6, 123);
    // The missing GRAPHIC is inserted as the first child, before the CAPTION that was there.
    const auto* graphic = static_cast<const DOMElement*>(node->getFirstChild());
    ASSERT_EQ(TwUCSConv::ToWString(graphic->getNodeName()), L"GRAPHIC");
    // The name is put together from object type, object id and node id: 6, 123 and 45.
    EXPECT_EQ(Attribute(graphic, "preview"), L"prev_6_123_45.png");
    // Without a binary there is nothing to place, but the attribute is written all the same.
    EXPECT_TRUE(graphic->hasAttribute(TwUCSConv("src").GetText()));
    // The frame itself carries the same preview name and tag values, so that it can be traced back
    // to its node without the XML.
    const DLPageItem item(frame);
    EXPECT_EQ(item.GetPreviewName(), L"prev_6_123_45.png");
    EXPECT_EQ(item.GetTagIndex(), 45);
    EXPECT_EQ(item.GetTagObjectId(), 123);
    EXPECT_TRUE(item.IsPreviewChanged());

    // A downloaded binary is placed and its file becomes "src", whatever
    // the preview attribute said.
    fUpdater->binaries[9] = W(fTemp / "picture.png");
    // This element has no node id of its own; the 45 in the preview name comes from the argument.
    // The new Parse has discarded the first tree, so `graphic` is looked up again.
    node = Parse("<IMG><GRAPHIC binaryId=\"9\" preview=\"other.png\"/></IMG>");
    fUpdater->PlaceImage(frame, node, 45, 6, 123);
    graphic = static_cast<const DOMElement*>(node->getFirstChild());
    EXPECT_EQ(Attribute(graphic, "preview"), L"prev_6_123_45.png");
    EXPECT_EQ(Attribute(graphic, "src"), L"file://" + fUpdater->binaries[9]);
    EXPECT_EQ(DLPageItem(frame).GetBinaryId(), 9);
}

TEST_F(ContentUpdaterModelTest, FailuresAreErrorsOfTheUpdate)
{
    const UIDRef frame = NewGraphicFrame();
    const std::wstring broken = W(fTemp / "broken.png");
    // The file exists and has an image's extension, so the failure comes from reading its
    // contents.
    std::ofstream(fTemp / "broken.png") << "no image";
    fUpdater->binaries[3] = broken;
    try {
        fUpdater->PlaceImage(frame, Parse("<IMG><GRAPHIC binaryId=\"3\"/></IMG>"), 1, 6, 123);
        ADD_FAILURE() << "no exception";
    } catch (const TwImportImageException& e) {
        const std::string* message = TwExceptionMessage(e);
        ASSERT_NE(message, nullptr);
        // The message names the file that could not be placed, which is the only hint a user gets
        // about which image is at fault.
        EXPECT_EQ(*message, "Placing: " + fTemp / "broken.png");
    }
    // An id that is not a number is an error and is not treated as "no binary".
    EXPECT_THROW(fUpdater->PlaceImage(frame, Parse("<IMG><GRAPHIC binaryId=\"x1\"/></IMG>"), 1, 6, 123),
                 TwException);
    const UIDRef story = Story(L"");
    // The same holds for the UID of an inline graphic: "u" is no number, so the update ends with
    // an exception instead of creating a new frame.
    EXPECT_THROW(Update(story, "<TEXT>a<GRAPHIC inlineid=\"1\" INDDinlineUID=\"u\"/></TEXT>"), TwException);
    // A frame without image gets no matrix; an image that reports no pixel
    // size is an error.
    const char* matrix = "<GRAPHIC mat00=\"1\" mat10=\"0\" mat01=\"0\" mat11=\"1\" mat02=\"0\" mat12=\"0\" "
                         "previewwidth=\"20\" previewheight=\"10\"/>";
    const UIDRef empty = NewGraphicFrame();
    EXPECT_FALSE(fUpdater->ApplyPreviewMatrix(empty, Parse(matrix), false));
    fUpdater->binaries[4] = W(fTemp / "picture.png");
    fUpdater->PlaceImage(empty, Parse("<IMG><GRAPHIC binaryId=\"4\"/></IMG>"), 1, 6, 123);
    // The image is an item inside the frame and exists only since the placement above; its
    // attributes are reached through it.
    const UIDRef image = DLContentUpdater::GetGraphicItems(empty);
    ASSERT_NE(image, UIDRef::gNull);
    EXPECT_TRUE(fUpdater->ApplyPreviewMatrix(empty, Parse(matrix), false));
    InterfacePtr<IImageDataAccess> access(image, IID_IIMAGEDATAACCESS);
    InterfacePtr<IImageAttributes> attributes(image.GetDataBase(), access->GetImageAttributesUID(),
                                              IID_IIMAGEATTRIBUTES);
    ASSERT_TRUE(attributes);
    // The stored attributes are part of the document and are changed in a transaction. With the
    // zero under tag 100 the very call that succeeded above now throws.
    image.GetDataBase()->BeginTransaction();
    attributes->SetTag(100, 0);
    image.GetDataBase()->EndTransaction();
    EXPECT_THROW(fUpdater->ApplyPreviewMatrix(empty, Parse(matrix), false), TwImportImageException);
}

TEST_F(ContentUpdaterModelTest, InlineGraphicsAreCreatedOrReused)
{
    const UIDRef story = Story(L"ab");
    IDataBase* db = story.GetDataBase();
    // The new inline frame takes index 0, so the story is now an anchor followed by "ab".
    const UID oldFrame = HostLayout::NewInlineFrame(db, story.GetUID(), 0, PMRect(0, 0, 5, 5));
    ASSERT_NE(oldFrame, kInvalidUID);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    // The story owns a holder item, and the frame is a separate object inside it. The XML and the
    // reusable set name the holder, while names and notifications concern the frame.
    const UID holder = text->GetOwnedItemAt(0);
    fReusable = {holder};
    Recorder recorder;
    fUpdater->AddListener(&recorder);

    const std::string xml = "<TEXT>x<GRAPHIC inlineid=\"1\" relatednodeid=\"8\" preview=\"inl_a.png\" INDDinlineUID=\"" +
                            std::to_string(holder.Get()) + "\"/>y<GRAPHIC inlineid=\"2\" width=\"30\"/></TEXT>";
    // The old anchor leaves index 0, so "ab" moves to 0 and 1. Then come "x" at 2, the reused
    // anchor at 3, "y" at 4 and the new anchor at 5.
    EXPECT_EQ(Update(story, xml), std::wstring(L"abx\xFFFC" L"y\xFFFC"));
    // The old anchor moved behind "x" (the tagged range starts one earlier).
    EXPECT_EQ(text->GetOwnedItemIndex(holder), 3);
    // A holder that has been used is taken out of the set, so a second graphic cannot claim it as
    // well.
    EXPECT_TRUE(fReusable.empty());
    EXPECT_TRUE(db->IsValidUID(oldFrame));
    EXPECT_EQ(DLPageItem(UIDRef(db, oldFrame)).GetPreviewName(), L"inl_a.png");
    // Two graphics but one notification: it carries the related node id 8 of the first, and the
    // second names no related node.
    ASSERT_EQ(recorder.placed.size(), 1u);
    EXPECT_EQ(recorder.placed[0].second, 8);
    EXPECT_EQ(recorder.placed[0].first.GetUID(), oldFrame);
    // The new inline has a new "inl_" name.
    InterfacePtr<IHierarchy> created(db, text->GetOwnedItemAt(5), IID_IHIERARCHY);
    ASSERT_TRUE(created);
    ASSERT_EQ(created->GetChildCount(), 1);
    // A graphic without a preview name gets a generated one, so only its beginning and its length
    // can be checked.
    const std::wstring name = DLPageItem(UIDRef(db, created->GetChildUID(0))).GetPreviewName();
    EXPECT_EQ(name.substr(0, 4), L"inl_");
    EXPECT_EQ(name.size(), 4u + 36u + 4u);
    for (int32_t at = 2; at <= 5; ++at)
        EXPECT_TRUE(InterfacePtr<ITwDLDataTagTextAttr>(FakeQueryTag(story, at))) << at;
    // The recorder is a local object and the updater lives until TearDown, so it must be removed
    // before the test returns.
    fUpdater->RemoveListener(&recorder);
    fUpdater->RemoveListener(&recorder);  // not registered: nothing
}

TEST_F(ContentUpdaterModelTest, PackagePreviewsArePlainNamesInsideTheExtractFolder)
{
    const std::wstring package = W(fTemp / "content.ardoe");
    {
        std::ifstream in(fTemp / "picture.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ArdoCompression writer(package);
        ASSERT_TRUE(writer.OpenForWriting());
        ASSERT_TRUE(writer.AddEntry(L"previews/inl_a.png", bytes.data(), bytes.size()));
        ASSERT_TRUE(writer.AddEntry(L"previews/../evil.png", bytes.data(), bytes.size()));
        ASSERT_TRUE(writer.Close());
    }
    // Neither folder exists yet. The path is two levels deep so that a file written to
    // "../evil.png" would turn up in "extract", where the test looks for it.
    const std::wstring folder = W(fTemp / "extract/deeper");
    fUpdater->SetPackageSource(true, package, folder);
    const UIDRef frame = NewGraphicFrame();
    DLPageItem item(frame);
    item.SetPreviewName(L"inl_a.png");
    EXPECT_EQ(fUpdater->ExtractPreviewFile(frame), folder + L"/inl_a.png");
    item.SetPreviewName(L"../evil.png");
    // The package does contain an entry by that path, so the empty answer comes from the name
    // being refused and not from a missing entry.
    EXPECT_EQ(fUpdater->ExtractPreviewFile(frame), L"");
    EXPECT_FALSE(boost::filesystem::exists(fTemp / "extract/evil.png"));
    item.SetPreviewName(L"missing.png");
    // A name that the package lacks gives an empty path and no exception.
    EXPECT_EQ(fUpdater->ExtractPreviewFile(frame), L"");
}

// A plain tar archive whose one member declares `size` bytes (in the
// base-256 form that sizes beyond 8 GiB take) and brings only `data`.
std::string TarDeclaring(const std::string& name, uint64_t size, const std::string& data)
{
    std::string header(512, '\0');
    // At most 99 characters are copied, which leaves the last byte of the 100-byte name field as
    // its terminating zero.
    name.copy(&header[0], 99);
    std::memcpy(&header[100], "0000644", 7);
    std::memcpy(&header[108], "0000000", 7);
    std::memcpy(&header[116], "0000000", 7);
    // The set high bit in the first byte of the size field announces a binary number in place of
    // octal digits.
    header[124] = '\x80';
    // The number is stored with its highest byte first and ends at offset 135. For 10000000000,
    // which is 0x2540BE400, the bytes from 131 to 135 are 02, 54, 0B, E4 and 00.
    for (int i = 0; i < 8; ++i)
        header[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    std::memcpy(&header[136], "00000000000", 11);
    header[156] = '0';
    std::memcpy(&header[257], "ustar", 6);
    std::memcpy(&header[263], "00", 2);
    // The checksum is defined over a header whose checksum field holds spaces, so they must be in
    // place before the sum is formed.
    std::memset(&header[148], ' ', 8);
    unsigned sum = 0;
    // Read as unsigned char, so that the 0x80 of the size field adds 128 and not a negative
    // number.
    for (unsigned char c : header)
        sum += c;
    // Six octal digits and a zero fill seven bytes; the eighth keeps its space. The largest
    // possible sum, 512 times 255, still fits into six digits.
    std::snprintf(&header[148], 8, "%06o", sum);
    // Fills the data up to a multiple of 512 bytes: the three bytes of "PNG" are followed by 509
    // zeros.
    return header + data + std::string(512 - data.size() % 512, '\0');
}

// A preview is taken from a tar package only and up to its bound: a member
// declaring 10 GB, or one whose data runs past the bound, is an error of the
// update found at once, and leaves no file; a zip package has no previews.
TEST_F(ContentUpdaterModelTest, PreviewsBeyondTheirBoundOrOutsideATarAreRefused)
{
    const std::wstring folder = W(fTemp / "extract");
    const UIDRef frame = NewGraphicFrame();
    DLPageItem(frame).SetPreviewName(L"big.png");
    const std::string declaring = fTemp / "declaring.ardoe";
    // The header promises 10 GB and three bytes follow, so an extraction that relies on the
    // declared size would go wrong here.
    std::ofstream(declaring, std::ios::binary) << TarDeclaring("previews/big.png", 10000000000ull, "PNG");
    const std::string filled = fTemp / "filled.ardoe";
    {
        // One byte more than the bound, and all of it really present: the smallest preview that
        // has to be refused.
        const std::string bytes(ArdoContentUpdater::kMaxPreviewBytes + 1, 'x');
        ArdoCompression writer(W(filled));
        ASSERT_TRUE(writer.OpenForWriting());
        ASSERT_TRUE(writer.AddEntry(L"previews/big.png", bytes.data(), bytes.size()));
        ASSERT_TRUE(writer.Close());
    }
    const std::string zipped = fTemp / "zipped.ardoe";
    {
        // The entry has the same name as in the tar packages, so only the kind of archive makes
        // the difference.
        TwZip zip(W(zipped), true);
        ASSERT_TRUE(zip.AddFile(W(fTemp / "picture.png"), L"previews/big.png"));
        zip.Close();
    }
    for (const std::string& package : {declaring, filled}) {
        SCOPED_TRACE(package);
        fUpdater->SetPackageSource(true, W(package), folder);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(fUpdater->ExtractPreviewFile(frame), TwImportImageException);
        // Refusing has to happen without first reading or reserving the declared amount, which the
        // time limit makes visible.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(boost::filesystem::exists(fTemp / "extract/big.png"));
    }
    fUpdater->SetPackageSource(true, W(zipped), folder);
    // A zip package is treated as having no preview: an empty path, not an exception as for the
    // two oversized ones.
    EXPECT_EQ(fUpdater->ExtractPreviewFile(frame), L"");
}

}  // namespace

namespace {

// The library-entity command's data store and the deferred placement.
class LibraryCommandTest : public testing::Test {
protected:
    void SetUp() override { RegisterFakeTagUtils(doc.Session()); }
    // The store is an interface of the document, so each test's document has its own numbering
    // starting at 1.
    InterfacePtr<IArdoIDCommandsDataManager> Store() const
    {
        return InterfacePtr<IArdoIDCommandsDataManager>(doc.document, IID_IARDOIDCOMMANDSDATAMANAGER);
    }
    OxTestDocument doc;
};

TEST_F(LibraryCommandTest, DataNumbersStartAtOneAndUnknownNumbersHaveNoData)
{
    InterfacePtr<IArdoIDCommandsDataManager> store(Store());
    ASSERT_TRUE(store);
    // Numbers begin at 1, so 0 finds nothing, both before and after data is added.
    EXPECT_EQ(store->GetCommandData(0), nullptr);
    auto* first = new ArdoIDCommandData;
    EXPECT_EQ(store->AddCommandData(first), 1);
    EXPECT_EQ(store->AddCommandData(new ArdoIDCommandData), 2);
    EXPECT_EQ(store->GetCommandData(1), first);
    EXPECT_EQ(store->GetCommandData(3), nullptr);
}

TEST_F(LibraryCommandTest, TheCommandsDataSurvivesUndoAndRedo)
{
    // The command and its data alone: the document observer, which acts on
    // the data, is not listening.
    InterfacePtr<IObserver> observer(doc.document, IID_IDLDOCOBSERVER);
    if (observer)
        observer->AutoDetach();
    const UIDRef frame = doc.AddTextFrame(L"lib");
    DLPageItem(frame).SetEiId(7);
    DLPageItem(frame).SetEiType(3);
    IDataBase* db = frame.GetDataBase();
    // The log is emptied so that the count further down covers just the two runs of the command.
    FakeTagCalls().clear();
    // A new command is created for each run, with only the item list differing.
    auto run = [](const UIDList& items) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kNewEiFromLibraryCmdBoss));
        EXPECT_TRUE(command);
        command->SetItemList(items);
        return CmdUtils::ProcessCommand(command);
    };
    // Without items the listeners hear of it, and nothing is kept.
    ASSERT_EQ(run(UIDList(db)), kSuccess);
    EXPECT_EQ(Store()->GetCommandData(1), nullptr);
    ASSERT_EQ(run(UIDList(frame)), kSuccess);
    // One call for each run, the one without items included.
    EXPECT_EQ(std::count_if(FakeTagCalls().begin(), FakeTagCalls().end(),
                            [](const FakeTagCall& call) { return call.what == "library-items-added"; }),
              2);
    // Number 1 belongs to the second run, because the run without items stored nothing.
    auto* data = dynamic_cast<NewEiFromLibraryCmdData*>(Store()->GetCommandData(1));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetEiId(), 7);
    EXPECT_EQ(data->GetEiType(), 3);
    EXPECT_EQ(data->GetDocument(), doc.document);
    // The state follows the command: 1 after it ran, 2 after undo, 3 after redo. The same pointer
    // is read each time, since undo does not remove the data from the store.
    EXPECT_EQ(data->GetState(), 1);
    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    EXPECT_EQ(data->GetState(), 2);
    ASSERT_EQ(doc.Undo()->Redo(db), kSuccess);
    EXPECT_EQ(data->GetState(), 3);
    // Redo uses the data stored by the first run again; adding new data would fill number 2.
    EXPECT_EQ(Store()->GetCommandData(2), nullptr);

    // The content kept is the content given back.
    ardocontent::ContentRef content = ardocontent::Parsed("<EI nodeid=\"1\"><T nodeid=\"2\">kept</T></EI>");
    ardocontent::ContentRef other(new DLXMLContent(6, 7, 0));
    // Restoring before anything was saved leaves the target without a document instead of giving
    // it an empty one.
    data->RestoreContent(*other);
    EXPECT_EQ(other->GetDOMDocument(), nullptr);  // nothing kept yet
    ASSERT_TRUE(data->SaveContent(*content));
    data->RestoreContent(*other);
    ASSERT_NE(other->FindNodeById(2), nullptr);
}

TEST_F(LibraryCommandTest, PlacedItemsAreKeptPerEntity)
{
    // The processor is a single object that outlives the test and its document, so the entity must
    // be forgotten again at the end.
    ArdoDPlaceProcessor& processor = ArdoDPlaceProcessor::GetInstance();
    const UIDRef a = doc.AddItem();
    const UIDRef b = doc.AddItem();
    // The answer tells whether this was the first item of the entity: true for `a`, false for `b`,
    // although both are kept.
    EXPECT_TRUE(processor.AddPlacedItem(a, 12));
    EXPECT_FALSE(processor.AddPlacedItem(b, 12));
    EXPECT_EQ(processor.FindItems(12).Length(), 2);
    EXPECT_TRUE(processor.FindItems(12).Contains(b.GetUID()));
    processor.ForgetElement(12);
    EXPECT_TRUE(processor.FindItems(12).IsEmpty());
    processor.ProcessPending();  // nothing pending: nothing happens
}

// Threading two frames of a server document (the host's thread command,
// which the document observer follows) leaves the second frame to the next
// settling of the deferred placements.
TEST_F(LibraryCommandTest, ALinkedFrameTakesTheEntityOfTheFrameBefore)
{
    ArdoDPlaceProcessor& processor = ArdoDPlaceProcessor::GetInstance();
    IDataBase* db = doc.document.GetDataBase();
    // The document id makes this a server document, which is the kind whose threading the observer
    // follows.
    DLDocument(doc.document).GetDocData()->SetDocumentId(70);
    // The thread command works on the text content inside a frame, which is the frame's first
    // child, while the entity ids are kept on the frame itself.
    const auto textContent = [](const UIDRef& frame) {
        return InterfacePtr<IHierarchy>(frame, IID_IHIERARCHY)->GetChildUID(0);
    };
    struct Case {
        int32_t firstEi, firstType, secondEi, secondType;
        int32_t wantFirstEi, wantSecondEi, wantSecondType;
        bool warning;
    };
    // An empty second frame takes 7 and type 3 from the first. Two different entities, 7 and 5,
    // both stay and raise the warning. If only the second frame has an entity, the first stays at
    // 0 for type 1 but takes over 8 for type 2.
    for (const Case& c : {Case{7, 3, 0, 0, 7, 7, 3, false}, Case{7, 3, 5, 3, 7, 5, 3, true},
                          Case{0, 0, 9, 1, 0, 9, 1, false}, Case{0, 0, 8, 2, 8, 8, 2, false}}) {
        const UIDRef first = doc.AddTextFrame(L"first", PMRect(0, 0, 100, 100));
        const UIDRef second = doc.AddTextFrame(L"", PMRect(0, 200, 100, 300));
        DLPageItem(first).SetEiId(c.firstEi);
        DLPageItem(first).SetEiType(c.firstType);
        DLPageItem(second).SetEiId(c.secondEi);
        DLPageItem(second).SetEiType(c.secondType);
        InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
        ASSERT_TRUE(utils);
        // The flag is kept beyond a single case, so it is cleared here; otherwise the warning of
        // the second case would still be seen in the third.
        utils->SetLinkWarningPending(false);
        InterfacePtr<ICommand> thread(CmdUtils::CreateCommand(kThreadTextFrameCmdBoss));
        UIDList frames(db);
        frames.Append(textContent(first));
        frames.Append(textContent(second));
        thread->SetItemList(frames);
        ASSERT_EQ(CmdUtils::ProcessCommand(thread), kSuccess);
        EXPECT_EQ(DLPageItem(second).GetEiIdRaw(), c.secondEi);  // not before the settling
        // The link is only noted when the command runs. Ids, types and the warning are worked out
        // in this call, once the command is complete.
        processor.ProcessPending();
        EXPECT_EQ(DLPageItem(first).GetEiIdRaw(), c.wantFirstEi) << c.firstEi << "/" << c.secondEi;
        EXPECT_EQ(DLPageItem(second).GetEiIdRaw(), c.wantSecondEi) << c.firstEi << "/" << c.secondEi;
        EXPECT_EQ(DLPageItem(second).GetEiType(), c.wantSecondType) << c.firstEi << "/" << c.secondEi;
        EXPECT_EQ(utils->GetLinkWarningPending(), c.warning) << c.firstEi << "/" << c.secondEi;
    }
}

}  // namespace
