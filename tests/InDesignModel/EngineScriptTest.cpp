// The engine's document transfer through the host shell with both plug-ins,
// driven by script requests, against the stand-in editorial server with its
// store: a document built in the host is registered as a server document
// and saved into the user's repository, and its fetch is undone. The document is built in this program through
// the stand-in host with ArdoModel's implementations.

#include "DLDocument.h"
#include "DLPageItem.h"
#include "DesktopClientPeer.h"
#include "EditorialSessions.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kUserId = 31;
// The same number stands as text in the store.txt that SetUp writes, so the two must change
// together.
constexpr int kBinary = 700;

using ardotest::Eventually;

class EngineScript : public testing::Test {
protected:
    // The picture and store.txt are written before the StoreServer is created on their folder. The
    // configuration comes last because it needs the ports of the server and of the started desktop
    // peer.
    void SetUp() override
    {
        fs::copy_file(ardotest::SourceDir() + "/tests/commonOx/fixtures/store/ad.png", fFixture / "ad.png");
        ardotest::WriteFile(fFixture / "store.txt", "binary|700|ad.png|ad.png|\n");
        fServer = std::make_unique<ardopeer::StoreServer>(fFixture.Path(), "engine-script");
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.Install(Peer());
        fDesktop.SetSession({900, kUserId, L"ana", 1});
        ASSERT_TRUE(fDesktop.Start());
        fs::create_directories(fHome.Path());
        ardotest::WriteFile(fHome / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(Peer().Port()) +
                                "\nLocalPort1=" + std::to_string(fMiniPort) +
                                "\nLocalPort2=" + std::to_string(fDesktop.Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\n");
    }

    ardopeer::EditorialPeer& Peer() { return fServer->Peer(); }
    ardopeer::EditorialStore& Store() { return fServer->Store(); }

    // A page document built in the host: a frame of entity 22 (type 150)
    // holding a picture placed from the fixture, carrying binary 700.
    std::string BuildDocument()
    {
        IDataBase* db = fHost.document.GetDataBase();
        const UID layer = HostLayout::GetSpreadLayer(db, fHost.spread.GetUID(), kInvalidUID);
        DLPageItem frame(UIDRef(db, HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 60, 60))));
        // Places the same picture that the store lists as binary 700, so the frame's binary id set
        // below matches what it shows.
        EXPECT_TRUE(frame.PlaceFile(TwUTF8Conv::Wide(fFixture / "ad.png"), false, false));
        frame.SetEiId(22);
        frame.SetEiType(150);
        frame.SetBinaryId(kBinary);
        DLDocument document(fHost.document);
        document.SetDocumentType(kTwDocTypePage);
        // Done before SaveAs so that the saved file, which is what the shell opens, includes the
        // document's data.
        document.SaveData();
        const std::string path = fFixture / "Built page.indd";
        EXPECT_TRUE(document.SaveAs(TwUTF8Conv::Wide(path)));
        return path;
    }

    // A script request to the shell; its answer line.
    std::string Script(const std::string& request)
    {
        // The number of answers so far is the index of the next one: with two lines already there,
        // the answer to this request is answers[2]. This holds as long as one request is sent at a
        // time.
        const size_t before = Answers().size();
        std::ofstream(fRequests, std::ios::app) << request << std::endl;
        EXPECT_TRUE(Eventually([&] { return Answers().size() > before; })) << request;
        const std::vector<std::string> answers = Answers();
        // After a timeout the result is an empty string, so the caller's prefix check fails and
        // nothing reads past the end of the list.
        return answers.size() > before ? answers[before] : std::string();
    }

