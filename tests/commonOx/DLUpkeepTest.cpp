// The editorial document's upkeep, its page-item helpers, downloads and the
// import responses on a page, over the stand-in host with ArdoModel's
// implementations and the stand-in editorial server's store.

#include "ArdoInsPointIterator.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "StoreServer.h"
#include "FakeTagUtils.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IItemAdornmentList.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "HostUtils.h"
#include "IDocument.h"
#include "ITextModel.h"
#include "ITwAnnotDataPersist.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "TestSupport.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwException.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace fs = boost::filesystem;

namespace {

// Each test builds a small document with the fixture's helpers, enters EIs in the document's
// table, runs one operation and reads the result back from boxes, stories, files or recorded
// requests. Page gives a page its server id and EI, Frame adds a text frame in page coordinates
// and Box ties that frame to an EI and a type. The edit flags, page ids and types in the table
// decide what most EI operations do to the boxes. One store server serves the whole program, so
// tests that inspect requests clear the record first. Tests of successful downloads save the
// document beforehand, since the files go to its folder.
ardopeer::StoreServer* gServer = nullptr;
// Borrowed from gServer and not deleted separately; it is valid only as long as that server
// exists.
ardopeer::EditorialPeer* gPeer = nullptr;

ArdoServerCall::SessionIds Session() { return {105, 5}; }

// One server and store for the program: the pool's default connection
// keeps the endpoint of its first use.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/commonOx/fixtures/store", "dl-upkeep");
        gPeer = &gServer->Peer();
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        // Cleared before the server is deleted, the reverse of SetUp.
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }
};

// The initialiser registers the environment before main; GoogleTest owns the object from then on.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StoreEnvironment);

class UpkeepTest : public testing::Test {
protected:
    // Registers the fake tag utilities with this document's session, so it is repeated for every
    // test along with the new document.
    UpkeepTest() : document(doc.document) { RegisterFakeTagUtils(doc.Session()); }

    IDataBase* Db() const { return doc.document.GetDataBase(); }

    // A page with its server id and EI.
    UIDRef Page(int index, int32_t pageId, int32_t eiId)
    {
        // The index counts from 0, so pages are added until it exists: index 1 in a document with
        // one page adds one page.
        while (OxDocument(doc.document).GetPageCount() <= index)
            doc.AddPage();
        const UIDRef page = OxDocument(doc.document).GetPage(index).GetUIDRef();
        TwOxPageData data(page);
        data.SetPageId(pageId);
        data.SetEiId(eiId);
        return page;
    }

    // A text frame at (x, y) from the page's top-left corner.
    DLPageItem Frame(const UIDRef& page, double x, double y, double width = 50, double height = 40,
                     const std::wstring& text = L"text")
    {
        double left = 0, top = 0, w = 0, h = 0;
        OxPage(page).GetBounds(left, top, w, h);
        // Taken from the page's own spread, since a later page may stand on a different spread
        // from the first.
        const UID layer = HostLayout::GetSpreadLayer(Db(), OxPage(page).GetSpreadRef().GetUID(), kInvalidUID);
        // The host wants spread coordinates, so the page's corner is added to x and y before the
        // rectangle is built.
        return DLPageItem(UIDRef(
            Db(), HostLayout::NewTextFrame(Db(), layer, PMRect(left + x, top + y, left + x + width, top + y + height),
                                           1, text)));
    }

    static DLPageItem Box(const DLPageItem& item, int32_t eiId, int32_t eiType, int32_t boxId = 1)
    {
        // The copy refers to the same host item, so the setters change the frame in the document
        // although the parameter is const. The default box id 1 is shared by many boxes; a test
        // that cares passes its own.
        DLPageItem box(item);
        box.SetEiId(eiId);
        box.SetEiType(eiType);
        box.SetBoxId(boxId);
        return box;
    }

    std::wstring SaveDocument()
    {
        const std::wstring path = TwUTF8Conv::Wide(fFolder / "page.indd");
        EXPECT_TRUE(document.SaveAs(path));
        return path;
    }

    std::vector<int32_t> InsPointIds(const UIDRef& story)
    {
        std::vector<int32_t> ids;
        // Starts at the beginning of the story, so the ids come out in text order.
        ArdoInsPointIterator points(story);
        while (points.Next())
            ids.push_back(points.GetCurrentId());
        return ids;
    }

    OxTestDocument doc;
    // Initialised from doc, so it must stay declared after it.
    DLDocument document;
    ardotest::TempDir fFolder{"dl-upkeep-doc"};
};

// ---- Insertion points ----

TEST_F(UpkeepTest, TheIteratorWrapsAndNeverFindsAMarkerAtTheRangeStartBackwards)
{
    const UIDRef story = TwGetStoryRef(Frame(doc.page, 0, 0, 200, 100, L"\uFEFFab\uFEFF\uFEFFcd").GetUIDRef());
    {
        // With no marker in the story, a wrapping search must still end and return false, leaving
        // position -1 and id 0.
        ArdoInsPointIterator none(TwGetStoryRef(Frame(doc.page, 0, 150, 200, 40, L"plain").GetUIDRef()));
        EXPECT_FALSE(none.Next(true));
        EXPECT_FALSE(none.Previous(true));
        EXPECT_EQ(none.GetCurrentPosition(), -1);
        EXPECT_EQ(none.GetCurrentId(), 0);
    }
    FakePutInsPoint(story, 0, 1);
    FakePutInsPoint(story, 3, 2);
    FakePutInsPoint(story, 4, 3);

    ArdoInsPointIterator forwards(story);
    forwards.SetPosition(5);  // after the last marker
    EXPECT_FALSE(forwards.Next(false));
    // Set again so that the wrapping search starts from 5 wherever the failed one left the
    // position.
    forwards.SetPosition(5);
    ASSERT_TRUE(forwards.Next(true));
    // Nothing follows position 5, so the search wraps to the start and finds the marker there, id
    // 1.
    EXPECT_EQ(forwards.GetCurrentPosition(), 0);
    EXPECT_EQ(forwards.GetCurrentId(), 1);

    // Backwards: the neighbours 4 and 3 in turn, never the marker at 0.
    ArdoInsPointIterator backwards(story);
    backwards.SetPosition(6);
    std::vector<int32_t> found;
    while (backwards.Previous(false))
        found.push_back(backwards.GetCurrentPosition());
    EXPECT_EQ(found, (std::vector<int32_t>{4, 3}));
}

