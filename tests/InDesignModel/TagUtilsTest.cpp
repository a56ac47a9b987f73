// ArdoModel's tag utilities on stories of the stand-in host: finding a tag
// over several attribute runs but never beyond its text thread, what counts
// as tagged, the text of a range without anchors, removing tags and
// insertion points from a story and its table cells, the listeners and the
// notify locker, and the preferences through their commands.

#include "OxTestDocument.h"

#include "ArdoDBObserverLocker.h"
#include "ArdoTagNotifyLocker.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "ILayout.h"
#include "ITableModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"

#include <gtest/gtest.h>

namespace {

// One listener call. The index is filled in for a content update request and stays 0 for the other
// events.
struct Told {
    std::string what;
    int32_t tagIndex = 0;
};

// Appends every call to one list, so a test can check the order of different events as well as
// their number.
class RecordingListener : public IArdoTagUtils::Listener {
public:
    void TagRemoving() override { told.push_back({"removing"}); }
    void ItemsAdded() override { told.push_back({"items"}); }
    void ContentUpdateRequested(int32_t, int32_t, int32_t tagIndex, const UIDRef*, TwRangeData) override
    {
        told.push_back({"request", tagIndex});
    }
    void ContentUpdatesDue() override { told.push_back({"due"}); }
    std::vector<Told> told;
};

// Holds one text frame whose story is untagged at first. The helpers assert inside their own
// bodies, so a failed ASSERT ends the helper but not the test that called it.
class TagUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Positions used throughout: "Hello" is 0 to 4, "tagged" 6 to 11, "world" 13 to 17, with
        // spaces at 5 and 12 and the return at 18.
        frame = doc.AddTextFrame(L"Hello tagged world");  // 18 characters and the final return
        story = TwGetStoryRef(frame);
        // forget() hands the temporary's reference over to the member, so the model is not
        // released when the temporary goes.
        text.reset(InterfacePtr<ITextModel>(story, IID_ITEXTMODEL).forget());
        utils.reset(TwQuerySessionInterface<IArdoTagUtils>());
        ASSERT_TRUE(utils);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture and is registered by address, so it must be
        // taken off before the fixture is destroyed. The check covers a SetUp that failed to get
        // the utilities.
        if (utils)
            utils->RemoveListener(&listener);
    }

    void Tag(ITextModel* model, int32_t start, int32_t length, int32_t tagIndex, int32_t objectType = 6,
             int32_t objectId = 600)
    {
        InterfacePtr<ITwDLDataTagTextAttr> tag(utils->CreateTag(PMString("node"), tagIndex, objectType, objectId));
        ASSERT_TRUE(tag);
        ASSERT_EQ(utils->ApplyTag(model, start, length, tag), kSuccess);
    }
    // Splits the attribute runs of the range by another attribute.
    void Split(ITextModel* model, int32_t start, int32_t length)
    {
        // The insertion point serves here merely as a second character attribute. It cuts the
        // attribute runs at both ends of the range and leaves the tag on the text.
        InterfacePtr<IArdoInsPointDataAttr> point(utils->CreateInsPoint(77));
        AttributeBossList list;
        list.ApplyAttribute(point);
        InterfacePtr<ITextModelCmds> commands(model, IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> command(commands->ApplyCmd(start, length, list, kCharAttrStrandBoss));
        ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
    }
    TwRangeData Found(ITextModel* model, int32_t position, int32_t* tagIndex = nullptr)
    {
        // An untagged position gives -1, -1 and index 0, whatever FindTag may have left in the
        // range.
        TwRangeData range{-1, -1, 0};
        InterfacePtr<ITwDLDataTagTextAttr> tag(utils->FindTag(model, position, &range));
        if (tagIndex != nullptr)
            *tagIndex = tag ? tag->GetTagIndex() : 0;
        return tag ? range : TwRangeData{-1, -1, 0};
    }
    // A one-row table of two cells anchored at the story's start, with
    // "abcd" and "efgh" in its cells; the cells' text ranges.
    InterfacePtr<ITextModel> AddTable(std::pair<int32_t, int32_t>& first, std::pair<int32_t, int32_t>& second)
    {
        IDataBase* db = story.GetDataBase();
        db->BeginTransaction();
        const UID model = HostLayout::NewTable(db, story.GetUID(), 0, 1, 2);
        db->EndTransaction();
        InterfacePtr<ITableModel> table(db, model, IID_ITABLEMODEL);
        InterfacePtr<ITableTextContainer> cells(db, model, IID_ITABLETEXTCONTAINER);
        InterfacePtr<ITextModel> cellText(db, table->GetTableTextModelUID(), IID_ITEXTMODEL);
        InterfacePtr<ITextModelCmds> commands(cellText, IID_ITEXTMODELCMDS);
        // The last cell is filled first, so that its insertion does not move the text of the cell
        // still to be filled. Each text goes in at end - 1, in front of the cell's closing
        // character.
        const std::pair<GridAddress, const wchar_t*> fills[] = {{{0, 1}, L"efgh"}, {{0, 0}, L"abcd"}};
        for (const auto& [cell, fill] : fills) {
            int32_t start = 0, end = 0;
            EXPECT_TRUE(cells->GetCellTextRange(cell, start, end));
            InterfacePtr<ICommand> insert(commands->InsertCmd(end - 1, fill));
            EXPECT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
        }
        // Both ranges are read after the two fills, because filling the first cell moves the
        // second.
        cells->GetCellTextRange({0, 0}, first.first, first.second);
        cells->GetCellTextRange({0, 1}, second.first, second.second);
        return cellText;
    }

    // Members are destroyed in reverse order, so the document, declared first, outlives the
    // interfaces taken from it.
    OxTestDocument doc;
    UIDRef frame;
    UIDRef story;
    InterfacePtr<ITextModel> text;
    InterfacePtr<IArdoTagUtils> utils;
    RecordingListener listener;
};

