// Joining single-page PDFs with their page labels, checked by reading the
// joined file back with the PDF library.

#include "TwPDFDocument.h"

#include "PdfTestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <locale.h>

namespace {

using ardotest::PdfPage;
using ardotest::PdfLayout;
using ardotest::ReadPdf;
using ardotest::WritePdf;

// Writes small PDFs whose page sizes tell them apart, joins pages of them with TwPDFDocument, and
// reads the saved file back to compare page count, sizes and labels. A document must be opened
// before pages can be appended or the result saved; the failure test holds it to that. Paths given
// to TwPDFDocument go through W, while the test helpers take them as they are. Each test works in
// its own temporary folder.
const auto W = ardotest::WidePath;

// A file of `pages` pages, page i being (100 + i) points wide and `height` high.
std::string MakePdf(const ardotest::TempDir& dir, const std::string& name, int pages, const std::string& labels,
                    double height = 200)
{
    PdfLayout layout;
    for (int i = 0; i < pages; ++i)
        layout.pages.push_back(PdfPage{100.0 + i, height, {}});
    layout.pageLabels = labels;
    const std::string path = dir / name;
    WritePdf(path, layout);
    return path;
}

struct LabelCase {
    const char* what;
    const char* destinationLabels;
    const char* sourceLabels;
    int sourcePages;
    // Counted from 0, so it must stay below sourcePages.
    int pageIndex;
    const char* expected;  // the joined file's ranges (key:style/start/prefix)
};

// The case's own words name it in test listings (not its bytes, which change from run to run).
void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.what;
}

// The destination has one page, so the appended page is index 1 and its range has key 1. Without
// source labels, index 2 becomes start number 3. With source ranges at 0 and 4, index 5 falls in
// the second and index 2 in the first. The range is taken over as it stands: index 5 gives St 1,
// not 2, although it is the second page of that range.
const LabelCase kLabelCases[] = {
    {"unlabelled source keeps its own page number", "none", "none", 3, 2, "0:D/1/;1:D/3/;"},
    {"range of a labelled source containing the page", "none", "<</Nums [0 <</S/r>> 4 <</S/D/St 1>>]>>", 6, 5,
     "0:D/1/;1:D/1/;"},
    {"roman range of the source before its next key", "none", "<</Nums [0 <</S/r>> 4 <</S/D/St 1>>]>>", 6, 2,
     "0:D/1/;1:r//;"},
    {"prefix and start number go with the range", "none", "<</Nums [0 <</S/D/St 7/P(A-)>>]>>", 1, 0,
     "0:D/1/;1:D/7/A-;"},
    {"source labels without numbers add no range", "none", "<<>>", 1, 0, "0:D/1/;"},
    {"destination labels without numbers get numbers", "<<>>", "none", 1, 0, "0:D/1/;1:D/1/;"},
    {"destination ranges are kept", "<</Nums [0 <</S/R/St 4>>]>>", "none", 2, 1, "0:R/4/;1:D/2/;"},
};

class PdfAssemblyLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PdfAssemblyLabels, AppendedPageStartsTheRangeOfItsSource)
{
    const LabelCase& c = GetParam();
    ardotest::TempDir dir("pdfjoin");
    const std::string first = MakePdf(dir, "first.pdf", 1, c.destinationLabels);
    const std::string second = MakePdf(dir, "second.pdf", c.sourcePages, c.sourceLabels);

    TwPDFDocument document;
    ASSERT_TRUE(document.Open(W(first)));
    ASSERT_TRUE(document.AppendPage(W(second), c.pageIndex));
    ASSERT_TRUE(document.Save(W(dir / "joined.pdf")));

    const ardotest::PdfContents joined = ReadPdf(dir / "joined.pdf");
    ASSERT_TRUE(joined.valid);
    EXPECT_EQ(joined.labels, c.expected) << c.what;
    // Stops the test here on a wrong count, because the next check reads index 1.
    ASSERT_EQ(joined.pageSizes.size(), 2u);
    EXPECT_DOUBLE_EQ(joined.pageSizes[1].first, 100.0 + c.pageIndex) << "the page asked for was copied";
}

INSTANTIATE_TEST_SUITE_P(Table, PdfAssemblyLabels, ::testing::ValuesIn(kLabelCases));

