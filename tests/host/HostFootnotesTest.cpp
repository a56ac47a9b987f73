// Footnotes: the reference in the story's own text, the footnote's text in
// a thread of the story with the footnote's marker, numbering, and the
// text's life with the story (undo, deleting the reference, save and
// reopen).

#include "HostLayoutFixture.h"

#include "ITextStoryThread.h"
#include "TestSupport.h"

#include <string>

using ardotest::TempDir;

namespace {

// Footnotes are put into a story that starts as "one two" and a closing return, 8 characters. A
// footnote adds a reference character to the story's own text and a run of its own, marker first
// and return last, behind that text in the same model; the footnote's UID leads to that run. The
// tests compare the whole text and exact indexes, so a shift in either part shows. The helpers
// query their interfaces anew from the current database and story, so they keep working after a
// test puts a reopened database in place.
class HostFootnotesTest : public HostLayoutTest {
protected:
    void SetUp() override
    {
        // This override hides the base fixture's set-up, so it is called explicitly, before a
        // document is made.
        HostLayoutTest::SetUp();
        db = NewDocument();
        const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1, L"one two");
        story = HostLayout::GetStoryOfFrame(db, frame);
    }
    InterfacePtr<ITextModel> Model() const { return InterfacePtr<ITextModel>(db, story, IID_ITEXTMODEL); }
    InterfacePtr<ITextStoryThreadDictHier> Hier() const
    {
        return InterfacePtr<ITextStoryThreadDictHier>(db, story, IID_ITEXTSTORYTHREADDICTHIER);
    }
    // The footnote's thread as the story finds it.
    StoryThreadInfo Thread(UID footnote) const
    {
        StoryThreadInfo info;
        // The footnote's UID is given twice because it is both the thread's object and its key. A
        // thread that is not found is recorded as a failure, and the info is returned as it
        // stands.
        EXPECT_TRUE(Hier()->FindThread(footnote, footnote, &info));
        return info;
    }
    // Takes the plain base interface, so a thread and a reference can both be asked. An object
    // without a footnote reference gives "(none)", which matches no expected number.
    static std::wstring Marker(IPMUnknown* footnote, int32_t kind)
    {
        InterfacePtr<IFootnoteReference> reference(footnote, IID_IFOOTNOTEREFERENCE);
        return reference ? reference->GetMarkerText(kind).GetWideString() : L"(none)";
    }

    IDataBase* db = nullptr;
    UID story;
};

