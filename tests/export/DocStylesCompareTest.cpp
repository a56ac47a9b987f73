// Comparing a document's styles with a styles document file: marks,
// the report, styles that keep their names, one undo step for the renames,
// a styles document that does not open, and loading the styles document's
// styles.

#include "AttributeBossList.h"
#include "DLDocStylesCompare.h"
#include "HostLayoutEdit.h"
#include "HostLayoutIDs.h"
#include "IDocument.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The kind argument of NewStyle and NewStyleGroup: with 1 a style is looked up and reported among
// the paragraph styles, with 0 among the character styles.
constexpr int32_t kParagraph = 1;
constexpr int32_t kCharacter = 0;

// Gives a list with one attribute, the horizontal scale. Two styles of the same name made with it
// differ by that single value, so a test chooses between equal and modified through the number
// alone.
AttributeBossList Scale(double value)
{
    AttributeBossList list;
    // The IID has to belong to the interface in the cast, because static_cast checks nothing at
    // run time.
    InterfacePtr<ITextAttrRealNumber> scale(
        static_cast<ITextAttrRealNumber*>(CreateObject(HostTextAttr::kHorizontalScale, IID_ITEXTATTRREAL)));
    scale->Set(value);
    list.ApplyAttribute(scale.get());
    return list;
}

// Holds two documents: the one being compared (fDb) and the styles document (fStylesDb). A test
// first creates styles in both, then calls SaveStyles, which closes the styles document, and then
// hands its path to a comparison. Results are read back from fDb through Name and from the
// comparison object.
class DocStylesCompareTest : public testing::Test {
protected:
    void SetUp() override
    {
        fDb = fDoc.document.GetDataBase();
        fStylesDb = fDoc.Files()->NewDocument(PMString("Styles")).GetDataBase();
    }
    // Saves and closes the styles document; its path.
    std::wstring SaveStyles()
    {
        // Styles for the styles document must all be created before this call, since the
        // comparison reads them from the saved file and not from fStylesDb.
        const std::string path = fDir / "styles.indd";
        EXPECT_EQ(fDoc.Files()->SaveAs(UIDRef(fStylesDb, fStylesDb->GetRootUID()), path), kSuccess);
        EXPECT_EQ(fDoc.Files()->Close(UIDRef(fStylesDb, fStylesDb->GetRootUID())), kSuccess);
        // The closed document's database must not be used again. Both and SaveStyles itself work
        // through this pointer, so neither can be called after this point.
        fStylesDb = nullptr;
        // The path is widened byte by byte, which keeps an ASCII path intact. Copy narrows it back
        // in the same way.
        return std::wstring(path.begin(), path.end());
    }
    // The same style in both documents.
    UID Both(int32_t kind, const char* name, const AttributeBossList& attributes = AttributeBossList())
    {
        // The UID from the styles document is dropped, because a UID has a meaning only within its
        // own database and Name reads fDb. The two styles are matched by name.
        HostLayout::NewStyle(fStylesDb, kind, kInvalidUID, PMString(name), kInvalidUID, attributes);
        return HostLayout::NewStyle(fDb, kind, kInvalidUID, PMString(name), kInvalidUID, attributes);
    }
    // Finds the style by UID, which a rename leaves alone, so one UID shows the name before and
    // after a comparison. A UID without style information gives an empty string.
    std::wstring Name(UID style) const
    {
        InterfacePtr<IStyleInfo> info(fDb, style, IID_ISTYLEINFO);
        return info ? info->GetName().GetWideString() : std::wstring();
    }
    // Closing the styles document quietly may remove its file: each
    // comparison gets a copy of its own.
    std::wstring Copy(const std::wstring& path)
    {
        // The counter is raised first, so the copies of one test are copy1.indd, copy2.indd and so
        // on, and a second comparison does not meet the file of the first.
        const std::string copy = fDir / ("copy" + std::to_string(++fCopies) + ".indd");
        ardotest::WriteFile(copy, ardotest::ReadFile(std::string(path.begin(), path.end())));
        return std::wstring(copy.begin(), copy.end());
    }
    // Goes through Copy, which reads the file first. Tests with a path that does not exist
    // therefore call the method of the comparison directly.
    bool Compare(DLDocStylesCompare& compare, const std::wstring& path) { return compare.Compare(Copy(path), true); }

    OxTestDocument fDoc;
    ardotest::TempDir fDir{"doc-styles"};
    // Plain pointers that are not deleted here; fStylesDb is set by SetUp and null again after
    // SaveStyles.
    IDataBase* fDb = nullptr;
    IDataBase* fStylesDb = nullptr;
    int fCopies = 0;
};

