// The item lists, the items view, the thumbnail grid with its downloader and
// the drags of list rows, against the stand-in editorial server: a user
// logged in, stored queries that find pages of two CEs, entities and
// binaries with thumbnails, and the commands of drops read back from the
// requests the server received. Without a display: message boxes answer as
// closed.

#include "ArdoCurrentSelection.h"
#include "ArdoItemDisplay.h"
#include "ArdoItemsView.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "SessionTestSupport.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwItemsList.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using itemstest::Held;
using itemstest::Int;
using itemstest::Record;
using itemstest::Take;
using itemstest::Text;

// The user that SetUp logs in. A list that shows this user's own items carries the same number as
// its context id.
constexpr int kUser = 4730;
// The type numbers are also written out as plain digits in the store text of SetUp ("i:5", "i:6",
// "i:16"), so changing one here means changing the rows there too.
constexpr int kPageType = 5;
constexpr int kEiType = 6;
constexpr int kTaskType = 12;
constexpr int kBinaryType = 16;
// Pages 101 and 103 of the store are in this CE and 102 is in CE 13. That kTaskType and kPageCE
// are also 12 is a coincidence; the three are not interchangeable.
constexpr int kCE = 12;

// Field positions of the records.
constexpr int kPageCE = 12;
// Positions count from the start of the record, where 0 and 1 are the type and the id. SetUp
// builds the page rows of the store with the same two page positions, so the rows and Page()
// agree.
constexpr int kPageContext = 5;
constexpr int kEiName = 2;
constexpr int kEiContext = 7;
constexpr int kEiCE = 11;
constexpr int kEiSequence = 24;
constexpr int kTaskName = 2;
constexpr int kTaskReceptor = 4;

Held Page(int id, int ce = kCE, int context = 3)
{
    // Fields that are not named here are left to Record. A test that needs a page of another CE
    // passes it, as Page(105, 13) does for the privilege check.
    return Take(Record(kPageType, id, {{kPageCE, Int(ce)}, {kPageContext, Int(context)}}));
}

Held Entity(int id, int sequence, const wchar_t* name = L"story", int context = 4)
{
    // The sequence is what the drop test relies on: it decides from which side a dragged entity
    // came.
    return Take(Record(kEiType, id,
                       {{kEiName, Text(name)}, {kEiCE, Int(kCE)}, {kEiContext, Int(context)}, {kEiSequence, Int(sequence)}}));
}

Held Task(int id, int receptor)
{
    // The receptor is the user who has the task now. A drag onto a list of that same user is
    // refused.
    return Take(Record(kTaskType, id, {{kTaskName, Text(L"Proofs")}, {kTaskReceptor, Int(receptor)}}));
}

std::vector<int> Ids(const std::vector<ArdoItem*>& items)
{
    // The order of the items is kept, so comparing with a literal vector checks the sorting as
    // well. The type is lost, which is why the test on types compares pointers or types where ids
    // clash.
    std::vector<int> ids;
    for (const ArdoItem* item : items)
        ids.push_back(item->GetId());
    return ids;
}

std::vector<int> Selected(const TwItemsList& list)
{
    // The list fills a vector of plain pointers. They are turned into ids at once and not kept.
    std::vector<ArdoItem*> items;
    list.GetSelectedItems(items);
    return Ids(items);
}

