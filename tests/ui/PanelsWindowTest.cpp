// ArdoUI's panels inside the windowed shell, under the X display, with both
// plug-ins logged in against the stand-ins: the tool info panel shows the
// editorial data of what the synthetic clicks select (and nothing once the
// document is closed), and a click on the
// template box panel's "Template box" sets the flag on both selected boxes
// (read back through the document); the annotation panel, with nothing
// selected, edits the defaults of new annotations. ArdoUI's JUCE is served by the shell's
// loop: the clicks reach its window through its own X connection, and what
// it draws appears only once its repaint timer ran there.

#include "DLDocument.h"
#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "IDocument.h"
#include "FormulaImagePeer.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using ardotest::Eventually;
using ardotest::SameArea;
using ardotest::DarkPixels;
namespace fs = std::filesystem;

constexpr int kUserId = 31;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The pixels of the area in the light blue of selected rows.
int Highlighted(const juce::Image& image, juce::Rectangle<int> area)
{
    int found = 0;
    for (int y = area.getY(); y < std::min(area.getBottom(), image.getHeight()); ++y)
        for (int x = area.getX(); x < std::min(area.getRight(), image.getWidth()); ++x)
            found += image.getPixelAt(x, y) == juce::Colour(173, 216, 230) ? 1 : 0;
    return found;
}

class PanelsWindow : public testing::Test, protected ardotest::ShellTalk {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteShellClientConfig(fHome.Path(), fPeer.Port(), fDesktop.Port());
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }

    // The shell's arguments for the demo in its window, its input from the
    // home folder.
    std::vector<std::string> DemoArguments() const { return {"--demo", "--windowed", "--input", fHome / "input"}; }
    // Whether the shell opened its windows.
    static bool WindowsOpen(const ardotest::ShellProcess& shell)
    {
        return Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); });
    }
    // The shell told to quit, and ending well.
    void Quit(ardotest::ShellProcess& shell)
    {
        Say("quit");
        EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
    }

    // The annotation panel shown in the shell's column (the tall content
    // palette out of it, so the panel docks there), and its picture.
    juce::Image DockAnnotations(ardotest::ShellProcess& shell)
    {
        if (!WindowsOpen(shell))
            return {};
        Do(shell, "hide-panel Content", "input: hide-panel Content");
        Do(shell, "show-panel Annotations", "panel shown: Annotations");
        return Picture(shell, "before", "panel-annotations.png");
    }
    // The annotation panel closed and opened afresh, and its picture.
    juce::Image ReopenAnnotations(ardotest::ShellProcess& shell)
    {
        Do(shell, "hide-panel Annotations", "input: hide-panel Annotations");
        Do(shell, "show-panel Annotations", "panel shown: Annotations");
        return Picture(shell, "again", "panel-annotations.png");
    }

    ardotest::TempDir fPeerDir{"panels-peer"};
    ardotest::TempDir fHome{"panels-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
};

