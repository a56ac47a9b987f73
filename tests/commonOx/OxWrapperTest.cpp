// The document, page and page-item wrappers and the host utility functions,
// over small documents built through the stand-in host's API.

#include "HostLayoutFixture.h"

#include "ArdoLog.h"
#include "IClipboard.h"
#include "ILayoutUtils.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "OxDocument.h"
#include "OxPage.h"
#include "OxPageItem.h"
#include "TestSupport.h"
#include "TwNumberText.h"
#include "TwOxHostUtils.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <set>
#include <typeinfo>

using ardotest::TempDir;

namespace {

// Each test builds its own small document through HostLayout, wraps it in OxDocument, OxPage or
// OxPageItem, and then compares the wrapper's answer with the host's own interfaces. Coordinates
// are spread coordinates in points: the default page spans x 0 to 612 and y -396 to 396, with
// margins of 36. The helpers here turn UIDs into refs, make list order comparable and wrap direct
// changes in a transaction.
class OxWrapperTest : public HostLayoutTest {
protected:
    UIDRef RefOf(IDataBase* db, UID uid) { return UIDRef(db, uid); }
    static std::vector<UID> Uids(const UIDList& list) { return std::vector<UID>(list.begin(), list.end()); }
    // Reads the paragraph style table from the document root, while the style search test takes
    // its table from the document workspace. The expected value for "[basic" relies on both giving
    // the same default style.
    static UID DefaultStyleOf(IDataBase* db)
    {
        InterfacePtr<IStyleNameTable> styles(Root(db), IID_IPARASTYLENAMETABLE);
        return styles->GetDefaultStyleUID();
    }
    // For changes made straight on an interface, without a command. The callback runs before this
    // returns, so lambdas may capture the caller's locals by reference.
    static void Transaction(IDataBase* db, const std::function<void()>& change)
    {
        db->BeginTransaction();
        change();
        db->EndTransaction();
    }
};

// Gives a style exactly one attribute, its list level. Styles made with an empty AttributeBossList
// instead are the ones the search test expects to find at level 1.
AttributeBossList ListLevel(int16_t level)
{
    AttributeBossList list;
    InterfacePtr<IPMUnknown> attribute(HostNewInt16Attribute(HostTextAttr::kListLevel, level));
    list.ApplyAttribute(attribute);
    return list;
}

// Page count and sizes of a PDF, as MuPDF reads it.
std::vector<std::pair<float, float>> PdfPages(const std::string& path)
{
    std::vector<std::pair<float, float>> sizes;
    // The path must name a PDF that was really written: the calls stand outside fz_try, and MuPDF
    // ends the process on an uncaught error. Callers therefore assert that the export succeeded
    // first.
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    // Must come before opening: a new context knows no document formats until the handlers are
    // registered.
    fz_register_document_handlers(ctx);
    fz_document* pdf = fz_open_document(ctx, path.c_str());
    for (int i = 0; i < fz_count_pages(ctx, pdf); ++i) {
        fz_page* page = fz_load_page(ctx, pdf, i);
        // The bounds are in points and need not start at 0, so the size is taken as a difference
        // of the corners.
        const fz_rect bounds = fz_bound_page(ctx, page);
        sizes.emplace_back(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
        fz_drop_page(ctx, page);
    }
    // The context goes last, because dropping the pages and the document still needs it.
    fz_drop_document(ctx, pdf);
    fz_drop_context(ctx);
    return sizes;
}

}  // namespace

// Walks one document through its states in order: unsaved, saved under a path, changed again,
// closed, reopened. Each step depends on the state the one before it left.
TEST_F(OxWrapperTest, DocumentsOpenSaveCloseAndAreFoundByName)
{
    TempDir dir;
    IDataBase* db = NewDocument("Report");
    OxDocument document(Root(db));
    EXPECT_EQ(document.GetName(), L"Report");
    EXPECT_TRUE(document.SaveIfModified());  // nothing to save
    HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10, 10));
    EXPECT_FALSE(document.SaveIfModified());  // never saved, not opened from a file
    std::wstring path;
    EXPECT_FALSE(document.GetFilePath(path));

    // Save as answers what the host did.
    EXPECT_FALSE(document.SaveAs(HostWideFromUTF8(dir / "missing/report.indd")));
    // Clears whatever error the failed save left in the global code, so that it can't count
    // against the save that follows.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    ASSERT_TRUE(document.SaveAs(HostWideFromUTF8(dir / "report.indd")));
    ASSERT_TRUE(document.GetFilePath(path));
    EXPECT_EQ(path, HostWideFromUTF8(dir / "report.indd"));
    // The name now comes from the file, extension included, and no longer from the title given at
    // creation.
    EXPECT_EQ(document.GetName(), L"report.indd");
    HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10, 10));
    EXPECT_TRUE(document.SaveIfModified());
    EXPECT_FALSE(db->IsModified());

    // A fresh change, so that Close has something to discard.
    HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10, 10));
    document.Close();  // drops the change without asking
    EXPECT_FALSE(document.IsValid());
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    EXPECT_TRUE(open.empty());

    OxDocument missing;
    EXPECT_FALSE(missing.Open(HostWideFromUTF8(dir / "none.indd"), true));
    // A failed open leaves no global error behind, so the next open needs no reset, unlike after
    // the failed save above.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    OxDocument reopened;
    ASSERT_TRUE(reopened.Open(HostWideFromUTF8(dir / "report.indd"), true));
    EXPECT_EQ(reopened.GetPageCount(), 1);
    // Page indexes run from 0 to the count less one. Outside that range the answer is an invalid
    // wrapper: with one page, both -1 and 1 are out.
    EXPECT_FALSE(reopened.GetPage(-1).IsValid());
    EXPECT_FALSE(reopened.GetPage(1).IsValid());
    EXPECT_TRUE(reopened.GetPage(0).IsValid());

    // Lookup by name: exact, and the first of two with the same name.
    IDataBase* other = NewDocument("Twin");
    NewDocument("Twin");
    EXPECT_EQ(OxDocument::FindOpenDocumentByName(L"Twin").GetUIDRef(), Root(other));
    EXPECT_FALSE(OxDocument::FindOpenDocumentByName(L"twin").IsValid());
    OxDocument front;
    // The front document is the second "Twin", so it has the same name as the one found by name
    // but a different root ref.
    ASSERT_TRUE(front.AttachToFrontDocument());
    EXPECT_EQ(front.GetName(), L"Twin");
    EXPECT_NE(front.GetUIDRef(), Root(other));
}

