// The item list's context menu in the windowed shell with both plug-ins,
// logged in against the stand-in server whose store holds the demo
// publication: the demo user checks page 101 out (its entities become
// editable), the content palette lists the entities, a right click on an
// entity's row opens its type's menu (ArdoUI's popup), and
// "Rename" asks for the new name, which the server keeps and the row shows.

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using ardotest::DarkPixels;
using ardotest::Eventually;
using ardotest::SameArea;

constexpr int kDemoUser = 1001;
constexpr int kSetProperty = 171;
constexpr int kDisplayState = 39;
constexpr const wchar_t* kStatusKey = L"ContentPalette/IDContentComp";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ItemMenusWindow : public testing::Test {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fDir / "publication");
        fStore = std::make_unique<ardopeer::EditorialStore>(fDir / "publication", fDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(fDir / "publication");
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kDemoUser, L"demo", L"demo", L"Demo User"));
        // The content palette's rights everywhere; removing entities in the
        // demo publication's context (its CE, 1).
        ardopeer::PeerPrivilegeGroup everywhere;
        for (int privilege : {1084, 1085})
            everywhere.privileges.emplace_back(privilege, 1);
        ardopeer::PeerPrivilegeGroup publication;
        publication.groupId = 1;
        publication.privileges.emplace_back(kRemovePrivilege, 1);
        fSessions.SetPrivileges(kDemoUser, {everywhere, publication}, {});
        // The query chosen in an earlier run lists the demo's entities.
        fSessions.PutUserPreference(kDemoUser, kDisplayState, kStatusKey, L"<QUERYDATA queryId=\"1\"></QUERYDATA>");
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({701, kDemoUser, L"demo", 1});
        ASSERT_TRUE(fDesktop.Start());
        fMiniPort = ardotest::ClosedLoopbackPort();
        fs::create_directories(fHome);
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=60\n");
        fInput = std::make_unique<ardotest::ShellInput>(fHome / "input");
        ASSERT_TRUE(fInput->IsOpen());
    }

    void Say(const std::string& line) { ASSERT_TRUE(fInput->Say(line)); }
    void Do(ardotest::ShellProcess& shell, const std::string& line, const std::string& answer)
    {
        ASSERT_TRUE(fInput->Do(shell, line, answer)) << line << "\n" << shell.Output();
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder, const std::string& name)
    {
        const fs::path path = fHome / folder / name;
        Do(shell, "screenshot " + (fHome / folder).string(), "picture written: " + path.string());
        return juce::ImageFileFormat::loadFrom(juce::File(path.string()));
    }
    // The size of the plug-in window that opened last with that title.
    static juce::Point<int> ShownSize(const std::string& output, const std::string& title)
    {
        const std::regex shown("plug-in window shown: " + title + R"( \((\d+)x(\d+)\))");
        juce::Point<int> size;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), shown); it != std::sregex_iterator(); ++it)
            size = {std::stoi((*it)[1]), std::stoi((*it)[2])};
        return size;
    }

    static constexpr int kRemovePrivilege = 50;
    ardotest::TempDir fDir{"item-menus"};
    fs::path fHome = fDir / "demo";
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    ardopeer::DesktopClientPeer fDesktop;
    int fMiniPort = 0;
    std::unique_ptr<ardotest::ShellInput> fInput;
};

TEST_F(ItemMenusWindow, ARightClickOnAnEntityOpensItsMenuAndRenameReachesTheServerAndTheList)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
        << shell.Output();
    ASSERT_EQ(ardopeer::SendMiniCommand(fMiniPort, "checkout pages=101 layout content").Describe(), "ok")
        << shell.Output();
    Do(shell, "show-panel Content", "panel shown: Content");

    // The picture holds the panel's title (20) above the view: the buttons'
    // row (24), the tree and the items view sharing what the bar (8), the
    // query row (22), the strip (40) and the rest leave. The items view: its
    // tabs (30) over the front tab's list (a border of 8 inside a line of 1,
    // the header 20), whose rows are 18 high. The query lists entities only:
    // theirs is the one tab.
    constexpr int kTitle = 20;
    juce::Image before;
    int listTop = 0;
    const auto listRow = [&](int index) { return juce::Rectangle<int>(12, kTitle + listTop + 18 * index + 2, 230, 14); };
    ASSERT_TRUE(Eventually([&] {
        before = Picture(shell, "before", "panel-content.png");
        if (!before.isValid())
            return false;
        const int half = (before.getHeight() - kTitle - 64 - 15 - 30) / 2;
        listTop = 24 + half + 8 + 22 + 59;
        return DarkPixels(before, listRow(0)) > 20 && DarkPixels(before, listRow(1)) > 20;
    })) << shell.Output();

    // The first entity's menu (ArdoUI's popup, "menu"): Remove, then Rename.
    const std::string names[] = {TwUTF8Conv::Narrow(fStore->EntityName(601)),
                                 TwUTF8Conv::Narrow(fStore->EntityName(602))};
    Do(shell, "click-panel right 60 " + std::to_string(listTop + 9) + " Content", "plug-in window shown: menu (");
    const juce::Point<int> menu = ShownSize(shell.Output(), "menu");
    ASSERT_GT(menu.y, 20) << shell.Output();
    // The menu paints itself on its own: on a loaded machine the first
    // picture may come before.
    int shot = 0;
    EXPECT_TRUE(Eventually([&] {
        const fs::path folder = fHome / ("menu-" + std::to_string(++shot));
        Do(shell, "screenshot " + folder.string(), (folder / "dialog-menu.png").string());
        return fs::file_size(folder / "dialog-menu.png") > 500u;
    })) << shell.Output();

    Do(shell, "click-dialog 30 " + std::to_string(menu.y * 3 / 4), "clicked in menu");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: menu"); }))
        << shell.Output();
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window shown: Ardo Rename EI ("); }))
        << shell.Output();
    // The name field holds the old name, all of it selected when it has the
    // focus: the typed text replaces it.
    Do(shell, "type Harbour news", "key s\n");
    Do(shell, "key return", "key return");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Ardo Rename EI"); }))
        << shell.Output();

    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(kSetProperty) == 1u; })) << shell.Output();
    const bool first = fStore->EntityName(601) == L"Harbour news";
    EXPECT_TRUE(first || fStore->EntityName(602) == L"Harbour news")
        << TwUTF8Conv::Narrow(fStore->EntityName(601)) << " / " << TwUTF8Conv::Narrow(fStore->EntityName(602));
    EXPECT_EQ(TwUTF8Conv::Narrow(fStore->EntityName(first ? 602 : 601)), names[first ? 1 : 0]) << "the other kept";

    // The row shows the new name.
    EXPECT_TRUE(Eventually([&] {
        const juce::Image after = Picture(shell, "after", "panel-content.png");
        return after.isValid() && !SameArea(before, after, listRow(0));
    })) << shell.Output();

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
