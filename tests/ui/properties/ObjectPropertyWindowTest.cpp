// The object property panel inside the windowed shell, with both plug-ins
// logged in against the stand-in editorial server and the demo publication
// (which holds the library "Harbour ads.indl"): the library type the user
// chose in an earlier run comes back, "Apply Filter" lists the library, a
// click selects it and its name, edited in the "Properties" tab, is stored
// by the server; the filter bar's save button asks for a name in the filter
// name dialog, the server keeps the filter under that name and the new
// filter is applied; a cancelled name is answered with a message. The
// library's sections, a multi-list value, are ticked in their dialog and
// reach the server and the panel.
// A library date of the filter is picked in the calendar of its date
// field, and a template document's preview is fetched, shown and zoomed.

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "PagePicture.h"
#include "PdfTestFiles.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits for the condition twice as long as Eventually: each step here
// waits for a full screenshot of the shell, which a loaded machine makes
// slow.
template <class Condition>
bool Patiently(Condition condition)
{
    for (int round = 0; round < 2; ++round)
        if (ardotest::Eventually(condition))
            return true;
    return false;
}

using ardotest::DarkPixels;
using ardotest::Eventually;
using ardotest::LowestDarkRow;

constexpr int kUserId = 31;
constexpr int kLibrary = 800;
constexpr int kSectionsValue = 4;  // the library's auxiliary value of the list 7
constexpr int kDisplayState = 39;
constexpr int kSearchLibraries = 159;
constexpr int kSaveFilter = 192;
constexpr int kLoadFilter = 191;
constexpr int kTemplate = 900;
constexpr int kTemplateType = 7;
constexpr int kDownloadItemPreview = 213;
constexpr const wchar_t* kStatusKey = L"SelectorPalette/ObjectProperty";
constexpr int kTitle = 20;  // the panel's title above its view in its picture

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How often the output holds the line.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The view's row of the text of "Apply Filter": the lowest in the middle of
// the empty list and the filter bar (the divider's place is remembered).
int ApplyFilterRow(const juce::Image& first)
{
    return LowestDarkRow(first, {}, 50, 100, kTitle + 80, first.getHeight() - 40) - kTitle;
}