TEST_F(PanelsWindow, ToolInfoFollowsTheSelectionAndTemplateBoxFlagsBothBoxes)
{
    ardotest::ShellProcess shell({"--demo", "--structure", "--windowed", "--input", fHome / "input", "--requests",
                                  fHome / "requests", "--answers", fHome / "answers"},
                                 fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    std::smatch found;
    const std::string structure = shell.Output();
    ASSERT_TRUE(std::regex_search(structure, found, std::regex(R"(rectangle \(uid (\d+)\))"))) << structure;
    const std::string rectangle = found[1];
    ASSERT_TRUE(std::regex_search(structure, found, std::regex(R"(graphic frame \(uid (\d+)\))"))) << structure;
    const std::string graphic = found[1];

    Do(shell, "show-panel Tool Info", "panel shown: Tool Info");
    Do(shell, "show-panel Template Box", "panel shown: Template Box");
    // The demo's spread lies 396 points down the pasteboard: its items'
    // pasteboard points are those of the structure moved down as much.
    // A click on the page where nothing is: the current page's data.
    Click(shell, "20 16");
    const juce::Image page = Picture(shell, "page", "panel-tool-info.png");
    ASSERT_TRUE(page.isValid()) << shell.Output();
    const juce::Rectangle<int> text(10, 30, page.getWidth() - 30, page.getHeight() - 40);
    EXPECT_GT(DarkPixels(page, text), 100) << "the page's data in the editor";

    // The rectangle, then the graphic frame with shift: the tool info
    // shows the boxes' data.
    Click(shell, "148 520");
    Do(shell, "modifiers shift", "input: modifiers shift");
    Click(shell, "416 520");
    Do(shell, "modifiers", "input: modifiers");
    const juce::Image boxes = Picture(shell, "boxes", "panel-tool-info.png");
    ASSERT_TRUE(boxes.isValid()) << shell.Output();
    EXPECT_GT(DarkPixels(boxes, text), 100) << "the boxes' data in the editor";
    EXPECT_FALSE(SameArea(page, boxes, text)) << "the text follows the selection";

    const auto flag = [&](const std::string& item, const std::string& property) {
        const std::string answer = Ask("get item:" + item + " " + property);
        return answer.substr(answer.rfind(' ') + 1);
    };
    EXPECT_EQ(flag(rectangle, "Twai"), "false");
    EXPECT_EQ(flag(graphic, "Twai"), "false");
    // "Template box" sits at (5, 5) of the panel, 120 by 20.
    Do(shell, "click-panel 30 15 Template Box", "clicked in Template Box");
    EXPECT_TRUE(Eventually([&] { return flag(rectangle, "Twai") == "true"; })) << shell.Output();
    EXPECT_EQ(flag(graphic, "Twai"), "true");
    EXPECT_EQ(flag(rectangle, "Twam"), "false") << "the other flag stays";

    // With no document the panel is emptied.
    Do(shell, "menu File:Close", "menu picked: File:Close");
    const juce::Image closed = Picture(shell, "closed", "panel-tool-info.png");
    EXPECT_EQ(DarkPixels(closed, text), 0);

    Quit(shell);
}

// Without a session (no desktop client answers: local mode) the panels
// still follow the selection: the tool info panel shows what each click
// selects.
class LocalModeWindow : public PanelsWindow {
protected:
    void SetUp() override
    {
        PanelsWindow::SetUp();
        if (IsSkipped())
            return;
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nConnectTimeout=2\n");
    }
};

TEST_F(LocalModeWindow, ToolInfoFollowsTheSelection)
{
    ardotest::ShellProcess shell(DemoArguments(), fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    Do(shell, "show-panel Tool Info", "panel shown: Tool Info");
    Click(shell, "20 16");
    const juce::Image page = Picture(shell, "page", "panel-tool-info.png");
    ASSERT_TRUE(page.isValid()) << shell.Output();
    const juce::Rectangle<int> text(10, 30, page.getWidth() - 30, page.getHeight() - 40);
    EXPECT_GT(DarkPixels(page, text), 100) << "the page's data in the editor";
    Click(shell, "148 520");
    const juce::Image box = Picture(shell, "box", "panel-tool-info.png");
    ASSERT_TRUE(box.isValid()) << shell.Output();
    EXPECT_FALSE(SameArea(page, box, text)) << "the text follows the selection";

    Quit(shell);
}

// The annotation panel: with nothing selected a click on the line width's
// "+" changes the default line width, which the panel opened afresh shows.
TEST_F(PanelsWindow, TheAnnotationPanelEditsTheDefaultsWithNothingSelected)
{
    ardotest::ShellProcess shell(DemoArguments(), fHome.Path());
    const juce::Image before = DockAnnotations(shell);
    ASSERT_TRUE(before.isValid()) << shell.Output();
    // The picture holds the panel's title above its view: the view's
    // bottom is the picture's.
    const int h = before.getHeight();
    constexpr int kTitle = 20;
    EXPECT_GT(DarkPixels(before, {10, kTitle + 8, 150, 40}), 50) << "Created by:, Creation:, Modification:";
    // Docked, the panel is narrower than two rows of three controls: they
    // wrap into three rows of two, the line width's at the top.
    ASSERT_LT(before.getWidth(), 390);
    const juce::Rectangle<int> lineWidthBox(10, h - 115, 50, 20);
    EXPECT_GT(DarkPixels(before, lineWidthBox), 5);

    // The "+" of the line width: the right half of the slider's buttons.
    Do(shell, "click-panel 97 " + std::to_string(h - kTitle - 105) + " Annotations", "clicked in Annotations");
    juce::Image after;
    ASSERT_TRUE(Eventually([&] {
        after = Picture(shell, "after", "panel-annotations.png");
        return after.isValid() && !SameArea(before, after, lineWidthBox);
    })) << shell.Output();

    const juce::Image again = ReopenAnnotations(shell);
    EXPECT_TRUE(SameArea(after, again, lineWidthBox));
    EXPECT_FALSE(SameArea(before, again, lineWidthBox));

    Quit(shell);
}

// The annotation panel docked in the shell's column: every control shows
// within the column's width, the background colour's label, swatch and
// "..." button among them; a click on that button opens the colour
// selector, and the colour taken there with "Ok" becomes the swatch's and
// the default background of new notes (the panel opened afresh shows it).
TEST_F(PanelsWindow, TheDockedAnnotationPanelsBackgroundColourIsChosenInTheSelector)
{
    ardotest::ShellProcess shell(DemoArguments(), fHome.Path());
    const juce::Image before = DockAnnotations(shell);
    ASSERT_TRUE(before.isValid()) << shell.Output();
    const int w = before.getWidth();
    const int h = before.getHeight();
    constexpr int kTitle = 20;
    // The right column, from 140: the line, background and text colours,
    // each a label over a swatch (20 wide) and its button (from 165, 50
    // wide), 45 apart; all of it inside the panel.
    ASSERT_GE(w, 215);
    // The pixels of the area not in the panel's grey.
    const auto drawn = [&before](juce::Rectangle<int> area) {
        int found = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                found += before.getPixelAt(x, y) != juce::Colour(0xFFF0F0F0) ? 1 : 0;
        return found;
    };
    for (const int top : {h - 135, h - 90, h - 45}) {
        EXPECT_GT(DarkPixels(before, {140, top, std::min(110, w - 140), 15}), 5) << "the label at " << top;
        EXPECT_GT(drawn({165, top + 20, 50, 20}), 500) << "the button at " << top;
    }
    const juce::Rectangle<int> swatch(142, h - 68, 16, 16);
    EXPECT_EQ(before.getPixelAt(swatch.getCentreX(), swatch.getCentreY()), juce::Colours::white)
        << "the default background";

    Do(shell, "click-panel 190 " + std::to_string(h - kTitle - 60) + " Annotations",
       "plug-in window shown: Select color (");
    std::smatch size;
    const std::string output = shell.Output();
    ASSERT_TRUE(std::regex_search(output, size, std::regex(R"(plug-in window shown: Select color \((\d+)x(\d+)\))")))
        << output;
    const int width = std::stoi(size[1]), height = std::stoi(size[2]);
    // A point of the selector's colour space, then "Ok": the left of its
    // two buttons, 34 above the bottom, the right one 20 from the right.
    Do(shell, "click-dialog 150 200", "clicked in Select color");
    Do(shell, "click-dialog " + std::to_string(width - 205) + " " + std::to_string(height - 22),
       "clicked in Select color");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Select color"); }))
        << shell.Output();
    juce::Image chosen;
    ASSERT_TRUE(Eventually([&] {
        chosen = Picture(shell, "chosen", "panel-annotations.png");
        return chosen.isValid() && !SameArea(before, chosen, swatch);
    })) << shell.Output();

    const juce::Image again = ReopenAnnotations(shell);
    EXPECT_TRUE(SameArea(chosen, again, swatch)) << "kept as the default";

    Quit(shell);
}

// The screenshot shows every panel, the hidden ones only for their
// pictures, and builds ArdoUI's dialogs: none of it stores a display state
// on the server (the command that would is 96).
TEST_F(PanelsWindow, AScreenshotStoresNoDisplayState)
{
    constexpr int kSetUserPref = 96;
    ardotest::ShellProcess shell(DemoArguments(), fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    const size_t before = fPeer.CountRequests(kSetUserPref);
    Do(shell, "screenshot " + (fHome / "pictures"), "dialog-colour-selector.png");
    EXPECT_EQ(fPeer.CountRequests(kSetUserPref), before);
    Quit(shell);
}

// The shell with no server nor desktop client configured: the plug-ins
// start in local mode, where ArdoUI's own local Login dialog is the modal
// window the tests drive, and where the screenshot pictures ArdoUI's
// dialogs without a session.
class LocalShellWindow : public PanelsWindow {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }
};

// The local login's dialog, a modal window of ArdoUI's own, is the shell's
// front window: the shell says when it opens and closes and goes on serving
// its input meanwhile; clicks and keys reach it through the X server. The
// Ardo menu offers the login without a local user and the logout with one;
// the logout, and a login asked for by an annotation tool and cancelled,
// make the host's selection tool the active one.
TEST_F(LocalShellWindow, TheLocalLoginDialogLogsInAndTheMenuLogsOut)
{
    ardotest::ShellProcess shell(DemoArguments(), fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    const auto since = [&shell](size_t from, const std::string& text) {
        return shell.Output().find(text, from) != std::string::npos;
    };
    const auto menuState = [&](const std::string& item, const char* state) {
        const size_t from = shell.Output().size();
        Say("menu-states Ardo");
        EXPECT_TRUE(Eventually([&] { return since(from, "menu states end: Ardo"); })) << shell.Output();
        return since(from, "menu state: Ardo:" + item + ": " + state);
    };
    // Only what acts in local mode is enabled.
    EXPECT_EQ(EnabledMenuItems(shell, "Ardo"),
              (std::set<std::string>{"About Ardo", "About Ardo Client", "Local Login...", "View:Show Annotation Layer",
                                     "View:Show Autotag Layer"}));
    EXPECT_TRUE(menuState("Local Logout", "disabled"));

    const std::regex shown(R"(plug-in window shown: Login \((\d+)x(\d+)\))");
    Do(shell, "menu Ardo:Local Login...", "plug-in window shown: Login (");
    std::smatch size;
    const std::string output = shell.Output();
    ASSERT_TRUE(std::regex_search(output, size, shown)) << output;
    const int width = std::stoi(size[1]), height = std::stoi(size[2]);
    // The dialog's content fills the window (its fields at the top, its
    // buttons 34 above the bottom).

    // The shell's own input is served while the dialog is up.
    EXPECT_TRUE(menuState("Local Login...", "enabled"));
    const juce::Image dialog = Picture(shell, "login", "dialog-login.png");
    ASSERT_TRUE(dialog.isValid()) << shell.Output();
    EXPECT_EQ(dialog.getWidth(), width);
    EXPECT_GT(DarkPixels(dialog, dialog.getBounds()), 100) << "the labels and the buttons";

    // A user name and a password typed into their fields; "OK".
    Do(shell, "click-dialog 185 22", "clicked in Login");
    Do(shell, "key command a", "input: key command a");
    Do(shell, "type ana", "input: type ana");
    Do(shell, "click-dialog 185 56", "clicked in Login");
    Do(shell, "type secret", "input: type secret");
    Do(shell, "click-dialog " + std::to_string(width - 140) + " " + std::to_string(height - 22), "clicked in Login");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Login"); })) << shell.Output();
    for (const auto& log : fs::directory_iterator(fHome / "ArdoLogs"))
        EXPECT_FALSE(Contains(ardotest::ReadFile(log.path()), "secret")) << "a password is never logged";
    EXPECT_TRUE(menuState("Local Login...", "disabled"));
    EXPECT_TRUE(menuState("Local Logout", "enabled"));

    // The logout: the login is offered again, the selection tool is active.
    Do(shell, "tool 0x186200kAnnotTextToolStringKey", "active tool: 0x186200kAnnotTextToolStringKey");
    size_t from = shell.Output().size();
    Say("menu Ardo:Local Logout");
    EXPECT_TRUE(Eventually([&] { return since(from, "active tool: Selection"); })) << shell.Output();
    EXPECT_TRUE(menuState("Local Login...", "enabled"));

    // The note tool without a local user asks for a login at the next idle
    // pass; cancelled, the selection tool takes over again.
    from = shell.Output().size();
    Say("tool 0x186200kAnnotTextToolStringKey");
    ASSERT_TRUE(Eventually([&] { return since(from, "plug-in window shown: Login ("); })) << shell.Output();
    EXPECT_TRUE(since(from, "active tool: 0x186200kAnnotTextToolStringKey"));
    Do(shell, "click-dialog " + std::to_string(width - 50) + " " + std::to_string(height - 22), "clicked in Login");
    EXPECT_TRUE(Eventually([&] { return since(from, "plug-in window closed: Login"); })) << shell.Output();
    EXPECT_TRUE(Eventually([&] { return since(from, "active tool: Selection"); })) << shell.Output();

    Quit(shell);
}

// The screenshot pictures what a colour swatch of the properties or of the
// query parameters opens: the colour selector on its colour (an orange),
// with its "Ok" and "Cancel" at the bottom right.
TEST_F(LocalShellWindow, TheScreenshotPicturesTheColourSwatchesSelector)
{
    const std::string pictures = fHome / "pictures";
    ardotest::ShellProcess shell({"--demo", "--screenshot", pictures}, fHome.Path());
    ASSERT_EQ(shell.WaitWithin(std::chrono::seconds(240)), 0) << shell.Output();
    const juce::Image selector = juce::ImageFileFormat::loadFrom(juce::File(pictures + "/dialog-colour-selector.png"));
    ASSERT_TRUE(selector.isValid()) << shell.Output();
    EXPECT_EQ(selector.getWidth(), 300);
    EXPECT_EQ(selector.getHeight(), 400);
    int orange = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < selector.getWidth(); ++x) {
            const juce::Colour c = selector.getPixelAt(x, y);
            orange += c.getRed() > 230 && c.getGreen() > 100 && c.getGreen() < 160 && c.getBlue() < 40 ? 1 : 0;
        }
    EXPECT_GT(orange, 1000) << "the current colour at the top";
    EXPECT_GT(DarkPixels(selector, {60, 370, 240, 24}), 20) << "Ok and Cancel";
}

// The content palette on the demo publication's page, with the stand-in
// server's store (its stored queries) and the entities' content: the
// query the user chose in an earlier run (the display state "QUERYDATA" on
// the server) runs again when the panel opens and lists the demo's two
// entities; a click on the title frame picks entity 601 in the list and
// shows its content tree; the query's refresh button runs it again and
// saves the choice.
class ContentPaletteWindow : public PanelsWindow {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fHome / "publication");
        AdjustPublication(fHome / "publication");
        fStore = std::make_unique<ardopeer::EditorialStore>(fHome / "publication", fPeerDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(fHome / "publication");
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        ardopeer::PeerPrivilegeGroup group;
        for (int privilege : {1084, 1085})
            group.privileges.emplace_back(privilege, 1);
        fSessions.SetPrivileges(kUserId, {group}, {});
        fSessions.PutUserPreference(kUserId, kDisplayState, kStatusKey,
                                    L"<QUERYDATA queryId=\"" + std::to_wstring(RestoredQuery()) + L"\"></QUERYDATA>");
        PanelsWindow::SetUp();
    }
    // The demo's files before the stand-in server reads them.
    virtual void AdjustPublication(const fs::path& publication) { (void)publication; }
    // The query chosen in an earlier run.
    virtual int RestoredQuery() const { return 1; }
    static constexpr int kDisplayState = 39;
    static constexpr const wchar_t* kStatusKey = L"ContentPalette/IDContentComp";
    // The picture holds the panel's title (20) above the view. The view:
    // the buttons' row (24), then the tree (its schema label 28 high, one
    // row of 20 per element), the bar (8), the query row (22) and the items
    // view, the tree and the view sharing the height the rest leaves; the
    // strip (40) at the bottom. The items view: its tabs (30) over the front
    // tab's list (a border of 8 inside a line of 1, the header 20, one row of
    // 18 each).
    static constexpr int kTitle = 20;
    std::vector<std::string> ShellArguments()
    {
        return {"--windowed", "--input", fHome / "input", (fHome / "publication/page-500.indd")};
    }
    // The panel shown in the shell's window, and its first picture.
    juce::Image ShowPanel(ardotest::ShellProcess& shell)
    {
        if (!WindowsOpen(shell))
            return {};
        Do(shell, "show-panel Content", "panel shown: Content");
        return Picture(shell, "first", "panel-content.png");
    }
    static int Half(const juce::Image& picture) { return (picture.getHeight() - kTitle - 64 - 15 - 30) / 2; }
    static int QueryRowTop(const juce::Image& picture) { return 24 + Half(picture) + 8; }
    static int ItemsTop(const juce::Image& picture) { return QueryRowTop(picture) + 22; }
    static int TreeRowY(int index) { return 24 + 28 + 20 * index; }
    static juce::Rectangle<int> TreeRow(int index) { return {4, kTitle + TreeRowY(index) + 2, 200, 16}; }
    static juce::Rectangle<int> ListRow(const juce::Image& picture, int index)
    {
        return {12, kTitle + ItemsTop(picture) + 59 + 18 * index + 2, 230, 14};
    }
    // The tree takes four fifths of what its label leaves, the selected
    // node's properties below a bar of 8 the rest.
    static int PropertiesY(const juce::Image& picture)
    {
        return 24 + 28 + (Half(picture) - 28 - 8) * 4 / 5 + 8;
    }
    // The first property's label and value, in the picture.
    static juce::Rectangle<int> PropertyLabel(const juce::Image& picture)
    {
        return {4, kTitle + PropertiesY(picture) + 2, picture.getWidth() / 3 - 8, 10};
    }
    static juce::Rectangle<int> PropertyValue(const juce::Image& picture)
    {
        return {picture.getWidth() / 3 + 8, kTitle + PropertiesY(picture) + 2, picture.getWidth() / 2, 10};
    }
    void ClickTreeRow(ardotest::ShellProcess& shell, int index, const std::string& button = "")
    {
        Do(shell, "click-panel " + button + "60 " + std::to_string(TreeRowY(index) + 10) + " Content",
           "clicked in Content");
    }
    // The shell on the demo page with the content palette shown, once a
    // click on the title frame of entity 601 (its spread lies 396 points
    // down the pasteboard) has shown the entity's tree; its picture then.
    juce::Image ShowEntityTree(ardotest::ShellProcess& shell)
    {
        EXPECT_TRUE(WindowsOpen(shell)) << shell.Output();
        Do(shell, "show-panel Content", "panel shown: Content");
        Click(shell, "216 58");
        juce::Image shown;
        EXPECT_TRUE(Eventually([&] {
            shown = Picture(shell, "shown", "panel-content.png");
            return shown.isValid() && DarkPixels(shown, TreeRow(2)) > 20;
        })) << shell.Output();
        return shown;
    }
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
};

TEST_F(ContentPaletteWindow, TheRestoredQueryListsTheEntitiesAndAPickShowsTheContentTree)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    const auto treeRow = [](int index) { return TreeRow(index); };
    const auto listRow = [&](int index) { return ListRow(first, index); };
    EXPECT_GT(DarkPixels(first, listRow(0)), 20) << "the first entity listed";
    EXPECT_GT(DarkPixels(first, listRow(1)), 20) << "the second entity listed";
    EXPECT_EQ(DarkPixels(first, treeRow(0)), 0) << "no tree before a pick";
    // Their Stage cells in the colours of their stages (the server sends
    // each entity's stage with its colour): Writing and Editing, not black.
    const juce::Rectangle<int> rows{0, listRow(0).getY() - 2, first.getWidth(), 36};
    EXPECT_GT(ardotest::PixelsNear(first, rows, juce::Colour(0xFFF5C26Bu)), 100) << "601 at Writing";
    EXPECT_GT(ardotest::PixelsNear(first, rows, juce::Colour(0xFF8EC5FFu)), 100) << "602 at Editing";

    // The title frame of entity 601 (its spread lies 396 points down the
    // pasteboard): the entity is picked in the list and its tree shown.
    Click(shell, "216 58");
    juce::Image shown;
    ASSERT_TRUE(Eventually([&] {
        shown = Picture(shell, "shown", "panel-content.png");
        return shown.isValid() && DarkPixels(shown, treeRow(1)) > 20;
    })) << shell.Output();
    EXPECT_GT(DarkPixels(shown, treeRow(2)), 20) << "<P> Fishing boats";
    EXPECT_FALSE(SameArea(first, shown, listRow(0))) << "entity 601 selected in the list";
    EXPECT_TRUE(SameArea(first, shown, listRow(1)));

    // The refresh button at the query row's right end runs the query again
    // and keeps the choice on the server.
    Do(shell, "click-panel " + std::to_string(first.getWidth() - 11) + " " + std::to_string(QueryRowTop(first) + 11) +
                  " Content",
       "clicked in Content");
    EXPECT_TRUE(Eventually([&] {
        const auto saved = fSessions.GetUserPreference(kUserId, kDisplayState, kStatusKey);
        return saved && *saved == L"<QUERYDATA queryId=\"1\"/>";
    })) << shell.Output();

    Quit(shell);
}

