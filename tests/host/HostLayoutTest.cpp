// The stand-in host's layout, text, tables, clipboard, selection and PDF
// export, through the host's own API.

#include "HostLayoutFixture.h"

#include "CPMUnknown.h"
#include "HostDump.h"
#include "HostImages.h"
#include "HostLayoutInternal.h"
#include "HostItemRenderer.h"
#include "HostTextSetting.h"
#include "IDrawingData.h"
#include "HostStructure.h"
#include "HostTestValue.h"
#include "IBlackBoxData.h"
#include "IClipboard.h"
#include "ICommandData.h"
#include "ILayoutUtils.h"
#include "IPDFExport.h"
#include "IPMStream.h"
#include "IPageCommands.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "TestSupport.h"

#include <mupdf/fitz.h>

using ardotest::TempDir;

namespace {

// A plug-in's own text attribute: one int32, compared exactly.
constexpr ClassID kTestTagAttr{0x7E1100};
// The attribute's value is reached through this interface ID: the resources below list it for the
// attribute's class, and the tests create the attribute by it.
constexpr PMIID IID_ITESTTAGVALUE{0x7E1001};

// The interface of the test attribute's value. It stands in for what a plug-in would bring along,
// so the host's attribute code meets a type it does not know beforehand.
class ITestTagValue : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITESTTAGVALUE;
    virtual int32_t Get() const = 0;
    virtual void Set(int32_t value) = 0;
};

// Get and Set come from the persistent base; the class adds nothing but its constructors.
class TestTagValue final : public PersistentInt32<ITestTagValue> {
public:
    using PersistentInt32::PersistentInt32;
};

// The implementation number here has to be the one TagResources names for the attribute's class,
// or the class would refer to an implementation that is not registered.
ImplementationRecord gTagRecord = MakeImplementationRecord<TestTagValue, ImplKind::kPersistent>(0x7E1200, "TestTagValue");

// Describes the small plug-in of these tests: one class without a parent class, whose value
// interface is served by the implementation recorded above.
const PluginResources& TagResources()
{
    // Static, because the test hands the address to the session's registration and the object has
    // to outlive this call.
    static const PluginResources resources{
        PluginID(0x7E1000),
        "TestAttributes",
        {{kTestTagAttr, kInvalidClass, {{IID_ITESTTAGVALUE, ImplementationID(0x7E1200)}}, "kTestTagAttr"}},
        {}};
    return resources;
}

// Makes a test attribute holding the value. The class must have been registered with the session
// first, since the created object is used here without a check.
InterfacePtr<IPMUnknown> Tag(int32_t value)
{
    auto* tag = static_cast<ITestTagValue*>(CreateObject(kTestTagAttr, IID_ITESTTAGVALUE));
    tag->Set(value);
    // The pointer returned takes over the reference the creation gave. A caller that passes the
    // attribute to List calls forget() on it, which hands that reference on.
    return InterfacePtr<IPMUnknown>(tag);
}

// Builds an attribute list from raw pointers and takes over one reference of each. That lets a
// freshly made attribute be written straight into the call; a pointer the caller still wants to
// use needs a reference of its own.
AttributeBossList List(std::initializer_list<IPMUnknown*> attributes)
{
    AttributeBossList list;
    for (IPMUnknown* attribute : attributes) {
        // Holds the reference for this turn of the loop and releases it at the end, so nothing
        // leaks once the list has applied the attribute.
        InterfacePtr<IPMUnknown> held(attribute);
        list.ApplyAttribute(held);
    }
    return list;
}

// The point size in force at a character, whether it was set on the text or comes from a style.
// The answer is -1 when there is no such attribute, which no test expects as a size, so a missing
// value shows up as a plain mismatch.
PMReal PointSize(IAttributeStrand* strand, int32_t index)
{
    InterfacePtr<ITextAttrRealNumber> size(static_cast<ITextAttrRealNumber*>(
        strand->QueryAttributeAt(index, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
    return size ? size->Get() : -1;
}

// Runs a command and answers its result. It takes over one reference to the command: a caller that
// reads the command's data afterwards must add a reference before the call, or its own pointer
// would be left with a released object.
ErrorCode Process(ICommand* command)
{
    InterfacePtr<ICommand> held(command);
    const ErrorCode result = CmdUtils::ProcessCommand(held);
    // Reset after the result is saved, so that a refusal the test expects does not leave its error
    // code behind for the steps that follow.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return result;
}

}  // namespace

TEST_F(HostLayoutTest, NewDocumentsHaveTheirLayerMasterAndPagesWithSidesAndNames)
{
    IDataBase* db = NewDocument();
    InterfacePtr<ILayerList> layers(Root(db), IID_ILAYERLIST);
    ASSERT_EQ(layers->GetCount(), 1);
    EXPECT_EQ(InterfacePtr<IDocumentLayer>(layers->QueryLayer(0))->GetName(), PMString("Layer 1"));
    InterfacePtr<IMasterSpreadList> masters(Root(db), IID_IMASTERSPREADLIST);
    ASSERT_EQ(masters->GetMasterSpreadCount(), 1);
    EXPECT_EQ(masters->FindMasterSpread(PMString("A-Master")), masters->GetNthMasterSpreadUID(0));

    // The two pages added here become the second and third page of the document, the left and the
    // right page of the new spread.
    const UID second = HostLayout::NewSpread(db);
    HostLayout::AddPage(db, second);
    HostLayout::AddPage(db, second);
    Utils<IPageUtils> pages;
    // Facing pages: the first page is a right page alone on its side of the
    // binding; master pages go left, right.
    std::vector<int32_t> sides;
    for (int32_t i = 0; i < 3; ++i)
        sides.push_back(pages->GetPageSide(UIDRef(db, Page(db, i))));
    // The side is 0 for a left page and 2 for a right one: the lone first page is right, then the
    // new spread runs left, right.
    EXPECT_EQ(sides, (std::vector<int32_t>{2, 0, 2}));
    InterfacePtr<ISpread> master(db, masters->GetNthMasterSpreadUID(0), IID_ISPREAD);
    EXPECT_EQ(pages->GetPageSide(UIDRef(db, master->GetNthPageUID(0))), 0);
    EXPECT_TRUE(pages->IsMasterPage(UIDRef(db, master->GetNthPageUID(0))));
    // Spread coordinates have their origin on the binding at half the page height. A 612 x 792
    // page therefore spans 0 to 612 on the right side, -612 to 0 on the left, and -396 to 396 in
    // height.
    EXPECT_EQ(SpreadBounds(db, Page(db, 0)), PMRect(0, -396, 612, 396));
    EXPECT_EQ(SpreadBounds(db, Page(db, 1)), PMRect(-612, -396, 0, 396));
    EXPECT_EQ(SpreadBounds(db, Page(db, 2)), PMRect(0, -396, 612, 396));

    // Sections: from the second page on, lower-case roman numbers with a
    // prefix.
    InterfacePtr<ISectionList> sections(Root(db), IID_ISECTIONLIST);
    // Changes made directly on an interface, without a command, are put between the beginning and
    // the end of a transaction, as in all these tests.
    db->BeginTransaction();
    // The section starts at the second page with number 1, so that page reads "i" and the next
    // "ii"; the first page lies before it and keeps its plain number.
    sections->SetSection({Page(db, 1), 1, ISectionList::kLowerRoman, PMString("A-"), true});
    db->EndTransaction();
    InterfacePtr<IPageList> list(Root(db), IID_IPAGELIST);
    struct Case {
        int32_t page;
        bool prefix, numberOnly, sectionNumbers;
        const char* expected;
    };
    // The third page shows the three forms: "A-ii" with the prefix, "ii" with the number alone,
    // and "3" when section numbers are turned off and the page counts from the start of the
    // document.
    for (const Case& c : {Case{0, true, false, true, "1"}, Case{1, true, false, true, "A-i"},
                          Case{2, true, false, true, "A-ii"}, Case{2, false, true, true, "ii"},
                          Case{2, true, false, false, "3"}}) {
        PMString text;
        list->GetPageString(Page(db, c.page), &text, c.prefix, c.numberOnly, 0, c.sectionNumbers);
        EXPECT_EQ(text, PMString(c.expected)) << c.page;
    }

    InterfacePtr<IPageSetupPrefs> setup(Root(db), IID_IPAGESETUPPREFS);
    db->BeginTransaction();
    setup->SetFacingPages(false);
    db->EndTransaction();
    // Without facing pages a page belongs to neither side, which is the value 1.
    EXPECT_EQ(pages->GetPageSide(UIDRef(db, Page(db, 1))), 1);
}

TEST_F(HostLayoutTest, TextFramesHaveColumnsThreadsAndOverset)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    // Two columns in a width of 412 with 12 between them leave (412 - 12) / 2 = 200 for each, so
    // the second starts at 212.
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 412, 100), 2);
    ASSERT_NE(frame, kInvalidUID);
    Utils<IPageItemTypeUtils> types;
    EXPECT_TRUE(types->IsTextFrame(UIDRef(db, frame)));
    EXPECT_TRUE(types->IsTextFrame(InterfacePtr<IHierarchy>(db, frame, IID_IHIERARCHY).get()));
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
    // The story's frame list counts columns, not frames: one frame of two columns gives two
    // entries.
    ASSERT_EQ(frames->GetFrameCount(), 2);
    EXPECT_EQ(SpreadBounds(db, frames->GetNthFrameUID(0)), PMRect(0, 0, 200, 100));
    EXPECT_EQ(SpreadBounds(db, frames->GetNthFrameUID(1)), PMRect(212, 0, 412, 100));

    // A column holds as many lines of as many characters as fit it; the
    // second takes the rest (the final return with it).
    const int32_t column = CharactersAcross(200, L'x') * LinesDown(100);
    // These bounds make the numbers below meaningful: under 300, the text must run over into the
    // second column; above 150, the remaining 301 - column characters are at most 150 and fit
    // there.
    ASSERT_GT(column, 150);
    ASSERT_LT(column, 300);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    db->BeginTransaction();
    text->Insert(0, std::wstring(300, L'x'));
    db->EndTransaction();
    EXPECT_EQ(frames->GetTextSpan(0), column);
    EXPECT_EQ(frames->GetTextStart(1), column);
    // The text counts 301 characters: the 300 inserted and the story's final return.
    EXPECT_EQ(frames->GetTextSpan(1), 301 - column);
    EXPECT_FALSE(frames->IsOverset());
    db->BeginTransaction();
    text->Insert(0, std::wstring(100, L'y'));
    db->EndTransaction();
    EXPECT_TRUE(frames->IsOverset());

    // A second frame threaded after it takes the rest; its own story goes.
    const UID next = HostLayout::NewTextFrame(db, layer, PMRect(0, 200, 200, 300), 1, L"tail");
    // The second frame's story is noted before threading, since afterwards the frame answers with
    // the joined story.
    const UID nextStory = HostLayout::GetStoryOfFrame(db, next);
    ASSERT_TRUE(HostLayout::ThreadFrames(db, frame, next));
    EXPECT_FALSE(db->IsValidUID(nextStory));
    EXPECT_EQ(HostLayout::GetStoryOfFrame(db, next), story);
    EXPECT_EQ(frames->GetFrameCount(), 3);
    EXPECT_FALSE(frames->IsOverset());
    // The story held 100 + 300 characters before its return at 400. That return stays between the
    // two texts, and the second story's text follows with its own.
    EXPECT_EQ(Text(db, story).substr(400), L"\rtail\r");
    InterfacePtr<IStoryList> stories(Root(db), IID_ISTORYLIST);
    EXPECT_EQ(stories->Count(), 1);

    // Three columns with gaps of 11 are (412 - 22) / 3 = 130 wide, so the third starts at 2 x (130
    // + 11) = 282. With the threaded frame the list now has four entries.
    ASSERT_TRUE(HostLayout::SetColumns(db, frame, 3, 11));
    EXPECT_EQ(frames->GetFrameCount(), 4);
    EXPECT_EQ(SpreadBounds(db, frames->GetNthFrameUID(2)), PMRect(282, 0, 412, 100));
}