TEST_F(UpkeepTest, DeletingAMarkerMovesTheSearchToTheNextCharacter)
{
    const UIDRef story = TwGetStoryRef(Frame(doc.page, 0, 0, 200, 100, L"a\uFEFF\uFEFFb").GetUIDRef());
    FakePutInsPoint(story, 1, 8);
    FakePutInsPoint(story, 2, 9);
    ArdoInsPointIterator points(story);
    // Before the first Next there is no current marker, so there is nothing to delete.
    EXPECT_FALSE(points.DeleteCurrent());
    ASSERT_TRUE(points.Next());
    // Removing the marker at 1 shifts the next one from 2 to 1. The search has to look at position
    // 1 again; going on from 2 would miss id 9.
    EXPECT_TRUE(points.DeleteCurrent());
    ASSERT_TRUE(points.Next());
    EXPECT_EQ(points.GetCurrentPosition(), 1);
    EXPECT_EQ(points.GetCurrentId(), 9);
}

// Also from a story whose content is locked (its entity's content is not
// checked out): the lock comes back, and no error is left pending for the
// commands after it (a check-in's page PDFs failed on one).
TEST_F(UpkeepTest, OrphanInsertionPointsGoAndPlacedOnesStay)
{
    const UIDRef page = Page(0, 300, 0);
    document.SetEiInfo(7, 0, 300, true, true);
    // This box is what makes insertion point 7 a placed one; ids 9 and 10 have no box and count as
    // orphans.
    Box(Frame(page, 10, 10), 7, 3);
    // Run once unlocked and once with locked content; the removal must give the same text in both
    // rounds.
    for (const bool locked : {false, true}) {
        // Two orphans side by side, the last one just before the final return.
        const DLPageItem frame = Frame(page, 10, 100, 200, 100, L"x\uFEFFy\uFEFF\uFEFF");
        const UIDRef story = TwGetStoryRef(frame.GetUIDRef());
        // In the text x, marker, y, marker, marker, the positions are 1, 3 and 4. Deleting the
        // marker at 3 moves the last one to 3, so a removal that steps on blindly would leave it
        // behind.
        FakePutInsPoint(story, 1, 7);
        FakePutInsPoint(story, 3, 9);
        FakePutInsPoint(story, 4, 10);
        OxPageItem(frame.GetUIDRef()).SetLockState(locked);
        document.RemoveOrphanInsertionPoints();
        EXPECT_EQ(InsPointIds(story), std::vector<int32_t>{7}) << "locked " << locked;
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        // TotalLength includes the story's final return, so one is subtracted to compare the typed
        // text alone.
        EXPECT_EQ(text->CopyRange(0, text->TotalLength() - 1), L"x\uFEFFy") << "locked " << locked;
        // The removal has to lift the lock to change the text, so the earlier state is checked for
        // both values.
        EXPECT_EQ(OxPageItem(frame.GetUIDRef()).GetLockState(), locked);
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess)
            << "locked " << locked << ": " << ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        // The error code is global to the host. It is cleared here so that a failure in one round
        // does not stop the commands of the next.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        OxPageItem(frame.GetUIDRef()).SetLockState(false);
    }
}

TEST_F(UpkeepTest, RemappingAThreadedStoryAppliesTheMapOnce)
{
    const DLPageItem first = Frame(doc.page, 0, 0, 100, 30, L"\uFEFF\uFEFF");
    const DLPageItem second = Frame(doc.page, 0, 50, 100, 30);
    // After threading, both frames show one story. A remapping that visits stories frame by frame
    // would come to this one twice.
    ASSERT_TRUE(HostLayout::ThreadFrames(Db(), first.GetUIDRef().GetUID(), second.GetUIDRef().GetUID()));
    const UIDRef story = TwGetStoryRef(first.GetUIDRef());
    FakePutInsPoint(story, 0, 1);
    FakePutInsPoint(story, 1, 2);
    // The map is a chain, 1 to 2 and 2 to 3. Applied once it turns the ids 1, 2 into 2, 3; a
    // second pass, or one pair after the other, would give 3, 3.
    DLRemapInsPointIds(doc.document, {{1, 2}, {2, 3}});
    EXPECT_EQ(InsPointIds(story), (std::vector<int32_t>{2, 3}));
}

// ---- Page-item helpers ----

TEST_F(UpkeepTest, CommonEiIdOfItems)
{
    document.SetEiInfo(5, 0, 0, true, true);
    document.SetEiInfo(6, 0, 0, true, true);
    const DLPageItem a = Box(Frame(doc.page, 0, 0), 5, 3);
    const DLPageItem b = Box(Frame(doc.page, 60, 0), 5, 4);
    const DLPageItem c = Box(Frame(doc.page, 120, 0), 6, 3);
    const DLPageItem none = Frame(doc.page, 180, 0);
    // In the first row the box without an EI is ignored: both others have EI 5, and of their types
    // 3 and 4 the later box's is returned. Two different EIs give -1 with type 0, and no EI at all
    // gives 0.
    const struct {
        std::vector<DLPageItem> items;
        int32_t id;
        int32_t type;
    } cases[] = {
        {{a, none, b}, 5, 4},
        {{a, c}, -1, 0},
        {{none}, 0, 99},  // the type is left alone
    };
    for (const auto& item : cases) {
        UIDList list(Db());
        for (const DLPageItem& each : item.items)
            list.Append(each.GetUIDRef().GetUID());
        // Starts at a value none of the boxes has, so the check can tell an untouched type from
        // one that was written.
        int32_t type = 99;
        EXPECT_EQ(DLGetCommonEiId(list, type), item.id);
        EXPECT_EQ(type, item.type);
    }
}

TEST_F(UpkeepTest, EiNamesCountTheEntitiesOfTheTypeOnThePage)
{
    Page(0, 300, 0);
    document.SetEiInfo(5, 0, 300, true, true);
    document.SetEiType(5, 3);
    document.SetEiInfo(6, 0, 300, true, true);
    document.SetEiType(6, 3);
    document.SetEiInfo(7, 0, 300, true, true);
    document.SetEiType(7, 4);
    // EIs 5 and 6 are of type 3 on page 300, so the new name gets 2 + 1 = 3; EI 7 has type 4 and
    // does not count. The last part repeats the page text passed in.
    EXPECT_EQ(DLMakeEiName(doc.document, L"X", 3, 300, L"3"), L"X_3_p3");
    // No EI of type 5 exists on the page, so the numbering starts at 1.
    EXPECT_EQ(DLMakeEiName(doc.document, L"X", 5, 300, L"3"), L"X_1_p3");
}

