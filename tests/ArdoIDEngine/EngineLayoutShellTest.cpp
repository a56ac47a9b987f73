// The engine through the host shell with both plug-ins, in engine mode
// against the stand-in editorial server: the shell logs in as the engine
// user and registers its listening address; the server's layout service
// asks it to create document pages from a template, apply pages, make the
// pages' PDFs and the document's PDF, and keeps each answer. At the
// interrupt the engine unregisters.
//
// Each command answers without error and leaves its result in the store.

#include "ArdoCompression.h"
#include "EditorialLayoutService.h"
#include "PageStoreShellFixture.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kEngineUserId = 40;
constexpr int kTemplateDocument = 88;
constexpr int kPage = 345;
constexpr int kEditorDocument = 1088;
const wchar_t* const kEditorName = L"Courier-88.ardoe";
constexpr int kRegisterEngine = 102;
constexpr int kUnregisterEngine = 103;

class EngineLayoutShellTest : public ardotest::PageStoreShellFixture {
protected:
    EngineLayoutShellTest() : PageStoreShellFixture("engine-layout") {}

    void SetUp() override
    {
        InstallStore(ardopeer::PeerUser(kEngineUserId, L"engine", L"pw", L"Layout engine"));
        fLayout.Install(fPeer);
        fPeer.SetClientConnectCheck([this](int session) { return fSessions.GetSessions().count(session) != 0; });
        ASSERT_TRUE(fPeer.Start());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n"
                                "[ArdoENGINE]\nEngineMode=true\nHost=127.0.0.1\nPort=0\nUsername=engine\nPassword=pw\n");
        // The template: page document 88 with page 345.
        ASSERT_NO_FATAL_FAILURE(PutPageDocument(kTemplateDocument, kPage, L"template page", fHome / "template.indd"));
        // Its editor document: a content package without elements.
        const std::string package = fHome / "editor.ardoe";
        const std::string xml = "<ArdoEiDoc docid=\"88\"><LAYOUT/><EIFILES/></ArdoEiDoc>";
        ArdoCompression archive(TwUTF8Conv::Wide(package));
        ASSERT_TRUE(archive.OpenForWriting());
        ASSERT_TRUE(archive.AddEntry(L"document.xml", xml.data(), xml.size()));
        ASSERT_TRUE(archive.Close());
        fStore->PutDocument(kEditorDocument, 10, kEditorName, package);
    }

    std::string ModelLog() const
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fHome / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDModelPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    // The answer came back complete and without error.
    static bool Carried(const ardopeer::EngineAnswer& answer, int code)
    {
        EXPECT_EQ(answer.status, SOAP_OK) << code << ": " << answer.fault;
        EXPECT_TRUE(answer.hasReply) << code;
        EXPECT_EQ(answer.runStatus, 3) << code;
        EXPECT_TRUE(fs::exists(answer.file)) << code;
        EXPECT_EQ(answer.errorCode, 0) << code << ": " << TwUTF8Conv::Narrow(answer.errorText);
        return answer.errorCode == 0;
    }

    ardotest::TempDir fResults{"engine-layout-results"};
    ardopeer::EditorialLayoutService fLayout{fResults.Path()};
};

TEST_F(EngineLayoutShellTest, TheLayoutServiceHasTheShellsEngineBuildPagesAndPdfs)
{
    ardotest::ShellProcess shell({"--serve"}, fHome.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(fLayout.WaitForEngine(60000)) << shell.Output();
    const std::string address = fLayout.EngineAddress();
    EXPECT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
    EXPECT_NE(address, "127.0.0.1:0");

    // A new document from the template's page; the pages applied; their
    // PDFs; the document's PDF.
    // The new document is registered and put back as its version 1; applying
    // the pages and making their PDFs each put it back once more.
    int created = 0;
    if (Carried(fLayout.CreateDocumentPages(0, {{kPage, kTemplateDocument, 1, true}}), 202)) {
        EXPECT_GE(fPeer.CountRequests(52), 1u);  // the new document was registered
        created = fStore->FindDocument(L"newdoc-1.indd");
        ASSERT_NE(created, 0);
        EXPECT_EQ(fStore->DocumentVersion(created), 1);
    }
    if (Carried(fLayout.ApplyDocumentPages({{kPage, kTemplateDocument, 1, true}}), 208) && created != 0) {
        EXPECT_EQ(fStore->DocumentVersion(created), 2);
    }
    if (Carried(fLayout.MakePdf({kPage}), 101) && created != 0) {
        EXPECT_EQ(fStore->DocumentVersion(created), 3);  // put back with its PDFs
    }
    const ardopeer::EngineAnswer documentPdf = fLayout.MakeDocumentPdf(kTemplateDocument, kEngineUserId, kEditorName);
    if (Carried(documentPdf, 236)) {
        ASSERT_FALSE(documentPdf.results.empty());
        EXPECT_NE(documentPdf.results[0].find("PDF_U40_D88.pdf"), std::string::npos) << documentPdf.results[0];
        ASSERT_EQ(fStore->DocumentPreviews().size(), 1u);
        EXPECT_EQ(fStore->DocumentPreviews()[0].first, kEngineUserId);
    }
    EXPECT_EQ(fLayout.Answers().size(), 4u);

    shell.Interrupt();
    EXPECT_EQ(shell.Wait(), 0) << shell.Output();
    EXPECT_EQ(fPeer.CountRequests(kRegisterEngine, 0), 1u);
    EXPECT_EQ(fPeer.CountRequests(kUnregisterEngine), 1u);
    const std::string log = ModelLog();
    for (const char* line : {"Starting Engine", "Listen on 127.0.0.1:", "Registered engine id: 1",
                             "Unregistered engine id: 1", "Stop Engine"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