// Sets up one item of each kind the flags tell apart: group members, a text frame, an inline
// frame, a graphic in a table cell, a guide and an item on a master spread.
TEST_F(OxWrapperTest, CollectingPageItemsTakesEachItemOnceByTheFlags)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID a = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 10, 10));
    const UID b = HostLayout::NewGraphicFrame(db, layer, PMRect(20, 0, 30, 10));
    const UID group = HostLayout::NewGroup(db, {a, b});
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(0, 100, 300, 400), 1, L"abcdef");
    const UID guide = HostLayout::NewGuide(db, LayerOn(db, Spread(db), nullptr, true), true, 50);
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    const UID inlineFrame = HostLayout::NewInlineFrame(db, story, 1, PMRect(0, 0, 5, 5));
    const UID table = HostLayout::NewTable(db, story, 3, 1, 2);
    UID cellGraphic;
    Transaction(db, [&] {
        // The cell graphic is made by hand and gets no place in the layout here. Only the table
        // model refers to it, so collecting has to go through the table's cells to find it.
        cellGraphic = db->NewUID(kSplineItemBoss);
        InterfacePtr<IGraphicFrameData>(db, cellGraphic, IID_IGRAPHICFRAMEDATA)->SetFrameKind(IGraphicFrameData::kGraphicFrame);
        InterfacePtr<ITableModel>(db, table, IID_ITABLEMODEL)->SetCellGraphic({0, 1}, cellGraphic);
    });
    InterfacePtr<IMasterSpreadList> masters(Root(db), IID_IMASTERSPREADLIST);
    const UID masterFrame =
        HostLayout::NewRectangle(db, LayerOn(db, masters->GetNthMasterSpreadUID(0)), PMRect(0, 0, 10, 10));

    struct Case {
        bool descendGroups, masterSpreads, inlineItems, tableCellItems;
        std::vector<UID> expected;
    };
    // The lists fix the order too: group members follow their group, and inline and cell items
    // follow their text frame. Asking for cell items brings the inline ones along, so the fourth
    // and fifth rows are equal. The master flag replaces the layout spreads instead of adding to
    // them, and the guide appears in no row.
    const std::vector<Case> cases = {
        {false, false, false, false, {group, frame}},
        {true, false, false, false, {group, a, b, frame}},
        {false, false, true, false, {group, frame, inlineFrame}},
        {false, false, true, true, {group, frame, inlineFrame, cellGraphic}},
        {false, false, false, true, {group, frame, inlineFrame, cellGraphic}},
        {false, true, false, false, {masterFrame}},
        {false, true, true, true, {masterFrame}},
    };
    OxDocument document(Root(db));
    for (const Case& c : cases) {
        UIDList items(db);
        document.CollectPageItems(items, c.descendGroups, c.masterSpreads, c.inlineItems, c.tableCellItems);
        // A second pass over the same list adds nothing.
        document.CollectPageItems(items, c.descendGroups, c.masterSpreads, c.inlineItems, c.tableCellItems);
        // On failure the four flags print as digits in parameter order, so 0011 means inline and
        // cell items only.
        EXPECT_EQ(Uids(items), c.expected) << c.descendGroups << c.masterSpreads << c.inlineItems << c.tableCellItems;
    }
    std::vector<OxPageItem> wrapped;
    document.GetPageItems(wrapped, true, false, false, false);
    // The group, its two members and the text frame.
    EXPECT_EQ(wrapped.size(), 4u);
    EXPECT_FALSE(std::any_of(wrapped.begin(), wrapped.end(),
                             [guide](const OxPageItem& item) { return item.GetUIDRef().GetUID() == guide; }));

    UIDList models(db);
    document.CollectTextModels(models);
    EXPECT_EQ(models.Length(), 2);  // the story and its table's cells
    EXPECT_EQ(models[0], story);

    // The page: its items, and the members of a group anchored in text.
    UIDList onPage(db);
    OxPage page(RefOf(db, Page(db)));
    page.CollectPageItems(onPage, false);
    // Checks membership only, as the order on a page is not fixed by this test.
    EXPECT_TRUE(onPage.Contains(group) && onPage.Contains(frame) && onPage.Contains(inlineFrame));
    EXPECT_FALSE(onPage.Contains(masterFrame));

    // The selection, with the members of a selected group.
    Utils<ISelectionUtils>()->GetActiveSelection()->SelectPageItems(UIDList(RefOf(db, group)));
    UIDList selected(db);
    document.CollectSelectedItems(selected, true, false, false);
    EXPECT_EQ(Uids(selected), (std::vector<UID>{group, a, b}));
}

