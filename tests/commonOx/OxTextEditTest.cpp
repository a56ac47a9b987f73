// What the page-item wrappers do to frames' text: copying text ranges and
// frame contents, clearing, threading, find and change, and carrying the
// first paragraph's style over placed text.

#include "HostLayoutFixture.h"

#include "IStyles.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "OxDocument.h"
#include "OxPageItem.h"
#include "TwOxTextEdits.h"
#include "TwOxUndo.h"

namespace {

// Text read from a story includes its final return, which is why expected texts end in \r and an
// empty story reads as a lone \r. Indexes handed to the helpers count from the start of the story,
// which for a threaded frame is not the start of that frame.
class OxTextEditTest : public HostLayoutTest {
protected:
    static UIDRef RefOf(IDataBase* db, UID uid) { return UIDRef(db, uid); }
    // The top edge lets a test stack several frames on the one spread without overlap.
    UID TextFrame(IDataBase* db, const std::wstring& text, PMReal top = 0)
    {
        return HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, top, 300, top + 200), 1, text);
    }
    static UIDRef StoryOf(IDataBase* db, UID frame) { return RefOf(db, HostLayout::GetStoryOfFrame(db, frame)); }
    static std::wstring FrameText(IDataBase* db, UID frame)
    {
        return Text(db, HostLayout::GetStoryOfFrame(db, frame));
    }
    // The style carries no attributes, so tests tell such styles apart by UID or name and not by
    // how the text looks.
    static UID ParagraphStyle(IDataBase* db, const char* name)
    {
        return HostLayout::NewStyle(db, 1, kInvalidUID, PMString(name), kInvalidUID, AttributeBossList());
    }
    static UID StyleAt(IDataBase* db, UID frame, int32_t index, ClassID strand = kParaAttrStrandBoss)
    {
        InterfacePtr<ITextModel> text(StoryOf(db, frame), IID_ITEXTMODEL);
        InterfacePtr<IAttributeStrand> runs(text->QueryStrand(strand));
        return runs->GetStyleUID(index);
    }
    static PMString StyleName(IDataBase* db, UID style)
    {
        InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
        return info ? info->GetName() : PMString();
    }
    // The story of an item's text on its path.
    static UID PathStory(IDataBase* db, UID item)
    {
        InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
        InterfacePtr<ITextFrameColumn> column(db, second ? second->GetTextFrameColumnUID() : kInvalidUID,
                                              IID_ITEXTFRAMECOLUMN);
        return column ? column->GetTextModelUID() : kInvalidUID;
    }
    // Changes to the database have to lie in a transaction; this wraps one around the edit, so the
    // callers' lambdas hold only the text calls.
    static void Edit(IDataBase* db, const std::function<void(ITextModel*)>& edit, const UIDRef& story)
    {
        db->BeginTransaction();
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        edit(text);
        db->EndTransaction();
    }
};

}  // namespace

