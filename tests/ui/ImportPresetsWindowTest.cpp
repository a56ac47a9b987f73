// The import panel and the PDF presets dialog in the windowed shell with
// both plug-ins, logged in against the stand-in server whose store holds
// the demo publication. The demo user checks page 101 out, opens the
// "Import" panel, clicks the photo's frame, picks the desk's virtual path
// "Harbour charts" in the panel's list and types the registration tag; the
// Import button downloads the server's file (sent under a name that climbs
// out of its folder) into the page's folder under its plain name and places
// it into the frame, and "Import complete." closes the import. The presets
// dialog, opened from the Ardo menu, lists the server's presets and then the
// host's; Add stores a host preset on the server.

#include "MiniServerClient.h"
#include "PagePicture.h"
#include "ShellWindowFixture.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ardotest::Eventually;

constexpr int kPresetsPrivilege = 620;
constexpr int kDownloadVirtualPath = 187;
constexpr int kSetPresets = 114;
constexpr int kTitle = 20;  // the panel's title above its view in its picture

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The pixels of the area in the chart's magenta.
int Magenta(const juce::Image& image, juce::Rectangle<int> area)
{
    int found = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            found += c.getRed() > 170 && c.getGreen() < 50 && c.getBlue() > 170 ? 1 : 0;
        }
    return found;
}

class ImportPresetsWindow : public ardotest::ShellWindowFixture {
protected:
    ImportPresetsWindow() : ShellWindowFixture("import-window") {}

    void AdjustPublication(const fs::path& folder) override
    {
        // The server sends the chart under a name that climbs out of the
        // folder it is downloaded into.
        std::ofstream(folder / "store.txt", std::ios::app)
            << "virtualpath|5|chart-monday|../../harbour-chart.png|harbour-chart.png\n";
    }
    void PreparePeers() override
    {
        ardopeer::PeerPrivilegeGroup group;
        group.privileges.emplace_back(kPresetsPrivilege, 1);
        fSessions.SetPrivileges(kDemoUser, {group}, {});
    }

    // The last word of the shell's answer to a script request, a text
    // without its quotes.
    std::string Ask(const std::string& request)
    {
        std::string answer = ShellWindowFixture::Ask(request);
        answer = answer.substr(answer.rfind(' ') + 1);
        if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"')
            answer = answer.substr(1, answer.size() - 2);
        return answer;
    }
    std::string UILog() const
    {
        std::string text;
        const fs::path logs = fHome / "ArdoLogs";
        if (fs::exists(logs))
            for (const auto& entry : fs::directory_iterator(logs))
                if (entry.path().filename().string().rfind("ArdoIDPlugin", 0) == 0)
                    text += ardotest::ReadFile(entry.path().string());
        return text;
    }
    // Every file of that name below the home folder.
    std::vector<fs::path> FilesNamed(const std::string& name) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(fHome))
            if (entry.path().filename() == name)
                found.push_back(entry.path());
        return found;
    }
};