// CopyItems fills the scrap and four side results: the origin, the layer names, and per item a
// layer index and a guide flag. PasteItems needs all of them, unchanged and together with the same
// scrap, to rebuild the positions and layers.
TEST_F(OxWrapperTest, CopyAndPasteBetweenDocumentsKeepsLayersGuidesAndLocks)
{
    IDataBase* source = NewDocument("Source");
    HostLayout::NewLayer(source, PMString("A"));
    HostLayout::NewLayer(source, PMString("B"));
    const UID spread = Spread(source);
    const UID first = HostLayout::NewRectangle(source, LayerOn(source, spread, "A"), PMRect(40, 40, 60, 60));
    const UID second = HostLayout::NewRectangle(source, LayerOn(source, spread, "B"), PMRect(40, 70, 60, 90));
    const UID third = HostLayout::NewGraphicFrame(source, LayerOn(source, spread, "A"), PMRect(40, 100, 60, 120));
    // An ordinary rectangle, but on the guide part of layer B, which is what the guide flag has to
    // carry over.
    const UID guide = HostLayout::NewRectangle(source, LayerOn(source, spread, "B", true), PMRect(0, 200, 10, 210));
    Utils<ILockUtils>()->Lock(UIDList(RefOf(source, third)));

    // What the user copied stays in the clipboard: the copy goes through a
    // scrap of its own.
    const UID users = HostLayout::NewRectangle(source, LayerOn(source, spread, "A"), PMRect(300, 300, 320, 320));
    ASSERT_EQ(OxDocument(Root(source)).CopyItemsToClipboard(UIDList(RefOf(source, users))), kSuccess);
    // Counts the page items in the active clipboard scrap, or gives -1 when that scrap holds no
    // page item data. It is read before the copy, after it and after the paste, and has to stay at
    // 1.
    const auto clipboardItems = [] {
        InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
        InterfacePtr<IDataExchangeHandler> active(clipboard->QueryActiveScrapHandler());
        InterfacePtr<IPageItemScrapData> held(active, IID_IPAGEITEMSCRAPDATA);
        return held ? held->GetItemList().Length() : -1;
    };
    ASSERT_EQ(clipboardItems(), 1);

    UIDList items(source);
    for (UID item : {first, second, third, guide})
        items.Append(item);
    PMPoint origin;
    std::vector<PMString> names;
    std::vector<int32_t> indexes;
    std::vector<int32_t> guides;
    OxPage sourcePage(RefOf(source, Page(source)));
    InterfacePtr<IDataExchangeHandler> scrap(TwNewScrap());
    ASSERT_TRUE(scrap);
    ASSERT_TRUE(sourcePage.CopyItems(scrap.get(), origin, items, names, indexes, guides));
    EXPECT_EQ(clipboardItems(), 1);
    // The top left corner of the margin area: 0 + 36 across and -396 + 36 = -360 down.
    EXPECT_EQ(origin, PMPoint(36, -360));
    EXPECT_EQ(names, (std::vector<PMString>{PMString("B"), PMString("A")}));  // from the last item backwards
    // One index into the names per item, in item order. The guide is read first and puts B at 0,
    // then the third item puts A at 1, so A, B, A, B becomes 1, 0, 1, 0.
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(guides, (std::vector<int32_t>{0, 0, 0, 1}));

    // The target has the layers in another order, and other margins.
    IDataBase* target = NewDocument("Target");
    HostLayout::NewLayer(target, PMString("B"));
    HostLayout::NewLayer(target, PMString("A"));
    InterfacePtr<ILayerList> targetLayers(Root(target), IID_ILAYERLIST);
    Transaction(target, [&] {
        // Neither the layer order nor the active layer should decide where the items land here,
        // since both names exist in the target.
        targetLayers->SetActiveLayerUID(targetLayers->GetNthLayerUID(0));
        InterfacePtr<IMargins>(target, Page(target), IID_IMARGINS)->SetMargins(10, 20, 10, 20);
    });
    UIDList pasted(target);
    OxPage targetPage(RefOf(target, Page(target)));
    targetPage.PasteItems(scrap.get(), origin, pasted, names, indexes, guides);
    ASSERT_EQ(pasted.Length(), 4);
    EXPECT_EQ(clipboardItems(), 1);
    // Climbs from the item to its spread layer and on to the document layer. The suffix tells the
    // guide part of a layer from its ordinary part, as both share one name.
    auto layerOf = [target](UID item) {
        InterfacePtr<ISpreadLayer> layer(target, Utils<ILayerUtils>()->GetSpreadLayerUID(
                                                     InterfacePtr<IHierarchy>(target, item, IID_IHIERARCHY)),
                                         IID_ISPREADLAYER);
        InterfacePtr<IDocumentLayer> documentLayer(layer->QueryDocLayer());
        return documentLayer->GetName().GetUTF8String() + (layer->IsGuideLayer() ? " guides" : "");
    };
    EXPECT_EQ(layerOf(pasted[0]), "A");
    EXPECT_EQ(layerOf(pasted[1]), "B");
    EXPECT_EQ(layerOf(pasted[2]), "A");
    EXPECT_EQ(layerOf(pasted[3]), "B guides");
    EXPECT_TRUE(InterfacePtr<ILockPosition>(target, pasted[2], IID_ILOCKPOSITION)->IsLocked());
    EXPECT_FALSE(InterfacePtr<ILockPosition>(target, pasted[0], IID_ILOCKPOSITION)->IsLocked());
    // Same place relative to the margin area.
    EXPECT_EQ(SpreadBounds(target, pasted[0]), PMRect(14, 24, 34, 44));

    // A document without layer B keeps those items on the active layer.
    IDataBase* plain = NewDocument("Plain");
    HostLayout::NewLayer(plain, PMString("A"));
    InterfacePtr<ILayerList> plainLayers(Root(plain), IID_ILAYERLIST);
    // Makes "Layer 1" active, so that falling back to the active layer can be told from landing on
    // A.
    Transaction(plain, [&] { plainLayers->SetActiveLayerUID(plainLayers->GetNthLayerUID(0)); });
    UIDList plainPasted(plain);
    // The same scrap and side results serve a second paste into another document.
    OxPage(RefOf(plain, Page(plain))).PasteItems(scrap.get(), origin, plainPasted, names, indexes, guides);
    ASSERT_EQ(plainPasted.Length(), 4);
    auto plainLayerOf = [plain](UID item) {
        InterfacePtr<ISpreadLayer> layer(plain, Utils<ILayerUtils>()->GetSpreadLayerUID(
                                                    InterfacePtr<IHierarchy>(plain, item, IID_IHIERARCHY)),
                                         IID_ISPREADLAYER);
        return InterfacePtr<IDocumentLayer>(layer->QueryDocLayer())->GetName();
    };
    EXPECT_EQ(plainLayerOf(plainPasted[0]), PMString("A"));
    EXPECT_EQ(plainLayerOf(plainPasted[1]), PMString("Layer 1"));
}

