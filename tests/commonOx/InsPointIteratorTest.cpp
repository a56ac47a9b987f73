// Insertion points in text: the iterator over the insertion-point
// attribute's runs and the renumbering of ids over stories and documents.

#include "ArdoInsPointIterator.h"
#include "ArdoInsPoints.h"
#include "FakeTagUtils.h"
#include "OxTestDocument.h"

#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

namespace {

// Builds a new iterator on each call, so the result shows the story as it is now, whatever
// position an iterator held by the test has reached.
std::vector<std::pair<int32_t, int32_t>> Points(const UIDRef& story)
{
    std::vector<std::pair<int32_t, int32_t>> points;  // (position, id)
    ArdoInsPointIterator it(story);
    while (it.Next())
        points.push_back({it.GetCurrentPosition(), it.GetCurrentId()});
    return points;
}

// Counting from 0, the U+FEFF characters sit at 2, 5 and 6. The last two are neighbours with
// different ids and must come out as two points, not one run.
TEST(InsPoints, TheIteratorFindsEachPointWithItsId)
{
    OxTestDocument doc;
    const UIDRef story = TwGetStoryRef(doc.AddTextFrame(L"ab\uFEFFcd\uFEFF\uFEFFe"));
    FakePutInsPoint(story, 2, 11);
    FakePutInsPoint(story, 5, 12);
    FakePutInsPoint(story, 6, 13);
    EXPECT_EQ(Points(story), (std::vector<std::pair<int32_t, int32_t>>{{2, 11}, {5, 12}, {6, 13}}));

    ArdoInsPointIterator it(story);
    it.SetCurrentId(5);  // no current point yet: nothing changes
    EXPECT_EQ(Points(story), (std::vector<std::pair<int32_t, int32_t>>{{2, 11}, {5, 12}, {6, 13}}));
    // The first Next stops at position 2, so setting the id turns 11 into 21 there and leaves 12
    // and 13 alone.
    ASSERT_TRUE(it.Next());
    it.SetCurrentId(21);
    EXPECT_EQ(Points(story), (std::vector<std::pair<int32_t, int32_t>>{{2, 21}, {5, 12}, {6, 13}}));
}

TEST(InsPoints, RenumberingFollowsTheMapOncePerStory)
{
    OxTestDocument doc;
    const UIDRef first = doc.AddTextFrame(L"x\uFEFFy\uFEFFz");
    const UIDRef story = TwGetStoryRef(first);
    FakePutInsPoint(story, 1, 1);
    FakePutInsPoint(story, 3, 2);
    const UIDRef other = doc.AddTextFrame(L"\uFEFF", PMRect(0, 400, 100, 500));
    FakePutInsPoint(TwGetStoryRef(other), 0, 3);

    // This call gets the frame's reference, while Points gets the story's.
    ArdoRenumberStoryInsPoints(first, {});  // an empty map changes nothing
    EXPECT_EQ(Points(story), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 2}}));

    // New ids that are also old ids: each point is renumbered once.
    ArdoRenumberDocumentInsPoints(doc.document, {{1, 2}, {2, 3}, {3, 4}});
    // Applying the map repeatedly would carry id 1 through 2 and 3 to 4. One pass gives 2 and 3
    // here, and 4 for the point in the other story.
    EXPECT_EQ(Points(story), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 3}}));
    EXPECT_EQ(Points(TwGetStoryRef(other)), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}}));
}

// The prefix must be complete and in exact case. What follows loses its last character before the
// number is read: "42x" gives 42, "42" gives 4, "4" leaves nothing and gives 0, and "abc!" has no
// digits and gives 0. Since 0 also stands for no number, isMarker is what tells a marker apart.
TEST(InsPoints, MarkersOfOlderDocumentsAreParsed)
{
    const struct {
        std::wstring text;
        int32_t isMarker;
        int32_t id;
    } cases[] = {
        {L"<@TwLEI@>", 1, 0},
        {L"<@TwLEI@>42x", 1, 42},
        {L"<@TwLEI@>42", 1, 4},  // the last character is always dropped
        {L"<@TwLEI@>4", 1, 0},
        {L"<@TwLEI@>abc!", 1, 0},
        {L"<@twlei@>42x", 0, 0},
        {L"@TwLEI@>42x", 0, 0},
        {L"<@TwLEI", 0, 0},
        {L"", 0, 0},
    };
    for (const auto& item : cases) {
        ArdoInsPointMarker marker;
        // Preset so that the 0 expected for texts that are no marker holds even if the parser
        // leaves the id untouched.
        marker.id = 0;
        ArdoParseInsPointMarker(item.text, marker);
        EXPECT_EQ(marker.isMarker, item.isMarker) << std::string(item.text.begin(), item.text.end());
        EXPECT_EQ(marker.id, item.id) << std::string(item.text.begin(), item.text.end());
        EXPECT_TRUE(marker.text.empty());
    }
}

}  // namespace