TEST_F(OxTextEditTest, CopyTextRangeRefusesRangesOutsideEitherStory)
{
    IDataBase* db = NewDocument();
    const UIDRef source = StoryOf(db, TextFrame(db, L"abcdef"));  // 7 characters with the final return
    struct Case {
        const char* name;
        int32_t a, b, c, d;
        ErrorCode result;
        const wchar_t* text;  // the destination afterwards, "xyz" before
    };
    // The final returns are out of bounds on both sides. For the source "abcdef" the start plus
    // length may reach 6, so 5 and 1 copy "f" but 6 and 1 are refused; in the destination "xyz"
    // the limit is 3, which still allows inserting at 3. The last case adds up to more than an
    // int32_t holds, so a check that simply sums start and length would see a negative end and let
    // it through.
    const Case cases[] = {
        {"the start of the source at the start", 0, 3, 0, 0, 0, L"abcxyz\r"},
        {"up to the source's last character", 5, 1, 3, 0, 0, L"xyzf\r"},
        {"replacing a range", 1, 2, 0, 2, 0, L"bcz\r"},
        {"reaching the source's final return", 6, 1, 0, 0, 1, L"xyz\r"},
        {"past the source's end", 3, 4, 0, 0, 1, L"xyz\r"},
        {"an empty source range", 0, 0, 0, 0, 1, L"xyz\r"},
        {"a negative source length", 2, -1, 0, 0, 1, L"xyz\r"},
        {"a negative source start", -1, 2, 0, 0, 1, L"xyz\r"},
        {"the destination's final return", 0, 1, 3, 1, 1, L"xyz\r"},
        {"past the destination's end", 0, 1, 4, 0, 1, L"xyz\r"},
        {"a negative destination length", 0, 1, 0, -1, 1, L"xyz\r"},
        {"a length that wraps around", 1, 0x7FFFFFFF, 0, 0, 1, L"xyz\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new destination, while the source can be shared because copying does
        // not change it.
        const UIDRef destination = StoryOf(db, TextFrame(db, L"xyz", 300));
        EXPECT_EQ(TwCopyTextRange(source, c.a, c.b, destination, c.c, c.d), c.result);
        EXPECT_EQ(Text(db, destination.GetUID()), c.text);
        // A refusal is told by the result alone: it leaves no global error behind that could stop
        // later host calls.
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }
    // A null source and a destination that is no story, here the spread, are refused with the same
    // result as a bad range.
    EXPECT_EQ(TwCopyTextRange(UIDRef::gNull, 0, 1, source, 0, 0), 1);
    EXPECT_EQ(TwCopyTextRange(source, 0, 1, RefOf(db, Spread(db)), 0, 0), 1);
}

TEST_F(OxTextEditTest, CopiedTextKeepsItsStylesAndOverridesAcrossDocuments)
{
    IDataBase* db = NewDocument("Source");
    const UID headline = ParagraphStyle(db, "Headline");
    const UID frame = TextFrame(db, L"Title\rbody text");
    const UIDRef story = StoryOf(db, frame);
    AttributeBossList big;
    InterfacePtr<IPMUnknown> size(HostNewRealAttribute(HostTextAttr::kPointSize, 30));
    big.ApplyAttribute(size);
    // "Title" and its return take the indexes 0 to 5, so the style goes to the first paragraph and
    // the size override to "body", which starts at 6. The checks below read index 7 for the
    // override and index 2 for its absence.
    Edit(db, [&](ITextModel* text) {
        text->ApplyStyle(0, 5, headline, kParaAttrStrandBoss);
        text->ApplyAttributes(6, 4, big, kCharAttrStrandBoss);
    }, story);

    IDataBase* other = NewDocument("Target");
    const UID target = HostLayout::NewTextFrame(other, LayerOn(other, Spread(other)), PMRect(0, 0, 300, 200), 1,
                                                L"old");
    OxPageItem copy(RefOf(other, target));
    OxPageItem original(RefOf(db, frame));
    ASSERT_TRUE(copy.CopyTextFrom(original, 0));
    EXPECT_EQ(Text(other, HostLayout::GetStoryOfFrame(other, target)), L"Title\rbody text\r");
    EXPECT_EQ(StyleName(other, StyleAt(other, target, 0)), PMString("Headline"));
    EXPECT_NE(StyleAt(other, target, 0), headline);  // the target's own style of that name
    InterfacePtr<ITextModel> text(StoryOf(other, target), IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    // The cast relies on the interface ID asked for in the same call; both have to be changed
    // together.
    InterfacePtr<ITextAttrRealNumber> copied(static_cast<ITextAttrRealNumber*>(
        chars->QueryAttributeAt(7, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->Get(), 30);
    EXPECT_EQ(chars->GetLocalOverrides(2), AttributeBossList());  // "Title" has none
}

TEST_F(OxTextEditTest, CopyingTextFromNowhereKeepsTheText)
{
    IDataBase* db = NewDocument();
    const UID frame = TextFrame(db, L"keep me");
    OxPageItem item(RefOf(db, frame));
    // No story to copy from: the text stays.
    OxPageItem graphic(RefOf(db, HostLayout::NewGraphicFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 5, 5))));
    // All three copies in this test answer false, but for different reasons and with different
    // effects on the text, so the result alone does not tell whether the text survived.
    EXPECT_FALSE(item.CopyTextFrom(graphic, 0));
    EXPECT_EQ(FrameText(db, frame), L"keep me\r");
    // A locked story refuses the copy and keeps its text.
    const UID source = TextFrame(db, L"new text", 300);
    OxPageItem sourceItem(RefOf(db, source));
    item.SetLockState(true);
    EXPECT_FALSE(item.CopyTextFrom(sourceItem, 0));
    EXPECT_EQ(FrameText(db, frame), L"keep me\r");
    // The refusal can leave the global error code set, which would carry over into the next copy
    // and into later tests.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // An empty source clears the story.
    item.SetLockState(false);
    OxPageItem empty(RefOf(db, TextFrame(db, L"", 600)));
    // False means here that no text was copied, not that nothing happened: the old text is gone.
    EXPECT_FALSE(item.CopyTextFrom(empty, 0));
    EXPECT_EQ(FrameText(db, frame), L"\r");
}

TEST_F(OxTextEditTest, CopyingContentMatchesKindsAndKeepsLocks)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID text = TextFrame(db, L"text");
    const UID graphic = HostLayout::NewGraphicFrame(db, layer, PMRect(0, 300, 50, 350), PMString("/a.png"));
    const UID locked = TextFrame(db, L"locked", 400);
    OxPageItem textItem(RefOf(db, text));
    OxPageItem graphicItem(RefOf(db, graphic));
    OxPageItem lockedItem(RefOf(db, locked));

    // Between kinds nothing changes.
    EXPECT_TRUE(textItem.CopyContentFrom(graphicItem, 0));
    EXPECT_TRUE(graphicItem.CopyContentFrom(textItem, 0));
    EXPECT_EQ(FrameText(db, text), L"text\r");
    // A locked frame takes the text and is locked again.
    lockedItem.SetLockState(true);
    // CopyTextFrom refuses a locked story; this call succeeds on one because it lifts the lock for
    // the copy and sets it again after.
    EXPECT_TRUE(lockedItem.CopyContentFrom(textItem, 0));
    EXPECT_EQ(FrameText(db, locked), L"text\r");
    EXPECT_TRUE(lockedItem.GetLockState());
}

TEST_F(OxTextEditTest, TextOnAPathIsCopiedFromTheOtherItemsPath)
{
    struct Case {
        const char* name;
        const wchar_t* mine;   // this item's text on its path (null: none)
        const wchar_t* other;  // the other item's
        bool result;
        const wchar_t* after;  // this item's text on its path afterwards
    };
    // The result says whether this item's text changed. Deleting counts as a change, so an empty
    // or missing text on the other path gives true as long as there was something to delete. With
    // both texts empty, or with no text on this item's path, there is nothing to do and the result
    // is false.
    const Case cases[] = {
        {"the other's text replaces this one's", L"old", L"new text", true, L"new text\r"},
        {"an empty text on this path takes the other's", L"", L"new", true, L"new\r"},
        {"nothing to copy: this text is deleted", L"old", L"", true, L"\r"},
        {"the other item has no text on its path: this text is deleted", L"old", nullptr, true, L"\r"},
        {"nothing to delete and nothing to copy", L"", L"", false, L"\r"},
        {"this item has no text on its path", nullptr, L"new", false, nullptr},
    };
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    PMReal top = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UID mine = HostLayout::NewRectangle(db, layer, PMRect(0, top, 200, top + 50));
        const UID other = HostLayout::NewRectangle(db, layer, PMRect(300, top, 500, top + 50));
        // The shapes are 50 high, so steps of 60 keep the rows of the cases apart in the one
        // document.
        top += 60;
        // Null and empty are different cases: an empty text still gives the item a story on its
        // path, holding just the return, while null leaves it without one.
        if (c.mine != nullptr) {
            ASSERT_NE(HostLayout::NewTextOnPath(db, mine, c.mine), kInvalidUID);
        }
        if (c.other != nullptr) {
            ASSERT_NE(HostLayout::NewTextOnPath(db, other, c.other), kInvalidUID);
        }
        OxPageItem item(RefOf(db, mine));
        OxPageItem otherItem(RefOf(db, other));
        // An empty text on the path counts as container text too, since the test is for the story
        // and not for its length.
        EXPECT_EQ(item.HasContainerText(), c.mine != nullptr);
        EXPECT_EQ(item.CopyContainerTextFrom(otherItem, 0), c.result);
        if (c.after != nullptr) {
            EXPECT_EQ(Text(db, PathStory(db, mine)), c.after);
        }
        // The other item is only read, so its text must be as it was, also where this item's text
        // was deleted.
        if (c.other != nullptr) {
            EXPECT_EQ(Text(db, PathStory(db, other)), std::wstring(c.other) + L"\r");
        }
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
}

TEST_F(OxTextEditTest, ALockedTextOnAPathKeepsItsText)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID mine = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 200, 50));
    const UID other = HostLayout::NewRectangle(db, layer, PMRect(0, 100, 200, 150));
    HostLayout::NewTextOnPath(db, mine, L"kept");
    HostLayout::NewTextOnPath(db, other, L"refused");
    // The lock is set on the story of the path text itself and not on the item, so it is the story
    // that has to refuse the insertion.
    InterfacePtr<ILockData> lock(db, PathStory(db, mine), IID_ILOCKDATA);
    db->BeginTransaction();
    lock->SetInsertLock(true);
    db->EndTransaction();
    OxPageItem item(RefOf(db, mine));
    OxPageItem otherItem(RefOf(db, other));
    EXPECT_FALSE(item.CopyContainerTextFrom(otherItem, 0));
    EXPECT_EQ(Text(db, PathStory(db, mine)), L"kept\r");
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