TEST_F(UpkeepTest, AnAutotagEiIsCreatedOnTheServerAndEnteredEditable)
{
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetClientType(2);
    ArdoLoginData::GetInstance().SetUserId(5);
    // The login data and this id are set up before the call because they turn up again as
    // parameters of the request checked below.
    document.SetInstPubId(44);
    const UIDRef page = Page(0, 300, 0);
    UIDList items(Db());
    items.Append(Frame(page, 0, 0).GetUIDRef().GetUID());
    // Clears what earlier tests and the preparation may have sent, so that exactly one request can
    // be expected.
    gPeer->ClearRequests();

    int32_t ei = 0;
    int32_t second = 0;
    ASSERT_TRUE(DLCreateAutotagEi(doc.document, items, ei, second));
    EXPECT_NE(ei, 0);
    EXPECT_EQ(second, ei + 100000);
    // The call also enters the new EI in the document's table, so type, edit state and linked id
    // can be read without a further step.
    EXPECT_EQ(document.GetEiType(ei), 2);
    EXPECT_TRUE(document.IsEiEditable(ei));
    EXPECT_EQ(document.GetEiLinkedId(ei), ei);

    const auto requests = gPeer->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Parameters are addressed by position: 2, 4 and 7 carry the user id 5, the 44 set on the
    // document and the page's server id 300, all given above.
    const tws__array* params = requests[0].command->mParams;
    EXPECT_EQ(requests[0].command->mCommandType, 75);
    EXPECT_EQ(params->GetInt(14), 2);
    EXPECT_TRUE(params->GetBool(13));
    EXPECT_EQ(params->GetString(1), L"Autotag ei");
    EXPECT_EQ(params->GetInt(8), 2);
    EXPECT_EQ(params->GetInt(2), 5);
    EXPECT_EQ(params->GetInt(4), 44);
    EXPECT_EQ(params->GetInt(7), 300);
    EXPECT_TRUE(params->GetBool(11));
    EXPECT_TRUE(params->GetBool(12));

    // Creating the EI does not tie the items to it; this second call writes the id and type 2 onto
    // them.
    DLAssignAutotagEiToPageItems(items, ei);
    EXPECT_EQ(DLPageItem(UIDRef(Db(), items[0])).GetEiIdRaw(), ei);
    EXPECT_EQ(DLPageItem(UIDRef(Db(), items[0])).GetEiType(), 2);
}

TEST_F(UpkeepTest, EditabilityFollowsTheEditFlags)
{
    document.SetEiInfo(5, 0, 0, true, false);  // edit flag 2 only
    // With both set, an EI needs its two edit flags; otherwise the second alone is enough, which
    // is why EI 5 gives different answers in the last two rows. No EI, or type 1, is editable
    // without an entry in the table, while another type with an unknown EI is not.
    const struct {
        int32_t ei;
        int32_t type;
        bool both;
        bool editable;
    } cases[] = {
        {0, 0, true, true},   // no entity
        {9, 1, true, true},   // the page's entity
        {9, 3, false, false}, // unknown entity
        {5, 3, false, true},
        {5, 3, true, false},
    };
    for (const auto& item : cases) {
        const DLPageItem box = Box(Frame(doc.page, 0, 0), item.ei, item.type);
        EXPECT_EQ(DLIsItemEditable(box.GetUIDRef(), item.both), item.editable) << item.ei << " " << item.both;
    }
}

// ---- The EI table from the boxes ----

TEST_F(UpkeepTest, TheEiTableFollowsTheBoxes)
{
    const UIDRef page1 = Page(0, 301, 40);
    const UIDRef page2 = Page(1, 302, 40);
    const UIDRef page3 = Page(2, 303, 40);
    // Entered with page 999, which no page here has, so any page id the update writes can be
    // recognised.
    document.SetEiInfo(5, 0, 999, true, true);
    document.SetEiType(5, 3);
    document.SetEiInfo(6, 0, 999, true, true);  // no box
    document.SetEiType(6, 3);
    document.SetEiInfo(8, 0, 999, true, true);  // no box, type 1 keeps its page
    document.SetEiType(8, 1);
    // The box on the third page is made before the one on the second. The expected page is 302, so
    // the order of the pages decides and not the order in which the boxes were made.
    Box(Frame(page3, 10, 10), 5, 3);
    Box(Frame(page2, 10, 10), 5, 3);
    // A box of type 1 belongs to the page's EI, so its 12 is replaced by the page's 40.
    const DLPageItem pageBox = Box(Frame(page1, 10, 10), 12, 1);
    // A box without an EI falls to the page as well: it takes EI 40 and type 1.
    const DLPageItem loose = Box(Frame(page1, 100, 10), 0, 0);
    // Box id 0 means not numbered yet; the update must give it a number.
    const DLPageItem unnumbered = Box(Frame(page1, 100, 100), 0, 0, 0);

    document.UpdateEiInfoFromPageItems();
    EXPECT_EQ(document.GetEiPageId(5), 302);
    EXPECT_TRUE(document.IsEiPlaced(5));
    // EI 6 has no box: it counts as not placed and its page id drops to 0, unlike EI 8, whose type
    // 1 is exempt.
    EXPECT_FALSE(document.IsEiPlaced(6));
    EXPECT_EQ(document.GetEiPageId(6), 0);
    EXPECT_EQ(document.GetEiPageId(8), 999);
    EXPECT_EQ(pageBox.GetEiIdRaw(), 40);
    EXPECT_EQ(loose.GetEiIdRaw(), 40);
    EXPECT_EQ(loose.GetEiType(), 1);
    EXPECT_NE(unnumbered.GetBoxId(), 0);
}