    // Reads the whole file anew at each call. While it does not exist yet there are no lines,
    // which makes the first count 0.
    std::vector<std::string> Answers() const
    {
        std::vector<std::string> lines;
        std::ifstream in(fAnswers);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    OxTestDocument fHost;
    ardotest::TempDir fFixture{"engine-script-fixture"};
    ardotest::TempDir fHome{"engine-script-home"};
    std::unique_ptr<ardopeer::StoreServer> fServer;
    ardopeer::EditorialSessions fSessions;
    ardopeer::DesktopClientPeer fDesktop;
    // Picked before the shell starts and written to its configuration as LocalPort1. The test
    // later sends its "ready" command to this port.
    const int fMiniPort = ardotest::ClosedLoopbackPort();
    // Built from fHome, so it must stay declared after it.
    const std::string fRequests = fHome / "requests";
    const std::string fAnswers = fHome / "answers";
};

TEST_F(EngineScript, ADocumentBuiltInTheHostIsRegisteredAndItsFetchIsUndone)
{
    const std::string built = BuildDocument();
    // The request file exists, empty, before the shell is told to read from it.
    ardotest::WriteFile(fRequests, "");
    ardotest::ShellProcess shell({built, "--serve", "--requests", fRequests, "--answers", fAnswers}, fHome.Path(),
                                 "C", false);
    // The first request waits until the shell reports itself ready.
    ASSERT_TRUE(Eventually([&] { return ardopeer::SendMiniCommand(fMiniPort, "ready", 5).ready; })) << shell.Output();

    // The two numbers of the value reach the server as parameters 1 and 2 of command 52, as
    // checked below.
    EXPECT_EQ(Script("set document Twri 12,3").rfind("ok", 0), 0u) << shell.Output();
    const std::string id = Script("get document Twri");
    ASSERT_EQ(id.rfind("ok: ", 0), 0u) << id;
    // The id is what follows the last space: for "ok: 512" that space is at index 3, so the number
    // is read from index 4.
    const int documentId = std::stoi(id.substr(id.rfind(' ') + 1));
    EXPECT_EQ(Store().RegisteredName(documentId), L"Built page.indd");
    const fs::path folder = fs::path(fHome.Path()) / "Ardo-LOCAL/ana/Paginas" / std::to_string(documentId);
    EXPECT_TRUE(fs::is_regular_file(folder / "Built page.indd"));
    // A copy of the list, so the iterator found in it stays valid while the shell may still send
    // requests.
    const auto registration = Peer().Requests();
    const auto sent = std::find_if(registration.begin(), registration.end(), [](const auto& request) {
        // Requests without a command are passed over before the type is read.
        return request.command && request.command->mCommandType == 52;
    });
    ASSERT_NE(sent, registration.end());
    EXPECT_EQ(sent->command->mParams->GetInt(1), 12);
    EXPECT_EQ(sent->command->mParams->GetInt(2), 3);

    // A refused undo is the request's error; the next one goes through.
    const int entity = [&] {
        // The entity's number is not known to the test, so it tries the ten from 80000 up and
        // takes the first that is being edited. 0 stands for none found and stops the test.
        for (int candidate = 80000; candidate < 80010; ++candidate)
            if (Store().EntityEditing(candidate))
                return candidate;
        return 0;
    }();
    ASSERT_NE(entity, 0);
    ardopeer::FailureSwitch refusal;
    // The undo request sends this command, so refusing it makes the undo fail with the code and
    // text given here.
    refusal.command = 253;
    refusal.error = 44;
    refusal.text = L"Locked elsewhere";
    Peer().SetFailure(refusal);
    const std::string refused = Script("set document Twru true");
    EXPECT_EQ(refused.rfind("error: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("Error 44: Locked elsewhere"), std::string::npos) << refused;
    // After the refusal the entity is still being edited, so the second attempt has something left
    // to undo.
    EXPECT_TRUE(Store().EntityEditing(entity));
    EXPECT_EQ(Script("set document Twru true").rfind("ok", 0), 0u);
    EXPECT_FALSE(Store().EntityEditing(entity));
    // The document is closed: no front document is left.
    EXPECT_EQ(Script("get document Twri").rfind("error: ", 0), 0u);
}

}  // namespace