TEST_F(HostLayoutTest, AttributeRunsSplitAndMergeAndCustomAttributesTakePart)
{
    std::string error;
    // The test's attribute class has to be known to the session before Tag can create an object of
    // it further down.
    ASSERT_TRUE(fSession->RegisterModule(&TagResources(), &gTagRecord, error)) << error;
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1,
                                               L"Hello world\rSecond");
    InterfacePtr<ITextModel> text(db, HostLayout::GetStoryOfFrame(db, frame), IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    InterfacePtr<IAttributeStrand> paras(text->QueryStrand(kParaAttrStrandBoss));
    EXPECT_EQ(PointSize(chars, 3), 12);  // from [Basic Paragraph]

    db->BeginTransaction();
    // Only the first five characters get the size, so the run ends at 5 and the character at 5
    // still reads the style's 12.
    text->ApplyAttributes(0, 5, List({HostNewRealAttribute(HostTextAttr::kPointSize, 20)}), kCharAttrStrandBoss);
    db->EndTransaction();
    EXPECT_EQ(chars->GetRunLength(0), 5);
    EXPECT_EQ(PointSize(chars, 4), 20);
    EXPECT_EQ(PointSize(chars, 5), 12);
    db->BeginTransaction();
    // The other six characters of "Hello world" get the same size, which leaves nothing to tell
    // the two runs apart: one run of 5 + 6 = 11.
    text->ApplyAttributes(5, 6, List({HostNewRealAttribute(HostTextAttr::kPointSize, 20)}), kCharAttrStrandBoss);
    db->EndTransaction();
    EXPECT_EQ(chars->GetRunLength(0), 11);  // equal neighbours merged

    // Typed text takes the attributes before it; a paragraph attribute
    // covers the whole paragraph.
    db->BeginTransaction();
    // At 11 the new character stands between the "d" with size 20 and the return with 12, so its
    // size tells which neighbour it follows.
    text->Insert(11, L"!");
    // One character inside "Second" is named. With the "!" in place that paragraph starts at 13
    // and has 7 characters with its return, and the run must cover all of them.
    text->ApplyAttributes(14, 1, List({HostNewIntAttribute(HostTextAttr::kAlignment, 2)}), kParaAttrStrandBoss);
    db->EndTransaction();
    EXPECT_EQ(PointSize(chars, 11), 20);
    EXPECT_EQ(paras->GetRunStart(15), 13);
    EXPECT_EQ(paras->GetRunLength(13), 7);
    // The alignment must not reach back over the return into the first paragraph.
    EXPECT_TRUE(paras->GetLocalOverrides(0).IsEmpty());

    // Custom attributes: runs with different values stay apart, and the
    // exact-match search finds only the equal value.
    db->BeginTransaction();
    // Values 7 and 8 lie side by side over 0 to 2 and 2 to 4. Were custom attributes left out of
    // the comparison of runs, the two would merge into one of four characters.
    text->ApplyAttributes(0, 2, List({Tag(7).forget()}), kCharAttrStrandBoss);
    text->ApplyAttributes(2, 2, List({Tag(8).forget()}), kCharAttrStrandBoss);
    db->EndTransaction();
    EXPECT_EQ(chars->GetRunLength(0), 2);
    int32_t length = 0;
    // The search compares the value, not just the class: it passes the run with 7 and finds 8 at
    // position 2, two characters long.
    EXPECT_EQ(chars->FindAttribute(kTestTagAttr, Tag(8), 0, text->TotalLength(), &length), 2);
    EXPECT_EQ(length, 2);
    // A value that occurs nowhere gives -1.
    EXPECT_EQ(chars->FindAttribute(kTestTagAttr, Tag(9), 0, text->TotalLength()), -1);

    // Deleting a return joins the paragraphs with the first one's
    // attributes.
    db->BeginTransaction();
    // "Hello world!" has 12 characters, so 12 is the first paragraph's return. Without it a single
    // paragraph is left, and its run covers the whole text.
    text->Delete(12, 1);
    db->EndTransaction();
    EXPECT_EQ(paras->GetRunLength(0), text->TotalLength());
    EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, frame)), L"Hello world!Second\r");
}

TEST_F(HostLayoutTest, UndoAfterATextEditAndAfterAMoveRestoresThePreviousState)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(10, 10, 200, 100), 1, L"abc");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    InterfacePtr<ITextModelCmds> commands(db, story, IID_ITEXTMODELCMDS);
    // Taken after the frame is built, so the count below covers the two edits alone.
    const int32_t level = fUndo->GetUndoLevel(db);

    // Two commands make two undo steps: the text first, then its size.
    ASSERT_EQ(Process(commands->InsertCmd(1, L"XY")), kSuccess);
    ASSERT_EQ(Process(commands->ApplyCmd(0, 3, List({HostNewRealAttribute(HostTextAttr::kPointSize, 30)}),
                                         kCharAttrStrandBoss)),
              kSuccess);
    EXPECT_EQ(Text(db, story), L"aXYbc\r");
    // Takes back the size alone; the inserted text is still there until the second undo.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // Asked for after the undo, since an undo replaces the objects behind the interfaces.
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    EXPECT_EQ(PointSize(chars, 0), 12);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(Text(db, story), L"abc\r");
    EXPECT_EQ(fUndo->GetUndoLevel(db), level);
    // One redo brings back the earlier of the two steps, the insertion.
    ASSERT_EQ(fUndo->Redo(db), kSuccess);
    EXPECT_EQ(Text(db, story), L"aXYbc\r");

    // A move is one step; undo puts the frame back.
    Utils<IMoveUtils> move;
    // The offset is added to both corners and y grows downwards, so -5 moves the frame up from 10
    // to 5.
    ASSERT_EQ(move->MoveItems(UIDList(UIDRef(db, frame)), PMPoint(5, -5)), kSuccess);
    EXPECT_EQ(SpreadBounds(db, frame), PMRect(15, 5, 205, 95));
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(SpreadBounds(db, frame), PMRect(10, 10, 200, 100));

    // A locked story refuses edits; a locked item refuses moves.
    InterfacePtr<ILockData> storyLock(db, story, IID_ILOCKDATA);
    db->BeginTransaction();
    storyLock->SetInsertLock(true);
    db->EndTransaction();
    EXPECT_NE(Process(commands->DeleteCmd(0, 1)), kSuccess);
    // The refused deletion must not have touched the text before it failed.
    EXPECT_EQ(Text(db, story), L"aXYbc\r");
    Utils<ILockUtils> locks;
    ASSERT_EQ(locks->Lock(UIDList(UIDRef(db, frame))), kSuccess);
    EXPECT_NE(move->MoveItems(UIDList(UIDRef(db, frame)), PMPoint(1, 1)), kSuccess);
    // MoveItems does not run through Process here, so the error code its refusal may leave is
    // cleared by hand.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(SpreadBounds(db, frame), PMRect(10, 10, 200, 100));
}

TEST_F(HostLayoutTest, GroupsAndInlinesFollowTheirParentsAndAnchors)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID first = HostLayout::NewRectangle(db, layer, PMRect(0, 0, 10, 10));
    const UID second = HostLayout::NewGraphicFrame(db, layer, PMRect(20, 20, 40, 30), PMString("/img/a.png"));
    const UID group = HostLayout::NewGroup(db, {first, second});
    ASSERT_NE(group, kInvalidUID);
    // The group's bounds enclose both members: from the rectangle's corner at 0, 0 to the picture
    // frame's far corner at 40, 30.
    EXPECT_EQ(SpreadBounds(db, group), PMRect(0, 0, 40, 30));
    Utils<IPageItemTypeUtils> types;
    EXPECT_TRUE(types->IsGroup(UIDRef(db, group)));
    EXPECT_TRUE(types->UsesOuterGroup(UIDRef(db, second)));
    // Inside a group an item no longer counts as standing on the spread; the group does so in its
    // place.
    EXPECT_TRUE(types->IsSpreadLevelItem(UIDRef(db, group)));
    EXPECT_FALSE(types->IsSpreadLevelItem(UIDRef(db, second)));
    EXPECT_TRUE(types->IsGraphicFrame(UIDRef(db, second)));
    // Moving the group alone shifts a member's place on the spread by the same 100, though the
    // member itself was not named.
    ASSERT_EQ(Utils<IMoveUtils>()->MoveItems(UIDList(UIDRef(db, group)), PMPoint(100, 0)), kSuccess);
    EXPECT_EQ(SpreadBounds(db, second), PMRect(120, 20, 140, 30));

    // An inline frame sits at its column's origin plus its offset and goes
    // with its anchor character.
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(300, 100, 500, 300), 1, L"ab");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    // The inline takes position 1, so the text becomes "a", the anchor character, "b".
    const UID inlineFrame = HostLayout::NewInlineFrame(db, story, 1, PMRect(0, 0, 20, 10), true);
    ASSERT_NE(inlineFrame, kInvalidUID);
    UIDRef holder;
    EXPECT_TRUE(Utils<IInlineUtils>()->IsInline(UIDRef(db, inlineFrame), &holder));
    // The holder is the text frame the user sees, not the story or the column that lies between.
    EXPECT_EQ(holder, UIDRef(db, frame));
    EXPECT_TRUE(types->IsAnchored(UIDRef(db, inlineFrame)));
    EXPECT_TRUE(types->IsSpreadLevelItem(UIDRef(db, inlineFrame)));
    // The column starts at the frame's corner 300, 100, and the inline's own rectangle of 20 x 10
    // is laid from there.
    EXPECT_EQ(SpreadBounds(db, inlineFrame), PMRect(300, 100, 320, 110));
    EXPECT_EQ(Utils<IPageUtils>()->GetOwnerPageUID(InterfacePtr<IHierarchy>(db, inlineFrame, IID_IHIERARCHY)),
              Page(db));
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    // The anchor character owns an object of its own, and the inline frame hangs below it.
    // Deleting the character has to remove both, or one would be left without a way to reach it.
    const UID holderObject = text->GetOwnedItemAt(1);
    EXPECT_EQ(db->GetClass(holderObject), kInlineBoss);
    db->BeginTransaction();
    text->Delete(1, 1);
    db->EndTransaction();
    EXPECT_FALSE(db->IsValidUID(inlineFrame));
    EXPECT_FALSE(db->IsValidUID(holderObject));
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // The undo brings the objects back under the same UIDs, so the ones noted before the deletion
    // still serve.
    EXPECT_TRUE(db->IsValidUID(inlineFrame));
    EXPECT_EQ(InterfacePtr<ITextModel>(db, story, IID_ITEXTMODEL)->GetOwnedItemIndex(holderObject), 1);
}

