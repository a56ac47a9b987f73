// The DAM panel inside the windowed shell, under the X display, with both
// plug-ins logged in against the stand-in editorial server: the panel lists
// the server's stored binary queries, the chosen query's binaries show in
// its list, and a binary dragged from the list onto the empty graphic frame
// of the open document is downloaded next to it and placed there. With the
// demo publication's store, the panel shows the demo pictures, and the
// binaries' context menu of its list checks one out into the user's
// repository and opens it in the program configured for its extension.
//
// The query is chosen in the combo box's pop-up menu, a window of its own
// that only the real pointer reaches: the test moves the pointer and clicks
// through the X server's test extension.

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "DLPageItem.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPage.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using ardotest::Eventually;

constexpr int kQuery = 41;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Moves the real pointer to a point of the screen; false when the test
// extension is missing.
bool PointerMove(int x, int y)
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == nullptr)
        return false;
    auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
    Display* display = XOpenDisplay(nullptr);
    const bool done = display != nullptr && motion != nullptr;
    if (done) {
        motion(display, -1, x, y, 0);
        XSync(display, False);
    }
    if (display != nullptr)
        XCloseDisplay(display);
    dlclose(xtst);
    return done;
}

// Clicks with the real pointer at a point of the screen (the test
// extension's fake input); false when the extension is missing.
bool PointerClick(int x, int y)
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == nullptr)
        return false;
    auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
    Display* display = XOpenDisplay(nullptr);
    const bool done = display != nullptr && motion != nullptr && button != nullptr;
    if (done) {
        motion(display, -1, x, y, 0);
        XSync(display, False);
        button(display, 1, True, 50);
        button(display, 1, False, 50);
        XSync(display, False);
    }
    if (display != nullptr)
        XCloseDisplay(display);
    dlclose(xtst);
    return done;
}

// A window listed may be gone when it is asked about: its error is not
// fatal here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window that a pop-up menu is: the last mapped override-
// redirect child of the root, smaller than the screen; its area on screen.
bool FindPopup(XWindowAttributes& found, int minHeight = 10)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const auto previous = XSetErrorHandler(IgnoreXError);
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool any = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.override_redirect &&
                attributes.map_state == IsViewable && attributes.width < 1000 && attributes.height > minHeight) {
                found = attributes;
                any = true;
            }
        }
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return any;
}

// Both plug-ins' shell against the stand-in server (the store's folder
// given) and desktop client, its input a FIFO the test keeps open.
// Clicks the point of the pop-up on screen (at least `minHeight` high)
// until `done` holds: a pop-up takes clicks only once it has shown. False
// when the pop-up went without it.
bool ClickPopupUntil(int minHeight, const std::function<juce::Point<int>(const XWindowAttributes&)>& at,
                     const std::function<bool()>& done)
{
    XWindowAttributes popup{};
    if (!Eventually([&] { return FindPopup(popup, minHeight); }))
        return false;
    while (FindPopup(popup, minHeight)) {
        const juce::Point<int> point = at(popup);
        if (!PointerClick(point.x, point.y))
            return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && FindPopup(popup, minHeight) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Eventually(done);
}

class DamShell : public testing::Test, protected ardotest::ShellTalk {
protected:
    static bool HasDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && *display != '\0';
    }
    void StartPeers(const fs::path& storeFolder, const std::vector<int>& privileges, const std::string& moreConfig)
    {
        fStore = std::make_unique<ardopeer::EditorialStore>(storeFolder, fs::path(fWork.Path()) / "store");
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        ardopeer::PeerPrivilegeGroup group;
        for (int privilege : privileges)
            group.privileges.emplace_back(privilege, 1);
        fSessions.SetPrivileges(kUserId, {group}, {});
        fSessions.Install(fPeer);
        fStore->Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n" + moreConfig);
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome.Path()));
    }

    static void WritePicture(const fs::path& path, juce::Colour colour)
    {
        juce::Image picture(juce::Image::RGB, 60, 40, true);
        juce::Graphics(picture).fillAll(colour);
        juce::FileOutputStream out(juce::File(path.string()));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    // The store's fixtures with a picture, binary 710 "sea.png".
    static void StoreWithSea(const fs::path& folder)
    {
        fs::copy(ardotest::SourceDir() + "/tests/peers/editorial/fixtures/store", folder, fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(WritePicture(folder / "sea.png", juce::Colours::teal));
        std::ofstream(folder / "store.txt", std::ios::app) << "binary|710|sea.png|sea.png|\n";
    }

    void ShowPanel(ardotest::ShellProcess& shell)
    {
        Do(shell, "float-panel DAM", "panel floating: DAM");
        Do(shell, "show-panel DAM", "panel shown: DAM");
    }
    // The DAM panel's first query chosen in the combo box's pop-up (the
    // view's left part, 25 points high); the box is clicked again when no
    // pop-up came. The pop-up opens under the combo box, which lies 10
    // points in and 5 down: the view's corner on the screen comes back.
    void ChooseFirstQuery(ardotest::ShellProcess& shell, int& viewX, int& viewY)
    {
        ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(82) > 0; })) << shell.Output();
        XWindowAttributes popup{};
        const auto ran = [&] { return fPeer.CountRequests(267) > 0; };
        for (int attempt = 0; attempt < 3 && !ran(); ++attempt) {
            Do(shell, "click-panel 60 17 DAM", "clicked in DAM");
            ClickPopupUntil(
                10,
                [&](const XWindowAttributes& shown) {
                    popup = shown;
                    return juce::Point<int>(shown.x + 20, shown.y + 12);
                },
                ran);
        }
        ASSERT_TRUE(ran()) << shell.Output();
        viewX = popup.x - 10;
        viewY = popup.y - 30;
    }

    static constexpr int kUserId = 31;
    ardotest::TempDir fWork{"dam-window-work"};
    ardotest::TempDir fHome{"dam-window-home"};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fWork.Path())};
    ardopeer::DesktopClientPeer fDesktop;
};