// How wide a run of columns holds what the picture shows dark in the area
// where `before` showed no dark pixel: from the first such column to the
// last.
int NewDarkSpan(const juce::Image& picture, const juce::Image& before, juce::Rectangle<int> area)
{
    const auto dark = [](const juce::Image& image, int x, int y) {
        return image.getPixelAt(x, y).getBrightness() < 0.4f;
    };
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (dark(picture, x, y) && !dark(before, x, y)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

class ObjectPropertyWindow : public testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fHome / "publication");
        // The libraries' date, shown and editable, and a template document.
        if (fDateAndTemplate)
            std::ofstream(fHome / "publication/store.txt", std::ios::app)
                << "list|163|*|i:5|i:4|s:Expiry date|i:0|e:|b:1|b:1\n"
                << "list|173|*|i:7|i:" << kTemplate << "|e:|e:|e:|s:plantilla.pdf|i:1|b:0\n";
        fStore = std::make_unique<ardopeer::EditorialStore>(fHome / "publication", fPeerDir / "store");
        fStore->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        ardopeer::PeerPrivilegeGroup group;
        for (int privilege : {1087, 1091})  // the panel, editing libraries
            group.privileges.emplace_back(privilege, 1);
        fSessions.SetPrivileges(kUserId, {group}, {});
        fSessions.PutUserPreference(kUserId, kDisplayState, kStatusKey, L"<OBJECTPROPERTYCOMP itemType=\"8\" splitFilter=\"120\" dividerPos=\"200\"/>");
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
        ASSERT_TRUE(fInput.IsOpen());
    }

    void Do(ardotest::ShellProcess& shell, const std::string& line, const std::string& answer)
    {
        const size_t before = shell.Output().size();
        ASSERT_TRUE(fInput.Say(line));
        ASSERT_TRUE(Patiently([&] { return shell.Output().find(answer, before) != std::string::npos; }))
            << line << "\n" << shell.Output();
    }
    void ClickPanel(ardotest::ShellProcess& shell, int x, int y)
    {
        Do(shell, "click-panel " + std::to_string(x) + " " + std::to_string(y) + " Object Property",
           "clicked in Object Property");
    }
    // "Apply Filter" (its text's row at `buttons` in the view) clicked, the
    // picture's row of the found object (-1 when none shows).
    int ApplyFilterAndFindTheRow(ardotest::ShellProcess& shell, const juce::Image& first, int buttons)
    {
        ClickPanel(shell, 8 + 8 + 60, buttons);
        int row = -1;
        EXPECT_TRUE(Eventually([&] {
            const juce::Image listed = Picture(shell, "listed", "panel-object-property.png");
            row = listed.isValid()
                      ? LowestDarkRow(listed, first, 12, 120, kTitle + buttons + 12, first.getHeight() - 40)
                      : -1;
            return row > 0;
        })) << shell.Output();
        return row;
    }

    // Waits until `count` menus (popups of the toolkit) have been shown;
    // without `must`, gives up after a few seconds.
    bool WaitForMenus(ardotest::ShellProcess& shell, size_t count, bool must = true)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(must ? 60 : 5);
        while (Count(shell.Output(), "plug-in window shown: menu (") < count) {
            if (std::chrono::steady_clock::now() > limit) {
                EXPECT_FALSE(must) << "menu " << count << " not shown\n" << shell.Output();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder, const std::string& name)
    {
        const std::string path = fHome / (folder + "/" + name);
        Do(shell, "screenshot " + (fHome / folder), "picture written: " + path);
        return juce::ImageFileFormat::loadFrom(juce::File(path));
    }

    std::vector<std::string> ShellArguments()
    {
        return {"--windowed", "--input", fHome / "input", fHome / "publication/page-500.indd"};
    }

    // Where the panel shows the demo's library in its list, found by
    // "Apply Filter" in the "Filter" tab (y in the panel's coordinates).
    struct Listed {
        juce::Image picture;  // the panel with the library listed
        int width = 0;
        int buttons = -1;  // the row of the filter bar's buttons
        int row = -1;      // the library's row in the list
    };
    Listed ListTheLibrary(ardotest::ShellProcess& shell)
    {
        Listed listed;
        EXPECT_TRUE(Patiently([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
        Do(shell, "show-panel Object Property", "panel shown: Object Property");
        // The picture holds the panel's title (kTitle) above the view. The
        // content takes the view but the Import row (32); below the type row
        // (40) the tabs (their bar 30 high) and the item list share what is
        // left (48 less) on either side of the divider (8).
        const juce::Image first = Picture(shell, "first", "panel-object-property.png");
        EXPECT_TRUE(first.isValid()) << shell.Output();
        if (!first.isValid())
            return listed;
        listed.width = first.getWidth();
        const int bottom = first.getHeight() - 40;
        // The text of "Apply Filter", the lowest in the middle of the empty
        // list and the filter bar (the divider's place is remembered).
        listed.buttons = LowestDarkRow(first, {}, 50, 100, kTitle + 80, bottom) - kTitle;
        EXPECT_GT(listed.buttons, 80);
        if (listed.buttons <= 80)
            return listed;
        // "Apply Filter" at the filter bar's bottom left: the library is listed.
        const size_t listings = fPeer.CountRequests(kSearchLibraries);
        ClickPanel(shell, 8 + 8 + 60, listed.buttons);
        EXPECT_TRUE(Patiently([&] { return fPeer.CountRequests(kSearchLibraries) > listings; })) << shell.Output();
        EXPECT_TRUE(Patiently([&] {
            listed.picture = Picture(shell, "listed", "panel-object-property.png");
            listed.row = listed.picture.isValid()
                             ? LowestDarkRow(listed.picture, first, 12, 120, kTitle + listed.buttons + 12, bottom) -
                                   kTitle
                             : -1;
            return listed.row > 0;
        })) << shell.Output();
        return listed;
    }

    // The library picked in the list and the "Properties" tab shown: its
    // rows are Name, Checked Out By and the library's sections ("..." at the
    // right end of each value). Waits for the sections' row and answers the
    // dark pixels of its band.
    static constexpr int kSectionsRow = 40 + 30 + 44;  // the row's top in the panel
    static juce::Rectangle<int> SectionsBand(int width) { return {12, kTitle + kSectionsRow + 2, width - 34 - 12, 18}; }
    int ShowTheLibrarysProperties(ardotest::ShellProcess& shell, const Listed& listed)
    {
        ClickPanel(shell, 40, listed.row);
        ClickPanel(shell, 8 + 95, 40 + 15);
        const juce::Rectangle<int> band = SectionsBand(listed.width);
        const int inFilterTab = DarkPixels(listed.picture, band);
        int shown = 0;
        EXPECT_TRUE(Patiently([&] {
            const juce::Image picture = Picture(shell, "properties", "panel-object-property.png");
            shown = picture.isValid() ? DarkPixels(picture, band) : 0;
            return shown > 0 && shown != inFilterTab;
        })) << shell.Output();
        return shown;
    }

    bool fDateAndTemplate = false;  // the libraries have a date field; a template with a preview
    ardotest::TempDir fPeerDir{"object-property-peer"};
    ardotest::TempDir fHome{"object-property-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardotest::ShellInput fInput{fHome / "input"};
};

TEST_F(ObjectPropertyWindow, AFoundLibraryIsRenamedAndAFilterSavedUnderATypedNameIsApplied)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const Listed listed = ListTheLibrary(shell);
    ASSERT_GT(listed.row, 0) << shell.Output();
    const int width = listed.width;
    const int buttons = listed.buttons;

    // The library picked in the list, its name edited in the "Properties"
    // tab and stored by the server.
    ASSERT_GT(ShowTheLibrarysProperties(shell, listed), 0);
    ClickPanel(shell, width - 60, 40 + 30 + 2 + 11);
    Do(shell, "key command a", "input: key");
    Do(shell, "type Classified ads.indl", "input: type");
    Do(shell, "key return", "input: key");
    EXPECT_TRUE(Patiently([&] { return fStore->LibraryName(kLibrary) == L"Classified ads.indl"; }))
        << shell.Output();

    // Back in the "Filter" tab, the save button asks for the name; the
    // filter is kept on the server under the typed name.
    ClickPanel(shell, 8 + 30, 40 + 15);
    ClickPanel(shell, width - 16 - 50, buttons);
    ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "plug-in window shown: Enter filter name"); }))
        << shell.Output();
    // The dialog's picture; a click in its name field.
    const juce::Image dialog = Picture(shell, "dialog", "dialog-enter-filter-name.png");
    EXPECT_GE(dialog.getWidth(), 340) << shell.Output();
    Do(shell, "click-dialog 210 22", "input: click-dialog");
    Do(shell, "type Harbour", "input: type");
    const size_t searches = fPeer.CountRequests(kSearchLibraries);
    Do(shell, "key return", "input: key");
    ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "plug-in window closed: Enter filter name"); }))
        << shell.Output();
    EXPECT_TRUE(Patiently([&] {
        const auto names = fStore->FilterNames();
        return std::find(names.begin(), names.end(), L"Harbour") != names.end();
    })) << shell.Output();
    // The new filter is chosen in the combo box, which runs its search.
    EXPECT_TRUE(Patiently([&] { return fPeer.CountRequests(kSearchLibraries) > searches; })) << shell.Output();
    // In the docked panel, too narrow for the combo box beside "Apply
    // Filter" and the two buttons, the box has a row of its own above them
    // and shows the name whole ("Harbour" spans some 50 pixels; beside the
    // buttons the box was 20 wide and showed ".").
    EXPECT_LT(width, 300) << "the panel is not docked";
    int span = 0;
    EXPECT_TRUE(Patiently([&] {
        const juce::Image saved = Picture(shell, "saved-filter", "panel-object-property.png");
        span = saved.isValid() ? NewDarkSpan(saved, listed.picture, {8, kTitle + buttons - 48, width - 16, 56}) : 0;
        return span >= 40;
    })) << "the filter's name spans " << span << " pixels\n" << shell.Output();

    // The save button again, the dialog cancelled: the user is told that a
    // name is needed, and nothing is saved.
    const size_t saves = fPeer.CountRequests(kSaveFilter);
    Do(shell, "click-panel " + std::to_string(width - 16 - 50) + " " + std::to_string(buttons) + " Object Property",
       "plug-in window shown: Enter filter name");
    Do(shell, "key escape", "plug-in window shown: Ardo (");
    Do(shell, "key return", "plug-in window closed: Ardo");
    EXPECT_EQ(fPeer.CountRequests(kSaveFilter), saves);

    fInput.Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