// The query selector in the palette: a click opens its list of the stored
// queries in name order; the down key and Return pick the first, "Pages and
// stories" (stored last), which runs, lists what it finds (the issue's
// pages and stories) and is kept on the server.
TEST_F(ContentPaletteWindow, APickedQueryListsWhatItFindsAndIsKept)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    const size_t before = shell.Output().size();
    Do(shell, "click-panel 60 " + std::to_string(QueryRowTop(first) + 11) + " Content", "clicked in Content");
    ASSERT_TRUE(Eventually([&] { return shell.Output().find("plug-in window shown: ", before) != std::string::npos; }))
        << shell.Output();
    // Its first row, by the keys.
    Do(shell, "key down", "input: key down");
    Do(shell, "key return", "input: key return");
    ASSERT_TRUE(Eventually([&] { return shell.Output().find("plug-in window closed: ", before) != std::string::npos; }))
        << shell.Output();
    EXPECT_TRUE(Eventually([&] {
        const auto saved = fSessions.GetUserPreference(kUserId, kDisplayState, kStatusKey);
        return saved && *saved == L"<QUERYDATA queryId=\"3\"/>";
    })) << shell.Output();
    // Two pages and two stories: the pages' tab in front.
    EXPECT_TRUE(Eventually([&] {
        const juce::Image listed = Picture(shell, "listed", "panel-content.png");
        return listed.isValid() && DarkPixels(listed, ListRow(listed, 1)) > 10 &&
               DarkPixels(listed, ListRow(listed, 2)) == 0;
    })) << shell.Output();

    Quit(shell);
}

