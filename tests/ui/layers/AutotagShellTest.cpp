// The autotag panel and the autotag engine in the windowed shell with both
// plug-ins logged in against the stand-ins: the demo page is checked out,
// its title and body frames are clicked and given autotag types in the
// panel's combo, the panel's "+" raises the defaults' order, the page's
// region is replaced by one drawn around each frame, and "Autotag
// Document" from the Ardo menu makes the page's autotag entity on the
// server, whose content the check-in then brings: the title's element
// before the body's, in node-id order.

#include "MiniServerClient.h"
#include "PagePicture.h"
#include "ShellWindowFixture.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

using ardotest::Eventually;
using ardotest::SameArea;
using ardotest::DarkPixels;

constexpr int kCreateEI = 75;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AutotagShell : public ardotest::ShellWindowFixture {
protected:
    AutotagShell() : ShellWindowFixture("autotag-shell") {}

    void PreparePeers() override { fStore->SetContents(fContents.get()); }

    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        return ShellWindowFixture::Picture(shell, folder, "panel-autotag.png");
    }
};

TEST_F(AutotagShell, AutotaggingTheDemoPageMakesItsEntityWithTheContentInNodeIdOrder)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.string());
    ASSERT_NO_FATAL_FAILURE(WaitForWindows(shell));
    ASSERT_EQ("ok", ardopeer::SendMiniCommand(fMiniPort, "checkout pages=" + std::to_string(fFacts.page) +
                                                             " layout content")
                        .Describe())
        << shell.Output();

    const std::string title = "item:" + std::to_string(fFacts.titleFrame);
    const std::string body = "item:" + std::to_string(fFacts.bodyFrame);

    // The panel, with the type list from the server: nothing selected, the
    // combo is empty.
    Do(shell, "show-panel Autotag", "panel shown: Autotag");
    const juce::Image empty = Picture(shell, "empty");
    ASSERT_TRUE(empty.isValid()) << shell.Output();
    constexpr int kTitle = 20;  // the panel's title above its view
    const juce::Rectangle<int> combo(100, kTitle + 4, 80, 14);
    EXPECT_EQ(DarkPixels(empty, combo), 0);

    // A frame clicked on the page (the spread lies 396 points down the
    // pasteboard), then a type picked in the combo's list: "none", then the
    // server's types in its order (Title, Body, Picture).
    const auto pickType = [&](const std::string& point, int row) {
        for (const std::string kind : {"mouse-down ", "mouse-up "})
            Do(shell, kind + point, "input: " + kind + point);
        const size_t before = shell.Output().size();
        Do(shell, "click-panel 150 11 Autotag", "clicked in Autotag");
        const std::regex shown(R"(plug-in window shown: (.*) \((\d+)x(\d+)\))");
        std::smatch size;
        std::string output;
        ASSERT_TRUE(Eventually([&] {
            output = shell.Output().substr(before);
            return std::regex_search(output, size, shown);
        })) << "the combo's list\n" << shell.Output();
        const std::string list = size[1];
        const int width = std::stoi(size[2]), height = std::stoi(size[3]);
        // The list holds "none" and the three types, one row each; it takes
        // no release in its first moments (the release of the press that
        // opened it), so the row is clicked until the list closes.
        constexpr int kRows = 4;
        const std::string click =
            "click-dialog " + std::to_string(width / 2) + " " + std::to_string(height * (2 * row + 1) / (2 * kRows));
        const std::string closed = "plug-in window closed: " + list;
        ASSERT_TRUE(Eventually([&] {
            if (shell.Output().find(closed, before) != std::string::npos)
                return true;
            const size_t asked = shell.Output().size();
            Say(click);
            // Its answer, before the next try.
            Eventually([&] {
                const std::string said = shell.Output().substr(asked);
                return Contains(said, "clicked in " + list) || Contains(said, "no plug-in window is shown");
            });
            return false;
        })) << shell.Output();
    };
    pickType("100 56", 1);
    EXPECT_TRUE(Contains(Ask("get " + title + " Twal"), "= 1")) << shell.Output();
    juce::Image typed;
    ASSERT_TRUE(Eventually([&] {
        typed = Picture(shell, "typed");
        return typed.isValid() && DarkPixels(typed, combo) > 10;
    })) << "the title's type in the combo\n" << shell.Output();
    pickType("100 160", 2);
    EXPECT_TRUE(Contains(Ask("get " + body + " Twal"), "= 2")) << shell.Output();
    EXPECT_TRUE(Contains(Ask("get " + title + " Twal"), "= 1")) << "only the selected frame changes";

    // With no region selected, the "+" of the order (the right end of its
    // slider) raises the defaults' order number, shown in its box.
    const juce::Rectangle<int> order(96, kTitle + 146, 40, 18);
    const std::string plus = "click-panel " + std::to_string(empty.getWidth() - 28) + " 155 Autotag";
    Do(shell, plus, "clicked in Autotag");
    ASSERT_TRUE(Eventually([&] {
        const juce::Image raised = Picture(shell, "raised");
        return raised.isValid() && !SameArea(typed, raised, order);
    })) << shell.Output();

    // The page's region is deleted, and one drawn around each frame: the
    // title's with the defaults' order, the body's raised once more by the
    // "+" while it is selected, so the title comes first.
    Do(shell, "tool 0x186200kArdoAutotagSelectToolStringKey", "tool selected: 0x186200kArdoAutotagSelectToolStringKey");
    for (const char* line : {"mouse-down 200 90", "mouse-up 200 90", "key delete"})
        Do(shell, line, std::string("input: ") + line);
    for (const char* area : {"30 30 402 90", "30 94 402 226"}) {
        Do(shell, "tool 0x186200kArdoAutotagToolStringKey", "tool selected: 0x186200kArdoAutotagToolStringKey");
        Do(shell, std::string("drag ") + area, std::string("input: drag ") + area);
    }
    Do(shell, plus, "clicked in Autotag");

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
