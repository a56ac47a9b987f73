// The item list's context menu in the windowed shell with both plug-ins,
// logged in against the stand-in server whose store holds the demo
// publication: the demo user checks page 101 out (its entities become
// editable), the content palette lists the entities, a right click on an
// entity's row opens its type's menu (ArdoUI's popup), and
// "Rename" asks for the new name, which the server keeps and the row shows;
// "Remove", once confirmed, unlinks the entity from the page, which the
// page's check-in then reports to the server. The object property panel
// lists the demo's library or template document, whose menus check the
// library out and in and the document's pages out.

#include "ArdoRecords.h"
#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ardotest::DarkPixels;
using ardotest::Eventually;
using ardotest::SameArea;

constexpr int kDemoUser = 1001;
constexpr int kSetProperty = 171;
constexpr int kCheckIn = 50;
constexpr int kDisplayState = 39;
constexpr const wchar_t* kStatusKey = L"ContentPalette/IDContentComp";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ItemMenusWindow : public testing::Test, protected ardotest::ShellTalk {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        const ardodemo::DemoFacts demo = ardodemo::MakeDemoPublication(fDir / "publication");
        if (fObjectType == kTemplateType) {
            // The template search finds the issue's document, whose pages
            // its menu checks out, in place of the demo's template.
            const fs::path storeFile = fDir / "publication/store.txt";
            std::istringstream lines(ardotest::ReadFile(storeFile));
            std::string store, line;
            while (std::getline(lines, line))
                if (line.rfind("list|173|", 0) != 0)
                    store += line + "\n";
            store += "list|173|*|i:7|i:" + std::to_string(demo.document) + "|e:|e:|e:|s:" + demo.serverName +
                     "|i:1|b:0\n";
            ardotest::WriteFile(storeFile, store);
        }
        if (fExtremes)
            std::ofstream(fDir / "publication/store.txt", std::ios::app) << ExtremeLibraries();
        fStore = std::make_unique<ardopeer::EditorialStore>(fDir / "publication", fDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(fDir / "publication");
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kDemoUser, L"demo", L"demo", L"Demo User"));
        // The content palette's rights and removing entities everywhere (the
        // query's records carry no CE, so an entity's context is 0, 0).
        ardopeer::PeerPrivilegeGroup everywhere;
        // The object property panel, checking out template documents and
        // libraries.
        for (int privilege : {1084, 1085, kRemovePrivilege, 1087, 10, 1088})
            everywhere.privileges.emplace_back(privilege, 1);
        if (fExtremes)  // deleting libraries
            everywhere.privileges.emplace_back(kDeletePrivilege, 1);
        fSessions.SetPrivileges(kDemoUser, {everywhere}, {});
        // The object property panel lists the type chosen in an earlier run.
        fSessions.PutUserPreference(kDemoUser, kDisplayState, L"SelectorPalette/ObjectProperty",
                                    L"<OBJECTPROPERTYCOMP itemType=\"" + std::to_wstring(fObjectType) +
                                        L"\" dividerPos=\"200\"/>");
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
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome));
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

    // The shell with page 101 checked out (its entities editable) and the
    // content palette shown.
    void CheckOutAndShowContent(ardotest::ShellProcess& shell)
    {
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); }))
            << shell.Output();
        ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
            << shell.Output();
        ASSERT_EQ(ardopeer::SendMiniCommand(fMiniPort, "checkout pages=101 layout content").Describe(), "ok")
            << shell.Output();
        Do(shell, "show-panel Content", "panel shown: Content");
    }
    // The picture holds the panel's title (20) above the view: the buttons'
    // row (24), the tree and the items view sharing what the bar (8), the
    // query row (22), the strip (40) and the rest leave. The items view: its
    // tabs (30) over the front tab's list (a border of 8 inside a line of 1,
    // the header 20), whose rows are 18 high. The query lists entities only:
    // theirs is the one tab.
    static constexpr int kTitle = 20;
    juce::Rectangle<int> ListRow(int index) const
    {
        return juce::Rectangle<int>(12, kTitle + fListTop + 18 * index + 2, 230, 14);
    }
    // Waits for both rows in the panel's picture (kept as fBefore).
    void WaitForTheRows(ardotest::ShellProcess& shell)
    {
        ASSERT_TRUE(Eventually([&] {
            fBefore = Picture(shell, "before", "panel-content.png");
            if (!fBefore.isValid())
                return false;
            const int half = (fBefore.getHeight() - kTitle - 64 - 15 - 30) / 2;
            fListTop = 24 + half + 8 + 22 + 59;
            return DarkPixels(fBefore, ListRow(0)) > 20 && DarkPixels(fBefore, ListRow(1)) > 20;
        })) << shell.Output();
    }
    // The first row's menu (ArdoUI's popup, "menu"); its size.
    juce::Point<int> OpenFirstRowsMenu(ardotest::ShellProcess& shell)
    {
        Do(shell, "click-panel right 60 " + std::to_string(fListTop + 9) + " Content", "plug-in window shown: menu (");
        return ShownSize(shell.Output(), "menu");
    }
    // Waits for the line in what the shell says from `from` on.
    static bool Saw(const ardotest::ShellProcess& shell, size_t from, const std::string& line)
    {
        return Eventually([&] { return shell.Output().find(line, from) != std::string::npos; });
    }

    // Once the client is ready, the object property panel shown and "Apply
    // Filter" pressed: the row of the one object it finds (its middle in
    // the panel's view), -1 when none came.
    int ListTheObject(ardotest::ShellProcess& shell)
    {
        EXPECT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); }))
            << shell.Output();
        EXPECT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
            << shell.Output();
        Do(shell, "show-panel Object Property", "panel shown: Object Property");
        // Below the type row (40) the tabs (their bar 30 high) and the item
        // list share the panel; "Apply Filter" is the lowest text at the
        // filter bar's bottom left over the empty list.
        const juce::Image first = Picture(shell, "first", "panel-object-property.png");
        if (!first.isValid())
            return -1;
        const int bottom = first.getHeight() - 40;
        const int buttons = ardotest::LowestDarkRow(first, {}, 50, 100, kTitle + 80, bottom) - kTitle;
        EXPECT_GT(buttons, 80) << shell.Output();
        Do(shell, "click-panel " + std::to_string(8 + 8 + 60) + " " + std::to_string(buttons) + " Object Property",
           "clicked in Object Property");
        int row = -1;
        EXPECT_TRUE(Eventually([&] {
            const juce::Image listed = Picture(shell, "listed", "panel-object-property.png");
            row = listed.isValid() ? ardotest::LowestDarkRow(listed, first, 12, 120, kTitle + buttons + 12, bottom) : -1;
            return row > 0;
        })) << shell.Output();
        return row > 0 ? row - kTitle : -1;
    }
    // Picks the entry of the object's menu that `downs` presses of the
    // down key reach.
    void PickFromObjectsMenu(ardotest::ShellProcess& shell, int row, int downs)
    {
        Do(shell, "click-panel right 40 " + std::to_string(row) + " Object Property", "plug-in window shown: menu (");
        const size_t picked = shell.Output().size();
        for (int i = 0; i < downs; ++i)
            Do(shell, "key down", "key down");
        Do(shell, "key return", "key return");
        ASSERT_TRUE(Saw(shell, picked, "plug-in window closed: menu")) << shell.Output();
    }

    juce::Image fBefore;
    int fListTop = 0;
    int fObjectType = kLibraryType;
    bool fExtremes = false;  // libraries with extreme ids and names

    // Ids at the ends of the 32-bit range and around 0, so that a
    // difference of two wraps; the demo's entity ids 601 and 602 among
    // them; more than sixteen, so that a sort partitions.
    static constexpr int kExtremeIds[] = {INT_MAX, INT_MIN, -1, 0, 1, 1 << 30, -(1 << 30), INT_MAX - 1, INT_MIN + 1,
                                          601, 602, 2, 3, 4, 5, 6, 7, 8};
    static std::string ExtremeLibraries()
    {
        const char* const names[] = {"  ", " 9", "a10", "A010", "a 10 b", "\xc3\xa9t\xc3\xa9 2", "zz", "Z", "10"};
        std::string lines;
        int i = 0;
        for (int id : kExtremeIds)
            lines += "library|" + std::to_string(id) + "|" + names[i++ % std::size(names)] + "|harbour-ads.indl\n";
        return lines;
    }

    static constexpr int kRemovePrivilege = 50;
    static constexpr int kDeletePrivilege = 1092;
    static constexpr int kTemplateType = 7;
    static constexpr int kLibraryType = 8;
    ardotest::TempDir fDir{"item-menus"};
    fs::path fHome = fDir / "demo";
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    ardopeer::DesktopClientPeer fDesktop;
    int fMiniPort = 0;
};

