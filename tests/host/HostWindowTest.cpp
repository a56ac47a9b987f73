// The windowed shell under the X display, driven by its input lines, with
// both plug-ins and the test plug-in loaded: menus, the tool box and a
// tracker, keys, draw events, a panel, drag and drop and a dialog; and the
// pictures it writes.

#include "ShellProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

using ardotest::ShellProcess;
using ardotest::TempDir;

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// The host's test plug-in alone.
std::vector<std::string> TestPluginOnly() { return {"--plugin", ardotest::RuntimeDir() + "/host_test_plugin.so"}; }

std::vector<std::string> AllPlugins()
{
    const std::string dir = ardotest::RuntimeDir();
    return {"--plugin", dir + "/ArdoModel.so", "--plugin", dir + "/ArdoUI.so", "--plugin",
            dir + "/host_test_plugin.so"};
}

// The lines the test plug-in and the shell said, in order.
std::vector<std::string> Said(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return std::string::npos;
}

class HostWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
    }

    // Runs the windowed shell on the demo document with the input lines;
    // answers its output once it has quit.
    // The shell with every plug-in, or with the host's test plug-in alone.
    std::string Run(const std::string& input, bool allPlugins = true)
    {
        const std::string inputFile = fHome / "input.txt";
        ardotest::WriteFile(inputFile, input);
        std::vector<std::string> args = allPlugins ? AllPlugins() : TestPluginOnly();
        for (const char* arg : {"--demo", "--windowed", "--input"})
            args.emplace_back(arg);
        args.push_back(inputFile);
        ShellProcess shell(args, fHome.Path());
        EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
        return shell.Output();
    }

    TempDir fHome{"home"};
};

TEST_F(HostWindow, MenuPicksReachTheActionComponentAndDisabledItemsDoNot)
{
    const auto lines = Said(Run("menu Test:Test Action\n"
                                "menu Test:Disabled Action\n"
                                "menu Test:Toggle\n"
                                "menu Test:No Such Item\n"
                                "quit\n"));
    const std::string all = Join(lines);
    EXPECT_NE(IndexOf(lines, "test plug-in: action 0x7D0300"), std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: menu item not available: Test:Disabled Action"), std::string::npos) << all;
    EXPECT_EQ(IndexOf(lines, "test plug-in: action 0x7D0301"), std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "test plug-in: action 0x7D0302"), std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: menu item not available: Test:No Such Item"), std::string::npos) << all;
    // The shell quits in order.
    EXPECT_NE(IndexOf(lines, "test plug-in: shutdown"), std::string::npos) << all;
}

TEST_F(HostWindow, ToolDragTracksThroughThePluginsTrackerAndKeysReachItsHandler)
{
    const auto lines = Said(Run("tool Test tool\n"
                                "drag 100 120 300 260 4\n"
                                "key backspace\n"
                                "tool Selection\n"
                                "key backspace\n"
                                "quit\n"));
    const std::string all = Join(lines);
    const size_t selected = IndexOf(lines, "test plug-in: tool selected");
    const size_t begin = IndexOf(lines, "test plug-in: track begin 100 120", selected);
    ASSERT_NE(begin, std::string::npos) << all;
    // Every step of the drag, in order, then the release at the end point.
    size_t at = begin;
    for (const char* step : {"150 155", "200 190", "250 225", "300 260"}) {
        at = IndexOf(lines, std::string("test plug-in: track continue ") + step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << all;
    }
    const size_t end = IndexOf(lines, "test plug-in: track end 300 260", at);
    ASSERT_NE(end, std::string::npos) << all;
    // Backspace reaches the tool's handler while the tool is active only.
    const size_t key = IndexOf(lines, "test plug-in: key backspace", end);
    ASSERT_NE(key, std::string::npos) << all;
    const size_t deselected = IndexOf(lines, "test plug-in: tool deselected", key);
    ASSERT_NE(deselected, std::string::npos) << all;
    EXPECT_EQ(IndexOf(lines, "test plug-in: key backspace", deselected), std::string::npos) << all;
}

// Input lines have bounds: a drag of two billion steps (once 46 hours of
// mouse events) and numbers no page has are refused, a line that seems
// never to end is dropped, and the lines after them run at once.
TEST_F(HostWindow, InputLinesBeyondTheirBoundsAreRefusedAndTheRestRuns)
{
    const std::string overlong = "menu " + std::string(100000, 'x');
    const auto lines = Said(Run("tool Test tool\n"
                                "drag 100 100 200 200 2000000000\n"
                                "mouse-down nan 10\n"
                                "select-text 1e300 1e300 1e300 -1e300\n" +
                                    overlong +
                                    "\n"
                                    "drag 100 120 300 260 2\n"
                                    "quit\n",
                                false));
    const std::string all = Join(lines);
    EXPECT_NE(IndexOf(lines, "ardo-host: bad drag (X Y TO-X TO-Y [STEPS], at most 1000 steps): 100 100 200 200 "
                             "2000000000"),
              std::string::npos)
        << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: unknown input: mouse-down nan 10"), std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: unknown input: select-text 1e300 1e300 1e300 -1e300"), std::string::npos)
        << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: input line dropped: " + std::to_string(overlong.size()) +
                                 " bytes, longer than 65536"),
              std::string::npos)
        << all;
    EXPECT_EQ(IndexOf(lines, "test plug-in: track begin 100 100"), std::string::npos) << all;
    const size_t begin = IndexOf(lines, "test plug-in: track begin 100 120");
    ASSERT_NE(begin, std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "test plug-in: track end 300 260", begin), std::string::npos) << all;
}