TEST_F(DocStylesCompareTest, IdenticalStylesGiveAnEmptyReportAndNoRename)
{
    const UID title = Both(kParagraph, "Title", Scale(90));
    const UID emphasis = Both(kCharacter, "Emphasis", Scale(110));
    const std::wstring path = SaveStyles();
    DLDocStylesCompare compare(fDoc.document);
    // A comparison that fails leaves both flags false as well, so its result is asserted before
    // the flags can count as a match.
    ASSERT_TRUE(Compare(compare, path));
    EXPECT_FALSE(compare.HasObsoleteStyles());
    EXPECT_FALSE(compare.HasModifiedStyles());
    EXPECT_EQ(compare.GetReport(), L"");
    EXPECT_EQ(Name(title), L"Title");
    EXPECT_EQ(Name(emphasis), L"Emphasis");
}

TEST_F(DocStylesCompareTest, MarksAndReportForModifiedAndObsoleteStyles)
{
    // Title exists in both documents with scale 90 here and 80 in the compared one, which makes it
    // modified and gives it the mark "!!!".
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(90));
    const UID title = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(80));
    // Left by an earlier comparison, and equal now.
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Head"), kInvalidUID, Scale(70));
    // The old mark comes off before the lookup: "***Head" is compared as "Head", 70 equals 70, and
    // the style ends without a mark. Looked up with its mark it would find no partner and count as
    // obsolete.
    const UID head = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("***Head"), kInvalidUID, Scale(70));
    // The group shows that the report uses the path, "Text | Body", while the mark goes on the
    // style's own name, "***Body".
    const UID group = HostLayout::NewStyleGroup(fDb, kParagraph, kInvalidUID, PMString("Text"));
    const UID body = HostLayout::NewStyle(fDb, kParagraph, group, PMString("Body"), kInvalidUID, AttributeBossList());
    // Has no partner in the styles document and is reported as obsolete, but this name must stay
    // as it is.
    const UID normal =
        HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("NormalParagraphStyle"), kInvalidUID, Scale(50));
    const UID strong = HostLayout::NewStyle(fDb, kCharacter, kInvalidUID, PMString("Strong"), kInvalidUID, Scale(50));
    // A style only the styles document has is neither reported nor made.
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Caption"), kInvalidUID, AttributeBossList());
    const std::wstring path = SaveStyles();

    DLDocStylesCompare compare(fDoc.document);
    ASSERT_TRUE(Compare(compare, path));
    EXPECT_TRUE(compare.HasObsoleteStyles());
    EXPECT_TRUE(compare.HasModifiedStyles());
    EXPECT_EQ(Name(title), L"!!!Title");
    EXPECT_EQ(Name(head), L"Head");
    EXPECT_EQ(Name(body), L"***Body");
    EXPECT_EQ(Name(normal), L"NormalParagraphStyle");
    EXPECT_EQ(Name(strong), L"***Strong");
    // The text is compared character for character. Obsolete styles come before modified ones and
    // paragraph styles before character styles, names appear without marks, and a group without
    // entries has no heading: no character style is modified here, so the report ends after Title.
    EXPECT_EQ(compare.GetReport(), L"Obsolete paragraph styles:\n"
                                   L"    Text | Body\n"
                                   L"    NormalParagraphStyle\n"
                                   L"Obsolete character styles:\n"
                                   L"    Strong\n"
                                   L"Modifyed paragraph styles:\n"
                                   L"    Title\n");
    // kInvalidUID is the answer for a path that is not found, so this proves that Caption was not
    // created in the compared document.
    InterfacePtr<IStyleNameTable> paragraphs(fDoc.document, IID_IPARASTYLENAMETABLE);
    EXPECT_EQ(paragraphs->FindByFullPath(PMString("Caption")), kInvalidUID);

    // A second comparison takes the marks off first and finds the same.
    ASSERT_TRUE(Compare(compare, path));
    // The document now starts with "!!!Title" and "***Body". If the marks stayed on during the
    // second run, Title would no longer match its partner, and marks could pile up in front of the
    // name.
    EXPECT_EQ(Name(title), L"!!!Title");
    EXPECT_EQ(Name(body), L"***Body");
}

// The limit is inclusive and applies to the size of the difference, whatever its sign: 1e-9 still
// counts as equal, 1e-8 is already a modification, and so is -2e-8.
TEST_F(DocStylesCompareTest, RealValuesDifferFromOneHundredMillionth)
{
    const struct {
        double document;
        bool modified;
    } cases[] = {{1e-9, false}, {1e-8, true}, {-2e-8, true}};
    // With 0 on this side the difference is the table value itself. No rounding from a subtraction
    // can push the 1e-8 case across the limit.
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(0));
    const std::wstring path = SaveStyles();
    for (const auto& c : cases) {
        // Every case gets a new document, so no Title from an earlier case is there to collide
        // with or to be compared too.
        const UIDRef other = fDoc.Files()->NewDocument(PMString("Other"));
        const UID title = HostLayout::NewStyle(other.GetDataBase(), kParagraph, kInvalidUID, PMString("Title"),
                                               kInvalidUID, Scale(c.document));
        DLDocStylesCompare compare(other);
        ASSERT_TRUE(Compare(compare, path));
        EXPECT_EQ(compare.HasModifiedStyles(), c.modified) << c.document;
        // Name reads fDb, but this style lives in the other document, so it is looked up here
        // directly.
        InterfacePtr<IStyleInfo> info(other.GetDataBase(), title, IID_ISTYLEINFO);
        EXPECT_EQ(info->GetName().GetWideString(), c.modified ? L"!!!Title" : L"Title");
    }
}