TEST_F(UpkeepTest, ADeletedEiLosesItsEntryTagsAndBoxes)
{
    const UIDRef page = Page(0, 301, 40);
    document.SetEiInfo(5, 0, 301, true, true);
    document.SetEiInfo(99, 0, 301, true, true);  // gone from the server
    const DLPageItem kept = Box(Frame(page, 10, 10), 5, 3);
    DLPageItem gone = Box(Frame(page, 100, 10, 100, 40, L"tagged"), 99, 3);
    // The tag fields point to EI 99 too, so the clean-up has to reach them as well as the box's
    // own EI.
    gone.SetTagObjectType(6);
    gone.SetTagObjectId(99);
    gone.SetTagIndex(4);
    const UIDRef story = TwGetStoryRef(gone.GetUIDRef());
    // Tagged text in the same frame gives a third place where EI 99 is named.
    FakeApplyTag(story, 0, 3, L"title", 4, 6, 99);
    gPeer->ClearRequests();

    document.CheckDeletedObjects();
    const auto requests = gPeer->Requests();
    // A single request asks for all the EIs of the table, here 5 and 99, instead of one request
    // for each.
    ASSERT_EQ(requests.size(), 1u);
    const tws__array* objects = requests[0].command->mParams->GetArray(0);
    ASSERT_NE(objects, nullptr);
    std::vector<int32_t> asked;
    for (int i = 0; i < objects->__sizeitem; ++i)
        asked.push_back(SDObject(objects->GetArray(static_cast<uint64_t>(i))).GetId());
    EXPECT_EQ(asked, (std::vector<int32_t>{5, 99}));

    // An EI that is no longer in the table reads as type 0.
    EXPECT_EQ(document.GetEiType(99), 0);
    std::set<int32_t> ids;
    document.GetEiIds(ids);
    EXPECT_EQ(ids, std::set<int32_t>{5});
    // The box itself stays on the page and passes to the page's EI 40 with type 1, as a box
    // without an EI does.
    EXPECT_EQ(gone.GetEiIdRaw(), 40);
    EXPECT_EQ(gone.GetEiType(), 1);
    EXPECT_EQ(gone.GetTagObjectId(), 0);
    EXPECT_EQ(gone.GetTagIndex(), 0);
    // Probes a position inside the tagged text; a null result means that the tag is gone from the
    // story.
    EXPECT_EQ(FakeQueryTag(story, 1), nullptr);
    EXPECT_EQ(kept.GetEiIdRaw(), 5);
}

TEST_F(UpkeepTest, LocksFollowTheEditFlagsAndTheLayoutPrivilege)
{
    document.SetEiInfo(5, 0, 0, false, false);
    const DLPageItem box = Box(Frame(doc.page, 10, 10), 5, 3);
    const DLPageItem free = Frame(doc.page, 100, 10);
    // Reads the position lock, which is separate from the content lock that GetLockState returns.
    // An item without the interface counts as unlocked.
    auto positionLocked = [](const DLPageItem& item) {
        InterfacePtr<ILockPosition> lock(item.GetUIDRef(), IID_ILOCKPOSITION);
        return lock && lock->IsLocked();
    };
    // EI 5 has neither edit flag and the argument grants no layout right, so position and content
    // are both locked. The frame without an EI stays free.
    document.UpdatePageItemLocks(false);
    EXPECT_TRUE(positionLocked(box));
    EXPECT_TRUE(box.GetLockState());
    EXPECT_FALSE(positionLocked(free));
    EXPECT_FALSE(free.GetLockState());

    document.UpdatePageItemLocks(true);  // the user may edit the layout
    EXPECT_FALSE(positionLocked(box));
    // The layout right releases the position only; the content still waits for an edit flag.
    EXPECT_TRUE(box.GetLockState());

    document.SetEiEditFlag2(5, false, true);
    document.UpdatePageItemLocks(false);
    // The second edit flag alone is enough to unlock the content.
    EXPECT_FALSE(box.GetLockState());

    // A box checked out for editing moves and carries the editing mark;
    // the mark goes with the edit flag.
    auto marked = [](const DLPageItem& item) {
        InterfacePtr<IItemAdornmentList> marks(item.GetUIDRef(), IID_IITEMADORNMENTLIST);
        return marks && marks->Has(ClassID(11445), 0x3fff);
    };
    EXPECT_FALSE(marked(box));
    document.SetEiEditFlag(5, false, true);
    document.UpdatePageItemLocks(false);
    // The first edit flag frees the position even though the call grants no layout right.
    EXPECT_FALSE(positionLocked(box));
    EXPECT_TRUE(marked(box));
    EXPECT_FALSE(marked(free));
    document.SetEiEditFlag(5, false, false);
    // Passing true keeps the position free once the edit flag is gone, so the mark is the only
    // thing that changes here.
    document.UpdatePageItemLocks(true);
    EXPECT_FALSE(marked(box));
    EXPECT_FALSE(positionLocked(box));
}

TEST_F(UpkeepTest, TheEiLayoutIsTheUnionOfItsBoxesInHundredthsOfAPercent)
{
    const UIDRef page = Page(0, 301, 0);
    double width = 0, height = 0;
    OxPage(page).GetBoundsSize(width, height);
    document.SetEiInfo(5, 0, 301, true, true);
    document.SetEiType(5, 3);
    // This box spans 25 to 50 % across and 10 to 20 % down, the next one 50 to 60 % and 20 to 30
    // %. Their union runs from 25 to 60 % and from 10 to 30 %, hence left 2500, top 1000, width
    // 3500 and height 2000.
    Box(Frame(page, width / 4, height / 10, width / 4, height / 10), 5, 3);
    Box(Frame(page, width / 2, height / 5, width / 10, height / 10), 5, 3);

    std::vector<DLEiLayout> records;
    ASSERT_TRUE(document.GetEiLayout(5, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].eiId, 5);
    EXPECT_EQ(records[0].pageId, 301);
    EXPECT_EQ(records[0].left, 2500);
    EXPECT_EQ(records[0].top, 1000);
    EXPECT_EQ(records[0].width, 3500);
    EXPECT_EQ(records[0].height, 2000);
    EXPECT_GT(records[0].stacking, 1);

    // An EI of type 2 has no layout to report, even with the same boxes on the page.
    document.SetEiType(5, 2);
    // Emptied first, so the check afterwards shows that the failing call added nothing.
    records.clear();
    EXPECT_FALSE(document.GetEiLayout(5, records));
    EXPECT_TRUE(records.empty());
}