TEST_F(HostWindow, DrawEventsOfASpreadReachTheHandlerInTheirOrder)
{
    const auto lines = Said(Run("draw\nquit\n"));
    const std::string all = Join(lines);
    std::string events;
    for (const std::string& line : lines)
        if (line.rfind("test plug-in: draw events:", 0) == 0)
            events = line.substr(26);
    ASSERT_FALSE(events.empty()) << all;
    // Spread, the pages' layer with the page (and its master's items),
    // then the layer with the demo's five frames, each a shape.
    const std::regex order(
        "^ 2904 2905 2907 2908 290D 290E 2919 291A( 290A 290B 290C)* 291B 290F 2909"
        "( 290A 290B( 2916 2917 2918)* 290C)*"
        " 290A 290B 2916 2917 2918 2916 2917 2918 2916 2917 2918 2916 2917 2918 2916 2917 2918 290C"
        "( 290A 290B 290C)* 2906$");
    EXPECT_TRUE(std::regex_match(events, order)) << events;
}

TEST_F(HostWindow, PanelShowsInItsWindowAndItsDragDropsOnAPageItem)
{
    const auto lines = Said(Run("show-panel Test panel\n"
                                "drag-panel 40 40 200 200 Test panel\n"
                                "drag-panel 40 40 -500 -500 Test panel\n"
                                "menu Test:Test Dialog...\n"
                                "dialog-ok\n"
                                "quit\n"));
    const std::string all = Join(lines);
    EXPECT_NE(IndexOf(lines, "test plug-in: view in a window"), std::string::npos) << all;
    const size_t dropped = IndexOf(lines, "ardo-host: drag from Test panel: dropped");
    ASSERT_NE(dropped, std::string::npos) << all;
    EXPECT_TRUE(std::regex_match(lines[dropped - 1], std::regex("test plug-in: dropped on item [0-9]+")))
        << all;
    // Nothing under the point: no target takes it.
    EXPECT_NE(IndexOf(lines, "ardo-host: drag from Test panel: refused", dropped), std::string::npos) << all;
    // The dialog runs modally: set up, OK, applied, closed.
    const size_t shown = IndexOf(lines, "ardo-host: dialog shown: Test dialog");
    ASSERT_NE(shown, std::string::npos) << all;
    size_t at = shown;
    for (const char* step : {"test plug-in: dialog applied", "test plug-in: dialog closing",
                             "test plug-in: dialog ended with OK"}) {
        at = IndexOf(lines, step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << all;
    }
}

// A plug-in's modal loop ends as soon as it is told to, however many lines
// wait: each of its passes runs one line, and the lines left run once it
// has returned.
TEST_F(HostWindow, APluginsModalLoopReturnsWhileLinesKeepComing)
{
    std::string input = "menu Test:Serve Loop\nmenu Test:End Serve Loop\n";
    for (int i = 0; i < 20; ++i)
        input += "menu Test:Test Action\n";
    const auto lines = Said(Run(input + "quit\n", false));
    const std::string all = Join(lines);
    const size_t ended = IndexOf(lines, "ardo-host: menu picked: Test:End Serve Loop");
    ASSERT_NE(ended, std::string::npos) << all;
    const size_t returned = IndexOf(lines, "test plug-in: serve loop returned");
    ASSERT_NE(returned, std::string::npos) << all;
    EXPECT_LT(returned, IndexOf(lines, "ardo-host: input: menu Test:Test Action")) << all;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ardo-host: menu picked: Test:Test Action"), 20) << all;
}

// While a dialog is modal, keys are its own: Escape cancels it, and the
// next one runs as the first did. Lines go through a FIFO, each once what
// the last one did has been seen.
TEST_F(HostWindow, KeysReachTheModalDialog)
{
    const std::string fifo = fHome / "input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int input = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(input, 0);
    std::vector<std::string> args = AllPlugins();
    for (const char* arg : {"--demo", "--windowed", "--input"})
        args.emplace_back(arg);
    args.push_back(fifo);
    ShellProcess shell(args, fHome.Path());
    auto count = [&shell](const std::string& line) {
        const auto lines = Said(shell.Output());
        return std::count(lines.begin(), lines.end(), line);
    };
    auto step = [&](const std::string& line, const std::string& answer, long times) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_TRUE(ardotest::Eventually([&] { return count(answer) >= times; })) << line << "\n" << shell.Output();
    };
    step("menu Test:Test Dialog...", "ardo-host: dialog shown: Test dialog", 1);
    step("key escape", "test plug-in: dialog ended cancelled", 1);
    step("menu Test:Test Dialog...", "ardo-host: dialog shown: Test dialog", 2);
    step("dialog-ok", "test plug-in: dialog ended with OK", 1);
    step("key escape", "ardo-host: key to the layout view", 1);
    step("quit", "ardo-host: shut down", 1);
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
    close(input);
    EXPECT_EQ(count("test plug-in: dialog ended cancelled"), 1) << shell.Output();
    EXPECT_GE(count("ardo-host: key to the modal window"), 1) << shell.Output();
}