TEST(PdfAssembly, ThreeFilesKeepTheirOrderAndLabels)
{
    ardotest::TempDir dir("pdfjoin");
    // Three one-page files of distinct heights, so the order can be read back.
    const std::string a = MakePdf(dir, "a.pdf", 1, "none", 300);
    const std::string b = MakePdf(dir, "b.pdf", 1, "none", 400);
    const std::string c = MakePdf(dir, "c.pdf", 1, "<</Nums [0 <</S/D/St 12>>]>>", 500);

    // A null locale only asks for the current one and changes nothing, so the same call after
    // saving shows whether joining left another locale behind.
    const locale_t before = uselocale(locale_t(0));
    TwPDFDocument document;
    ASSERT_TRUE(document.Open(W(a)));
    ASSERT_TRUE(document.AppendPage(W(b), 0));
    ASSERT_TRUE(document.AppendPage(W(c), 0));
    ASSERT_TRUE(document.Save(W(dir / "joined.pdf")));
    EXPECT_EQ(uselocale(locale_t(0)), before) << "the thread's locale is put back";

    const ardotest::PdfContents joined = ReadPdf(dir / "joined.pdf");
    ASSERT_TRUE(joined.valid);
    ASSERT_EQ(joined.pageSizes.size(), 3u);
    EXPECT_DOUBLE_EQ(joined.pageSizes[0].second, 300);
    EXPECT_DOUBLE_EQ(joined.pageSizes[1].second, 400);
    EXPECT_DOUBLE_EQ(joined.pageSizes[2].second, 500);
    // The pages from a and b are both the first of an unlabelled file, so both are numbered 1; the
    // page from c brings its start number 12.
    EXPECT_EQ(joined.labels, "0:D/1/;1:D/1/;2:D/12/;");
    // Saving left no temporary file behind.
    EXPECT_EQ(ardotest::ListFolder(dir.Path()).size(), 4u);
}

TEST(PdfAssembly, PageSizeAndResourcesInheritedFromThePageTreeAreCopied)
{
    ardotest::TempDir dir("pdfjoin");
    const std::string first = MakePdf(dir, "first.pdf", 1, "none");
    PdfLayout layout;
    layout.pages.push_back(PdfPage{321, 654, {}});
    // The page size now sits in the page tree and not on the page, so copying the page's own
    // entries alone would lose it. 321 by 654 differs from the first file's 100 by 200, so the
    // size cannot have come from the destination.
    layout.inheritedMediaBox = true;
    WritePdf(dir / "inherits.pdf", layout);

    TwPDFDocument document;
    ASSERT_TRUE(document.Open(W(first)));
    ASSERT_TRUE(document.AppendPage(W(dir / "inherits.pdf"), 0));
    ASSERT_TRUE(document.Save(W(dir / "joined.pdf")));
    const ardotest::PdfContents joined = ReadPdf(dir / "joined.pdf");
    ASSERT_EQ(joined.pageSizes.size(), 2u);
    EXPECT_DOUBLE_EQ(joined.pageSizes[1].first, 321);
    EXPECT_DOUBLE_EQ(joined.pageSizes[1].second, 654);
}

TEST(PdfAssembly, FailuresAnswerFalseAndWriteNothing)
{
    ardotest::TempDir dir("pdfjoin");
    const std::string page = MakePdf(dir, "page.pdf", 1, "none");
    // This file exists but cannot be parsed, a different failure from the missing file used beside
    // it.
    ardotest::WriteFile(dir / "text.pdf", "not a PDF at all");

    TwPDFDocument empty;
    EXPECT_FALSE(empty.AppendPage(W(page), 0)) << "appending before opening";
    EXPECT_FALSE(empty.Save(W(dir / "out.pdf"))) << "saving before opening";
    EXPECT_FALSE(empty.Open(W(dir / "missing.pdf")));
    EXPECT_FALSE(empty.Open(W(dir / "text.pdf")));
    EXPECT_FALSE(empty.AppendPage(W(page), 0)) << "a failed open leaves no document";

    TwPDFDocument document;
    ASSERT_TRUE(document.Open(W(page)));
    EXPECT_FALSE(document.AppendPage(W(dir / "missing.pdf"), 0));
    EXPECT_FALSE(document.AppendPage(W(dir / "text.pdf"), 0));
    // The file has one page, so index 1 is just past its end.
    EXPECT_FALSE(document.AppendPage(W(page), 1)) << "a page the file does not have";
    EXPECT_FALSE(document.Save(W(dir / "no-such-folder/out.pdf")));
    // Covers the save tried before any file was open; the save into the missing folder had another
    // target.
    EXPECT_FALSE(boost::filesystem::exists(dir / "out.pdf"));

    // The same document must still save after the refused appends, with just the page it was
    // opened with.
    ASSERT_TRUE(document.Save(W(dir / "out.pdf")));
    const ardotest::PdfContents saved = ReadPdf(dir / "out.pdf");
    EXPECT_EQ(saved.pageSizes.size(), 1u) << "failed appends added no page";
}

TEST(PdfAssembly, SavingOverTheOpenedFileKeepsItReadable)
{
    ardotest::TempDir dir("pdfjoin");
    const std::string first = MakePdf(dir, "first.pdf", 1, "none");
    const std::string second = MakePdf(dir, "second.pdf", 1, "none");
    TwPDFDocument document;
    ASSERT_TRUE(document.Open(W(first)));
    ASSERT_TRUE(document.AppendPage(W(second), 0));
    // The target is the file the document was opened from, so its page content must stay available
    // while the new file is written. Two pages read back show that neither the old page nor the
    // appended one was lost.
    ASSERT_TRUE(document.Save(W(first)));
    EXPECT_EQ(ReadPdf(first).pageSizes.size(), 2u);
}

}  // namespace