class DamPanelWindow : public DamShell {
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        // The store with binary 710 "sea.png", and one stored binary query
        // that finds it and binary 700 (listed after it by name).
        ASSERT_NO_FATAL_FAILURE(StoreWithSea(fStoreDir.Path()));
        std::ofstream(fs::path(fStoreDir.Path()) / "store.txt", std::ios::app)
            << "list|82|*|i:" << kQuery << "|s:All pictures\n"
            << "list|154|" << kQuery << "|i:0|i:0|e:|i:16|i:0|i:2|i:16|s:Pictures|e:|e:\n"
            << "list|267|" << kQuery << "|i:16|i:710|e:|s:Sea|i:0|s:sea.png\n"
            << "list|267|" << kQuery << "|i:16|i:700|e:|s:Sea at dawn|i:0|s:harbour.jpg\n";
        MakeDocument();
        StartPeers(fStoreDir.Path(), {1050, 1114}, "");
    }

    // A document with one empty graphic frame on its page, saved in a
    // folder of its own.
    void MakeDocument()
    {
        OxTestDocument host;
        IDataBase* db = host.document.GetDataBase();
        double left = 0, top = 0, width = 0, height = 0;
        OxDocument(host.document).GetPage(0).GetBounds(left, top, width, height);
        fFrame = PMRect(left + 40, top + 40, left + 240, top + 240);
        const UID layer = HostLayout::GetSpreadLayer(db, host.spread.GetUID(), kInvalidUID);
        ASSERT_NE(HostLayout::NewGraphicFrame(db, layer, fFrame), kInvalidUID);
        fs::create_directories(fs::path(fHome.Path()) / "pages");
        ASSERT_TRUE(OxDocument(host.document).SaveAs(TwUTF8Conv::Wide(fDocument)));
    }

    ardotest::TempDir fStoreDir{"dam-window-store"};
    std::string fDocument = fHome / "pages/page.indd";
    PMRect fFrame;
};

}  // namespace

TEST_F(DamPanelWindow, ABinaryDraggedFromThePanelIsPlacedInTheEmptyFrame)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", fDocument}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    int viewX = 0, viewY = 0;
    ShowPanel(shell);
    ChooseFirstQuery(shell, viewX, viewY);
    if (HasFatalFailure())
        return;

    // The first row of the list, clicked with the real pointer (a drag
    // starts only with the pointer over a row); the rows start under the
    // list's header, 62 points down. Then the drag from that row onto the
    // frame's middle on the pasteboard (where the first spread's middle
    // lies 396 points down); until the list has its rows the drag does not
    // start, and the row is clicked again.
    const std::string to = std::to_string(static_cast<int>(fFrame.Left() + 100)) + " " +
                           std::to_string(static_cast<int>(fFrame.Top() + 100 + 396));
    for (int attempt = 0; attempt < 10 && !Contains(shell.Output(), "drag from DAM: dropped"); ++attempt) {
        ASSERT_TRUE(PointerClick(viewX + 60, viewY + 71));
        const size_t before = shell.Output().size();
        Say("drag-panel 60 71 " + to + " DAM");
        ASSERT_TRUE(Eventually([&] { return shell.Output().find("drag from DAM: ", before) != std::string::npos; }))
            << shell.Output();
        ASSERT_FALSE(Contains(shell.Output(), "drag from DAM: drop failed")) << shell.Output();
    }
    EXPECT_TRUE(Contains(shell.Output(), "drag from DAM: dropped")) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(99), 1u) << "one download of the binary";
    EXPECT_TRUE(fs::exists(fs::path(fHome.Path()) / "pages/sea.png"));
    Do(shell, "screenshot " + (fHome / "shots"), "picture written");
    const juce::Image main = juce::ImageFileFormat::loadFrom(juce::File(fHome / "shots/main-window.png"));
    EXPECT_TRUE(main.isValid());

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