TEST_F(TagUtilsTest, FindTagAnswersTheWholeRunOfOneTagOverSeveralAttributeRuns)
{
    Tag(text, 0, 12, 1);
    // The runs are 0 to 3, 3 to 5 and 5 to 12, all with tag index 1.
    Split(text, 3, 2);  // "Hello tagged" now spans three attribute runs
    Tag(text, 12, 6, 2);
    // Ends are exclusive: position 11 still belongs to the first tag and 12 starts the second.
    // Position 18 is the final return, which has no tag.
    const struct {
        int32_t position;
        int32_t start, end, tagIndex;
    } cases[] = {
        {0, 0, 12, 1}, {4, 0, 12, 1}, {11, 0, 12, 1}, {12, 12, 18, 2}, {17, 12, 18, 2}, {18, -1, -1, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that Found does not give, so an expected 0 must have been written by
        // it.
        int32_t tagIndex = -1;
        const TwRangeData range = Found(text, c.position, &tagIndex);
        EXPECT_EQ(range.start, c.start) << c.position;
        EXPECT_EQ(range.end, c.end) << c.position;
        EXPECT_EQ(tagIndex, c.tagIndex) << c.position;
    }
    EXPECT_EQ(utils->FindTag(nullptr, 0, nullptr), nullptr);
}

TEST_F(TagUtilsTest, FindTagStopsAtTheEndOfATableCell)
{
    std::pair<int32_t, int32_t> first, second;
    InterfacePtr<ITextModel> cells(AddTable(first, second));
    ASSERT_TRUE(cells);
    // The cells adjoin in one text model, so the position after the first cell's end already
    // belongs to the second.
    ASSERT_EQ(first.second, second.first);
    // One tag over both cells; the first cell's runs split so that a run
    // ends exactly at the cell's end.
    Tag(cells, first.first, second.second - first.first - 1, 5);
    // Cuts the first cell's text after its first character and again at the cell's end. The next
    // run carries the same tag, so only the cell boundary can stop the search there.
    Split(cells, first.first + 1, first.second - first.first - 1);
    const TwRangeData range = Found(cells, first.first);
    EXPECT_EQ(range.start, first.first);
    EXPECT_EQ(range.end, first.second);
}

TEST_F(TagUtilsTest, IsTaggedAnswersForEmptyLockedAndTaggedRanges)
{
    Tag(text, 0, 5, 1);
    Tag(text, 6, 6, 2, 0, 600);  // object type 0: no object's tag
    Tag(text, 13, 5, 3, 6, 0);   // object id 0
    // An empty or negative length counts as tagged. The range 2+8 is tagged although it takes in
    // the untagged space at 5, while tags with object type 0 or object id 0 do not count.
    const struct {
        int32_t start, length;
        bool tagged;
    } cases[] = {{3, 0, true}, {3, -2, true}, {0, 5, true}, {2, 8, true}, {6, 6, false}, {13, 5, false}, {18, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(utils->IsTagged(text, c.start, c.length), c.tagged) << c.start << "+" << c.length;

    InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
    story.GetDataBase()->BeginTransaction();
    // The range 6+6 answered false above; with the story's attributes locked the same question
    // gives true.
    lock->SetAttributeLock(true);
    story.GetDataBase()->EndTransaction();
    EXPECT_TRUE(utils->IsTagged(text, 6, 6));
}

TEST_F(TagUtilsTest, GetTextLeavesOutAnchorsAndRefusesBadRanges)
{
    IDataBase* db = story.GetDataBase();
    db->BeginTransaction();
    // Goes in at 5, right after "Hello", and moves to 6 once the table anchor is put in front of
    // it.
    HostLayout::NewInlineFrame(db, story.GetUID(), 5, PMRect(0, 0, 20, 20));
    db->EndTransaction();
    std::pair<int32_t, int32_t> first, second;
    AddTable(first, second);  // its anchor is the story's first character now
    ASSERT_EQ(text->GetChar(0), kTextChar_Table);
    ASSERT_EQ(text->GetChar(6), kTextChar_ObjectReplacementCharacter);
    // The range 0+9 takes in the table anchor, "Hello", the inline anchor, a space and "t", which
    // leaves "Hello t". Ranges that hold just an anchor, start below zero, are empty or run past
    // the end give 1.
    const struct {
        int32_t start, length;
        ErrorCode result;
        const wchar_t* text;
    } cases[] = {
        {0, 9, kSuccess, L"Hello t"}, {1, 5, kSuccess, L"Hello"}, {0, 1, 1, L"unchanged"}, {6, 1, 1, L"unchanged"},
        {-1, 3, 1, L"unchanged"},     {2, 0, 1, L"unchanged"},    {15, 99, 1, L"unchanged"},
    };
    for (const auto& c : cases) {
        // Preset so that a refused range can be seen to leave the caller's string alone.
        PMString out("unchanged");
        EXPECT_EQ(utils->GetText(text, c.start, c.length, out), c.result) << c.start;
        EXPECT_EQ(out.GetWideString(), c.text) << c.start;
    }
    PMString out;
    EXPECT_EQ(utils->GetText(nullptr, 0, 1, out), 1);
}

TEST_F(TagUtilsTest, StoryTagsAndInsertionPointsGoFromTheTextAndItsTableCells)
{
    std::pair<int32_t, int32_t> first, second;
    InterfacePtr<ITextModel> cells(AddTable(first, second));
    // Starts at 1 because the table's anchor now takes position 0.
    Tag(text, 1, 5, 1);
    Tag(cells, second.first, 2, 2);
    ASSERT_EQ(utils->InsertInsPoint(text, 8, 41), kSuccess);
    // Adds a character at the start of the first cell and so moves the second cell's tag by one.
    // That is why the tag is looked up at second.first + 1 further down.
    ASSERT_EQ(utils->InsertInsPoint(cells, first.first, 42), kSuccess);
    InterfacePtr<IArdoInsPointDataAttr> point(utils->FindInsPoint(text, 8));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetId(), 41);
    EXPECT_EQ(text->GetChar(8), 0xFEFF);

    EXPECT_EQ(utils->RemoveStoryTags(frame), kSuccess);  // a frame stands for its story
    EXPECT_EQ(Found(text, 2).start, -1);
    EXPECT_EQ(Found(cells, second.first + 1).start, -1);

    // Measured after the insertion points went in. The story's own text holds one of them, the one
    // with id 41, so it shrinks by one character; the other sits in the cells' text model.
    const int32_t length = text->TotalLength();
    utils->RemoveStoryInsPoints(story);
    EXPECT_EQ(text->TotalLength(), length - 1);
    InterfacePtr<IArdoInsPointDataAttr> none(utils->FindInsPoint(cells, first.first));
    EXPECT_FALSE(none);
    EXPECT_EQ(utils->RemoveStoryTags(UIDRef::gNull), 1);
}

// A story tagged like another (a copied frame) gets a fresh index for its
// runs of that tag, the same one for all of them; a text frame's own tag
// shares its story's index.
TEST_F(TagUtilsTest, DuplicatedTagIndexesOfAnotherOwnerAreRenumbered)
{
    Tag(text, 0, 5, 1);
    Tag(text, 6, 6, 2);
    // The frame's own tag has the same object and index as the run at 6, and this pair must not be
    // taken for a duplicate.
    DLPageItem(frame).SetTagObjectType(6);
    DLPageItem(frame).SetTagObjectId(600);
    DLPageItem(frame).SetTagIndex(2);
    const UIDRef copy = doc.AddTextFrame(L"Hello again, world", PMRect(0, 320, 300, 600));
    InterfacePtr<ITextModel> copied(TwGetStoryRef(copy), IID_ITEXTMODEL);
    Tag(copied, 0, 5, 1);
    Tag(copied, 7, 5, 1);
    Tag(copied, 13, 5, 1, 6, 601);  // another object's index 1

    // Counts the index that was replaced, not its runs: two runs of the copy change, yet the
    // answer is 1.
    EXPECT_EQ(1, utils->RenumberDocumentTags(doc.document));
    const auto index = [this](ITextModel* model, int32_t position) {
        int32_t tagIndex = 0;
        Found(model, position, &tagIndex);
        return tagIndex;
    };
    EXPECT_EQ(std::vector<int32_t>({index(text, 1), index(text, 7), DLPageItem(frame).GetTagIndex()}),
              std::vector<int32_t>({1, 2, 2}));
    // Indexes 1 and 2 of object 600 are taken, so both copied runs become 3. The run of object 601
    // keeps its 1, since indexes are told apart by object.
    EXPECT_EQ(std::vector<int32_t>({index(copied, 1), index(copied, 8), index(copied, 14)}),
              std::vector<int32_t>({3, 3, 1}));
    // A second pass finds nothing left to renumber.
    EXPECT_EQ(0, utils->RenumberDocumentTags(doc.document));
}

TEST_F(TagUtilsTest, ListenersAreToldInOrderAndTheLockerMutesOnlyTaggingEvents)
{
    utils->AddListener(&listener);
    utils->AddListener(&listener);  // told twice
    utils->NotifyItemsAdded();
    EXPECT_EQ(listener.told.size(), 2u);
    // Takes away one of the two registrations. The other stays for the rest of the test and is
    // removed in TearDown.
    utils->RemoveListener(&listener);
    listener.told.clear();
    utils->NotifyItemsAdded();
    EXPECT_EQ(listener.told.size(), 1u);
    listener.told.clear();

    Tag(text, 0, 5, 1);
    {
        ArdoTagNotifyLocker outer;
        {
            ArdoTagNotifyLocker inner;
        }
        EXPECT_TRUE(utils->IsNotifyMuted());  // the inner locker put back what it found
        // While muted, removing a tag and adding items report nothing. The update request and the
        // flush still get through, so the list ends with "request" and then "due".
        EXPECT_EQ(utils->RemoveTag(text, 0, 5), kSuccess);
        utils->NotifyItemsAdded();
        utils->RequestContentUpdate(6, 600, 9, &story, TwRangeData{0, 5, 0});
        utils->FlushContentUpdates();
    }
    EXPECT_FALSE(utils->IsNotifyMuted());
    EXPECT_EQ(Found(text, 1).start, -1);  // removed all the same
    ASSERT_EQ(listener.told.size(), 2u);
    EXPECT_EQ(listener.told[0].what, "request");
    EXPECT_EQ(listener.told[0].tagIndex, 9);
    EXPECT_EQ(listener.told[1].what, "due");

    listener.told.clear();
    Tag(text, 0, 5, 1);
    EXPECT_EQ(utils->RemoveTag(text, 0, 5), kSuccess);
    // Applying the tag reported nothing; the single entry comes from its removal.
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].what, "removing");
}