// Three pages: one on the first spread and two on the second, where a section starts.
TEST_F(OxWrapperTest, PagesTellTheirSidesNumbersAndNames)
{
    IDataBase* db = NewDocument();
    const UID second = HostLayout::NewSpread(db);
    HostLayout::AddPage(db, second);
    HostLayout::AddPage(db, second);
    InterfacePtr<ISectionList> sections(Root(db), IID_ISECTIONLIST);
    // The section starts at page index 1 with number 4 in upper roman, so indexes 1 and 2 are
    // named Sec-IV and Sec-V, while index 0 keeps its plain 1.
    Transaction(db, [&] { sections->SetSection({Page(db, 1), 4, ISectionList::kUpperRoman, PMString("Sec-"), true}); });

    struct Case {
        int index;
        int side;
        const wchar_t* name;
        int numberAsInt;
    };
    // The spread's first page has side 3; its second page, like the document's opening page, has
    // side 2. The last column is 0 where the name is no decimal number.
    for (const Case& c : {Case{0, 2, L"1", 1}, Case{1, 3, L"Sec-IV", 0}, Case{2, 2, L"Sec-V", 0}}) {
        OxPage page = OxDocument(Root(db)).GetPage(c.index);
        EXPECT_EQ(page.GetSide(), c.side) << c.index;
        EXPECT_EQ(page.GetPageName(), c.name) << c.index;
        // Counts from the start of the document and ignores the section, unlike the name.
        EXPECT_EQ(page.GetPageNumber(), c.index + 1);
        EXPECT_EQ(page.GetPageNumberAsInt(), c.numberAsInt) << c.index;
        EXPECT_EQ(page.GetSpreadRef(), RefOf(db, c.index == 0 ? Spread(db) : second));
    }
    // A roman number is logged as a failed conversion.
    EXPECT_NE(ardotest::ReadFile(ArdoLogFilePath()).find("bad_cast"), std::string::npos);

    InterfacePtr<IPageSetupPrefs> setup(Root(db), IID_IPAGESETUPPREFS);
    Transaction(db, [&] { setup->SetFacingPages(false); });
    // Without facing pages the same page changes from side 3 to side 1.
    EXPECT_EQ(OxDocument(Root(db)).GetPage(1).GetSide(), 1);

    OxPage page(RefOf(db, Page(db)));
    double width = 0, height = 0, left = 0, top = 0;
    page.GetSize(width, height);
    // GetSize gives the area inside the margins: 612 - 72 = 540 and 792 - 72 = 720. GetBounds
    // below gives the whole page, with its top at -396 because the spread's y axis starts halfway
    // down the page.
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(540.0, 720.0));
    page.GetBounds(left, top, width, height);
    EXPECT_EQ(std::vector<double>({left, top, width, height}), std::vector<double>({0, -396, 612, 792}));
    // The page option removes the page; the document keeps its last one.
    EXPECT_TRUE(page.SetPageOption());
    EXPECT_EQ(OxDocument(Root(db)).GetPageCount(), 2);
    EXPECT_FALSE(db->IsValidUID(page.GetUIDRef().GetUID()));
    // The earlier wrapper points at a deleted page, so the first page is fetched anew for each
    // call. This call goes from two pages to one, and the next is refused.
    EXPECT_TRUE(OxDocument(Root(db)).GetPage(0).SetPageOption());
    EXPECT_FALSE(OxDocument(Root(db)).GetPage(0).SetPageOption());
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(OxDocument(Root(db)).GetPageCount(), 1);
}

