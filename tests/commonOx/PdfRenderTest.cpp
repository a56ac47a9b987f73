// The PDF page renderer drawing into a software image: placement, scale,
// clipping, page cache and the removal of the file on close.

#include "TwPDFEngine.h"

#include "PdfTestFiles.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace {

// Opaque red cannot come from the white page or its gray image, so a pixel that still has this
// colour was not painted.
const juce::Colour kMarker(0xFFFF0000);  // the target's colour before drawing

class PdfRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A 200 x 100 point page whose lower half is a gray image (top half
        // white) and a second page of 50 x 40 points.
        ardotest::PdfLayout layout;
        // 20 x 10 pixels stretched over 200 x 50 points. PDF coordinates start at the bottom left,
        // which puts the image in the lower half of the 100 point high page.
        layout.images.push_back(ardotest::PdfImage{20, 10, ardotest::PdfImage::kGray, false});
        layout.pages.push_back(ardotest::PdfPage{200, 100, {ardotest::PdfDraw{0, 200, 50}}, {}});
        layout.pages.push_back(ardotest::PdfPage{50, 40, {}, {}});
        ardotest::WritePdf(fDir / "page.pdf", layout);
        // The tests open files by bare name, which the engine looks up in this folder.
        fEngine.SetFolder(ardotest::WidePath(fDir.Path()));
    }

    // Draws page 1 at (x, y) clipped to `clip` into a fresh 400 x 300 target.
    juce::Image Render(int x, int y, juce::Rectangle<int> clip, bool* drawn)
    {
        juce::Image target(juce::Image::ARGB, 400, 300, true);
        // Filled anew for each call, so Painted sees the result of one drawing alone.
        target.clear(target.getBounds(), kMarker);
        juce::Graphics graphics(target);
        *drawn = fEngine.RenderPage(graphics, x, y, clip, 1);
        return target;
    }

    // The bounding box of the pixels that are no longer the marker colour.
    static juce::Rectangle<int> Painted(const juce::Image& image)
    {
        // Stays empty when nothing was painted, which the clip cases compare with {}. It is a
        // bounding box, so an unpainted gap inside it would go unnoticed.
        juce::Rectangle<int> box;
        bool any = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y) != kMarker) {
                    const juce::Rectangle<int> pixel(x, y, 1, 1);
                    box = any ? box.getUnion(pixel) : pixel;
                    any = true;
                }
        return box;
    }

    // The order of these members matters, as they are destroyed in reverse: the engine closes its
    // file first, then the folder is removed, and JUCE is shut down last.
    juce::ScopedJuceInitialiser_GUI fJuce;
    ardotest::TempDir fDir{"pdfrender"};
    TwPDFEngine fEngine;
};

TEST_F(PdfRenderTest, DrawsThePageAtItsPlaceAndScale)
{
    ASSERT_TRUE(fEngine.Open(L"page.pdf", false));
    EXPECT_EQ(fEngine.GetPageCount(), 2);

    struct Case {
        double scale;
        juce::Rectangle<int> expected;
    };
    // The position is in target pixels and is not scaled: at 0.5 the page shrinks to 100 x 50 but
    // still begins at (10, 20).
    for (const Case& c : {Case{1.0, {10, 20, 200, 100}}, Case{0.5, {10, 20, 100, 50}}}) {
        fEngine.SetScale(c.scale, c.scale);
        double width = 0, height = 0;
        fEngine.GetScaledPageSize(1, width, height);
        EXPECT_DOUBLE_EQ(width, 200 * c.scale);
        EXPECT_DOUBLE_EQ(height, 100 * c.scale);

        bool drawn = false;
        const juce::Image target = Render(10, 20, {0, 0, 400, 300}, &drawn);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(Painted(target), c.expected) << "scale " << c.scale;
        // The page's top is white, its lower half shows the image.
        const juce::Rectangle<int>& page = c.expected;
        EXPECT_EQ(target.getPixelAt(page.getX() + 2, page.getY() + 2), juce::Colours::white);
        // One pixel that is not white is enough, because parts of the image itself may be white.
        // The row two pixels above the bottom edge lies within the image at both scales.
        bool imageShown = false;
        for (int x = page.getX(); x < page.getRight(); ++x)
            imageShown = imageShown || target.getPixelAt(x, page.getBottom() - 2) != juce::Colours::white;
        EXPECT_TRUE(imageShown) << "scale " << c.scale;
    }
}