// Each observer locker has the listeners write their queued tag tasks as
// it begins (an inner one too), and none when it ends.
TEST_F(TagUtilsTest, ObserverLockersFlushTheListenersQueuedTasksAsTheyBegin)
{
    utils->AddListener(&listener);
    {
        ArdoDBObserverLocker outer;
        EXPECT_EQ(listener.told.size(), 1u);
        {
            ArdoDBObserverLocker inner;
        }
        // The inner locker has already ended here, so the count of 2 is one flush for each
        // beginning.
        EXPECT_EQ(listener.told.size(), 2u);
    }
    ASSERT_EQ(listener.told.size(), 2u);
    for (const Told& told : listener.told)
        EXPECT_EQ(told.what, "due");
}

// Sets each preference and reads it back through the same utilities. The continue switch is also
// turned off again, which shows that its command works both ways.
TEST_F(TagUtilsTest, PreferencesAreSetByTheirCommands)
{
    EXPECT_FALSE(utils->IsContinueTag());
    EXPECT_EQ(utils->SetContinueTag(true), kSuccess);
    EXPECT_TRUE(utils->IsContinueTag());
    EXPECT_EQ(utils->SetTagHilited(true), kSuccess);
    EXPECT_TRUE(utils->IsTagHilited());
    EXPECT_EQ(utils->SetShowUntaggedText(true), kSuccess);
    EXPECT_TRUE(utils->IsShowUntaggedText());
    EXPECT_EQ(utils->SetContinueTag(false), kSuccess);
    EXPECT_FALSE(utils->IsContinueTag());
}