TEST(OxAngles, AddAnglesNormalisesTheSum)
{
    struct Case {
        double first, second, expected;
    };
    // Results lie above -180 and up to 180, both for small sums and after full turns. 170 + 20 =
    // 190 becomes -170, -90 - 90 = -180 becomes 180, and 720 + 10 becomes 10.
    for (const Case& c : {Case{170, 20, -170}, Case{-90, -90, 180}, Case{180, 0, 180}, Case{350, 20, 10},
                          Case{-10, -10, -20}, Case{0, 0, 0}, Case{720, 10, 10}, Case{-180, -180, 0}}) {
        EXPECT_DOUBLE_EQ(TwAddAngles(c.first, c.second), c.expected) << c.first << " + " << c.second;
    }
}

TEST(OxNumbers, WStringToIntReadsWholeDecimalNumbersOnly)
{
    EXPECT_EQ(TwWStringToInt(L"12", "C"), 12);
    EXPECT_EQ(TwWStringToInt(L" -7 ", "C"), -7);
    // Blanks around the number are accepted, but not inside it. Empty text, trailing letters and a
    // value too large for a 32-bit int all throw std::bad_cast instead of giving a partial number.
    for (const wchar_t* bad : {L"", L"x", L"12x", L"iv", L"1 2", L"99999999999"})
        EXPECT_THROW(TwWStringToInt(bad, "C"), std::bad_cast) << HostUTF8FromWide(bad);
}