TEST_F(ObjectPropertyWindow, SectionsTickedInTheMultiListDialogReachTheServerAndThePanel)
{
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    const Listed listed = ListTheLibrary(shell);
    ASSERT_GT(listed.row, 0) << shell.Output();
    const int width = listed.width;

    // "..." of the library's sections ("Culture").
    const int shown = ShowTheLibrarysProperties(shell, listed);
    ASSERT_GT(shown, 0);
    ClickPanel(shell, width - 21, kSectionsRow + 11);
    ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "plug-in window shown: Sections"); }))
        << shell.Output();

    // The dialog lists the server's entries, "Culture" ticked. Each row (22
    // high, inside the list's outline) has its box at its left.
    const auto box = [](int row) { return juce::Rectangle<int>(11, 10 + 22 * row, 22, 20); };
    juce::Image dialog;
    ASSERT_TRUE(Patiently([&] {
        dialog = Picture(shell, "dialog", "dialog-sections.png");
        return dialog.isValid() && DarkPixels(dialog, box(1)) > DarkPixels(dialog, box(0)) &&
               DarkPixels(dialog, box(0)) == DarkPixels(dialog, box(2));
    })) << shell.Output();
    const int unticked = DarkPixels(dialog, box(0)), ticked = DarkPixels(dialog, box(1));
    const auto ticks = [&](const juce::Image& picture) {
        std::string rows;
        for (int row = 0; row < 3; ++row)
            rows += DarkPixels(picture, box(row)) * 2 > unticked + ticked ? '+' : '-';
        return rows;
    };
    // The same picture folder holds the dialog as the screenshot pictures
    // it with the session's data.
    const juce::Image pictured =
        juce::ImageFileFormat::loadFrom(juce::File(fHome / "dialog/dialog-multi-list.png"));
    EXPECT_EQ(pictured.getBounds(), juce::Rectangle<int>(0, 0, 395, 285)) << shell.Output();
    EXPECT_EQ(ticks(pictured), "-+-");

    // "Sport" and "Local" ticked, "Culture" unticked, then "Ok".
    for (int row = 0; row < 3; ++row)
        Do(shell, "click-dialog 22 " + std::to_string(20 + 22 * row), "clicked in Sections");
    ASSERT_TRUE(Patiently([&] {
        const juce::Image picture = Picture(shell, "ticked", "dialog-sections.png");
        return picture.isValid() && ticks(picture) == "+-+";
    })) << shell.Output();
    // "Ok" keeps its place at the bottom right of the window as it is shown.
    Do(shell,
       "click-dialog " + std::to_string(dialog.getWidth() - 186 + 42) + " " + std::to_string(dialog.getHeight() - 30 + 12),
       "clicked in Sections");
    ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "plug-in window closed: Sections"); }))
        << shell.Output();
    EXPECT_TRUE(Patiently([&] { return fStore->LibraryAuxValue(kLibrary, kSectionsValue) == L"1,3"; }))
        << shell.Output();
    // The row shows the texts of the ticked entries, "Sport,Local", longer
    // than "Culture".
    EXPECT_TRUE(Patiently([&] {
        const juce::Image picture = Picture(shell, "saved", "panel-object-property.png");
        return picture.isValid() && DarkPixels(picture, SectionsBand(width)) > shown;
    })) << shell.Output();

    fInput.Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// Libraries carry an auxiliary date, "Expiry date", so the filter offers a