// The requests of that command since the last clearing.
std::vector<ardopeer::RecordedRequest> Sent(int code)
{
    // Polling loops call this repeatedly and count the same requests each time, so moving elements
    // out is right only as long as Requests() hands back a copy. Requests without a parsed command
    // are skipped before the code is read.
    std::vector<ardopeer::RecordedRequest> sent;
    for (ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
        if (request.command && request.command->mCommandType == code)
            sent.push_back(std::move(request));
    return sent;
}

class ItemLists : public testing::Test {
protected:
    void SetUp() override
    {
        // No display: message boxes are logged and answered as closed. An
        // unset DISPLAY would not do: JUCE takes it for ":0", which may be
        // the test program's own X server.
        setenv("DISPLAY", ":999", 1);
        // JUCE starts after DISPLAY is set, since it reads the variable when it first opens the
        // display, and before the session and any component.
        fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        // The user must exist before LogIn is called below, and the name must match the one given
        // to SetUserName and used in Thumbnails().
        sessiontest::Sessions().AddUser({kUser, L"lucia", L"secret", L"Lucia Vidal"});
        const fs::path fixture = fFixture.Path();
        // Each file holds just its own name as text. The tests look at whether a thumbnail
        // arrives, not at its picture.
        for (const char* name : {"a.jpg", "a-thumb.jpg", "b.jpg", "b-thumb.jpg"})
            ardotest::WriteFile((fixture / name).string(), name);
        // Fills positions 2 to 11 of a page row: "|e:" everywhere but at position 5, which gets
        // the context 3. The CE appended after it in each row, "|i:12" or "|i:13", therefore lands
        // on position 12.
        const std::string page = [] {
            std::string fields;
            for (int i = 2; i < kPageCE; ++i)
                fields += i == kPageContext ? "|i:3" : "|e:";
            return fields;
        }();
        // Rows of 267 are what a query finds, keyed by query number; the 154 rows with a 3 in
        // fourth place give its object type, so query 2 has type 1 and no items. Page 103 stands
        // after entity 601 on purpose: the view has to put it back with 101. The 130 row makes the
        // server keep task 91.
        ardotest::WriteFile(
            (fixture / "store.txt").string(),
            "binary|700|a.jpg|a.jpg|a-thumb.jpg\nbinary|701|b.jpg|b.jpg|b-thumb.jpg\n"
            // 1: pages of two CEs and an entity; 2: nothing (a query on
            // publications); 3 and 4: binaries.
            "list|6|*|i:1|s:Pages|i:0|i:5|i:0|e:|e:|b:0|b:0|e:\n"
            "int|154|1|6|1\nint|154|1|3|5\nint|154|2|6|1\nint|154|2|3|1\n"
            "int|154|3|6|1\nint|154|3|3|16\nint|154|4|6|1\nint|154|4|3|16\n"
            "list|267|1|i:5|i:101" + page + "|i:12\nlist|267|1|i:5|i:102" + page + "|i:13\n"
            "list|267|1|i:6|i:601|s:Forecast\n"
            "list|267|1|i:5|i:103" + page + "|i:12\n"
            "int|267|2|1|1\n"
            "list|267|3|i:16|i:700\nlist|267|3|i:16|i:701\nlist|267|4|i:16|i:701\n"
            // 5: binaries, 701 first.
            "int|154|5|6|1\nint|154|5|3|16\nlist|267|5|i:16|i:701\nlist|267|5|i:16|i:700\n"
            "int|130|91|0|1\n");
        // The store is created once its files are written, and works in a subfolder of the same
        // temporary directory.
        fStore = std::make_unique<ardopeer::EditorialStore>(fixture, fixture / "work");
        fStore->Install(sessiontest::Peer());
        // A failed login is fatal: the test body is skipped, while TearDown still runs.
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
        ArdoLoginData::GetInstance().SetUserName(L"lucia");
        ArdoDisplayStatusManager::GetInstance().SetDisabled(false);
        // Drops the requests of the login, so that Sent() counts only what a test causes.
        sessiontest::Peer().ClearRequests();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the store first, then the session, and JUCE
        // last, when nothing that uses it is left.
        fStore.reset();
        fSession.reset();
        fJuce.reset();
    }

    // Once a test: the user's privileges in a CE.
    void Grant(std::initializer_list<int> privileges, int ce)
    {
        // The group's id is the CE itself, which ties the privileges to that CE: 35 granted for CE
        // 12 does not count for a page of CE 13.
        ardopeer::PeerPrivilegeGroup group;
        group.groupId = ce;
        for (int privilege : privileges)
            group.privileges.emplace_back(privilege, 1);
        sessiontest::Sessions().SetPrivileges(kUser, {group}, {});
        // Refresh has to follow SetPrivileges, so that the client sees the new group. The reorder
        // test checks the same entity before and after.
        ArdoPrivileges::GetInstance().Refresh();
    }

    static fs::path Thumbnails()
    {
        // The folder depends on the user name, so this must name the user that SetUp sets.
        return fs::path(TwUTF8Conv::Narrow(TwGetLocalFolder(L"lucia"))) / "Binaries" / "Thumbnails";
    }

    // Declared first and so destroyed last: the directory outlives the store that works in it.
    ardotest::TempDir fFixture{"item-lists"};
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

TEST_F(ItemLists, ItemsAreListedOnceAndSelectedInTableAndGrid)
{
    // Both items are held outside the inner block, so the list is destroyed while they are still
    // alive and the last lines can check the references that are left.
    Held first = Page(101);
    Held second = Page(102);
    {
        TwItemsList list(kPageType, 0, kCE);
        EXPECT_TRUE(list.AddItem(first.get()));
        EXPECT_TRUE(list.AddItem(second.get()));
        EXPECT_FALSE(list.AddItem(first.get())) << "a listed id";
        // An empty set counts as not contained, unlike the usual reading of "all".
        EXPECT_FALSE(list.ContainsAll({}));
        EXPECT_TRUE(list.ContainsAll({second.get(), first.get()}));

        EXPECT_TRUE(list.SelectItem(101));
        EXPECT_TRUE(list.SelectItem(102));
        EXPECT_EQ(Selected(list), (std::vector<int>{101, 102})) << "selecting adds";
        EXPECT_FALSE(list.SelectItem(999));
        // Id 0 is no item but the request to deselect everything. It succeeds in the table;
        // further down the grid refuses it.
        EXPECT_TRUE(list.SelectItem(0));
        EXPECT_TRUE(Selected(list).empty());

        // Sorted backwards on the id column: the selection follows its item.
        list.SelectItem(101);
        list.GetTable()->getHeader().setSortColumnId(14, false);
        // The header reports a new sort order asynchronously, so the messages must run before the
        // order of the items can be checked.
        uitest::Flush();
        EXPECT_EQ(Ids(list.GetItems()), (std::vector<int>{102, 101}));
        EXPECT_EQ(Selected(list), (std::vector<int>{101}));

        list.SetPreviewOnClick(true);
        list.SetDisplayMode(1);
        EXPECT_FALSE(list.GetPreviewOnClick()) << "the grid clears preview on click";
        EXPECT_FALSE(list.SelectItem(0)) << "the grid has no deselect-all by id";
        EXPECT_TRUE(list.SelectItem(101));
        EXPECT_EQ(Selected(list), (std::vector<int>{101}));
        EXPECT_EQ(list.GetStatus(), L"<ITEMLISTLAYOUT/>");
        // Going back to the table does not bring back the preview on click that the grid cleared.
        list.SetDisplayMode(0);
        EXPECT_FALSE(list.GetPreviewOnClick());
        EXPECT_TRUE(list.RemoveItem(first.get()));
        EXPECT_FALSE(list.RemoveItem(first.get()));
    }
    // The list released exactly what it took: ours is the last reference.
    first.reset();
    // Finding 101 gone from the cache shows that the references balance: a reference left behind
    // by the refused second add would keep it there.
    EXPECT_FALSE(itemstest::Cached(101, kPageType)) << "a duplicate add took no reference";
}

TEST_F(ItemLists, AQueryFillsOnlyItsTypeAndAnEmptyResultAnEmptyTab)
{
    // The list is made for CE 12 and still takes page 102 of CE 13: a query run on a single list
    // filters by type only. The view below splits the same result by CE.
    TwItemsList pages(kPageType, 0, 12);
    EXPECT_EQ(pages.RunQuery(1, -1, false, nullptr), 1);
    EXPECT_EQ(Ids(pages.GetItems()), (std::vector<int>{101, 102, 103})) << "pages of any CE, not the entity";

    ArdoItemsView view;
    int count = -1;
    view.ExecuteQuery(1, L"", -1, false, &count, nullptr);
    EXPECT_EQ(view.getName(), "ArdoItemsView1");
    // Tabs follow the first appearance in the result: 101 opens the first, 102 the second, 601 the
    // third. Page 103 comes last but joins 101, as it has the same type and CE.
    ASSERT_EQ(view.getNumTabs(), 3) << "pages of CE 12, pages of CE 13, entities";
    EXPECT_EQ(view.getTabNames()[0], view.getTabNames()[1]) << "two CEs, one label";
    EXPECT_EQ(Ids(view.GetList(0)->GetItems()), (std::vector<int>{101, 103}));
    EXPECT_EQ(view.GetList(1)->GetCEId(), 13);
    EXPECT_EQ(view.GetList(0)->GetContextId(), kUser) << "query 1 lists the user's own";
    EXPECT_TRUE(view.GetItemsOfType(kTaskType, 0).empty());

    view.ExecuteQuery(2, L"", -1, false, &count, nullptr);
    // The new query replaces the three tabs rather than adding to them.
    ASSERT_EQ(view.getNumTabs(), 1);
    EXPECT_EQ(view.GetList(0)->GetItemType(), 1) << "an empty tab of the query's object type";
    EXPECT_EQ(view.getTabNames()[0], juce::String(ArdoItem::TypeName(1).c_str()));
    // The query found no items and the count is still 1, so it must not be read as the number of
    // items.
    EXPECT_EQ(count, 1);
}

TEST_F(ItemLists, TheViewNamesTheQueryInItsListsKeysAndRemembersTheFrontTab)
{
    juce::Component palette;
    palette.setName("Palette");
    // Created after the palette and so destroyed before it, taking itself out of its parent on the
    // way.
    auto view = std::make_unique<ArdoItemsView>();
    palette.addAndMakeVisible(*view);
    // Switched on before the first query, so that the lists made by it already take part in
    // storing and restoring layouts.
    view->SetStatusEnabled(true);
    view->ExecuteQuery(1, L"", -1, false, nullptr, nullptr);
    TwItemsList* pages = view->FindList(kPageType, 0, 12);
    ASSERT_NE(pages, nullptr);
    // The 1 after the view's name is the query number, and the three brackets repeat the arguments
    // of FindList. Only the end is compared, as the key begins with more than the view.
    EXPECT_TRUE(juce::String(pages->GetStatusKey().c_str()).endsWith("ArdoItemsView1/ArdoItemsList(5)(0)(12)"))
        << pages->GetStatusKey();

    // The layout: sorted on the third column, backwards, round trip.
    pages->GetTable()->getHeader().setSortColumnId(3, false);
    uitest::Flush();
    const std::wstring layout = pages->GetStatus();
    TwItemsList other(kPageType, 0, 12);
    // The text carries both the column and the direction, so a fresh list ends up sorted like the
    // first.
    other.SetStatus(layout);
    EXPECT_EQ(other.GetTable()->getHeader().getSortColumnId(), 3);
    EXPECT_FALSE(other.GetTable()->getHeader().isSortedForwards());
    other.SetStatus(L"<OTHER/>");
    EXPECT_EQ(other.GetTable()->getHeader().getSortColumnId(), 3) << "another text changes nothing";

    // Query 1 with its entity tab in front, then query 2, then 1 again.
    view->setCurrentTabIndex(2);
    view->ExecuteQuery(2, L"", -1, false, nullptr, nullptr);
    EXPECT_EQ(view->getCurrentTabIndex(), 0);
    view->ExecuteQuery(1, L"", -1, false, nullptr, nullptr);
    EXPECT_EQ(view->getCurrentTabIndex(), 2) << "the front tab of query 1 comes back";
    view->SetStatusEnabled(false);
}

// An item is its type and id: objects of other types with a listed id are
// neither refused, nor removed, nor taken for the listed one, in a list
// and in every tab of the view; a list holding several types sorts them
// apart and keeps its selection on the very items selected.
TEST_F(ItemLists, ItemsAreTheirTypeAndTheirId)
{
    ArdoItemsView view;
    view.ExecuteQuery(1, L"", -1, false, nullptr, nullptr);
    // Two objects whose ids clash with listed ones of another type: 601 is also the listed entity,
    // 101 also the listed page. Comparing ids alone would remove both of those.
    Held library = Take(Record(8, 601, {{5, Text(L"Adverts")}}));
    Held entity = Take(Record(kEiType, 101, {{8, Text(L"Tides")}}));  // the name
    // The call is static and names no view: open lists hear of deleted items through the
    // container.
    ArdoItemContainer::NotifyItemsDeleted({library.get(), entity.get()});
    EXPECT_EQ(Ids(view.GetItemsOfType(kEiType, 0)), (std::vector<int>{601}));
    EXPECT_EQ(Ids(view.GetList(0)->GetItems()), (std::vector<int>{101, 103}));

    // Takes the very object that the view lists from the cache, to be put next to the library with
    // the same id.
    Held listed(ArdoCacheItems::GetInstance().Find(601, kEiType));
    ASSERT_NE(listed, nullptr);
    TwItemsList list(kEiType, 0, kCE);
    EXPECT_TRUE(list.AddItem(listed.get()));
    EXPECT_FALSE(list.ContainsAny({library.get()}));
    EXPECT_TRUE(list.AddItem(library.get())) << "another type with the same id";
    EXPECT_TRUE(list.AddItem(entity.get()));
    EXPECT_FALSE(list.AddItem(library.get()));
    EXPECT_TRUE(list.ContainsAll({library.get(), listed.get()}));

    // The library's row selected, the list sorted by name both ways: the
    // types stay apart, the library stays selected.
    const auto row = [&](ArdoItem* item) {
        // Finds the row by pointer, since the id 601 is in the list twice. The iterators fit
        // together only because GetItems() returns a reference to one and the same vector. An item
        // that is not listed gives the size of the list.
        return static_cast<int>(std::find(list.GetItems().begin(), list.GetItems().end(), item) - list.GetItems().begin());
    };
    // Selected by row and not with SelectItem(601), which could not tell the library from the
    // entity.
    list.GetTable()->selectRow(row(library.get()));
    for (bool forwards : {true, false}) {
        list.GetTable()->getHeader().setSortColumnId(1, forwards);
        uitest::Flush();
        std::vector<int> types;
        for (const ArdoItem* item : list.GetItems())
            types.push_back(item->GetType());
        // By name alone the forward order would be 601 (no name), Adverts, Tides, so types 6, 8,
        // 6. Getting 6, 6, 8 shows that the type is compared before the name, and backwards turns
        // both round.
        EXPECT_EQ(types, forwards ? (std::vector<int>{6, 6, 8}) : (std::vector<int>{8, 6, 6}));
        std::vector<ArdoItem*> selected;
        list.GetSelectedItems(selected);
        EXPECT_EQ(selected, std::vector<ArdoItem*>{library.get()});
    }
    EXPECT_TRUE(list.RemoveItem(library.get()));
    EXPECT_EQ(Ids(list.GetItems()), (std::vector<int>{101, 601})) << "the entities, by name backwards (601 has none)";
}

TEST_F(ItemLists, UpdatesReachOnlyListedItemsAndOffThreadRefreshesWait)
{
    ArdoItemsView view;
    view.ExecuteQuery(1, L"", -1, false, nullptr, nullptr);
    Held unlisted = Page(555);
    ArdoItemContainer::NotifyItemsDeleted({unlisted.get()});
    // Pages 101 and 103 are both still there: a deleted item that is not listed leaves the list
    // alone.
    EXPECT_EQ(view.GetList(0)->GetItems().size(), 2u);
    Held listed = Page(103);
    ArdoItemContainer::NotifyItemsDeleted({listed.get()});
    EXPECT_EQ(Ids(view.GetList(0)->GetItems()), (std::vector<int>{101}));
    // Removing items does not close tabs; the view still has its three.
    EXPECT_EQ(view.getNumTabs(), 3);

    TwItemsList list(kPageType, 0, kCE);
    Held a = Page(201);
    Held b = Page(202);
    list.AddItem(a.get());
    list.AddItem(b.get());
    list.GetTable()->getHeader().setSortColumnId(14, true);
    list.GetTable()->getHeader().reSortTable();
    // Removing 201 and adding it again puts it at the end, since AddItem appends without sorting.
    list.RemoveItem(a.get());
    list.AddItem(a.get());  // now 202, 201: out of order until refreshed
    std::thread other([&] { list.RefreshContent(); });
    other.join();
    // The other thread has ended and no message loop has run since, so this is the state it left.
    // The sorted order may only appear once the loop below runs.
    EXPECT_EQ(Ids(list.GetItems()), (std::vector<int>{202, 201})) << "nothing changed off the message thread";
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return Ids(list.GetItems()) == std::vector<int>{201, 202}; }));
}