TEST_F(OxTextEditTest, ContentCopyTakesTheTextOnThePathAndTheFramesText)
{
    IDataBase* db = NewDocument();
    const UID mine = TextFrame(db, L"frame text");
    const UID other = TextFrame(db, L"other frame", 300);
    HostLayout::NewTextOnPath(db, mine, L"path");
    HostLayout::NewTextOnPath(db, other, L"other path");
    OxPageItem item(RefOf(db, mine));
    OxPageItem otherItem(RefOf(db, other));
    // A text frame with text on its path has two separate stories. One call must replace both,
    // each from its counterpart.
    EXPECT_TRUE(item.CopyContentFrom(otherItem, 0));
    EXPECT_EQ(FrameText(db, mine), L"other frame\r");
    EXPECT_EQ(Text(db, PathStory(db, mine)), L"other path\r");

    // Rectangles with text on their paths: only that text is copied.
    const UID layer = LayerOn(db, Spread(db));
    const UID plain = HostLayout::NewRectangle(db, layer, PMRect(0, 600, 100, 650));
    // The empty text is needed: an item without a story on its path would take nothing. The
    // rectangle has no text of its own inside, so the other frame's text has nowhere to go and is
    // left out.
    HostLayout::NewTextOnPath(db, plain, L"");
    OxPageItem plainItem(RefOf(db, plain));
    EXPECT_TRUE(plainItem.CopyContentFrom(otherItem, 0));
    EXPECT_EQ(Text(db, PathStory(db, plain)), L"other path\r");
}

