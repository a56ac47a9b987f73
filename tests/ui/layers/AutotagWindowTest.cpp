// The autotag layer in the windowed shell with both plug-ins loaded, on the
// demo publication's page document, whose first page carries a region of
// two rows around its title and body: shown (the layer is on at first) in
// the region's own translucent green with the row divider as a dark line,
// and gone once the layer is switched off from the Ardo menu.

#include "DemoPublication.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <filesystem>

namespace {

using ardotest::Eventually;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Green over white at a tenth: a little less red and blue than green.
bool IsTinted(juce::Colour c) { return c.getGreen() > 240 && c.getRed() < 236 && c.getBlue() < 236; }

class AutotagWindow : public testing::Test, protected ardotest::ShellTalk {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fPublication);
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }

    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        return ShellTalk::Picture(shell, folder, "main-window.png");
    }

    ardotest::TempDir fHome{"autotag-window"};
    std::filesystem::path fPublication = std::filesystem::path(fHome.Path()) / "publication";
};

TEST_F(AutotagWindow, TheDemoPagesRegionShowsWithItsRowsUntilTheLayerIsSwitchedOff)
{
    const std::string dir = ardotest::RuntimeDir();
    ardotest::ShellProcess shell({"--plugin", dir + "/ArdoModel.so", "--plugin", dir + "/ArdoUI.so",
                                  (fPublication / "page-500.indd").string(), "--windowed", "--input", fHome / "input"},
                                 fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();

    const juce::Image shown = Picture(shell, "shown");
    ASSERT_TRUE(shown.isValid()) << shell.Output();
    const ardotest::Outline outline = ardotest::FindOutline(shown);
    ASSERT_GE(outline.top, 0) << "no page outline in the picture";
    const double scale = (outline.right - outline.left) / 1224.0;  // two letter pages side by side
    // Pixels of the picture at points from the left page's top-left corner.
    auto at = [&](const juce::Image& image, double x, double y) {
        return image.getPixelAt(outline.left + static_cast<int>(std::lround(x * scale)),
                                outline.top + static_cast<int>(std::lround(y * scale)));
    };
    // The region spans (30, 30) to (402, 226); its rows meet at y 128.
    // Points in it away from the frames' text: the right margin beside the
    // title and the body.
    EXPECT_TRUE(IsTinted(at(shown, 399, 180))) << at(shown, 399, 180).toString();
    EXPECT_TRUE(IsTinted(at(shown, 399, 60)));
    EXPECT_FALSE(IsTinted(at(shown, 420, 180))) << "outside the region";
    EXPECT_FALSE(IsTinted(at(shown, 399, 240)));
    // The divider between the two rows: a dark line across the margin.
    auto dividerAt = [&](const juce::Image& image) {
        int dark = 0;
        for (double dy = -1.5; dy <= 1.5; dy += 0.5)
            dark += ardotest::IsDark(at(image, 399, 128 + dy)) ? 1 : 0;
        return dark;
    };
    EXPECT_GT(dividerAt(shown), 0) << "the row divider";

    // Switched off from the menu, the layer is not drawn.
    Do(shell, "menu Ardo:View:Show Autotag Layer", "menu picked: Ardo:View:Show Autotag Layer");
    Do(shell, "draw", "input: draw");
    const juce::Image hidden = Picture(shell, "hidden");
    ASSERT_TRUE(hidden.isValid());
    EXPECT_FALSE(IsTinted(at(hidden, 399, 180)));
    EXPECT_EQ(dividerAt(hidden), 0);

    Do(shell, "quit", "input: quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