// The copy goes without the flags; the document and its own file keep them.
TEST_F(UpkeepTest, ACopyWithoutEditFlagsLeavesTheDocumentAndItsFileTheirFlags)
{
    document.SetEiInfo(5, 0, 0, true, true);
    // Writes the table into the document before it is saved, so the file on disk holds the flags
    // as well.
    document.SaveData();
    const std::wstring own = SaveDocument();
    // The file's bytes before the copy is made; comparing them later shows that the file was not
    // rewritten in between.
    const std::string saved = ardotest::ReadFile(fFolder / "page.indd");
    const std::wstring copy = TwUTF8Conv::Wide(fFolder / "copy.indd");
    EXPECT_TRUE(document.SaveCopyWithoutEditFlags(copy));
    bool flag = false;
    // The return value says whether the EI was found and the flag is filled in separately, so both
    // are tested.
    EXPECT_TRUE(document.GetEiFlagEditable(5, flag) && flag);
    EXPECT_TRUE(document.GetEiFlagEditable2(5, flag) && flag);
    std::wstring path;
    ASSERT_TRUE(document.GetFilePath(path));
    // The document must still belong to its own file and must not have moved over to the copy.
    EXPECT_EQ(own, path);
    EXPECT_EQ(saved, ardotest::ReadFile(fFolder / "page.indd"));
    DLDocument sent;
    ASSERT_TRUE(sent.Open(copy, true));
    EXPECT_FALSE(sent.IsEiEditable(5));
    sent.Close();
}

// ---- Downloads ----

// ---- Page order ----

// The orders of the document's pages, spread by spread.
std::vector<std::vector<int32_t>> SpreadOrders(const UIDRef& document)
{
    std::vector<std::vector<int32_t>> result;
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    for (int32_t i = 0; i < spreads->Count(); ++i) {
        InterfacePtr<ISpread> spread(document.GetDataBase(), spreads->GetNth(i), IID_ISPREAD);
        // The inner list is added before the pages are read, so a spread left without pages
        // appears as an empty list and fails the comparison.
        result.emplace_back();
        for (int32_t p = 0; p < spread->GetNumPages(); ++p)
            result.back().push_back(DLPage(UIDRef(document.GetDataBase(), spread->GetNthPageUID(p))).GetOrder());
    }
    return result;
}

TEST_F(UpkeepTest, PagesAreSortedIntoSpreadsOfAnEvenAndTheFollowingOddPage)
{
    struct Case {
        std::vector<int32_t> orders;  // in the document's order before sorting
        std::vector<std::vector<int32_t>> spreads;
    };
    // The orders are sorted first; then an even page takes the next page along if that one is its
    // direct successor. 5, 3, 1, 4, 2 becomes 1, then 2 with 3, then 4 with 5. Orders 1 and 3 are
    // both odd and stay apart, and -3, -2 and 0 have no partner either.
    const Case cases[] = {
        {{5, 3, 1, 4, 2}, {{1}, {2, 3}, {4, 5}}},
        {{4, 2, 3}, {{2, 3}, {4}}},
        {{3, 4, 2}, {{2, 3}, {4}}},
        {{3, 1}, {{1}, {3}}},
        {{-3, -2, 0}, {{-3}, {-2}, {0}}},
    };
    for (const Case& c : cases) {
        // A new document for each row, so the spreads made by one sort don't carry over into the
        // next.
        const UIDRef fresh = doc.Files()->NewDocument(PMString("Sort"));
        IDataBase* db = fresh.GetDataBase();
        InterfacePtr<ISpreadList> spreads(fresh, IID_ISPREADLIST);
        // Starts at 1 because the new document already has one page. The others are added to the
        // first spread, which the sort then has to split.
        for (size_t i = 1; i < c.orders.size(); ++i)
            HostLayout::AddPage(db, spreads->GetNth(0));
        for (size_t i = 0; i < c.orders.size(); ++i)
            DLPage(OxDocument(fresh).GetPage(static_cast<int>(i))).SetOrder(c.orders[i]);
        // An item on the first page.
        double left = 0, top = 0, width = 0, height = 0;
        OxDocument(fresh).GetPage(0).GetBounds(left, top, width, height);
        const UIDRef item(db, HostLayout::NewRectangle(db, HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID),
                                                      PMRect(left + 10, top + 10, left + 60, top + 60)));
        DLDocument sorted(fresh);
        sorted.SortPages();
        // The first order of the row labels a failure, which is enough to find the row in the
        // table.
        EXPECT_EQ(SpreadOrders(fresh), c.spreads) << c.orders.front();
        // Every page is in the document's page list, in the new order.
        std::vector<int32_t> listed;
        for (int i = 0; i < OxDocument(fresh).GetPageCount(); ++i)
            listed.push_back(DLPage(OxDocument(fresh).GetPage(i)).GetOrder());
        std::vector<int32_t> sortedOrders = c.orders;
        std::sort(sortedOrders.begin(), sortedOrders.end());
        EXPECT_EQ(listed, sortedOrders);
        // The item went along with its page and sits where it sat on it.
        ASSERT_TRUE(db->IsValidUID(item.GetUID()));
        // The item was put on the page that came first, so its order c.orders.front() leads to the
        // page's new index: in the first row order 5 moves from index 0 to index 4. This works
        // because the orders in a row are distinct.
        DLPage first(OxDocument(fresh).GetPage(static_cast<int>(
            std::find(sortedOrders.begin(), sortedOrders.end(), c.orders.front()) - sortedOrders.begin())));
        first.GetBounds(left, top, width, height);
        InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
        // The item's own box is converted to spread coordinates before the comparison, since the
        // page's bounds are given in those.
        EXPECT_EQ(InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox()),
                  PMRect(left + 10, top + 10, left + 60, top + 60));
        EXPECT_EQ(Utils<IPageUtils>()->GetSpreadUID(item), first.GetSpreadRef().GetUID());
        // Lets go of the document before it is closed, so no wrapper is left referring to a closed
        // document.
        sorted = DLDocument();
        doc.Files()->Close(fresh);
    }
}

TEST_F(UpkeepTest, APageTheHostDoesNotMoveStopsTheSortWithAnError)
{
    // The orders 2 and 1 are out of sequence, so the sort has to attempt a move.
    DLPage(Page(0, 11, 0)).SetOrder(2);
    DLPage(Page(1, 12, 0)).SetOrder(1);
    // A failure the host has not cleared yet: no command runs.
    ErrorUtils::PMSetGlobalErrorCode(kFailure);
    try {
        document.SortPages();
        ADD_FAILURE() << "no exception";
    } catch (const TwSoapException& error) {
        // The caller learns of the failure through an exception with an internal error code and a
        // text, not through a return value.
        EXPECT_EQ(TwExceptionCode(error), SCErrInternal);
        ASSERT_NE(TwExceptionMessage(error), nullptr);
        EXPECT_EQ(*TwExceptionMessage(error), "Can't move page");
    }
    // The sort must leave the host's error state cleared, or the next command would fail as well.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    // Nothing was moved: both pages are still on the one spread in their old order.
    EXPECT_EQ(SpreadOrders(doc.document), (std::vector<std::vector<int32_t>>{{2, 1}}));
}

