// Story threads: secondary threads follow the story's own text, edits stay
// inside one thread, the frames show only the primary thread, and threads
// are undone, saved and reopened with the story; the owned-item strand, the
// object commands and the copy utility.

#include "HostLayoutFixture.h"

#include "ICommandData.h"
#include "ITextStoryThread.h"
#include "TestSupport.h"

#include <string>

using ardotest::TempDir;

namespace {

// Gives each test a new document with one text frame. Its story is "Hello" plus the final return,
// six characters at positions 0 to 5, and the positions in the tests are counted from there.
class HostStoryThreadsTest : public HostLayoutTest {
protected:
    void SetUp() override
    {
        HostLayoutTest::SetUp();
        db = NewDocument();
        frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1, L"Hello");
        story = HostLayout::GetStoryOfFrame(db, frame);
        // Any object may be a dictionary for the host: the frame and its
        // spread stand in for two.
        first = frame;
        second = Spread(db);
    }
    // The interface is fetched anew on each call, so it follows db when a test closes the document
    // and opens it again.
    InterfacePtr<ITextModel> Model() const { return InterfacePtr<ITextModel>(db, story, IID_ITEXTMODEL); }
    InterfacePtr<ITextStoryThreadDictHier> Hier() const
    {
        return InterfacePtr<ITextStoryThreadDictHier>(db, story, IID_ITEXTSTORYTHREADDICTHIER);
    }
    // Runs the edit in one transaction (one undo step).
    template <class F>
    auto Edit(F&& edit)
    {
        // The transaction is ended whether or not the edit succeeded, so a refused edit does not
        // leave it open for the next one.
        db->BeginTransaction();
        auto result = edit();
        db->EndTransaction();
        return result;
    }
    // Registers the dictionary and inserts its thread in one undo step. The same UID serves as
    // both arguments that identify the thread, which gives one thread per dictionary. Register's
    // result is ignored; the insertion decides the outcome.
    bool AddThread(UID dictionary, const std::wstring& text)
    {
        return Edit([&] {
            Hier()->Register(dictionary);
            return Hier()->InsertThread(dictionary, dictionary, text);
        });
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. If
    // the thread is missing, the test is marked failed and a default info is returned.
    StoryThreadInfo Thread(UID dictionary) const
    {
        StoryThreadInfo info;
        EXPECT_TRUE(Hier()->FindThread(dictionary, dictionary, &info));
        return info;
    }

    IDataBase* db = nullptr;
    UID frame;
    UID story;
    UID first;
    UID second;
};

TEST_F(HostStoryThreadsTest, ThreadsFollowThePrimaryTextWhichAloneIsShown)
{
    ASSERT_TRUE(AddThread(first, L"one\r"));
    ASSERT_TRUE(AddThread(second, L"two!\r"));
    // Positions 0 to 5 are the primary thread, 6 to 9 "one" with its return, and 10 to 14 "two!"
    // with its return. The starts and lengths below follow from this.
    EXPECT_EQ(Text(db, story), L"Hello\rone\rtwo!\r");
    EXPECT_EQ(Model()->GetPrimaryStoryThreadSpan(), 6);
    EXPECT_EQ(Thread(first).start, 6);
    EXPECT_EQ(Thread(first).length, 4);
    EXPECT_EQ(Thread(second).start, 10);
    EXPECT_EQ(Thread(second).length, 5);
    StoryThreadInfo at;
    // Position 5 is the primary thread's return, which belongs to no secondary thread. Position 9
    // is the last character of the first one.
    EXPECT_FALSE(Hier()->FindThreadAt(5, &at));
    ASSERT_TRUE(Hier()->FindThreadAt(9, &at));
    EXPECT_EQ(at.dictionary, first);
    // The frame shows the story's own text only.
    InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
    EXPECT_EQ(frames->GetTextSpan(0), 6);
    // The nine characters of the secondary threads are in no frame, yet they must not count as
    // overset text.
    EXPECT_FALSE(frames->IsOverset());
}

TEST_F(HostStoryThreadsTest, EditsStayInsideOneThread)
{
    ASSERT_TRUE(AddThread(first, L"one\r"));
    ASSERT_TRUE(AddThread(second, L"two\r"));
    struct Case {
        const char* what;
        int32_t position;
        int32_t length;  // 0: insert "xy"
        bool done;
        const wchar_t* text;
    };
    // Each case starts from the same text, with threads at 0 to 5, 6 to 9 and 10 to 13. Inserting
    // at 5 goes before the primary's return and so lengthens the primary, while inserting at 6
    // already belongs to the next thread. Deleting three characters from 4 would take "o", the
    // return and the next "o", crossing a boundary, so it is refused.
    const Case cases[] = {
        {"typing at the primary's end", 5, 0, true, L"Helloxy\rone\rtwo\r"},
        {"typing at a thread's start", 6, 0, true, L"Hello\rxyone\rtwo\r"},
        {"typing in the last thread", 13, 0, true, L"Hello\rone\rtwoxy\r"},
        {"deleting inside a thread", 6, 2, true, L"Hello\re\rtwo\r"},
        {"deleting across threads", 4, 3, false, L"Hello\rone\rtwo\r"},
        {"deleting a thread's return", 9, 1, false, L"Hello\rone\rtwo\r"},
        {"deleting the primary's return", 5, 1, false, L"Hello\rone\rtwo\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool done = Edit([&] {
            return c.length == 0 ? Model()->Insert(c.position, L"xy") : Model()->Delete(c.position, c.length);
        });
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(Text(db, story), c.text);
        // The threads still end at returns and cover the text after the
        // primary thread.
        const StoryThreadInfo one = Thread(first);
        const StoryThreadInfo two = Thread(second);
        // These checks hold after refused edits too: the threads lie end to end, with no gap after
        // the primary and none before the end of the text.
        EXPECT_EQ(one.start, Model()->GetPrimaryStoryThreadSpan());
        EXPECT_EQ(two.start, one.start + one.length);
        EXPECT_EQ(two.start + two.length, Model()->TotalLength());
        EXPECT_EQ(Model()->GetChar(one.start + one.length - 1), kTextChar_CR);
        // Only a completed edit is undone, which restores the text for the next case. A refused
        // edit leaves no step of its own, so an undo here would take back the adding of the second
        // thread.
        if (done) {
            ASSERT_EQ(fUndo->Undo(db), kSuccess);
        }
    }
}