// A mouse event on the cell with those modifiers.
juce::MouseEvent Click(ArdoThumbnailViewComp& cell, juce::ModifierKeys keys)
{
    // A single click at the origin that was not dragged, with the cell as both the event's
    // component and its originator. Only the modifiers differ between calls.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, keys, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &cell, &cell, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}

TEST_F(ItemLists, TheGridLaysOutRowsAndSelectsByTheClickRules)
{
    // Declared before the panel, so the items outlive the cells that show them.
    std::vector<Held> items;
    ArdoThumbnailsPanel panel;
    for (int id = 1; id <= 6; ++id) {
        items.push_back(Page(300 + id));
        panel.AddItem(items.back().get());
    }
    panel.setSize(300, 400);
    // Cells are 136 by 102. A width of 300 holds two (272), so the second cell starts at x 136 and
    // the third opens the next row at y 102.
    EXPECT_EQ(panel.GetCell(1)->getBounds(), juce::Rectangle<int>(136, 0, 136, 102));
    EXPECT_EQ(panel.GetCell(2)->getBounds(), juce::Rectangle<int>(0, 102, 136, 102));
    panel.setSize(100, 400);
    // Even a panel narrower than a cell gets one per row, and the cell keeps its full width of
    // 136.
    EXPECT_EQ(panel.GetCell(1)->getBounds(), juce::Rectangle<int>(0, 102, 136, 102)) << "narrow: one a row";

    const juce::ModifierKeys none;
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const auto selected = [&] {
        std::vector<ArdoItem*> chosen;
        panel.GetSelectedItems(chosen);
        return Ids(chosen);
    };
    ArdoThumbnailViewComp& fifth = *panel.GetCell(4);
    panel.ThumbnailClicked(&fifth, Click(fifth, shift));
    EXPECT_EQ(selected(), (std::vector<int>{305})) << "shift without an earlier click";
    // The earlier click on 305 is the other end of the range, and ranges work upwards too: from
    // the fifth cell to the second gives 302 to 305.
    panel.ThumbnailClicked(panel.GetCell(1), Click(*panel.GetCell(1), shift));
    EXPECT_EQ(selected(), (std::vector<int>{302, 303, 304, 305}));
    panel.ThumbnailClicked(panel.GetCell(2), Click(*panel.GetCell(2), right));
    EXPECT_EQ(selected(), (std::vector<int>{302, 303, 304, 305})) << "right click on a selected cell";
    // A right click outside the selection replaces it with the clicked cell, while the one above,
    // inside it, left all four selected.
    panel.ThumbnailClicked(panel.GetCell(0), Click(*panel.GetCell(0), right));
    EXPECT_EQ(selected(), (std::vector<int>{301}));
    // Ctrl toggles: 301 was the only one selected, so nothing is left.
    panel.ThumbnailClicked(panel.GetCell(0), Click(*panel.GetCell(0), ctrl));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(panel.GetSelectedItem()->GetId(), 301) << "the last clicked, selected or not";

    // A click on a selected cell waits for the mouse-up, and a drag drops it.
    struct Counting : ArdoThumbnailViewComp::ArdoThumbnailViewCompListener {
        void ThumbnailClicked(ArdoThumbnailViewComp*, const juce::MouseEvent&) override { ++clicks; }
        int clicks = 0;
    } counting;
    ArdoThumbnailViewComp& cell = *panel.GetCell(3);
    cell.AddListener(&counting);
    // Selected directly on the cell, without the panel's click rules, so that the press below
    // meets a selected cell.
    cell.SetSelected(true);
    cell.mouseDown(Click(cell, none));
    EXPECT_EQ(counting.clicks, 0);
    EXPECT_TRUE(cell.HasPendingClick());
    cell.mouseUp(Click(cell, none));
    EXPECT_EQ(counting.clicks, 1) << "released on mouse-up";
    cell.SetSelected(false);
    cell.mouseDown(Click(cell, none));
    EXPECT_EQ(counting.clicks, 2) << "an unselected cell reports at once";
}

TEST_F(ItemLists, ThumbnailsLandInTheRepositoryOneDownloaderAtATime)
{
    // Without the old files, finding the two thumbnails proves that this run fetched them.
    fs::remove_all(Thumbnails());
    TwItemsList list(kBinaryType, 0, 0);
    list.RunQuery(3, 0, true, nullptr);
    ASSERT_TRUE(uitest::RunLoopUntil([&] {
        return fs::exists(Thumbnails() / "thumb-700.jpg") && fs::exists(Thumbnails() / "thumb-701.jpg");
    }));

    // A busy item holds its download (and the downloader) until it is free.
    Held held(ArdoCacheItems::GetInstance().Find(700, kBinaryType));
    ASSERT_NE(held, nullptr);
    // The test plays the other party here: once this succeeds, it holds 700 busy itself and must
    // clear it again.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return held->TrySetBusy(); })) << "the first downloader has ended";
    sessiontest::Peer().ClearRequests();
    list.RunQuery(3, 0, true, nullptr);
    EXPECT_TRUE(Sent(83).empty()) << "700 is busy";

    // A second query stops the first downloader after its item (700, once
    // free), and only then starts its own (701).
    held->ClearBusy();
    TwItemsList second(kBinaryType, 0, 0);
    second.RunQuery(4, 0, true, nullptr);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return Sent(83).size() >= 2; }));
    std::vector<int> asked;
    for (const auto& request : Sent(83))
        asked.push_back(ardopeer::Params(request)->GetArray(0)->GetArray(0)->GetInt(0));
    // Exactly one request each. Had the first downloader gone on through its own list, 701 would
    // have been asked for twice.
    EXPECT_EQ(asked, (std::vector<int>{700, 701}));
}

