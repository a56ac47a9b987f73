// The page-item and text selection suites reached through the host's
// selection, and how abstract suites combine concrete ones.

#include "ArdoLoginData.h"
#include "CTwDLTagIterator.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagInfo.h"
#include "FakeTagUtils.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoContentManager.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "IClipboard.h"
#include "DLItemHelpers.h"
#include "IDLItemSuite.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwDLTextSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwSelectionSuiteForwarding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- Combining concrete suites ----

struct FakeSuite {
    // Call hands this back as it is, so one number serves as an error code for TwSuiteProcess and
    // as a yes or no for TwSuiteAny.
    int answer = 0;
    // Borrowed from the test and shared by its suites. Call uses it unchecked, so it has to be set
    // before a suite is called.
    std::vector<int>* visits = nullptr;
    int id = 0;
    // Records the id before answering, so visits shows both the order of the calls and which
    // suites were skipped.
    int Call()
    {
        visits->push_back(id);
        return answer;
    }
};

class SuiteForwardingTest : public testing::Test {
protected:
    // The global error code outlives a test, so an error set by a forwarded call would otherwise
    // leak into the next one.
    void TearDown() override { ErrorUtils::PMSetGlobalErrorCode(kSuccess); }
    OxTestDocument fDoc;  // a session for the command sequence
};

TEST_F(SuiteForwardingTest, ProcessVisitsFromTheLastAndStopsAtTheFirstError)
{
    std::vector<int> visits;
    FakeSuite first{0, &visits, 1}, second{1, &visits, 2}, third{0, &visits, 3};
    std::vector<FakeSuite*> suites{&first, &second, &third};
    // The walk starts at the end of the list. Suite 3 answers 0 and lets it go on, suite 2 answers
    // 1 and ends it, so suite 1 is not called and the visits are {3, 2}. The error is both
    // returned and left in the global error code.
    EXPECT_EQ(TwSuiteProcess(suites, [](FakeSuite& s) { return s.Call(); }), 1);
    EXPECT_EQ(visits, (std::vector<int>{3, 2}));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 1);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // With no suites there is nothing to fail, so the result is 0.
    EXPECT_EQ(TwSuiteProcess(std::vector<FakeSuite*>(), [](FakeSuite& s) { return s.Call(); }), 0);
}

TEST_F(SuiteForwardingTest, AnyIsTrueWhenOneSuiteSaysSoAndSetsNoErrorCode)
{
    std::vector<int> visits;
    // Only the front suite says yes. The walk begins at the back, so it has to pass the no of
    // suite 2 before it reaches suite 1, giving the visits {2, 1}.
    FakeSuite first{1, &visits, 1}, second{0, &visits, 2};
    std::vector<FakeSuite*> suites{&first, &second};
    EXPECT_TRUE(TwSuiteAny(suites, [](FakeSuite& s) { return s.Call() != 0; }));
    EXPECT_EQ(visits, (std::vector<int>{2, 1}));
    // The answer 1 means yes here. The same number went into the global error code under
    // TwSuiteProcess, so a query sent through that function would look like a failure.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_FALSE(TwSuiteAny(std::vector<FakeSuite*>(), [](FakeSuite& s) { return s.Call() != 0; }));
}

// ---- Through the host's selection ----

class SelectionSuitesTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(fDoc.Session());
        // The call record is shared by the whole process, and tests here check its exact size, so
        // each one starts with an empty record.
        FakeTagCalls().clear();
        fDb = fDoc.document.GetDataBase();
        Utils<ISelectionUtils> utils;
        fSelection = utils->GetActiveSelection();
        ASSERT_NE(fSelection, nullptr);
    }
    void TearDown() override
    {
        // Runs while fDoc is still alive, since the fixture's members are destroyed only after
        // TearDown. The selection thus lets go of the items before their document goes away.
        fSelection->DeselectAll();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        // The store belongs to the session and not to the fixture, so previews queued by an
        // untagging test are released here.
        InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
        if (store)
            store->ReleaseAll();
    }
    UIDRef Graphic(const PMRect& bounds = PMRect(0, 0, 50, 50))
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fDoc.spread.GetUID(), kInvalidUID);
        return UIDRef(fDb, HostLayout::NewGraphicFrame(fDb, layer, bounds));
    }
    void Select(std::initializer_list<UIDRef> items)
    {
        // The list is bound to fDb and takes only the UIDs, so the items passed in must come from
        // this fixture's document.
        UIDList list(fDb);
        for (const UIDRef& item : items)
            list.Append(item.GetUID());
        fSelection->SelectPageItems(list);
    }
    // The suite is queried anew on each call, so a test can change the selection between two calls
    // without holding an old suite pointer.
    InterfacePtr<IDLItemSuite> Items() { return InterfacePtr<IDLItemSuite>(fSelection, IID_IDLITEMSUITE); }
    InterfacePtr<ITwDLTextSuite> Text() { return InterfacePtr<ITwDLTextSuite>(fSelection, IID_ITWDLTEXTSUITE); }
    // A story "Harbour reopens today" with "Harbour" tagged (2) and
    // "reopens" tagged (3).
    UIDRef TaggedStory()
    {
        // "Harbour" covers positions 0 to 6 and "reopens" 8 to 14. The space at 7 and everything
        // from 15 on stay untagged, and the carets in the text tests rely on these positions.
        const UIDRef frame = fDoc.AddTextFrame(L"Harbour reopens today");
        const UIDRef story(fDb, HostLayout::GetStoryOfFrame(fDb, frame.GetUID()));
        FakeApplyTag(story, 0, 7, L"TITLE", 2, 6, 600);
        FakeApplyTag(story, 8, 7, L"LEAD", 3, 6, 600);
        return story;
    }
    // Reads the tag number from the page item itself, so the result of a suite call is checked
    // without going through the suite.
    static int32_t DataTagIndex(const UIDRef& item) { return DLPageItem(item).GetTagIndex(); }

    OxTestDocument fDoc;
    IDataBase* fDb = nullptr;
    ISelectionManager* fSelection = nullptr;
};

TEST_F(SelectionSuitesTest, TaggingAFrameNeedsExactlyOneSelectedItem)
{
    const UIDRef a = Graphic();
    const UIDRef b = Graphic(PMRect(60, 0, 90, 30));
    DLTagCajaInfo info;
    info.SetObjectType(6);
    info.SetObjectId(600);
    // The node id is what ends up as the item's tag index: the 5 set here is the 5 read from frame
    // a below.
    info.SetNodeId(5);
    info.SetName(L"PHOTO");
    Select({a, b});
    EXPECT_FALSE(Items()->CanTagItem());
    // The refusal has to come before any change. Both frames still carry index 0 afterwards, so
    // neither of the two was tagged.
    EXPECT_EQ(Items()->TagItem(info), 1);
    EXPECT_EQ(DataTagIndex(a), 0);
    EXPECT_EQ(DataTagIndex(b), 0);
    // The refused call counts as an error, so the code is reset before the call that is expected
    // to succeed.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    Select({a});
    EXPECT_TRUE(Items()->CanTagItem());
    EXPECT_EQ(Items()->TagItem(info), 0);
    EXPECT_EQ(DataTagIndex(a), 5);
    EXPECT_FALSE(Items()->CanTagItem());  // tagged now
    DLTagCajaInfo read;
    Items()->GetItemTag(read);
    EXPECT_EQ(read.GetObjectId(), 600);
    EXPECT_EQ(read.GetName(), L"PHOTO");
    UIDList selected;
    Items()->GetSelectedItems(selected);
    EXPECT_EQ(selected.Length(), 1);
}

TEST_F(SelectionSuitesTest, ThreadedFramesGiveOneStory)
{
    const UIDRef first = fDoc.AddTextFrame(L"A long text");
    const UIDRef next = fDoc.AddTextFrame(L"", PMRect(400, 0, 500, 100));
    ASSERT_TRUE(HostLayout::ThreadFrames(fDb, first.GetUID(), next.GetUID()));
    // Three items are selected but only one story comes back: the two threaded frames share it and
    // the graphic has none. A caller can therefore work on each story once without removing
    // duplicates.
    Select({first, next, Graphic()});
    UIDList stories;
    Items()->GetSelectedStories(stories);
    ASSERT_EQ(stories.Length(), 1);
    EXPECT_EQ(stories[0], HostLayout::GetStoryOfFrame(fDb, first.GetUID()));
}

