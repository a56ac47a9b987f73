// The DAM panel inside the windowed shell, under the X display, with both
// plug-ins logged in against the stand-in editorial server: the panel lists
// the server's stored binary queries, the chosen query's binaries show in
// its list, and a binary dragged from the list onto the empty graphic frame
// of the open document is downloaded next to it and placed there.
//
// The query is chosen in the combo box's pop-up menu, a window of its own
// that only the real pointer reaches: the test moves the pointer and clicks
// through the X server's test extension.

#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPage.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using ardotest::Eventually;

constexpr int kUserId = 31;
constexpr int kQuery = 41;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

// The top-level window that a pop-up menu is: the last mapped override-
// redirect child of the root, smaller than the screen; its area on screen.
bool FindPopup(XWindowAttributes& found)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool any = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.override_redirect &&
                attributes.map_state == IsViewable && attributes.width < 1000 && attributes.height > 10) {
                found = attributes;
                any = true;
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return any;
}

class DamPanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        // The store's fixtures with a picture, binary 710 "sea.png", and one
        // stored binary query that finds it and binary 700 (listed after it
        // by name).
        fs::copy(ardotest::SourceDir() + "/tests/peers/editorial/fixtures/store", fStoreDir.Path(),
                 fs::copy_options::recursive);
        {
            juce::Image sea(juce::Image::RGB, 60, 40, true);
            juce::Graphics(sea).fillAll(juce::Colours::teal);
            juce::FileOutputStream out(juce::File((fs::path(fStoreDir.Path()) / "sea.png").string()));
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(sea, out));
        }
        std::ofstream(fs::path(fStoreDir.Path()) / "store.txt", std::ios::app)
            << "binary|710|sea.png|sea.png|\n"
            << "list|82|*|i:" << kQuery << "|s:All pictures\n"
            << "list|154|" << kQuery << "|i:0|i:0|e:|i:16|i:0|i:2|i:16|s:Pictures|e:|e:\n"
            << "list|267|" << kQuery << "|i:16|i:710|e:|s:Sea|i:0|s:sea.png\n"
            << "list|267|" << kQuery << "|i:16|i:700|e:|s:Sea at dawn|i:0|s:harbour.jpg\n";
        MakeDocument();
        fStore = std::make_unique<ardopeer::EditorialStore>(fStoreDir.Path(), fs::path(fWork.Path()) / "store");
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        ardopeer::PeerPrivilegeGroup group;
        for (int privilege : {1050, 1114})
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
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
        ASSERT_EQ(mkfifo((fHome / "input").c_str(), 0600), 0);
        fInput = open((fHome / "input").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fInput, 0);
    }
    void TearDown() override
    {
        if (fInput >= 0)
            close(fInput);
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

    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(fInput, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void Do(ardotest::ShellProcess& shell, const std::string& line, const std::string& answer)
    {
        Say(line);
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), answer); })) << line << "\n" << shell.Output();
    }

    ardotest::TempDir fStoreDir{"dam-window-store"};
    ardotest::TempDir fWork{"dam-window-work"};
    ardotest::TempDir fHome{"dam-window-home"};
    std::string fDocument = fHome / "pages/page.indd";
    PMRect fFrame;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fWork.Path())};
    ardopeer::DesktopClientPeer fDesktop;
    int fInput = -1;
};

}  // namespace

TEST_F(DamPanelWindow, ABinaryDraggedFromThePanelIsPlacedInTheEmptyFrame)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input", fDocument}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "float-panel DAM", "panel floating: DAM");
    Do(shell, "show-panel DAM", "panel shown: DAM");
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(82) > 0; })) << shell.Output();

    // The combo box of queries (the view's left part, 25 points high), and
    // the query in its pop-up; a pop-up takes clicks only once it has shown,
    // so the click is made again until the query runs.
    XWindowAttributes popup{};
    for (int attempt = 0; attempt < 5 && fPeer.CountRequests(267) == 0; ++attempt) {
        Do(shell, "click-panel 60 17 DAM", "clicked in DAM");
        if (!Eventually([&] { return FindPopup(popup); }))
            continue;
        ASSERT_TRUE(PointerClick(popup.x + 20, popup.y + 12));
        Eventually([&] { return fPeer.CountRequests(267) > 0 || !FindPopup(popup); });
    }
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(267) > 0; })) << shell.Output();

    // The first row of the list, clicked with the real pointer (a drag
    // starts only with the pointer over a row): the pop-up opened under the
    // combo box, which lies 10 points in and 5 down, 25 high; the rows start
    // under the list's header, 62 points down. Then the drag from that row
    // onto the frame's middle on the pasteboard (where the first spread's
    // middle lies 396 points down); until the list has its rows the drag
    // does not start, and the row is clicked again.
    const int viewX = popup.x - 10, viewY = popup.y - 30;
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