// The content palette's main road on the checked-out demo page: the query
// of the checked-out stories (restored from the display state) lists entity
// 601, whose content has an empty text node besides the title and the body;
// with "The harbour" selected in the caption frame (no entity's frame yet),
// a pick of the entity in the list and a Ctrl click on the empty node in its
// tree tag the selected text with the node; the page's check-in then carries
// the entity's content with the tagged text in that node to the server.
class ContentPaletteRoad : public ContentPaletteWindow {
protected:
    void SetUp() override
    {
        ContentPaletteWindow::SetUp();
        if (IsSkipped())
            return;
        // The mini server's port, for the check-out and the check-in.
        fMiniPort = ardotest::ClosedLoopbackPort();
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=60\nUrlOpener=" + fHome / "opener" + "\n");
        // The opener records its arguments.
        ardotest::WriteFile(fHome / "opener", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + fHome / "opened.part" +
                                                  "' && mv '" + fHome / "opened.part" + "' '" + fHome / "opened" + "'\n");
        fs::permissions(fHome / "opener", fs::perms::owner_all);
    }
    static constexpr int kExportGroup = 7;
    void AdjustPublication(const fs::path& publication) override
    {
        ardotest::WriteFile((publication / "ei-601.xml").string(),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"4\" "
                            "nodeType=\"structure\"><TITLE nodeid=\"2\" nodeType=\"text\">Harbour reopens after the "
                            "storm</TITLE><P nodeid=\"4\" nodeType=\"text\" style=\"Body\"/><P nodeid=\"3\" "
                            "nodeType=\"text\" style=\"Body\">Fishing boats went out again at dawn.</P></EI>\n");
        // The stories the user has checked out (entity and content): 601,
        // which exports through its group.
        std::string record = "list|267|12";
        for (int field = 0; field <= 34; ++field)
            record += field == 0    ? "|i:6"
                      : field == 1  ? "|i:601"
                      : field == 8  ? "|s:Harbour reopens after the storm"
                      : field == 12 || field == 34 ? "|i:" + std::to_string(kUserId)
                      : field == 29 ? "|i:" + std::to_string(kExportGroup)
                                    : "|e:";
        std::ofstream(publication / "store.txt", std::ios::app)
            << "list|6|*|i:12|s:My stories|i:0|i:6|i:0|e:|e:|b:0|b:0|e:\n"
            << "list|154|12|i:0|i:0|e:|i:6|i:0|i:2|i:6|s:Monday|e:|e:\n"
            << record << "\n";
    }
    int RestoredQuery() const override { return 12; }
    std::string Ask(const std::string& line) { return ardopeer::SendMiniCommand(fMiniPort, line).Describe(); }
    // The entity's content as the server keeps it with the page's versions.
    std::string StoredContent() const
    {
        std::string text;
        const fs::path documents = fs::path(fPeerDir / "store") / "documents" / "500";
        if (fs::exists(documents))
            for (const auto& version : fs::directory_iterator(documents))
                if (fs::exists(version.path() / "ei-601.xml"))
                    text += ardotest::ReadFile((version.path() / "ei-601.xml").string());
        return text;
    }
    int fMiniPort = 0;
};

TEST_F(ContentPaletteRoad, AnEntityPickedTagsTheSelectedTextWithANodeAndTheCheckInCarriesIt)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();
    ASSERT_EQ(Ask("checkout pages=101 layout content"), "ok") << shell.Output();
    Do(shell, "show-panel Content", "panel shown: Content");
    // The panel's rows as in the test above.
    const juce::Image first = Picture(shell, "first", "panel-content.png");
    ASSERT_TRUE(first.isValid()) << shell.Output();
    // The query finds entity 601 only: its tab is the view's one.
    EXPECT_GT(DarkPixels(first, ListRow(first, 0)), 20) << "the entity listed";
    const int entityRowY = ListRow(first, 0).getCentreY() - kTitle;

    // The caption frame (no entity's) lies at 292..396 x 240..300 on the
    // page, whose corner is the pasteboard's origin.
    Do(shell, "select-text 340 270 0 11", "text selected");
    Do(shell, "click-panel 60 " + std::to_string(entityRowY) + " Content", "clicked in Content");
    // The tree: the entity (row 0), its title, the empty node, the body;
    // the property row below it leaves the top of the third row in sight.
    constexpr int kEmptyNodeRow = 2;
    const int emptyNode = 24 + 28 + 20 * kEmptyNodeRow + 6;
    ASSERT_TRUE(Eventually([&] {
        const juce::Image shown = Picture(shell, "shown", "panel-content.png");
        // Its "<P>" is drawn in the tags' dark blue.
        int inked = 0;
        for (int y = 20 + emptyNode - 4; shown.isValid() && y < 20 + emptyNode + 4; ++y)
            for (int x = 4; x < 204; ++x)
                inked += shown.getPixelAt(x, y).getBrightness() < 0.7f ? 1 : 0;
        return inked > 10;
    })) << shell.Output();
    Do(shell, "click-panel ctrl 60 " + std::to_string(emptyNode) + " Content", "clicked in Content");
    // The tagged node shows its new text (black, beside its dark blue name).
    ASSERT_TRUE(Eventually([&] {
        const juce::Image tagged = Picture(shell, "tagged", "panel-content.png");
        return tagged.isValid() && DarkPixels(tagged, juce::Rectangle<int>(4, 20 + emptyNode - 4, 200, 8)) > 10;
    })) << shell.Output();

    // The check-in carries the content: the selected text in node 4.
    ASSERT_TRUE(Eventually([&] {
        const std::string answer = Ask("checkin page=101 layout content");
        return answer == "ok";
    })) << shell.Output();
    const std::string stored = StoredContent();
    const size_t node = stored.find("nodeid=\"4\"");
    ASSERT_NE(node, std::string::npos) << stored;
    const size_t text = stored.find("The harbour", node);
    EXPECT_NE(text, std::string::npos) << stored << "\n" << shell.Output();
    EXPECT_LT(text, stored.find("nodeid=\"3\"", node)) << stored;
    EXPECT_EQ(stored.find("The harbour at"), std::string::npos) << "only the selected range: " << stored;

    Quit(shell);
}

