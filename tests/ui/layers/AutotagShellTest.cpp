// The autotag panel and the autotag engine in the windowed shell with both
// plug-ins logged in against the stand-ins: the demo page is checked out,
// its title and body frames are given autotag types (as the panel does,
// here through the shell's script requests), the panel shows the clicked
// frame's type and its "+" raises the defaults' order, and "Autotag
// Document" from the Ardo menu makes the page's
// autotag entity on the server, whose content the check-in then brings:
// the title's element before the body's, in node-id order (the region's
// first row holds the title).

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

using ardotest::Eventually;

constexpr int kUserId = 1001;
constexpr int kCreateEI = 75;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int DarkPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int dark = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            dark += image.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    return dark;
}

bool SameArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

class AutotagShell : public testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        fFacts = ardodemo::MakeDemoPublication(fDir / "publication");
        fStore = std::make_unique<ardopeer::EditorialStore>(fDir / "publication", fDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(fDir / "publication");
        fStore->SetContents(fContents.get());
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"demo", L"demo", L"Demo User"));
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({701, kUserId, L"demo", 1});
        ASSERT_TRUE(fDesktop.Start());
        fMiniPort = ardotest::ClosedLoopbackPort();
        fs::create_directories(fHome);
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=60\n");
        ASSERT_EQ(mkfifo((fHome / "input").c_str(), 0600), 0);
        fInput = open((fHome / "input").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fInput, 0);
        ardotest::WriteFile(fHome / "requests", "");
    }
    void TearDown() override
    {
        if (fInput >= 0)
            close(fInput);
    }

    void Do(ardotest::ShellProcess& shell, const std::string& line, const std::string& answer)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(fInput, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), answer); })) << line << "\n" << shell.Output();
    }
    // A script request to the shell and its answer.
    std::string Ask(const std::string& request)
    {
        const size_t before = Answers().size();
        std::ofstream(fHome / "requests", std::ios::app) << request << "\n";
        if (!Eventually([&] { return Answers().size() > before; }))
            return "no answer";
        return Answers()[before];
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        const std::string path = (fHome / folder / "panel-autotag.png").string();
        Do(shell, "screenshot " + (fHome / folder).string(), "picture written: " + path);
        return juce::ImageFileFormat::loadFrom(juce::File(path));
    }
    std::vector<std::string> Answers()
    {
        std::vector<std::string> lines;
        std::ifstream in(fHome / "answers");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    ardotest::TempDir fDir{"autotag-shell"};
    fs::path fHome = fs::path(fDir.Path()) / "home";
    ardodemo::DemoFacts fFacts;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    ardopeer::DesktopClientPeer fDesktop;
    int fMiniPort = 0;
    int fInput = -1;
};

TEST_F(AutotagShell, AutotaggingTheDemoPageMakesItsEntityWithTheContentInNodeIdOrder)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", "--requests", fHome / "requests",
                                  "--answers", fHome / "answers"},
                                 fHome.string());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();
    ASSERT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkout pages=" + std::to_string(fFacts.page) +
                                                             " layout content")
                        .Describe())
        << shell.Output();

    const std::string title = "item:" + std::to_string(fFacts.titleFrame);
    const std::string body = "item:" + std::to_string(fFacts.bodyFrame);
    EXPECT_EQ(Ask("set " + body + " Twal 2").rfind("ok", 0), 0u) << shell.Output();
    EXPECT_EQ(Ask("set " + title + " Twal 1").rfind("ok", 0), 0u);

    // The panel, with the type list from the server: nothing selected, the
    // combo is empty; a click on the title frame (the spread lies 396
    // points down the pasteboard) shows its type's name there.
    Do(shell, "show-panel Autotag", "panel shown: Autotag");
    const juce::Image empty = Picture(shell, "empty");
    ASSERT_TRUE(empty.isValid()) << shell.Output();
    constexpr int kTitle = 20;  // the panel's title above its view
    const juce::Rectangle<int> combo(100, kTitle + 4, 80, 14);
    EXPECT_EQ(DarkPixels(empty, combo), 0);
    for (const char* kind : {"mouse-down 100 56", "mouse-up 100 56"})
        Do(shell, kind, std::string("input: ") + kind);
    juce::Image typed;
    ASSERT_TRUE(Eventually([&] {
        typed = Picture(shell, "typed");
        return typed.isValid() && DarkPixels(typed, combo) > 10;
    })) << "the title's type in the combo\n" << shell.Output();

    // With no region selected, the "+" of the order (the right end of its
    // slider) raises the defaults' order number, shown in its box.
    const juce::Rectangle<int> order(96, kTitle + 146, 40, 18);
    Do(shell, "click-panel " + std::to_string(empty.getWidth() - 28) + " 155 Autotag", "clicked in Autotag");
    ASSERT_TRUE(Eventually([&] {
        const juce::Image raised = Picture(shell, "raised");
        return raised.isValid() && !SameArea(typed, raised, order);
    })) << shell.Output();

    const size_t created = fPeer.CountRequests(kCreateEI);
    Do(shell, "menu Ardo:Autotag Document", "menu picked: Ardo:Autotag Document");
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(kCreateEI) == created + 1; })) << shell.Output();

    // The check-in runs the autotag pass once more and brings the contents.
    Do(shell, "menu Ardo:Check In:Layout and Content", "menu picked: Ardo:Check In:Layout and Content");
    ASSERT_TRUE(Eventually([&] { return fStore->DocumentVersion(fFacts.document) == 2; })) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(kCreateEI), created + 2);
    std::string autotagContent;
    for (const auto& entry : fs::directory_iterator(fStore->DocumentFile(fFacts.document, 2).parent_path())) {
        const std::string text = ardotest::ReadFile(entry.path());
        if (entry.path().filename().string().rfind("ei-", 0) == 0 && Contains(text, "<TITLE nodeid=\"2\"") &&
            !Contains(text, "style="))
            autotagContent = text;
    }
    // The frames' text (with the exporter's marks) in each element.
    const size_t titleAt = autotagContent.find("<TITLE nodeid=\"2\">");
    const size_t bodyAt = autotagContent.find("<P nodeid=\"3\">");
    ASSERT_NE(titleAt, std::string::npos) << autotagContent;
    ASSERT_NE(bodyAt, std::string::npos) << autotagContent;
    EXPECT_LT(titleAt, bodyAt);
    const size_t titleText = autotagContent.find("Harbour reopens after the storm");
    const size_t bodyText = autotagContent.find(fFacts.bodyText.substr(0, 20));
    EXPECT_TRUE(titleText > titleAt && titleText < bodyAt) << autotagContent;
    EXPECT_GT(bodyText, bodyAt) << autotagContent;

    Do(shell, "quit", "input: quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
