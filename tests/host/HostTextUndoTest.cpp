// Undo and redo of text edits: each edit of a story is kept as what it
// changed, and undo and redo must give back exactly the story before and
// after it (text, both strands' runs, inline items), also when a unit holds
// many edits or mixes them with a change kept as the story's whole state.

#include "HostLayoutFixture.h"

#include "HostUtils.h"
#include "ICommand.h"
#include "ITextModel.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The state of a single character as one strand sees it. Runs stores 1 as the length, so equality
// rests on style and overrides.
struct RunState {
    int32_t length;
    UID style;
    AttributeBossList overrides;
    bool operator==(const RunState& other) const
    {
        return length == other.length && style == other.style && overrides == other.overrides;
    }
};

// A story copied out as values, so a state taken before an edit can still be compared after undo
// has changed the model. The pairs in owned hold an inline item's index and its UID.
struct StoryState {
    std::wstring text;
    std::vector<RunState> chars;
    std::vector<RunState> paras;
    std::vector<std::pair<int32_t, UID>> owned;
    bool operator==(const StoryState& other) const
    {
        return text == other.text && chars == other.chars && paras == other.paras && owned == other.owned;
    }
};

// Character by character, so that how runs are cut does not matter.
std::vector<RunState> Runs(ITextModel* text, ClassID strand)
{
    InterfacePtr<IAttributeStrand> runs(text->QueryStrand(strand));
    std::vector<RunState> each;
    for (int32_t i = 0; i < text->TotalLength(); ++i) {
        int32_t length = 0;
        each.push_back({1, runs->GetStyleUID(i, &length), runs->GetLocalOverrides(i, &length)});
    }
    return each;
}

StoryState StateOf(IDataBase* db, UID story)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    StoryState state;
    state.text = text->CopyRange(0, text->TotalLength());
    state.chars = Runs(text.get(), kCharAttrStrandBoss);
    state.paras = Runs(text.get(), kParaAttrStrandBoss);
    for (const OwnedItemData& item : text->GetOwnedItems(0, text->TotalLength()))
        state.owned.emplace_back(item.at, item.uid);
    return state;
}

AttributeBossList Size(double points)
{
    AttributeBossList list;
    InterfacePtr<IPMUnknown> size(HostNewRealAttribute(HostTextAttr::kPointSize, points));
    list.ApplyAttribute(size);
    return list;
}

AttributeBossList Alignment(int32_t value)
{
    AttributeBossList list;
    InterfacePtr<IPMUnknown> alignment(HostNewIntAttribute(HostTextAttr::kAlignment, value));
    list.ApplyAttribute(alignment);
    return list;
}

// Takes over the caller's reference to a new command and runs it. The result is noted before the
// global error code is cleared; a failure left standing there could be taken for one of the next
// command or of the sequence around it.
bool Process(ICommand* command)
{
    InterfacePtr<ICommand> held(command);
    const bool done = CmdUtils::ProcessCommand(held) == kSuccess;
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return done;
}

class HostTextUndoTest : public HostLayoutTest {
protected:
    // Builds the story whose indexes the cases use. Its paragraphs end at 20, 32 and 47, counting
    // the inline item at 25. Characters 6 to 14, the word "paragraph", get size 20 and 22 to 24
    // get size 9; index 30 picks the second paragraph for the alignment. So there are run edges,
    // an aligned paragraph and an inline item for the edits to disturb.
    void SetUp() override
    {
        HostLayoutTest::SetUp();
        fDb = NewDocument();
        const UID frame = HostLayout::NewTextFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(10, 10, 400, 400), 1,
                                                   L"First paragraph here\rSecond one\rThird and last");
        fStory = HostLayout::GetStoryOfFrame(fDb, frame);
        fInline = HostLayout::NewInlineFrame(fDb, fStory, 25, PMRect(0, 0, 20, 10));
        InterfacePtr<ITextModel> text(fDb, fStory, IID_ITEXTMODEL);
        fDb->BeginTransaction();
        text->ApplyAttributes(6, 9, Size(20), kCharAttrStrandBoss);
        text->ApplyAttributes(22, 3, Size(9), kCharAttrStrandBoss);
        text->ApplyAttributes(30, 1, Alignment(2), kParaAttrStrandBoss);
        fDb->EndTransaction();
        fCommands.reset(static_cast<ITextModelCmds*>(text->QueryInterface(IID_ITEXTMODELCMDS)));
    }
    void TearDown() override
    {
        // Released here because a member would otherwise outlive the base class's TearDown and go
        // with the fixture object itself.
        fCommands.reset();
        HostLayoutTest::TearDown();
    }

    IDataBase* fDb = nullptr;
    UID fStory;
    UID fInline;
    InterfacePtr<ITextModelCmds> fCommands;
};

