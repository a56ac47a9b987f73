// The text update manager: one queue entry per tag of a story and document,
// the delay before a flush measured on a clock of the test's own, what a
// flush writes and reports, and the state the text hooks keep in it.

#include "FakeTagUtils.h"
#include "OxTestDocument.h"

#include "IDataBase.h"
#include "IDocument.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwXMLSnapshotInterface.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TestSupport.h"
#include "TwDLTextUpdateManager.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = TwDLTextUpdateManager::Clock;

// Gives each test a document with one tagged story and sets a clock on the shared manager that the
// test moves by hand. That manager outlives the fixture, so SetUp and TearDown both empty its
// queue to keep one test's entries out of the next.
class TextUpdateManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        manager.TakeQueued();
        manager.SetClock([this] { return now; });
        frame = doc.AddTextFrame(L"Headline and body text");
        story = TwGetStoryRef(frame);
        // Tag 1 covers positions 0 up to 8, "Headline", and tag 2 covers 9 up to 12, "and".
        // Position 8 and the text from 12 on stay untagged.
        FakeApplyTag(story, 0, 8, L"title", 1, 6, 600);
        FakeApplyTag(story, 9, 3, L"body", 2, 6, 600);
        FakeTagCalls().clear();
    }
    void TearDown() override
    {
        manager.TakeQueued();
        // The clock captures this fixture, so it has to be taken out before the fixture goes;
        // otherwise the manager could call into a destroyed object.
        manager.SetClock({});
        manager.ClearContinueTag();
        manager.ClearReplacedRuns();
    }
    // The default type and id match the tags that SetUp applies, so an entry for index 1 or 2
    // finds its run, while an index such as 9 matches none.
    static TwDLTextUpdateEntry Entry(const UIDRef& story, int32_t index, int32_t type = 6, int32_t id = 600)
    {
        TwDLTextUpdateEntry entry;
        entry.objectType = type;
        entry.objectId = id;
        entry.tagIndex = index;
        entry.rootUID = story.GetDataBase()->GetRootUID();
        entry.storyUID = story.GetUID();
        // Root and story UIDs can be equal in two documents, so it is this reference, with its
        // database, that tells their entries apart.
        entry.story = story;
        return entry;
    }
    std::vector<FakeTagCall> Calls(const std::string& what) const
    {
        std::vector<FakeTagCall> found;
        for (const auto& call : FakeTagCalls())
            if (call.what == what)
                found.push_back(call);
        return found;
    }
    // What the story's history hands over after a commit.
    static void Commit(const UIDRef& story)
    {
        InterfacePtr<ITwXMLSnapshotInterface> history(story, IID_ITWXMLSNAPSHOTINTERFACE);
        story.GetDataBase()->BeginTransaction();
        // The commit runs inside a transaction and the replay follows once that has ended. Tests
        // that queue by range call this before they check the count.
        history->CommitChanges();
        story.GetDataBase()->EndTransaction();
        history->ReplayChanges();
    }

    OxTestDocument doc;
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    // Starting at 100 s leaves room to turn the clock back: the check at -2 s reads 98.3 s.
    Clock::time_point now = Clock::time_point(100s);
    UIDRef frame;
    UIDRef story;
};

TEST_F(TextUpdateManagerTest, EachTagOfAStoryIsQueuedOnce)
{
    manager.QueueTagsOfRange(story, 2, 3);
    manager.QueueTagsOfRange(story, 0, 12);  // both tags, the first again
    Commit(story);
    // Tag 2 comes up again after an earlier commit has already covered it, and there must still be
    // one entry for it.
    manager.QueueTagsOfRange(story, 10, 1);
    Commit(story);
    const auto queued = manager.TakeQueued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued.begin()->tagIndex, 1);
    EXPECT_EQ(queued.rbegin()->tagIndex, 2);

    // Untagged text queues nothing.
    manager.QueueTagsOfRange(story, 13, 5);
    Commit(story);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(TextUpdateManagerTest, NothingIsFlushedUntilTheLastChangeIsMoreThanHalfASecondOld)
{
    // Before any change the queue is due.
    EXPECT_TRUE(manager.FlushIfDue());
    manager.Add(Entry(story, 1));
    now += 300ms;
    manager.Add(Entry(story, 2));  // the last change
    // The limit is strict: 500 ms is not due, 501 ms is. At the 500 ms check the first change is
    // already 800 ms old, which shows that the second Add restarted the delay. A clock set back by
    // 2 s is not due either.
    const struct {
        Clock::duration after;
        bool due;
    } checks[] = {{0ms, false}, {499ms, false}, {500ms, false}, {-2s, false}, {501ms, true}};
    const Clock::time_point last = now;
    for (const auto& check : checks) {
        now = last + check.after;
        EXPECT_EQ(manager.FlushIfDue(), check.due) << std::chrono::duration_cast<std::chrono::milliseconds>(check.after).count();
        // A refused flush must leave both entries queued. The due case stands last in the table
        // because it empties the queue.
        EXPECT_EQ(manager.GetQueuedCount(), check.due ? 0u : 2u);
    }
    EXPECT_EQ(Calls("content").size(), 2u);
}