// A list closed while its downloader waits for an item that another party
// holds busy stops the downloader at once: the close does not wait for
// the item (a watchdog frees it after half a minute, failing the test,
// rather than hang).
TEST_F(ItemLists, ADownloaderWaitingForABusyItemStopsAtOnce)
{
    Held first = Take(Record(kBinaryType, 701));
    Held held = Take(Record(kBinaryType, 700));
    // Marked before the query runs, so that the downloader cannot get to 700 first.
    ASSERT_TRUE(held->TrySetBusy());
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
    bool freedByWatchdog = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait returns false only if the time is up and done is still false. Checking done
        // also covers a close that finishes before the watchdog begins to wait.
        if (!closed.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
            freedByWatchdog = true;
            held->ClearBusy();
        }
    });
    {
        TwItemsList list(kBinaryType, 0, 0);
        list.RunQuery(5, 0, true, nullptr);
        // Query 5 gives 701 before 700, so the busy item is last and the downloader has one free
        // item to fetch first.
        EXPECT_EQ(list.GetItems().back(), held.get());
        // 701 fetched and let go: the downloader moves on to 700 and waits.
        EXPECT_TRUE(uitest::RunLoopUntil([&] { return Sent(83).size() == 1 && first->TrySetBusy(); }));
        // The successful poll above left 701 marked busy by the test, so the mark is given back.
        // Leaving the block then destroys the list, which is the close under test.
        first->ClearBusy();
    }
    {
        // Set under the mutex, so the watchdog cannot miss it between its check and going to
        // sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    closed.notify_all();
    // Joined before the flag is read, as the flag itself is not guarded on this side.
    watchdog.join();
    EXPECT_FALSE(freedByWatchdog) << "the close waited for the busy item";
    EXPECT_EQ(Sent(83).size(), 1u) << "nothing fetched for the busy item";
    held->ClearBusy();
}

