#pragma once

// The set-up the windowed shell's tests with both plug-ins share: the demo
// publication in the stand-in editorial server's store (its contents
// served too), the demo user's session on the stand-in desktop client, the
// client configuration in the shell's home folder (the mini server on a
// free loopback port), and the talk with the shell (ShellTalk: its input,
// script requests, screenshots). Without an X display the test skips.

#include "DemoPublication.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "MiniServerClient.h"
#include "ShellProcess.h"
#include "ShellTalk.h"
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

namespace ardotest {

class ShellWindowFixture : public testing::Test, protected ShellTalk {
protected:
    static constexpr int kDemoUser = 1001;

    // `tag` names the test's folder.
    explicit ShellWindowFixture(const std::string& tag) : fDir(tag) {}

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
        const std::filesystem::path publication = fDir / "publication";
        fFacts = ardodemo::MakeDemoPublication(publication);
        ASSERT_NO_FATAL_FAILURE(AdjustPublication(publication));
        fStore = std::make_unique<ardopeer::EditorialStore>(publication, fDir / "store");
        fContents = std::make_unique<ardopeer::EditorialContents>(publication);
        fSessions.AddUser(ardopeer::PeerUser(kDemoUser, L"demo", L"demo", L"Demo User"));
        PreparePeers();
        fStore->Install(fPeer);
        fContents->Install(fPeer);
        fSessions.Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({701, kDemoUser, L"demo", 1});
        ASSERT_TRUE(fDesktop.Start());
        ASSERT_NO_FATAL_FAILURE(OpenTalk(fHome));
        fMiniPort = ClosedLoopbackPort();
        WriteFile(fHome / "ArdoClient.cfg", "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                                "\nConnectTimeout=5\nReceiveTimeout=60\n");
    }

    // The publication's files before the store reads them.
    virtual void AdjustPublication(const std::filesystem::path& folder) { (void)folder; }
    // The store, contents and sessions before they are served (privileges,
    // the store's contents).
    virtual void PreparePeers() {}

    // The shell's input, script requests and answers.
    std::vector<std::string> ShellArguments() const { return TalkArguments(); }

    // The shell's windows open and the client ready (a sanitized shell
    // starts slowly on a loaded machine: up to three minutes).
    void WaitForWindows(ShellProcess& shell)
    {
        const auto open = [&] { return shell.Output().find("ardo-host: windows open") != std::string::npos; };
        ASSERT_TRUE(Eventually(open) || Eventually(open) || Eventually(open)) << shell.Output();
        ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; }))
            << shell.Output();
    }

    TempDir fDir;
    std::filesystem::path fHome = std::filesystem::path(fDir.Path()) / "home";
    ardodemo::DemoFacts fFacts;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fDir.Path())};
    ardopeer::DesktopClientPeer fDesktop;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    int fMiniPort = 0;
};

}  // namespace ardotest