// Dark pixels (text) and pixels of the demo's blue box.
void CountPixels(const juce::Image& image, int& dark, int& blue)
{
    dark = 0;
    blue = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60)
                ++dark;
            if (std::abs(c.getRed() - 140) < 6 && std::abs(c.getGreen() - 179) < 6 && std::abs(c.getBlue() - 230) < 6)
                ++blue;
        }
}

TEST_F(HostWindow, ScreenshotWritesTheMainWindowWithThePageAndEveryPanelAndDialog)
{
    const std::string pictures = fHome / "pictures";
    std::vector<std::string> args = AllPlugins();
    args.emplace_back("--screenshot");
    args.push_back(pictures);
    ShellProcess shell(args, fHome.Path());
    ASSERT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();

    for (const char* name : {"main-window.png", "panel-test-panel.png", "panel-tools.png", "dialog-test-dialog.png"})
        EXPECT_GT(std::filesystem::exists(pictures + "/" + name) ? std::filesystem::file_size(pictures + "/" + name) : 0,
                  200u)
            << name << "\n"
            << shell.Output();
    const juce::Image main = juce::ImageFileFormat::loadFrom(juce::File(pictures + "/main-window.png"));
    ASSERT_TRUE(main.isValid());
    int dark = 0;
    int blue = 0;
    CountPixels(main, dark, blue);
    EXPECT_GT(blue, 2000) << "the demo's box";
    EXPECT_GT(dark, 500) << "the demo's text";
}

// Pixels of the test tracker's green sprite and of the test panel's yellow
// ground.
int CountColour(const std::string& png, const juce::Colour& colour)
{
    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(png));
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (std::abs(c.getRed() - colour.getRed()) < 8 && std::abs(c.getGreen() - colour.getGreen()) < 8 &&
                std::abs(c.getBlue() - colour.getBlue()) < 8)
                ++count;
        }
    return count;
}

const juce::Colour kSpriteGreen(0, 204, 0);
const juce::Colour kPanelYellow(255, 242, 153);

