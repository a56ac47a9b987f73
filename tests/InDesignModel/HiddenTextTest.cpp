// Hidden text of older documents: made, changed, deleted and copied by its
// commands as a thread of its story that is never composed; deleting its
// anchor deletes it and undo brings it back; copying text with its anchor
// into another document gives the copy its own hidden text; the responder
// turns insertion-point markers among hidden texts into insertion points,
// from the last to the first, leaving other hidden text alone.

#include "DLDocument.h"
#include "FakeTagUtils.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "ICommand.h"
#include "HostUtils.h"
#include "ICommandData.h"
#include "IDocument.h"
#include "IHidTxtModel.h"
#include "ILayout.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "InterfacePtr.h"
#include "ModelDocWchResponder.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the hidden-text commands against one story and checks the outcome mostly in the story's raw
// characters. The primary thread comes first and the thread of a hidden text follows it, ending in
// a return of its own, while a U+FEFF character in the primary thread marks where the hidden text
// is anchored. Tests insert plain text, create and fill hidden texts through the helpers, then
// delete, copy, join, save or convert them. New objects come back in a command's item list, and
// the responder's calls are read from a recorder that the fixture empties first.
const std::wstring kAnchor(1, wchar_t(0xFEFF));

// Gives each test a fresh document with one story that holds just its final return, and the
// helpers to create, fill and read hidden texts in it.
class HiddenTextTest : public testing::Test {
protected:
    // The recorder of tag calls is reached through a free function and does not belong to the
    // fixture, so it is emptied here; calls left by an earlier test would otherwise upset the
    // count in the marker test.
    void SetUp() override
    {
        RegisterFakeTagUtils(fDoc.Session());
        FakeTagCalls().clear();
        fDb = fDoc.document.GetDataBase();
        DLDocument(fDoc.document).SetDocumentId(500);
    }
    InterfacePtr<ITextModel> Text(const UIDRef& story) const { return InterfacePtr<ITextModel>(story, IID_ITEXTMODEL); }
    // Goes by the total length, so the hidden threads behind the primary text show up too.
    std::wstring All(const UIDRef& story) const
    {
        return Text(story)->CopyRange(0, Text(story)->TotalLength());
    }
    InterfacePtr<ITextStoryThreadDictHier> Hier(const UIDRef& story) const
    {
        return InterfacePtr<ITextStoryThreadDictHier>(story, IID_ITEXTSTORYTHREADDICTHIER);
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void Insert(int32_t at, const std::wstring& text)
    {
        InterfacePtr<ITextModelCmds> commands(fDoc.story, IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> insert(commands->InsertCmd(at, text));
        ASSERT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
    }
    // Runs a hidden-text command (with its data set by `fill`); answers its
    // item list afterwards.
    template <class Fill>
    UIDList Run(ClassID commandClass, const UIDList& items, Fill fill, ErrorCode expected = kSuccess)
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
        // EXPECT and an explicit return, because a fatal ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(command);
        if (!command)
            return UIDList();
        command->SetItemList(items);
        fill(command.get());
        EXPECT_EQ(CmdUtils::ProcessCommand(command), expected);
        // Cleared whatever came back, so that an error from this command is not carried into the
        // next one.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        // Read after the run because a command may replace its list: creating swaps the story for
        // the new hidden text, copying swaps the source for its copy.
        return command->GetItemList();
    }
    // Tells success from the item list: exactly one item that is no longer the story itself is the
    // new hidden text. A list left as it was gives gNull.
    UIDRef Create(const UIDRef& story, int32_t at)
    {
        const UIDList made = Run(kHidTxtModelCreateCmdBoss, UIDList(story), [at](ICommand* command) {
            InterfacePtr<IIntData>(command, IID_IINTDATA)->Set(at);
        });
        return made.Length() == 1 && made[0] != story.GetUID() ? made.GetRef(0) : UIDRef::gNull;
    }
    // The text is given without a final return; the command keeps the one already there, so "note"
    // reads back as "note" and a return.
    void Modify(const UIDRef& hidden, const std::wstring& text)
    {
        Run(kHidTxtModelModifyTextCmdBoss, UIDList(hidden), [&text](ICommand* command) {
            InterfacePtr<IStringData>(command, IID_ISTRINGDATA)->Set(text);
        });
    }
    // A hidden text holding the text (and its final return), anchored at
    // the position.
    UIDRef Hidden(int32_t at, const std::wstring& text)
    {
        const UIDRef hidden = Create(fDoc.story, at);
        EXPECT_NE(hidden, UIDRef::gNull);
        Modify(hidden, text);
        return hidden;
    }
    // Reads the characters at the hidden text's span in its story. The answer "(none)" has no
    // final return, so it cannot pass for the contents the tests expect, which end in one.
    static std::wstring HiddenText(const UIDRef& hidden)
    {
        InterfacePtr<IHidTxtModel> model(hidden, IID_IHIDTXTMODEL);
        InterfacePtr<ITextModel> story(model ? model->QueryTextModel() : nullptr);
        int32_t start = 0;
        int32_t length = 0;
        // A missing model leaves story null as well, and testing story first keeps the model from
        // being used then.
        if (!story || !model->GetSpan(&start, &length))
            return L"(none)";
        return story->CopyRange(start, length);
    }

    OxTestDocument fDoc;
    // Borrowed from fDoc.document, so it is of no use once a test has closed that document.
    IDataBase* fDb = nullptr;
};

TEST_F(HiddenTextTest, CreatingAnchorsAThreadOfOneReturnThatIsNeverComposed)
{
    Insert(0, L"abc");
    const UIDRef hidden = Create(fDoc.story, 1);
    ASSERT_NE(hidden, UIDRef::gNull);
    EXPECT_EQ(fDb->GetClass(hidden.GetUID()), kHidTxtOwnedItemBoss);
    // "a" is at 0, the anchor at 1, "b" at 2, "c" at 3 and the return at 4: five characters of
    // primary text. The second return, at 5, is the whole of the new hidden text.
    EXPECT_EQ(All(fDoc.story), L"a" + kAnchor + L"bc\r\r");
    EXPECT_EQ(Text(fDoc.story)->GetPrimaryStoryThreadSpan(), 5);

    InterfacePtr<IHidTxtModel> model(hidden, IID_IHIDTXTMODEL);
    EXPECT_TRUE(model->IsAnchored());
    int32_t start = 0;
    int32_t length = 0;
    ASSERT_TRUE(model->GetSpan(&start, &length));
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(5, 1));
    ASSERT_TRUE(model->GetThreadSpan(&start, &length));
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(5, 1));
    EXPECT_EQ(InterfacePtr<IOwnedItem>(hidden, IID_IOWNEDITEM)->GetTextIndex(), 1);
    EXPECT_TRUE(Hier(fDoc.story)->IsRegistered(hidden.GetUID()));

    // The story finds the hidden text's thread at its characters; the
    // thread has no parcels, no frames and composes nothing.
    InterfacePtr<ITextStoryThread> thread(Hier(fDoc.story)->QueryThreadAt(5));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->GetDictKey(), hidden.GetUID());
    EXPECT_EQ(thread->GetTextEnd(), 6);
    InterfacePtr<IParcelList> parcels(thread->QueryParcelList());
    EXPECT_EQ(parcels->GetParcelCount(), 0);
    // A key of -1 stands for no parcel, and asking where that key lies gives the identity matrix.
    EXPECT_EQ(parcels->GetFirstParcelKey(), -1);
    EXPECT_TRUE(parcels->GetParcelToPasteboard(-1).IsIdentity());
    InterfacePtr<ITextParcelListData> data(hidden, IID_ITEXTPARCELLISTDATA);
    int32_t first = 0;
    int32_t last = 0;
    data->GetFrameRange(&first, &last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(-1, -1));
    EXPECT_EQ(data->GetTextStart(), 5);
    EXPECT_EQ(InterfacePtr<ITextParcelListComposer>(hidden, IID_ITEXTPARCELLISTCOMPOSER)->Recompose(5, 1), 0);

    // Undo takes all of it back.
    ASSERT_EQ(fDoc.Undo()->UndoSteps(fDb, 1), kSuccess);
    EXPECT_EQ(All(fDoc.story), L"abc\r");
    EXPECT_FALSE(fDb->IsValidUID(hidden.GetUID()));
    EXPECT_TRUE(Hier(fDoc.story)->GetDictionaries().empty());
}

