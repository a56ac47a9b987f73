// The engine's document transfer through the host shell with both plug-ins,
// logged in at the stand-in editorial server: script requests on the front
// document put it back (a new version on the server with its page PDFs) and
// make its preview, which the server keeps for the user.

#include "DesktopClientPeer.h"
#include "PageStoreShellFixture.h"
#include "ShellProcess.h"
#include "StoreSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The ids reappear in the expected file names: user 31 and document 88 in "PDF_U31_D88.pdf", user
// 31 and page 345 in "PDF_31_345.pdf", and preset 7 as "(P7)".
constexpr int kUserId = 31;
constexpr int kDocumentId = 88;
constexpr int kPage = 345;
constexpr int kPreset = 7;
constexpr int kPutDocument = 180;
constexpr int kUnlockDocument = 74;

class EngineTransferShellTest : public ardotest::PageStoreShellFixture {
protected:
    EngineTransferShellTest() : PageStoreShellFixture("engine-shell") {}

    // The store is installed before the peer starts, and both peers run before the client
    // configuration is written, because that needs their ports.
    void SetUp() override
    {
        InstallStore(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        ardotest::WriteShellClientConfig(fHome.Path(), fPeer.Port(), fDesktop.Port());
        // Page document 88 with page 345, which prints with preset 7.
        ASSERT_NO_FATAL_FAILURE(PutPageDocument(kDocumentId, kPage, L"front page", fFile));
        fStore->PutPreset(kPreset, {L"Courier Print", 1,
                                    "%ArdoHost PDF export settings\nName: from the server\nDescription: print\n"
                                    "BleedMode: 0\nCropMarks: 1\nColourConversion: none\n"});
        fStore->SetPagePresets(kPage, {kPreset});
    }

    // The document comes first among the arguments, followed by the steps in the order given.
    // Waiting for the exit before taking the output makes sure that it is complete.
    std::string RunShell(const std::vector<std::string>& steps, int expectedStatus)
    {
        std::vector<std::string> arguments{fFile};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        ardotest::ShellProcess shell(arguments, fHome.Path(), "C", false);
        EXPECT_EQ(shell.Wait(), expectedStatus) << shell.Output();
        return shell.Output();
    }

    ardopeer::DesktopClientPeer fDesktop;
    std::string fFile = fHome / "page.indd";
};

TEST_F(EngineTransferShellTest, AScriptPutsTheFrontDocumentBackAndMakesItsPreview)
{
    const std::string output =
        RunShell({"--script", "set document Tweb true", "--script", "get document Twev"}, 0);

    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    EXPECT_NE(output.find(" = \"PDF_U31_D88.pdf\"\n"), std::string::npos) << output;
    // The document starts at version 1, as the refused put below shows, so a successful put makes
    // version 2.
    EXPECT_EQ(fStore->DocumentVersion(kDocumentId), 2);
    EXPECT_FALSE(fStore->DocumentLocked(kDocumentId));
    std::vector<std::wstring> pdfs;
    for (const auto& [kind, name] : fStore->VersionFiles(kDocumentId, 2))
        pdfs.push_back(name);
    // Sorted so that the store's order does not matter. "PDF_31_345.pdf" comes first because '.'
    // sorts before 'O'.
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::wstring>{L"PDF_31_345.pdf", L"PDF_31_345OP_(P7).pdf"}));
    const auto previews = fStore->DocumentPreviews();
    // Must hold before previews[0] is read, so it stops the test when it fails.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, 0);
    EXPECT_EQ(ardotest::ReadFile(previews[0].second.string()).substr(0, 5), "%PDF-");
}

// The put is refused with code 44. The shell passes code and text on and exits with status 1, and
// the document is neither left locked nor given a new version.
TEST_F(EngineTransferShellTest, ARefusedPutAnswersTheServersCodeAndUnlocksTheDocument)
{
    fPeer.SetFailure({kPutDocument, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 44, L"No room"});
    const std::string output = RunShell({"--script", "set document Tweb false"}, 1);
    EXPECT_NE(output.find("failed: Error 44: No room"), std::string::npos) << output;
    // A failed put is followed by exactly one unlock request of its own.
    EXPECT_EQ(fPeer.CountRequests(kUnlockDocument), 1u);
    EXPECT_FALSE(fStore->DocumentLocked(kDocumentId));
    EXPECT_EQ(fStore->DocumentVersion(kDocumentId), 1);
}

}  // namespace