// "Preview EI" on the picked entity: the page goes in as a revision with
// the entity (the check-out stays), the server is asked for the entity's
// export through its group, and the link it answers is handed to the
// opener as its one argument, never to a shell.
TEST_F(ContentPaletteRoad, PreviewChecksInARevisionAndOpensTheExportedLinkWithoutAShell)
{
    using namespace ardopeer;
    const std::string link = "https://export.example/601?x=$(touch${IFS}pwned);touch${IFS}pwned";
    fPeer.SetReply(27, CannedReply{Reply(27, {List({List({Text(L"URL"), Empty(), Text(TwUTF8Conv::Wide(link))})})})});
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome.Path());
    ASSERT_TRUE(WindowsOpen(shell)) << shell.Output();
    ASSERT_TRUE(Eventually([&] { return SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();
    ASSERT_EQ(Ask("checkout pages=101 layout content"), "ok") << shell.Output();
    Do(shell, "show-panel Content", "panel shown: Content");
    const juce::Image first = Picture(shell, "first", "panel-content.png");
    ASSERT_TRUE(first.isValid()) << shell.Output();
    fPeer.ClearRequests();
    Do(shell, "click-panel 60 " + std::to_string(ListRow(first, 0).getCentreY() - kTitle) + " Content",
       "clicked in Content");
    // "Preview EI" at the buttons' row's right end, once shown.
    const juce::Rectangle<int> preview(first.getWidth() - 105, 20 + 2, 100, 20);
    ASSERT_TRUE(Eventually([&] {
        const juce::Image shown = Picture(shell, "shown", "panel-content.png");
        return shown.isValid() && !SameArea(first, shown, preview);
    })) << shell.Output();
    Do(shell, "click-panel " + std::to_string(first.getWidth() - 55) + " 12 Content", "clicked in Content");
    ASSERT_TRUE(Eventually([&] { return fs::exists(fHome / "opened"); })) << shell.Output();
    EXPECT_EQ(ardotest::ReadFile(fHome / "opened"), link + "|");
    EXPECT_FALSE(fs::exists(fHome / "pwned"));

    std::vector<int> codes;
    std::vector<int> exported;
    bool revision = false;
    for (const auto& request : fPeer.Requests()) {
        if (!request.command)
            continue;
        const auto* params = request.command->mParams;
        codes.push_back(request.command->mCommandType);
        if (request.command->mCommandType == 27)
            exported = {params->GetInt(0), params->GetInt(1), params->GetInt(2)};
        if (request.command->mCommandType == 50)
            revision = params->GetBool(0);
    }
    const auto checkIn = std::find(codes.begin(), codes.end(), 50);
    ASSERT_NE(checkIn, codes.end()) << testing::PrintToString(codes);
    EXPECT_LT(checkIn - codes.begin(), std::find(codes.begin(), codes.end(), 27) - codes.begin());
    EXPECT_TRUE(revision);
    EXPECT_EQ(exported, (std::vector<int>{kExportGroup, 6, 601}));

    Quit(shell);
}

}  // namespace

namespace {

// The content palette's items view with the demo's query "Pages and
// stories" restored: a tab of pages in front and one of stories; a click on
// the stories' tab and on a story's row selects it, and its content tree
// shows.
class ItemsViewWindow : public ContentPaletteWindow {
protected:
    void SetUp() override
    {
        ContentPaletteWindow::SetUp();
        fSessions.PutUserPreference(kUserId, kDisplayState, kStatusKey, L"<QUERYDATA queryId=\"3\"></QUERYDATA>");
    }
};

TEST_F(ItemsViewWindow, TheQuerysTabsShowAndAClickedRowIsSelected)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    // The tabs "Page" and "Information entity", the pages' list in front.
    const int tabsTop = kTitle + ItemsTop(first);
    EXPECT_GT(DarkPixels(first, {10, tabsTop + 8, 45, 14}), 20) << "the pages' tab";
    EXPECT_GT(DarkPixels(first, {70, tabsTop + 8, 120, 14}), 20) << "the entities' tab";
    EXPECT_GT(DarkPixels(first, ListRow(first, 0)), 10) << "page 1";
    EXPECT_GT(DarkPixels(first, ListRow(first, 1)), 10) << "page 2";
    EXPECT_EQ(DarkPixels(first, ListRow(first, 2)), 0) << "two pages only";

    // The entities' tab brought to the front, then a click on the second
    // entity's row: it is selected and its content tree shows.
    const std::string tabY = std::to_string(ItemsTop(first) + 15);
    Do(shell, "click-panel 130 " + tabY + " Content", "clicked in Content");
    juce::Image entities;
    ASSERT_TRUE(Eventually([&] {
        entities = Picture(shell, "entities", "panel-content.png");
        return entities.isValid() && !SameArea(first, entities, ListRow(first, 0));
    })) << shell.Output();
    EXPECT_GT(DarkPixels(entities, ListRow(entities, 1)), 10) << "the second entity listed";
    EXPECT_EQ(DarkPixels(entities, TreeRow(0)), 0) << "no tree before a pick";
    const int rowY = ItemsTop(first) + 59 + 18 + 9;
    Do(shell, "click-panel 120 " + std::to_string(rowY) + " Content", "clicked in Content");
    juce::Image picked;
    ASSERT_TRUE(Eventually([&] {
        picked = Picture(shell, "picked", "panel-content.png");
        return picked.isValid() && DarkPixels(picked, TreeRow(1)) > 20;
    })) << shell.Output();
    EXPECT_FALSE(SameArea(entities, picked, ListRow(entities, 1))) << "the clicked row is selected";
    EXPECT_TRUE(SameArea(entities, picked, ListRow(entities, 0)));

    Quit(shell);
}

}  // namespace


namespace {

// The selected node's attributes are its properties below the tree: a
// value typed into the body's "style" field reaches the element, whose
// properties show it when the node is selected again.
TEST_F(ContentPaletteWindow, AValueTypedIntoANodesPropertyReachesTheElement)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    ASSERT_TRUE(ShowEntityTree(shell).isValid());
    ClickTreeRow(shell, 2);  // <P> Fishing boats...: "style" "Body" first
    juce::Image body;
    ASSERT_TRUE(Eventually([&] {
        body = Picture(shell, "body", "panel-content.png");
        return body.isValid() && DarkPixels(body, PropertyValue(body)) > 10 && DarkPixels(body, PropertyLabel(body)) > 10;
    })) << shell.Output();

    // A click in the value's field gives it the keyboard; the typed value
    // is taken with Return.
    Do(shell, "click-panel " + std::to_string(body.getWidth() * 2 / 3) + " " + std::to_string(PropertiesY(body) + 6) +
                  " Content",
       "clicked in Content");
    Do(shell, "key command a", "key to the plug-in's focused window");
    Do(shell, "type Quote", "key e");
    Do(shell, "key return", "key return");