TEST_F(HostStoryThreadsTest, DeletingAThreadTakesItsTextWhereverItStands)
{
    ASSERT_TRUE(AddThread(first, L"one\r"));
    ASSERT_TRUE(AddThread(second, L"two\r"));
    ASSERT_TRUE(Edit([&] { return Hier()->DeleteThread(first, first); }));
    EXPECT_EQ(Text(db, story), L"Hello\rtwo\r");
    // Removing the four characters of the first thread moves the second from 10 to 6.
    EXPECT_EQ(Thread(second).start, 6);
    ASSERT_TRUE(Edit([&] { return Hier()->DeleteThread(second, second); }));
    EXPECT_EQ(Text(db, story), L"Hello\r");
    EXPECT_EQ(Model()->GetPrimaryStoryThreadSpan(), 6);
    EXPECT_EQ(Hier()->GetThreadCount(), 0);
    // A thread that is already gone is refused. This attempt adds no undo step, so the two steps
    // undone below are exactly the two deletions that succeeded.
    EXPECT_FALSE(Edit([&] { return Hier()->DeleteThread(second, second); }));
    // Undo brings them back, in order.
    ASSERT_EQ(fUndo->UndoSteps(db, 2), kSuccess);
    EXPECT_EQ(Text(db, story), L"Hello\rone\rtwo\r");
    EXPECT_EQ(Thread(second).start, 10);
}

TEST_F(HostStoryThreadsTest, OnlyRegisteredDictionariesGetThreadsEndingInAReturn)
{
    // The dictionary must be registered before it can own a thread. The calls that follow go
    // through the other refusals: registering twice, text without a final return, empty text and a
    // second thread under the same pair.
    EXPECT_FALSE(Edit([&] { return Hier()->InsertThread(first, first, L"one\r"); }));
    ASSERT_TRUE(Edit([&] { return Hier()->Register(first); }));
    EXPECT_FALSE(Edit([&] { return Hier()->Register(first); }));
    EXPECT_FALSE(Edit([&] { return Hier()->InsertThread(first, first, L"no return"); }));
    EXPECT_FALSE(Edit([&] { return Hier()->InsertThread(first, first, L""); }));
    // A lone return is the shortest text a thread can have.
    EXPECT_TRUE(Edit([&] { return Hier()->InsertThread(first, first, L"\r"); }));
    EXPECT_FALSE(Edit([&] { return Hier()->InsertThread(first, first, L"\r"); }));
    // Only the one accepted insertion has left a trace in the text.
    EXPECT_EQ(Text(db, story), L"Hello\r\r");
    ASSERT_TRUE(Edit([&] { return Hier()->Unregister(first); }));
    EXPECT_EQ(Hier()->GetDictionaries(), std::vector<UID>{});
}