struct EditCase {
    const char* name;
    std::function<bool(ITextModelCmds*)> edit;
};

}  // namespace

TEST_F(HostTextUndoTest, UndoAndRedoOfEachEditGiveBackTheStoryBeforeAndAfter)
{
    // Indexes refer to the story made in SetUp. The insertion at 8 falls inside the enlarged word;
    // deleting 15 to 26 takes the return at 20 and the inline item at 25; replacing 10 to 17
    // crosses the run edge at 15; the attributes on 3 to 32 reach over two paragraph ends.
    const std::vector<EditCase> cases = {
        {"insert inside a run", [](ITextModelCmds* c) { return Process(c->InsertCmd(8, L"new words ")); }},
        {"insert paragraphs", [](ITextModelCmds* c) { return Process(c->InsertCmd(21, L"One\rTwo\r")); }},
        {"delete joining paragraphs", [](ITextModelCmds* c) { return Process(c->DeleteCmd(15, 12)); }},
        {"delete the inline item", [](ITextModelCmds* c) { return Process(c->DeleteCmd(24, 3)); }},
        {"replace", [](ITextModelCmds* c) { return Process(c->ReplaceCmd(10, 8, L"X")); }},
        {"character attributes across paragraphs",
         [](ITextModelCmds* c) { return Process(c->ApplyCmd(3, 30, Size(14), kCharAttrStrandBoss)); }},
        {"paragraph attributes",
         [](ITextModelCmds* c) { return Process(c->ApplyCmd(5, 20, Alignment(1), kParaAttrStrandBoss)); }},
        {"overrides cleared",
         [](ITextModelCmds* c) { return Process(c->ClearOverridesCmd(0, 40, kCharAttrStrandBoss)); }},
        {"inline item moved (kept whole)", [](ITextModelCmds* c) { return Process(c->MoveOwnedItemCmd(25, 2)); }},
        {"many edits in one sequence",
         [](ITextModelCmds* c) {
             // The sequence makes one undo step of its 63 commands: 50 insertions, 8 attribute
             // changes and 5 deletions.
             ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
             bool done = true;
             for (int i = 0; i < 50; ++i) {
                 // Process stands before done in the condition, so later edits still run after one
                 // has failed.
                 done = Process(c->InsertCmd(5 + i, std::wstring(1, static_cast<wchar_t>(L'a' + i % 26)))) && done;
                 if (i % 7 == 0)
                     done = Process(c->ApplyCmd(i, 4, Size(8 + i), kCharAttrStrandBoss)) && done;
                 if (i % 11 == 0)
                     done = Process(c->DeleteCmd(10 + i / 2, 2)) && done;
             }
             CmdUtils::EndCommandSequence(sequence);
             return done;
         }},
        {"edits around a change kept whole",
         [](ITextModelCmds* c) {
             ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
             // The index of the move follows from the edits before it: four characters in at 3
             // push the inline item from 25 to 29, three out at 12 bring it back to 26. Here a
             // failure skips the remaining commands.
             const bool done = Process(c->InsertCmd(3, L"abc\r")) && Process(c->DeleteCmd(12, 3)) &&
                               Process(c->MoveOwnedItemCmd(26, 1)) && Process(c->InsertCmd(30, L"xyz")) &&
                               Process(c->ApplyCmd(0, 12, Size(30), kCharAttrStrandBoss));
             CmdUtils::EndCommandSequence(sequence);
             return done;
         }},
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        const StoryState before = StateOf(fDb, fStory);
        ASSERT_EQ(before.owned.size(), 1u);
        ASSERT_TRUE(edit.edit(fCommands.get()));
        const StoryState after = StateOf(fDb, fStory);
        // An edit without effect would let the comparisons after undo and redo pass for nothing,
        // so it stops the test.
        ASSERT_FALSE(after == before);
        // The second round uses the undo records as the first undo and redo left them.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(fUndo->Undo(fDb), kSuccess);
            EXPECT_TRUE(StateOf(fDb, fStory) == before);
            // Checked after undo because some cases delete the inline frame, whose UID must then
            // be valid again.
            EXPECT_TRUE(fDb->IsValidUID(fInline));
            ASSERT_EQ(fUndo->Redo(fDb), kSuccess);
            EXPECT_TRUE(StateOf(fDb, fStory) == after);
        }
        // Back to the story every case starts from.
        ASSERT_EQ(fUndo->Undo(fDb), kSuccess);
        ASSERT_TRUE(StateOf(fDb, fStory) == before);
    }
}