TEST_F(HostLayoutTest, AnAnchorMovesWithItsItemAsOneUndoableCommand)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 200, 200), 1, L"abcd");
    const UIDRef story(db, HostLayout::GetStoryOfFrame(db, frame));
    const UID inlineFrame = HostLayout::NewInlineFrame(db, story.GetUID(), 1, PMRect(0, 0, 20, 10));
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    const UID holder = text->GetOwnedItemAt(1);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    // Forward: in front of "d"; back: to the start.
    EXPECT_EQ(Process(commands->MoveOwnedItemCmd(1, 4)), kSuccess);
    // The literal is in two parts because "d" is a hexadecimal digit and would otherwise be read
    // as part of the escape before it.
    EXPECT_EQ(text->CopyRange(0, 5), std::wstring(L"abc\xFFFC" L"d"));
    EXPECT_EQ(text->GetOwnedItemIndex(holder), 3);
    // A move towards the start needs no such shift: the target 0 is also the final position.
    EXPECT_EQ(Process(commands->MoveOwnedItemCmd(3, 0)), kSuccess);
    EXPECT_EQ(text->GetOwnedItemIndex(holder), 0);
    EXPECT_TRUE(db->IsValidUID(inlineFrame));
    // Position 2 holds an ordinary character, which owns nothing that could be moved.
    EXPECT_NE(Process(commands->MoveOwnedItemCmd(2, 0)), kSuccess);  // no item there
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // One undo takes back the second move only and leaves the item at 3, where the first had put
    // it. A move made of separate delete and insert steps would stop halfway here.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(InterfacePtr<ITextModel>(story, IID_ITEXTMODEL)->GetOwnedItemIndex(holder), 3);
}

TEST_F(HostLayoutTest, ReadersOfOneStoredValueShareAnObjectAndChangesAreReadAfresh)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1,
                                               L"Hello world");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    InterfacePtr<ITextModelCmds> commands(db, story, IID_ITEXTMODELCMDS);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
    // Asks the strand on each call and hands the object out, so the test can compare identities as
    // well as values.
    auto size = [&](int32_t index) {
        return InterfacePtr<ITextAttrRealNumber>(static_cast<ITextAttrRealNumber*>(
            chars->QueryAttributeAt(index, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
    };
    ASSERT_EQ(Process(commands->ApplyCmd(0, 5, List({HostNewRealAttribute(HostTextAttr::kPointSize, 20)}),
                                         kCharAttrStrandBoss)),
              kSuccess);
    // Held until the end of the text part: it serves as the shared object first and later as the
    // old value that must not change.
    const auto first = size(1);
    ASSERT_TRUE(first);
    // Characters 1 and 3 lie in the same run, and both readers get the very same object, not two
    // equal ones.
    EXPECT_EQ(first.get(), size(3).get());
    EXPECT_EQ(first->Get(), 20);
    EXPECT_EQ(size(7)->Get(), 12);  // the style's value, another object

    // A new value is read as such; an object already handed out keeps the
    // value it stood for, and undo brings the old value back.
    ASSERT_EQ(Process(commands->ApplyCmd(0, 5, List({HostNewRealAttribute(HostTextAttr::kPointSize, 30)}),
                                         kCharAttrStrandBoss)),
              kSuccess);
    EXPECT_EQ(size(1)->Get(), 30);
    // Had the change been written into the shared object, this holder would now read 30 as well.
    EXPECT_EQ(first->Get(), 20);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // The strand is queried again, because the one held from before the undo may stand for the
    // state that was undone.
    InterfacePtr<IAttributeStrand> restored(text->QueryStrand(kCharAttrStrandBoss));
    InterfacePtr<ITextAttrRealNumber> back(static_cast<ITextAttrRealNumber*>(
        restored->QueryAttributeAt(1, HostTextAttr::kPointSize, IID_ITEXTATTRREAL)));
    EXPECT_EQ(back->Get(), 20);

    // Table cells: the cells without an override share the default; a cell
    // given one reads it, the others still the default.
    const UID model = HostLayout::NewTable(db, story, 0, 2, 2);
    InterfacePtr<ITableAttrAccessor> cells(db, model, IID_ITABLEATTRACCESSOR);
    constexpr ClassID kTopInset{46635};
    // Reads the cell attribute used here; a cell without a value of its own answers with the
    // table's default.
    auto inset = [&](GridAddress cell) {
        return InterfacePtr<ITextAttrRealNumber>(
            static_cast<ITextAttrRealNumber*>(cells->QueryCellAttribute(cell, kTopInset, IID_ITEXTATTRREAL)));
    };
    const auto plain = inset({0, 0});
    ASSERT_TRUE(plain);
    // Two different cells without overrides give the same object.
    EXPECT_EQ(plain.get(), inset({1, 1}).get());
    db->BeginTransaction();
    // Only the last cell gets a value of its own; writing it into the shared default would change
    // the other cells as well.
    cells->AddCellOverrides({1, 1}, List({HostNewRealAttribute(kTopInset, 6)}));
    db->EndTransaction();
    EXPECT_EQ(inset({1, 1})->Get(), 6);
    EXPECT_EQ(inset({0, 1})->Get(), plain->Get());
    // The default object handed out earlier still reads 0 after the override.
    EXPECT_EQ(plain->Get(), 0);
}

TEST_F(HostLayoutTest, ValuesFromStylesFollowEveryChangeOfTheStylesAndItsUndo)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1,
                                               L"Head\rBody");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    // Gets the strand anew on each call, so the undos between the checks cannot leave it with a
    // stale object.
    auto size = [&](int32_t index) {
        InterfacePtr<IAttributeStrand> chars(text->QueryStrand(kCharAttrStrandBoss));
        return PointSize(chars, index);
    };
    // Runs one edit in a transaction of its own, so that each call makes one step for the undo
    // that follows it.
    auto change = [&](const std::function<void()>& edit) {
        db->BeginTransaction();
        edit();
        db->EndTransaction();
    };
    InterfacePtr<IStyleNameTable> paragraphStyles(Root(db), IID_IPARASTYLENAMETABLE);
    const UID basic = paragraphStyles->GetDefaultStyleUID();
    ASSERT_NE(basic, kInvalidUID);
    // Character 1 lies in "Head" and 6 in "Body", whose paragraph starts at 5 after the return.
    // The checks use these two to tell the paragraphs apart.
    EXPECT_EQ(size(1), 12);  // the default paragraph style's
    EXPECT_EQ(size(6), 12);

    // The default style's own value changes, and undo takes it back.
    InterfacePtr<ITextAttributes> basicValues(db, basic, IID_ITEXTATTRIBUTES);
    change([&] {
        InterfacePtr<IPMUnknown> value(HostNewRealAttribute(HostTextAttr::kPointSize, 14));
        // Written into the style and not into the text: the text must look the value up again
        // instead of keeping the 12 it answered before.
        basicValues->ApplyAttribute(value.get());
    });
    EXPECT_EQ(size(1), 14);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(size(1), 12);

    // Another style made the default; one based on it, given to the first
    // paragraph, takes what it does not set from the style it is based on,
    // also when that changes.
    const UID large = HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Large"), basic,
                                           List({HostNewRealAttribute(HostTextAttr::kPointSize, 30)}));
    // "Plain" sets nothing itself, so whatever it answers comes from the style below it in the
    // chain.
    const UID plain = HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Plain"), basic, AttributeBossList());
    // (Objects are asked for afresh after an undo, which replaces them.)
    auto makeDefault = [&](UID style) {
        // The manager is queried in each call, since the undo after the first use would leave an
        // earlier one outdated.
        InterfacePtr<IStyleGroupManager> manager(paragraphStyles->GetStyleGroupManagerRef(), IID_ISTYLEGROUPMANAGER);
        change([&] { manager->SetDefaultStyleUID(style); });
    };
    makeDefault(large);
    // The second paragraph was never given a style of its own, so it follows the default from the
    // basic style to "Large".
    EXPECT_EQ(size(6), 30);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(size(6), 12);
    // Covers "Head" and its return, the whole first paragraph; the second stays with the default
    // style.
    change([&] { text->ApplyStyle(0, 5, plain, kParaAttrStrandBoss); });
    EXPECT_EQ(size(1), 12);
    InterfacePtr<IStyleInfo> plainInfo(db, plain, IID_ISTYLEINFO);
    // Changes only what "Plain" is based on. The first paragraph goes to 30 through it, while the
    // second, which does not use the style, keeps 12.
    change([&] { plainInfo->SetBasedOn(large); });
    EXPECT_EQ(size(1), 30);
    EXPECT_EQ(size(6), 12);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(size(1), 12);

    // A style's whole list replaced.
    makeDefault(large);
    EXPECT_EQ(size(6), 30);
    InterfacePtr<ITextAttributes> largeValues(db, large, IID_ITEXTATTRIBUTES);
    // Replaces the list as a whole instead of applying one attribute, a second way of changing a
    // style that must be noticed just the same.
    change([&] { largeValues->SetAttributes(List({HostNewRealAttribute(HostTextAttr::kPointSize, 40)})); });
    EXPECT_EQ(size(6), 40);
    EXPECT_EQ(size(1), 12);  // "Plain" is based on the basic style again
}