TEST_F(TextUpdateManagerTest, AFlushWritesTheFirstRunOfEachTagAndReportsTagsNoLongerThere)
{
    FakeApplyTag(story, 18, 4, L"title", 1, 6, 600);  // the first tag again, later in the story
    manager.Add(Entry(story, 1));
    manager.Add(Entry(story, 9));  // its text was deleted completely
    manager.Add(Entry(story, 2));
    manager.FlushNow();

    const auto written = Calls("content");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].tagIndex, 1);
    // Tag 1 now has runs at 0 to 8 and at 18 to 22, and a single write for the earlier one is
    // expected.
    EXPECT_EQ(written[0].range.start, 0);
    EXPECT_EQ(written[0].range.end, 8);
    EXPECT_EQ(written[0].target, story);
    EXPECT_EQ(written[1].tagIndex, 2);
    const auto changed = Calls("changed");
    ASSERT_EQ(changed.size(), 1u);
    // No run carries tag 9, so there is no content to write and the flush reports the tag instead.
    EXPECT_EQ(changed[0].tagIndex, 9);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);

    // An empty queue flushes nothing.
    FakeTagCalls().clear();
    manager.FlushNow();
    EXPECT_TRUE(FakeTagCalls().empty());
}

TEST_F(TextUpdateManagerTest, TwoDocumentsWithTheSameStoryUidsKeepTheirOwnChanges)
{
    ardotest::TempDir dir;
    ASSERT_EQ(doc.Files()->SaveAs(doc.document, dir / "a.indd"), kSuccess);
    const UIDRef copy = doc.Files()->Open(dir / "a.indd", IDocFileHandler::kOpenCopy);
    ASSERT_TRUE(copy.GetDataBase() != nullptr);
    ASSERT_NE(copy.GetDataBase(), story.GetDataBase());
    const UIDRef other(copy.GetDataBase(), story.GetUID());
    // The test depends on this: with equal root and story UIDs, a queue that compared numbers
    // alone would merge the two changes into one.
    ASSERT_EQ(copy.GetDataBase()->GetRootUID(), story.GetDataBase()->GetRootUID());

    manager.QueueTagsOfRange(story, 0, 1);
    manager.QueueTagsOfRange(other, 0, 1);
    Commit(story);
    Commit(other);
    EXPECT_EQ(manager.GetQueuedCount(), 2u);
    manager.FlushNow();
    const auto written = Calls("content");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].target.GetDataBase(), written[1].target.GetDataBase());
    EXPECT_TRUE(Calls("changed").empty());
}

TEST_F(TextUpdateManagerTest, ClosingADocumentWritesItsChangesAtOnce)
{
    manager.Add(Entry(story, 2));
    // Shows that the delay has not passed yet, so the write found below comes from closing the
    // document.
    ASSERT_FALSE(manager.FlushIfDue());
    ASSERT_EQ(doc.Files()->Close(doc.document), kSuccess);
    const auto written = Calls("content");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].tagIndex, 2);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(TextUpdateManagerTest, ReplacedRunsAreQueuedOrReportedAndTheContinueTagRemembered)
{
    // "Headline and body text": replace "adl" (2..5) inside the first tag with
    // 5 characters, and "body" entirely (9..12 of the tag 2 run).
    manager.SaveReplacedRuns(story, 2, 3);
    EXPECT_TRUE(manager.ApplyReplacedRuns(story, 7, 5, 0, 2));
    UIDRef memoStory;
    int32_t memoAt = -1;
    // Part of the first run survives the replacement, so its tag is kept together with the story
    // and position 2, where the replaced text began.
    ITwDLDataTagTextAttr* memo = manager.GetContinueTag(&memoStory, &memoAt);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetTagIndex(), 1);
    EXPECT_EQ(memoStory, story);
    EXPECT_EQ(memoAt, 2);

    manager.SaveReplacedRuns(story, 9, 3);
    // The whole run of tag 2 was replaced, so nothing is left to continue; the tag is reported at
    // once, without a flush.
    EXPECT_FALSE(manager.ApplyReplacedRuns(story, 9, 12, 0, 9));
    const auto changed = Calls("changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].tagIndex, 2);

    // Runs recorded for another replacement stay until cleared.
    manager.SaveReplacedRuns(story, 0, 2);
    EXPECT_FALSE(manager.ApplyReplacedRuns(story, 9, 12, 0, 9));
    manager.ClearReplacedRuns();
    manager.ClearContinueTag();
    EXPECT_EQ(manager.GetContinueTag(&memoStory, &memoAt), nullptr);
    EXPECT_EQ(memoAt, 0);
}

TEST_F(TextUpdateManagerTest, TheDeleteDepthNeverGoesBelowZero)
{
    // An end without a begin must be ignored. At a depth of -1, the next BeginDelete would only
    // bring the count back to 0 during a delete.
    manager.EndDelete();
    EXPECT_EQ(manager.GetDeleteDepth(), 0);
    manager.BeginDelete();
    manager.BeginDelete();
    EXPECT_EQ(manager.GetDeleteDepth(), 2);
    manager.EndDelete();
    manager.EndDelete();
    manager.EndDelete();
    EXPECT_EQ(manager.GetDeleteDepth(), 0);
}

}  // namespace