TEST_F(OxWrapperTest, TextFramesListTheirThreadOncePerColumn)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 412, 100), 2, L"text");
    const UID next = HostLayout::NewTextFrame(db, layer, PMRect(0, 200, 200, 300));
    ASSERT_TRUE(HostLayout::ThreadFrames(db, frame, next));
    const UID graphic = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 5, 5), PMString("/a.png"));

    UIDList linked(db);
    OxPageItem(RefOf(db, next)).GetLinkedItems(linked);
    // Asked from the last frame, the list still starts at the head of the thread. The two-column
    // frame appears twice and the single-column one once.
    EXPECT_EQ(Uids(linked), (std::vector<UID>{frame, frame, next}));
    EXPECT_EQ(OxPageItem(RefOf(db, next)).GetFirstLinkedItem().GetUIDRef(), RefOf(db, frame));
    // An item outside any thread is its own first linked item, and for the same reason counts as a
    // first frame below.
    EXPECT_EQ(OxPageItem(RefOf(db, graphic)).GetFirstLinkedItem().GetUIDRef(), RefOf(db, graphic));
    EXPECT_TRUE(TwIsFirstFrameOfThread(RefOf(db, frame)));
    EXPECT_FALSE(TwIsFirstFrameOfThread(RefOf(db, next)));
    EXPECT_TRUE(TwIsFirstFrameOfThread(RefOf(db, graphic)));
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    EXPECT_EQ(TwGetStoryRef(RefOf(db, next)), RefOf(db, story));
    EXPECT_EQ(TwGetFirstFrameOfStory(RefOf(db, story)), RefOf(db, frame));
    // No story is answered with the null ref, not with an error.
    EXPECT_EQ(TwGetStoryRef(RefOf(db, graphic)), UIDRef::gNull);
    EXPECT_TRUE(OxPageItem(RefOf(db, frame)).IsTextFrame());
    EXPECT_TRUE(OxPageItem(RefOf(db, graphic)).IsGraphicFrame());

    // The placed graphic's frame encloses it; groups above are found.
    const UID image = OxPageItem(RefOf(db, graphic)).GetFirstChildRef().GetUID();
    EXPECT_EQ(TwGetEnclosingFrame(RefOf(db, image)), RefOf(db, graphic));
    // A frame is its own enclosing frame. Something with no frame above it, such as a layer, gives
    // the null ref.
    EXPECT_EQ(TwGetEnclosingFrame(RefOf(db, graphic)), RefOf(db, graphic));
    EXPECT_EQ(TwGetEnclosingFrame(RefOf(db, layer)), UIDRef::gNull);
    const UID inner = HostLayout::NewGroup(db, {graphic});
    const UID outer = HostLayout::NewGroup(db, {inner});
    UIDRef found = UIDRef::gNull;
    // The flag chooses how far to climb: false stops at the nearest group, true goes on to the
    // outermost.
    TwGetEnclosingGroup(RefOf(db, image), found, false);
    EXPECT_EQ(found, RefOf(db, inner));
    TwGetEnclosingGroup(RefOf(db, image), found, true);
    EXPECT_EQ(found, RefOf(db, outer));
    // Preset to a recognisable value to show that the output is left alone when there is no group
    // above the item.
    UIDRef untouched = RefOf(db, layer);
    TwGetEnclosingGroup(RefOf(db, frame), untouched, false);
    EXPECT_EQ(untouched, RefOf(db, layer));
}

TEST_F(OxWrapperTest, FindStyleByNameSearchesGroupsWithoutCaseAndChecksTheListLevel)
{
    IDataBase* db = NewDocument();
    const UID heads = HostLayout::NewStyleGroup(db, 1, kInvalidUID, PMString("Heads"));
    const UID headline = HostLayout::NewStyle(db, 1, heads, PMString("Headline"), kInvalidUID, AttributeBossList());
    const UID headLevel2 = HostLayout::NewStyle(db, 1, heads, PMString("Head two"), kInvalidUID, ListLevel(2));
    const UID body = HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Body"), kInvalidUID, ListLevel(3));
    InterfacePtr<IDocument> document(Root(db), IID_IDOCUMENT);
    InterfacePtr<IStyleNameTable> styles(document->GetDocWorkSpace(), IID_IPARASTYLENAMETABLE);
    struct Case {
        const wchar_t* name;
        int value;
        UID expected;
    };
    // The name sought may be just the start of the style's name, in either case, but not longer
    // than it: "HEAD" matches, "Bodyx" does not. Where several names match, the list level
    // decides, so "Head" gives Headline at level 1 and Head two at level 2. A matching name at the
    // wrong level finds nothing.
    for (const Case& c : {Case{L"headline", 1, headline}, Case{L"HEAD", 1, headline}, Case{L"Head", 2, headLevel2},
                          Case{L"Body", 3, body}, Case{L"Body", 1, kInvalidUID}, Case{L"Bodyx", 3, kInvalidUID},
                          Case{L"[basic", 1, DefaultStyleOf(db)}}) {
        EXPECT_EQ(TwFindStyleByName(styles, c.name, c.value), c.expected) << HostUTF8FromWide(c.name);
    }
    EXPECT_EQ(TwFindStyleByName(nullptr, L"Body", 3), kInvalidUID);
}