TEST_F(HostFootnotesTest, TheFootnotesTextIsAThreadOfItsStoryThatAnswersItsMarker)
{
    const UID later = HostLayout::NewFootnote(db, story, 3, L"Later");
    ASSERT_NE(later, kInvalidUID);
    EXPECT_EQ(Text(db, story), L"one\u0004 two\r\u0004Later\r");
    // Seven letters and spaces, the return and the reference make 9, so the footnote's run begins
    // at index 9.
    EXPECT_EQ(Model()->GetPrimaryStoryThreadSpan(), 9);
    // A footnote before it in the text renumbers both; its thread comes
    // after the first one's.
    const UID earlier = HostLayout::NewFootnote(db, story, 0, L"Earlier\rtwo paragraphs");
    ASSERT_NE(earlier, kInvalidUID);
    EXPECT_EQ(Text(db, story), L"\u0004one\u0004 two\r\u0004Later\r\u0004Earlier\rtwo paragraphs\r");
    // The second reference makes the story's own text 10 long, which moves this thread from 9 to
    // 10. Marker, five letters and return take 7 characters, so the next thread starts at 17.
    // Threads stand here in the order they were made, numbers follow the order of the references.
    EXPECT_EQ(Thread(later).start, 10);
    EXPECT_EQ(Thread(earlier).start, 17);

    const struct {
        UID footnote;
        const wchar_t* number;
    } cases[] = {{earlier, L"1"}, {later, L"2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footnote.Get());
        const StoryThreadInfo info = Thread(c.footnote);
        EXPECT_EQ(Model()->GetChar(info.start), wchar_t(0x0004));
        // Any index of the footnote's text finds its thread: the footnote.
        InterfacePtr<ITextStoryThread> thread(Hier()->QueryThreadAt(info.start + info.length - 1));
        ASSERT_TRUE(thread);
        EXPECT_EQ(::GetUID(thread.get()), c.footnote);
        EXPECT_EQ(thread->GetDictKey(), c.footnote);
        EXPECT_EQ(thread->GetTextStart(), info.start);
        EXPECT_EQ(thread->GetTextEnd(), info.start + info.length);
        InterfacePtr<ITextModel> model(thread->QueryTextModel());
        EXPECT_EQ(::GetUID(model.get()), story);
        EXPECT_EQ(Marker(thread, IFootnoteReference::kFootnoteMarker), c.number);
        // The later reference was inserted at 3 and pushed to 4 by the one put in at 0. The object
        // owned at that character is the footnote itself.
        InterfacePtr<IFootnoteReference> reference(db, Model()->GetOwnedItemAt(c.footnote == earlier ? 0 : 4),
                                                   IID_IFOOTNOTEREFERENCE);
        EXPECT_EQ(::GetUID(reference.get()), c.footnote);
        EXPECT_EQ(Marker(reference, IFootnoteReference::kReferenceMarker), c.number);
    }
    // The story's own text has no thread.
    InterfacePtr<ITextStoryThread> none(Hier()->QueryThreadAt(4));
    // Index 4 holds the later footnote's reference, and even that character counts as the story's
    // own text.
    EXPECT_FALSE(none);
}

TEST_F(HostFootnotesTest, AReferenceStandsOnlyInTheStorysOwnText)
{
    ASSERT_NE(HostLayout::NewFootnote(db, story, 3, L"note"), kInvalidUID);
    // The text is now 15 long: 0 to 8 are the story's own, 9 to 14 the footnote's. So 9, the
    // footnote's marker, is already refused.
    const std::wstring before = Text(db, story);
    // Before the story's text, inside the footnote's text, after the end.
    for (int32_t index : {-1, 9, 10, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(HostLayout::NewFootnote(db, story, index, L"x"), kInvalidUID);
        EXPECT_EQ(Text(db, story), before);
    }
}

TEST_F(HostFootnotesTest, TheFootnotesTextGoesWithItsReferenceAndComesBackOnUndo)
{
    const UID footnote = HostLayout::NewFootnote(db, story, 3, L"note");
    ASSERT_NE(footnote, kInvalidUID);
    db->BeginTransaction();
    // Takes out three characters from index 2: the "e", the reference and the space.
    ASSERT_TRUE(Model()->Delete(2, 3));
    db->EndTransaction();
    EXPECT_EQ(Text(db, story), L"ontwo\r");
    EXPECT_EQ(Hier()->GetThreadCount(), 0);
    EXPECT_EQ(Hier()->GetDictionaries(), std::vector<UID>{});
    EXPECT_FALSE(db->IsValidUID(footnote));

    // One undo has to bring back the deleted characters and the footnote's run together, as the
    // thread is found by its index again.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(Text(db, story), L"one\u0004 two\r\u0004note\r");
    InterfacePtr<ITextStoryThread> thread(Hier()->QueryThreadAt(10));
    ASSERT_TRUE(thread);
    EXPECT_EQ(Marker(thread, IFootnoteReference::kFootnoteMarker), L"1");

    // Undoing the footnote takes its text and thread too.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // One more undo is enough, so making a footnote, with its reference, text and thread, counts
    // as a single step.
    EXPECT_EQ(Text(db, story), L"one two\r");
    EXPECT_EQ(Hier()->GetDictionaries(), std::vector<UID>{});
}

TEST_F(HostFootnotesTest, TheFootnotesTextIsSavedAndReopenedWithTheStory)
{
    TempDir dir;
    const UID footnote = HostLayout::NewFootnote(db, story, 3, L"note");
    ASSERT_NE(footnote, kInvalidUID);
    const std::string path = dir / "footnotes.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);
    // The helpers read from this member, so from here on they look into the reopened document; the
    // story's UID is kept.
    db = fFiles->Open(path).GetDataBase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Text(db, story), L"one\u0004 two\r\u0004note\r");
    // The text alone does not show where the story's own part ends. The span and the thread found
    // at 9 show that this border was saved too.
    EXPECT_EQ(Model()->GetPrimaryStoryThreadSpan(), 9);
    InterfacePtr<ITextStoryThread> thread(Hier()->QueryThreadAt(9));
    ASSERT_TRUE(thread);
    EXPECT_EQ(::GetUID(thread.get()), footnote);
    EXPECT_EQ(Marker(thread, IFootnoteReference::kFootnoteMarker), L"1");
}

}  // namespace
