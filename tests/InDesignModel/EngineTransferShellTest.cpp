// The engine's document transfer through the host shell with both plug-ins,
// logged in at the stand-in editorial server: script requests on the front
// document put it back (a new version on the server with its page PDFs) and
// make its preview, which the server keeps for the user.

#include "DLDocument.h"
#include "DesktopClientPeer.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "HostLayout.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "OxPage.h"
#include "HostLayoutEdit.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kUserId = 31;
constexpr int kDocumentId = 88;
constexpr int kPage = 345;
constexpr int kPreset = 7;
constexpr int kPutDocument = 180;
constexpr int kUnlockDocument = 74;

class EngineTransferShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        ardotest::WriteFile(fFixtures / "store.txt", "publication|1|Daily Courier\nissue|10|1|Monday edition\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixtures.Path(), fStoreWork.Path());
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.Install(fPeer);
        fStore->Install(fPeer);
        ASSERT_TRUE(fPeer.Start());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        fs::create_directories(fHome.Path());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n");
        // Page document 88 with page 345, which prints with preset 7.
        DLDocument editorial(fDocument.document);
        editorial.GetDocData()->SetDocumentId(kDocumentId);
        editorial.GetDocData()->SetDocumentType(1);
        editorial.SaveData();
        IDataBase* db = fDocument.document.GetDataBase();
        TwOxPageData(OxDocument(fDocument.document).GetPage(0).GetUIDRef()).SetPageId(kPage);
        db->BeginTransaction();
        HostLayout::NewTextFrame(db, HostLayout::GetSpreadLayer(db, fDocument.spread.GetUID(), kInvalidUID),
                                 PMRect(10, 10, 200, 60), 1, L"front page");
        db->EndTransaction();
        ASSERT_EQ(fDocument.Files()->SaveAs(fDocument.document, fFile), kSuccess);
        fStore->PutDocument(kDocumentId, 1, L"Courier-88.indd", fFile);
        fStore->PutPage(kPage, 10, 1, kDocumentId);
        fStore->PutPreset(kPreset, {L"Courier Print", 1,
                                    "%ArdoHost PDF export settings\nName: from the server\nDescription: print\n"
                                    "BleedMode: 0\nCropMarks: 1\nColourConversion: none\n"});
        fStore->SetPagePresets(kPage, {kPreset});
    }

    std::string RunShell(const std::vector<std::string>& steps, int expectedStatus)
    {
        std::vector<std::string> arguments{fFile};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        ardotest::ShellProcess shell(arguments, fHome.Path(), "C", false);
        EXPECT_EQ(shell.Wait(), expectedStatus) << shell.Output();
        return shell.Output();
    }

    ardotest::TempDir fFixtures{"engine-shell-fixtures"};
    ardotest::TempDir fStoreWork{"engine-shell-store"};
    ardotest::TempDir fPeerDir{"engine-shell-peer"};
    ardotest::TempDir fHome{"engine-shell-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardopeer::DesktopClientPeer fDesktop;
    OxTestDocument fDocument;
    std::string fFile = fHome / "page.indd";
};

TEST_F(EngineTransferShellTest, AScriptPutsTheFrontDocumentBackAndMakesItsPreview)
{
    const std::string output =
        RunShell({"--script", "set document Tweb true", "--script", "get document Twev"}, 0);

    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    EXPECT_NE(output.find(" = \"PDF_U31_D88.pdf\"\n"), std::string::npos) << output;
    EXPECT_EQ(fStore->DocumentVersion(kDocumentId), 2);
    EXPECT_FALSE(fStore->DocumentLocked(kDocumentId));
    std::vector<std::wstring> pdfs;
    for (const auto& [kind, name] : fStore->VersionFiles(kDocumentId, 2))
        pdfs.push_back(name);
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::wstring>{L"PDF_31_345.pdf", L"PDF_31_345OP_(P7).pdf"}));
    const auto previews = fStore->DocumentPreviews();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, 0);
    EXPECT_EQ(ardotest::ReadFile(previews[0].second.string()).substr(0, 5), "%PDF-");
}

TEST_F(EngineTransferShellTest, ARefusedPutAnswersTheServersCodeAndUnlocksTheDocument)
{
    fPeer.SetFailure({kPutDocument, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 44, L"No room"});
    const std::string output = RunShell({"--script", "set document Tweb false"}, 1);
    EXPECT_NE(output.find("failed: Error 44: No room"), std::string::npos) << output;
    EXPECT_EQ(fPeer.CountRequests(kUnlockDocument), 1u);
    EXPECT_FALSE(fStore->DocumentLocked(kDocumentId));
    EXPECT_EQ(fStore->DocumentVersion(kDocumentId), 1);
}

}  // namespace