TEST_F(UpkeepTest, AnUnsavedDocumentHasNoPathForDownloads)
{
    std::wstring local;
    try {
        document.DownloadVirtualPathFile(31, L"/ads/spring", local, false);
        FAIL() << "no exception";
    } catch (const TwSoapException& error) {
        EXPECT_EQ(TwExceptionCode(error), SCErrInternal);
        ASSERT_NE(TwExceptionMessage(error), nullptr);
        EXPECT_EQ(*TwExceptionMessage(error), "Invalid doc path");
    }
    // The same condition is reported differently here: this call returns an empty path and does
    // not throw.
    EXPECT_EQ(document.DownloadBinary(700), L"");
}

TEST_F(UpkeepTest, DownloadsLandInTheDocumentsFolderUnderPlainNames)
{
    // Needed first: without a saved path there is no folder to download into, and the virtual path
    // download throws.
    SaveDocument();
    std::wstring local;
    ASSERT_TRUE(document.DownloadVirtualPathFile(31, L"/ads/spring", local, false));
    EXPECT_EQ(local, TwUTF8Conv::Wide(fFolder / "spring.png"));

    // "../../escape.txt" from the server stays in the folder.
    ASSERT_TRUE(document.DownloadVirtualPathFile(32, L"/ads/hostile", local, false));
    EXPECT_EQ(local, TwUTF8Conv::Wide(fFolder / "escape.txt"));
    EXPECT_FALSE(fs::exists(fs::path(fFolder.Path()).parent_path() / "escape.txt"));

    // A user's own file of that name is kept; the download goes beside it.
    ardotest::WriteFile(fFolder / "advert.txt", "mine\n");
    ASSERT_TRUE(document.DownloadVirtualPathFile(33, L"/ads/again", local, false));
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(local, TwUTF8Conv::Wide(fFolder / "advert (2).txt"));
    EXPECT_EQ(ardotest::ReadFile(fFolder / "advert.txt"), "mine\n");
    EXPECT_EQ(ardotest::ReadFile(fFolder / "advert (2).txt"), "advert A\n");
    // The same file again is the one already there.
    ASSERT_TRUE(document.DownloadVirtualPathFile(33, L"/ads/again", local, false));
    // No "advert (3).txt" appears: the second download recognises its content in the numbered file
    // and returns that path.
    EXPECT_EQ(local, TwUTF8Conv::Wide(fFolder / "advert (2).txt"));

    // An id the store can't deliver gives false, not an exception.
    EXPECT_FALSE(document.DownloadVirtualPathFile(39, L"/ads/none", local, false));
    EXPECT_EQ(document.DownloadBinary(700), TwUTF8Conv::Wide(fFolder / "ad.png"));
    // Nothing of the downloads is left behind but the files.
    for (const std::string& name : ardotest::ListFolder(fFolder.Path()))
        EXPECT_EQ(name.find(".ardo-download"), std::string::npos) << name;
}

TEST_F(UpkeepTest, AVirtualPathFileIsPlacedOnlyWhenTheBoxNamesOneAndTheBoxIsNoAssetsAnyMore)
{
    SaveDocument();
    DLPageItem box(UIDRef(Db(), HostLayout::NewGraphicFrame(Db(), HostLayout::GetSpreadLayer(Db(), doc.spread.GetUID(),
                                                                                            kInvalidUID),
                                                            PMRect(0, 0, 50, 50))));
    gPeer->ClearRequests();
    box.SetTagRegistration(L"/ads/spring");
    // A registration alone is not enough while the virtual path id is 0, and below an id alone is
    // not enough without a registration.
    EXPECT_FALSE(box.PlaceVirtualPathFile(false));  // id 0
    box.SetVirtualPathId(31);
    box.SetTagRegistration(L"");
    EXPECT_FALSE(box.PlaceVirtualPathFile(false));
    // Both calls must give up before anything is sent to the server.
    EXPECT_EQ(gPeer->CountRequests(187), 0u);

    // A box remembered by an asset shows the virtual path's file from then
    // on: it is the asset's no more.
    box.SetTagRegistration(L"/ads/spring");
    box.SetBinaryId(802);
    EXPECT_TRUE(box.PlaceVirtualPathFile(false));
    EXPECT_EQ(gPeer->CountRequests(187), 1u);
    EXPECT_EQ(box.GetBinaryId(), 0);
}

// ---- Import responses ----

class AdvertisementTest : public UpkeepTest {
protected:
    // A record of an advertisement grid; each ad is (id, column, row,
    // columns, rows).
    static std::shared_ptr<SDApplyDocPage> Record(int32_t columns, int32_t rows, int32_t columnGap, int32_t rowGap,
                                                  const std::vector<std::array<int32_t, 5>>& ads)
    {
        auto record = std::make_shared<SDApplyDocPage>();
        record->SetColumns(columns);
        record->SetRows(rows);
        record->SetColumnGap(columnGap);
        record->SetRowGap(rowGap);
        for (const auto& ad : ads) {
            // The five numbers are taken by position, so the test's lists must keep to the order
            // named above.
            SDDocPageAd entry;
            entry.SetAdId(ad[0]);
            entry.SetFirstColumn(ad[1]);
            entry.SetFirstRow(ad[2]);
            entry.SetColumns(ad[3]);
            entry.SetRows(ad[4]);
            record->AddDocPageAd(entry);
        }
        return record;
    }

    DLPageItem Advert(int32_t id)
    {
        DLPageItem box = Frame(doc.page, 0, 0, 10, 10);
        // Type 1 together with the id is what GetAdvertisementItems picks up; the frame's place
        // and size don't matter, as the import sets them.
        box.SetType(1);
        box.SetId(id);
        return box;
    }

    std::map<int32_t, DLPageItem> Adverts() const
    {
        std::map<int32_t, DLPageItem> items;
        DLPage(doc.page).GetAdvertisementItems(items);
        return items;
    }
};

