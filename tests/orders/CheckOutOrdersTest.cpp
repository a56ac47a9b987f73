// The check-out and undo check-out orders against the stand-in editorial
// server's store, which serves page documents made with the stand-in host
// (several pages, tagged text frames, images): check-outs asked for through
// the mini server over loopback and run on this program's main thread, as
// the idle task runs them, and undos run as the front-document action runs
// them.

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLMiniRequestHandlers.h"
#include "DLMiniSSvrImpl.h"
#include "DLODeshacerRetirarPagina.h"
#include "DLORetirarPagina.h"
#include "DLOrdenManager.h"
#include "DLPage.h"
#include "HostStructure.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "PageDocuments.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kUserId = 31;
constexpr int kCheckOut = 48;
constexpr int kDownloadDoc = 49;
constexpr int kLastDocument = 69;
constexpr int kUndoCheckOut = 68;
constexpr int kPagesToCheckout = 133;
constexpr int kIssue = 10;

ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {77, kUserId}; }

// One server and store for the program: the pool's default connection
// keeps the endpoint of its first use.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/orders/fixtures/checkout", "checkout-orders");
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }
};

[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StoreEnvironment);

// The download requests (49) the server received: (file name, type).
std::vector<std::pair<std::wstring, int>> Downloads()
{
    std::vector<std::pair<std::wstring, int>> downloads;
    for (const auto& request : gServer->Peer().Requests())
        if (request.command && request.command->mCommandType == kDownloadDoc)
            downloads.emplace_back(request.command->mParams->GetString(0), request.command->mParams->GetInt(1));
    return downloads;
}

struct UndoSent {
    std::vector<int> eis;
    bool thirdFlag;
    bool secondFlag;
    bool operator==(const UndoSent&) const = default;
};

std::vector<UndoSent> UndosSent()
{
    std::vector<UndoSent> sent;
    for (const auto& request : gServer->Peer().Requests()) {
        if (!request.command || request.command->mCommandType != kUndoCheckOut)
            continue;
        const tws__array* params = request.command->mParams;
        UndoSent undo{{}, params->GetBool(4), params->GetBool(5)};
        const tws__array* list = params->GetArray(0);
        for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
            undo.eis.push_back(list->GetInt(static_cast<uint64_t>(i)));
        sent.push_back(undo);
    }
    return sent;
}

