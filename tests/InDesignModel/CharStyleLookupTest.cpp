// A character style by its group path: parts cut at "#\#" only, names
// compared without regard to case, groups matched by every part but the
// last and styles by the last only, depth first in the hierarchy's order.

#include "OxTestDocument.h"

#include "ArdoFindCharStyle.h"
#include "AttributeBossList.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kCharacter = 0;
constexpr int32_t kParagraph = 1;

class CharStyleLookupTest : public testing::Test {
protected:
    // Character styles (a paragraph style Title too, which is never found):
    //   title, Heads/Title, Body { Heads { Dummy }, HEADS { Title, Body } },
    //   Heads { TITLE, title }, Lead
    void SetUp() override
    {
        db = doc.document.GetDataBase();
        HostLayout::NewStyle(db, kParagraph, kInvalidUID, PMString("Caption"), kInvalidUID, AttributeBossList());
        rootTitle = Style(kInvalidUID, "title");
        slashed = Style(kInvalidUID, "Heads/Title");
        const UID body = Group(kInvalidUID, "Body");
        Style(Group(body, "Heads"), "Dummy");
        const UID bodyHeads = Group(body, "HEADS");
        bodyTitle = Style(bodyHeads, "Title");
        Style(bodyHeads, "Body");
        const UID heads = Group(kInvalidUID, "Heads");
        headsTitle = Style(heads, "TITLE");
        Style(heads, "title");
        Group(kInvalidUID, "Lead");
    }
    UID Style(UID group, const char* name)
    {
        return HostLayout::NewStyle(db, kCharacter, group, PMString(name), kInvalidUID, AttributeBossList());
    }
    UID Group(UID parent, const char* name) { return HostLayout::NewStyleGroup(db, kCharacter, parent, PMString(name)); }
    UID Find(const std::wstring& path)
    {
        InterfacePtr<IDocument> document(doc.document, IID_IDOCUMENT);
        return ArdoFindCharStyleByPath(document.get(), path);
    }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    UID rootTitle, slashed, bodyTitle, headsTitle;
};

TEST_F(CharStyleLookupTest, PathsFindStylesByGroupsWithoutRegardToCase)
{
    struct Case {
        std::wstring path;
        UID expected;
    };
    const Case cases[] = {
        {L"Body#\\#Heads#\\#Title", bodyTitle},  // past Body/Heads, which lacks it
        {L"body#\\#heads#\\#TITLE", bodyTitle},
        {L"TITLE", rootTitle},                   // never one inside a group
        {L"Heads#\\#title", headsTitle},         // the first of two
        {L"Heads/Title", slashed},               // one part
        {L"Body#\\#Heads", kInvalidUID},                                   // a group is no result
        {L"Lead", kInvalidUID},
        {L"Title#\\#Title", kInvalidUID},                                  // a style holds nothing
        {L"Body#\\#Heads#\\#Title#\\#Title", kInvalidUID},                 // deeper than the hierarchy
        {L"#\\#Title", kInvalidUID},
        {L"Heads#\\#", kInvalidUID},
        {L"Body#\\##\\#Heads#\\#Title", kInvalidUID},
        {L"", kInvalidUID},
        {L"Caption", kInvalidUID},                                         // a paragraph style
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.path), c.expected)
            << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(ArdoFindCharStyleByPath(nullptr, L"Title"), kInvalidUID);
}

TEST(CharStylePathTest, SeparatorsAreConsumedWholeAndEveryPieceKept)
{
    using Parts = std::vector<std::wstring>;
    EXPECT_EQ(ArdoSplitGroupPath(L"A#\\#B"), (Parts{L"A", L"B"}));
    EXPECT_EQ(ArdoSplitGroupPath(L"#\\##\\#"), (Parts{L"", L"", L""}));
    EXPECT_EQ(ArdoSplitGroupPath(L"A#\\\\#B#\\#\\#C"), (Parts{L"A#\\\\#B", L"\\#C"}));
    EXPECT_EQ(ArdoSplitGroupPath(L""), (Parts{L""}));
}

}  // namespace