TEST_F(SelectionSuitesTest, AnEmptySelectionIsToldWithoutSettingTheGlobalErrorCode)
{
    fSelection->DeselectAll();
    EXPECT_TRUE(Items()->IsSelectionEmpty());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    Select({Graphic()});
    EXPECT_FALSE(Items()->IsSelectionEmpty());
    // The call leaves the caller's value alone when no item is flagged: false stays false and true
    // stays true. A caller has to start from true to get a useful answer.
    bool ok = false;
    Items()->CheckNoFlaggedItem(ok);
    EXPECT_FALSE(ok);
    ok = true;
    Items()->CheckNoFlaggedItem(ok);
    EXPECT_TRUE(ok);
}

TEST_F(SelectionSuitesTest, UntaggingClearsTheTagAndQueuesThePreviewOnlyForATaggedFrame)
{
    InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
    ASSERT_TRUE(store);
    // The store may already hold files, so the test compares against this count and not against
    // zero.
    const size_t pending = store->GetContentFiles().size();
    const UIDRef untagged = Graphic();
    Select({untagged});
    // Untagging an untagged frame is a success that does nothing: no preview is queued and no
    // change is reported.
    EXPECT_EQ(Items()->UntagSelectedItem(), 0);
    EXPECT_EQ(store->GetContentFiles().size(), pending);
    EXPECT_TRUE(FakeTagCalls().empty());

    const UIDRef tagged = Graphic(PMRect(60, 0, 90, 30));
    DLPageItem item(tagged);
    item.SetTagObjectType(6);
    item.SetTagObjectId(600);
    item.SetTagIndex(5);
    item.SetPreviewName(L"prev_600_5.png");
    item.SetEiId(600);
    item.SetLocked(true);
    // The item is passed by reference and is not the selected one, so UntagItem must work on its
    // argument and not on the selection. The lock set above does not stop it.
    EXPECT_EQ(Items()->UntagItem(tagged), 0);
    EXPECT_EQ(store->GetContentFiles().size(), pending + 1);
    EXPECT_EQ(item.GetTagIndex(), 0);
    EXPECT_EQ(item.GetTagObjectId(), 0);
    EXPECT_EQ(item.GetPreviewName(), L"");
    EXPECT_EQ(item.GetEiIdRaw(), 0);
    ASSERT_EQ(FakeTagCalls().size(), 1u);
    EXPECT_EQ(FakeTagCalls()[0].what, "changed");
    // The report still carries 5 although the item now reads 0, so the old number has to be taken
    // before the fields are cleared.
    EXPECT_EQ(FakeTagCalls()[0].tagIndex, 5);
}

// The page-item helper untags through the selection's item suite, whatever
// is selected, and leaves an untagged item alone.
TEST_F(SelectionSuitesTest, UntaggingPageItemsGoesThroughTheItemSuite)
{
    const UIDRef untagged = Graphic();
    const UIDRef tagged = Graphic(PMRect(60, 0, 90, 30));
    DLPageItem item(tagged);
    item.SetTagObjectType(6);
    item.SetTagObjectId(600);
    item.SetTagIndex(5);
    item.SetEiId(600);
    // Only the untagged frame is selected, so the tagged one can be reached only through the list
    // handed to DLUntagPageItems.
    Select({untagged});
    DLUntagPageItems({DLPageItem(untagged), item});
    EXPECT_EQ(item.GetTagIndex(), 0);
    EXPECT_EQ(item.GetTagObjectId(), 0);
    EXPECT_EQ(item.GetEiIdRaw(), 0);
    ASSERT_EQ(FakeTagCalls().size(), 1u);  // only the tagged item was reported
    EXPECT_EQ(FakeTagCalls()[0].tagIndex, 5);
}

