// The PDF image optimiser on files made with the PDF library: which images it
// rewrites, to what size and colour space, and what it writes when it fails.

#include "TwPDFOptimizer.h"

#include "PdfTestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <locale.h>

namespace {

using ardotest::PdfDraw;
using ardotest::PdfImage;
using ardotest::PdfPage;
using ardotest::PdfLayout;

const auto W = ardotest::WidePath;

// "width x height colour space jpx|kept bits" of every image (or of every
// mask), sorted: object numbers change when the file is rewritten, and the
// lossless filter of an image left alone is the library's choice.
std::vector<std::string> Describe(const ardotest::PdfContents& pdf, bool masks)
{
    std::vector<std::string> images;
    for (const ardotest::PdfImageInfo& image : pdf.images)
        if (image.isMask == masks)
            images.push_back(std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
                             image.colorSpace + " " + (image.filter == "JPXDecode" ? "jpx" : "kept") + " " + std::to_string(image.bitsPerComponent));
    std::sort(images.begin(), images.end());
    return images;
}

// One row of the table. A draw is an image index followed by the width and height in points it is
// drawn at, so its resolution is pixels * 72 / points: 3000 pixels over 720 points are 300 dpi.
struct OptimiseCase {
    const char* what;
    std::vector<PdfImage> images;
    std::vector<PdfPage> pages;
    // In dpi. An image is reduced when its resolution is above this; 0 turns the reduction off.
    int target;
    // In the format of Describe and in its sorted text order, because the two vectors are compared
    // element by element. A row added with several images must list them sorted as strings, not in
    // the order of the images member.
    std::vector<std::string> expected;       // images after optimisation
    std::vector<std::string> expectedMasks;  // their soft masks
};

// The case's own words name it in test listings (not its bytes, which change from run to run).
void PrintTo(const OptimiseCase& c, std::ostream* out)
{
    *out << c.what;
}

// The expected size is pixels * target / resolution, cut down to whole pixels. The gray image has
// 400 pixels over 96 points and 200 over 48, both 300 dpi, so target 100 gives 133.3 x 66.7 and
// the row expects 133x66. The tiny image would come to 2 * 150 / 1440 = 0.2 pixels and is held at
// 1. The stencil is also at 300 dpi, yet stays; its text has two spaces because its colour space
// is empty.
const OptimiseCase kCases[] = {
    {"300 dpi image down to 150 dpi",
     {{3000, 3000, PdfImage::kRgb}},
     {{800, 800, {{0, 720, 720}}}},
     150,
     {"1500x1500 DeviceRGB jpx 8"},
     {}},
    {"the lowest resolution it is drawn at decides",
     {{600, 600, PdfImage::kRgb}},
     {{800, 800, {{0, 144, 144}}}, {800, 800, {{0, 432, 432}}}},  // 300 and 100 dpi
     150,
     {"600x600 DeviceRGB kept 8"},
     {}},
    {"the lower of the two directions decides",
     {{400, 240, PdfImage::kRgb}},
     {{800, 800, {{0, 144, 144}}}},  // 200 dpi across, 120 dpi down
     150,
     {"400x240 DeviceRGB kept 8"},
     {}},
    {"a CMYK image becomes device RGB",
     {{400, 400, PdfImage::kCmyk}},
     {{800, 800, {{0, 96, 96}}}},  // 300 dpi
     150,
     {"200x200 DeviceRGB jpx 8"},
     {}},
    {"a gray image stays gray",
     {{400, 200, PdfImage::kGray}},
     {{800, 800, {{0, 96, 48}}}},
     100,
     {"133x66 DeviceGray jpx 8"},
     {}},
    {"a stencil drawn on its own is never rewritten",
     {{100, 100, PdfImage::kStencil}},
     {{800, 800, {{0, 24, 24}}}},
     150,
     {"100x100  kept 1"},
     {}},
    {"an image no page draws is never rewritten",
     {{400, 400, PdfImage::kRgb}, {400, 400, PdfImage::kGray}},
     {{800, 800, {{0, 96, 96}}, {1}}},
     150,
     {"200x200 DeviceRGB jpx 8", "400x400 DeviceGray kept 8"},
     {}},
    {"the soft mask is reduced with its image",
     {{400, 400, PdfImage::kRgb, true}},
     {{800, 800, {{0, 96, 96}}}},
     150,
     {"200x200 DeviceRGB jpx 8"},
     {"200x200 DeviceGray jpx 8"}},
    {"a tiny image keeps at least one pixel",
     {{2, 2, PdfImage::kRgb}},
     {{800, 800, {{0, 0.1, 0.1}}}},  // 1440 dpi
     150,
     {"1x1 DeviceRGB jpx 8"},
     {}},
    {"target 0 only rewrites the file",
     {{400, 400, PdfImage::kRgb}},
     {{800, 800, {{0, 96, 96}}}},
     0,
     {"400x400 DeviceRGB kept 8"},
     {}},
};

class PdfOptimizerCases : public ::testing::TestWithParam<OptimiseCase> {};

TEST_P(PdfOptimizerCases, RewritesTheImagesAboveTheTarget)
{
    const OptimiseCase& c = GetParam();
    ardotest::TempDir dir("pdfopt");
    PdfLayout layout;
    layout.images = c.images;
    layout.pages = c.pages;
    ardotest::WritePdf(dir / "in.pdf", layout);

    // The target goes in through the constructor, and SetQuality is not called, so the whole table
    // runs at the default quality.
    TwPDFOptimizer optimizer(c.target, 0);
    ASSERT_TRUE(optimizer.Open(W(dir / "in.pdf")));
    ASSERT_TRUE(optimizer.Save(W(dir / "out.pdf")));

    const ardotest::PdfContents out = ardotest::ReadPdf(dir / "out.pdf");
    ASSERT_TRUE(out.valid) << c.what;
    // The page count must survive the rewrite, also in the row whose image is drawn on two pages.
    EXPECT_EQ(out.pageSizes.size(), c.pages.size());
    EXPECT_EQ(Describe(out, false), c.expected) << c.what;
    EXPECT_EQ(Describe(out, true), c.expectedMasks) << c.what;
    // Goes over images and soft masks alike: whatever was rewritten as JPX must have lost its
    // Decode array, while an image left alone may still have one.
    for (const ardotest::PdfImageInfo& image : out.images)
        EXPECT_FALSE(image.filter == "JPXDecode" && image.hasDecode) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PdfOptimizerCases, ::testing::ValuesIn(kCases));

TEST(PdfOptimizer, QualityOutsideTwoToHundredLeavesTheDefault)
{
    ardotest::TempDir dir("pdfopt");
    PdfLayout layout;
    layout.images = {{400, 400, PdfImage::kRgb}};
    layout.pages = {{800, 800, {{0, 96, 96}}}};
    ardotest::WritePdf(dir / "in.pdf", layout);

    // Each call uses a new optimizer, so a quality set in one call cannot carry over into the
    // next, and writes over the same out.pdf. The result is the stream length of the single image,
    // or -1 if the output does not hold exactly one.
    const auto imageLength = [&](bool setQuality, int quality) {
        TwPDFOptimizer optimizer(150, 0);
        if (setQuality)
            optimizer.SetQuality(quality);
        EXPECT_TRUE(optimizer.Open(W(dir / "in.pdf")));
        EXPECT_TRUE(optimizer.Save(W(dir / "out.pdf")));
        const ardotest::PdfContents out = ardotest::ReadPdf(dir / "out.pdf");
        return out.images.size() == 1 ? out.images[0].length : -1;
    };
    const int byDefault = imageLength(false, 0);
    // Without this check two failed runs would both give -1 and the comparisons below would pass
    // as equal.
    ASSERT_GT(byDefault, 0);
    // 1 and 101 lie just outside the accepted range, and an unchanged length shows that the value
    // was ignored. 2 and 100 are the ends of the range, so they must make the image smaller and
    // larger than the default does.
    EXPECT_EQ(imageLength(true, 1), byDefault);
    EXPECT_EQ(imageLength(true, 101), byDefault);
    EXPECT_LT(imageLength(true, 2), byDefault);
    EXPECT_GT(imageLength(true, 100), byDefault) << "lossless";
}

TEST(PdfOptimizer, FailuresAnswerFalseAndWriteNoFile)
{
    namespace fs = boost::filesystem;
    ardotest::TempDir dir("pdfopt");
    ardotest::WriteFile(dir / "text.pdf", "not a PDF at all");
    PdfLayout layout;
    // A page without images is enough here, since the test is about opening and saving and not
    // about reduction.
    layout.pages = {{100, 100, {}}};
    ardotest::WritePdf(dir / "in.pdf", layout);

    // The same object goes through all the failures and then the successful save, so a failed Open
    // must leave nothing behind that a later Save would write, and must not prevent a later Open.
    TwPDFOptimizer optimizer(150, 50);
    EXPECT_FALSE(optimizer.Save(W(dir / "never.pdf"))) << "nothing opened";
    EXPECT_FALSE(optimizer.Open(W(dir / "missing.pdf")));
    EXPECT_FALSE(optimizer.Save(W(dir / "never.pdf")));
    EXPECT_FALSE(optimizer.Open(W(dir / "text.pdf")));
    EXPECT_FALSE(optimizer.Save(W(dir / "never.pdf")));
    EXPECT_FALSE(fs::exists(dir / "never.pdf"));

    // uselocale with a zero argument returns the calling thread's locale without changing it. The
    // handle is compared after one failed and one successful Save, so both ways out of Save have
    // to leave the thread's locale as it was.
    const locale_t before = uselocale(locale_t(0));
    ASSERT_TRUE(optimizer.Open(W(dir / "in.pdf")));
    // The folder does not exist, so the output cannot be created. The Save after it succeeds
    // without a new Open, which shows that a failed save keeps the document open.
    EXPECT_FALSE(optimizer.Save(W(dir / "no-folder/out.pdf")));
    EXPECT_TRUE(optimizer.Save(W(dir / "out.pdf")));
    EXPECT_EQ(uselocale(locale_t(0)), before);
    // The three files are text.pdf, in.pdf and out.pdf; a leftover of either Save into this folder
    // would raise the count.
    EXPECT_EQ(ardotest::ListFolder(dir.Path()).size(), 3u) << "no temporary file is left";
}

}  // namespace