    // The title's properties, then the body's again, read from the element.
    ClickTreeRow(shell, 1);
    ASSERT_TRUE(Eventually([&] {
        const juce::Image title = Picture(shell, "title", "panel-content.png");
        return title.isValid() && !SameArea(title, body, PropertyLabel(body));
    })) << shell.Output();
    ClickTreeRow(shell, 2);
    juce::Image again;
    ASSERT_TRUE(Eventually([&] {
        again = Picture(shell, "again", "panel-content.png");
        return again.isValid() && SameArea(again, body, PropertyLabel(body));
    })) << shell.Output();
    EXPECT_FALSE(SameArea(again, body, PropertyValue(body))) << "Quote in place of Body";
    EXPECT_GT(DarkPixels(again, PropertyValue(again)), 10);

    Quit(shell);
}

// The entity checked out by the user (its record in the query's list says
// so) and its title a "manual" node: the title's Edit opens the node
// content dialog, whose typed text becomes the title's; then Ctrl+X on the
// body and Ctrl+Shift+V on the title move the body before the title.
class CheckedOutEntityWindow : public ContentPaletteWindow {
protected:
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void AdjustPublication(const std::filesystem::path& folder) override
    {
        std::string store = Read(folder / "store.txt");
        const std::string listed = "list|267|1|i:6|i:601|e:|i:101|i:0|i:0|i:0|i:0|s:Harbour reopens after the storm";
        const size_t at = store.find(listed + "\n");
        ASSERT_NE(at, std::string::npos) << store;
        // Record field 12: the user who has it checked out.
        store.insert(at + listed.size(), "|i:0|i:0|i:0|i:" + std::to_string(kUserId));
        ardotest::WriteFile(folder / "store.txt", store);
        std::string xml = Read(folder / "ei-601.xml");
        // The title's node made a manual one (in place of its own type).
        const size_t tag = xml.find("<TITLE nodeid=\"2\"");
        ASSERT_NE(tag, std::string::npos) << xml;
        const size_t end = xml.find('>', tag);
        const std::string type = " nodeType=\"";
        const size_t typed = xml.find(type, tag);
        if (typed != std::string::npos && typed < end)
            xml.erase(typed, xml.find('"', typed + type.size()) + 1 - typed);
        xml.insert(tag + std::string("<TITLE nodeid=\"2\"").size(), " nodeType=\"manual\"");
        ardotest::WriteFile(folder / "ei-601.xml", xml);
    }
};

TEST_F(CheckedOutEntityWindow, EditWritesAManualNodesTextAndTheTreeKeysMoveANode)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    ASSERT_TRUE(ShowEntityTree(shell).isValid());
    ClickTreeRow(shell, 1);
    juce::Image title;
    ASSERT_TRUE(Eventually([&] {
        title = Picture(shell, "title", "panel-content.png");
        return title.isValid() && Highlighted(title, TreeRow(1)) > 100;
    })) << shell.Output();
    ClickTreeRow(shell, 1, "right ");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window shown: menu"); })) << shell.Output();
    // The menu's first entry, Edit.
    Do(shell, "key down", "key down");
    Do(shell, "key return", "plug-in window shown: Write node content (");
    std::smatch size;
    const std::string output = shell.Output();
    ASSERT_TRUE(std::regex_search(output, size, std::regex(R"(plug-in window shown: Write node content \((\d+)x(\d+)\))")));
    const int width = std::stoi(size[1]), height = std::stoi(size[2]);
    Do(shell, "click-dialog " + std::to_string(width / 2) + " " + std::to_string(height / 3),
       "clicked in Write node content");
    Do(shell, "key command a", "key a");
    Do(shell, "type Calm", "key m");
    // "Ok", left of "Cancel" at the bottom right.
    Do(shell, "click-dialog " + std::to_string(width - 95) + " " + std::to_string(height - 17),
       "clicked in Write node content");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Write node content"); }))
        << shell.Output();
    // "<TITLE> Calm" in place of "<TITLE> Harbou...".
    juce::Image edited;
    ASSERT_TRUE(Eventually([&] {
        edited = Picture(shell, "edited", "panel-content.png");
        return edited.isValid() && DarkPixels(edited, TreeRow(1)) < DarkPixels(title, TreeRow(1));
    })) << shell.Output();
    EXPECT_TRUE(SameArea(edited, title, TreeRow(1).withWidth(60))) << "the tag stays";

    // Cut the body, paste it before the (selected) title: the title, still
    // selected, is the second row now.
    ClickTreeRow(shell, 2);
    Do(shell, "key command x", "key x");
    ClickTreeRow(shell, 1);
    Do(shell, "key shift command v", "key v");
    EXPECT_TRUE(Eventually([&] {
        const juce::Image moved = Picture(shell, "moved", "panel-content.png");
        return moved.isValid() && Highlighted(moved, TreeRow(1)) == 0 && Highlighted(moved, TreeRow(2)) > 50 &&
               DarkPixels(moved, TreeRow(1)) > 20 && !SameArea(moved, title, TreeRow(1));
    })) << shell.Output();

    Quit(shell);
}

// The insertion-points strip along the palette's bottom, with the caret in
// the demo's caption, at whose end lie the insertion points of entities 601
// and 602: its label names the entity of the insertion point before the
// caret ("EI none" at the caption's start), the right arrow goes to the
// next insertion point and from the last one round to the first, the left
// arrow from the first one round to the last. Once the document is closed
// the label reads "EI none" again.
TEST_F(ContentPaletteWindow, TheStripsArrowsWalkTheInsertionPointsRoundTheStories)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    ASSERT_GT(DarkPixels(first, ListRow(first, 1)), 20) << "both entities listed";
    // The strip (40 high) at the view's bottom: the left arrow at (10, 15),
    // the right one at (35, 15), 16 by 16; the label from (60, 15), 20 high.
    const int strip = first.getHeight() - kTitle - 40;
    const juce::Rectangle<int> label(60, kTitle + strip + 15, first.getWidth() - 65, 20);
    int pictures = 0;  // each in a folder of its own
    const auto picture = [&] { return Picture(shell, "walk-" + std::to_string(++pictures), "panel-content.png"); };
    const auto arrow = [&](bool next) {
        Do(shell, "click-panel " + std::to_string(next ? 43 : 18) + " " + std::to_string(strip + 23) + " Content",
           "clicked in Content");
    };
    // The picture once the label no longer reads as in `before`.
    const auto labelChangedFrom = [&](const juce::Image& before) {
        juce::Image shown;
        EXPECT_TRUE(Eventually([&] {
            shown = picture();
            return shown.isValid() && !SameArea(shown, before, label);
        })) << shell.Output();
        return shown;
    };

    Do(shell, "select-text 340 270 0 0", "text selected");
    const juce::Image none = picture();
    ASSERT_TRUE(none.isValid()) << shell.Output();
    EXPECT_GT(DarkPixels(none, label), 20) << "EI none";
    arrow(true);
    const juce::Image story = labelChangedFrom(none);  // EI 601 Harbour reopens after the storm
    arrow(true);
    const juce::Image tides = labelChangedFrom(story);  // EI 602 Tides on Monday
    EXPECT_FALSE(SameArea(tides, none, label));
    arrow(true);
    const juce::Image round = labelChangedFrom(tides);
    EXPECT_TRUE(SameArea(round, story, label)) << "past the last one, the first again";
    arrow(false);
    const juce::Image back = labelChangedFrom(round);
    EXPECT_TRUE(SameArea(back, tides, label)) << "before the first one, the last again";

    // The document closed: the palette hears of it first of all, and its
    // label no longer names an entity of the closed document.
    Do(shell, "menu File:Close", "menu picked: File:Close");
    const juce::Image closed = labelChangedFrom(back);
    EXPECT_TRUE(SameArea(closed, none, label)) << "EI none";

    Quit(shell);
}