TEST_F(TagUtilsTest, OnlyDocumentsWithAServerIdAreServerDocuments)
{
    EXPECT_FALSE(utils->IsServerDocument(nullptr));
    EXPECT_FALSE(utils->IsServerDocument(text));
    // The same text model answered false just before, so the answer follows the document's current
    // id.
    DLDocument(doc.document).SetDocumentId(700);
    EXPECT_TRUE(utils->IsServerDocument(text));
}

}  // namespace

namespace {

TEST_F(TagUtilsTest, TheAttributeReportAsksForTheAdornmentOnlyOnTagsOfANode)
{
    Tag(text, 0, 5, 0);  // tag index 0: no node
    Tag(text, 6, 6, 3);
    Utils<ITextUtils> textUtils;
    ASSERT_TRUE(textUtils);
    const std::vector<TextAdornmentRequest> none;
    // The request pairs the adornment with the attribute that asks for it.
    const std::vector<TextAdornmentRequest> adornment{{kArdoTagAdornmentBoss, kTwDLTagAttrBoss}};
    EXPECT_EQ(textUtils->GetRunAdornments(story, 2), none);
    // Position 8 lies in "tagged", whose index is 3. Position 2 has a tag too, but with index 0,
    // and so asks for nothing.
    EXPECT_EQ(textUtils->GetRunAdornments(story, 8), adornment);
    EXPECT_EQ(textUtils->GetRunAdornments(story, 15), none);  // untagged
    EXPECT_EQ(textUtils->DescribeRunAttributes(story, 8).GetWideString(), L"Content tag");
    EXPECT_EQ(textUtils->DescribeRunAttributes(story, 15).GetWideString(), L"");
}

TEST_F(TagUtilsTest, AnInsertionPointWithAnIdAsksForItsAdornment)
{
    ASSERT_EQ(utils->InsertInsPoint(text, 8, 0), kSuccess);
    // This second insertion, in front of the first, moves the point with id 0 from 8 to 9, where
    // it is looked up below.
    ASSERT_EQ(utils->InsertInsPoint(text, 2, 41), kSuccess);
    Utils<ITextUtils> textUtils;
    ASSERT_TRUE(textUtils);
    const std::vector<TextAdornmentRequest> adornment{{kArdoInsPointAdornmentBoss, kArdoInsPointAttrBoss}};
    EXPECT_EQ(textUtils->GetRunAdornments(story, 2), adornment);
    EXPECT_EQ(textUtils->GetRunAdornments(story, 9), std::vector<TextAdornmentRequest>());  // id 0
}

}  // namespace