TEST_F(HostStoryThreadsTest, ThreadsAreSavedAndReopenedWithTheStory)
{
    TempDir dir;
    ASSERT_TRUE(AddThread(first, L"one\r"));
    const std::string path = dir / "threads.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);
    // The old database is closed, so db must be replaced before the helpers are used again. The
    // UIDs of the story and the dictionary are used unchanged, which requires them to survive
    // saving.
    db = fFiles->Open(path).GetDataBase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Hier()->GetDictionaries(), std::vector<UID>{first});
    EXPECT_EQ(Thread(first).start, 6);
    EXPECT_EQ(Model()->GetPrimaryStoryThreadSpan(), 6);
}

TEST_F(HostStoryThreadsTest, TheOwnedItemStrandAttachesAndDetachesWithoutTouchingText)
{
    InterfacePtr<IOwnedItemStrand> strand(db, story, IID_IOWNEDITEMSTRAND);
    ASSERT_TRUE(strand);
    EXPECT_TRUE(Edit([&] { return strand->Attach(1, second); }));
    // A position holds one owned item at most, so a second attach is refused and the first item
    // stays.
    EXPECT_FALSE(Edit([&] { return strand->Attach(1, first); }));
    EXPECT_FALSE(Edit([&] { return strand->Attach(5, first); }));  // the final return
    EXPECT_EQ(Model()->GetOwnedItemAt(1), second);
    EXPECT_EQ(Edit([&] { return strand->Detach(1); }), second);
    EXPECT_EQ(Model()->GetOwnedItemAt(1), kInvalidUID);
    EXPECT_EQ(Text(db, story), L"Hello\r");
    // Detaching only ends the link to the text; the object itself stays in the database.
    EXPECT_TRUE(db->IsValidUID(second));
}

TEST_F(HostStoryThreadsTest, ObjectsAreMadeCopiedAndDeletedByClass)
{
    InterfacePtr<ICommand> create(CmdUtils::CreateCommand(kCreateObjectCmdBoss));
    InterfacePtr<IIntData> classData(create, IID_IINTDATA);
    ASSERT_TRUE(create && classData);
    // The list is empty but carries the database, which tells the command where to make the
    // object. Afterwards the same list holds the new object's UID.
    create->SetItemList(UIDList(db));
    classData->Set(static_cast<int32_t>(kSplineItemBoss.Get()));
    ASSERT_EQ(CmdUtils::ProcessCommand(create), kSuccess);
    ASSERT_EQ(create->GetItemList().Length(), 1);
    const UID made = create->GetItemList()[0];
    EXPECT_EQ(db->GetClass(made), kSplineItemBoss);

    IDataBase* other = NewDocument("Other");
    Utils<ICopyUtils> copier;
    EXPECT_EQ(copier->CopyObject(made), kInvalidUID);  // no bracket
    // The bracket names the source and the target database, which CopyObject itself is not given.
    // The transaction is opened on the target because that is where the copy is written.
    copier->BeginCopyBracket(db, other);
    other->BeginTransaction();
    const UID copy = copier->CopyObject(made);
    other->EndTransaction();
    copier->EndCopyBracket();
    EXPECT_EQ(other->GetClass(copy), kSplineItemBoss);

    InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kDeleteObjectsCmdBoss));
    remove->SetItemList(UIDList(UIDRef(db, made)));
    ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
    EXPECT_FALSE(db->IsValidUID(made));
    // Undo must bring the object back under its old UID, or references held elsewhere would no
    // longer find it.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_TRUE(db->IsValidUID(made));

    InterfacePtr<ICommand> bad(CmdUtils::CreateCommand(kCreateObjectCmdBoss));
    InterfacePtr<IIntData>(bad, IID_IINTDATA)->Set(0x7E7E7E);
    bad->SetItemList(UIDList(db));
    EXPECT_NE(CmdUtils::ProcessCommand(bad), kSuccess);
    // The failed command may leave the global error code set. It is cleared here so that the state
    // does not carry over into later commands.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

}  // namespace