TEST_F(ItemLists, DragDescriptionsAndReorderRules)
{
    Held story = Entity(601, 1);
    Held other = Entity(602, 2);
    Held page = Page(101);
    Held task = Task(90, 5);
    const ArdoItemDisplay& ei = *ArdoItemDisplay::GetDisplay(kEiType);

    const struct {
        int type;
        Held* item;
        std::wstring description;
    } cases[] = {
        {kEiType, &story, L"ei_TwItemsList"},
        {kPageType, &page, L"page_TwItemsList"},
        {1, &page, L""},  // publications are not dragged
        {kBinaryType, &page, L""},
    };
    for (const auto& c : cases) {
        TwItemsList list(c.type, 0, kCE);
        list.AddItem(c.item->get());
        EXPECT_EQ(ArdoItemDisplay::GetDisplay(c.type)->GetDragDescription(&list), L"") << "nothing selected";
        list.SelectItem(c.item->get()->GetId());
        EXPECT_EQ(ArdoItemDisplay::GetDisplay(c.type)->GetDragDescription(&list), c.description) << c.type;
        list.SetDisplayMode(1);
        // Selected again after the switch, so that the empty description is due to the grid and
        // not to an empty selection.
        list.SelectItem(c.item->get()->GetId());
        EXPECT_EQ(ArdoItemDisplay::GetDisplay(c.type)->GetDragDescription(&list), L"") << "no drags from the grid";
    }
    TwItemsList tasks(kTaskType, 0, 0);
    TwItemsList moreTasks(kTaskType, 0, 0);
    tasks.AddItem(task.get());
    moreTasks.AddItem(task.get());
    tasks.SelectItem(90);
    moreTasks.SelectItem(90);
    const ArdoItemDisplay& taskDisplay = *ArdoItemDisplay::GetDisplay(kTaskType);
    EXPECT_TRUE(juce::String(taskDisplay.GetDragDescription(&tasks).c_str()).startsWith("task_TwItemsList_"));
    // Both lists show the same task, so the difference must come from the list: the description
    // tells a task's source list apart. Asking the same list twice gives the same text.
    EXPECT_NE(taskDisplay.GetDragDescription(&tasks), taskDisplay.GetDragDescription(&moreTasks));
    EXPECT_EQ(taskDisplay.GetDragDescription(&tasks), taskDisplay.GetDragDescription(&tasks));

    // Entities reorder on "Contents sequence" (10), one at a time, with 1116
    // for their CE.
    EXPECT_FALSE(ei.CanReorder(10, {story.get()})) << "no privilege";
    Grant({1116, 35}, kCE);
    EXPECT_TRUE(ei.CanReorder(10, {story.get()}));
    EXPECT_FALSE(ei.CanReorder(0, {story.get()}));
    // Columns count from 0 here, while header ids start at 1: header id 11 below is column 10, and
    // an unsorted header, id 0, gives -1.
    EXPECT_FALSE(ei.CanReorder(-1, {story.get()})) << "an unsorted list";
    EXPECT_FALSE(ei.CanReorder(10, {story.get(), other.get()}));
    Held elsewhere = Page(105, 13);
    EXPECT_FALSE(ArdoItemDisplay::GetDisplay(kPageType)->CanReorder(0, {elsewhere.get()})) << "35 not held in CE 13";
    // Page 101 is in CE 12, where 35 is held. The same page 105 that was refused alone passes
    // behind it, since only the first is looked at.
    EXPECT_TRUE(ArdoItemDisplay::GetDisplay(kPageType)->CanReorder(0, {page.get(), elsewhere.get()}))
        << "the first page decides";

    // A list's own rows are taken only sorted on the order column.
    TwItemsList entities(kEiType, 0, kCE);
    entities.AddItem(story.get());
    entities.SelectItem(601);
    // The source component is the list's own table, which is how a list can recognise its own
    // rows.
    const juce::DragAndDropTarget::SourceDetails own(juce::var("ei_TwItemsList"), entities.GetTable(), {});
    EXPECT_FALSE(entities.isInterestedInDragSource(own)) << "not sorted";
    entities.GetTable()->getHeader().setSortColumnId(11, true);
    EXPECT_TRUE(entities.isInterestedInDragSource(own));
    // Asking isInterestedInDragSource is not a plain question: accepting also turns the highlight
    // on, and the drop below turns it off.
    EXPECT_TRUE(entities.IsDropHighlightOn());
    TwItemsList another(kEiType, 0, kCE);
    EXPECT_FALSE(another.isInterestedInDragSource(own)) << "from another list";
    entities.itemDropped(own);
    EXPECT_FALSE(entities.IsDropHighlightOn());
}