TEST_F(OxWrapperTest, ExportPdfWithAPresetWritesEveryPageAtItsSize)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    InterfacePtr<IPageSetupPrefs> setup(Root(db), IID_IPAGESETUPPREFS);
    // Set after the first page exists, so that page keeps 612 by 792 and only pages added later
    // are 400 by 500. The export then has to write two sizes.
    Transaction(db, [&] { setup->SetPageSize(400, 500); });
    const UID second = HostLayout::NewSpread(db);
    HostLayout::AddPage(db, second);
    HostLayout::AddPage(db, second);
    const UID hidden = HostLayout::NewRectangle(db, LayerOn(db, second), PMRect(-100, -100, 100, 100));
    OxDocument document(Root(db));

    const std::string path = dir / "doc.pdf";
    UIDList hide(RefOf(db, hidden));
    // Preset names match without regard to case. The listed item is hidden only for the export, so
    // it has to be visible again afterwards, also when the export fails.
    ASSERT_TRUE(document.ExportPdf(HostWideFromUTF8(path), L"[press QUALITY]", &hide));
    EXPECT_EQ(PdfPages(path),
              (std::vector<std::pair<float, float>>{{612, 792}, {400, 500}, {400, 500}}));
    EXPECT_FALSE(InterfacePtr<IItemVisibility>(db, hidden, IID_IITEMVISIBILITY)->IsHidden());

    EXPECT_FALSE(document.ExportPdf(HostWideFromUTF8(dir / "none.pdf"), L"No Such Preset", nullptr));
    EXPECT_FALSE(document.ExportPdf(HostWideFromUTF8(dir / "missing/x.pdf"), L"[Press Quality]", &hide));
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_FALSE(InterfacePtr<IItemVisibility>(db, hidden, IID_IITEMVISIBILITY)->IsHidden());
    // Neither failed export may leave a file behind. This has to be checked before the single page
    // export adds its own.
    EXPECT_EQ(ardotest::ListFolder(dir.Path()), std::vector<std::string>{"doc.pdf"});

    // One page; a preset that is not there is logged as the caller named it.
    OxPage page(RefOf(db, Page(db, 1)));
    double width = 0, height = 0;
    ASSERT_TRUE(page.ExportToPdf(HostWideFromUTF8(dir / "page.pdf"), L"[smallest file size]", &width, &height, L"Doc"));
    EXPECT_EQ(PdfPages(dir / "page.pdf"), (std::vector<std::pair<float, float>>{{400, 500}}));
    // Zeroed so that the check below proves the failing call filled them in: the page size is
    // reported even when the preset is missing.
    width = height = 0;
    EXPECT_FALSE(page.ExportToPdf(HostWideFromUTF8(dir / "page2.pdf"), L"Mi Preset", &width, &height, L"Doc"));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(400.0, 500.0));
    EXPECT_NE(ardotest::ReadFile(ArdoLogFilePath()).find("Preset Mi Preset NO encontrado"), std::string::npos);
}

TEST_F(OxWrapperTest, PageItemsKnowTheirPagesBoundsStackingAndLocks)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    // The page top is at y -396, so a top of -300 lies 96 below it, the value GetBoundsOnPage
    // gives.
    const UID onPage = HostLayout::NewRectangle(db, layer, PMRect(100, -300, 200, -200));
    const UID pasteboard = HostLayout::NewRectangle(db, layer, PMRect(700, -300, 800, -200));
    InterfacePtr<IMasterSpreadList> masters(Root(db), IID_IMASTERSPREADLIST);
    const UID masterItem =
        HostLayout::NewRectangle(db, LayerOn(db, masters->GetNthMasterSpreadUID(0)), PMRect(10, -300, 50, -200));

    double left = 0, top = 0, width = 0, height = 0;
    OxPageItem item(RefOf(db, onPage));
    EXPECT_EQ(item.GetPageUID(), Page(db));
    ASSERT_TRUE(item.GetBoundsOnPage(left, top, width, height));
    EXPECT_EQ(std::vector<double>({left, top, width, height}), std::vector<double>({100, 96, 100, 100}));
    // Beside the page on the pasteboard: the page in the centre's column,
    // here the nearest.
    OxPageItem aside(RefOf(db, pasteboard));
    EXPECT_EQ(aside.GetPageUID(), Page(db));
    ASSERT_TRUE(aside.GetBoundsOnPage(left, top, width, height));
    // Still measured from the page's left edge, although 700 lies beyond its width of 612.
    EXPECT_EQ(left, 700);
    OxPageItem master(RefOf(db, masterItem));
    EXPECT_TRUE(master.IsOnMasterPage());
    EXPECT_EQ(master.GetPageUID(), kInvalidUID);
    // An item on a master has no layout page, yet its bounds can still be read.
    ASSERT_TRUE(master.GetBoundsOnPage(left, top, width, height));
    EXPECT_EQ(left, 10);  // spread coordinates
    OxPage page;
    EXPECT_TRUE(item.GetPage(page));
    EXPECT_FALSE(master.GetPage(page));

    // Stacking: the root counts 1; an item comes after everything before
    // it, and the next sibling right after it.
    int32_t rootOrder = 0, first = 0, second = 0;
    ASSERT_TRUE(OxPageItem(RefOf(db, Spread(db))).GetZOrder(rootOrder));
    EXPECT_EQ(rootOrder, 1);
    ASSERT_TRUE(item.GetZOrder(first));
    ASSERT_TRUE(aside.GetZOrder(second));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(first, 5);  // spread, pages layer, its page, the layer, the item

    // Locks: a frame's own, and the children's by command.
    const UID graphic = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 20, 20), PMString("/a.png"));
    OxPageItem graphicItem(RefOf(db, graphic));
    // Locking a graphic frame through SetLockState locks the placed graphic inside it as well.
    graphicItem.SetLockState(true);
    EXPECT_TRUE(graphicItem.GetLockState());
    EXPECT_TRUE(InterfacePtr<ILockPosition>(graphicItem.GetFirstChildRef(), IID_ILOCKPOSITION)->IsLocked());
    const UID text = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 200, 200), 1, L"locked");
    OxPageItem textItem(RefOf(db, text));
    textItem.SetLockState(true);
    EXPECT_TRUE(textItem.GetLockState());
    InterfacePtr<ITextModelCmds> commands(db, HostLayout::GetStoryOfFrame(db, text), IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> edit(commands->InsertCmd(0, L"x"));
    // For a text frame the lock has to reach the story, so inserting text by command must fail.
    // The error code is cleared afterwards because this failure was wanted.
    EXPECT_NE(CmdUtils::ProcessCommand(edit), kSuccess);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    item.SetLocked(true);
    EXPECT_TRUE(InterfacePtr<ILockPosition>(db, onPage, IID_ILOCKPOSITION)->IsLocked());
    item.SetLocked(false);
    EXPECT_FALSE(InterfacePtr<ILockPosition>(db, onPage, IID_ILOCKPOSITION)->IsLocked());
}