TEST_F(HiddenTextTest, APositionOfMinusOneMakesNothing)
{
    Insert(0, L"abc");
    // Run is called directly because Create would turn the unchanged list into gNull and hide that
    // it still names the story. The command must also report success, which Run expects by
    // default.
    const UIDList items = Run(kHidTxtModelCreateCmdBoss, UIDList(fDoc.story), [](ICommand* command) {
        InterfacePtr<IIntData>(command, IID_IINTDATA)->Set(-1);
    });
    EXPECT_EQ(items, UIDList(fDoc.story));
    EXPECT_EQ(All(fDoc.story), L"abc\r");
}

TEST_F(HiddenTextTest, ModifyingReplacesAllButTheFinalReturn)
{
    Insert(0, L"abc");
    const UIDRef hidden = Create(fDoc.story, 3);
    // The rows run in order on the same hidden text, so each starts from what the one before left:
    // the first finds only the return, the second replaces the marker text, the third empties it
    // and the fourth replaces nothing by nothing.
    const struct {
        const wchar_t* text;
        const wchar_t* after;
    } cases[] = {
        {L"<@TwLEI@>17", L"<@TwLEI@>17\r"},  // only the return: in front of it
        {L"note", L"note\r"},                // otherwise all but the return
        {L"", L"\r"},
        {L"", L"\r"},
    };
    for (const auto& c : cases) {
        Modify(hidden, c.text);
        EXPECT_EQ(HiddenText(hidden), c.after);
        // The primary text is read alone, to show that a growing or shrinking hidden thread moves
        // neither the anchor at 3 nor the final return.
        EXPECT_EQ(Text(fDoc.story)->CopyRange(0, Text(fDoc.story)->GetPrimaryStoryThreadSpan()),
                  L"abc" + kAnchor + L"\r");
    }
}