TEST_F(HostLayoutTest, TablesMergeCellsAndKeepTheirText)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 400, 400), 1, L"T");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    const UID model = HostLayout::NewTable(db, story, 0, 2, 3);
    ASSERT_NE(model, kInvalidUID);
    InterfacePtr<ITableModel> table(db, model, IID_ITABLEMODEL);
    InterfacePtr<ITableTextContainer> cells(db, model, IID_ITABLETEXTCONTAINER);
    // All cells keep their text in this one model, each in a range of its own. A write to one cell
    // can shift the ranges of others.
    InterfacePtr<ITextModel> cellText(db, table->GetTableTextModelUID(), IID_ITEXTMODEL);
    EXPECT_EQ(table->GetCellAnchors().size(), 6u);
    // Asks for the cell's range at each call for that reason. The text goes in at end - 1, before
    // the return that closes the cell, so the return stays the cell's last character.
    auto write = [&](GridAddress cell, const wchar_t* value) {
        int32_t start = 0, end = 0;
        ASSERT_TRUE(cells->GetCellTextRange(cell, start, end));
        db->BeginTransaction();
        cellText->Insert(end - 1, value);
        db->EndTransaction();
    };
    // Leaves the closing return out of the answer. A cell without a range gives "?", which cannot
    // be mistaken for an empty cell.
    auto read = [&](GridAddress cell) {
        int32_t start = 0, end = 0;
        return cells->GetCellTextRange(cell, start, end) ? cellText->CopyRange(start, end - start - 1) : L"?";
    };
    write({0, 0}, L"a");
    write({0, 1}, L"b");
    write({1, 2}, L"f");
    EXPECT_EQ(read({0, 1}), L"b");

    db->BeginTransaction();
    // The area is first row, first column, then the row and column after the last. Column 4 lies
    // beyond the three columns, so this one is refused.
    EXPECT_FALSE(table->MergeCells({0, 0, 1, 4}));  // outside the table
    EXPECT_TRUE(table->MergeCells({0, 0, 1, 2}));
    // Has to come after the merge above: the area starts at column 1, in the middle of the cell
    // that now covers columns 0 and 1.
    EXPECT_FALSE(table->MergeCells({0, 1, 2, 3}));  // cuts the merged cell
    db->EndTransaction();
    // Merging loses no text: the second cell's follows the first's as a new paragraph.
    EXPECT_EQ(read({0, 0}), L"a\rb");
    EXPECT_EQ(table->GetCellSpan({0, 0}), (GridSpan{1, 2}));
    // The covered place still answers, with the address of the merged cell's corner, and no longer
    // counts as an anchor itself: 6 - 1 = 5.
    EXPECT_EQ(table->GetCellAnchor({0, 1}), (GridAddress{0, 0}));
    EXPECT_EQ(table->GetCellAnchors().size(), 5u);
    EXPECT_EQ(read({1, 2}), L"f");

    db->BeginTransaction();
    // One row 15 high goes in before row 1. The former row 1 becomes row 2 and takes its "f"
    // along.
    EXPECT_TRUE(table->InsertRows(1, 1, 15));
    db->EndTransaction();
    EXPECT_EQ(table->GetTotalRows(), 3);
    EXPECT_EQ(read({1, 0}), L"");
    EXPECT_EQ(read({2, 2}), L"f");
    // The cell lies after two columns of 60 and below rows of 20 and 15, which gives 120 and 35.
    // It is 60 wide and 20 high, so it ends at 180 and 55.
    EXPECT_EQ(table->GetCellBounds({2, 2}), PMRect(120, 35, 180, 55));

    // The table goes with its anchor character.
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    db->BeginTransaction();
    // Position 0 is the character the table was inserted as; without it the table's model must go
    // too.
    text->Delete(0, 1);
    db->EndTransaction();
    EXPECT_FALSE(db->IsValidUID(model));
}

TEST_F(HostLayoutTest, TheTableUtilityInsertsAnUndoableTableThatSavesAndReopens)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 400, 400), 1, L"ab");
    const UIDRef story(db, HostLayout::GetStoryOfFrame(db, frame));
    // Queried at each use, since the undos and redos below replace the object.
    auto text = [&] { return InterfacePtr<ITextModel>(story, IID_ITEXTMODEL); };
    Utils<ITableUtils> tables;
    ASSERT_TRUE(tables);
    // Refused: outside the story, no rows, another cell kind.
    EXPECT_EQ(tables->InsertTable(story, 9, 2, 2, 0, 0, 60, 100, kTextCellContentBoss), kInvalidUID);
    EXPECT_EQ(tables->InsertTable(story, 1, 0, 2, 0, 0, 60, 100, kTextCellContentBoss), kInvalidUID);
    EXPECT_EQ(tables->InsertTable(story, 1, 2, 2, 0, 0, 60, 100, kGraphicCellContentBoss), kInvalidUID);
    // Noted after the three refusals, so the next check counts from a state they may not have
    // added to.
    const int32_t level = fUndo->GetUndoLevel(db);

    // Two body rows, three columns, one header and one footer row: 1 + 2 + 1 = 4 rows in total,
    // each 60 high, with columns 100 wide.
    const UID model = tables->InsertTable(story, 1, 2, 3, 1, 1, 60, 100, kTextCellContentBoss);
    ASSERT_NE(model, kInvalidUID);
    EXPECT_EQ(fUndo->GetUndoLevel(db), level + 1);
    // Takes the database as a parameter, because the same model UID is looked up again in the
    // reopened file at the end.
    auto table = [&](IDataBase* in) { return InterfacePtr<ITableModel>(in, model, IID_ITABLEMODEL); };
    EXPECT_EQ(table(db)->GetTotalRows(), 4);
    EXPECT_EQ(table(db)->GetTotalCols(), 3);
    EXPECT_EQ(table(db)->GetHeaderRowCount(), 1);
    EXPECT_EQ(table(db)->GetFooterRowCount(), 1);
    EXPECT_EQ(table(db)->GetRowHeight(0), 60);
    EXPECT_EQ(table(db)->GetColWidth(2), 100);
    EXPECT_EQ(text()->GetChar(1), kTextChar_Table);
    // The anchor character owns a table frame, and that frame names the model: the way from a
    // place in the text to its table.
    InterfacePtr<ITableFrame> tableFrame(db, text()->GetOwnedItemAt(1), IID_ITABLEFRAME);
    ASSERT_TRUE(tableFrame);
    EXPECT_EQ(tableFrame->GetModelUID(), model);
    tableFrame.reset();

    // Merging is a command of its own.
    EXPECT_EQ(InterfacePtr<ITableCommands>(table(db), IID_ITABLECOMMANDS)->MergeCells({1, 0, 3, 1}), kSuccess);
    EXPECT_EQ(table(db)->GetCellSpan({1, 0}), (GridSpan{2, 1}));
    EXPECT_EQ(fUndo->GetUndoLevel(db), level + 2);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(table(db)->GetCellSpan({1, 0}), (GridSpan{1, 1}));
    ASSERT_EQ(fUndo->Redo(db), kSuccess);
    EXPECT_EQ(table(db)->GetCellSpan({1, 0}), (GridSpan{2, 1}));

    // Two undos: the merge goes first, then the insertion.
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // The last character is the story's own return and is left out, so "ab" shows that the anchor
    // character is gone.
    EXPECT_EQ(text()->CopyRange(0, text()->TotalLength() - 1), L"ab");
    EXPECT_FALSE(db->IsValidUID(model));
    // A single redo brings the table back under its old UID, without the merge, and this is the
    // state saved below.
    ASSERT_EQ(fUndo->Redo(db), kSuccess);
    EXPECT_TRUE(db->IsValidUID(model));
    EXPECT_EQ(text()->GetChar(1), kTextChar_Table);

    const std::string path = dir / "table.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);
    IDataBase* reopened = fFiles->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(table(reopened));
    EXPECT_EQ(table(reopened)->GetTotalRows(), 4);
    // The header and footer counts are stored besides the number of rows; otherwise the reopened
    // table would have four body rows.
    EXPECT_EQ(table(reopened)->GetHeaderRowCount(), 1);
    EXPECT_EQ(table(reopened)->GetFooterRowCount(), 1);
}

TEST_F(HostLayoutTest, DocumentsSaveAndReopenWithTheirLayoutTextAndTables)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    // A second layer, so that the saved file has to keep which layer each item lies on.
    const UID layerB = HostLayout::NewLayer(db, PMString("B"));
    ASSERT_NE(layerB, kInvalidUID);
    const UID spread = Spread(db);
    HostLayout::AddPage(db, spread);
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, spread, "Layer 1"), PMRect(10, 10, 300, 200), 2,
                                               L"Title\rBody text");
    const UID story = HostLayout::GetStoryOfFrame(db, frame);
    // The inline at 3 turns "Title" into six characters and moves the second paragraph to 7.
    HostLayout::NewInlineFrame(db, story, 3, PMRect(0, 0, 5, 5));
    // Position 8 is therefore after the "B" of the body text, in the second paragraph.
    HostLayout::NewTable(db, story, 8, 2, 2);
    HostLayout::NewGuide(db, LayerOn(db, spread, "B", true), false, 100);
    // Left of the binding and locked afterwards, so an item outside the first page and a lock are
    // part of the document that is saved.
    const UID rect = HostLayout::NewRectangle(db, LayerOn(db, spread, "B"), PMRect(-100, 0, -50, 50));
    Utils<ILockUtils>()->Lock(UIDList(UIDRef(db, rect)));
    const UID group = HostLayout::NewStyleGroup(db, 1, kInvalidUID, PMString("Heads"));
    const UID style = HostLayout::NewStyle(db, 1, group, PMString("Title"), kInvalidUID,
                                           List({HostNewRealAttribute(HostTextAttr::kPointSize, 24)}));
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    db->BeginTransaction();
    // Names one character, but a paragraph style covers its whole paragraph, up to the return at
    // 6.
    text->ApplyStyle(0, 1, style, kParaAttrStrandBoss);
    db->EndTransaction();

    const std::string path = dir / "fixture.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    // Taken after the save, when the document already goes by its file, so it can be compared with
    // the reopened one. The checks that follow make sure the description is not empty of what
    // matters.
    const std::string before = HostDescribeStructure(db);
    EXPECT_NE(before.find("text frame"), std::string::npos) << before;
    EXPECT_NE(before.find("table 2 x 2"), std::string::npos) << before;
    EXPECT_NE(before.find("guide"), std::string::npos) << before;
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);

    IDataBase* reopened = fFiles->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(HostDescribeStructure(reopened), before);
    // The story is found by the UID it had before, which the file keeps.
    InterfacePtr<ITextModel> again(reopened, story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> chars(again->QueryStrand(kCharAttrStrandBoss));
    // Character 2 belongs to the styled paragraph and 8 to the body: the size must come back on
    // the first alone.
    EXPECT_EQ(PointSize(chars, 2), 24);
    EXPECT_EQ(PointSize(chars, 8), 12);
}

// Copies the item to the clipboard; answers its page-item scrap (null when
// the copy failed).
static IDataExchangeHandler* CopyToClipboard(const UIDRef& item)
{
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    // Comes before the handler is asked for, so that the copy starts from a clipboard made ready
    // for it.
    if (clipboard->PrepareForCopy() != kSuccess)
        return nullptr;
    InterfacePtr<IDataExchangeHandler> scrap(clipboard->QueryHandler(kPageItemFlavor));
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyCmdBoss));
    InterfacePtr<ICopyCmdData> data(copy, IID_ICOPYCMDDATA);
    // The copy goes below the scrap's root node, so the command sees the clipboard as just another
    // place to copy to.
    data->Set(copy, UIDList(item), scrapData->GetRootNode(), scrap.get(), true);
    if (CmdUtils::ProcessCommand(copy) != kSuccess)
        return nullptr;
    return scrap.forget();
}