TEST_F(OxWrapperTest, AdvertisementFramesArePlacedFromTheMarginsAndMovesUndo)
{
    IDataBase* db = NewDocument();
    OxPage page(RefOf(db, Page(db)));
    const OxPageItem frame = page.CreateRectangleFrame(10, 20, 100, 50);
    ASSERT_TRUE(frame.IsValid());
    EXPECT_TRUE(frame.IsGraphicFrame());
    // Left is 36 + 10 = 46 and top is -360 + 20 = -340; adding the size 100 by 50 gives 146 and
    // -290.
    EXPECT_EQ(frame.GetBoundsInSpread(), PMRect(46, -340, 146, -290));  // margins 36
    page.PositionItem(0, 0, 30, 40, frame);
    EXPECT_EQ(frame.GetBoundsInSpread(), PMRect(36, -360, 66, -320));
    // PositionItem leaves two undo steps, so both must be taken back to return to the created
    // bounds.
    ASSERT_EQ(fUndo->UndoSteps(db, 2), kSuccess);  // the resize, then the move
    EXPECT_EQ(frame.GetBoundsInSpread(), PMRect(46, -340, 146, -290));

    // Deleting answers what the host did: a page is no page item.
    OxDocument document(Root(db));
    EXPECT_FALSE(document.DeletePageItems({OxPageItem(RefOf(db, Page(db)))}));
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_TRUE(document.DeletePageItems({frame}));
    EXPECT_FALSE(frame.GetUIDRef().ExistsInDB());
    // Deleting nothing counts as success.
    EXPECT_TRUE(document.DeletePageItems({}));
}

TEST_F(OxWrapperTest, TablesSnapshotToPngAndTheLanguageCodeFollowsTheHost)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1, L"t");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    // Two rows of 20 points and three columns of 50, anchored at the start of the story, which is
    // why the owned item at 0 below is the table's frame.
    HostLayout::NewTable(db, story, 0, 2, 3, 20, 50);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    const UIDRef tableFrame(db, text->GetOwnedItemAt(0));
    const std::string path = dir / "table.png";
    ASSERT_TRUE(TwExportTableSnapshotPNG(tableFrame, HostWideFromUTF8(path), 2, 2, 72, 72));
    const std::string png = ardotest::ReadFile(path);
    // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes
    // each. Width and height follow at offsets 16 and 20, so 24 bytes must be there before they
    // are read.
    ASSERT_GT(png.size(), 24u);
    // Reads a big-endian number. The cast to uint8_t comes first, so that bytes above 127 are not
    // sign-extended where char is signed.
    auto u32 = [&png](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16)
               | (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(u32(16), 300u);  // 150 points wide, twice, at 72 dpi
    // Two rows of 20 points, twice, at 72 dpi.
    EXPECT_EQ(u32(20), 80u);
    // A text frame that merely contains a table is refused; the ref has to be the table's own
    // frame.
    EXPECT_FALSE(TwExportTableSnapshotPNG(UIDRef(db, frame), HostWideFromUTF8(dir / "no.png"), 1, 1, 72, 72));

    // Language values without a code of their own fall back to English.
    for (int32_t language : {0, 1, 7}) {
        fSession->SetUILanguage(language);
        EXPECT_EQ(TwGetUILanguageCode(), "en") << language;
    }
    fSession->SetUILanguage(PMLocaleId::kSpanishLanguage);
    EXPECT_EQ(TwGetUILanguageCode(), "es");
}