class CheckOutOrders : public testing::Test {
protected:
    CheckOutOrders()
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(L"ana");
        login.SetUserId(kUserId);
        login.SetClientType(2);
        DLUIPrompts prompts;
        prompts.askYesNo = [](int, const std::wstring&, const std::wstring&) { return 1; };
        prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) { messages.push_back(text); };
        prompts.showDetails = [this](int, const std::wstring& title, const std::wstring& text,
                                     const std::wstring& more) { details.push_back({title, text, more}); };
        SetDLUIPrompts(prompts);
        DLInstallOrderUISteps(true);
        DLInstallMiniRequestHandlers();
        DLOrdenManager::GetInstance().Open();
        fServer = std::make_unique<DLMiniSSvrImpl>("127.0.0.1", 0, 10);
        EXPECT_TRUE(fServer->Start());
        gServer->Store().Install(gServer->Peer());
        gServer->Peer().ClearRequests();
    }
    ~CheckOutOrders() override
    {
        fServer->Stop();
        fServer.reset();
        SetDLUIPrompts({});
        DLInstallOrderUISteps(false);
        ArdoLoginData::GetInstance().Disconnect();
    }

    // Sends the request from another thread and runs the orders it queues
    // on this (the main) thread.
    ardopeer::MiniAnswer Ask(const std::string& line)
    {
        auto answer = std::async(std::launch::async, [this, line] {
            return ardopeer::SendMiniCommand(fServer->GetListeningPort(), line, 120);
        });
        while (answer.wait_for(2ms) != std::future_status::ready)
            DLOrdenManager::GetInstance().RunNext();
        return answer.get();
    }

    static fs::path Repository(const std::string& sub)
    {
        return fs::path(TwGetUserProfileFolder()) / "Ardo-LOCAL/ana" / sub;
    }

    // A page document with `pages` pages served as the next version of the
    // document; page i has the server id id * 10 + i + 1 and EI id * 100 + i
    // + 1 on a tagged text frame reading `text` and the EI.
    void Serve(int id, const std::wstring& serverName, int pages, const std::wstring& text = L"local",
               std::vector<std::string> styles = {})
    {
        PageDocumentPlan plan;
        plan.pages = pages;
        plan.paragraphStyles = std::move(styles);
        for (int i = 0; i < pages; ++i)
            plan.boxes.push_back({i, text + L" " + std::to_wstring(id * 100 + i + 1), id * 100 + i + 1, i + 1});
        const std::string file = fFiles / ("doc" + std::to_string(++fMade) + ".indd");
        ASSERT_TRUE(MakePageDocument(file, plan));
        gServer->Store().PutDocument(id, 1, serverName, file);
        for (int i = 0; i < pages; ++i) {
            gServer->Store().PutPage(id * 10 + i + 1, kIssue, i + 1, id);
            gServer->Store().PutEntity(id * 100 + i + 1, id * 10 + i + 1, L"EI " + std::to_wstring(id * 100 + i + 1));
        }
    }

    static DLDocument OpenDocument(int id) { return DLDocument(id, 1); }

    static DLDocument OpenReadOnlyCopy(const fs::path& path)
    {
        return DLDocument(TwUTF8Conv::Wide(path.string()));
    }

    struct Details {
        std::wstring title, text, details;
    };

    OxTestDocument host;  // the session, with ArdoModel's implementations
    std::unique_ptr<DLMiniSSvrImpl> fServer;
    std::vector<std::wstring> messages;
    std::vector<Details> details;
    ardotest::TempDir fFiles{"checkout-files"};
    int fMade = 0;
};

// ---- Check-out -------------------------------------------------------------------

// Version 8 on the server, version 7 the user's local copy: the download is
// asked for, but the local copy is opened and the server's newer pages are
// merged into it; the pages take their data from the reply.
TEST_F(CheckOutOrders, ANewerServerVersionIsMergedIntoTheLocalCopy)
{
    for (int version = 1; version <= 7; ++version)
        Serve(1234, L"Page 1234.indd", 2);
    const auto first = Ask("checkout pages=12341 layout content");
    EXPECT_EQ("ok", first.Describe());
    const fs::path local = Repository("Paginas/1234/p1234(00007).indd");
    DLDocument seven = OpenDocument(1234);
    ASSERT_TRUE(seven.IsValid());
    std::wstring path;
    ASSERT_TRUE(seven.GetFilePath(path));
    EXPECT_EQ(path, TwUTF8Conv::Wide(local.string()));
    EXPECT_EQ(seven.GetVersion(), 7);
    seven.Close();

    // Version 8 changes the text of EI 123402, which this user does not
    // edit (only page 12341's EI is checked out).
    Serve(1234, L"Page 1234.indd", 2, L"server");
    gServer->Peer().ClearRequests();
    const auto second = Ask("checkout pages=12341 layout content");
    EXPECT_EQ("ok", second.Describe());
    EXPECT_EQ(Downloads(), (std::vector<std::pair<std::wstring, int>>{{L"Page 1234.indd", 1}}));
    EXPECT_EQ(gServer->Peer().CountRequests(kLastDocument), 1u);

    DLDocument merged = OpenDocument(1234);
    ASSERT_TRUE(merged.IsValid());
    ASSERT_TRUE(merged.GetFilePath(path));
    EXPECT_EQ(path, TwUTF8Conv::Wide(local.string()));
    EXPECT_EQ(merged.GetVersion(), 8);
    std::vector<DLPage> pages;
    merged.GetPages(pages);
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pages[i].GetId(), 12341 + i);
        EXPECT_EQ(pages[i].GetOrder(), i + 1);
    }
    bool layout = false;
    EXPECT_TRUE(merged.GetEiFlagEditable(123401, layout) && layout);
    EXPECT_TRUE(merged.GetEiFlagEditable(123402, layout) && !layout);
    const std::string listing = HostDescribeStructure(merged.GetUIDRef().GetDataBase());
    EXPECT_NE(listing.find("local 123401"), std::string::npos) << listing;
    EXPECT_NE(listing.find("server 123402"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("local 123402"), std::string::npos) << listing;
    merged.Close();
}