namespace {

// "Update Images from Assets" on the frames behind the links selected in
// the host's Links panel: three frames show old.png and carry binary 710;
// the first and the third are selected in the panel, and only they are
// relinked to the binary, downloaded once next to the document.
class DamLinksWindow : public DamShell {
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_NO_FATAL_FAILURE(StoreWithSea(fStoreDir.Path()));
        fs::create_directories(fs::path(fHome.Path()) / "pages");
        WritePicture(fs::path(fHome.Path()) / "pages/old.png", juce::Colours::orange);
        {
            OxTestDocument host;
            IDataBase* db = host.document.GetDataBase();
            const UID layer = HostLayout::GetSpreadLayer(db, host.spread.GetUID(), kInvalidUID);
            for (int i = 0; i < 3; ++i) {
                const UIDRef frame(db, HostLayout::NewGraphicFrame(db, layer, PMRect(40, 40 + 150 * i, 140, 140 + 150 * i)));
                DLPageItem item(frame);
                ASSERT_TRUE(item.PlaceFile(TwUTF8Conv::Wide(fHome / "pages/old.png"), false, false));
                item.SetBinaryId(710);
            }
            ASSERT_TRUE(OxDocument(host.document).SaveAs(TwUTF8Conv::Wide(fDocument)));
        }
        StartPeers(fStoreDir.Path(), {1050, 1114}, "");
    }
    // The Links panel's rows as the shell lists them.
    std::vector<std::string> LinkRows(ardotest::ShellProcess& shell)
    {
        const size_t before = shell.Output().size();
        Do(shell, "links", "links listed");
        std::vector<std::string> rows;
        std::istringstream lines(shell.Output().substr(before));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ardo-host: link: ", 0) == 0)
                rows.push_back(line.substr(17));
        return rows;
    }

    ardotest::TempDir fStoreDir{"dam-links-store"};
    std::string fDocument = fHome / "pages/page.indd";
};

}  // namespace

TEST_F(DamLinksWindow, OnlyTheFramesOfTheLinksSelectedInTheLinksPanelAreUpdated)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", fDocument}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Links", "panel shown: Links");
    ASSERT_TRUE(Eventually([&] { return LinkRows(shell).size() == 3; })) << shell.Output();
    EXPECT_EQ(LinkRows(shell), (std::vector<std::string>{"old.png", "old.png", "old.png"}));
    // The first row (the list 4 points in, rows 20 high), then the third
    // with the control key held.
    Do(shell, "click-panel 60 14 Links", "clicked in Links");
    Do(shell, "click-panel ctrl 60 54 Links", "clicked in Links");
    ASSERT_TRUE(Eventually([&] {
        return LinkRows(shell) == std::vector<std::string>{"old.png, selected", "old.png", "old.png, selected"};
    })) << shell.Output();

    // The dialog's scope "Selection in links panel" (20, 75 of its content),
    // then Ok (245, 125).
    Do(shell, "menu Ardo:Update Images from Assets", "plug-in window shown: ");
    Do(shell, "click-dialog 60 86", "clicked in");
    Do(shell, "click-dialog 285 135", "plug-in window closed: ");
    ASSERT_TRUE(Eventually([&] {
        std::vector<std::string> names;
        for (std::string row : LinkRows(shell))
            names.push_back(row.substr(0, row.find(',')));
        return names == std::vector<std::string>{"sea.png", "old.png", "sea.png"};
    })) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(99), 1u) << "one download of the binary";
    EXPECT_TRUE(fs::exists(fs::path(fHome.Path()) / "pages/sea.png"));
    Do(shell, "screenshot " + (fHome / "shots"), "panel-links.png");

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

