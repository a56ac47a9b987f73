// The property page of each object type that the object property panel
// offers, in the windowed shell with both plug-ins against the stand-in
// editorial server and the demo publication: the type the user chose in an
// earlier run comes back, "Apply Filter" lists the demo's object of that
// type, a click on it and on the "Properties" tab shows the rows of that
// type's page, and a name typed into its first row is stored by the server
// under the page's own key (the store refuses any other). Both runs also
// show that the page registry is made once, asking for the auxiliary-data
// definitions of libraries, template documents and entities in that order.

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "PagePicture.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shells started side by side on a busy machine may take minutes to open
// their windows or picture them all.
template <class Condition>
bool Eventually(Condition condition)
{
    return ardotest::Eventually(condition, std::chrono::minutes(5));
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int kUserId = 32;
constexpr int kDisplayState = 39;
constexpr const wchar_t* kStatusKey = L"SelectorPalette/ObjectProperty";
// The panel's picture holds its title above the view; in the view the
// content has the type row (40) above the tabs, whose bar is 30 high.
constexpr int kTitle = 20;
constexpr int kTabsTop = 40;
constexpr int kTabBar = 30;
constexpr int kPropertiesTab = 8 + 95;

struct PageCase {
    const char* name;
    int type;
    int object;  // the demo's object of that type
    int searchCommand;
    int rows;  // the page's rows for it
    const char* newName;
    std::wstring (ardopeer::EditorialStore::*storedName)(int) const;
};

// Template documents: "Name", "Checked Out" and the auxiliary-data field
// "Section"; libraries: "Name", "Checked Out By" and the auxiliary-data
// field "Sections".
const PageCase kPageCases[] = {
    {"TemplateDocument", 7, 710, 173, 3, "Back page grid.indd", &ardopeer::EditorialStore::TemplateName},
    {"Library", 8, 800, 159, 3, "Classified ads.indl", &ardopeer::EditorialStore::LibraryName},
};

// The runs of picture rows between `top` and `bottom` with pixels darker
// than `darkness` between x0 and x1, as (first, last) rows; rows where
// `before` (when valid) had such pixels too are left out.
std::vector<std::pair<int, int>> Runs(const juce::Image& image, const juce::Image& before, int x0, int x1, int top,
                                      int bottom, float darkness = 0.4f)
{
    const auto dark = [&](const juce::Image& picture, int y) {
        for (int x = x0; x < x1; ++x)
            if (picture.getPixelAt(x, y).getBrightness() < darkness)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        if (!dark(image, y) || (before.isValid() && dark(before, y)))
            continue;
        const int first = y;
        while (y + 1 < bottom && dark(image, y + 1) && !(before.isValid() && dark(before, y + 1)))
            ++y;
        runs.emplace_back(first, y);
    }
    return runs;
}

int Middle(const std::pair<int, int>& run) { return (run.first + run.second) / 2; }

class ObjectPagesWindow : public testing::TestWithParam<PageCase>, protected ardotest::ShellTalk {
protected:
    void SetUp() override
    {
        if (!ardotest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fHome / "publication");
        fStore = std::make_unique<ardopeer::EditorialStore>(fHome / "publication", fPeerDir / "store");
        fStore->Install(fPeer);
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"rosa", L"secret", L"Rosa Vidal", 5));
        ardopeer::PeerPrivilegeGroup group;
        for (int privilege : {1087, 1091, 1095})  // the panel, editing libraries and template documents
            group.privileges.emplace_back(privilege, 1);
        fSessions.SetPrivileges(kUserId, {group}, {});
        fSessions.PutUserPreference(kUserId, kDisplayState, kStatusKey,
                                    L"<OBJECTPROPERTYCOMP itemType=\"" + std::to_wstring(GetParam().type) + L"\"/>");
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({901, kUserId, L"rosa", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteShellClientConfig(fHome.Path(), fPeer.Port(), fDesktop.Port());
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }

    // A click at a point of the panel's view (the picture less its title).
    void Click(ardotest::ShellProcess& shell, int x, int y)
    {
        Do(shell, "click-panel " + std::to_string(x) + " " + std::to_string(y) + " Object Property",
           "clicked in Object Property");
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        return ShellTalk::Picture(shell, folder, "panel-object-property.png");
    }
    // The codes of the requests sent so far that are among `codes`, in order.
    std::vector<int> Sent(const std::vector<int>& codes) const
    {
        std::vector<int> sent;
        for (const ardopeer::RecordedRequest& request : fPeer.Requests())
            if (request.command != nullptr &&
                std::find(codes.begin(), codes.end(), request.command->mCommandType) != codes.end())
                sent.push_back(request.command->mCommandType);
        return sent;
    }

    ardotest::TempDir fPeerDir{"object-pages-peer"};
    ardotest::TempDir fHome{"object-pages-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

TEST_P(ObjectPagesWindow, TheChosenObjectShowsItsTypesPageAndAnEditedNameIsStored)
{
    const PageCase& page = GetParam();
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", (fHome / "publication/page-500.indd")},
                                 fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Object Property", "panel shown: Object Property");
    // The remembered type chosen again: its saved filters are asked for.
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(191) > 0; })) << shell.Output();
    EXPECT_EQ(Sent({163, 174, 222}), (std::vector<int>{163, 174, 222}));

    // "Apply Filter": the lowest text in the middle of the filter bar and
    // the empty list below it (whose column titles lie left and right of it).
    const juce::Image first = Picture(shell, "first");
    ASSERT_TRUE(first.isValid()) << shell.Output();
    const int top = kTitle + kTabsTop + kTabBar;
    const int bottom = first.getHeight() - 40;  // above the import row
    const auto texts = Runs(first, {}, 50, 100, top, bottom);
    ASSERT_FALSE(texts.empty()) << shell.Output();
    const int apply = Middle(texts.back());
    Click(shell, 8 + 8 + 60, apply - kTitle);
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(page.searchCommand) > 0; })) << shell.Output();
    // The found object's row, new in the list below the filter bar.
    int row = -1;
    ASSERT_TRUE(Eventually([&] {
        const auto rows = Runs(Picture(shell, "listed"), first, 12, 120, apply + 16, bottom);
        row = rows.empty() ? -1 : Middle(rows.back());
        return row > 0;
    })) << shell.Output();

    // The object picked and the "Properties" tab chosen: the labels of its
    // type's page (those of rows the user may not edit are grey).
    Click(shell, 40, row - kTitle);
    Click(shell, kPropertiesTab, kTabsTop + 15);
    juce::Image shown;
    std::vector<std::pair<int, int>> labels;
    EXPECT_TRUE(Eventually([&] {
        shown = Picture(shell, "shown");
        labels = Runs(shown, {}, 20, 60, top, apply, 0.75f);
        labels.erase(std::remove_if(labels.begin(), labels.end(), [](const auto& run) { return run.second - run.first < 4; }),
                     labels.end());
        // The filter bar is hidden: no "Apply Filter".
        return static_cast<int>(labels.size()) == page.rows && Runs(shown, {}, 50, 100, apply, apply + 1).empty();
    })) << labels.size() << " labels\n" << shell.Output();

    // A new name typed into the first row reaches the server.
    Click(shell, shown.getWidth() - 60, kTabsTop + kTabBar + 2 + 11);
    Do(shell, "key command a", "input: key");
    Do(shell, std::string("type ") + page.newName, "input: type");
    Do(shell, "key return", "input: key");
    EXPECT_TRUE(Eventually([&] {
        return ((*fStore).*page.storedName)(page.object) == TwUTF8Conv::Wide(page.newName);
    })) << shell.Output();

    // The registry was made once.
    EXPECT_EQ(Sent({163, 174, 222}), (std::vector<int>{163, 174, 222}));
    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

INSTANTIATE_TEST_SUITE_P(DemoTypes, ObjectPagesWindow, testing::ValuesIn(kPageCases),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