TEST_F(ItemMenusWindow, ARightClickOnAnEntityOpensItsMenuAndRenameReachesTheServerAndTheList)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    CheckOutAndShowContent(shell);
    WaitForTheRows(shell);

    // The first entity's menu (ArdoUI's popup, "menu"): Remove, then Rename.
    const std::string names[] = {TwUTF8Conv::Narrow(fStore->EntityName(601)),
                                 TwUTF8Conv::Narrow(fStore->EntityName(602))};
    const juce::Point<int> menu = OpenFirstRowsMenu(shell);
    ASSERT_GT(menu.y, 20) << shell.Output();
    // The menu paints itself on its own: on a loaded machine the first
    // picture may come before.
    int shot = 0;
    EXPECT_TRUE(Eventually([&] {
        const fs::path folder = fHome / ("menu-" + std::to_string(++shot));
        Do(shell, "screenshot " + folder.string(), (folder / "dialog-menu.png").string());
        return fs::file_size(folder / "dialog-menu.png") > 500u;
    })) << shell.Output();

    // Rename, the second entry (the menu's lower half), clicked: the menu
    // is told to the shell once a click in it counts.
    Do(shell, "click-dialog " + std::to_string(menu.x / 2) + " " + std::to_string(menu.y * 3 / 4), "clicked in menu");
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
        return after.isValid() && !SameArea(fBefore, after, ListRow(0));
    })) << shell.Output();

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace

namespace {

// The entities of the check-in's records (list 10) that it reports as not
// placed.
std::set<int> UnplacedInCheckIn(const std::vector<ardopeer::RecordedRequest>& requests)
{
    std::set<int> unplaced;
    for (const auto& request : requests) {
        if (!request.command || request.command->mCommandType != kCheckIn)
            continue;
        const tws__array* records = ardopeer::Params(request)->GetArray(10);
        for (int i = 0; records != nullptr && i < records->__sizeitem; ++i)
            if (tws__array* record = const_cast<tws__array*>(records->GetArray(static_cast<uint64_t>(i))))
                if (SDInfoEI entity(record); entity.GetUnplaced())
                    unplaced.insert(entity.GetEIId());
    }
    return unplaced;
}

// "Remove" is the menu's first entry: picked by keys, confirmed in the
// "Ardo" box. Nothing goes to the server then; the page's check-in reports
// the entity as no longer placed, and the other entity as placed.
TEST_F(ItemMenusWindow, RemoveConfirmedInTheShellIsReportedByThePagesCheckIn)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    CheckOutAndShowContent(shell);
    WaitForTheRows(shell);
    OpenFirstRowsMenu(shell);
    const size_t picked = shell.Output().size();
    Do(shell, "key down", "key down");
    Do(shell, "key return", "key return");
    ASSERT_TRUE(Saw(shell, picked, "plug-in window closed: menu")) << shell.Output();
    ASSERT_TRUE(Saw(shell, picked, "plug-in window shown: Ardo (")) << shell.Output();
    // Both buttons take Return: "Yes" (left of the middle, near the
    // bottom) is clicked.
    const juce::Point<int> box = ShownSize(shell.Output(), "Ardo");
    const size_t asked = shell.Output().size();
    Do(shell, "click-dialog " + std::to_string(box.x / 2 - 31) + " " + std::to_string(box.y - 22), "clicked in Ardo");
    ASSERT_TRUE(Saw(shell, asked, "plug-in window closed: Ardo")) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(kSetProperty), 0u);

    ASSERT_TRUE(Eventually([&] {
        return ardopeer::SendMiniCommand(fMiniPort, "checkin page=101 layout content").Describe() == "ok";
    })) << shell.Output();
    const std::set<int> unplaced = UnplacedInCheckIn(fPeer.Requests());
    EXPECT_TRUE(unplaced == std::set<int>{601} || unplaced == std::set<int>{602})
        << testing::PrintToString(unplaced) << "\n" << shell.Output();

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace

namespace {

constexpr int kLibrary = 800;
constexpr int kCheckInLibrary = 161;

// The regular files under the folder whose name ends so.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& end)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().ends_with(end))
            found.push_back(entry.path());
    return found;
}

// The library's menu in the object property panel: "Check out" (its first
// entry) fetches the library and opens it; then "Check in" (after "Undo
// check out", the one entry between them now enabled) uploads it, keeps a
// copy among the copies of the local repository and deletes the file.
TEST_F(ItemMenusWindow, ALibrarysMenuChecksItOutAndBackIn)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    const int row = ListTheObject(shell);
    ASSERT_GT(row, 0);

    PickFromObjectsMenu(shell, row, 1);
    ASSERT_TRUE(Eventually([&] { return fStore->LibraryHolder(kLibrary) == kDemoUser; })) << shell.Output();
    std::vector<fs::path> fetched;
    // The library is opened from the repository's folder of libraries as
    // soon as its file is there.
    ASSERT_TRUE(Eventually([&] {
        fetched = FilesEndingIn(fHome, ".indl");
        return fetched.size() == 1 && fetched.front().parent_path().string().ends_with("/Libraries/800");
    })) << shell.Output();
    const int version = fStore->LibraryVersion(kLibrary);

    PickFromObjectsMenu(shell, row, 3);
    ASSERT_TRUE(Eventually([&] { return fStore->LibraryHolder(kLibrary) == 0; })) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(kCheckInLibrary), 1u);
    EXPECT_EQ(fStore->LibraryVersion(kLibrary), version) << "not a new version";
    // The file goes once the server's answer is in.
    EXPECT_TRUE(Eventually([&] { return !fs::exists(fetched.front()); })) << fetched.front();
    const std::vector<fs::path> kept = FilesEndingIn(fHome, ".indl");
    ASSERT_EQ(kept.size(), 1u) << shell.Output();
    EXPECT_EQ(kept.front().filename(), fetched.front().filename());
    EXPECT_TRUE(kept.front().parent_path().string().ends_with("Copias/Libraries/800")) << kept.front();
    EXPECT_EQ(ardotest::ReadFile(kept.front()), ardotest::ReadFile(fStore->LibraryFile(kLibrary)))
        << "the server has what was uploaded";

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

class TemplateMenusWindow : public ItemMenusWindow {
protected:
    TemplateMenusWindow() { fObjectType = kTemplateType; }
};

constexpr int kPagesToCheckOut = 133;
constexpr int kCheckOutPages = 48;
constexpr int kDemoDocument = 500;

// The template document's "Check out" (its menu's first entry): the server
// names its pages, and the check-out order fetches them in that order.
TEST_F(TemplateMenusWindow, ATemplateDocumentsMenuChecksOutItsPagesInOrder)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    const int row = ListTheObject(shell);
    ASSERT_GT(row, 0);

    PickFromObjectsMenu(shell, row, 1);
    ASSERT_TRUE(Eventually([&] { return fStore->DocumentHolder(kDemoDocument) == kDemoUser; })) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(kPagesToCheckOut), 1u);
    std::vector<int> pages;
    for (const auto& request : fPeer.Requests())
        if (request.command && request.command->mCommandType == kCheckOutPages) {
            const tws__array* asked = ardopeer::Params(request)->GetArray(3);
            for (int i = 0; asked != nullptr && i < asked->__sizeitem; ++i)
                pages.push_back(asked->GetInt(static_cast<uint64_t>(i)));
        }
    EXPECT_EQ(pages, (std::vector<int>{101, 102}));

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace

namespace {

class ExtremeListsWindow : public ItemMenusWindow {
protected:
    ExtremeListsWindow() { fExtremes = true; }
};

// The object property panel lists libraries with extreme ids and names:
// each column of its list is sorted both ways by clicks on its header, and
// the shell goes on without a sanitizer's report. Deleting library 601
// from its menu then leaves the content palette's entity 601 listed.
TEST_F(ExtremeListsWindow, EveryColumnSortsExtremeValuesAndADeletedLibraryLeavesTheEntityOfItsId)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();
    // The object property panel in a window of its own, the content
    // palette docked with its two entities listed.
    Do(shell, "float-panel Object Property", "panel floating: Object Property");
    Do(shell, "show-panel Object Property", "panel shown: Object Property");
    Do(shell, "show-panel Content", "panel shown: Content");
    WaitForTheRows(shell);

    // "Apply Filter" lists every library (19 with the demo's).
    const juce::Image first = Picture(shell, "first", "panel-object-property.png");
    ASSERT_TRUE(first.isValid()) << shell.Output();
    const int bottom = first.getHeight() - 40;
    const int buttons = ardotest::LowestDarkRow(first, {}, 50, 100, kTitle + 80, bottom) - kTitle;
    ASSERT_GT(buttons, 80) << shell.Output();
    Do(shell, "click-panel " + std::to_string(8 + 8 + 60) + " " + std::to_string(buttons) + " Object Property",
       "clicked in Object Property");
    // The middle of the list's header below the text of "Apply Filter": the
    // rest of its button and the bar (20), the tabs' edge (2), the divider
    // (8), the list's outline (1) and half the header (10). The rows, 18
    // high, follow.
    const int header = buttons + 20 + 2 + 8 + 1 + 10;
    const juce::Rectangle<int> rows(10, kTitle + header + 12, first.getWidth() - 40, 18 * 6);
    juce::Image listed;
    ASSERT_TRUE(Eventually([&] {
        listed = Picture(shell, "listed", "panel-object-property.png");
        return listed.isValid() && ardotest::DarkPixels(listed, rows) > 100;
    })) << shell.Output();

    // Each of the four columns clicked twice, up and then down: "Name"
    // (165 wide), "ID", "Version" (60 each) and "Checked Out By", the part
    // of it in view.
    const int middles[] = {8 + 1 + 82, 8 + 1 + 165 + 30, 8 + 1 + 225 + 30, 8 + 1 + 285 + 40};
    ASSERT_LT(middles[3] + 40, first.getWidth()) << "every header in view";
    const auto clickHeader = [&](int x) {
        Do(shell, "click-panel " + std::to_string(x) + " " + std::to_string(header) + " Object Property",
           "clicked in Object Property");
    };
    for (int x : middles) {
        clickHeader(x);
        clickHeader(x);
    }
    // By id, down: INT_MAX, INT_MAX - 1, 2^30, 800, 602, 601, ...
    clickHeader(middles[1]);
    clickHeader(middles[1]);
    ASSERT_TRUE(Eventually([&] {
        const juce::Image sorted = Picture(shell, "sorted", "panel-object-property.png");
        return sorted.isValid() && !ardotest::SameArea(sorted, listed, rows);
    })) << shell.Output();

    // Library 601, the sixth row, deleted from its menu ("Delete", after
    // "Check out": the entries between are disabled), once confirmed.
    const int row601 = header + 10 + 18 * 5 + 9;
    PickFromObjectsMenu(shell, row601, 2);
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window shown: Ardo ("); })) << shell.Output();
    const juce::Point<int> box = ShownSize(shell.Output(), "Ardo");
    Do(shell, "click-dialog " + std::to_string(box.x / 2 - 31) + " " + std::to_string(box.y - 22), "clicked in Ardo");
    ASSERT_TRUE(Eventually([&] { return !fStore->LibraryExists(601); })) << shell.Output();
    EXPECT_TRUE(fStore->LibraryExists(602));

    // The content palette still lists both entities.
    const juce::Image after = Picture(shell, "after", "panel-content.png");
    EXPECT_TRUE(after.isValid() && SameArea(fBefore, after, ListRow(0)) && SameArea(fBefore, after, ListRow(1)))
        << shell.Output();

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
    EXPECT_FALSE(Contains(shell.Output(), "Sanitizer")) << shell.Output();
    EXPECT_FALSE(Contains(shell.Output(), "runtime error")) << shell.Output();
}

}  // namespace