TEST_F(OxTextEditTest, CopiedTextBringsTheItemsItOwns)
{
    IDataBase* db = NewDocument("Source");
    const UID frame = TextFrame(db, L"ab");
    const UIDRef story = StoryOf(db, frame);
    const UID inlineFrame = HostLayout::NewInlineFrame(db, story.GetUID(), 1, PMRect(0, 0, 40, 30));
    // The table goes in at 0 after the inline was put at 1, so it pushes the inline to 2. The
    // owned items of the copy are expected at exactly these two places.
    const UID model = HostLayout::NewTable(db, story.GetUID(), 0, 1, 2);
    ASSERT_NE(inlineFrame, kInvalidUID);
    ASSERT_NE(model, kInvalidUID);
    InterfacePtr<ITableModel> table(db, model, IID_ITABLEMODEL);
    InterfacePtr<ITableTextContainer> cells(db, model, IID_ITABLETEXTCONTAINER);
    int32_t cellStart = 0, cellEnd = 0;
    ASSERT_TRUE(cells->GetCellTextRange({0, 1}, cellStart, cellEnd));
    // Cell text lives in the table's text model and is addressed by the cell's range there.
    // Inserting at cellEnd - 1 keeps the cell's last character behind the new text.
    Edit(db, [&](ITextModel* text) { text->Insert(cellEnd - 1, L"cell"); }, RefOf(db, table->GetTableTextModelUID()));
    const std::wstring text = Text(db, story.GetUID());  // table, "a", inline, "b"
    ASSERT_EQ(text, std::wstring(1, kTextChar_Table) + L"a" + kTextChar_ObjectReplacementCharacter + L"b\r");

    IDataBase* other = NewDocument("Target");
    const UID target = TextFrame(other, L"old");
    // Taken once the target frame exists, so that a single undo of the copy must lead back to
    // exactly this level.
    const int32_t level = fUndo->GetUndoLevel(other);
    OxPageItem copy(RefOf(other, target));
    OxPageItem original(RefOf(db, frame));
    ASSERT_TRUE(copy.CopyTextFrom(original, 0));
    const UIDRef targetStory = StoryOf(other, target);
    EXPECT_EQ(Text(other, targetStory.GetUID()), text);

    InterfacePtr<ITextModel> copied(targetStory, IID_ITEXTMODEL);
    const OwnedItemDataList owned = copied->GetOwnedItems(0, copied->TotalLength());
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].at, 0);
    EXPECT_EQ(owned[0].classId, kTableFrameBoss);
    EXPECT_EQ(owned[1].at, 2);
    EXPECT_EQ(owned[1].classId, kInlineBoss);
    // An owned item records which story holds it and where. The copy has to point to the target
    // story and its own index there, or the host would still look for it in the source.
    for (const auto& item : owned) {
        InterfacePtr<IOwnedItem> data(other, item.uid, IID_IOWNEDITEM);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetTextModelUID(), targetStory.GetUID());
        EXPECT_EQ(data->GetTextIndex(), item.at);
    }
    // The inline's frame and the table's cells came along.
    InterfacePtr<IInlineData> inlineData(other, owned[1].uid, IID_IINLINEDATA);
    const UID copiedFrame = inlineData->GetItemUID();
    InterfacePtr<IGeometry> geometry(other, copiedFrame, IID_IGEOMETRY);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetPathBoundingBox(), PMRect(0, 0, 40, 30));
    InterfacePtr<ITableFrame> tableFrame(other, owned[0].uid, IID_ITABLEFRAME);
    InterfacePtr<ITableModel> copiedTable(tableFrame->QueryModel());
    ASSERT_TRUE(copiedTable);
    InterfacePtr<ITableTextContainer> copiedCells(copiedTable, IID_ITABLETEXTCONTAINER);
    // The two variables are filled anew, since the copied cell need not have the range of the
    // original.
    ASSERT_TRUE(copiedCells->GetCellTextRange({0, 1}, cellStart, cellEnd));
    EXPECT_EQ(Text(other, copiedTable->GetTableTextModelUID()).substr(size_t(cellStart), 4), L"cell");
    // The source keeps its own.
    EXPECT_TRUE(db->IsValidUID(inlineFrame));
    InterfacePtr<ITextModel> source(story, IID_ITEXTMODEL);
    EXPECT_EQ(source->GetOwnedItems(0, source->TotalLength()).size(), 2u);

    // The copy is one step: undoing it takes the copies away.
    fUndo->Undo(other);
    EXPECT_EQ(fUndo->GetUndoLevel(other), level);
    EXPECT_EQ(FrameText(other, target), L"old\r");
    EXPECT_FALSE(other->IsValidUID(owned[0].uid));
    EXPECT_FALSE(other->IsValidUID(copiedFrame));
}

