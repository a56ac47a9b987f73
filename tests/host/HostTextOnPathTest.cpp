// Text on the path of a spline item: its own story in one line along the
// item's top edge, deleted, copied, saved and undone with the item; and
// plain text files made into a story's text by the text-import settings.

#include "HostLayoutFixture.h"

#include "HostStructure.h"
#include "HostTextImport.h"
#include "IClipboard.h"
#include "ICommandData.h"
#include "ILayoutUtils.h"
#include "ITextEdits.h"
#include "TestSupport.h"

using ardotest::TempDir;

namespace {

class HostTextOnPathTest : public HostLayoutTest {
protected:
    // The default bounds reach from 10 to 130 across and from 20 to 220 down; the test of the
    // single line counts on that width of 120 points.
    UID Rectangle(IDataBase* db, const PMRect& bounds = PMRect(10, 20, 130, 220))
    {
        return HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), bounds);
    }
    static UID ContainerOf(IDataBase* db, UID item)
    {
        InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
        return second ? second->GetContainerUID() : kInvalidUID;
    }
    // Goes from the item to its container and from there to the story the container's column
    // shows. Without a column the answer is kInvalidUID, which the paste test relies on to stop
    // early.
    static UID StoryOnPath(IDataBase* db, UID item)
    {
        InterfacePtr<ITextFrameColumn> column(db, ContainerOf(db, item), IID_ITEXTFRAMECOLUMN);
        return column ? column->GetTextModelUID() : kInvalidUID;
    }
    static bool HasContainerText(IDataBase* db, UID item)
    {
        return Utils<IPageItemTypeUtils>()->HasContainerText(UIDRef(db, item));
    }
};

}  // namespace

TEST_F(HostTextOnPathTest, TextOnAPathIsAStoryInOneLineAlongTheTopEdge)
{
    IDataBase* db = NewDocument();
    const UID item = Rectangle(db);
    EXPECT_FALSE(HasContainerText(db, item));
    // Twenty-five characters are more than 120 points can hold, which is asserted below before the
    // overset state is looked at.
    const UID container = HostLayout::NewTextOnPath(db, item, std::wstring(25, L'x'));
    ASSERT_NE(container, kInvalidUID);
    EXPECT_EQ(ContainerOf(db, item), container);
    EXPECT_TRUE(HasContainerText(db, item));
    InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
    EXPECT_EQ(second->GetTextFrameColumnUID(), container);

    const UID story = StoryOnPath(db, item);
    InterfacePtr<IStoryList> stories(Root(db), IID_ISTORYLIST);
    EXPECT_GE(stories->IndexOf(story), 0);
    // The story ends in a paragraph return that was not passed in, so it holds 26 characters for
    // the 25 given.
    EXPECT_EQ(Text(db, story), std::wstring(25, L'x') + L"\r");
    // One line of the item's width (120 points) on its top edge; the rest
    // is overset.
    EXPECT_EQ(SpreadBounds(db, container), PMRect(10, 20, 130, 34.4));
    InterfacePtr<ITextFrameColumn> column(db, container, IID_ITEXTFRAMECOLUMN);
    // The expected count is worked out from the line's width with the fixture's measure instead of
    // being written down as a number. Were all 25 to fit, capacity and span could not show where
    // the line breaks off, so the test stops there.
    const int32_t across = CharactersAcross(120, L'x');
    ASSERT_LT(across, 25);
    EXPECT_EQ(column->GetCapacity(), across);
    EXPECT_EQ(column->TextSpan(), across);
    InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
    EXPECT_TRUE(frames->IsOverset());

    // One text on a path per item, and only on spline items.
    EXPECT_EQ(HostLayout::NewTextOnPath(db, item, L"again"), kInvalidUID);
    EXPECT_EQ(HostLayout::NewTextOnPath(db, Spread(db), L"spread"), kInvalidUID);
    // A text frame may carry text on its path besides its own text.
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 300, 100, 400), 1, L"own");
    ASSERT_NE(HostLayout::NewTextOnPath(db, frame, L"path"), kInvalidUID);
    // Both stories are read back, so that text put on the path cannot have replaced or joined the
    // frame's own.
    EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, frame)), L"own\r");
    EXPECT_EQ(Text(db, StoryOnPath(db, frame)), L"path\r");
}

TEST_F(HostTextOnPathTest, TextOnAPathGoesAndComesBackWithItsItem)
{
    IDataBase* db = NewDocument();
    const UID item = Rectangle(db);
    const UID container = HostLayout::NewTextOnPath(db, item, L"on the path");
    const UID story = StoryOnPath(db, item);
    // Taken after the item and its text are made, so the comparison below covers the deletion
    // alone.
    const int32_t level = fUndo->GetUndoLevel(db);

    InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kDeleteCmdBoss));
    remove->SetItemList(UIDList(UIDRef(db, item)));
    ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
    EXPECT_FALSE(db->IsValidUID(container));
    EXPECT_FALSE(db->IsValidUID(story));
    InterfacePtr<IStoryList> stories(Root(db), IID_ISTORYLIST);
    EXPECT_LT(stories->IndexOf(story), 0);

    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(fUndo->GetUndoLevel(db), level);
    // The container must come back under its old UID, not merely as an equal one with a new
    // number.
    EXPECT_EQ(ContainerOf(db, item), container);
    EXPECT_EQ(Text(db, StoryOnPath(db, item)), L"on the path\r");
    // Undo gives the list a fresh instance.
    EXPECT_GE(InterfacePtr<IStoryList>(Root(db), IID_ISTORYLIST)->IndexOf(story), 0);
}