// date field: its operator set to "Equal" by keys, a click opens the
// calendar under the field (at the empty date's month, January 1970), the
// next month's button, clicked twice, shows March, a click picks a day,
// which the field shows and "Apply Filter" sends to the server.
// The libraries' filter with a date field, and a template document whose
// preview the server has.
class ObjectPropertyDateWindow : public ObjectPropertyWindow {
protected:
    ObjectPropertyDateWindow() { fDateAndTemplate = true; }
};

TEST_F(ObjectPropertyDateWindow, ADayPickedInTheCalendarIsTheFiltersDate)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", (fHome / "publication/page-500.indd")},
                                 fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Object Property", "panel shown: Object Property");
    const juce::Image first = Picture(shell, "first", "panel-object-property.png");
    ASSERT_TRUE(first.isValid()) << shell.Output();

    // The filter's third row, "Expiry date": its operator chooser, then the
    // date field (the filter's labels are 120 wide as the user left them, its
    // operator choosers 90).
    constexpr int kRow = 135;
    constexpr int kChooserX = 168;
    constexpr int kDateX = 218;
    // "Equal", below "Unused" in the operator's menu.
    ClickPanel(shell, kChooserX, kRow);
    WaitForMenus(shell, 1);
    Do(shell, "key down", "input: key");
    Do(shell, "key return", "input: key");
    ASSERT_TRUE(Eventually([&] { return Count(shell.Output(), "plug-in window closed: menu") >= 1; }))
        << shell.Output();

    // The calendar opens at the field's empty date: January 1970. The field
    // takes clicks once the operator's change has reached it.
    ASSERT_TRUE(Eventually([&] {
        ClickPanel(shell, kDateX, kRow);
        return WaitForMenus(shell, 2, false);
    })) << shell.Output();
    // March by two clicks on the next month's button, right of the month.
    for (int i = 0; i < 2; ++i)
        Do(shell, "click-dialog 181 13", "input: click-dialog");
    // 1 March 1970 was a Sunday, the first cell; the 18th is the fourth
    // cell of the third row. The calendar closes.
    Do(shell, "click-dialog 99 77", "input: click-dialog");
    ASSERT_TRUE(Eventually([&] { return Count(shell.Output(), "plug-in window closed: menu") >= 2; }))
        << shell.Output();
    // The field shows the day (its text darkens the field's area).
    const juce::Rectangle<int> field(kDateX - 20, kTitle + kRow - 8, 44, 16);
    EXPECT_TRUE(Eventually([&] {
        const juce::Image picked = Picture(shell, "picked", "panel-object-property.png");
        return picked.isValid() && DarkPixels(picked, field) > DarkPixels(first, field) + 20;
    })) << shell.Output();

    // "Apply Filter" (the lowest text left of the middle) sends the day.
    const int buttons = ApplyFilterRow(first);
    ASSERT_GT(buttons, 80);
    ClickPanel(shell, 8 + 8 + 60, buttons);
    EXPECT_TRUE(Eventually([&] {
        const auto requests = fPeer.Requests();
        return std::any_of(requests.begin(), requests.end(), [](const ardopeer::RecordedRequest& r) {
            return r.command && r.command->mCommandType == kSearchLibraries && Contains(r.message, "1970-03-18");
        });
    })) << shell.Output();

    fInput.Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// A template document's preview in the "Preview" tab: its three pages