// The palette on the query that follows the front document (13), over the
// page document as the server knows it (document 500): a new document in
// front runs the query again, and the run names the new document, not the
// one left.
class ContentPaletteOnTheFrontDocument : public ContentPaletteWindow {
protected:
    void AdjustPublication(const std::filesystem::path& folder) override
    {
        std::ofstream(folder / "store.txt", std::ios::app)
            << "list|6|*|i:13|s:Stories of the front page|i:0|i:6|i:0|e:|e:|b:0|b:0|e:\n"
            << "list|154|13|i:0|i:0|e:|i:6|i:0|i:2|i:6|s:Monday|e:|e:\n"
            << "list|267|13|i:6|i:601|e:|i:0|i:0|i:0|i:0|i:0|s:Harbour reopens after the storm\n";
        OxTestDocument host;
        const std::filesystem::path file = folder / "page-500.indd", marked = folder / "page-500-marked.indd";
        DLDocument page;
        ASSERT_TRUE(page.Open(TwUTF8Conv::Wide(file.string()), false));
        page.SetDocumentId(500);
        page.SaveData();
        ASSERT_EQ(host.Files()->SaveACopy(page.GetUIDRef(), marked.string()), kSuccess);
        page.CloseSilently();
        std::filesystem::rename(marked, file);
    }
    int RestoredQuery() const override { return 13; }
    // The document ids (slot 1) of the query's runs so far.
    std::vector<std::wstring> RunsDocuments()
    {
        std::vector<std::wstring> documents;
        for (const ardopeer::RecordedRequest& request : fPeer.Requests()) {
            const tws__array* params = request.command ? ardopeer::Params(request) : nullptr;
            if (params != nullptr && request.command->mCommandType == 267 && params->GetInt(0) == 13)
                documents.push_back(params->GetString(1));
        }
        return documents;
    }
};

TEST_F(ContentPaletteOnTheFrontDocument, ANewFrontDocumentRunsTheQueryForItself)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    // A click on the page's title frame, then the refresh button at the
    // query row's right end: the run names the page document.
    Click(shell, "216 58");
    Do(shell, "click-panel " + std::to_string(first.getWidth() - 11) + " " + std::to_string(QueryRowTop(first) + 11) +
                  " Content",
       "clicked in Content");
    ASSERT_TRUE(Eventually([&] {
        const auto runs = RunsDocuments();
        return !runs.empty() && runs.back() == L"500";
    })) << testing::PrintToString(RunsDocuments()) << "\n" << shell.Output();
    // The new document has no server id: the query's last run names none.
    Do(shell, "menu File:New", "menu picked: File:New");
    EXPECT_TRUE(Eventually([&] { return RunsDocuments().back() == L"0"; }))
        << testing::PrintToString(RunsDocuments()) << "\n" << shell.Output();

    Quit(shell);
}

// A stored query with a parameter, picked in the content palette's selector
// (the restored query, the list's last, and the up key: "Stories named"),
// asks it in the "Query parameters" dialog: the tab key reaches the value's
// field, the typed text goes with the run to the server, and the items view
// lists the one story whose name holds it; the query and its value are kept.
TEST_F(ContentPaletteWindow, AQuerysParameterTypedInItsDialogSelectsWhatIsListed)
{
    constexpr int kExecuteQuery = 267;
    constexpr int kStoriesNamed = 2;
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const juce::Image first = ShowPanel(shell);
    ASSERT_TRUE(first.isValid()) << shell.Output();
    ASSERT_GT(DarkPixels(first, ListRow(first, 1)), 20) << "the restored query's two stories";
    const size_t before = shell.Output().size();
    const auto since = [&](const std::string& line) { return shell.Output().find(line, before) != std::string::npos; };
    Do(shell, "click-panel 60 " + std::to_string(QueryRowTop(first) + 11) + " Content", "clicked in Content");
    ASSERT_TRUE(Eventually([&] { return since("plug-in window shown: "); })) << shell.Output();
    Do(shell, "key up", "input: key up");
    Do(shell, "key return", "input: key return");
    ASSERT_TRUE(Eventually([&] { return since("plug-in window shown: Query parameters ("); })) << shell.Output();
    // The table: the header (22) under the outline, then the row "Name
    // contains" with its value's field in the second column (from 205).
    const juce::Rectangle<int> label(8, 5 + 1 + 22 + 3, 120, 16), value(208, 5 + 1 + 22 + 3, 120, 16);
    int pictures = 0;  // each in a folder of its own
    const auto picture = [&](const std::string& name) {
        return Picture(shell, "picture-" + std::to_string(++pictures), name);
    };
    const juce::Image asked = picture("dialog-query-parameters.png");
    ASSERT_TRUE(asked.isValid()) << shell.Output();
    EXPECT_GT(DarkPixels(asked, label), 20) << "Name contains";
    EXPECT_LT(DarkPixels(asked, value), 5) << "no value yet";
    Do(shell, "key tab", "key tab");
    Do(shell, "type tide", "key e");
    ASSERT_TRUE(Eventually([&] {
        const juce::Image typed = picture("dialog-query-parameters.png");
        return typed.isValid() && DarkPixels(typed, value) > 20;
    })) << shell.Output();
    Do(shell, "key return", "key return");
    ASSERT_TRUE(Eventually([&] { return since("plug-in window closed: Query parameters"); })) << shell.Output();

    EXPECT_TRUE(Eventually([&] {
        const auto saved = fSessions.GetUserPreference(kUserId, kDisplayState, kStatusKey);
        return saved && *saved == L"<QUERYDATA queryId=\"2\">tide</QUERYDATA>";
    })) << shell.Output();
    std::vector<std::wstring> sent;
    for (const ardopeer::RecordedRequest& request : fPeer.Requests()) {
        const tws__array* params = request.command ? ardopeer::Params(request) : nullptr;
        const tws__array* values = params != nullptr && request.command->mCommandType == kExecuteQuery &&
                                           params->GetInt(0) == kStoriesNamed
                                       ? params->GetArray(10)
                                       : nullptr;
        for (int i = 0; values != nullptr && i < values->__sizeitem; ++i)
            if (const tws__array* record = values->GetArray(static_cast<ULONG64>(i)))
                sent.push_back(record->GetString(1));
    }
    EXPECT_EQ(sent, (std::vector<std::wstring>{std::to_wstring(kUserId), L"tide"})) << "the user, then the value";
    // "Tides on Monday" alone.
    EXPECT_TRUE(Eventually([&] {
        const juce::Image listed = picture("panel-content.png");
        return listed.isValid() && DarkPixels(listed, ListRow(listed, 0)) > 20 &&
               DarkPixels(listed, ListRow(listed, 1)) == 0;
    })) << shell.Output();

    Quit(shell);
}

}  // namespace

namespace {

// The link with the math-formula panel, whose side the shell plays: it
// prints every extension event ArdoUI sends and sends the panel's own with
// its send-event lines. The formula image service is a stand-in on a
// loopback port; the demo page is saved first, so the picture is
// downloaded beside it.
class MathLinkWindow : public PanelsWindow {
protected:
    static constexpr const char* kPanel = "com.ardo.ardowiris.panel";
    static constexpr const char* kOk = "com.ardo.wiris.okclicked";