TEST_F(HostLayoutTest, CopyAndPasteBetweenDocumentsIsDeep)
{
    IDataBase* source = NewDocument("Source");
    // The style lies inside a group, so that the paste has to bring the group as well for the full
    // path to be found.
    const UID style = HostLayout::NewStyle(source, 1, HostLayout::NewStyleGroup(source, 1, kInvalidUID, PMString("Heads")),
                                           PMString("Title"), kInvalidUID,
                                           List({HostNewRealAttribute(HostTextAttr::kPointSize, 30)}));
    const UID red = HostLayout::NewColorSwatch(source, PMString("Red"), 1, 0, 0);
    const UID frame =
        HostLayout::NewTextFrame(source, LayerOn(source, Spread(source)), PMRect(10, 10, 210, 110), 1, L"Copied");
    const UID story = HostLayout::GetStoryOfFrame(source, frame);
    InterfacePtr<ITextModel> text(source, story, IID_ITEXTMODEL);
    InterfacePtr<IGraphicAttributes> fill(source, frame, IID_IGRAPHICATTRIBUTES);
    InterfacePtr<IBlackBoxData> blackBox(source, frame, IID_IBLACKBOXDATA);
    source->BeginTransaction();
    text->ApplyStyle(0, 1, style, kParaAttrStrandBoss);
    fill->SetFillSwatch(red);
    // Four bytes under a key of the test's own; the length alone is compared after the paste.
    blackBox->Write(BlackBoxKey(0xC1A01), "item", 4);
    source->EndTransaction();
    // Locked after the edits above.
    Utils<ILockUtils>()->Lock(UIDList(UIDRef(source, frame)));

    InterfacePtr<IDataExchangeHandler> scrap(CopyToClipboard(UIDRef(source, frame)));
    ASSERT_TRUE(scrap);
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    ASSERT_EQ(scrapData->GetItemList().Length(), 1);
    ASSERT_EQ(fFiles->Close(Root(source)), kSuccess);  // the scrap does not need its source

    IDataBase* target = NewDocument("Target");
    const int32_t level = fUndo->GetUndoLevel(target);
    InterfacePtr<ICommand> paste(CmdUtils::CreateCommand(kPasteCmdBoss));
    InterfacePtr<ICopyCmdData> data(paste, IID_ICOPYCMDDATA);
    // The parent for the pasted items is the spread layer of the target's active layer, on its
    // first spread.
    data->Set(paste, scrapData->GetItemList(), UIDRef(target, LayerOn(target, Spread(target))), scrap, true);
    // Added to the original place: 10 + 5 = 15 for the near corner, and 215, 115 for the far one.
    data->SetOffset(PMPoint(5, 5));
    ASSERT_EQ(CmdUtils::ProcessCommand(paste), kSuccess);
    ASSERT_EQ(paste->GetItemList().Length(), 1);
    const UID pasted = paste->GetItemList()[0];
    EXPECT_EQ(paste->GetItemList().GetDataBase(), target);
    EXPECT_EQ(SpreadBounds(target, pasted), PMRect(15, 15, 215, 115));
    // The frame needs a story of its own in the target document, and that story must also be in
    // the document's story list.
    const UID pastedStory = HostLayout::GetStoryOfFrame(target, pasted);
    EXPECT_EQ(Text(target, pastedStory), L"Copied\r");
    InterfacePtr<IStoryList> stories(Root(target), IID_ISTORYLIST);
    EXPECT_GE(stories->IndexOf(pastedStory), 0);
    // The style and the swatch came along by name; lock and data too.
    InterfacePtr<IStyleNameTable> paragraphStyles(Root(target), IID_IPARASTYLENAMETABLE);
    // The full path joins the group's name and the style's name with a separator character.
    const UID targetStyle = paragraphStyles->FindByFullPath(PMString(L"Heads\uE00BTitle"));
    ASSERT_NE(targetStyle, kInvalidUID);
    InterfacePtr<ITextModel> pastedText(target, pastedStory, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> paras(pastedText->QueryStrand(kParaAttrStrandBoss));
    // Being present in the target is not enough; the pasted paragraph must point at the target's
    // style and not at a UID of the source.
    EXPECT_EQ(paras->GetStyleUID(0), targetStyle);
    InterfacePtr<IGraphicAttributes> pastedFill(target, pasted, IID_IGRAPHICATTRIBUTES);
    // The swatch is read through the UID the pasted frame holds, so that UID must be valid in the
    // target document.
    InterfacePtr<ISwatchName> swatch(target, pastedFill->GetFillSwatch(), IID_ISWATCHNAME);
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->GetSwatchName(), PMString("Red"));
    EXPECT_TRUE(InterfacePtr<ILockPosition>(target, pasted, IID_ILOCKPOSITION)->IsLocked());
    EXPECT_EQ(InterfacePtr<IBlackBoxData>(target, pasted, IID_IBLACKBOXDATA)->GetDataLength(BlackBoxKey(0xC1A01)), 4);

    ASSERT_EQ(fUndo->Undo(target), kSuccess);
    EXPECT_FALSE(target->IsValidUID(pasted));
    // The whole paste, style and swatch included, counts as one step.
    EXPECT_EQ(fUndo->GetUndoLevel(target), level);
}

// The duplicate command copies page items within their document, moved by
// its offset, and leaves the clipboard as the user filled it; undo takes the
// copies away, and a parent in another document is refused.
TEST_F(HostLayoutTest, DuplicateCopiesWithinTheDocumentAndLeavesTheClipboard)
{
    IDataBase* db = NewDocument("Dup");
    const UID layer = LayerOn(db, Spread(db));
    const UID kept = HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 50, 50), 1, L"On the clipboard");
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 210, 110), 1, L"Duplicated");
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    InterfacePtr<IDataExchangeHandler> scrap(CopyToClipboard(UIDRef(db, kept)));
    ASSERT_TRUE(scrap);
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    // A copy of the list, so the comparison after the duplication is with what the clipboard held
    // before.
    const UIDList onClipboard = scrapData->GetItemList();
    ASSERT_EQ(onClipboard.Length(), 1);

    const int32_t level = fUndo->GetUndoLevel(db);
    InterfacePtr<ICommand> duplicate(CmdUtils::CreateCommand(kDuplicateCmdBoss));
    InterfacePtr<ICopyCmdData> data(duplicate, IID_ICOPYCMDDATA);
    // No clipboard handler is given, unlike for copy and paste; the parent is the layer the frame
    // already lies on.
    data->Set(duplicate, UIDList(UIDRef(db, frame)), UIDRef(db, layer), nullptr, true);
    data->SetOffset(PMPoint(20, 20));
    ASSERT_EQ(CmdUtils::ProcessCommand(duplicate), kSuccess);
    ASSERT_EQ(duplicate->GetItemList().Length(), 1);
    const UID copy = duplicate->GetItemList()[0];
    EXPECT_NE(copy, frame);
    EXPECT_EQ(SpreadBounds(db, copy), PMRect(30, 30, 230, 130));
    EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, copy)), L"Duplicated\r");
    // A duplicated text frame must have a story of its own, or an edit in the copy would change
    // the original.
    EXPECT_NE(HostLayout::GetStoryOfFrame(db, copy), HostLayout::GetStoryOfFrame(db, frame));
    // The clipboard still holds what the user copied, and only that.
    InterfacePtr<IDataExchangeHandler> active(clipboard->QueryActiveScrapHandler());
    // The same handler is still the active one, and below it still holds the same single item.
    EXPECT_EQ(active.get(), scrap.get());
    EXPECT_EQ(scrapData->GetItemList().Length(), 1);
    EXPECT_EQ(scrapData->GetItemList()[0], onClipboard[0]);

    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_FALSE(db->IsValidUID(copy));
    EXPECT_EQ(fUndo->GetUndoLevel(db), level);

    IDataBase* other = NewDocument("Other");
    InterfacePtr<ICommand> across(CmdUtils::CreateCommand(kDuplicateCmdBoss));
    InterfacePtr<ICopyCmdData> acrossData(across, IID_ICOPYCMDDATA);
    // The frame is in the first document, the parent layer in the other one.
    acrossData->Set(across, UIDList(UIDRef(db, frame)), UIDRef(other, LayerOn(other, Spread(other))), nullptr, true);
    EXPECT_NE(CmdUtils::ProcessCommand(across), kSuccess);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

// The copy-page-items command copies in place, with the item's data, and
// pairs each original with its copy; it runs as one undo step.
TEST_F(HostLayoutTest, CopyPageItemsDuplicatesInPlaceAndListsTheCopies)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const UID frame = HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 210, 110), 1, L"Twice");
    InterfacePtr<IBlackBoxData> blackBox(db, frame, IID_IBLACKBOXDATA);
    db->BeginTransaction();
    blackBox->Write(BlackBoxKey(0xC1A01), "item", 4);
    db->EndTransaction();
    const int32_t level = fUndo->GetUndoLevel(db);

    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyPageItemsCmdBoss));
    // Here the originals are the command's item list and no parent is given, so the copy has to
    // find its parent by itself.
    copy->SetItemList(UIDList(UIDRef(db, frame)));
    InterfacePtr<ICopyCmdData>(copy, IID_ICOPYCMDDATA)->SetOffset(PMPoint(20, 20));
    ASSERT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);
    InterfacePtr<ICopyList> list(copy, IID_ICOPYLIST);
    // The list pairs each original with its copy, which lets a caller match them without relying
    // on the order.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetOriginal(0), UIDRef(db, frame));
    const UID made = list->GetCopy(0).GetUID();
    ASSERT_EQ(copy->GetItemList().Length(), 1);
    // After the run the item list no longer holds the original but the copy.
    EXPECT_EQ(copy->GetItemList()[0], made);
    EXPECT_NE(made, frame);
    // The copy lies next to its original, on the same spread layer.
    EXPECT_EQ(InterfacePtr<IHierarchy>(db, made, IID_IHIERARCHY)->GetParentUID(), layer);
    EXPECT_EQ(SpreadBounds(db, made), PMRect(30, 30, 230, 130));
    EXPECT_EQ(Text(db, HostLayout::GetStoryOfFrame(db, made)), L"Twice\r");
    EXPECT_NE(HostLayout::GetStoryOfFrame(db, made), HostLayout::GetStoryOfFrame(db, frame));
    EXPECT_EQ(InterfacePtr<IBlackBoxData>(db, made, IID_IBLACKBOXDATA)->GetDataLength(BlackBoxKey(0xC1A01)), 4);
    EXPECT_EQ(fUndo->GetUndoLevel(db), level + 1);

    // Nothing to copy, or what is not a page item, fails and changes nothing.
    for (const UIDList& items : {UIDList(db), UIDList(UIDRef(db, HostLayout::GetStoryOfFrame(db, frame)))}) {
        InterfacePtr<ICommand> refused(CmdUtils::CreateCommand(kCopyPageItemsCmdBoss));
        refused->SetItemList(items);
        EXPECT_NE(CmdUtils::ProcessCommand(refused), kSuccess);
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        EXPECT_EQ(InterfacePtr<ICopyList>(refused, IID_ICOPYLIST)->Count(), 0);
    }
    // Neither refusal added a step, so the count is still that of the one successful copy.
    EXPECT_EQ(fUndo->GetUndoLevel(db), level + 1);
}

