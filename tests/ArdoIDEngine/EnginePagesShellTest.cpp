// The create-pages command through the host shell in engine mode with both
// plug-ins: the stand-in server, holding the demo publication, has the
// engine build a new document from a page of the demo's page document; the
// engine registers it and puts it back, and the server keeps it.

#include "ArdoRecords.h"
#include "DemoPublication.h"
#include "EditorialLayoutService.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "StoreSupport.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kEngineUserId = 40;
constexpr int kRegisterDocument = 52;
constexpr int kPutDocument = 180;

TEST(EnginePagesShellTest, ANewDocumentFromTheDemoPublicationsTemplatePageReachesTheStore)
{
    ardotest::TempDir dir{"engine-pages-shell"};
    const ardodemo::DemoFacts demo = ardodemo::MakeDemoPublication(dir / "publication");
    ardopeer::EditorialStore store(dir / "publication", dir / "store");
    ardopeer::EditorialSessions sessions;
    fs::create_directories(dir / "peer");  // where the server takes uploads
    ardopeer::EditorialPeer peer{TwUTF8Conv::Wide(dir / "peer")};
    ardopeer::EditorialLayoutService layout{dir / "results"};
    sessions.AddUser(ardopeer::PeerUser(kEngineUserId, L"engine", L"pw", L"Layout engine"));
    sessions.Install(peer);
    store.Install(peer);
    layout.Install(peer);
    peer.SetClientConnectCheck([&sessions](int session) { return sessions.GetSessions().count(session) != 0; });
    ASSERT_TRUE(peer.Start());
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ardotest::WriteFile(home / "ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(peer.Port()) +
                            "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                            "\nConnectTimeout=5\nReceiveTimeout=20\n"
                            "[ArdoENGINE]\nEngineMode=true\nHost=127.0.0.1\nPort=0\nUsername=engine\nPassword=pw\n");
    const int templateVersion = store.DocumentVersion(demo.document);

    ardotest::ShellProcess shell({"--serve"}, home.string(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(layout.WaitForEngine(60000)) << shell.Output();
    const ardopeer::EngineAnswer answer = layout.CreateDocumentPages(0, {{701, demo.document, 1, false}});
    shell.Interrupt();
    EXPECT_EQ(shell.Wait(), 0) << shell.Output();

    EXPECT_EQ(answer.status, SOAP_OK) << answer.fault;
    EXPECT_EQ(answer.runStatus, 3);
    EXPECT_EQ(answer.errorCode, 0) << TwUTF8Conv::Narrow(answer.errorText);
    // The document the engine built from the demo's page reached the store:
    // registered once under its new name with the page of the request, and
    // put back as its first version; the template is left as it was.
    EXPECT_EQ(peer.CountRequests(kRegisterDocument), 1u);
    int created = 0;
    for (int id = 1; id < 100000 && created == 0; ++id)
        if (id != demo.document && store.RegisteredPages(id) == std::vector<int>{701})
            created = id;
    ASSERT_NE(created, 0);
    EXPECT_EQ(store.RegisteredPages(created), std::vector<int>{701});
    EXPECT_EQ(store.DocumentVersion(created), 1);
    EXPECT_EQ(store.DocumentVersion(demo.document), templateVersion);
}

}  // namespace