    void SetUp() override
    {
        ASSERT_TRUE(fImages.Start());
        fSessions.SetPreference(23, TwUTF8Conv::Wide(fImages.BaseAddress()));
        fSessions.SetPreference(37, std::wstring(L"http://127.0.0.1/editor?lang=en"));
        PanelsWindow::SetUp();
        fs::create_directories(fHome / "math");
    }
    std::string Document() const { return fHome / "math/demo.indd"; }
    std::unique_ptr<ardotest::ShellProcess> StartShell()
    {
        auto shell = std::make_unique<ardotest::ShellProcess>(
            std::vector<std::string>{"--demo", "--save-as", Document(), "--structure", "--windowed", "--input",
                                     fHome / "input", "--requests", fHome / "requests", "--answers",
                                     fHome / "answers"},
            fHome.Path());
        EXPECT_TRUE(WindowsOpen(*shell)) << shell->Output();
        std::smatch found;
        const std::string structure = shell->Output();
        EXPECT_TRUE(std::regex_search(structure, found, std::regex(R"(graphic frame \(uid (\d+)\))"))) << structure;
        fFrame = found.size() > 1 ? found[1].str() : "0";
        return shell;
    }
    // The events the shell printed since `from`, without the prefix.
    static std::vector<std::string> Events(const std::string& output, size_t from)
    {
        std::vector<std::string> events;
        const std::string prefix = "ardo-host: extension event: ";
        for (size_t at = output.find(prefix, from); at != std::string::npos; at = output.find(prefix, at + 1))
            events.push_back(output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size()));
        return events;
    }
    // The last event a click at the point made the panel hear.
    std::string EventOfClick(ardotest::ShellProcess& shell, const std::string& point)
    {
        const size_t before = shell.Output().size();
        Click(shell, point);
        // Lines run in order: once the next one has run, the click's events
        // are all out.
        Say("draw");
        EXPECT_TRUE(Since(shell, before, "input: draw")) << shell.Output();
        const auto events = Events(shell.Output(), before);
        return events.empty() ? "no event" : events.back();
    }
    // Whether the shell said the text after the point of its output.
    bool Since(ardotest::ShellProcess& shell, size_t from, const std::string& text)
    {
        return Eventually([&] { return shell.Output().find(text, from) != std::string::npos; });
    }
    // The panel's event, sent once its handling has ended.
    void Send(ardotest::ShellProcess& shell, const std::string& type, const std::string& extension,
              const std::string& data)
    {
        const size_t before = shell.Output().size();
        Say("send-event " + type + " " + extension + " " + data);
        EXPECT_TRUE(Since(shell, before, "event sent: " + type)) << shell.Output();
    }
    // The frame's formula source and math flag, as the script requests read them.
    std::string Formula() { return Property("Twas"); }
    std::string Property(const std::string& property)
    {
        const std::string answer = Ask("get item:" + fFrame + " " + property);
        const size_t value = answer.find(" = ");
        return value == std::string::npos ? answer : answer.substr(value + 3);
    }
    std::vector<std::string> PicturesLeft() const
    {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(fHome / "math"))
            if (entry.path().extension() == ".eps")
                left.push_back(entry.path().filename());
        return left;
    }
    std::string UILog() const
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fHome / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    ardopeer::FormulaImagePeer fImages;
    std::string fFrame;
};

TEST_F(MathLinkWindow, TheSelectedFormulaGoesToThePanelAndItsOkPlacesThePicture)
{
    auto shell = StartShell();
    ASSERT_NE(fFrame, "0");
    const std::string panel = std::string(" 1 IDSN ") + kPanel + " ";
    const auto started = Events(shell->Output(), 0);
    EXPECT_NE(std::find(started.begin(), started.end(), "com.ardo.wiris.init" + panel + "http://127.0.0.1/editor?lang=en"),
              started.end())
        << "the formula editor's address at start-up\n" << shell->Output();

    // The demo's graphic frame (no formula yet), the rectangle (not a
    // graphic frame), the frame as a formula, both with shift: the panel
    // may change a formula only when one unlocked formula frame is selected.
    const std::string readOnlyEmpty = "com.ardo.wiris.readonlymathselected" + panel;
    EXPECT_EQ(EventOfClick(*shell, "416 520"), readOnlyEmpty);
    EXPECT_EQ(Ask("set item:" + fFrame + " Twar true"), "ok: set 'Twar' of item:" + fFrame + " done");
    EXPECT_EQ(Ask("set item:" + fFrame + " Twas x^2"), "ok: set 'Twas' of item:" + fFrame + " done");
    EXPECT_EQ(EventOfClick(*shell, "148 520"), readOnlyEmpty);
    EXPECT_EQ(EventOfClick(*shell, "416 520"), "com.ardo.wiris.mathselected" + panel + "x^2");
    Do(*shell, "modifiers shift", "input: modifiers shift");
    EXPECT_EQ(EventOfClick(*shell, "148 520"), readOnlyEmpty);
    Do(*shell, "modifiers", "input: modifiers");
    EXPECT_EQ(EventOfClick(*shell, "20 16"), readOnlyEmpty) << "nothing selected";
    EXPECT_EQ(EventOfClick(*shell, "416 520"), "com.ardo.wiris.mathselected" + panel + "x^2");

    // An OK of another extension, or another event of the panel: nothing.
    Send(*shell, kOk, "com.other.panel", "y");
    Send(*shell, "com.ardo.wiris.cancelclicked", kPanel, "y");
    EXPECT_EQ(Formula(), "\"x^2\"");
    EXPECT_TRUE(fImages.Targets().empty());

    // The panel's OK: the formula is the frame's, its picture asked for
    // with the formula escaped (parentheses as they are), placed, and the
    // downloaded file gone.
    const std::string formula = "a + b & (c)/2 \xC3\xA9";
    Send(*shell, kOk, kPanel, formula);
    EXPECT_EQ(fImages.Targets(), (std::vector<std::string>{"/formula?source=a%20%2B%20b%20%26%20(c)%2F2%20%C3%A9"}));
    EXPECT_TRUE(Contains(Formula(), "\"a + b & (c)/2 ")) << Formula();
    EXPECT_EQ(Property("Twar"), "true");
    EXPECT_EQ(PicturesLeft(), std::vector<std::string>());
    Do(*shell, "menu File:Save", "menu picked: File:Save");
    Quit(*shell);

    // The saved page: the picture is the frame's, embedded (its file is
    // gone), with the formula.
    ardotest::TempDir reader{"math-reader"};
    ardotest::ShellProcess again({Document(), "--structure", "--script", "get item:" + fFrame + " Twas"},
                                 reader.Path());
    EXPECT_EQ(again.WaitWithin(std::chrono::seconds(120)), 0) << again.Output();
    const std::string reopened = again.Output();
    EXPECT_TRUE(std::regex_search(reopened, std::regex("graphic frame \\(uid " + fFrame +
                                                       "\\)[^\\n]*\\n\\s+image \\(uid \\d+\\)[^\\n]*\\.eps\"")))
        << reopened;
    EXPECT_TRUE(Contains(reopened, "\"a + b & (c)/2 ")) << reopened;
}

TEST_F(MathLinkWindow, AFailedOrSilentDownloadSaysSoAndLeavesNoFile)
{
    fImages.SetMode(ardopeer::FormulaImagePeer::Mode::kStatus, 404);
    auto shell = StartShell();
    ASSERT_NE(fFrame, "0");
    Click(*shell, "416 520");
    const auto failsWith = [&](const std::string& formula) {
        const size_t before = shell->Output().size();
        Say(std::string("send-event ") + kOk + " " + kPanel + " " + formula);
        EXPECT_TRUE(Since(*shell, before, "plug-in window shown: Ardo (")) << shell->Output();
        Say("key return");
        EXPECT_TRUE(Since(*shell, before, "plug-in window closed: Ardo")) << shell->Output();
        EXPECT_TRUE(Since(*shell, before, std::string("event sent: ") + kOk)) << shell->Output();
        // The frame keeps the new formula; nothing is left beside the page.
        EXPECT_EQ(Formula(), "\"" + formula + "\"");
        EXPECT_EQ(PicturesLeft(), std::vector<std::string>());
    };
    failsWith("x^3");
    EXPECT_TRUE(Contains(UILog(), "answered status 404")) << UILog();
    // A service that sends its head and then nothing is given up after the
    // configured silence.
    fImages.SetMode(ardopeer::FormulaImagePeer::Mode::kStall);
    failsWith("x^4");
    EXPECT_TRUE(Contains(UILog(), "did not send the picture in time")) << UILog();
    EXPECT_EQ(fImages.Targets().size(), 2u);
    const std::string log = UILog();
    size_t shown = 0;
    for (size_t at = log.find("Error downloading image."); at != std::string::npos;
         at = log.find("Error downloading image.", at + 1))
        ++shown;
    EXPECT_EQ(shown, 2u) << log;

    Quit(*shell);
}

}  // namespace