TEST_F(AdvertisementTest, BoxesTheRecordListsAreMovedOrMadeAndTheOthersDeleted)
{
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetAdBoxColour(0x336699);
    // Ad 10 is not in the record below and must go; ad 11 is listed and must be kept.
    Advert(10);
    const DLPageItem eleven = Advert(11);
    // Remembered before the import, to show that a box which is merely moved keeps its fill while
    // a newly made one gets another.
    const UID oldColour = eleven.GetFillColorUID();

    DLPage(doc.page).PlaceAdvertisements(*Record(4, 2, 4000, 2000, {{11, 1, 0, 2, 1}, {12, 0, 1, 1, 1}}));
    const auto adverts = Adverts();
    ASSERT_EQ(adverts.size(), 2u);
    ASSERT_EQ(adverts.count(10), 0u);
    // Compares host items: the box was moved and not replaced by a new one with the same id.
    EXPECT_EQ(adverts.at(11), eleven);
    EXPECT_EQ(eleven.GetFillColorUID(), oldColour);
    EXPECT_NE(adverts.at(12).GetFillColorUID(), oldColour);
    EXPECT_NE(adverts.at(12).GetFillColorUID(), kInvalidUID);

    // The grid: (W - 3 gaps) / 4 columns, (H - 1 gap) / 2 rows, gaps in
    // micrometres; positions from the margin area's corner.
    double width = 0, height = 0;
    OxPage(doc.page).GetSize(width, height);
    // There are 25400 micrometres and 72 points to the inch, so 4000 becomes about 11.34 points
    // and the 2000 below about 5.67.
    const double columnGap = 4000 * 72.0 / 25400;
    const double rowGap = 2000 * 72.0 / 25400;
    const double column = (width - 3 * columnGap) / 4;
    const double row = (height - rowGap) / 2;
    const PMPoint margin = OxPage(doc.page).GetMarginOrigin();
    // Ad 11 starts in column 1 and spans two, so it begins after one column and one gap and its
    // width includes the gap between its columns. Ad 12 starts in row 1, which is one row and one
    // gap down.
    const struct {
        int32_t id;
        double x, y, w, h;
    } expected[] = {
        {11, column + columnGap, 0, 2 * column + columnGap, row},
        {12, 0, row + rowGap, column, row},
    };
    for (const auto& box : expected) {
        // Bounds come in spread coordinates, so the margin corner is subtracted to compare with
        // positions in the grid.
        const PMRect bounds = adverts.at(box.id).GetBoundsInSpread();
        EXPECT_NEAR(bounds.Left() - margin.X(), box.x, 1e-6) << box.id;
        EXPECT_NEAR(bounds.Top() - margin.Y(), box.y, 1e-6) << box.id;
        EXPECT_NEAR(bounds.Width(), box.w, 1e-6) << box.id;
        EXPECT_NEAR(bounds.Height(), box.h, 1e-6) << box.id;
    }
}

TEST_F(AdvertisementTest, AGridWithoutColumnsOrRowsChangesNothing)
{
    Advert(10);
    // One record has no columns, the other no rows. Neither lists ad 10, so an import that went
    // ahead would delete it.
    for (const auto& record : {Record(0, 2, 0, 0, {{12, 0, 0, 1, 1}}), Record(3, 0, 0, 0, {})}) {
        DLPage(doc.page).PlaceAdvertisements(*record);
        const auto adverts = Adverts();
        ASSERT_EQ(adverts.size(), 1u);
        EXPECT_EQ(adverts.count(10), 1u);
    }
    DLPage(doc.page).PlaceAdvertisements(*Record(3, 2, 0, 0, {}));  // an empty list deletes them all
    EXPECT_TRUE(Adverts().empty());
}

TEST_F(UpkeepTest, TemplateItemsAreReplacedByTheTemplatePagesCopies)
{
    const UIDRef target = Page(0, 301, 0);
    const UIDRef source = Page(1, 302, 0);
    DLPageItem old = Frame(target, 10, 10);
    // The template flag decides what is replaced: this item goes, and the unflagged one beside it
    // stays.
    old.SetTemplate(true);
    const DLPageItem own = Frame(target, 100, 10);
    DLPageItem pattern = Frame(source, 20, 30, 60, 40, L"masthead");
    pattern.SetTemplate(true);
    // A distinct box id on the pattern, to show that the copy is numbered by the document and does
    // not inherit 17.
    pattern.SetBoxId(17);
    // Worked out before the call, because applying the template uses up the number.
    const int32_t nextBoxId = document.GetLastId() + 1;

    // The page the call is made on receives the copies; the argument is only read from.
    DLPage(target).ApplyTemplateItems(DLPage(source));
    std::vector<DLPageItem> items;
    DLPage(target).GetPageItems(items, true);
    EXPECT_NE(DLFindPageItem(items, own), items.end());
    EXPECT_EQ(DLFindPageItem(items, old), items.end());
    std::vector<DLPageItem> templates;
    std::copy_if(items.begin(), items.end(), std::back_inserter(templates),
                 [](const DLPageItem& item) { return item.IsTemplate(); });
    // Exactly one flagged item is left: the copy carries the template flag and the old one is
    // gone.
    ASSERT_EQ(templates.size(), 1u);
    const DLPageItem copy = templates[0];
    EXPECT_EQ(copy.GetBoxId(), nextBoxId);
    double x = 0, y = 0, w = 0, h = 0;
    // Measured from the page's corner, so the copy must sit at 20, 30 on its page just as the
    // pattern does on its own.
    ASSERT_TRUE(copy.GetBoundsOnPage(x, y, w, h));
    EXPECT_NEAR(x, 20, 1e-6);
    EXPECT_NEAR(y, 30, 1e-6);
}

TEST_F(UpkeepTest, TextsAreReplacedOnlyInFlaggedTextFrames)
{
    DLPageItem flagged = Frame(doc.page, 10, 10, 200, 40, L"Hello NAME, NAME");
    flagged.SetReplaceTags(true);
    const DLPageItem plain = Frame(doc.page, 10, 100, 200, 40, L"Hello NAME");
    SDApplyDocPage record;
    // NAME is listed twice. Both places end up as Ann, so the later pair counts; running the pairs
    // one after another would put in "first" and leave nothing for the third pair to find.
    for (const auto& [find, change] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"NAME", L"first"}, {L"Hello", L"Hi"}, {L"NAME", L"Ann"}}) {
        SDReplaceTag pair;
        pair.SetTag(find);
        pair.SetReplacement(change);
        record.AddReplaceTag(pair);
    }
    DLPage(doc.page).ApplyReplaceTags(record);
    auto textOf = [](const DLPageItem& item) {
        InterfacePtr<ITextModel> text(TwGetStoryRef(item.GetUIDRef()), IID_ITEXTMODEL);
        // Leaves out the story's final return, which is not part of the text set up above.
        return text->CopyRange(0, text->TotalLength() - 1);
    };
    EXPECT_EQ(textOf(flagged), L"Hi Ann, Ann");
    EXPECT_EQ(textOf(plain), L"Hello NAME");
}