TEST_F(HostTextOnPathTest, CopiesAndSavedDocumentsKeepTheTextOnAPath)
{
    TempDir dir;
    IDataBase* source = NewDocument("Source");
    const UID item = Rectangle(source);
    HostLayout::NewTextOnPath(source, item, L"copied");

    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    ASSERT_EQ(clipboard->PrepareForCopy(), kSuccess);
    InterfacePtr<IDataExchangeHandler> scrap(clipboard->QueryHandler(kPageItemFlavor));
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyCmdBoss));
    InterfacePtr<ICopyCmdData> copyData(copy, IID_ICOPYCMDDATA);
    // The copy goes under the scrap's root node. The paste below then takes what the scrap lists
    // as its source and a layer of the target as its parent, so the item passes through the scrap
    // between the two documents.
    copyData->Set(copy, UIDList(UIDRef(source, item)), scrapData->GetRootNode(), scrap, true);
    ASSERT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);

    IDataBase* target = NewDocument("Target");
    InterfacePtr<ICommand> paste(CmdUtils::CreateCommand(kPasteCmdBoss));
    InterfacePtr<ICopyCmdData> pasteData(paste, IID_ICOPYCMDDATA);
    pasteData->Set(paste, scrapData->GetItemList(), UIDRef(target, LayerOn(target, Spread(target))), scrap, true);
    ASSERT_EQ(CmdUtils::ProcessCommand(paste), kSuccess);
    ASSERT_EQ(paste->GetItemList().Length(), 1);
    const UID pasted = paste->GetItemList()[0];
    const UID pastedStory = StoryOnPath(target, pasted);
    ASSERT_NE(pastedStory, kInvalidUID);
    EXPECT_EQ(Text(target, pastedStory), L"copied\r");
    InterfacePtr<IStoryList> stories(Root(target), IID_ISTORYLIST);
    EXPECT_GE(stories->IndexOf(pastedStory), 0);
    InterfacePtr<IFrameList> frames(target, pastedStory, IID_IFRAMELIST);
    // The pasted story's one frame has to be the pasted item's own container, not a UID kept from
    // the source document.
    ASSERT_EQ(frames->GetFrameCount(), 1);
    EXPECT_EQ(frames->GetNthFrameUID(0), ContainerOf(target, pasted));
    // The original keeps its own.
    EXPECT_EQ(Text(source, StoryOnPath(source, item)), L"copied\r");

    const std::string path = dir / "path.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(target), path), kSuccess);
    // Described while the document is still open, as the description of the reopened file is
    // compared with this one as a whole. Searching for the story's number first makes sure the
    // text on the path is part of what is compared.
    const std::string structure = HostDescribeStructure(target);
    EXPECT_NE(structure.find("text on path story " + std::to_string(pastedStory.Get())), std::string::npos)
        << structure;
    ASSERT_EQ(fFiles->Close(Root(target)), kSuccess);
    IDataBase* reopened = fFiles->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(HostDescribeStructure(reopened), structure);
    // UIDs survive saving, so the pasted item is found again under the number it had before the
    // close.
    EXPECT_EQ(Text(reopened, StoryOnPath(reopened, pasted)), L"copied\r");
    EXPECT_TRUE(HasContainerText(reopened, pasted));
}

TEST(HostTextImport, LineEndsAndSpacesFollowTheSettings)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool paragraphPerLine;
        bool keepSpaces;
        std::wstring text;
    };
    // Expected texts carry returns between paragraphs and none after the last. In "a   b    c  d"
    // the runs of three and four spaces become tabs, the run of two stays. In "a \n \n  b" the
    // middle line holds a space and so is not empty: the lines join into one long run of spaces,
    // hence one tab. Some byte strings are split in two because a hex escape would otherwise
    // swallow a following letter such as b or c.
    const Case cases[] = {
        {"lines are paragraphs", "first\nsecond", true, true, L"first\rsecond"},
        {"CR LF, CR and LF all end lines", "a\r\nb\rc\nd", true, true, L"a\rb\rc\rd"},
        {"a final line end opens no paragraph", "a\n", true, true, L"a"},
        {"an empty line is an empty paragraph", "a\n\nb\n", true, true, L"a\r\rb"},
        {"lines joined into paragraphs", "one\ntwo\n\nthree\n", false, true, L"one two\rthree"},
        {"several empty lines end one paragraph", "one\r\n\r\n\r\ntwo", false, true, L"one\rtwo"},
        {"leading and trailing empty lines", "\n\nonly\n\n", false, true, L"only"},
        {"three spaces or more become a tab", "a   b    c  d", true, false, L"a\tb\tc  d"},
        {"spaces kept", "a   b", true, true, L"a   b"},
        {"spaces of joined lines run together", "a \n \n  b", false, false, L"a\tb"},
        {"tabs kept, other control characters left out", "a\tb\x01\x7F""c\x0C", true, true, L"a\tbc"},
        {"anchor and byte-order characters left out", "\xEF\xBB\xBFx\xEF\xBF\xBCy", true, true, L"xy"},
        {"bytes that are not UTF-8", "a\xFF" "b", true, true, L"a\uFFFDb"},
        {"an empty file", "", true, true, L""},
        {"only line ends", "\n\n", false, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostImportPlainText(c.bytes, {c.paragraphPerLine, c.keepSpaces}), c.text);
    }
}