// Taking the mark off "***Title" would give "Title", a name the second style already has. The
// rename cannot be done, so the marked style keeps its name, the plain one is untouched, and the
// comparison as a whole still succeeds.
TEST_F(DocStylesCompareTest, AMarkThatCannotComeOffStays)
{
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(90));
    const UID marked = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("***Title"), kInvalidUID, Scale(90));
    const UID plain = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(90));
    const std::wstring path = SaveStyles();
    DLDocStylesCompare compare(fDoc.document);
    ASSERT_TRUE(Compare(compare, path));
    EXPECT_EQ(Name(marked), L"***Title");
    EXPECT_EQ(Name(plain), L"Title");
}

TEST_F(DocStylesCompareTest, AStylesDocumentThatDoesNotOpenIsAFailureNotAMatch)
{
    // The name starts with a mark on purpose: if marks came off before the styles document was
    // opened, the failure would leave "Title" behind.
    const UID marked = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("!!!Title"), kInvalidUID, Scale(90));
    // Called to close the styles document; the comparison below is given another path.
    SaveStyles();
    DLDocStylesCompare compare(fDoc.document);
    EXPECT_FALSE(compare.Compare(L"/nonexistent/styles.indd", true));
    // Both flags look the same as after a match, so a caller can tell a failure only by the return
    // value.
    EXPECT_FALSE(compare.HasObsoleteStyles());
    EXPECT_FALSE(compare.HasModifiedStyles());
    EXPECT_EQ(Name(marked), L"!!!Title");  // no name changed
}

// Covers the three kinds of rename in one run: Title gains "!!!", Head loses "***" and Body gains
// "***".
TEST_F(DocStylesCompareTest, TheRenamesOfAComparisonAreOneUndoStep)
{
    const UID title = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(80));
    const UID head = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("***Head"), kInvalidUID, Scale(70));
    const UID body = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("Body"), kInvalidUID, Scale(60));
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(90));
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Head"), kInvalidUID, Scale(70));
    const std::wstring path = SaveStyles();
    // Taken after the styles exist, so that creating them does not count towards the step expected
    // below.
    const int32_t before = fDoc.Undo()->GetUndoLevel(fDb);
    DLDocStylesCompare compare(fDoc.document);
    ASSERT_TRUE(Compare(compare, path));
    EXPECT_EQ(Name(title), L"!!!Title");
    EXPECT_EQ(Name(head), L"Head");
    EXPECT_EQ(Name(body), L"***Body");
    EXPECT_EQ(fDoc.Undo()->GetUndoLevel(fDb), before + 1);
    // Going back by one step has to restore all three names. With a step for each rename, some of
    // them would keep their new names here.
    ASSERT_EQ(fDoc.Undo()->UndoSteps(fDb, 1), kSuccess);
    EXPECT_EQ(Name(title), L"Title");
    EXPECT_EQ(Name(head), L"***Head");
    EXPECT_EQ(Name(body), L"Body");
}

TEST_F(DocStylesCompareTest, UpdateLoadsTheStylesDocumentsDefinitions)
{
    HostLayout::NewStyle(fStylesDb, kParagraph, kInvalidUID, PMString("Title"), kInvalidUID, Scale(90));
    HostLayout::NewStyle(fStylesDb, kCharacter, kInvalidUID, PMString("Strong"), kInvalidUID, Scale(120));
    // Starts with an old mark and scale 80 against 90, so the update has to deal with the mark as
    // well as the definition.
    const UID title = HostLayout::NewStyle(fDb, kParagraph, kInvalidUID, PMString("!!!Title"), kInvalidUID, Scale(80));
    const std::wstring path = SaveStyles();
    DLDocStylesCompare compare(fDoc.document);
    ASSERT_TRUE(compare.UpdateDocumentStyles(Copy(path), true));
    // Compare would report 80 against 90 as modified; after an update no such difference may be
    // left over.
    EXPECT_FALSE(compare.HasModifiedStyles());
    EXPECT_FALSE(compare.HasObsoleteStyles());
    EXPECT_EQ(Name(title), L"Title");
    InterfacePtr<IStyleNameTable> characters(fDoc.document, IID_ICHARSTYLENAMETABLE);
    // Strong existed only in the styles document. Unlike Compare, which leaves such a style out,
    // the update creates it.
    EXPECT_NE(characters->FindByFullPath(PMString("Strong")), kInvalidUID);
    EXPECT_FALSE(compare.UpdateDocumentStyles(L"/nonexistent/styles.indd", true));
}

}  // namespace