// A merge that fails leaves the local copy open at its own version, so a
// later check-out merges again, and the caller is told.
TEST_F(CheckOutOrders, AFailedMergeKeepsTheLocalVersion)
{
    Serve(1240, L"Page 1240.indd", 1);
    EXPECT_EQ("ok", Ask("checkout pages=12401 layout").Describe());
    OpenDocument(1240).Close();
    Serve(1240, L"Page 1240.indd", 1, L"server");
    gServer->Peer().SetHandler(kLastDocument, [](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(kLastDocument);
        ardopeer::SetError(*reply, 9, L"Document does not exist.");
        return ardopeer::CannedReply{reply};
    });
    const auto answer = Ask("checkout pages=12401 layout");
    EXPECT_EQ(answer.errorCode, 22);
    DLDocument local = OpenDocument(1240);
    ASSERT_TRUE(local.IsValid());
    EXPECT_EQ(local.GetVersion(), 1);
    local.Close();
}

// Read-only: every document downloaded into "SoloLectura/<id>" and marked a
// read-only copy, no styles document fetched. Checked out for editing, the
// styles document both documents share is downloaded once, and their
// differences from it are one details box.
TEST_F(CheckOutOrders, ReadOnlyCopiesAndOneStylesDownloadAndReport)
{
    Serve(2001, L"Sports 1.indd", 2, L"local", {"Headline"});
    Serve(2002, L"Sports 2.indd", 1, L"local", {"Caption"});
    PageDocumentPlan stylesPlan;
    stylesPlan.pages = 1;
    stylesPlan.imagesPerPage = 0;
    const std::string styles = fFiles / "styles.indd";
    ASSERT_TRUE(MakePageDocument(styles, stylesPlan));
    gServer->Store().PutDocument(2900, 9, L"House styles.indd", styles);
    gServer->Store().SetDocumentStyles(2001, 2900);
    gServer->Store().SetDocumentStyles(2002, 2900);

    EXPECT_EQ("ok", Ask("checkout pages=20011,20021 read-only").Describe());
    EXPECT_EQ(Downloads(), (std::vector<std::pair<std::wstring, int>>{{L"Sports 1.indd", 1}, {L"Sports 2.indd", 1}}));
    for (int id : {2001, 2002}) {
        const fs::path copy = Repository("SoloLectura/" + std::to_string(id) + "/p" + std::to_string(id) + "(00001).indd");
        DLDocument document = OpenReadOnlyCopy(copy);
        ASSERT_TRUE(document.IsValid()) << copy;
        EXPECT_TRUE(document.IsReadOnly());
        EXPECT_EQ(document.GetDocumentId(), id);
        EXPECT_FALSE(OpenDocument(id).IsValid());  // a read-only copy is no checked-out document
        document.Close();
    }
    EXPECT_EQ(gServer->Store().DocumentHolder(2001), 0);
    EXPECT_TRUE(details.empty());

    gServer->Peer().ClearRequests();
    EXPECT_EQ("ok", Ask("checkout pages=20011,20021 layout").Describe());
    EXPECT_EQ(Downloads(), (std::vector<std::pair<std::wstring, int>>{
                               {L"Sports 1.indd", 1}, {L"House styles.indd", 9}, {L"Sports 2.indd", 1}}));
    for (int id : {2001, 2002}) {
        DLDocument document = OpenDocument(id);
        ASSERT_TRUE(document.IsValid()) << id;
        EXPECT_FALSE(document.IsReadOnly());
        EXPECT_EQ(document.GetStylesDocRef1(), 2900);
    }
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].title, L"Document Styles check");
    EXPECT_NE(details[0].details.find(L"Headline"), std::wstring::npos) << details[0].details;
    EXPECT_NE(details[0].details.find(L"Caption"), std::wstring::npos) << details[0].details;
    for (int id : {2001, 2002})
        OpenDocument(id).Close();
}