TEST_F(HiddenTextTest, DeletingTheAnchorDeletesTheHiddenTextAndUndoBringsItBack)
{
    Insert(0, L"abc");
    const UIDRef hidden = Hidden(1, L"kept");
    ASSERT_EQ(All(fDoc.story), L"a" + kAnchor + L"bc\rkept\r");
    InterfacePtr<ITextModelCmds> commands(fDoc.story, IID_ITEXTMODELCMDS);
    // Position 1, length 1: the anchor character alone. "kept" and its return go with it although
    // the range does not touch them.
    InterfacePtr<ICommand> remove(commands->DeleteCmd(1, 1));
    ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
    EXPECT_EQ(All(fDoc.story), L"abc\r");
    EXPECT_FALSE(fDb->IsValidUID(hidden.GetUID()));
    EXPECT_TRUE(Hier(fDoc.story)->GetDictionaries().empty());

    // The hidden text comes back under its old UID in the same step as the anchor, so the
    // reference taken before the deletion can be used again below.
    ASSERT_EQ(fDoc.Undo()->UndoSteps(fDb, 1), kSuccess);
    EXPECT_EQ(All(fDoc.story), L"a" + kAnchor + L"bc\rkept\r");
    EXPECT_TRUE(InterfacePtr<IHidTxtModel>(hidden, IID_IHIDTXTMODEL)->IsAnchored());
    EXPECT_EQ(HiddenText(hidden), L"kept\r");
    EXPECT_EQ(Text(fDoc.story)->GetOwnedItemIndex(hidden.GetUID()), 1);
}

