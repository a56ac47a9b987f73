// The tag text attribute: its value, which tags count as the same, and its
// stored form inside a story that is saved and opened again.

#include "OxTestDocument.h"

#include "CTwDLDataTagTextAttr.h"
#include "HostMemStream.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TestSupport.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Set runs even with the default values, so a fresh tag is one set to an empty name and zeros. The
// result is null when the object cannot be created, and callers put it into an InterfacePtr. The
// flag is no argument here; tests set it with ReadWithFlag.
ITwDLDataTagTextAttr* NewTag(const wchar_t* name = L"", int32_t index = 0, int32_t type = 0, int32_t id = 0)
{
    auto* tag = CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR);
    if (tag != nullptr)
        tag->Set(PMString(name), index, type, id);
    return tag;
}

// ReadWrite serves both directions and the stream decides which, so the bytes are what a saved
// story would hold. The cast needs a tag made by NewTag or one of the same class.
HostBytes Stored(ITwDLDataTagTextAttr* tag)
{
    HostMemWriteStream out;
    static_cast<CTwDLDataTagTextAttr*>(tag)->ReadWrite(&out, kTwDLDataTagTextAttrImpl);
    return out.TakeBytes();
}

// The stored form with the flag (its last four bytes) replaced.
void ReadWithFlag(ITwDLDataTagTextAttr* tag, HostBytes bytes, int32_t flag)
{
    // The bytes come in by value, so the caller's copy stays as it was. They must hold at least
    // the four bytes that are replaced.
    std::memcpy(bytes.data() + bytes.size() - 4, &flag, 4);
    HostMemReadStream in(bytes);
    static_cast<CTwDLDataTagTextAttr*>(tag)->ReadWrite(&in, kTwDLDataTagTextAttrImpl);
}

class TagAttrTest : public testing::Test {
protected:
    OxTestDocument doc;
};

TEST_F(TagAttrTest, AFreshTagIsEmptyAndTheSameAsAnotherFreshOne)
{
    InterfacePtr<ITwDLDataTagTextAttr> a(NewTag()), b(NewTag());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetName(), PMString(L""));
    // The numbers are joined bit by bit, so the result is 0 only when all four are 0.
    EXPECT_EQ(a->GetTagIndex() | a->GetObjectType() | a->GetObjectId() | a->GetFlag(), 0);
    EXPECT_TRUE(a->IsSameTag(b));
}

TEST_F(TagAttrTest, SameTagComparesIndexTypeAndIdOnly)
{
    InterfacePtr<ITwDLDataTagTextAttr> base(NewTag(L"title", 3, 6, 600));
    // Each case below differs from this tag in one field at most, so a wrong answer points to the
    // field that caused it.
    const struct {
        const char* what;
        const wchar_t* name;
        int32_t index, type, id, flag;
        bool same;
    } cases[] = {
        {"equal", L"title", 3, 6, 600, 0, true},
        {"other name", L"body", 3, 6, 600, 0, true},
        {"other flag", L"title", 3, 6, 600, 9, true},
        {"other index", L"title", 4, 6, 600, 0, false},
        {"other type", L"title", 3, 4, 600, 0, false},
        {"other id", L"title", 3, 6, 601, 0, false},
    };
    for (const auto& item : cases) {
        InterfacePtr<ITwDLDataTagTextAttr> other(NewTag(item.name, item.index, item.type, item.id));
        // Passing the tag through its own stored form changes the flag and leaves the name and the
        // other numbers as they were.
        if (item.flag != 0)
            ReadWithFlag(other, Stored(other), item.flag);
        EXPECT_EQ(base->IsSameTag(other), item.same) << item.what;
        // Asked both ways round, because the answer must not depend on which tag is the one
        // compared to.
        EXPECT_EQ(other->IsSameTag(base), item.same) << item.what;
    }
    EXPECT_FALSE(base->IsSameTag(nullptr));
}

