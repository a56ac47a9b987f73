// New entities through the host shell with both plug-ins, logged in at the
// stand-in editorial server: a duplicated box of an entity gets an entity
// of its own, a library item placed by a script becomes a new entity (or
// is refused without the privilege to create entities), and a duplicated
// tagged box is settled by the model's idle pass. The document is built in
// this program and saved; the shell opens it and runs the script requests.

#include "DLDocument.h"
#include "DLPageItem.h"
#include "DesktopClientPeer.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "IDocument.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwDocEiInfo.h"
#include "TwOxDocData.h"
#include "TwUTF8Conv.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr int kUserId = 31;
constexpr int kDocumentId = 70;
constexpr int kCreateEI = 75;
constexpr int kGetSchemaAndContent = 112;
constexpr int kEntity = 6;
constexpr int kLibraryEi = 620;  // a main type (103) of the store
constexpr int kLibraryType = 103;
constexpr int kStoryEi = 600;  // a type shared by copies (3)
constexpr int kCreateEisPrivilege = 52;

// One command the server received: its code and the ints of the slots a
// test looks at.
struct Sent {
    int code;
    int slotA;
    int slotB;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << "(" << sent.code << ", " << sent.slotA << ", " << sent.slotB << ")";
}

class EntityCreationShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"5\">"
                                "<P nodeid=\"4\"><GRAPHIC nodeid=\"5\" nodeType=\"image\"/></P></EI>";
        ardotest::WriteFile(fFixtures / "ei.xml", xml);
        ardotest::WriteFile(fFixtures / "contents.txt", "content|6|620|0|ei.xml||Library box\n"
                                                         "content|6|600|0|ei.xml||Story\n");
        // The entity types: 103 a main type, 104 an additional one.
        ardotest::WriteFile(fFixtures / "store.txt", "item|77|*|i:103|s:Library box|i:0|b:1|b:0\n"
                                                      "item|77|*|i:104|s:Sidebar|i:0|b:0|b:1\n");
        fContents = std::make_unique<ardopeer::EditorialContents>(fFixtures.Path());
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixtures.Path(), fStoreWork.Path());
        fStore->SetContents(fContents.get());
        fSessions.AddUser(ardopeer::PeerUser(kUserId, L"ana", L"secret", L"Ana Torres"));
        fSessions.Install(fPeer);
        fContents->Install(fPeer);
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
        BuildDocument();
    }

    void MayCreateEis(bool may)
    {
        fSessions.SetPrivileges(kUserId, {{0, {ardopeer::PeerPrivilege(kCreateEisPrivilege, may ? 1 : 0)}}}, {});
    }

    // A page document with three graphic frames: one of the library entity
    // (type 103), one without data, one tagged with node 5 of an entity of
    // type 3.
    void BuildDocument()
    {
        DLDocument editorial(fDocument.document);
        editorial.GetDocData()->SetDocumentId(kDocumentId);
        editorial.GetDocData()->SetDocumentType(1);
        for (const auto& [ei, type] : {std::pair{kLibraryEi, kLibraryType}, std::pair{kStoryEi, 3}}) {
            TwDocEiInfo entry(ei);
            entry.SetType(type);
            entry.SetLinkedId(ei);
            editorial.GetDocData()->PutEi(entry);
        }
        fTagged = Frame(PMRect(10, 10, 100, 100), kLibraryEi, kLibraryType);
        fPlain = Frame(PMRect(200, 10, 300, 100), 0, 0);
        fStoryBox = Frame(PMRect(10, 200, 100, 300), kStoryEi, 3);
        editorial.SaveData();
        ASSERT_EQ(fDocument.Files()->SaveAs(fDocument.document, fFile), kSuccess);
    }
    UID Frame(const PMRect& bounds, int32_t ei, int32_t type)
    {
        IDataBase* db = fDocument.document.GetDataBase();
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, fDocument.spread.GetUID(), kInvalidUID);
        const UID frame = HostLayout::NewGraphicFrame(db, layer, bounds);
        db->EndTransaction();
        if (ei != 0) {
            DLPageItem item(UIDRef(db, frame));
            item.SetEiId(ei);
            item.SetEiType(type);
            item.SetTagIndex(5);
            item.SetTagObjectType(kEntity);
            item.SetTagObjectId(ei);
        }
        return frame;
    }
    static std::string Item(UID uid) { return "item:" + std::to_string(uid.Get()); }

    // The shell over the saved document with these steps; its output.
    std::string RunShell(std::vector<std::string> steps, int expectedStatus, const std::string& document = {})
    {
        steps.insert(steps.begin(), document.empty() ? fFile : document);
        ardotest::ShellProcess shell(steps, fHome.Path(), "C", false);
        EXPECT_EQ(shell.Wait(), expectedStatus) << shell.Output();
        return shell.Output();
    }

    // The entity creations and content fetches the server received, in
    // order: (75, source EI, type) and (112, object type, object id).
    std::vector<Sent> CreationsAndFetches() const
    {
        std::vector<Sent> sent;
        for (const ardopeer::RecordedRequest& request : fPeer.Requests()) {
            if (!request.command)
                continue;
            const tws__array* params = ardopeer::Params(request);
            if (request.command->mCommandType == kCreateEI)
                sent.push_back({kCreateEI, params->GetInt(9), params->GetInt(15)});
            if (request.command->mCommandType == kGetSchemaAndContent)
                sent.push_back({kGetSchemaAndContent, params->GetInt(0), params->GetInt(1)});
        }
        return sent;
    }

    ardotest::TempDir fFixtures{"entities-fixtures"};
    ardotest::TempDir fStoreWork{"entities-store"};
    ardotest::TempDir fPeerDir{"entities-peer"};
    ardotest::TempDir fHome{"entities-home"};
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    ardopeer::DesktopClientPeer fDesktop;
    OxTestDocument fDocument;
    std::string fFile = fHome / "page.ardodoc";
    std::string fSaved = fHome / "after.ardodoc";
    UID fTagged, fPlain, fStoryBox;
};