TEST_F(OxTextEditTest, OwnedItemsCopiedWithinAStoryAndJoinedWithThreads)
{
    IDataBase* db = NewDocument();
    const UID frame = TextFrame(db, L"xy");
    const UIDRef story = StoryOf(db, frame);
    const UID inlineFrame = HostLayout::NewInlineFrame(db, story.GetUID(), 1, PMRect(0, 0, 10, 10));
    // "x", inline, "y" copied behind "y": two inlines, each its own.
    ASSERT_EQ(TwCopyTextRange(story, 0, 3, story, 3, 0), 0);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    const OwnedItemDataList owned = text->GetOwnedItems(0, text->TotalLength());
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].at, 1);
    EXPECT_EQ(owned[1].at, 4);
    EXPECT_NE(owned[0].uid, owned[1].uid);
    EXPECT_EQ(InterfacePtr<IInlineData>(db, owned[0].uid, IID_IINLINEDATA)->GetItemUID(), inlineFrame);

    // Threading joins the other frame's text, its inline with it.
    const UID next = TextFrame(db, L"z", 300);
    HostLayout::NewInlineFrame(db, HostLayout::GetStoryOfFrame(db, next), 0, PMRect(0, 0, 10, 10));
    OxPageItem first(RefOf(db, frame));
    OxPageItem second(RefOf(db, next));
    // The first frame's story is the one that survives, so the inline of "z" must afterwards name
    // it as its text model. Two inlines were there and one joins them, which makes three.
    ASSERT_TRUE(first.ThreadTo(second));
    InterfacePtr<ITextModel> joined(StoryOf(db, frame), IID_ITEXTMODEL);
    const OwnedItemDataList all = joined->GetOwnedItems(0, joined->TotalLength());
    ASSERT_EQ(all.size(), 3u);
    for (const auto& item : all) {
        EXPECT_TRUE(db->IsValidUID(item.uid));
        EXPECT_EQ(InterfacePtr<IOwnedItem>(db, item.uid, IID_IOWNEDITEM)->GetTextModelUID(), story.GetUID());
    }

    // The host's own threading of a frame that still has text keeps its
    // inline and its styles too.
    const UID last = TextFrame(db, L"w", 600);
    const UID style = ParagraphStyle(db, "Last");
    // The style is applied to "w" before the inline is inserted behind it. In the joined story the
    // last three characters are then "w", the inline and the final return, at end - 3, end - 2 and
    // end - 1, which is where the checks look.
    Edit(db, [&](ITextModel* lastText) { lastText->ApplyStyle(0, 1, style, kParaAttrStrandBoss); }, StoryOf(db, last));
    HostLayout::NewInlineFrame(db, HostLayout::GetStoryOfFrame(db, last), 1, PMRect(0, 0, 10, 10));
    ASSERT_TRUE(HostLayout::ThreadFrames(db, frame, last));
    InterfacePtr<ITextModel> threaded(StoryOf(db, frame), IID_ITEXTMODEL);
    const int32_t end = threaded->TotalLength();
    EXPECT_EQ(threaded->GetOwnedItems(0, end).size(), 4u);
    EXPECT_EQ(threaded->GetOwnedItems(end - 2, end).size(), 1u);
    EXPECT_EQ(StyleAt(db, frame, end - 3), style);
}