// The user's PDF export presets, added and deleted by the preset commands
// and changed in place, are there again in the next run; the host's own
// ones are not written.
TEST_F(HostLayoutTest, UserPdfPresetsAreKeptAcrossRuns)
{
    // Goes through the current session each time, because the test replaces the session halfway.
    auto list = [] {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return InterfacePtr<IPDFExportStyleList>(workspace, IID_IPDFEXPORTSTYLELIST);
    };
    // Runs one preset command on the workspace. Name and index are both set, though each command
    // needs only one of them: the name for adding, the index for deleting.
    auto run = [&](ClassID commandClass, const char* name, int32_t index, const std::string& options) {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
        InterfacePtr<IPDFExportStyleCmdData> data(command, IID_IPDFEXPORTSTYLECMDDATA);
        data->Set(UIDRef(::GetDataBase(workspace.get()), ::GetUID(workspace.get())), PMString(name), index);
        // Not every preset command has to carry export settings; the options are set where the
        // interface is there.
        if (InterfacePtr<IPDFExportPrefs> prefs(command, IID_IPDFEXPORTPREFS); prefs)
            prefs->SetJobOptions(options);
        const ErrorCode result = CmdUtils::ProcessCommand(command.get());
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return result;
    };
    // The host's own presets come first, so the first one added gets this index and the second the
    // next.
    const int32_t shipped = list()->GetNumStyles();
    // The description holds a backslash and an "n", not a line break, since these settings are
    // read line by line. "Kept" is a setting whose only use here is to come back unchanged.
    const std::string options =
        "%ArdoHost PDF export settings\nName: x\nDescription: first\\nsecond\nBleedMode: 2\nCropMarks: 1\nKept: yes\n";
    EXPECT_EQ(run(kAddPDFExportStyleCmdBoss, "Daily", -2, options), kSuccess);
    EXPECT_EQ(run(kAddPDFExportStyleCmdBoss, "Weekly", -2, options), kSuccess);
    // Deletes "Weekly", the second added, which leaves "Daily" at the first index after the host's
    // own.
    EXPECT_EQ(run(kDeletePDFExportStyleCmdBoss, "", shipped + 1, ""), kSuccess);
    // Index 0 belongs to one of the host's own presets, so the deletion is refused.
    EXPECT_EQ(run(kDeletePDFExportStyleCmdBoss, "", 0, ""), kFailure) << "the host's own presets stay";
    EXPECT_EQ(run(kAddPDFExportStyleCmdBoss, "", -2, options), kFailure) << "a preset needs a name";
    {
        // In a scope of its own, so this pointer is released before the session it belongs to is
        // torn down.
        InterfacePtr<IPDFExportPrefs> daily(list()->GetNthStyleRef(shipped), IID_IPDFEXPORTPREFS);
        // Changed without a command, and with a line break followed by text that looks like a
        // field, which must not be taken for one when the presets are read back.
        daily->SetDescription(PMString("changed\nversion:3"));
    }

    // Ends the session and starts another in place of the next run of the program; the presets can
    // only come from what the first one stored.
    TearDown();
    SetUp();
    // One more than the host's own: "Weekly" stays deleted, and the host's own presets do not
    // appear twice.
    ASSERT_EQ(list()->GetNumStyles(), shipped + 1);
    InterfacePtr<IPDFExportPrefs> daily(list()->GetNthStyleRef(shipped), IID_IPDFEXPORTPREFS);
    // The name given to the command counts, not the "x" inside the options.
    EXPECT_EQ(daily->GetName(), PMString("Daily"));
    EXPECT_EQ(daily->GetDescription().GetWideString(), L"changed\nversion:3");
    EXPECT_EQ(daily->GetBleedMode(), 2);
    EXPECT_NE(daily->GetJobOptions().find("Kept: yes\n"), std::string::npos);
}

TEST_F(HostLayoutTest, PdfExportWritesOnePagePerPageAtThePageSize)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    InterfacePtr<IPageSetupPrefs> setup(Root(db), IID_IPAGESETUPPREFS);
    db->BeginTransaction();
    // Applies to pages made from now on, which gives the two exported pages different sizes.
    setup->SetPageSize(300, 400);
    db->EndTransaction();
    const UID second = HostLayout::NewSpread(db);
    HostLayout::AddPage(db, second);  // the first page keeps its size
    // The second spread's page is a left one, 300 wide from -300 to 0 and 400 high around the
    // middle, so the frame lies fully on it.
    HostLayout::NewTextFrame(db, LayerOn(db, second), PMRect(-250, -150, -50, 50), 1, L"Visible words");

    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCmdBoss));
    InterfacePtr<ISysFileData> file(command, IID_ISYSFILEDATA);
    InterfacePtr<IOutputPages> pages(command, IID_IOUTPUTPAGES);
    ASSERT_TRUE(file && pages);
    const std::string path = dir / "out.pdf";
    file->Set(path);
    UIDList list(db);
    list.Append(Page(db, 0));
    list.Append(Page(db, 1));
    pages->SetPages(list);
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);

    // The file is read back with MuPDF, so the checks rest on a reader that shares nothing with
    // the host's export.
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_document* pdf = fz_open_document(ctx, path.c_str());
    ASSERT_EQ(fz_count_pages(ctx, pdf), 2);
    std::vector<std::pair<float, float>> sizes;
    std::string words;
    for (int i = 0; i < 2; ++i) {
        fz_page* page = fz_load_page(ctx, pdf, i);
        const fz_rect bounds = fz_bound_page(ctx, page);
        sizes.emplace_back(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
        fz_stext_page* textPage = fz_new_stext_page_from_page(ctx, page, nullptr);
        fz_buffer* buffer = fz_new_buffer_from_stext_page(ctx, textPage);
        // The text is gathered over both pages before the search, so this check does not say on
        // which page the words are.
        words += fz_string_from_buffer(ctx, buffer);
        fz_drop_buffer(ctx, buffer);
        fz_drop_stext_page(ctx, textPage);
        fz_drop_page(ctx, page);
    }
    // The document is released before the context it was opened with, and the context last.
    fz_drop_document(ctx, pdf);
    fz_drop_context(ctx);
    // Sizes in points, in the order in which the pages were given.
    EXPECT_EQ(sizes, (std::vector<std::pair<float, float>>{{612, 792}, {300, 400}}));
    EXPECT_NE(words.find("Visible words"), std::string::npos) << words;

    // A file that cannot be written fails and leaves nothing behind.
    InterfacePtr<ICommand> failing(CmdUtils::CreateCommand(kPDFExportCmdBoss));
    // The folder "missing" does not exist, so the file cannot be created there.
    InterfacePtr<ISysFileData>(failing, IID_ISYSFILEDATA)->Set(dir / "missing/out.pdf");
    InterfacePtr<IOutputPages>(failing, IID_IOUTPUTPAGES)->SetPages(list);
    EXPECT_NE(CmdUtils::ProcessCommand(failing), kSuccess);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // Lists the folder, to show that neither a partial file nor the missing folder was left by the
    // failed export.
    EXPECT_EQ(ardotest::ListFolder(dir.Path()), std::vector<std::string>{"out.pdf"});
}