// (one side code for all: the first two paired, the third alone) are
// fetched from the server and shown, "+" zooms in, and the tab shown again
// fetches nothing.
TEST_F(ObjectPropertyDateWindow, ATemplatesPreviewIsFetchedOnceAndZoomsByKeys)
{
    fSessions.PutUserPreference(kUserId, kDisplayState, kStatusKey,
                                L"<OBJECTPROPERTYCOMP itemType=\"7\" splitFilter=\"120\" dividerPos=\"200\"/>");
    const std::string pdf = fHome / "template-preview.pdf";
    ardotest::PdfLayout layout;
    layout.images.push_back({40, 40});
    for (int page = 0; page < 3; ++page)
        layout.pages.push_back({400, 300, {{0, 300, 200}}});
    ardotest::WritePdf(pdf, layout);
    fStore->PutItemPreview(kTemplateType, kTemplate, 1, L"plantilla.pdf", pdf);
    fStore->SetDocumentPageSides(kTemplate, {{1, 0}, {2, 0}, {3, 0}});

    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Object Property", "panel shown: Object Property");
    const juce::Image first = Picture(shell, "first", "panel-object-property.png");
    ASSERT_TRUE(first.isValid()) << shell.Output();
    const int buttons = ApplyFilterRow(first);
    ASSERT_GT(buttons, 80);
    const int row = ApplyFilterAndFindTheRow(shell, first, buttons);
    ASSERT_GT(row, 0);
    // The document picked, then the "Preview" tab: the pages show.
    ClickPanel(shell, 40, row - kTitle);
    const auto showPreview = [&](const char* folder, const juce::Image& before) {
        ClickPanel(shell, 8 + 170, 40 + 15);
        juce::Image shown;
        const juce::Rectangle<int> view(16, kTitle + 40 + 30 + 30, first.getWidth() - 40, 60);
        EXPECT_TRUE(Eventually([&] {
            shown = Picture(shell, folder, "panel-object-property.png");
            return shown.isValid() && !ardotest::SameArea(shown, before, view);
        })) << shell.Output();
        return std::make_pair(shown, view);
    };
    const auto [shown, view] = showPreview("shown", first);
    EXPECT_EQ(fPeer.CountRequests(kDownloadItemPreview), 1u) << shell.Output();

    // A click in the pages gives the preview the keyboard; "+" zooms in.
    ClickPanel(shell, first.getWidth() / 2, view.getCentreY() - kTitle);
    Do(shell, "type +", "input: type");
    EXPECT_TRUE(Eventually([&] {
        const juce::Image zoomed = Picture(shell, "zoomed", "panel-object-property.png");
        return zoomed.isValid() && !ardotest::SameArea(zoomed, shown, view);
    })) << shell.Output();

    // The "Filter" tab, then the "Preview" tab again: the same pages, not
    // fetched again.
    ClickPanel(shell, 8 + 30, 40 + 15);
    const juce::Image filter = Picture(shell, "filter", "panel-object-property.png");
    showPreview("again", filter);
    EXPECT_EQ(fPeer.CountRequests(kDownloadItemPreview), 1u) << shell.Output();

    fInput.Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace

namespace {

// The stored state of the panel.
std::wstring StoredState(ardopeer::EditorialSessions& sessions)
{
    return sessions.GetUserPreference(kUserId, kDisplayState, kStatusKey).value_or(L"");
}

// The library type the user chose in an earlier run, and the divider's
// place, survive a screenshot of the shell while the panel is hidden
// (which shows the panel for the picture and hides it again); the type,
// the divider and a filter field the user set survive a hide and a show of
// the panel, ten switches of type, and a new run of the shell.
TEST_F(ObjectPropertyWindow, TheTypeLayoutAndFieldsSurviveAScreenshotAHideAndShowTypeSwitchesAndARestart)
{
    const auto expectStored = [&](const char* when) {
        const std::wstring stored = StoredState(fSessions);
        EXPECT_NE(stored.find(L"itemType=\"8\""), std::wstring::npos) << when << ": " << TwUTF8Conv::Narrow(stored);
        EXPECT_NE(stored.find(L"dividerPos=\"200\""), std::wstring::npos) << when << ": " << TwUTF8Conv::Narrow(stored);
        EXPECT_NE(stored.find(L"splitFilter=\"120"), std::wstring::npos) << when << ": " << TwUTF8Conv::Narrow(stored);
    };
    juce::Image set;
    // The type row, the Name field's row and the list's header below the
    // divider (200 below the type row) as the user left them.
    const auto asLeft = [&](const juce::Image& picture) {
        const int width = set.getWidth();
        return ardotest::SameArea(picture, set, {0, kTitle, width, 40}) &&
               ardotest::SameArea(picture, set, {0, kTitle + 80, width, 20}) &&
               ardotest::SameArea(picture, set, {0, kTitle + 40 + 200, width, 30});
    };
    const auto showsAsLeft = [&](ardotest::ShellProcess& shell, const std::string& folder) {
        return Patiently([&] {
            const juce::Image picture = Picture(shell, folder, "panel-object-property.png");
            return picture.isValid() && asLeft(picture);
        });
    };
    {
        ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
        ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
        Picture(shell, "hidden", "panel-object-property.png");
        expectStored("after a screenshot");

        // The Name field (the filter's first row): "Equal", below "Unused"
        // in its operator's menu, and a name typed into its value.
        Do(shell, "show-panel Object Property", "panel shown: Object Property");
        constexpr int kRow = 90;
        ClickPanel(shell, 168, kRow);
        WaitForMenus(shell, 1);
        Do(shell, "key down", "input: key");
        Do(shell, "key return", "input: key");
        ASSERT_TRUE(Patiently([&] { return Count(shell.Output(), "plug-in window closed: menu") >= 1; }))
            << shell.Output();
        ClickPanel(shell, 218, kRow);
        Do(shell, "type Harb", "input: type");
        Do(shell, "key return", "input: key");
        set = Picture(shell, "set", "panel-object-property.png");
        ASSERT_TRUE(set.isValid()) << shell.Output();

        Do(shell, "hide-panel Object Property", "panel hiden: Object Property");
        expectStored("after a hide");
        Do(shell, "show-panel Object Property", "panel shown: Object Property");
        EXPECT_TRUE(showsAsLeft(shell, "again")) << shell.Output();

        // Ten switches of type in the chooser's menu, from the library to
        // the template document and back: each stores the fields of the
        // type left as a hidden filter, which the server keeps once per
        // type.
        for (int i = 0; i < 10; ++i) {
            const size_t loads = fPeer.CountRequests(kLoadFilter);
            const size_t menus = Count(shell.Output(), "plug-in window closed: menu");
            ClickPanel(shell, 64 + (set.getWidth() - 72) / 2, 20);
            WaitForMenus(shell, menus + 1);
            Do(shell, i % 2 == 0 ? "key up" : "key down", "input: key");
            Do(shell, "key return", "input: key");
            ASSERT_TRUE(Patiently([&] { return fPeer.CountRequests(kLoadFilter) > loads; })) << i << shell.Output();
        }
        EXPECT_GE(fPeer.CountRequests(kSaveFilter), 10u);
        EXPECT_TRUE(showsAsLeft(shell, "back")) << shell.Output();

        fInput.Say("quit");
        EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
    }
    expectStored("after the run");
    EXPECT_EQ(fStore->HiddenFilterCount(kUserId, 8), 1);
    EXPECT_EQ(fStore->HiddenFilterCount(kUserId, 7), 1);

    // The next run shows the panel as the user left it.
    ardotest::ShellProcess shell(ShellArguments(), fHome.Path());
    ASSERT_TRUE(Patiently([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Object Property", "panel shown: Object Property");
    EXPECT_TRUE(showsAsLeft(shell, "next")) << shell.Output();
    fInput.Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
