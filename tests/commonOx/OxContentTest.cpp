// What the page-item wrappers do to content and documents: undo back to a
// recorded level, thread queries, clearing a graphic frame, and the exact
// style lookup.

#include "HostLayoutFixture.h"

#include "IStyles.h"
#include "OxDocument.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"
#include "TwOxUndo.h"

namespace {

class OxContentTest : public HostLayoutTest {
protected:
    static UIDRef RefOf(IDataBase* db, UID uid) { return UIDRef(db, uid); }
    // A document with `steps` undo steps, each a new rectangle.
    IDataBase* DocumentWithSteps(int steps)
    {
        IDataBase* db = NewDocument();
        // Every rectangle goes on the same layer that ItemCount reads, so one undone step shows as
        // one child fewer.
        for (int i = 0; i < steps; ++i)
            HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10 + i, 10));
        return db;
    }
    // Counts the layer's direct children only; tests compare the number before and after rather
    // than rely on its absolute value.
    static int32_t ItemCount(IDataBase* db)
    {
        InterfacePtr<IHierarchy> layer(db, LayerOn(db, Spread(db)), IID_IHIERARCHY);
        return layer->GetChildCount();
    }
};

}  // namespace

// The target is a level, not a number of steps. With three steps and an offset of -2, two
// rectangles go and one stays. A target at or above the current level undoes nothing, and a target
// below an empty history is harmless.
TEST_F(OxContentTest, UndoToALevelTakesBackOnlyTheStepsAboveIt)
{
    struct Case {
        const char* name;
        int steps;        // steps in the document
        int levelOffset;  // recorded level relative to the current one
        int undone;       // steps expected to be undone
    };
    const Case cases[] = {
        {"two steps above the level", 3, -2, 2},
        {"one step above the level", 3, -1, 1},
        {"level equal to the current one", 3, 0, 0},
        {"level above the current one", 3, 2, 0},
        {"nothing to undo", 0, 0, 0},
        {"nothing to undo, level below", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDataBase* db = DocumentWithSteps(c.steps);
        const int32_t level = TwGetUndoLevel(Root(db));
        EXPECT_EQ(level, fUndo->GetUndoLevel(db));
        const int32_t items = ItemCount(db);
        TwUndoToLevel(Root(db), level + c.levelOffset);
        EXPECT_EQ(TwGetUndoLevel(Root(db)), level - c.undone);
        // Checked besides the level, so that a level that drops without the rectangles
        // disappearing would fail.
        EXPECT_EQ(ItemCount(db), items - c.undone);
    }
}

// Asking for more steps than remain stops at the bottom of the history: of two steps the first
// call takes one, and the request for five takes the single one left. A document object without a
// reference must accept the call too, and the level of a null reference reads as 0.
TEST_F(OxContentTest, UndoStepsUndoesWhatCanBeUndone)
{
    IDataBase* db = DocumentWithSteps(2);
    const int32_t level = TwGetUndoLevel(Root(db));
    OxDocument document(Root(db));
    document.UndoSteps(1);
    EXPECT_EQ(TwGetUndoLevel(Root(db)), level - 1);
    document.UndoSteps(5);  // only what there is
    EXPECT_FALSE(fUndo->CanUndo(db));
    document.UndoSteps(1);  // nothing left: nothing happens
    EXPECT_EQ(TwGetUndoLevel(Root(db)), 0);
    OxDocument().UndoSteps(1);
    EXPECT_EQ(TwGetUndoLevel(UIDRef::gNull), 0);
}

TEST_F(OxContentTest, ThreadQueriesFollowTheStoryThread)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID single = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 100, 100), 1, L"alone");
    const UID first = HostLayout::NewTextFrame(db, layer, PMRect(0, 200, 100, 300), 1, L"threaded");
    const UID second = HostLayout::NewTextFrame(db, layer, PMRect(0, 400, 100, 500));
    const UID third = HostLayout::NewTextFrame(db, layer, PMRect(0, 600, 100, 700));
    ASSERT_TRUE(HostLayout::ThreadFrames(db, first, second));
    // Links from the first frame again, not from the second, yet the third frame is expected at
    // the end of the thread.
    ASSERT_TRUE(HostLayout::ThreadFrames(db, first, third));
    const UID graphic = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 5, 5));

    std::vector<OxPageItem> thread;
    // Asked from the middle frame, the list must still begin with the first frame of the thread.
    OxPageItem(RefOf(db, second)).GetLinkedPageItems(thread);
    ASSERT_EQ(thread.size(), 3u);
    EXPECT_EQ(thread[0].GetUIDRef().GetUID(), first);
    EXPECT_EQ(thread[2].GetUIDRef().GetUID(), third);

    struct Case {
        UID item;
        bool last;
        bool threaded;
    };
    // A frame outside any thread counts as last without being threaded, and so does a graphic
    // frame. IsLastThreadFrame alone therefore says nothing about whether there is a thread.
    const Case cases[] = {
        {single, true, false}, {first, false, true}, {second, false, true}, {third, true, true},
        {graphic, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.Get());
        EXPECT_EQ(OxPageItem(RefOf(db, c.item)).IsLastThreadFrame(), c.last);
        EXPECT_EQ(OxPageItem(RefOf(db, c.item)).IsThreaded(), c.threaded);
    }
}

