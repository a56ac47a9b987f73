// The query panel in the windowed shell with both plug-ins logged in
// against the stand-in server's stored queries: shown, it has listed them
// for the user, and its picture shows the selector.

#include "DesktopClientPeer.h"
#include "EditorialSessions.h"
#include "ShellProcess.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ardotest::Eventually;

// The peer's user, the desktop session and the first request parameter checked below all carry
// this id, so they have to agree.
constexpr int kUserId = 7;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the shell in a home folder made for the test, sends it commands through a FIFO and judges
// it by its output, its picture and the requests the server recorded.
class QueryPanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp here, yet GoogleTest still calls TearDown, which is why fInput stays
        // -1 until the FIFO is open.
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        fServer = std::make_unique<ardopeer::StoreServer>("tests/peers/editorial/fixtures/lists", "queries-window");
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres", 5));
        fSessions.Install(fServer->Peer());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        // The file holds the ports of the server and of the desktop peer, so it can be written
        // only after both have been set up.
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fServer->Peer().Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
        ASSERT_EQ(mkfifo((fHome / "input").c_str(), 0600), 0);
        // O_RDWR opens the FIFO before the shell reads from it; a write-only, non-blocking open
        // would fail while there is no reader.
        fInput = open((fHome / "input").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fInput, 0);
    }
    void TearDown() override
    {
        if (fInput >= 0)
            close(fInput);
    }

    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        // The count is compared because a non-blocking write may take only part of the line. A
        // failure returns from Say alone, and its caller goes on.
        ASSERT_EQ(write(fInput, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void Do(ardotest::ShellProcess& shell, const std::string& line, const std::string& answer)
    {
        Say(line);
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), answer); })) << line << "\n" << shell.Output();
    }
    juce::Image Picture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        // For the folder "shown" this is shown/panel-queries.png under the home. Waiting for the
        // answer that names it keeps the load from running before the shell has reported the file
        // written.
        const std::string path = fHome / (folder + "/panel-queries.png");
        Do(shell, "screenshot " + (fHome / folder), "picture written: " + path);
        return juce::ImageFileFormat::loadFrom(juce::File(path));
    }
    // Declared first and so destroyed last, after the server and the desktop peer.
    ardotest::TempDir fHome{"queries-home"};
    std::unique_ptr<ardopeer::StoreServer> fServer;
    ardopeer::EditorialSessions fSessions;
    ardopeer::DesktopClientPeer fDesktop;
    int fInput = -1;
};

TEST_F(QueryPanelWindow, ThePanelListsTheStoredQueriesAtStartUp)
{
    ardotest::ShellProcess shell({"--demo", "--windowed", "--input", fHome / "input"}, fHome.Path());
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "ardo-host: windows open"); })) << shell.Output();
    Do(shell, "show-panel Queries", "panel shown: Queries");
    // The queries of entities and function objects, asked for the user.
    ASSERT_TRUE(Eventually([&] { return fServer->Peer().CountRequests(6) > 0; }));
    ardopeer::RecordedRequest asked;
    // There is no break, so the last matching request in the list is the one checked; requests
    // without a command are passed over.
    for (const ardopeer::RecordedRequest& request : fServer->Peer().Requests())
        if (request.command && request.command->mCommandType == 6)
            asked = request;
    const tws__array* params = ardopeer::Params(asked);
    EXPECT_EQ(params->GetInt(0), kUserId);
    ASSERT_NE(params->GetArray(2), nullptr);
    EXPECT_EQ(params->GetArray(2)->GetInt(0), 6);
    EXPECT_EQ(params->GetArray(2)->GetInt(1), 4);

    // The selector across the top (under the panel's title), its refresh
    // button a square at its right.
    const juce::Image picture = Picture(shell, "shown");
    ASSERT_TRUE(picture.isValid()) << shell.Output();
    int blue = 0;
    // The strip is 34 by 60 pixels, 2040 in all. A pixel counts when its blue exceeds its red by
    // more than 40: with red 100, blue 141 counts and blue 140 does not.
    for (int y = 0; y < 60; ++y)
        for (int x = picture.getWidth() - 34; x < picture.getWidth(); ++x) {
            const juce::Colour pixel = picture.getPixelAt(x, y);
            blue += pixel.getBlue() > pixel.getRed() + 40 ? 1 : 0;
        }
    EXPECT_GT(blue, 20) << "the refresh button's picture";

    // fInput stays open until TearDown, so the shell has to end because of this command and not
    // because its input ended.
    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