TEST_F(TagAttrTest, SetWithItsOwnNameKeepsItAndStoresTheNumbers)
{
    InterfacePtr<ITwDLDataTagTextAttr> tag(NewTag(L"lead", 1, 6, 7));
    // The argument may be the tag's own string, so Set must not clear the name before it has taken
    // it over.
    tag->Set(tag->GetName(), 2, 4, 8);
    EXPECT_EQ(tag->GetName(), PMString(L"lead"));
    EXPECT_EQ(tag->GetTagIndex(), 2);
    EXPECT_EQ(tag->GetObjectType(), 4);
    EXPECT_EQ(tag->GetObjectId(), 8);
}

TEST_F(TagAttrTest, TheStoredFormIsNameThenFourIntegers)
{
    InterfacePtr<ITwDLDataTagTextAttr> tag(NewTag(L"h", 5, 6, 600));
    const HostBytes bytes = Stored(tag);
    // Guards the subtraction below, which would wrap around on a shorter form. The name has no
    // fixed length, so the numbers are found from the end: 5, 6, 600 and the flag 0.
    ASSERT_GE(bytes.size(), 16u);
    int32_t tail[4];
    std::memcpy(tail, bytes.data() + bytes.size() - 16, 16);
    EXPECT_EQ(tail[0], 5);
    EXPECT_EQ(tail[1], 6);
    EXPECT_EQ(tail[2], 600);
    EXPECT_EQ(tail[3], 0);
}

TEST_F(TagAttrTest, ATaggedStorySavedAndOpenedAgainKeepsAllFiveFields)
{
    ardotest::TempDir dir;
    const std::string path = dir / "tagged.indd";
    const UIDRef frame = doc.AddTextFrame(L"Headline and body");
    const UIDRef story = TwGetStoryRef(frame);
    {
        InterfacePtr<ITwDLDataTagTextAttr> tag(NewTag(L"headline", 2, 6, 600));
        // Gives the flag a value other than 0, so that losing it in the file would show.
        ReadWithFlag(tag, Stored(tag), 7);
        AttributeBossList list;
        list.ApplyAttribute(tag);
        InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
        // Eight characters from position 0 are exactly "Headline"; the space at 8 stays untagged.
        InterfacePtr<ICommand> apply(commands->ApplyCmd(0, 8, list, kCharAttrStrandBoss));
        ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
    }
    ASSERT_EQ(doc.Files()->SaveAs(doc.document, path), kSuccess);
    // Closing the document first makes sure that the values read below come from the file and not
    // from memory.
    ASSERT_EQ(doc.Files()->Close(doc.document), kSuccess);
    const UIDRef reopened = doc.Files()->Open(path);
    ASSERT_TRUE(reopened.GetDataBase() != nullptr);

    // The story keeps its UID in the file, but the database is a new one, so the old reference
    // cannot be used and a new pair is built.
    InterfacePtr<ITextModel> text(UIDRef(reopened.GetDataBase(), story.GetUID()), IID_ITEXTMODEL);
    ASSERT_TRUE(text);
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    int32_t length = 0;
    // Position 3 lies within the tagged word, so its local overrides must include the tag.
    const AttributeBossList list = strand->GetLocalOverrides(3, &length);
    InterfacePtr<ITwDLDataTagTextAttr> read(
        static_cast<ITwDLDataTagTextAttr*>(list.QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), PMString(L"headline"));
    EXPECT_EQ(read->GetTagIndex(), 2);
    EXPECT_EQ(read->GetObjectType(), 6);
    EXPECT_EQ(read->GetObjectId(), 600);
    EXPECT_EQ(read->GetFlag(), 7);
    // Position 10 is in "and", behind the tagged range, and shows that the tag did not spread when
    // the story was stored.
    const AttributeBossList after = strand->GetLocalOverrides(10, &length);
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(after.QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR)));
}

}  // namespace