// What a page holds shows alike on screen and in its PDF: a placed
// picture in its frame, a table at its anchor's line with its cells' text,
// and text set by words inside its frame's inset.
TEST_F(HostLayoutTest, PicturesTablesAndWordsShowOnScreenAndInThePdf)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const PMRect page = SpreadBounds(db, Page(db, 0));
    // A frame of 100 x 70, whose middle is 50 to the right of and 35 below its corner; both colour
    // checks look there.
    const PMRect pictureBounds(page.Left() + 50, page.Top() + 50, page.Left() + 150, page.Top() + 120);
    const UID frame = HostLayout::NewGraphicFrame(db, layer, pictureBounds);
    HostPixels red;
    red.width = 4;
    red.height = 4;
    // Three bytes a pixel, all 0, then every third one from the first is set, which makes 16
    // pixels of the colour 220, 0, 0.
    red.samples.assign(4 * 4 * 3, 0);
    for (size_t i = 0; i < red.samples.size(); i += 3)
        red.samples[i] = 220;
    db->BeginTransaction();
    // The image item is put together by hand: it gets the frame's bounds, so the picture fills the
    // frame, and becomes its child. The pixels follow once the item exists.
    const UID image = db->NewUID(kImageItemBoss);
    InterfacePtr<IGeometry>(db, image, IID_IGEOMETRY)->SetPathBoundingBox(pictureBounds);
    InterfacePtr<IHierarchy>(db, frame, IID_IHIERARCHY)->AddChild(image);
    db->EndTransaction();
    ASSERT_TRUE(HostSetPlacedPixels(db, image, red));
    // A narrow frame with an inset of 10 points: "three years" must not
    // break inside a word.
    const PMRect textBounds(page.Left() + 50, page.Top() + 150, page.Left() + 50 + 20 + Advance(L"three years ago,") + 1,
                            page.Top() + 400);
    const UID text = HostLayout::NewTextFrame(db, layer, textBounds, 1, L"In three years, three years ago, tides:");
    // The options are kept on the frame's child, not on the frame; the column is one level further
    // down.
    InterfacePtr<ITextFrameOptions> options(db, HostInternal::Children(db, text).front(), IID_ITEXTFRAMEOPTIONS);
    ASSERT_TRUE(options);
    // The whole set of options is read, changed and written back, so those other than the insets
    // keep their values.
    TextFrameOptions inset = options->Get();
    inset.insetLeft = inset.insetTop = inset.insetRight = inset.insetBottom = 10;
    db->BeginTransaction();
    options->Set(inset);
    db->EndTransaction();
    const UID story = HostLayout::GetStoryOfFrame(db, text);
    InterfacePtr<ITextModel> model(db, story, IID_ITEXTMODEL);
    // Put in before the story's final return, after "tides:". Rows are 20 high and columns 80
    // wide.
    const UID table = HostLayout::NewTable(db, story, model->TotalLength() - 1, 2, 2, 20, 80);
    ASSERT_NE(table, kInvalidUID);
    InterfacePtr<ITextModel> cellText(db, InterfacePtr<ITableTextModelRef>(db, table, IID_ITABLETEXTMODELREF)->GetTextModelUID(),
                                      IID_ITEXTMODEL);
    InterfacePtr<ITableTextContainer> cells(db, table, IID_ITABLETEXTCONTAINER);
    // Fills the cells from the last to the first; i / 2 is the row and i % 2 the column, so 3 is
    // the cell at 1, 1 with "12:25" and 0 the first cell with "High".
    for (int i = 3; i >= 0; --i) {
        int32_t start = 0, end = 0;
        ASSERT_TRUE(cells->GetCellTextRange({i / 2, i % 2}, start, end));
        db->BeginTransaction();
        cellText->Insert(start, std::vector<std::wstring>{L"High", L"06:12", L"Low", L"12:25"}[static_cast<size_t>(i)]);
        db->EndTransaction();
    }

    // The column is the first child of the frame's first child, and its set lines are what both
    // the screen and the PDF should show.
    const std::vector<HostSetLine> lines = HostSetColumn(db, HostInternal::Children(db, HostInternal::Children(db, text).front()).front());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].x[0], textBounds.Left() + 10) << "the inset";
    EXPECT_GT(lines[0].baseline, textBounds.Top() + 10);
    std::vector<std::wstring> texts;
    // A table's line is shown as a marker, because copying its range would give the anchor
    // character.
    for (const HostSetLine& line : lines)
        texts.push_back(line.table != kInvalidUID ? L"[table]" : model->CopyRange(line.start, line.count));
    // The space after a break still belongs to the line it ends. The table has a line to itself,
    // and the return after it makes the last one.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"In three years, ", L"three years ago, ", L"tides:", L"[table]", L"\r"}));
    const HostSetLine& tableLine = lines[3];
    // Two rows of 20.
    EXPECT_EQ(tableLine.height, 40);
    // No gap and no overlap between the last line of words and the table.
    EXPECT_EQ(tableLine.top, lines[2].top + lines[2].height);

    // On screen (a view's drawing, one pixel a point): the picture's red,
    // and the table's first cell holds dark text, its outline at its edge.
    std::vector<uint8_t> pixels;
    const auto width = static_cast<int32_t>(page.Width());
    const auto height = static_cast<int32_t>(page.Height());
    // Draws the page's area of the spread at a scale of 1 in both directions, so a distance in
    // points is one in pixels.
    HostRenderItem(UIDRef(db, Spread(db)), page, 1, 1, width, height, pixels, true);
    const auto at = [&](PMReal x, PMReal y) {
        // Row times width plus column, times the three bytes of a pixel. The point is in spread
        // coordinates, so the page's corner is taken off first.
        const size_t i = (static_cast<size_t>(y - page.Top()) * static_cast<size_t>(width) + static_cast<size_t>(x - page.Left())) * 3;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    EXPECT_EQ(at(pictureBounds.Left() + 50, pictureBounds.Top() + 35), (std::array<int, 3>{220, 0, 0}));
    const PMReal tableLeft = tableLine.x[0];
    int dark = 0;
    // Looks at 16 rows and 37 columns inside the first cell, which is 20 high and 80 wide, and
    // keeps clear of its edges so that the outline is not counted as text.
    for (PMReal y = tableLine.top + 2; y < tableLine.top + 18; ++y)
        for (PMReal x = tableLeft + 3; x < tableLeft + 40; ++x)
            dark += at(x, y)[0] < 128 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the first cell's text";
    // The middle of the cell's top edge. The limit is well below white, so a thin or softened line
    // passes too.
    EXPECT_LT(at(tableLeft + 40, tableLine.top)[0], 200) << "the cell's outline";

    // In the PDF: the picture's red in its frame, and the words, whole, with
    // the table's.
    const std::string path = dir / "page.pdf";
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCmdBoss));
    InterfacePtr<ISysFileData>(command, IID_ISYSFILEDATA)->Set(path);
    InterfacePtr<IOutputPages>(command, IID_IOUTPUTPAGES)->SetPages(UIDList(UIDRef(db, Page(db, 0))));
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_document* pdf = fz_open_document(ctx, path.c_str());
    fz_page* pdfPage = fz_load_page(ctx, pdf, 0);
    fz_stext_page* textPage = fz_new_stext_page_from_page(ctx, pdfPage, nullptr);
    fz_buffer* buffer = fz_new_buffer_from_stext_page(ctx, textPage);
    // Copied into a string here, since the buffer is released before the checks.
    const std::string words = fz_string_from_buffer(ctx, buffer);
    // Without scaling the page is drawn at one pixel a point, and without an alpha channel a pixel
    // has three bytes, as on screen.
    fz_pixmap* picture = fz_new_pixmap_from_page(ctx, pdfPage, fz_identity, fz_device_rgb(ctx), 0);
    // The middle of the picture again: 50 + 35 = 85 rows down and 50 + 50 = 100 pixels across. The
    // stride is used for the rows, since a row may be longer than its pixels.
    const unsigned char* sample =
        fz_pixmap_samples(ctx, picture) +
        static_cast<size_t>(pictureBounds.Top() - page.Top() + 35) * static_cast<size_t>(fz_pixmap_stride(ctx, picture)) +
        static_cast<size_t>(pictureBounds.Left() - page.Left() + 50) * 3;
    // The values are copied out while the pixmap still exists.
    const std::array<int, 3> pdfRed{sample[0], sample[1], sample[2]};
    fz_drop_pixmap(ctx, picture);
    fz_drop_buffer(ctx, buffer);
    fz_drop_stext_page(ctx, textPage);
    fz_drop_page(ctx, pdfPage);
    fz_drop_document(ctx, pdf);
    fz_drop_context(ctx);
    // A small difference is allowed, unlike on screen where the colour must match exactly.
    EXPECT_NEAR(pdfRed[0], 220, 3);
    EXPECT_LT(pdfRed[1] + pdfRed[2], 10);
    // Each line is searched for by itself, because the order of the page's text and its line
    // breaks are not what is checked.
    for (const char* word : {"In three years,", "three years ago,", "tides:", "High", "06:12", "Low", "12:25"})
        EXPECT_NE(words.find(word), std::string::npos) << word << " in:\n" << words;
}

TEST_F(HostLayoutTest, TheSelectionHoldsItemsOrTextOfOpenDocuments)
{
    IDataBase* db = NewDocument();
    const UID frame = HostLayout::NewRectangle(db, LayerOn(db, Spread(db)), PMRect(0, 0, 10, 10));
    ISelectionManager* selection = Utils<ISelectionUtils>()->GetActiveSelection();
    ASSERT_NE(selection, nullptr);
    // The suite for selecting items and the target that reports them are reached from the one
    // active selection.
    InterfacePtr<ILayoutSelectionSuite> suite(selection, IID_ILAYOUTSELECTIONSUITE);
    InterfacePtr<ILayoutTarget> target(suite, IID_ILAYOUTTARGET);
    suite->SelectAll();
    // The rectangle is the only item so far, so selecting everything gives exactly it.
    EXPECT_EQ(target->GetUIDList(), UIDList(UIDRef(db, frame)));
    const UID story = HostLayout::GetStoryOfFrame(db, HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)),
                                                                               PMRect(0, 0, 100, 100), 1, L"abc"));
    // Selecting text has to end the selection of items: the target for text is filled and the one
    // for items becomes empty.
    selection->SelectText(UIDRef(db, story), 1, 2);
    InterfacePtr<ITextTarget> text(selection, IID_ITEXTTARGET);
    EXPECT_EQ(text->GetTextModel(), UIDRef(db, story));
    EXPECT_TRUE(target->GetUIDList().IsEmpty());
    EXPECT_EQ(GetUIDRef(GetActiveContext()->GetContextDocument()), Root(db));
    fFiles->Close(Root(db));
    // Closing the document must clear the selection, which would otherwise point into a database
    // that is gone.
    EXPECT_FALSE(selection->HasTextSelection());
}

TEST(HostShellStructure, OpensTheDocumentsGivenAndPrintsTheirStructure)
{
    TempDir dir;
    const std::string path = dir / "doc.indd";
    {
        // This test makes its own session, as it does not use the fixture. It ends with the block,
        // before the host program is started on the saved file.
        HostSession session;
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        const UIDRef document = files->NewDocument(PMString("Doc"));
        IDataBase* db = document.GetDataBase();
        InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
        HostLayout::NewTextFrame(db, HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID),
                                 PMRect(0, 0, 100, 100), 1, L"shown");
        ASSERT_EQ(files->SaveAs(document, path), kSuccess);
    }
    // The program is given the folder of the test as its home, so what it finds there does not
    // depend on the user who runs the test.
    auto result = ardotest::RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--no-plugins", path, "--structure"},
                                       {{"HOME", dir.Path()}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("document \"doc.indd\": 1 pages, 1 spreads"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("text frame"), std::string::npos) << result.output;
    // The story's final return is printed as an escape, so the text stays on one line of the
    // output.
    EXPECT_NE(result.output.find("text \"shown\\r\""), std::string::npos) << result.output;
    auto help = ardotest::RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--help"});
    EXPECT_NE(help.output.find("--structure"), std::string::npos);
}

namespace {

// The document's pages, spread by spread.
std::vector<std::vector<UID>> SpreadPages(IDataBase* db)
{
    std::vector<std::vector<UID>> result;
    InterfacePtr<ISpreadList> spreads(UIDRef(db, db->GetRootUID()), IID_ISPREADLIST);
    for (int32_t i = 0; i < spreads->Count(); ++i) {
        InterfacePtr<ISpread> spread(db, spreads->GetNth(i), IID_ISPREAD);
        // Added before the pages are read, so a spread without pages would show as an empty entry
        // and not vanish from the result.
        result.emplace_back();
        for (int32_t p = 0; p < spread->GetNumPages(); ++p)
            result.back().push_back(spread->GetNthPageUID(p));
    }
    return result;
}

// The pages in the order of the document's own list, without regard to spreads.
std::vector<UID> PageList(IDataBase* db)
{
    std::vector<UID> pages;
    InterfacePtr<IPageList> list(UIDRef(db, db->GetRootUID()), IID_IPAGELIST);
    for (int32_t i = 0; i < list->Count(); ++i)
        pages.push_back(list->GetNth(i));
    return pages;
}

// Runs the command for new spreads with pages of 300 x 400 and, if asked, hands out the spreads it
// made.
ErrorCode NewSpreads(IDataBase* db, int32_t count, int32_t pagesEach, UIDList* made = nullptr)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kNewSpreadCmdBoss));
    InterfacePtr<INewSpreadCmdData> data(command, IID_INEWSPREADCMDDATA);
    INewSpreadCmdData::Values values;
    values.document = UIDRef(db, db->GetRootUID());
    values.spreadCount = count;
    values.pagesPerSpread = pagesEach;
    values.pageSize = PMPoint(300, 400);
    data->Set(values);
    command->SetItemList(UIDList(values.document));
    // Process releases one reference, and the list of new spreads is read from the command's data
    // afterwards.
    command->AddRef();
    const ErrorCode result = Process(command.get());
    if (made != nullptr)
        *made = data->GetNewSpreads();
    return result;
}