TEST_F(HiddenTextTest, TheDeleteCommandLeavesNoTextOfAnAnchoredHiddenTextBehind)
{
    Insert(0, L"abc");
    const UIDRef hidden = Hidden(1, L"gone");
    // The command needs no data, hence the empty fill. It works from the hidden text's side:
    // "gone" and its return leave, while the U+FEFF stays at 1 as a character that owns nothing.
    Run(kHidTxtModelDeleteCmdBoss, UIDList(hidden), [](ICommand*) {});
    EXPECT_FALSE(fDb->IsValidUID(hidden.GetUID()));
    EXPECT_EQ(All(fDoc.story), L"a" + kAnchor + L"bc\r");
    EXPECT_EQ(Text(fDoc.story)->GetOwnedItemAt(1), kInvalidUID);
}

TEST_F(HiddenTextTest, CopyingTextWithAnAnchorGivesTheOtherDocumentItsOwnHiddenText)
{
    Insert(0, L"abc");
    const UIDRef hidden = Hidden(1, L"<@TwLEI@>9");

    // The copy command alone: a hidden text of the other database, not
    // anchored until it is restored.
    IDataBase* other = fDoc.Files()->NewDocument(PMString("Other")).GetDataBase();
    InterfacePtr<ISpreadList> spreads(UIDRef(other, other->GetRootUID()), IID_ISPREADLIST);
    const UID frame = HostLayout::NewTextFrame(
        other, HostLayout::GetSpreadLayer(other, spreads->GetNth(0), kInvalidUID), PMRect(0, 0, 200, 200), 1, L"xy");
    const UIDRef target(other, HostLayout::GetStoryOfFrame(other, frame));
    // The list goes in with the source and comes back with the copy in the target's database; the
    // target story travels in data of its own.
    const UIDList copied = Run(kHidTxtModelCopyCmdBoss, UIDList(hidden), [&target](ICommand* command) {
        InterfacePtr<IUIDData>(command, IID_IHIDTXTCOPYTARGET)->Set(target);
    });
    ASSERT_EQ(copied.Length(), 1);
    EXPECT_EQ(copied.GetDataBase(), other);
    EXPECT_EQ(other->GetClass(copied[0]), kHidTxtOwnedItemBoss);
    EXPECT_FALSE(InterfacePtr<IHidTxtModel>(copied.GetRef(0), IID_IHIDTXTMODEL)->IsAnchored());

    // Copying the text: the anchor in the other story owns a hidden text of
    // its own, restored there with the same characters.
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyStoryRangeCmdBoss));
    InterfacePtr<IUIDData>(copy, IID_IUIDDATA)->Set(fDoc.story);
    // Both ranges give a start and an end. 0 to 3 takes "a", the anchor and "b"; 1 to 1 is empty,
    // so they go in between "x" and "y" and replace nothing.
    InterfacePtr<IRangeData>(copy, IID_ISOURCERANGEDATA)->Set(0, 3);
    InterfacePtr<IRangeData>(copy, IID_IDESTRANGEDATA)->Set(1, 1);
    copy->SetItemList(UIDList(target));
    ASSERT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);
    // "x" is at 0 and the copied "a" at 1, so the copied anchor is at 2.
    const UID pasted = Text(target)->GetOwnedItemAt(2);
    ASSERT_NE(pasted, kInvalidUID);
    // Copying text makes a new hidden text and does not take up the unanchored one that the copy
    // command left in this database.
    EXPECT_NE(pasted, copied[0]);
    const UIDRef pastedRef(other, pasted);
    EXPECT_TRUE(InterfacePtr<IHidTxtModel>(pastedRef, IID_IHIDTXTMODEL)->IsAnchored());
    EXPECT_EQ(HiddenText(pastedRef), L"<@TwLEI@>9\r");
    EXPECT_EQ(Text(target)->CopyRange(0, Text(target)->GetPrimaryStoryThreadSpan()), L"xa" + kAnchor + L"by\r");
    // The source keeps its own.
    EXPECT_EQ(HiddenText(hidden), L"<@TwLEI@>9\r");
    EXPECT_TRUE(InterfacePtr<IHidTxtModel>(hidden, IID_IHIDTXTMODEL)->IsAnchored());
}

