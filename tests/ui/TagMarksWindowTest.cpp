// The tag marks in the windowed shell's picture of the demo publication's
// page document, with both plug-ins loaded: the brackets of the tagged
// titles and bodies in red where their text starts and ends.

#include "DemoPublication.h"
#include "FontAdvance.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>

namespace {

bool IsRed(juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 150 && c.getBlue() < 150; }

TEST(TagMarksWindow, TheDemoPageShowsItsTagBracketsWhereTheTaggedTextStartsAndEnds)
{
    if (!ardotest::HaveDisplay())
        GTEST_SKIP() << "no X display";
    ardotest::TempDir home("marks-window");
    const std::filesystem::path publication = std::filesystem::path(home.Path()) / "publication";
    ardodemo::MakeDemoPublication(publication);
    const std::string pictures = home / "pictures";
    const std::string dir = ardotest::RuntimeDir();
    ardotest::ShellProcess shell({"--plugin", dir + "/ArdoModel.so", "--plugin", dir + "/ArdoUI.so",
                                  (publication / "page-500.indd").string(), "--screenshot", pictures},
                                 home.Path());
    ASSERT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();

    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(pictures + "/main-window.png"));
    ASSERT_TRUE(image.isValid()) << shell.Output();
    const ardotest::Outline outline = ardotest::FindOutline(image);
    ASSERT_GE(outline.top, 0) << "no page outline in the picture";
    // Two letter pages side by side: 1224 × 792 points.
    const double scale = (outline.right - outline.left) / 1224.0;
    ASSERT_NEAR((outline.bottom - outline.top) / 792.0, scale, 0.01);

    // Red pixels near the point (points from the left page's top left
    // corner): within two pixels across and three along the bar.
    auto redNear = [&](double x, double y) {
        const int px = outline.left + static_cast<int>(std::lround(x * scale));
        const int py = outline.top + static_cast<int>(std::lround(y * scale));
        int red = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                red += IsRed(image.getPixelAt(px + dx, py + dy)) ? 1 : 0;
        return red;
    };
    // Bars 2 points wide, a line (14.4 points) high, at the start of each
    // tagged stretch and at the end of its last character: the frames'
    // text stands 4 points inside them, set in the default font at 12
    // points.
    const auto advance = ardotest::DefaultFontAdvance;
    struct Mark {
        const char* what;
        double x, top;
    };
    const Mark marks[] = {
        {"start of the title", 41, 40},
        {"end of the title", 40 + advance(L"Harbour reopens after the storm") - 1, 40},
        {"start of the body", 41, 104},
        {"start of the tides' title", 612 + 41, 40},
        {"end of the tides' title", 612 + 40 + advance(L"Tides on Monday") - 1, 40},
    };
    for (const Mark& mark : marks)
        EXPECT_GT(redNear(mark.x, mark.top + 7.2), 0) << mark.what;
    // The body's end on its second line.
    int bodyEnd = 0;
    for (double x = 42; x < 392; x += 1)
        bodyEnd += redNear(x, 104 + 14.4 + 7.2);
    EXPECT_GT(bodyEnd, 0) << "end of the body on its second line";

    // Nowhere else: not inside the title's words, not on the empty parts of
    // the pages.
    int stray = 0;
    for (double y = 420; y < 780; y += 2)
        for (double x = 10; x < 1214; x += 2)
            stray += redNear(x, y) > 0 ? 1 : 0;
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(redNear(120, 43), 0);
}

}  // namespace