TEST_F(OxTextEditTest, ClearingThreadingAndRemovingTextContent)
{
    IDataBase* db = NewDocument();
    const UID first = TextFrame(db, L"one");
    const UID second = TextFrame(db, L"two", 300);
    const UID empty = TextFrame(db, L"", 600);
    OxPageItem firstItem(RefOf(db, first));
    OxPageItem secondItem(RefOf(db, second));
    OxPageItem emptyItem(RefOf(db, empty));

    // Threading joins the other's text after a paragraph return.
    ASSERT_TRUE(firstItem.ThreadTo(secondItem));
    EXPECT_EQ(FrameText(db, first), L"one\rtwo\r");
    EXPECT_EQ(StoryOf(db, second), StoryOf(db, first));
    EXPECT_TRUE(secondItem.IsLastThreadFrame());
    // A frame with nothing of its own threads without joining.
    ASSERT_TRUE(secondItem.ThreadTo(emptyItem));
    EXPECT_EQ(FrameText(db, first), L"one\rtwo\r");
    EXPECT_EQ(StoryOf(db, empty), StoryOf(db, first));

    // Removing the text content takes the frame out of the thread.
    EXPECT_TRUE(emptyItem.ClearFrameContent());
    EXPECT_NE(StoryOf(db, empty), StoryOf(db, first));
    EXPECT_EQ(FrameText(db, empty), L"\r");
    EXPECT_EQ(FrameText(db, first), L"one\rtwo\r");
    // The only frame of a story keeps its text.
    EXPECT_FALSE(emptyItem.ClearFrameContent());

    // Clearing works on the whole story, so the text that came from the second frame goes as well.
    EXPECT_TRUE(firstItem.ClearText(0));
    EXPECT_EQ(FrameText(db, first), L"\r");
    // Unlike a frame without a story further down, an already empty story counts as success.
    EXPECT_TRUE(firstItem.ClearText(0));  // nothing to delete
    OxPageItem graphic(RefOf(db, HostLayout::NewGraphicFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 5, 5))));
    EXPECT_FALSE(graphic.ClearText(0));
    EXPECT_FALSE(graphic.ThreadTo(firstItem));
}