TEST_F(PdfRenderTest, DrawsOnlyInsideTheClip)
{
    ASSERT_TRUE(fEngine.Open(L"page.pdf", false));
    struct Case {
        juce::Rectangle<int> clip;
        juce::Rectangle<int> painted;  // empty: nothing drawn
    };
    // At (10, 20) the page covers x from 10 to 210 and y from 20 to 120, and the painted area is
    // its intersection with the clip. A clip from 0 to 60 leaves x 10 to 60, hence a width of 50;
    // one from 0 to 10 ends where the page begins and shares no pixel with it.
    const Case cases[] = {
        {{0, 0, 400, 300}, {10, 20, 200, 100}},
        {{50, 60, 30, 20}, {50, 60, 30, 20}},
        {{0, 0, 60, 300}, {10, 20, 50, 100}},
        {{300, 200, 50, 50}, {}},  // wholly outside the page
        {{0, 0, 10, 300}, {}},     // touching its left edge only
    };
    for (const Case& c : cases) {
        bool drawn = false;
        const juce::Image target = Render(10, 20, c.clip, &drawn);
        // A clip that misses the page is no failure: RenderPage answers true although nothing was
        // painted.
        EXPECT_TRUE(drawn) << c.clip.toString();
        EXPECT_EQ(Painted(target), c.painted) << c.clip.toString();
    }
}

TEST_F(PdfRenderTest, PagesAreLoadedOnceAndOnlyWithinTheDocument)
{
    ASSERT_TRUE(fEngine.Open(L"page.pdf", false));
    fz_display_list* first = nullptr;
    fz_display_list* second = nullptr;
    fz_page* page = fEngine.LoadPage(2, &first);
    ASSERT_NE(page, nullptr);
    // The second call must return the same page and display list pointers, which shows that they
    // were kept and not loaded again.
    EXPECT_EQ(fEngine.LoadPage(2, &second), page);
    EXPECT_EQ(first, second);

    double width = -1, height = -1;
    fEngine.GetPageSize(2, width, height);
    EXPECT_DOUBLE_EQ(width, 50);
    EXPECT_DOUBLE_EQ(height, 40);
    // Pages are numbered from 1, so 0 and 3 are the nearest numbers outside this document of two
    // pages.
    for (int outside : {0, 3, -1}) {
        EXPECT_EQ(fEngine.LoadPage(outside, nullptr), nullptr);
        // The sizes still hold 50 and 40 from page 2 on the first pass, so the zeros show that
        // they are overwritten and not just left alone.
        fEngine.GetPageSize(outside, width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        juce::Image target(juce::Image::ARGB, 10, 10, true);
        juce::Graphics graphics(target);
        EXPECT_FALSE(fEngine.RenderPage(graphics, 0, 0, {0, 0, 10, 10}, outside));
    }
}

TEST_F(PdfRenderTest, DeleteOnCloseRemovesOnlyAFileThatWasOpened)
{
    namespace fs = boost::filesystem;
    ardotest::WriteFile(fDir / "text.pdf", "not a PDF");
    fs::copy_file(fDir / "page.pdf", fDir / "copy.pdf");

    // The second argument asks for the file to be deleted on close.
    ASSERT_TRUE(fEngine.Open(L"copy.pdf", true));
    fEngine.Close();
    EXPECT_FALSE(fs::exists(fDir / "copy.pdf"));

    // Open failed, so the request to delete must not take effect in the Close that follows.
    EXPECT_FALSE(fEngine.Open(L"text.pdf", true));
    fEngine.Close();
    EXPECT_TRUE(fs::exists(fDir / "text.pdf")) << "a file the library could not open stays";

    EXPECT_FALSE(fEngine.Open(L"late.pdf", true));
    // The file appears after the failed open, under the very name that was asked for; Close must
    // not take it for its own.
    fs::copy_file(fDir / "page.pdf", fDir / "late.pdf");
    fEngine.Close();
    EXPECT_TRUE(fs::exists(fDir / "late.pdf")) << "a file that was missing at the open stays";

    fs::copy_file(fDir / "page.pdf", fDir / "other.pdf");
    ASSERT_TRUE(fEngine.Open(L"other.pdf", true));
    ASSERT_TRUE(fEngine.Open(L"page.pdf", false)) << "the next open closes the first";
    EXPECT_FALSE(fs::exists(fDir / "other.pdf"));
    EXPECT_EQ(fEngine.GetPageCount(), 2);

    {
        fs::copy_file(fDir / "page.pdf", fDir / "gone.pdf");
        // A separate engine in its own block, so that its destructor runs before the check below
        // without any call to Close.
        TwPDFEngine engine;
        engine.SetFolder(ardotest::WidePath(fDir.Path()));
        ASSERT_TRUE(engine.Open(L"gone.pdf", true));
    }
    EXPECT_FALSE(fs::exists(fDir / "gone.pdf")) << "destruction closes";
}

}  // namespace