TEST_F(HostWindow, ATrackersSpriteDrawsOverThePageAndTheViewScrollsWhenTheMouseLeavesIt)
{
    const std::string during = fHome / "during";
    const std::string after = fHome / "after";
    const auto lines = Said(Run("tool Test tool\n"
                                "mouse-down 100 120\n"
                                "mouse-move 300 260\n"
                                "screenshot " + during + "\n"
                                "mouse-move 5000 260\n"
                                "mouse-up 5000 260\n"
                                "screenshot " + after + "\n"
                                "quit\n"));
    const std::string all = Join(lines);
    const size_t moved = IndexOf(lines, "test plug-in: track continue 300 260");
    ASSERT_NE(moved, std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: cursor 309: crosshair", moved), std::string::npos) << all;
    // Beyond the view's edge: the view scrolls by a step, the tracker hears
    // of it, and the track goes on.
    const size_t scrolled = IndexOf(lines, "ardo-host: layout scrolled by 48 0", moved);
    ASSERT_NE(scrolled, std::string::npos) << all;
    const size_t heard = IndexOf(lines, "test plug-in: autoscroll 48 0", scrolled);
    ASSERT_NE(heard, std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "test plug-in: track end 5000 260", heard), std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: cursor 0: arrow", heard), std::string::npos) << all;
    // The sprite is on the screen while tracking only.
    EXPECT_GT(CountColour(during + "/main-window.png", kSpriteGreen), 5000) << all;
    EXPECT_EQ(CountColour(after + "/main-window.png", kSpriteGreen), 0) << all;
}

TEST_F(HostWindow, KeysGoToTheFocusedPanelAndPanelsFloatAndDockAndProgressShowsInAWindow)
{
    const std::string floating = fHome / "floating";
    const std::string progress = fHome / "progress";
    const auto lines = Said(Run("show-panel Test panel\n"
                                "tool Test tool\n"
                                "menu Test:Focus Panel\n"
                                "key shift backspace\n"
                                "mouse-down 100 120\n"
                                "mouse-up 100 120\n"
                                "key backspace\n"
                                "float-panel Test panel\n"
                                "screenshot " + floating + "\n"
                                "picture " + floating + "/window.png\n"
                                "dock-panel Test panel\n"
                                "menu Test:Progress\n"
                                "screenshot " + progress + "\n"
                                "menu Test:Progress Done\n"
                                "quit\n",
                                false));
    const std::string all = Join(lines);
    // The focused panel's view takes the key with its modifier; after a
    // click in the page the active tool's handler has it.
    const size_t toPanel = IndexOf(lines, "ardo-host: key to the panel Test panel");
    ASSERT_NE(toPanel, std::string::npos) << all;
    EXPECT_EQ(lines[toPanel + 1], "test plug-in: panel key 8 shift") << all;
    const size_t toLayout = IndexOf(lines, "ardo-host: key to the layout view", toPanel);
    ASSERT_NE(toLayout, std::string::npos) << all;
    EXPECT_EQ(lines[toLayout + 1], "test plug-in: key backspace") << all;

    // Undocked, the view is put in its new window, photographed there, and
    // docked back into the main window.
    size_t at = IndexOf(lines, "ardo-host: input: float-panel Test panel", toLayout);
    for (const char* step : {"test plug-in: view without a window", "test plug-in: view in a window",
                             "ardo-host: panel floating: Test panel", "ardo-host: input: dock-panel Test panel",
                             "test plug-in: view without a window", "test plug-in: view in a window",
                             "ardo-host: panel docked: Test panel"}) {
        at = IndexOf(lines, step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << all;
    }
    EXPECT_GT(CountColour(floating + "/panel-test-panel.png", kPanelYellow), 5000) << all;
    // The window's picture shows the floating panel beside it.
    EXPECT_GT(CountColour(floating + "/window.png", kPanelYellow), 5000) << all;

    // The bar is a window while it is open.
    const size_t shown = IndexOf(lines, "ardo-host: progress window shown: Test progress [0 of 0..4]");
    ASSERT_NE(shown, std::string::npos) << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: picture written: " + progress + "/progress.png", shown), std::string::npos)
        << all;
    EXPECT_NE(IndexOf(lines, "ardo-host: progress window closed", shown), std::string::npos) << all;
}

}  // namespace
