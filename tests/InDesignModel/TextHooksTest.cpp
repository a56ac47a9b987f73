// ArdoModel's text hooks, run by the stand-in host's text commands: typed
// text continues the tag whose text was deleted, partly deleted tags are
// queued for the write-back, pasted tags are stripped where they do not
// belong, the XML switch decides whether anything is queued, and a user who
// holds privilege 1121 cannot edit element text. Also the idle task that
// flushes the queue.

#include "FakeTagUtils.h"
#include "OxTestDocument.h"
#include "TestPrivileges.h"

#include "ArdoModelUtilsAccess.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "HostSession.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoLoginData.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IIdleTask.h"
#include "ISession.h"
#include "ITextEdits.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwXMLSnapshotInterface.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwDLTextUpdateManager.h"
#include "TwOxHostUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class TextHooksTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        std::string error;
        ASSERT_TRUE(RegisterTestPrivileges(doc.Session(), error)) << error;
        manager.TakeQueued();
        manager.ClearContinueTag();
        manager.SetClock([this] { return now; });
        SetXmlUpdate(true);
        frame = doc.AddTextFrame(L"Headline and body text");
        story = TwGetStoryRef(frame);
        text.reset(InterfacePtr<ITextModel>(story, IID_ITEXTMODEL).forget());
        FakeApplyTag(story, 0, 8, L"title", 1, 6, 600);
        FakeApplyTag(story, 13, 4, L"body", 2, 6, 600);
        DLDocument(doc.document).SetDocumentId(700);
        FakeTagCalls().clear();
    }
    void TearDown() override
    {
        SetXmlUpdate(false);
        manager.TakeQueued();
        manager.ClearContinueTag();
        manager.SetClock({});
    }
    static void SetXmlUpdate(bool on)
    {
        InterfacePtr<IArdoLoginData> login(TwQuerySessionInterface<IArdoLoginData>());
        ASSERT_TRUE(login);
        login->SetServerPref42(on);
    }
    void Run(ICommand* command)
    {
        InterfacePtr<ICommand> held(command);
        ASSERT_TRUE(held);
        EXPECT_EQ(CmdUtils::ProcessCommand(held), kSuccess);
    }
    ITextModelCmds* Commands() const
    {
        return static_cast<ITextModelCmds*>(text->QueryInterface(IID_ITEXTMODELCMDS));
    }
    void Type(int32_t at, const std::wstring& typed) { Run(InterfacePtr<ITextModelCmds>(Commands())->InsertCmd(at, typed)); }
    void Delete(int32_t at, int32_t length) { Run(InterfacePtr<ITextModelCmds>(Commands())->DeleteCmd(at, length)); }
    // Copies [start, end) of the story to `at` of `target`.
    void Paste(const UIDRef& target, int32_t at, int32_t start, int32_t end)
    {
        InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyStoryRangeCmdBoss));
        InterfacePtr<IUIDData>(copy, IID_IUIDDATA)->Set(story);
        InterfacePtr<IRangeData>(copy, IID_ISOURCERANGEDATA)->Set(start, end);
        InterfacePtr<IRangeData>(copy, IID_IDESTRANGEDATA)->Set(at, at);
        copy->SetItemList(UIDList(target));
        EXPECT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);
    }
    // The tag index at the position and the extent of its tag (0 and an
    // empty range when untagged).
    std::tuple<int32_t, int32_t, int32_t> TagAt(const UIDRef& where, int32_t position) const
    {
        InterfacePtr<ITextModel> model(where, IID_ITEXTMODEL);
        InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
        TwRangeData range;
        InterfacePtr<ITwDLDataTagTextAttr> tag(tags->FindTag(model, position, &range));
        return tag ? std::make_tuple(tag->GetTagIndex(), range.start, range.end) : std::make_tuple(0, 0, 0);
    }
    // The tag indexes queued once the story's history commits.
    std::vector<int32_t> Queued()
    {
        InterfacePtr<ITwXMLSnapshotInterface> history(story, IID_ITWXMLSNAPSHOTINTERFACE);
        story.GetDataBase()->BeginTransaction();
        history->CommitChanges();
        story.GetDataBase()->EndTransaction();
        history->ReplayChanges();
        std::vector<int32_t> indexes;
        for (const auto& entry : manager.TakeQueued())
            indexes.push_back(entry.tagIndex);
        return indexes;
    }
    std::wstring Text() const { return text->CopyRange(0, text->TotalLength()); }

    OxTestDocument doc;
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    TwDLTextUpdateManager::Clock::time_point now = TwDLTextUpdateManager::Clock::time_point(100s);
    UIDRef frame;
    UIDRef story;
    InterfacePtr<ITextModel> text;
};

TEST_F(TextHooksTest, TextTypedWhereAWholeTagWasDeletedContinuesIt)
{
    Delete(0, 8);  // "Headline", the whole first tag
    EXPECT_EQ(Queued(), std::vector<int32_t>{1});
    Type(0, L"Title");
    EXPECT_EQ(Text(), L"Title and body text\r");
    EXPECT_EQ(TagAt(story, 0), std::make_tuple(1, 0, 5));
    EXPECT_EQ(Queued(), std::vector<int32_t>{1});
    // The memo stays: typing there again continues the tag.
    Type(0, L"A ");
    EXPECT_EQ(TagAt(story, 0), std::make_tuple(1, 0, 7));
}