TEST_F(ItemLists, TaskDragsAreRefusedByTheirTable)
{
    Held task = Task(90, 5);
    TwItemsList source(kTaskType, 0, 0);
    source.AddItem(task.get());
    source.SelectItem(90);
    // Taken from the display and not written out, since a task description ends in a part that
    // differs for each list.
    const std::wstring description = ArdoItemDisplay::GetDisplay(kTaskType)->GetDragDescription(&source);
    const juce::DragAndDropTarget::SourceDetails drag(juce::var(juce::String(description.c_str())), source.GetTable(), {});
    TwItemsList target(kTaskType, 0, 0);

    // Each refused row differs from the accepted one in a single point. The first shows that the
    // target looks at the current selection, as the row selected in the source is not enough. The
    // accepted row is last, so no highlight from it can reach the others.
    const struct {
        const char* name;
        int targetUser;
        bool selected;
        TwItemsList* onto;
        bool accepted;
    } cases[] = {
        {"empty current selection", 6, false, &target, false},
        {"onto its own receptor's list", 5, true, &target, false},
        {"onto its own list", 6, true, &source, false},
        {"onto a list without a user", 0, true, &target, false},
        {"onto another user's list", 6, true, &target, true},
    };
    for (const auto& c : cases) {
        // For a task list the context id is its user, the one who would receive the task; 0 means
        // none.
        c.onto->SetContextId(c.targetUser);
        ArdoCurrentSelection::GetInstance().SetSelection(c.selected ? std::vector<ArdoItem*>{task.get()}
                                                                    : std::vector<ArdoItem*>{});
        EXPECT_EQ(c.onto->isInterestedInDragSource(drag), c.accepted) << c.name;
        EXPECT_EQ(c.onto->IsDropHighlightOn(), c.accepted) << c.name;
    }
    // The selection is a singleton that outlives the test and must not keep pointing at its task.
    ArdoCurrentSelection::GetInstance().Clear();
}