TEST_F(HiddenTextTest, JoiningStoriesMovesHiddenTextButNotItsCharactersIntoTheText)
{
    Insert(0, L"abc");
    Hidden(1, L"moved");
    const UIDRef frame = fDoc.AddTextFrame(L"to");
    const UIDRef to(fDb, HostLayout::GetStoryOfFrame(fDb, frame.GetUID()));
    Utils<IStoryJoinUtils> join;
    // The receiving story comes first, the one that is emptied second.
    InterfacePtr<ICommand> command(join->CreateJoinStoriesCmd(to, fDoc.story));
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
    EXPECT_EQ(Text(to)->CopyRange(0, Text(to)->GetPrimaryStoryThreadSpan()), L"to\ra" + kAnchor + L"bc\r");
    // "to" takes 0 and 1, its return 2 and "a" 3, so the anchor is at 4. The characters of "moved"
    // stand behind the primary span and are therefore absent from the text compared above.
    const UID owner = Text(to)->GetOwnedItemAt(4);
    ASSERT_NE(owner, kInvalidUID);
    EXPECT_EQ(HiddenText(UIDRef(fDb, owner)), L"moved\r");
    // Only the final return is left in the emptied story, with no hidden thread behind it.
    EXPECT_EQ(All(fDoc.story), L"\r");
}

TEST_F(HiddenTextTest, HiddenTextIsSavedAndReopenedWithItsStory)
{
    ardotest::TempDir dir;
    Insert(0, L"abc");
    const UIDRef hidden = Hidden(2, L"old");
    const std::string path = dir / "hidden.indd";
    ASSERT_EQ(fDoc.Files()->SaveAs(fDoc.document, path), kSuccess);
    ASSERT_EQ(fDoc.Files()->Close(fDoc.document), kSuccess);
    IDataBase* reopened = fDoc.Files()->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);
    // The UID is a plain value that outlives the closed database and names the same object in the
    // reopened one.
    const UIDRef again(reopened, hidden.GetUID());
    EXPECT_TRUE(InterfacePtr<IHidTxtModel>(again, IID_IHIDTXTMODEL)->IsAnchored());
    EXPECT_EQ(HiddenText(again), L"old\r");
    EXPECT_EQ(InterfacePtr<IOwnedItem>(again, IID_IOWNEDITEM)->GetTextIndex(), 2);
}

TEST_F(HiddenTextTest, MarkersBecomeInsertionPointsFromTheLastToTheFirst)
{
    Insert(0, L"XYZ");
    // Placed from the back to the front, so that each position still counts in the plain "XYZ"; an
    // anchor put at 1 first would push the later places on by one.
    const UIDRef note = Hidden(3, L"note");
    Hidden(2, L"<@TwLEI@>17");
    Hidden(1, L"<@TwLEI@>5");
    // "X" 0, marker 5 at 1, "Y" 2, marker 17 at 3, "Z" 4, note at 5.
    ModelDocWchResponder::ConvertHiddenInsPoints(fDoc.document);
    const auto& calls = FakeTagCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The number behind the marker becomes the object id. 17 is reported at 3 and its anchor
    // removed before 5 is handled, which leaves position 1 as it was. In the other order, taking
    // out the anchor at 1 would have moved 17 from 3 to 2.
    EXPECT_EQ(calls[0].what, "ins-point");
    EXPECT_EQ(calls[0].objectId, 17);
    EXPECT_EQ(calls[0].range.start, 3);
    EXPECT_EQ(calls[1].objectId, 5);
    EXPECT_EQ(calls[1].range.start, 1);
    // Each marker's anchor went with its hidden text; the other stays.
    EXPECT_EQ(All(fDoc.story), L"XYZ" + kAnchor + L"\rnote\r");
    // Two anchors in front of the note are gone, so its own has moved from 5 to 3.
    EXPECT_EQ(Text(fDoc.story)->GetOwnedItemIndex(note.GetUID()), 3);
    EXPECT_EQ(HiddenText(note), L"note\r");
}

}  // namespace