TEST_F(SelectionSuitesTest, TagInfoLooksBeforeTheCaretAndAcrossRuns)
{
    const UIDRef story = TaggedStory();
    struct Case {
        int32_t start;
        int32_t length;
        bool hasTag;
        bool multiple;
        int32_t index;
        std::wstring name;
    };
    // A caret at 7 looks at position 6, the last letter of "Harbour". The range from 2 with length
    // 10 covers 2 to 11 and so meets tag 2 first and then tag 3, which is why index 2 is expected.
    const Case cases[] = {
        {0, 0, false, false, 0, L""},      // a caret at the start looks at nothing
        {3, 0, true, false, 2, L"TITLE"},  // the character before the caret
        {7, 0, true, false, 2, L"TITLE"},
        {2, 10, true, true, 2, L""},       // two runs: the first's values, no name
        {16, 3, false, false, 0, L""},     // untagged text
    };
    for (const Case& c : cases) {
        fSelection->SelectText(story, c.start, c.length);
        DLTagInfo info;
        // Finding no tag is not an error. The call returns 0 in all cases, and the caller has to
        // ask HasTag.
        EXPECT_EQ(Text()->GetTagInfo(info), 0);
        EXPECT_EQ(info.HasTag(), c.hasTag) << c.start;
        EXPECT_EQ(info.HasMultipleTags(), c.multiple) << c.start;
        EXPECT_EQ(info.GetIndex(), c.index) << c.start;
        EXPECT_EQ(info.GetName(), c.name) << c.start;
    }
}

TEST_F(SelectionSuitesTest, RemovingTagsAtACaretTakesTheWholeRunOnlyFromInside)
{
    const UIDRef story = TaggedStory();
    // Caret 8 stands before the first letter and 15 after the last. Both touch the run without
    // lying inside it, so the call succeeds and removes nothing.
    for (int32_t caret : {8, 15}) {  // both ends of "reopens"
        fSelection->SelectText(story, caret, 0);
        EXPECT_EQ(Text()->RemoveTags(), 0);
        InterfacePtr<ITwDLDataTagTextAttr> still(FakeQueryTag(story, 10));
        EXPECT_TRUE(still) << caret;
    }
    fSelection->SelectText(story, 11, 0);
    EXPECT_EQ(Text()->RemoveTags(), 0);
    // First, middle and last position of the run: a caret at 11 clears all of 8 to 14, not just
    // the letters beside it.
    for (int32_t at : {8, 10, 14}) {
        InterfacePtr<ITwDLDataTagTextAttr> gone(FakeQueryTag(story, at));
        EXPECT_FALSE(gone) << at;
    }
    InterfacePtr<ITwDLDataTagTextAttr> other(FakeQueryTag(story, 3));
    EXPECT_TRUE(other);
}

TEST_F(SelectionSuitesTest, EmptySelectionsAndInsertionPoints)
{
    const UIDRef story = TaggedStory();
    fSelection->SelectText(story, 4, 0);
    EXPECT_TRUE(Text()->IsSelectionEmpty());
    EXPECT_TRUE(Text()->CanInsertInsPoint());
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        static_cast<ITwDLDataTagTextAttr*>(CreateObject(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR)));
    // A caret covers no characters, so there is nothing to tag and the call answers 1.
    EXPECT_EQ(Text()->ApplyTag(tag.get()), 1);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(Text()->InsertInsPoint(17), 0);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    // The insertion point is stored as one U+FEFF character at the caret, so it takes up a
    // position and shifts the text behind it by one.
    EXPECT_EQ(text->CopyRange(4, 1), std::wstring(1, wchar_t(0xFEFF)));
    // Selecting that single character turns the caret into a range. Text can then be targeted, but
    // a new insertion point is refused because it needs a caret.
    fSelection->SelectText(story, 4, 1);
    EXPECT_FALSE(Text()->IsSelectionEmpty());
    EXPECT_FALSE(Text()->CanInsertInsPoint());
    EXPECT_TRUE(Text()->HasTextTarget());
    UIDRef frame;
    EXPECT_EQ(Text()->GetSelectionFrame(frame), 0);
    EXPECT_NE(frame, UIDRef::gNull);
}

}  // namespace