TEST_F(UpkeepTest, StyleNamesCarryTheirGroupPaths)
{
    const UID main = HostLayout::NewStyleGroup(Db(), 1, kInvalidUID, PMString("Main"));
    const UID sport = HostLayout::NewStyleGroup(Db(), 1, main, PMString("Sport"));
    HostLayout::NewStyle(Db(), 1, sport, PMString("Body"), kInvalidUID, AttributeBossList());
    HostLayout::NewStyle(Db(), 1, kInvalidUID, PMString("Caption"), kInvalidUID, AttributeBossList());
    std::vector<std::pair<std::wstring, std::wstring>> names;
    document.GetStyleNames(names);
    // Each style has two spellings of its path, one joined with slashes and one with the three
    // characters #\#, where the doubled backslash is only C++ escaping.
    const std::pair<std::wstring, std::wstring> body{L"Main/Sport/Body", L"Main#\\#Sport#\\#Body"};
    // A style outside any group has no path, so its two spellings are the same.
    const std::pair<std::wstring, std::wstring> caption{L"Caption", L"Caption"};
    EXPECT_NE(std::find(names.begin(), names.end(), body), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), caption), names.end());
    // Whatever other styles the document has, both spellings must agree on whether the style lies
    // under Main.
    for (const auto& [slash, hash] : names)
        EXPECT_EQ(slash.find(L"Main/") == 0, hash.find(L"Main#\\#") == 0);
}


TEST_F(UpkeepTest, StoryCommandsGoOverEveryStory)
{
    // Adds a story of its own, so that a command reaching only one story can't pass.
    const UIDRef second = TwGetStoryRef(Frame(doc.page, 0, 0).GetUIDRef());
    std::vector<UID> stories;
    // Collected in the order of the document's story list, which the recorded runs are compared
    // with.
    for (const UIDRef& story : TwListedRefs<IStoryList>(doc.document))
        stories.push_back(story.GetUID());
    ASSERT_GE(stories.size(), 2u);
    ASSERT_NE(std::find(stories.begin(), stories.end(), second.GetUID()), stories.end());
    // A reference to the host's running record, not a copy: clearing it here empties the record
    // itself, and later runs show up in it.
    auto& runs = HostLayout::StoryCommandRuns();
    runs.clear();

    document.RunStoryCommand();
    // This command runs once for each story, whereas the flag command below runs once with all the
    // stories together.
    ASSERT_EQ(runs.size(), stories.size());
    for (size_t i = 0; i < stories.size(); ++i) {
        EXPECT_EQ(runs[i].command, kStoryRefreshCmdBoss);
        EXPECT_EQ(runs[i].stories, std::vector<UID>{stories[i]});
    }

    // Both values are tried, so a flag that is ignored or fixed can't go unnoticed.
    for (bool flag : {true, false}) {
        runs.clear();
        document.ApplyStoryCommandFlag(flag);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].command, kStoryFlagCmdBoss);
        EXPECT_EQ(runs[0].stories, stories);
        EXPECT_EQ(runs[0].flag, flag);
    }
}

TEST_F(UpkeepTest, AnnotationsOfOtherUsersComeFromTheOtherVersion)
{
    constexpr int32_t kUser = 5;
    const UIDRef source = doc.Files()->NewDocument(PMString("Other version"));
    const UIDRef sourceSpread = TwListedRefs<ISpreadList>(source).at(0);
    // Both documents' first spreads must have the same UID, as the notes record the UID of the
    // spread they stand on.
    ASSERT_EQ(sourceSpread.GetUID(), doc.spread.GetUID());
    auto add = [](const UIDRef& spread, int32_t author, double x) {
        // The x position doubles as a label: each note gets a different one, by which the final
        // list is read.
        auto note = std::make_unique<TwAnnotTextShape>(x, 0, 10, 10);
        note->SetAuthor(author, L"someone", L"");
        note->SetSpreadUID(spread.GetUID().Get());
        // The layer takes over ownership of the note, so the shapes collected later are plain
        // pointers into it.
        InterfacePtr<ITwAnnotDataPersist>(spread, IID_ITWANNOTDATAPERSIST)->GetLayer()->AddShape(std::move(note));
    };
    add(doc.spread, 0, 1);      // without author: stays
    add(doc.spread, kUser, 2);  // the user's own: stays
    add(doc.spread, 9, 3);      // another user's older one: goes
    add(sourceSpread, 9, 4);    // another user's newer one: comes
    add(sourceSpread, 12, 5);
    add(sourceSpread, kUser, 6);  // the user's in the other version: does not come
    add(sourceSpread, 0, 7);

    document.CopyAnnotationsFrom(DLDocument(source), kUser);
    std::vector<TwAnnotShape*> shapes;
    InterfacePtr<ITwAnnotDataPersist>(doc.spread, IID_ITWANNOTDATAPERSIST)->GetLayer()->CollectShapes(shapes);
    std::vector<std::pair<double, int32_t>> kept;
    for (const TwAnnotShape* shape : shapes)
        kept.emplace_back(shape->GetX(), shape->GetCreatorId());
    // The notes at 1 and 2 stay and come first, and 3 gives way to the other version's 4 and 5.
    // The notes at 6 and 7, by the user and without an author, are not taken over.
    EXPECT_EQ(kept, (std::vector<std::pair<double, int32_t>>{{1, 0}, {2, kUser}, {4, 9}, {5, 12}}));
}

TEST_F(UpkeepTest, BoxesWithoutUniqueIdsGetOne)
{
    DLPageItem first = Frame(doc.page, 0, 0);
    DLPageItem second = Frame(doc.page, 60, 0);
    std::array<uint8_t, 16> fixed{};
    // Any recognisable value will do; it must come through the call unchanged.
    fixed.fill(0xAB);
    second.SetUUID(fixed);
    const std::wstring before = second.GetUUID();
    ASSERT_TRUE(first.HasNoUUID());
    document.EnsureItemUUIDs();
    EXPECT_FALSE(first.HasNoUUID());
    // Sixteen bytes give 32 hex digits, and the four hyphens make it 36 characters.
    EXPECT_EQ(first.GetUUID().size(), 36u);
    EXPECT_EQ(second.GetUUID(), before);
}

}  // namespace