TEST_F(TextHooksTest, DeletingInsideATagQueuesItAfterTheDeleteAndTypingThereJoinsIt)
{
    Delete(2, 3);  // "adl" of "Headline"
    EXPECT_EQ(Text(), L"Heine and body text\r");
    EXPECT_EQ(Queued(), std::vector<int32_t>{1});
    Type(2, L"xyz");
    EXPECT_EQ(TagAt(story, 3), std::make_tuple(1, 0, 8));

    // A delete over the end of one tag and the start of another: the head
    // and the tail are both queued.
    Delete(6, 9);  // "e and bo" .. "Hexyzline and body text": from 6 "ne and bo"
    EXPECT_EQ(Queued(), (std::vector<int32_t>{1, 2}));
}

TEST_F(TextHooksTest, TextTypedBeforeTheFirstTagOfADeleteStaysUntagged)
{
    Delete(8, 7);  // " and bo": begins before the tag "body"
    EXPECT_EQ(Text(), L"Headlinedy text\r");
    EXPECT_EQ(manager.GetContinueTag(), nullptr);
    Type(8, L"!");
    // The character before carries the title's tag but the one after
    // another tag: the typed text is not extended by the hooks.
    EXPECT_EQ(std::get<0>(TagAt(story, 8)) == 2, false);
}

TEST_F(TextHooksTest, TextPastedIntoANonServerDocumentLosesItsTags)
{
    DLDocument(doc.document).SetDocumentId(0);
    const int32_t end = text->TotalLength() - 1;
    Paste(story, end, 0, 8);
    EXPECT_EQ(Text(), L"Headline and body textHeadline\r");
    EXPECT_EQ(TagAt(story, end + 2), std::make_tuple(0, 0, 0));
    EXPECT_EQ(std::get<0>(TagAt(story, 2)), 1);  // the original keeps it
}

TEST_F(TextHooksTest, PastedCopiesOfTagsThatExistElsewhereLoseThemAndTheirInsertionPoints)
{
    DLPageItem(frame).SetEiId(600);
    FakePutInsPoint(story, 3, 9);
    const int32_t end = text->TotalLength() - 1;
    Paste(story, end, 0, 8);
    EXPECT_EQ(TagAt(story, end + 2), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Text(), L"Headline and body textHealine\r");  // its insertion point ("d") went
    EXPECT_EQ(std::get<0>(TagAt(story, 2)), 1);

    // The tag of another EI goes from pasted text as well.
    FakeApplyTag(story, 18, 4, L"other", 3, 6, 601);
    Paste(story, 0, 18, 22);
    EXPECT_EQ(TagAt(story, 1), std::make_tuple(0, 0, 0));
}

TEST_F(TextHooksTest, WithTheXmlSwitchOffTagsAreContinuedButNothingIsQueued)
{
    SetXmlUpdate(false);
    Delete(0, 8);
    Type(0, L"Title");
    EXPECT_EQ(TagAt(story, 0), std::make_tuple(1, 0, 5));
    Delete(14, 2);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(TextHooksTest, HoldingPrivilege1121RefusesEditsOfElementText)
{
    TestPrivilegesHeld() = {1121};
    const std::wstring before = Text();
    // Without an EI on the story's first frame the user edits freely.
    Type(0, L"A ");
    EXPECT_EQ(Text(), L"A " + before);
    Delete(0, 2);

    DLPageItem(frame).SetEiId(600);
    Type(0, L"A ");
    Delete(0, 4);
    Run(InterfacePtr<ITextModelCmds>(Commands())->ReplaceCmd(0, 8, L"Title"));
    EXPECT_EQ(Text(), before);

    // The system's own rewrite of the element text (a content update) is
    // no edit of the user's: it goes through, queuing nothing.
    Queued();
    {
        ArdoUpdatingDocumentScope updating;
        Delete(0, 8);
        Type(0, L"Title");
    }
    EXPECT_EQ(Text(), L"Title and body text\r");
    EXPECT_TRUE(Queued().empty());
    Run(InterfacePtr<ITextModelCmds>(Commands())->ReplaceCmd(0, 5, L"Headline"));
    EXPECT_EQ(Text(), L"Title and body text\r");

    // Not held: the same edits go through.
    TestPrivilegesHeld().clear();
    Run(InterfacePtr<ITextModelCmds>(Commands())->ReplaceCmd(0, 5, L"Headline"));
    EXPECT_EQ(Text(), L"Headline and body text\r");
}

TEST_F(TextHooksTest, TheIdleTaskFlushesOnceTheLastChangeIsOldEnoughAndTheHostIsFree)
{
    InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_IARDOENGINEIDLETASK);
    ASSERT_TRUE(task);
    task->InstallTask(0);
    Delete(2, 3);
    Queued();  // taken out here: queue the tag again as the history would
    TwDLTextUpdateEntry entry;
    entry.objectType = 6;
    entry.objectId = 600;
    entry.tagIndex = 1;
    entry.rootUID = story.GetDataBase()->GetRootUID();
    entry.storyUID = story.GetUID();
    entry.story = story;
    manager.Add(entry);

    doc.Session().RunIdlePass();
    EXPECT_EQ(manager.GetQueuedCount(), 1u);  // not 500 ms old yet
    now += 501ms;
    doc.Session().SetIdleFlags(IIdleTask::kUserActive);
    doc.Session().RunIdlePass();
    EXPECT_EQ(manager.GetQueuedCount(), 1u);  // the user is typing
    doc.Session().SetIdleFlags(0);
    // No engine command is queued: the pass flushes all the same.
    EXPECT_EQ(task->RunTask(0, nullptr), IIdleTask::kNextIdle);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    ASSERT_EQ(FakeTagCalls().size(), 1u);
    EXPECT_EQ(FakeTagCalls()[0].what, "content");
    task->UninstallTask();
}

}  // namespace