namespace {

// The panel against the demo publication's store, whose pictures have
// their thumbnails; PNG files open in the recording stand-in editor.
class DamDemoWindow : public DamShell {
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        ardodemo::MakeDemoPublication(fs::path(fHome.Path()) / "publication");
        setenv("ARDO_EDITOR_RECORD", (fHome / "editor-record").c_str(), 1);
        StartPeers(fs::path(fHome.Path()) / "publication", {1050, 1051, 1052, 1114},
                   std::string("[png]\nDefaultApp=") + ARDO_RECORDING_EDITOR + "\n");
    }
    void TearDown() override
    {
        unsetenv("ARDO_EDITOR_RECORD");
        DamShell::TearDown();
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        return ShellTalk::Picture(shell, folder, "panel-dam.png");
    }
    std::string Record() const
    {
        std::ifstream in(fHome / "editor-record");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Pixels of the area that differ between two pictures of the same size.
int Changed(const juce::Image& a, const juce::Image& b, const juce::Rectangle<int>& area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return changed;
}

// Pixels of the lighthouse's red stripes.
int RedPixels(const juce::Image& image)
{
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            red += c.getRed() > 170 && c.getGreen() < 70 && c.getBlue() < 70 ? 1 : 0;
        }
    return red;
}

}  // namespace

TEST_F(DamDemoWindow, TheDemoPicturesShowAndTheirMenuOpensOneInItsEditor)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    ShowPanel(shell);
    const juce::Image empty = Picture(shell, "empty");
    ASSERT_TRUE(empty.isValid()) << shell.Output();
    // The operations' dialogs are pictured with the session's lists.
    for (const char* dialog : {"import-binary", "edit-binary", "assign-edit-file"})
        EXPECT_TRUE(Eventually([&] {
            return Contains(shell.Output(), "picture written: " + (fHome / "empty/dialog-") + dialog + ".png");
        })) << dialog;
    int viewX = 0, viewY = 0;
    ChooseFirstQuery(shell, viewX, viewY);
    if (HasFatalFailure())
        return;
    // The three pictures listed, their thumbnails fetched.
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(83) >= 3; })) << shell.Output();
    const juce::Image rows = Picture(shell, "rows");
    ASSERT_TRUE(rows.isValid() && rows.getBounds() == empty.getBounds()) << shell.Output();
    // The rows' texts under the list's header (the picture holds the
    // panel's title above the view).
    const juce::Rectangle<int> list(10, 20 + 62, empty.getWidth() - 20, 3 * 16);
    EXPECT_GT(Changed(empty, rows, list), 200) << "the names of the three pictures";

    // A click on the first row (the pointer over it) shows the picture's
    // larger preview in a call-out beside the list, until the pointer
    // leaves the list.
    ASSERT_TRUE(PointerMove(viewX + 60, viewY + 71));
    Do(shell, "click-panel 60 71 DAM", "clicked in DAM");
    XWindowAttributes preview{};
    ASSERT_TRUE(Eventually([&] { return FindPopup(preview, 250); })) << "the preview's call-out\n" << shell.Output();
    EXPECT_GE(preview.width, 300);
    ASSERT_TRUE(PointerMove(viewX + 60, viewY - 40));
    EXPECT_TRUE(Eventually([&] {
        XWindowAttributes open{};
        return !FindPopup(open, 250);
    })) << "the call-out closes once the pointer is off the list";

    // The right button on the first row: the binaries' menu, whose first
    // entry, "Check out and edit", receives the file into the user's
    // repository and opens it in the program configured for PNG files.
    ASSERT_TRUE(PointerMove(viewX + 60, viewY + 71));
    Do(shell, "click-panel right 60 71 DAM", "clicked in DAM");
    ASSERT_TRUE(ClickPopupUntil(
        100, [](const XWindowAttributes& menu) { return juce::Point<int>(menu.x + 30, menu.y + 14); },
        [&] { return Contains(Record(), "\n\n"); }))
        << shell.Output();
    const std::string opened = Record().substr(0, Record().find('\n'));
    const fs::path binaries = fs::path(fHome.Path()) / "Ardo-LOCAL/ana/Binaries";
    EXPECT_EQ(fs::path(opened).parent_path(), binaries) << opened;
    ASSERT_TRUE(fs::exists(opened)) << opened;
    EXPECT_EQ(fs::file_size(opened), fs::file_size(fs::path(fHome.Path()) / "publication" / fs::path(opened).filename()));
    EXPECT_EQ(fPeer.CountRequests(78), 1u) << "one check-out";

    // The display-mode box at the view's right end: "Thumbnails", the
    // second entry of its pop-up, shows the pictures' thumbnails.
    const int modeX = rows.getWidth() - 60;
    Do(shell, "click-panel " + std::to_string(modeX) + " 17 DAM", "clicked in DAM");
    ASSERT_TRUE(ClickPopupUntil(
        10, [](const XWindowAttributes& modes) { return juce::Point<int>(modes.x + 20, modes.y + modes.height * 3 / 4); },
        [] {
            XWindowAttributes gone{};
            return !FindPopup(gone);
        }))
        << shell.Output();
    EXPECT_GT(RedPixels(Picture(shell, "thumbnails")), 20) << "the lighthouse's thumbnail";

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}