// Moves one page to a spread. Position 0 is the front; a negative position puts the page after
// those already there.
ErrorCode MovePage(IDataBase* db, UID page, UID spread, int32_t position)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kMovePagesToSpreadCmdBoss));
    InterfacePtr<ITargetSpreadData> target(command, IID_ITARGETSPREADDATA);
    InterfacePtr<IIntData> at(command, IID_IPAGEPOSITIONDATA);
    target->Set(UIDRef(db, spread), 1, 1, -1);
    at->Set(position);
    command->SetItemList(UIDList(UIDRef(db, page)));
    // One reference for Process to release, one for the pointer held here.
    command->AddRef();
    return Process(command.get());
}

}  // namespace

TEST_F(HostLayoutTest, PageCommandsAddSpreadsMoveAndRemovePagesUndoablyAndSaved)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID first = Page(db);
    const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(20, -300, 120, -200), 1, L"x");
    // The frame's place before any command, to be found again after the undos.
    const PMRect onPage = SpreadBounds(db, frame);
    // The first page and its frame are already there, so the undos counted from here do not touch
    // them.
    const int32_t level = fUndo->GetUndoLevel(db);

    // Two new spreads of one 300 x 400 page each, at the end.
    UIDList made;
    ASSERT_EQ(NewSpreads(db, 2, 1, &made), kSuccess);
    ASSERT_EQ(made.Length(), 2);
    auto spreads = SpreadPages(db);
    ASSERT_EQ(spreads.size(), 3u);
    // The spreads are reported in document order, so the last one made is the third of the
    // document.
    EXPECT_EQ(made.At(1), Spread(db, 2));
    InterfacePtr<IGeometry> size(db, spreads[1][0], IID_IGEOMETRY);
    EXPECT_EQ(size->GetPathBoundingBox(), PMRect(0, 0, 300, 400));
    // Both spreads and their pages are made in a single step.
    EXPECT_EQ(fUndo->GetUndoLevel(db), level + 1);

    // The first page moves before the second spread's page; its frame goes
    // along at the same place on the page; the emptied spread goes.
    const UID second = spreads[1][0];
    const UID third = spreads[2][0];
    ASSERT_EQ(MovePage(db, first, made.At(0), 0), kSuccess);
    EXPECT_EQ(SpreadPages(db), (std::vector<std::vector<UID>>{{first, second}, {third}}));
    EXPECT_EQ(PageList(db), (std::vector<UID>{first, second, third}));
    InterfacePtr<IHierarchy> frameHierarchy(db, frame, IID_IHIERARCHY);
    // A page's items hang below a layer of the spread, not below the page, so a moved item must
    // end up on a layer of the new spread.
    InterfacePtr<IHierarchy> frameLayer(db, frameHierarchy->GetParentUID(), IID_IHIERARCHY);
    EXPECT_EQ(frameLayer->GetParentUID(), made.At(0));
    InterfacePtr<IGeometry> page(db, first, IID_IGEOMETRY);
    // On its page the frame ran from 396 - 300 = 96 to 396 - 200 = 196 in height. These page
    // coordinates, carried over through the page's matrix in its new place, give the place
    // expected on the spread.
    EXPECT_EQ(SpreadBounds(db, frame), InnerToSpreadMatrix(page).Transform(PMRect(20, 96, 120, 196)));

    // A negative position appends; the document's last page stays.
    ASSERT_EQ(MovePage(db, third, made.At(0), -2), kSuccess);
    EXPECT_EQ(SpreadPages(db).size(), 1u);
    EXPECT_EQ(SpreadPages(db)[0].size(), 3u);
    EXPECT_NE(MovePage(db, first, Page(db, 1), 0), kSuccess);  // not a spread

    // Removing a page takes its items; the last page cannot go.
    InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kSetPageOptionCmdBoss));
    remove->SetItemList(UIDList(UIDRef(db, first)));
    remove->AddRef();
    ASSERT_EQ(Process(remove.get()), kSuccess);
    EXPECT_FALSE(db->IsValidUID(frame));
    EXPECT_EQ(PageList(db).size(), 2u);
    InterfacePtr<ICommand> removeAll(CmdUtils::CreateCommand(kSetPageOptionCmdBoss));
    UIDList both(db);
    // Names both pages that are left. The command must refuse as a whole, not remove one page and
    // then stop.
    for (UID page : PageList(db))
        both.Append(page);
    removeAll->SetItemList(both);
    removeAll->AddRef();
    EXPECT_NE(Process(removeAll.get()), kSuccess);
    EXPECT_EQ(PageList(db).size(), 2u);

    // Saved and reopened as it is; undo goes back step by step.
    const std::string path = dir / "pages.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(db), path), kSuccess);
    const std::string saved = HostDescribeStructure(db);
    // Four steps succeeded: the new spreads, two moves and one removal. The refused move and
    // removal added none.
    for (int step = 0; step < 4; ++step)
        ASSERT_EQ(fUndo->Undo(db), kSuccess) << step;
    EXPECT_EQ(SpreadPages(db), (std::vector<std::vector<UID>>{{first}}));
    // The frame went with the removed page and is back under its old UID, at the place it had at
    // the start.
    EXPECT_EQ(SpreadBounds(db, frame), onPage);
    // Closed without another save, so the file still holds the state from before the undos.
    ASSERT_EQ(fFiles->Close(Root(db)), kSuccess);
    IDataBase* reopened = fFiles->Open(path).GetDataBase();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(HostDescribeStructure(reopened), saved);
}

TEST_F(HostLayoutTest, PagesCopiedIntoAnotherDocumentBringTheirItemsLayersAndData)
{
    // The source: two spreads, the first of two pages; a frame on the
    // second page on layer "Ads", the page carrying its own data.
    IDataBase* source = NewDocument("Source");
    ASSERT_EQ(NewSpreads(source, 1, 1), kSuccess);
    const UID ads = HostLayout::NewLayer(source, PMString("Ads"));
    HostLayout::AddPage(source, Spread(source));
    // The added page is the second of the first spread; the frame and the data go onto it.
    const UID second = SpreadPages(source)[0][1];
    InterfacePtr<IGeometry> secondGeometry(source, second, IID_IGEOMETRY);
    // The page's place on its spread, measured here so that the frame can be put 10 to the right
    // of and 20 below the page's corner.
    const PMRect pageBounds = InnerToSpreadMatrix(secondGeometry).Transform(secondGeometry->GetPathBoundingBox());
    const UID frame = HostLayout::NewTextFrame(
        source, HostLayout::GetSpreadLayer(source, Spread(source), ads),
        PMRect(pageBounds.Left() + 10, pageBounds.Top() + 20, pageBounds.Left() + 110, pageBounds.Top() + 70), 1,
        L"Ad");
    InterfacePtr<IBlackBoxData> pageData(source, second, IID_IBLACKBOXDATA);
    source->BeginTransaction();
    pageData->Write(BlackBoxKey(0xC1A03), "page", 4);
    source->EndTransaction();
    const UID third = SpreadPages(source)[1][0];

    // The target has a layer "Ads" too; the copies come after its spread.
    IDataBase* target = NewDocument("Target");
    // A layer of the same name already exists, so the copied frame must land on it.
    HostLayout::NewLayer(target, PMString("Ads"));
    const size_t before = PageList(target).size();
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyPagesCmdBoss));
    InterfacePtr<IUIDData> into(copy, IID_ITARGETDOCUMENTDATA);
    ASSERT_TRUE(copy && into);
    UIDList pages(source);
    // One page from each source spread. The first page of the first spread is left out and must
    // not come along.
    pages.Append(second);
    pages.Append(third);
    copy->SetItemList(pages);
    // The document to copy into is data of its own; the item list names only what to copy.
    into->Set(Root(target));
    copy->AddRef();
    ASSERT_EQ(Process(copy.get()), kSuccess);

    // One new spread per source spread, each with its page.
    const UIDList& made = copy->GetItemList();
    ASSERT_EQ(made.GetDataBase(), target);
    ASSERT_EQ(made.Length(), 2);
    const auto spreads = SpreadPages(target);
    ASSERT_EQ(spreads.size(), 3u);
    // The new spread has one page although its source had two, because only one of those was
    // named.
    ASSERT_EQ(spreads[1].size(), 1u);
    ASSERT_EQ(spreads[2].size(), 1u);
    EXPECT_EQ(made.At(0), Spread(target, 1));
    EXPECT_EQ(PageList(target).size(), before + 2);
    const UID copied = spreads[1][0];
    InterfacePtr<IBlackBoxData> copiedData(target, copied, IID_IBLACKBOXDATA);
    EXPECT_EQ(copiedData->GetDataLength(BlackBoxKey(0xC1A03)), 4);

    // The frame came along onto the copy of its page, same place, its
    // layer of the same name, its text.
    std::vector<UID> onPage;
    InterfacePtr<ISpread> newSpread(target, made.At(0), IID_ISPREAD);
    // Asks for what lies on the new spread's only page, so a frame placed beside the page would
    // not be found.
    newSpread->GetItemsOnPage(0, onPage, false, false, false);
    ASSERT_EQ(onPage.size(), 1u);
    InterfacePtr<IGeometry> copiedPage(target, copied, IID_IGEOMETRY);
    const PMRect copiedBounds = InnerToSpreadMatrix(copiedPage).Transform(copiedPage->GetPathBoundingBox());
    // The distances from the page's corner must be those of the source, even if the copied page
    // sits elsewhere on its spread.
    EXPECT_EQ(SpreadBounds(target, onPage[0]),
              PMRect(copiedBounds.Left() + 10, copiedBounds.Top() + 20, copiedBounds.Left() + 110,
                     copiedBounds.Top() + 70));
    InterfacePtr<IHierarchy> copiedFrame(target, onPage[0], IID_IHIERARCHY);
    EXPECT_EQ(copiedFrame->GetParentUID(), LayerOn(target, made.At(0), "Ads"));
    EXPECT_EQ(Text(target, HostLayout::GetStoryOfFrame(target, onPage[0])), L"Ad\r");
    // The source keeps its frame: this is a copy, not a move.
    EXPECT_TRUE(source->IsValidUID(frame));

    // No pages, or no document to copy into: refused, nothing changes.
    InterfacePtr<ICommand> empty(CmdUtils::CreateCommand(kCopyPagesCmdBoss));
    // Here the target is set but the list is empty; the next command has the pages but no target.
    InterfacePtr<IUIDData>(empty, IID_ITARGETDOCUMENTDATA)->Set(Root(target));
    empty->SetItemList(UIDList(source));
    empty->AddRef();
    EXPECT_NE(Process(empty.get()), kSuccess);
    InterfacePtr<ICommand> nowhere(CmdUtils::CreateCommand(kCopyPagesCmdBoss));
    nowhere->SetItemList(pages);
    nowhere->AddRef();
    EXPECT_NE(Process(nowhere.get()), kSuccess);
    // Still the target's own spread and the two copied ones.
    EXPECT_EQ(SpreadPages(target).size(), 3u);
}