TEST_F(EntityCreationShellTest, CopiesAndLibraryItemsBecomeEntitiesOfTheirOwnAndCopiesAreSettled)
{
    MayCreateEis(true);
    const std::string output =
        RunShell({"--script", "duplicate " + Item(fTagged), "--idle-passes", "2", "--script",
                  "set " + Item(fPlain) + " {Twag: 620, Twah: 103, Twaj: 1}", "--script", "duplicate " + Item(fStoryBox),
                  "--idle-passes", "2", "--save-as", fSaved},
                 0);
    std::smatch copy;
    ASSERT_TRUE(std::regex_search(output, copy, std::regex("duplicate of " + Item(fTagged) + " = object (\\d+)")))
        << output;
    EXPECT_EQ(output.find("alert:"), std::string::npos) << output;

    // The copy's entity (80000, with a copy of the library entity's
    // content), then the library item's (80001); the copy of the story box
    // is settled by the idle pass, which writes it into its entity's
    // content.
    const std::vector<Sent> expected = {{kCreateEI, kLibraryEi, kLibraryType},
                                        {kGetSchemaAndContent, kEntity, 80000},
                                        {kGetSchemaAndContent, kEntity, kLibraryEi},
                                        {kCreateEI, kLibraryEi, kLibraryType},
                                        {kGetSchemaAndContent, kEntity, 80001},
                                        {kGetSchemaAndContent, kEntity, kStoryEi}};
    EXPECT_EQ(CreationsAndFetches(), expected) << output;
    EXPECT_TRUE(fStore->EntityExists(80000));
    EXPECT_TRUE(fStore->EntityExists(80001));

    // The new boxes carry their new entities; the original keeps its own.
    const std::string after = RunShell({"--script", "get item:" + copy[1].str() + " Twag", "--script",
                                        "get item:" + copy[1].str() + " Twad", "--script", "get " + Item(fPlain) + " Twag",
                                        "--script", "get " + Item(fTagged) + " Twag"},
                                       0, fSaved);
    for (const std::string& line : {"get 'Twag' of item:" + copy[1].str() + " = 80000\n",
                                    "get 'Twad' of item:" + copy[1].str() + " = 80000\n",
                                    "get 'Twag' of " + Item(fPlain) + " = 80001\n",
                                    "get 'Twag' of " + Item(fTagged) + " = 620\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << after;
}

TEST_F(EntityCreationShellTest, WithoutTheRightToCreateEntitiesALibraryItemIsRefused)
{
    MayCreateEis(false);
    const std::string output =
        RunShell({"--script", "set " + Item(fPlain) + " {Twag: 620, Twah: 103, Twaj: 1}"}, 1);
    EXPECT_NE(output.find("set 'Twaj' of " + Item(fPlain) + " failed: You do not have permission to create eis\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(fPeer.CountRequests(kCreateEI), 0u);
}

}  // namespace