TEST_F(HostTextUndoTest, SteppingBackThroughSeveralEditsAndForwardAgainEndsWhereItStarted)
{
    // Entry i is the story after i edits, so twelve edits leave thirteen states.
    std::vector<StoryState> states{StateOf(fDb, fStory)};
    for (int i = 0; i < 12; ++i) {
        // The steps overlap. Insertions fall at 2, 6 and 10 for i of 0, 4 and 8, and the deletion
        // after each starts at the same index: seven characters, the six just typed and one more.
        // Sizes then run 12, 16, 20 and alignments 0, 1, 2.
        switch (i % 4) {
        case 0: ASSERT_TRUE(Process(fCommands->InsertCmd(2 + i, L"typed\r"))); break;
        case 1: ASSERT_TRUE(Process(fCommands->DeleteCmd(1 + i, 7))); break;
        case 2: ASSERT_TRUE(Process(fCommands->ApplyCmd(i, 9, Size(10 + i), kCharAttrStrandBoss))); break;
        case 3: ASSERT_TRUE(Process(fCommands->ApplyCmd(i, 3, Alignment(i % 3), kParaAttrStrandBoss))); break;
        }
        states.push_back(StateOf(fDb, fStory));
    }
    // The index is lowered inside the condition, so the body sees 11 down to 0 although the
    // counter is unsigned.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_EQ(fUndo->Undo(fDb), kSuccess);
        EXPECT_TRUE(StateOf(fDb, fStory) == states[i]) << "after undoing edit " << i;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_EQ(fUndo->Redo(fDb), kSuccess);
        EXPECT_TRUE(StateOf(fDb, fStory) == states[i]) << "after redoing edit " << i;
    }
}

TEST_F(HostTextUndoTest, AFailedSequenceRollsItsEditsBack)
{
    const StoryState before = StateOf(fDb, fStory);
    const int32_t level = fUndo->GetUndoLevel(fDb);
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    ASSERT_TRUE(Process(fCommands->InsertCmd(4, L"gone again")));
    ASSERT_TRUE(Process(fCommands->ApplyCmd(0, 20, Size(40), kCharAttrStrandBoss)));
    // EndCommandSequence goes by the global error code: with a failure set, it takes the two
    // successful edits back and leaves no undo step. Setting it earlier would not last, as Process
    // clears the code.
    ErrorUtils::PMSetGlobalErrorCode(kFailure);
    CmdUtils::EndCommandSequence(sequence);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_TRUE(StateOf(fDb, fStory) == before);
    EXPECT_EQ(fUndo->GetUndoLevel(fDb), level);
}

TEST_F(HostTextUndoTest, AnEditThatNoLongerFitsTheStoryLeavesItAloneOnUndoAndRedo)
{
    InterfacePtr<ITextModel> text(fDb, fStory, IID_ITEXTMODEL);
    // The place before the final return, index 47 here. After five more characters come in and 40
    // go out, 13 remain, so the recorded position lies far past the end.
    const int32_t end = text->TotalLength() - 1;
    ASSERT_TRUE(Process(fCommands->InsertCmd(end, L"typed")));
    // Changed outside any command: the undo step no longer matches it.
    ASSERT_TRUE(text->Delete(0, 40));
    const StoryState shortened = StateOf(fDb, fStory);
    // Undo and redo still report success although the step has nothing it can apply.
    ASSERT_EQ(fUndo->Undo(fDb), kSuccess);
    EXPECT_TRUE(StateOf(fDb, fStory) == shortened);
    ASSERT_EQ(fUndo->Redo(fDb), kSuccess);
    EXPECT_TRUE(StateOf(fDb, fStory) == shortened);
}