TEST_F(OxTextEditTest, ReplaceTagChangesEveryOccurrenceLiterally)
{
    IDataBase* db = NewDocument();
    const UID frame = TextFrame(db, L"<a> and <A>, <a><b>");
    OxPageItem item(RefOf(db, frame));
    // The pairs are applied to the whole story and match case, so "<A>" stays. An empty
    // replacement deletes its target.
    item.ApplyReplaceTag({{L"<a>", L"[x]"}, {L"<b>", L""}});
    EXPECT_EQ(FrameText(db, frame), L"[x] and <A>, [x]\r");
    // A second search finds its own target again.
    EXPECT_EQ(TwFindChangeAll(L"[x]", L"y", StoryOf(db, frame)), kSuccess);
    EXPECT_EQ(FrameText(db, frame), L"y and <A>, y\r");
    // An empty search text is refused with an error, which is then reset so that it does not reach
    // the calls below.
    EXPECT_NE(TwFindChangeAll(L"", L"y", StoryOf(db, frame)), kSuccess);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);

    const UID graphic = HostLayout::NewGraphicFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 5, 5));
    // An item without text must not leave an empty undo step behind, so the level is compared
    // before and after.
    const int32_t level = TwGetUndoLevel(Root(db));
    OxPageItem(RefOf(db, graphic)).ApplyReplaceTag({{L"y", L"z"}});
    EXPECT_EQ(TwGetUndoLevel(Root(db)), level);
}

TEST_F(OxTextEditTest, TheFirstStyleGoesOnlyToRunsWithABaseStyle)
{
    IDataBase* db = NewDocument();
    const UID headline = ParagraphStyle(db, "Headline");
    const UID quote = ParagraphStyle(db, "Quote");
    const UID frame = TextFrame(db, L"one\rtwo\rthree");
    // "two" lies at 4 to 6, and only this middle paragraph gets a style of its own. The others
    // keep the default style, which the start style read below confirms for the first.
    Edit(db, [&](ITextModel* text) { text->ApplyStyle(4, 3, quote, kParaAttrStrandBoss); }, StoryOf(db, frame));
    OxPageItem item(RefOf(db, frame));
    InterfacePtr<IStyleNameTable> styles(Root(db), IID_IPARASTYLENAMETABLE);
    EXPECT_EQ(item.GetStartTextStyle(), styles->GetDefaultStyleUID());
    // The new style replaces the default one at 0 and at 9, inside "three", but passes over the
    // quote at 5. Styles that were chosen for a paragraph therefore survive.
    item.ApplyStartTextStyle(headline);
    EXPECT_EQ(StyleAt(db, frame, 0), headline);
    EXPECT_EQ(StyleAt(db, frame, 5), quote);
    EXPECT_EQ(StyleAt(db, frame, 9), headline);
    EXPECT_EQ(item.GetStartTextStyle(), headline);
    OxPageItem graphic(RefOf(db, HostLayout::NewGraphicFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 5, 5))));
    // Without a story there is no first paragraph to ask, and the answer is no style instead of
    // the default one.
    EXPECT_EQ(graphic.GetStartTextStyle(), kInvalidUID);
}
