// The tag iterator over a story's runs and the retagging of page items,
// with a stand-in for ArdoModel's tag utilities.

#include "CTwDLTagIterator.h"
#include "FakeTagUtils.h"
#include "OxTestDocument.h"

#include "HostLayout.h"
#include "ICommand.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxItemData.h"

#include <gtest/gtest.h>

namespace {

// The range is half open: a tag on 4 characters from 13 has start 13 and end 17. The order is
// type, id, index, whereas FakeApplyTag takes the index first, then type and id.
struct Seen {
    int32_t type, id, index, start, end;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The getters describe the current tag, so they are read only after Next has answered true. A
// range the iterator rejects gives an empty vector.
std::vector<Seen> Walk(const UIDRef& story, int32_t start, int32_t end)
{
    std::vector<Seen> seen;
    CTwDLTagIterator tags(story, start, end);
    while (tags.Next())
        seen.push_back({tags.GetObjectType(), tags.GetObjectId(), tags.GetTagIndex(), tags.GetRunRange().start,
                        tags.GetRunRange().end});
    return seen;
}

// Changes a character attribute on part of the text, which splits the runs there without touching
// the tags. The ASSERT at the end leaves just this helper; the calling test goes on.
void SetPointSize(const UIDRef& story, int32_t start, int32_t length, double size)
{
    InterfacePtr<ITextAttrRealNumber> attr(
        CreateObject2<ITextAttrRealNumber>(HostTextAttr::kPointSize, IID_ITEXTATTRREAL));
    attr->Set(size);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> command(commands->ApplyCmd(start, length, list, kCharAttrStrandBoss));
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
}

class TagIteratorTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        // 27 characters. The offsets in the tests count on this text: "Headline" is 0 to 8 and
        // "body" 13 to 17.
        frame = doc.AddTextFrame(L"Headline and body text here");
        story = TwGetStoryRef(frame);
    }
    OxTestDocument doc;
    UIDRef frame;
    UIDRef story;
};

TEST_F(TagIteratorTest, ReportsEachTagOnceOverItsWholeExtent)
{
    FakeApplyTag(story, 0, 8, L"title", 3, 6, 42);
    // Characters 2 to 5 get another size, so the title is cut into 0-2, 2-5 and 5-8. The iterator
    // has to join these again and report one tag from 0 to 8.
    SetPointSize(story, 2, 3, 20);  // the tag now spans three runs
    FakeApplyTag(story, 13, 4, L"body", 5, 6, 42);
    FakeApplyTag(story, 20, 2, L"ignored", 9, 0, 42);  // object type 0: not a tag

    EXPECT_EQ(Walk(story, 0, 27), (std::vector<Seen>{{6, 42, 3, 0, 8}, {6, 42, 5, 13, 17}}));
    // Started inside a tag, the tag is reported whole.
    EXPECT_EQ(Walk(story, 4, 10), (std::vector<Seen>{{6, 42, 3, 0, 8}}));
    // A range that is not inside the story yields nothing.
    EXPECT_TRUE(Walk(story, 5, 2).empty());
    // An end beyond the text is refused as a whole and not shortened to the story's length;
    // otherwise both tags would appear here.
    EXPECT_TRUE(Walk(story, 0, 1000).empty());
    EXPECT_TRUE(Walk(UIDRef::gNull, 0, 5).empty());
}

TEST_F(TagIteratorTest, RemovesAndRetagsTheCurrentTag)
{
    FakeApplyTag(story, 0, 8, L"title", 3, 6, 42);
    FakeApplyTag(story, 13, 4, L"body", 5, 6, 42);
    {
        CTwDLTagIterator tags(story, 0, 27);
        EXPECT_FALSE(tags.UntagCurrent());  // no current tag yet
        ASSERT_TRUE(tags.Next());
        EXPECT_TRUE(tags.UntagCurrent());
        // Removing the current tag must not upset the walk: the next one found is "body".
        ASSERT_TRUE(tags.Next());
        // Takes object type, object id and tag index in this order. The iterator shows the new id
        // at once, without another Next.
        EXPECT_TRUE(tags.Retag(6, 77, 50));
        EXPECT_EQ(tags.GetObjectId(), 77);
        EXPECT_FALSE(tags.Next());
    }
    // Position 2 lies inside the former title and position 14 inside "body", so these read the
    // attributes in the story itself and not the state of the iterator.
    InterfacePtr<ITwDLDataTagTextAttr> removed(FakeQueryTag(story, 2));
    EXPECT_FALSE(removed);
    InterfacePtr<ITwDLDataTagTextAttr> moved(FakeQueryTag(story, 14));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetObjectId(), 77);
    EXPECT_EQ(moved->GetTagIndex(), 50);
    EXPECT_EQ(moved->GetName().GetWideString(), L"body");
    // The one recorded call carries index 3, that of the removed title. Retag leaves no record of
    // its own in this list.
    ASSERT_EQ(FakeTagCalls().size(), 1u);
    EXPECT_EQ(FakeTagCalls()[0].what, "changed");
    EXPECT_EQ(FakeTagCalls()[0].tagIndex, 3);
}

TEST_F(TagIteratorTest, RetagsFramesAndTheirTextThroughTheMap)
{
    FakeApplyTag(story, 0, 8, L"title", 3, 6, 42);
    FakeApplyTag(story, 13, 4, L"body", 5, 6, 42);
    {
        TwOxItemData data(frame);
        data.SetTagObjectType(6);
        data.SetTagObjectId(42);
        data.SetTagIndex(7);
    }
    // Tag object id set but type 0: not retagged as a frame.
    const UIDRef plain = doc.AddItem();
    {
        TwOxItemData data(plain);
        data.SetTagObjectId(42);
        data.SetTagIndex(7);
    }
    // Maps old tag index to new. The frame itself has 7 and the title in its text has 3, so both
    // kinds of tag are looked up in the same map.
    const std::map<int32_t, int32_t> map{{3, 30}, {7, 70}};
    UIDList items(doc.document.GetDataBase());
    items.Append(frame.GetUID());
    items.Append(plain.GetUID());
    ASSERT_TRUE(DLHasTaggedText(frame));
    EXPECT_FALSE(DLHasTaggedText(plain));
    // 99 is the new object id and 6 the object type. Text tags are reached through the frame, so
    // the story does not have to be in the list.
    DLRetagPageItems(items, 99, 6, &map);

    EXPECT_EQ(TwOxItemData(frame).GetTagIndex(), 70);
    EXPECT_EQ(TwOxItemData(frame).GetTagObjectId(), 99);
    // The item without a type keeps its old object id, although its index 7 does have an entry in
    // the map.
    EXPECT_EQ(TwOxItemData(plain).GetTagObjectId(), 42);
    // Index 5 has no entry in the map and keeps its value.
    EXPECT_EQ(Walk(story, 0, 27), (std::vector<Seen>{{6, 99, 30, 0, 8}, {6, 99, 5, 13, 17}}));
    // Collects the content notices in the order they came. The frame is reported first, then the
    // tags of its story in text order, each with its new index; "body" is reported too, since its
    // object id changed even though its index 5 did not.
    std::vector<std::pair<UID, int32_t>> content;
    for (const FakeTagCall& call : FakeTagCalls()) {
        if (call.what == "content") {
            EXPECT_EQ(call.objectId, 99);
            content.push_back({call.target.GetUID(), call.tagIndex});
        }
    }
    EXPECT_EQ(content, (std::vector<std::pair<UID, int32_t>>{
                           {frame.GetUID(), 70}, {story.GetUID(), 30}, {story.GetUID(), 5}}));
}

}  // namespace