// A download the server refuses: the warning, nothing opened, and the caller
// is told the server's error.
TEST_F(CheckOutOrders, AFailedDownloadOpensNothingAndAnswersAnError)
{
    Serve(3001, L"Business.indd", 1);
    gServer->Peer().SetHandler(kDownloadDoc, [](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(kDownloadDoc);
        ardopeer::SetError(*reply, 17, L"The file server is down");
        return ardopeer::CannedReply{reply};
    });
    const auto answer = Ask("checkout pages=30011 layout");
    EXPECT_TRUE(answer.hasError);
    EXPECT_EQ(answer.errorCode, 17);
    EXPECT_EQ(answer.errorText, L"The file server is down");
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Error downloading document"});
    EXPECT_FALSE(OpenDocument(3001).IsValid());
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    EXPECT_EQ(open.size(), 1u);  // the session's own document only
}

// Failures of the server's check-out and of the placement are the caller's
// errors: a refusal with the server's code, an answer that never came with
// 36, a downloaded file that is not where the reply said with 2 and the
// user's file already in its place kept.
TEST_F(CheckOutOrders, FailuresAnswerTheirCodeAndKeepTheUsersFile)
{
    Serve(4001, L"Opinion.indd", 1);
    const auto refused = Ask("checkout pages=99999 layout");
    EXPECT_EQ(refused.errorCode, ardopeer::EditorialStore::kUnknownObject);
    EXPECT_EQ(refused.errorText, L"No such page 99999");

    gServer->Peer().SetReply(kCheckOut, ardopeer::CannedReply{nullptr, {}, std::nullopt, true});
    const auto dropped = Ask("checkout pages=40011 layout");
    EXPECT_EQ(dropped.errorCode, 36);
    EXPECT_FALSE(dropped.errorText.empty());
    gServer->Store().Install(gServer->Peer());

    // The download arrives under another name than the reply's.
    const fs::path users = Repository("SoloLectura/4001/p4001(00001).indd");
    fs::create_directories(users.parent_path());
    ardotest::WriteFile(users.string(), "the user's copy");
    const std::string served = gServer->Store().DocumentFile(4001).string();
    gServer->Peer().SetHandler(kDownloadDoc, [served](const ardopeer::RecordedRequest&) {
        return ardopeer::CannedReply{ardopeer::Reply(kDownloadDoc),
                                     {ardopeer::PeerFile{TwUTF8Conv::Wide(served), L"Other.indd"}}};
    });
    messages.clear();
    const auto misplaced = Ask("checkout pages=40011 read-only");
    EXPECT_EQ(misplaced.errorCode, 2);
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Error downloading document"});
    EXPECT_EQ(ardotest::ReadFile(users.string()), "the user's copy");
    EXPECT_FALSE(OpenReadOnlyCopy(users).IsValid());
}

// Names from the server are plain names inside their folders.
TEST_F(CheckOutOrders, ServerNamesStayInsideTheirFolders)
{
    Serve(5001, L"../../Escape.indd", 1);
    EXPECT_EQ("ok", Ask("checkout pages=50011 read-only").Describe());
    const fs::path copy = Repository("SoloLectura/5001/p5001(00001).indd");
    DLDocument document = OpenReadOnlyCopy(copy);
    ASSERT_TRUE(document.IsValid());
    document.Close();
    EXPECT_FALSE(fs::exists(Repository("Escape.indd")));
    EXPECT_FALSE(fs::exists(Repository("../Escape.indd")));
}

// ---- Undo check-out ----------------------------------------------------------------