TEST_F(ImportPresetsWindow, AVirtualPathAndTagSetInThePanelImportTheServersFileIntoTheFrame)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.string());
    ASSERT_NO_FATAL_FAILURE(WaitForWindows(shell));
    ASSERT_EQ(ardopeer::SendMiniCommand(fMiniPort, "checkout pages=101 layout content").Describe(), "ok")
        << shell.Output();
    Do(shell, "show-panel Import", "panel shown: Import");
    Do(shell, "float-panel Import", "panel floating: Import");
    // The photo's frame lies at 36..276 x 240..400 on the page, whose
    // corner is the pasteboard's origin.
    for (const char* kind : {"mouse-down 150 320", "mouse-up 150 320"})
        Do(shell, kind, std::string("input: ") + kind);
    const std::string frame = "item:" + std::to_string(fFacts.pictureFrame);
    ASSERT_EQ(Ask("get " + frame + " Twan"), "0") << shell.Output();
    const juce::Image before = Picture(shell, "before", "main-window.png");
    ASSERT_TRUE(before.isValid()) << shell.Output();
    EXPECT_EQ(Magenta(before, before.getBounds()), 0);
    const juce::Image panel = Picture(shell, "before", "panel-import.png");
    ASSERT_TRUE(panel.isValid()) << shell.Output();
    const int height = panel.getHeight() - kTitle;

    // The list (at y 40, 25 high) opens its menu; the first path is picked
    // by the keys and goes into the selected frame.
    Do(shell, "click-panel 60 52 Import", "plug-in window shown: menu (");
    Do(shell, "key down", "key to the plug-in window menu");
    Do(shell, "key return", "plug-in window closed: menu");
    EXPECT_TRUE(Eventually([&] { return Ask("get " + frame + " Twan") == "5"; })) << shell.Output();
    // The registration tag typed into the editor (from y 100).
    Do(shell, "click-panel 60 112 Import", "clicked in Import");
    Do(shell, "key command a", "key to the plug-in's focused window");
    Do(shell, "type chart-monday", "input: type chart-monday");
    EXPECT_TRUE(Eventually([&] { return Ask("get " + frame + " Twao") == "chart-monday"; })) << shell.Output();

    // Import, along the bottom edge: "Import complete." closes it.
    const size_t downloads = fPeer.CountRequests(kDownloadVirtualPath);
    Do(shell, "click-panel 60 " + std::to_string(height - 12) + " Import", "plug-in window shown: Ardo (");
    EXPECT_EQ(fPeer.CountRequests(kDownloadVirtualPath), downloads + 1);
    EXPECT_TRUE(Eventually([&] { return Contains(UILog(), "Import complete. Files placed: 1, failed: 0"); }))
        << UILog();
    Do(shell, "key return", "plug-in window closed: Ardo");

    // The file is in the page's folder under its plain name, and the frame
    // shows it.
    const std::vector<fs::path> files = FilesNamed("harbour-chart.png");
    ASSERT_EQ(files.size(), 1u);
    bool besidePage = false;
    for (const auto& entry : fs::directory_iterator(files.front().parent_path()))
        besidePage = besidePage || entry.path().extension() == ".indd";
    EXPECT_TRUE(besidePage) << files.front();
    EXPECT_TRUE(Eventually([&] {
        const juce::Image after = Picture(shell, "after", "main-window.png");
        return after.isValid() && Magenta(after, after.getBounds()) > 1000;
    })) << shell.Output();

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

TEST_F(ImportPresetsWindow, ThePresetsDialogListsServerAndHostPresetsAndAddStoresOneOnTheServer)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.string());
    ASSERT_NO_FATAL_FAILURE(WaitForWindows(shell));
    Do(shell, "menu Ardo:PDF Presets...", "plug-in window shown: Ardo Presets (");
    // The table's rows (22 high) start below its outline (2) and its header
    // (22): the server's two presets, then the host's five.
    const auto row = [](int i) { return juce::Rectangle<int>(10, 5 + 2 + 22 + 22 * i + 4, 240, 14); };
    juce::Image dialog;
    ASSERT_TRUE(Eventually([&] {
        dialog = Picture(shell, "listed", "dialog-ardo-presets.png");
        return dialog.isValid() && ardotest::DarkPixels(dialog, row(6)) > 10;
    })) << shell.Output();
    for (int i = 0; i < 7; ++i)
        EXPECT_GT(ardotest::DarkPixels(dialog, row(i)), 10) << "row " << i;
    EXPECT_EQ(ardotest::DarkPixels(dialog, row(7)), 0);

    // The third row, the host's "[High Quality Print]", picked; Add.
    const size_t stored = fPeer.CountRequests(kSetPresets);
    Do(shell, "click-dialog 60 " + std::to_string(row(2).getCentreY()), "clicked in Ardo Presets");
    Do(shell, "click-dialog 185 272", "clicked in Ardo Presets");
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(kSetPresets) > stored; })) << shell.Output();
    int added = 0;
    ASSERT_TRUE(Eventually([&] {
        for (int id : fStore->PresetIds())
            if (fStore->GetPreset(id).name == L"[High Quality Print]")
                added = id;
        return added != 0;
    }));
    EXPECT_EQ(fStore->GetPreset(added).version, 1);
    EXPECT_FALSE(fStore->GetPreset(added).bytes.empty());
    // Listed once, as the server's now: still seven rows.
    ASSERT_TRUE(Eventually([&] {
        const juce::Image again = Picture(shell, "added", "dialog-ardo-presets.png");
        return again.isValid() && !ardotest::SameArea(dialog, again, row(2).withWidth(380)) &&
               ardotest::DarkPixels(again, row(6)) > 10 && ardotest::DarkPixels(again, row(7)) == 0;
    })) << shell.Output();

    // Exit.
    Do(shell, "click-dialog 365 272", "plug-in window closed: Ardo Presets");
    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