TEST_F(ItemLists, DropsSendTheirCommandsSlots)
{
    // Sequences 1..4 (ids 11..14); the reference is the neighbour on the
    // side the item came from.
    std::vector<Held> entities;
    for (int i = 1; i <= 4; ++i)
        entities.push_back(Entity(10 + i, i));
    // Ids start at 11, so id 13 is index 2.
    const auto item = [&](int id) { return entities[static_cast<size_t>(id - 11)].get(); };
    TwItemsList list(kEiType, 0, kCE);
    for (const Held& entity : entities)
        list.AddItem(entity.get());
    const ArdoItemDisplay& ei = *ArdoItemDisplay::GetDisplay(kEiType);
    const juce::DragAndDropTarget::SourceDetails drag(juce::var("ei_TwItemsList"), list.GetTable(), {});
    // Forwards, 12 dropped between 13 and 14 came from above, so its reference is 13; 13 dropped
    // between 11 and 12 came from below and gets 12. Backwards the rows run 14, 13, 12, 11, so 12
    // between 14 and 13 came from below and gets 13. Next to itself nothing is sent, and at either
    // end the only neighbour is the reference.
    const struct {
        bool forwards;
        int dragged, before, after;
        int reference;  // 0: nothing sent
    } cases[] = {
        {true, 12, 13, 14, 13}, {true, 13, 11, 12, 12}, {false, 12, 14, 13, 13},
        {true, 12, 12, 13, 0},  {true, 12, 0, 11, 11},   {true, 14, 13, 0, 13},
    };
    for (const auto& c : cases) {
        list.GetTable()->getHeader().setSortColumnId(11, c.forwards);
        sessiontest::Peer().ClearRequests();
        ei.ItemsDropped(&list, drag, {item(c.dragged)}, c.before != 0 ? item(c.before) : nullptr,
                        c.after != 0 ? item(c.after) : nullptr);
        const auto sent = Sent(60);
        // Fatal, as the slots below are read from the first request.
        ASSERT_EQ(sent.size(), c.reference != 0 ? 1u : 0u) << c.dragged << " between " << c.before << ", " << c.after;
        if (c.reference != 0) {
            const tws__array* slots = ardopeer::Params(sent.front());
            EXPECT_EQ(slots->GetInt(0), kEiType);
            EXPECT_EQ(slots->GetInt(1), c.dragged);
            EXPECT_EQ(slots->GetInt(2), c.reference) << c.dragged << " between " << c.before << ", " << c.after;
        }
        // Checked for the drop that sends nothing as well: the dragged entity ends up selected
        // either way.
        const std::vector<int> selected = Selected(list);
        EXPECT_NE(std::find(selected.begin(), selected.end(), c.dragged), selected.end()) << "selected again";
    }

    // Pages: the question (closed, without a display) stops the move.
    Held p1 = Page(101);
    Held p2 = Page(102);
    TwItemsList pages(kPageType, 0, kCE);
    sessiontest::Peer().ClearRequests();
    ArdoItemDisplay::GetDisplay(kPageType)->ItemsDropped(&pages, drag, {p1.get()}, p2.get(), nullptr);
    // Dropped next to itself, a page has nowhere to move, and again no command goes out.
    ArdoItemDisplay::GetDisplay(kPageType)->ItemsDropped(&pages, drag, {p1.get()}, p1.get(), nullptr);
    EXPECT_TRUE(Sent(207).empty());

    // Tasks: 91 is kept by the server (its message is shown), 90 moves and
    // the target list's query runs again.
    Held moved = Task(90, 5);
    Held kept = Task(91, 5);
    TwItemsList target(kTaskType, 0, 0);
    // Run so that the target has a query to repeat, and before the requests are cleared, so that
    // only the repeat is counted. The query finds nothing.
    target.RunQuery(2, -1, false, nullptr);
    target.SetContextId(6);
    sessiontest::Peer().ClearRequests();
    const juce::DragAndDropTarget::SourceDetails tasks(juce::var("task_TwItemsList_0x1"), nullptr, {});
    // The refused task is first on purpose: the drop must go on to the second after it.
    ArdoItemDisplay::GetDisplay(kTaskType)->ItemsDropped(&target, tasks, {kept.get(), moved.get()}, nullptr, nullptr);
    const auto assigned = Sent(130);
    ASSERT_EQ(assigned.size(), 2u);
    EXPECT_EQ(ardopeer::Params(assigned[0])->GetInt(0), 91);
    EXPECT_EQ(ardopeer::Params(assigned[1])->GetInt(0), 90);
    EXPECT_EQ(ardopeer::Params(assigned[1])->GetInt(1), 6);
    // The query is repeated once for the whole drop, not once for each task.
    EXPECT_EQ(Sent(267).size(), 1u) << "the target's query again";
}

}  // namespace