// Clearing removes the child but leaves the frame, which still has to count as a graphic frame. An
// empty graphic frame and a text frame must both return false, and the text frame keeps its child.
TEST_F(OxContentTest, ClearingGraphicContentDeletesOnlyThePlacedGraphic)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID placed = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 50, 50), PMString("/a.png"));
    const UID empty = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 50, 50));
    const UID text = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 50, 50), 1, L"text");

    OxPageItem frame(RefOf(db, placed));
    const UIDRef graphic = frame.GetFirstChildRef();
    ASSERT_NE(graphic, UIDRef::gNull);
    EXPECT_TRUE(frame.ClearGraphicContent());
    EXPECT_EQ(frame.GetFirstChildRef(), UIDRef::gNull);
    EXPECT_TRUE(frame.IsGraphicFrame());

    // Taken after the successful clearing, so the comparison below covers only the two refused
    // calls; neither may add an undo step.
    const int32_t level = TwGetUndoLevel(Root(db));
    EXPECT_FALSE(OxPageItem(RefOf(db, empty)).ClearGraphicContent());
    EXPECT_FALSE(OxPageItem(RefOf(db, text)).ClearGraphicContent());
    EXPECT_NE(OxPageItem(RefOf(db, text)).GetFirstChildRef(), UIDRef::gNull);
    EXPECT_EQ(TwGetUndoLevel(Root(db)), level);  // nothing changed
}

// "Headline Big" is created first and also begins with the searched word, so a lookup by prefix
// could return it for "headline". The exact lookup must pass it over and find "HEADLINE" inside
// the group. A name that is too short or too long finds nothing, and a null table gives
// kInvalidUID.
TEST_F(OxContentTest, ExactStyleLookupWantsTheWholeNameInAnyCase)
{
    IDataBase* db = NewDocument();
    AttributeBossList none;
    const UID longer = HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Headline Big"), kInvalidUID, none);
    const UID group = HostLayout::NewStyleGroup(db, 1, kInvalidUID, PMString("Group"));
    const UID nested = HostLayout::NewStyle(db, 1, group, PMString("HEADLINE"), kInvalidUID, none);
    InterfacePtr<IStyleNameTable> styles(Root(db), IID_IPARASTYLENAMETABLE);

    EXPECT_EQ(TwFindStyleByExactName(styles, L"headline"), nested);
    EXPECT_EQ(TwFindStyleByExactName(styles, L"headline big"), longer);
    EXPECT_EQ(TwFindStyleByExactName(styles, L"Head"), kInvalidUID);
    EXPECT_EQ(TwFindStyleByExactName(styles, L"Headline Bigger"), kInvalidUID);
    EXPECT_EQ(TwFindStyleByExactName(nullptr, L"headline"), kInvalidUID);
    // The prefix lookup with a matching list level takes both.
    EXPECT_EQ(TwFindStyleByName(styles, L"Head", 1), longer);
}