class UndoCheckOut : public CheckOutOrders {
protected:
    // A checked-out page document holding the EIs with their flags
    // (content, layout), saved in the repository with an annotation file
    // beside it.
    DLDocument CheckedOut(int id, const std::vector<std::tuple<int, bool, bool>>& eis)
    {
        const fs::path file = Repository("Paginas/" + std::to_string(id) + "/p" + std::to_string(id) + "(00001).indd");
        fs::create_directories(file.parent_path());
        PageDocumentPlan plan;
        EXPECT_TRUE(MakePageDocument(file.string(), plan));
        ardotest::WriteFile(fs::path(file).replace_extension(".xal").string(), "<annotations/>");
        DLDocument document;
        EXPECT_TRUE(document.Open(TwUTF8Conv::Wide(file.string()), true));
        document.SetDocumentId(id);
        document.SetDocumentType(1);
        for (const auto& [ei, content, layout] : eis)
            document.SetEiInfo(ei, 0, 0, content, layout);
        document.SaveData();
        return document;
    }
    std::wstring Undo(const std::vector<int>& eis)
    {
        DLODeshacerRetirarPagina order(false);
        for (int ei : eis)
            order.AddEi(ei);
        order.Run();
        return order.HasResult() ? std::to_wstring(order.GetResultCode()) + L" " + order.GetResultMessage() : L"ok";
    }
};

TEST_F(UndoCheckOut, SendsTheEisInAscendingOrderClosesTheDocumentAndRemovesItsFiles)
{
    DLDocument document = CheckedOut(6001, {{12, true, true}, {5, true, true}, {9, true, true}});
    const fs::path annotations = Repository("Paginas/6001/p6001(00001).xal");
    ASSERT_TRUE(fs::exists(annotations));
    EXPECT_EQ(Undo({12, 5, 9}), L"ok");
    EXPECT_EQ(UndosSent(), (std::vector<UndoSent>{{{5, 9, 12}, true, true}}));
    EXPECT_FALSE(OpenDocument(6001).IsValid());
    EXPECT_FALSE(fs::exists(annotations));
    EXPECT_FALSE(fs::exists(Repository("Paginas/6001")));  // closed after check-in: its local files go
}

TEST_F(UndoCheckOut, EisWithDifferentFlagsEachSendTheirOwn)
{
    CheckedOut(6002, {{5, false, true}, {9, true, false}, {12, false, true}, {14, true, true}});
    EXPECT_EQ(Undo({5, 9, 12, 14}), L"ok");
    EXPECT_EQ(UndosSent(), (std::vector<UndoSent>{{{5, 12}, false, true}, {{9}, true, false}, {{14}, true, true}}));
    EXPECT_FALSE(OpenDocument(6002).IsValid());
}

TEST_F(UndoCheckOut, WithoutADocumentOrWhenRefusedNothingCloses)
{
    EXPECT_EQ(Undo({}), L"38 Id EI: 0");
    EXPECT_EQ(Undo({77, 78}), L"38 Id EI: 77");
    EXPECT_TRUE(UndosSent().empty());

    CheckedOut(6003, {{31, true, false}});
    gServer->Peer().SetHandler(kUndoCheckOut, [](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(kUndoCheckOut);
        ardopeer::SetError(*reply, 39, L"Could not lock information entity.");
        return ardopeer::CannedReply{reply};
    });
    EXPECT_EQ(Undo({31}), L"39 Could not lock information entity.");
    DLDocument still = OpenDocument(6003);
    EXPECT_TRUE(still.IsValid());
    EXPECT_TRUE(fs::exists(Repository("Paginas/6003/p6003(00001).xal")));
    still.Close();
}

// ---- Pages to check out ------------------------------------------------------------

TEST_F(CheckOutOrders, APagesToCheckOutReplyWithoutDataIsAnInternalError)
{
    gServer->Peer().SetReply(kPagesToCheckout, ardopeer::CannedReply{ardopeer::Reply(kPagesToCheckout)});
    SCGetPagesToCheckout command;
    command.AddObject(7, 7);
    ArdoServerCall call;
    ASSERT_TRUE(call.Execute(command, nullptr, false));
    try {
        command.GetPagesToCheckoutCount();
        ADD_FAILURE() << "no exception";
    } catch (const TwException& e) {
        EXPECT_EQ(TwExceptionCode(e), 36);
        const std::string* text = TwExceptionMessage(e);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, "Response data is null.");
    }
}

}  // namespace
