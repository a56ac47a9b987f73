// The mini server's requests as the desktop client sends them over
// loopback, turned into orders that this program's main thread runs (as the
// idle task does), against the stand-in host with ArdoModel's
// implementations and a stand-in editorial server whose store holds page
// document 70.

#include "ArdoCheckinMessage.h"
#include "ArdoDisplayStatusManager.h"
#include "ArdoKillUserMessage.h"
#include "ArdoLibrary.h"
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLMiniRequestHandlers.h"
#include "DLMiniSSvrImpl.h"
#include "DLOBookIndesign.h"
#include "DLOCheckoutDocStyles.h"
#include "DLODepositarPagina.h"
#include "DLORetirarPagina.h"
#include "DLOShowVersionDoc.h"
#include "DLOrdenManager.h"
#include "DLOrderHooks.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocumentStructure.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IBook.h"
#include "IActionComponent.h"
#include "ICommand.h"
#include "HostUIIDs.h"
#include "IDataBase.h"
#include "IK2ServiceRegistry.h"
#include "ITwAnnotDataPersist.h"
#include "ITwTransPageData.h"
#include "ArdoTagTaskManager.h"
#include "IArdoTagUtils.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwIdleTask.h"
#include "TwOxHostUtils.h"
#include "ILibrary.h"
#include "OxLibrary.h"
#include "IDocument.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "MiniRequestSession.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "TestSupport.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// These ids reach the code by two ways: Session() gives them to the server calls, and the
// fixture's fSession is built with them. Both have to carry the same pair. kUserId is also the
// holder the library test expects and the user whose disconnection the idle task tests post.
constexpr int kSessionId = 77;
constexpr int kUserId = 31;
// These three are command numbers as the peer sees them. The tests use them to set a prepared
// reply for a command, or to pick that command's requests out of the recorded ones.
constexpr int kRegisterDocPages = 52;
constexpr int kGetDocuments = 172;
constexpr int kGetLastDocument = 69;

// Borrowed pointers into the objects that ServerEnvironment owns. They are set as the last step of
// its SetUp and cleared at the start of its TearDown, so they are valid while tests run and null
// outside that time. A test must not delete them.
ardopeer::EditorialPeer* gPeer = nullptr;
ardopeer::EditorialContents* gContents = nullptr;
ardopeer::EditorialStore* gStore = nullptr;

ArdoServerCall::SessionIds Session() { return {kSessionId, kUserId}; }

IDocFileHandler* Files()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();  // the application keeps it
}

// One server and store for the program (the pool's default connection keeps
// the endpoint of its first use); the store's document 70 is a one-page
// document this environment saves with the stand-in host.
class ServerEnvironment : public testing::Environment {
public:
    // The order of the steps matters. The fixture files are written before the store and the
    // contents are constructed on their folder, and the peer has to be started before the
    // configuration file is written, because that file carries the peer's port. An ASSERT that
    // fails here leaves SetUp at once, with the three global pointers still null.
    void SetUp() override
    {
        xercesc::XMLPlatformUtils::Initialize();  // as ArdoUI's Load does
        fs::create_directories(fDir / "fixture");
        fs::create_directories(fDir / "uploads");
        {
            // This session lives for the inner block alone. It ends before the server is set up,
            // so the host session that a test's fixture opens later is not nested in this one.
            HostSession session;
            const UIDRef page = Files()->NewDocument(PMString("Page 70"));
            ASSERT_EQ(kSuccess, Files()->SaveAs(page, fDir / "fixture/page70.indd"));
            Utils<ILibraryUtils> libraries;
            UIDRef library;
            ASSERT_EQ(kSuccess, libraries->CreateLibrary(IDFile(TwUTF8Conv::Wide(fDir / "fixture/adverts.indl")),
                                                         &library));
        }
        // CE 15 is a template CE.
        ardotest::WriteFile(fDir / "fixture/store.txt",
                            "document|70|1|Page 70.indd|page70.indd\nlibrary|40|Adverts(40).indl|adverts.indl\n"
                            "list|7|*|i:15|s:Templates|i:0|i:1|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0\n");
        // The fixture folder holds two description files, one for the store and one for the
        // contents. This one has nothing but a remark line, so the contents start without objects,
        // and the editor documents that tests count come from their own requests.
        ardotest::WriteFile(fDir / "fixture/contents.txt", "# no content objects\n");
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide(fDir / "uploads"));
        ASSERT_TRUE(fPeer->Start());
        fStore = std::make_unique<ardopeer::EditorialStore>(fDir / "fixture", fDir / "store");
        fStore->Install(*fPeer);
        fContents = std::make_unique<ardopeer::EditorialContents>(fDir / "fixture");
        fContents->Install(*fPeer);
        fs::create_directories(TwGetConfigFolder());
        // The client code finds the server through this file, so it has to exist before the first
        // server call. The port is known only from the running peer, which is why it is put into
        // the text here and not written as a constant.
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\n");
        ArdoServerCall::SetSessionSource(&Session);
        gPeer = fPeer.get();
        gContents = fContents.get();
        gStore = fStore.get();
    }
    void TearDown() override
    {
        // Takedown runs against the order of use. The session source and the global pointers go
        // first, so nothing reaches the objects through them. Then the peer goes, before the store
        // and the contents that were installed on it, so that it is not left serving from
        // destroyed objects.
        ArdoServerCall::SetSessionSource(nullptr);
        gPeer = nullptr;
        gContents = nullptr;
        gStore = nullptr;
        fPeer.reset();
        fStore.reset();
        fContents.reset();
        xercesc::XMLPlatformUtils::Terminate();
    }

private:
    // Declared first and so destroyed last: the folder with the fixture, the uploads and the
    // store's files outlives the three objects below, which were given paths inside it.
    ardotest::TempDir fDir{"request-orders"};
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
};

// The variable exists to make the call happen during static initialization, before the tests
// start, hence the maybe_unused. googletest takes ownership of the environment and deletes it, so
// nothing here may do so.
[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ServerEnvironment);

// What an order carried when the main thread took it.
struct OrderSeen {
    int kind = 0;
    std::vector<std::pair<std::wstring, int>> options;
    std::vector<int> pages;
    std::vector<int> eis;
    std::vector<int> documents;
    // In order: document id, version, whether it is a local version, and file name. A server
    // version has an empty file name; a local one has version 0. For example "71:2" gives {71, 2,
    // false, ""} and "local=71:report" gives {71, 0, true, "report"}.
    std::vector<std::tuple<int, int, bool, std::wstring>> versions;
    // Keyed by document id, so reading it back gives the documents in ascending order, while the
    // pages of one document keep the order of the request.
    std::map<int, std::vector<int>> bookPages;
};

// Copies the values out of the order, because a test looks at them after the order has run, when
// the order itself may be gone. The casts are tried from top to bottom and the first that fits
// wins, so an order type derived from another one tested here must stand ahead of its base. An
// order of some other type gets its kind filled in and nothing else.
OrderSeen Describe(DLOrden* order)
{
    OrderSeen seen;
    seen.kind = order->GetKind();
    if (auto* checkIn = dynamic_cast<DLODepositarPagina*>(order)) {
        seen.options = {{L"revision", checkIn->GetRevision()}, {L"layout", checkIn->GetLayout()},
                        {L"content", checkIn->GetContent()}};
        // The check-in's pages come out sorted: "page=9 pages=8,7" is expected as 7, 8, 9. The
        // check-out below keeps the request's order and its duplicates, so "pages=3,1,3" stays 3,
        // 1, 3.
        seen.pages.assign(checkIn->GetPages().begin(), checkIn->GetPages().end());
    } else if (auto* styles = dynamic_cast<DLOCheckoutDocStyles*>(order)) {
        seen.documents = styles->GetDocuments();
    } else if (auto* checkOut = dynamic_cast<DLORetirarPagina*>(order)) {
        seen.options = {{L"read-only", checkOut->IsReadOnly()},     {L"layout", checkOut->GetCheckoutLayout()},
                        {L"content", checkOut->GetCheckoutContent()}, {L"all EIs", checkOut->GetAllEis()},
                        {L"stage", checkOut->GetStageId()}};
        seen.pages = checkOut->GetPages();
        seen.eis = checkOut->GetEis();
    } else if (auto* versions = dynamic_cast<DLOShowVersionDoc*>(order)) {
        for (const auto& v : versions->GetVersions())
            seen.versions.emplace_back(v.documentId, v.version, v.local, v.fileName);
    } else if (auto* book = dynamic_cast<DLOBookIndesign*>(order)) {
        seen.bookPages = book->GetPages();
    }
    return seen;
}

class RequestOrders : public testing::Test {
protected:
    // Sends the command from another thread and, on this (the main) thread,
    // runs each order the request queues, noting it first.
    ardopeer::MiniAnswer Ask(const std::string& line)
    {
        // The callback runs on the main thread before the order does, so the note shows what the
        // request put into the order and not what running it changed. Notes pile up over several
        // calls; a test that counts them clears seen first.
        return fSession.Ask(line, [this](DLOrden* order) { seen.push_back(Describe(order)); });
    }

    // Gives a path below the local folder of the fixture's user. It does not create anything, so a
    // test that writes there itself makes the folder first.
    std::wstring Repository(const std::string& sub) const
    {
        return TwUTF8Conv::Wide(TwGetUserProfileFolder() + "/Ardo-LOCAL/ana/" + sub);
    }

    // An open document with its window name; the server's id when not 0.
    DLDocument Open(const std::string& name, int32_t documentId = 0, int pages = 1)
    {
        // The new document already has one page, so the loop starts at 1 and adds the rest to the
        // first spread: pages = 3 adds two. The document opened last becomes the front document,
        // which the tests of front document actions rely on.
        const UIDRef ref = Files()->NewDocument(PMString(name.c_str()));
        DLDocument document(ref);
        for (int i = 1; i < pages; ++i) {
            InterfacePtr<ISpreadList> spreads(ref, IID_ISPREADLIST);
            HostLayout::NewPage(ref.GetDataBase(), spreads->GetNth(0));
        }
        // The id and the type are set on the DLDocument and then stored into the document by
        // SaveData; without that call, code that makes its own DLDocument for the same document
        // would not be sure to find them. An id of 0 skips the block and leaves a document unknown
        // to the server.
        if (documentId != 0) {
            document.SetDocumentId(documentId);
            document.SetDocumentType(1);
            document.SaveData();
        }
        return document;
    }

    static void SetPage(const DLDocument& document, int index, int32_t pageId, int32_t order, int32_t eiId = 0)
    {
        // Writes straight to the page's own data, so no SaveData of the document is needed for
        // these three values. The index counts from 0, unlike the positions in the import
        // requests, which count from 1. The order is what the book and the template import sort
        // by.
        TwOxPageData data(document.GetPage(index).GetUIDRef());
        data.SetPageId(pageId);
        data.SetOrder(order);
        data.SetEiId(eiId);
    }

    // Has to stay the first member. The members below are constructed after it and destroyed
    // before it, so fSession works inside a live host session for its whole life.
    OxTestDocument host;  // the session, with ArdoModel's implementations
    orderstest::MiniRequestSession fSession{kUserId, kSessionId};
    std::vector<OrderSeen> seen;
    // These three refer to members of fSession and so must be declared after it. A test sets
    // answer before a request to choose the reply to a question, and reads the questions asked and
    // the messages shown from the two lists.
    std::vector<std::wstring>& questions = fSession.questions;
    std::vector<std::wstring>& messages = fSession.messages;
    int& answer = fSession.answer;
};

// ---- Handlers ---------------------------------------------------------------

TEST_F(RequestOrders, EachRequestQueuesItsOrderWithItsParametersInRequestOrder)
{
    using Options = std::vector<std::pair<std::wstring, int>>;
    // One row is one command line with what its order must carry and what the client must get
    // back. The lists that do not belong to an order's type stay empty in OrderSeen, so the rows
    // also prove that a request did not become an order of another type.
    const struct {
        const char* line;
        int kind;
        Options options;
        std::vector<int> pages;
        std::vector<int> eis;
        std::vector<int> documents;
        int code;
        const char* error;
    } cases[] = {
        // The store knows no page 3: the server's refusal is the answer.
        {"checkout pages=3,1,3 eis=9,8 layout read-only stage=4", 1,
         Options{{L"read-only", 1}, {L"layout", 1}, {L"content", 0}, {L"all EIs", 0}, {L"stage", 4}},
         {3, 1, 3}, {9, 8}, {}, ardopeer::EditorialStore::kUnknownObject, "No such page 3"},
        // No open document holds the pages: the check-in finds no document.
        {"checkin page=-1", 2, Options{{L"revision", 0}, {L"layout", 0}, {L"content", 0}}, {}, {}, {}, 38, ""},
        {"checkin page=9 pages=8,7 revision content", 2, Options{{L"revision", 1}, {L"layout", 0}, {L"content", 1}},
         {7, 8, 9}, {}, {}, 38, ""},
        // The server does not know the styles documents: its refusal is
        // shown by the server call, and the answer carries no error.
        {"docstyles read-only documents=5,6", 23, Options{}, {}, {}, {5, 6}, 0, ""},
    };
    for (const auto& c : cases) {
        // Cleared in each round so that the size check below proves that one request queued
        // exactly one order. It is an ASSERT because the following lines read seen[0].
        seen.clear();
        const auto answer = Ask(c.line);
        ASSERT_EQ(seen.size(), 1u) << c.line;
        EXPECT_EQ(seen[0].kind, c.kind) << c.line;
        EXPECT_EQ(seen[0].options, c.options) << c.line;
        EXPECT_EQ(seen[0].pages, c.pages) << c.line;
        EXPECT_EQ(seen[0].eis, c.eis) << c.line;
        EXPECT_EQ(seen[0].documents, c.documents) << c.line;
        // The result's text, as the error table composes it for the caller.
        EXPECT_EQ(c.code != 0, answer.hasError) << c.line;
        EXPECT_EQ(c.code, answer.errorCode) << c.line;
        // The search runs inside the expected text, so the rows with an empty expected text accept
        // nothing but an empty answer text, whatever their code is.
        EXPECT_NE(std::string(c.error).find(TwUTF8Conv::Narrow(answer.errorText)), std::string::npos)
            << answer.Describe();
    }

    seen.clear();
    // The answer is not looked at here; the point is what the order carries. The repeated "71:2"
    // must arrive twice, because dropping a version that is already open is left to the running of
    // the order.
    Ask("versions 71:2 71:2 local=71:report");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].versions, (std::vector<std::tuple<int, int, bool, std::wstring>>{
                                    {71, 2, false, L""}, {71, 2, false, L""}, {71, 0, true, L"report"}}));

    seen.clear();
    // Document 9 is named twice, and its pages are joined in the order they came: 4, 2 from the
    // first mention and then 3. Document 5 comes first in the expected map because the map sorts
    // by document id, not because of the request.
    EXPECT_EQ("ok", Ask("book \"Week 12\" 9:4,2 5:1 9:3").Describe());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, kDLOBookIndesign);
    EXPECT_EQ(seen[0].bookPages, (std::map<int, std::vector<int>>{{5, {1}}, {9, {4, 2, 3}}}));
}

TEST_F(RequestOrders, ReadinessIsAnsweredAtOnceWhileAnotherOrderWaits)
{
    // The value has its top bit set, which makes it negative as an int32_t. A window handle
    // without that bit would not show whether the sign survives the way through the answer.
    DLSetMainWindowHandle(static_cast<int32_t>(0x80001234u));
    // The client's call blocks until its command is answered, and the check-out is answered after
    // this thread has run the order. Sent from this thread it would wait for itself, so it goes to
    // another one.
    auto checkOut = std::async(std::launch::async, [this] {
        return ardopeer::SendMiniCommand(fSession.Port(), "checkout pages=1", 60);
    });
    // The check-out's order waits in the queue; nothing runs it yet.
    while (DLOrdenManager::GetInstance().Front() == nullptr)
        ASSERT_NE(checkOut.wait_for(2ms), std::future_status::ready);
    // Sent from the main thread, which cannot run orders while it waits here. That an answer comes
    // back at all shows that readiness does not go through the order queue, and the check of
    // Front() after it shows that the waiting order was left alone.
    const auto ready = ardopeer::SendMiniCommand(fSession.Port(), "ready", 60);
    EXPECT_TRUE(ready.ready);
    EXPECT_FALSE(ready.hasError);
    EXPECT_EQ(ready.hwnd, static_cast<int32_t>(0x80001234u));  // widened with its sign
    EXPECT_NE(DLOrdenManager::GetInstance().Front(), nullptr);
    // Runs the waiting check-out and thereby releases the client thread. It has to come before
    // get(), which would otherwise wait for an answer that nothing produces.
    DLOrdenManager::GetInstance().RunNext();
    EXPECT_EQ(checkOut.get().errorCode, ardopeer::EditorialStore::kUnknownObject);  // the store has no page 1
}

// ---- Document information -----------------------------------------------------------

TEST_F(RequestOrders, DocumentInformationNamesThePlainFrontDocumentOnly)
{
    // The fixture opens a document of its own. It has to be closed first, or the request would
    // find a front document to describe.
    ASSERT_EQ(kSuccess, Files()->Close(host.document));
    const auto none = Ask("info");
    EXPECT_EQ(none.errorCode, 53);
    EXPECT_EQ(none.errorText, L"There is no active document.");
    EXPECT_EQ(none.documentName, L"");

    Open("Fresh", 0, 3);
    EXPECT_EQ("document \"Fresh\", 3 pages", Ask("info").Describe());

    // The server id makes the difference: an editable document with an id is refused as already in
    // the system, and once it is read-only the same document is described like a plain one. The
    // refusal shares code 53 with the case of no document, so the text is checked as well.
    DLDocument server = Open("Server page", 70);
    const auto inSystem = Ask("info");
    EXPECT_EQ(inSystem.errorCode, 53);
    EXPECT_EQ(inSystem.errorText, L"This document is already in the system.");

    server.SetReadOnly(true);
    server.SaveData();
    EXPECT_EQ("document \"Server page\", 1 pages", Ask("info").Describe());
}

// ---- Close session ------------------------------------------------------------------

TEST_F(RequestOrders, CloseSessionAsksOnceAndChecksInInHostOrder)
{
    std::vector<std::wstring> checkedIn;
    std::vector<DLCheckInRequest> requests;
    // The runner takes the place of the real check-in. It notes what it was asked for and returns
    // a default outcome, so the test sees the choice of documents and options without a server
    // check-in and without changing the documents.
    SetDLCheckInRunner([&](DLDocument& document, const DLCheckInRequest& request) {
        checkedIn.push_back(document.GetName());
        requests.push_back(request);
        return DLCheckInOutcome{};
    });
    // Makes a one-page document whose page id is ten times its own id, with one EI checked out on
    // that page for either layout or content. For example id 80 gives page 800, and EI 800 is
    // flagged for layout alone.
    const auto editable = [this](const std::string& name, int32_t id, int32_t ei, bool layout) {
        DLDocument document = Open(name, id);
        SetPage(document, 0, id * 10, 1, ei);
        document.SetEiInfo(ei, 0, id * 10, !layout, layout);
        document.SaveData();
    };
    // Without editable EIs there is nothing to ask.
    EXPECT_EQ("ok", Ask("close-session").Describe());
    EXPECT_TRUE(questions.empty());

    editable("First", 80, 800, true);
    Open("Plain", 81);
    editable("Third", 82, 820, false);
    // Reply 1 means yes and checks the documents in, reply 2 checks in none. "Plain" has no EI
    // checked out, so it is passed over, and the question comes once for the two remaining
    // documents and not once for each of them.
    for (int reply : {2, 1}) {
        questions.clear();
        checkedIn.clear();
        answer = reply;
        EXPECT_EQ("ok", Ask("close-session").Describe());
        EXPECT_EQ(questions, std::vector<std::wstring>{L"The client is closing.\nDo you want to check in all document?"});
        if (reply == 1)
            EXPECT_EQ(checkedIn, (std::vector<std::wstring>{L"First", L"Third"}));
        else
            EXPECT_TRUE(checkedIn.empty());
    }
    // The list was not cleared between the two rounds, so a size of 2 also proves that the
    // declined round made no request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].eiIds, std::vector<int>{800});
    EXPECT_EQ(requests[0].pageIds, std::vector<int>{800});
    EXPECT_FALSE(requests[0].revision);
    // The request asks for layout and content together although EI 800 is flagged for layout
    // alone: closing the session does not narrow the options to what the EI has.
    EXPECT_TRUE(requests[0].layout && requests[0].content);
}

TEST_F(RequestOrders, CheckInWithOptionsRunsTheCheckInAndShowsItsResult)
{
    // A document never saved to a file cannot be checked in.
    DLDocument document = Open("Edited", 83);
    SetPage(document, 0, 830, 1);
    document.SetEiInfo(831, 0, 830, true, true);
    document.SaveData();
    // The three flags are revision, layout and content. The outcome is both returned to the caller
    // and shown as a message, so the test checks the code 25 in one and the text in the other.
    const DLCheckInOutcome outcome = DLCheckInWithOptions(document, false, true, true);
    EXPECT_EQ(25, outcome.code);
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Could not save document\nDoc Id: 83"});
}

// The panels' steps of a check-in from the user interface: the autotag
// pass, the change-stage dialog (not for a revision) and the content
// palette's refresh, each at its place.
TEST_F(RequestOrders, CheckInFromTheUserInterfaceCallsThePanelsSteps)
{
    DLDocument document = Open("Staged", 86);
    SetPage(document, 0, 860, 1, 861);
    document.SetEiInfo(861, 0, 860, true, true);
    document.SaveData();
    ArdoLoginData::GetInstance().SetServerPref20(true);
    std::vector<std::string> steps;
    DLOrderHooks hooks;
    hooks.autotag = [&](DLDocument& autotagged) { steps.push_back("autotag " + std::to_string(autotagged.GetDocumentId())); };
    // The hook gets the document's pages and EIs and fills in the changes. Returning true lets the
    // check-in go on. What it puts into changes.pages must turn up as the request's pageStages,
    // here page 860 with stage 4.
    hooks.changeStage = [&](int32_t id, const std::set<int32_t>& pages, const std::set<int32_t>& eis,
                            DLStageChanges& changes) {
        // An id is written when its set has exactly one member, otherwise 0. The expected step
        // "stages 86 860 861" therefore also proves that one page and one EI were handed over, and
        // no more.
        steps.push_back("stages " + std::to_string(id) + " " + std::to_string(pages.size() == 1 ? *pages.begin() : 0) +
                        " " + std::to_string(eis.size() == 1 ? *eis.begin() : 0));
        changes.pages[860] = 4;
        return true;
    };
    hooks.refreshContentTree = [&] { steps.push_back("content tree"); };
    DLSetOrderHooks(hooks);
    std::vector<DLCheckInRequest> requests;
    SetDLCheckInRunner([&](DLDocument&, const DLCheckInRequest& request) {
        requests.push_back(request);
        return DLCheckInOutcome{};
    });
    for (bool revision : {false, true})
        DLCheckInWithOptions(document, revision, true, true);
    // The first check-in gives the autotag and the stages step, the second, a revision, the
    // autotag step alone. The content tree step is missing in both because the runner has replaced
    // the order, and the refresh belongs to the order itself.
    EXPECT_EQ(steps, (std::vector<std::string>{"autotag 86", "stages 86 860 861", "autotag 86"}));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].pageStages, (std::map<int32_t, int32_t>{{860, 4}}));
    EXPECT_TRUE(requests[1].pageStages.empty());

    steps.clear();
    // Null takes the test's runner away again, so the next call runs the real check-in order.
    SetDLCheckInRunner(nullptr);
    DLCheckInWithOptions(document, true, true, true);  // the order itself: it cannot save, after the refresh
    EXPECT_EQ(steps, (std::vector<std::string>{"autotag 86", "content tree"}));
    // The hooks refer to local variables of this test. They are taken out before it ends, or a
    // later check-in would call into variables that no longer exist.
    DLSetOrderHooks({});
}

TEST_F(RequestOrders, FrontDocumentActionsRunTheirOrdersAndShowTheirResults)
{
    // With no document open there is no front document, and both actions have to return without a
    // message and without failing.
    ASSERT_EQ(kSuccess, Files()->Close(host.document));
    DLCheckInFrontDocument(false, true, true);
    DLUndoCheckOutFrontDocument();
    EXPECT_TRUE(messages.empty());

    DLDocument plain = Open("Plain page", 84);
    DLUndoCheckOutFrontDocument();  // no EI checked out: nothing to undo
    DLCheckInFrontDocument(false, true, true);
    EXPECT_TRUE(messages.empty());

    // From here on the document counts as checked out: EI 841 is flagged for content and tied to
    // no page. That is enough to make the same two actions, which did nothing a moment ago, do
    // their work.
    plain.SetEiInfo(841, 0, 0, true, false);
    plain.SaveData();
    // Never saved to a file: the check-in cannot save it.
    DLCheckInFrontDocument(false, true, true);
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Could not save document\nDoc Id: 84"});
    messages.clear();
    DLUndoCheckOutFrontDocument();  // the server gives EI 841 back; the document closes
    EXPECT_TRUE(messages.empty());
    // Looks for an open document with id 84 and type 1. Not finding one shows that the undone
    // check-out closed the document.
    EXPECT_FALSE(DLDocument(84, 1).IsValid());

    // A styles document never saved cannot be checked in; its undone
    // check-out is the server's to refuse (shown by the server call).
    DLDocument styles = Open("Styles", 85);
    styles.SetDocumentType(9);
    styles.SaveData();
    DLCheckInFrontDocument(true, false, false);
    DLUndoCheckOutFrontDocument();
    // One message for two actions: it comes from the check-in. The undone check-out adds none of
    // its own. Unlike the page document's message, this one has no line with the document id.
    EXPECT_EQ(messages, std::vector<std::wstring>{L"Could not save document"});
}

TEST_F(RequestOrders, DeletedEisAreAskedForInAscendingOrder)
{
    DLDocument document = Open("With EIs", 86);
    // The EIs are entered as 7 and then 5, so that the expected order 5, 7 in the request cannot
    // be the order of entry. They carry neither the content nor the layout flag, which shows that
    // EIs that are not checked out are asked for too.
    document.SetEiInfo(7, 0, 0, false, false);
    document.SetEiInfo(5, 0, 0, false, false);
    document.SaveData();
    // The peer serves the whole program and keeps the requests of earlier tests. Clearing them
    // lets the count of 1 below speak for this call alone.
    gPeer->ClearRequests();
    DLCheckDeletedEis(document);
    const auto requests = gPeer->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const tws__array* objects = requests[0].command->mParams->GetArray(0);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->__sizeitem, 2);
    EXPECT_EQ(objects->GetArray(0)->GetInt(0), 5);
    EXPECT_EQ(objects->GetArray(0)->GetInt(1), 6);
    EXPECT_EQ(objects->GetArray(1)->GetInt(0), 7);
    EXPECT_TRUE(messages.empty());
}

// ---- Book ---------------------------------------------------------------------------

TEST_F(RequestOrders, BookIsMadeInTempAndRefilledWhenOpen)
{
    // The page orders decide the sequence in the book. Early has pages with orders 3 and 4, and
    // Late has one page with order 8, which the first request does not name.
    DLDocument early = Open("Early", 70, 2);
    SetPage(early, 0, 701, 3);
    SetPage(early, 1, 702, 4);
    DLDocument late = Open("Late", 71);
    SetPage(late, 0, 711, 8);
    const std::wstring lateFile = Repository("Paginas/71/Late.indd");
    fs::create_directories(fs::path(lateFile).parent_path());
    fs::create_directories(fs::path(Repository("Paginas/70")));
    ASSERT_TRUE(early.SaveAs(Repository("Paginas/70/Early.indd")));
    ASSERT_TRUE(late.SaveAs(lateFile));

    // Document 72 is not open; 71's requested page is missing, so it comes
    // first with the largest key.
    EXPECT_EQ("ok", Ask("book \"Week 12\" 70:702,701 71:999 72:1").Describe());
    const fs::path book = fs::path(Repository("Temp/Week 12.indb"));
    EXPECT_TRUE(fs::exists(book));

    const auto contents = [] {
        // Reads the files out of the open book itself and not from the request's answer. The count
        // of 1 holds after both requests, which proves that the second one reused the open book
        // and did not make another.
        std::vector<std::wstring> files;
        InterfacePtr<IBookManager> manager(GetExecutionContextSession(), IID_IBOOKMANAGER);
        EXPECT_EQ(manager->GetBookCount(), 1);
        InterfacePtr<IBook> open(manager->QueryNthBook(0));
        InterfacePtr<IBookContentMgr> list(open, IID_IBOOKCONTENTMGR);
        for (int i = 0; i < list->GetContentCount(); ++i)
            files.push_back(fs::path(list->GetContentFile(list->GetNthContent(i)).GrabWString()).filename().wstring());
        return files;
    };
    EXPECT_EQ(contents(), (std::vector<std::wstring>{L"Late.indd", L"Early.indd"}));

    // The same book in other letters is emptied and refilled; a name from
    // outside stays a plain name in "Temp".
    EXPECT_EQ("ok", Ask("book \"../WEEK 12\" 70:701").Describe());
    // The refill leaves nothing behind: Late.indd was in the book after the first request and is
    // gone now, since the second one names document 70 alone.
    EXPECT_EQ(contents(), std::vector<std::wstring>{L"Early.indd"});
    EXPECT_FALSE(fs::exists(fs::path(Repository("WEEK 12.indb"))));
}

// ---- Show versions ------------------------------------------------------------------

TEST_F(RequestOrders, ServerVersionsOpenDetachedInTheVersionFolderOnce)
{
    const auto openCount = [] {
        std::vector<OxDocument> open;
        OxDocument::GetOpenDocuments(open);
        return open.size();
    };
    // Counted before the request because the fixture's own document is open already. The test then
    // compares the difference and does not depend on how many documents the fixture opens.
    const size_t before = openCount();
    EXPECT_EQ("ok", Ask("versions 70:1 70:1").Describe());
    const std::wstring target = Repository("VersionControl/70/Page 70.indd");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(openCount(), before + 1);  // the second finds the first open
    // Finds the open document by its file path. Its id can no longer serve for that, since a
    // version opened for viewing must have lost its server id and its EIs; otherwise it could be
    // taken for the real page document 70.
    DLDocument opened(target);
    ASSERT_TRUE(opened.IsValid());
    EXPECT_EQ(opened.GetDocumentId(), 0);
    std::set<int32_t> eis;
    opened.GetEiIds(eis);
    EXPECT_TRUE(eis.empty());
    // The second download did not stay in "Temp".
    for (const auto& entry : fs::directory_iterator(fs::path(Repository("Temp"))))
        EXPECT_EQ(entry.path().filename().wstring().find(L"Page 70"), std::wstring::npos) << entry.path();
    EXPECT_TRUE(questions.empty());
}

TEST_F(RequestOrders, LocalVersionsCopyTheBackupUnderItsPlainNameWithoutAnnotations)
{
    DLDocument backup = Open("Backup", 70);
    backup.SetEiInfo(700, 0, 0, true, true);
    backup.SaveData();
    // Counts the annotation shapes over the spreads of a document. It is used on the backup first,
    // where it must give 2, so that the 0 found in the copy later means that they were removed and
    // not that they were never there.
    const auto annotations = [](const DLDocument& document) {
        std::vector<TwAnnotShape*> shapes;
        for (const UIDRef& spread : TwListedRefs<ISpreadList>(document.GetUIDRef()))
            InterfacePtr<ITwAnnotDataPersist>(spread, IID_ITWANNOTDATAPERSIST)->GetLayer()->CollectShapes(shapes);
        return shapes.size();
    };
    // One note belongs to the fixture's user, 31, and one to another user, 9. Both must be gone
    // from the copy, so the test would notice a removal that looks at the author.
    for (int32_t author : {31, 9}) {
        const UIDRef spread = TwListedRefs<ISpreadList>(backup.GetUIDRef()).at(0);
        auto note = std::make_unique<TwAnnotTextShape>(author, 0, 10, 10);
        note->SetAuthor(author, L"someone", L"");
        note->SetSpreadUID(spread.GetUID().Get());
        // The layer takes over ownership of the note, so note is empty after this line and must
        // not be used again.
        InterfacePtr<ITwAnnotDataPersist>(spread, IID_ITWANNOTDATAPERSIST)->GetLayer()->AddShape(std::move(note));
    }
    ASSERT_EQ(2u, annotations(backup));
    fs::create_directories(fs::path(Repository("Copias/Paginas/70")));
    // Saved after the EI and the notes were added, so the backup file contains them, and then
    // closed, so that the request has to work from the file.
    ASSERT_TRUE(backup.SaveAs(Repository("Copias/Paginas/70/report.indd")));
    backup.Close();

    // The first name has no file behind it and is passed over: the answer is still ok and the
    // second name is handled. In the second, the folders are cut off the name, so the copy lands
    // in the document's own version folder as "report".
    EXPECT_EQ("ok", Ask("versions local=70:missing local=70:../../report").Describe());
    const std::wstring target = Repository("VersionControl/70/report");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(fs::path(Repository("VersionControl/70/missing"))));
    DLDocument opened(target);
    ASSERT_TRUE(opened.IsValid());
    EXPECT_EQ(opened.GetDocumentId(), 0);
    EXPECT_EQ(0u, annotations(opened));
    std::set<int32_t> eis;
    opened.GetEiIds(eis);
    EXPECT_TRUE(eis.empty());
    EXPECT_TRUE(questions.empty());
}

// ---- Import -------------------------------------------------------------------------

class ImportRequest : public RequestOrders {
protected:
    // The prepared replies are kept by the peer, which outlives the test. Without this, later
    // tests would get this test's answer to the register command.
    ~ImportRequest() override { gPeer->ClearReplies(); }

    // The server registers document 90 ("Imported") with page 901 at
    // position 1, and makes EI 1500 (tag object 1600, type 101) for the
    // items of EI 150.
    static void RegisterReply()
    {
        using namespace ardopeer;
        // The client reads these records by place, so the Empty() entries are needed to keep the
        // later values where they belong. Counted from 0, the page id is at 0, its position at 7
        // and its order at 8.
        auto* page = List({Int(901), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Int(1), Int(3), Empty(),
                           Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(),
                           Int(0)});
        // Also read by place, counted from 0: the document id at 0, its name at 2, the pages at 9
        // and the CE at 14. The CE here is 14, which is not the template CE 15 of the store's
        // list, so this import does not sort the pages by the server's order.
        auto* info = List({Int(90),  Empty(), Text(L"Imported"), Int(1), Text(L""), Empty(), Empty(),
                           Empty(),  Empty(), List({page}),      List({}), Empty(), Empty(), Empty(),
                           Int(14),  Int(15), Int(16),           Empty(), Empty(),  Empty(), Empty(),
                           Empty(),  Empty(), Empty(),           Empty(), Empty(),  Empty(), Empty()});
        // Maps the EI known to the imported document to the one the server made: items of EI 150
        // are to become EI 1500 with tag object 1600, and the type 101 stands at place 4.
        auto* created = List({Int(150), Int(1500), Int(1600), Empty(), Int(101), Empty()});
        gPeer->SetReply(kRegisterDocPages,
                        CannedReply{Reply(kRegisterDocPages, {info, List({List({})}), List({created}), List({})})});
    }
};

class TemplateImport : public ImportRequest {
protected:
    // The store's template document 71: one page, saved by this client.
    void SetUp() override
    {
        DLDocument made(Files()->NewDocument(PMString("Template")));
        made.SetDocumentId(71);
        made.SetDocumentType(1);
        made.SaveData();
        const std::string file = fDir / "template71.indd";
        ASSERT_TRUE(made.SaveAs(TwUTF8Conv::Wide(file)));
        ASSERT_EQ(Files()->Close(made.GetUIDRef()), kSuccess);  // closing it silently would delete the file
        gStore->PutDocument(71, 1, L"Template 71.indd", file);
    }

    // The server registers document 90 of CE 15 (a template CE) with page
    // 901 at position 1 (order 3) and page 902 at position 2 (order 2);
    // page 901 takes page 3 of template document 71.
    static void RegisterReply()
    {
        using namespace ardopeer;
        // The two pages differ in id, position and order alone. The orders 3 and 2 run against the
        // positions 1 and 2, so sorting by order visibly swaps the pages.
        const auto page = [](int id, int position, int order) {
            return List({Int(id), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Int(position), Int(order),
                         Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(),
                         Int(0)});
        };
        auto* info = List({Int(90),  Empty(), Text(L"Imported"), Int(1), Text(L""),  Empty(), Empty(),
                           Empty(),  Empty(), List({page(901, 1, 3), page(902, 2, 2)}), List({}), Empty(),
                           Empty(),  Empty(), Int(15),           Int(15), Int(16),   Empty(), Empty(),
                           Empty(),  Empty(), Empty(),           Empty(), Empty(),   Empty(), Empty(),
                           Empty(),  Empty()});
        // Read as page 901 taking page 3 of template document 71. Page 902 has no such record and
        // must stay without a template.
        auto* application = List({Int(901), Int(71), Int(3), List({}), List({}), Bool(true), Bool(false), Empty(),
                                  Empty(), Empty(), Empty()});
        gPeer->SetReply(kRegisterDocPages,
                        CannedReply{Reply(kRegisterDocPages, {info, List({List({})}), List({}), List({application})})});
    }

    static bool TemplateApplied(const DLPage& page)
    {
        // A page counts as having its template when its data is there and both flags are set. A
        // page without the data gives false and no failure.
        InterfacePtr<ITwTransPageData> data(page.GetUIDRef(), IID_ITWTRANSPAGEDATA);
        return data && data->GetFirstFlag() && data->GetSecondFlag();
    }

    ardotest::TempDir fDir{"template-import"};
};

// Imported as a plain document, the pages take their templates and, in a
// template CE, the server's order; imported as a template, neither. The
// related editor document is made only when asked for.
TEST_F(TemplateImport, TemplatesPageOrderAndTheEditorDocumentFollowTheRequest)
{
    const struct {
        const char* options;
        bool templates;
        bool editor;
    } cases[] = {
        {"", true, false},
        {" template editor", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        RegisterReply();
        gPeer->ClearRequests();
        // The contents are shared by the program and keep the editor documents of earlier rounds
        // and tests, so the test compares against the number found before the request.
        const size_t editorDocuments = gContents->EditorDocuments().size();
        DLDocument document = Open("Tpl.indd", 0, 2);

        const auto answer = Ask(std::string("import \"Tpl.indd\" instpub=3 objfunc=4 page=1:901:1 page=2:902:1") +
                                c.options);
        EXPECT_EQ("ok", answer.Describe());

        EXPECT_EQ(gPeer->CountRequests(kGetDocuments), c.templates ? 1u : 0u);
        EXPECT_FALSE(DLDocument(71, 1).IsValid());  // the fetched template is closed again
        EXPECT_EQ(TemplateApplied(document.FindPageById(901)), c.templates);
        EXPECT_FALSE(TemplateApplied(document.FindPageById(902)));  // no template of its own
        // With the templates applied the pages are sorted by the server's order, so page 902 with
        // order 2 stands ahead of page 901 with order 3. Imported as a template they keep their
        // positions, and 901 stays first.
        EXPECT_EQ(DLPage(document.GetPage(0)).GetId(), c.templates ? 902 : 901);  // sorted by order
        const auto made = gContents->EditorDocuments();
        ASSERT_EQ(made.size(), editorDocuments + (c.editor ? 1 : 0));
        if (c.editor) {
            EXPECT_EQ(made.back().documentId, 90);
            EXPECT_FALSE(made.back().package.empty());
        }
        // Both rounds import under the same name and are saved under the same server name. The
        // document of this round has to be gone before the next round opens its own.
        document.CloseSilently();
    }
}

TEST_F(ImportRequest, RegistersThePagesAndSavesUnderTheServersName)
{
    RegisterReply();
    gPeer->ClearRequests();
    DLDocument document = Open("Imp.indd", 0, 2);
    const UID layer = HostLayout::GetSpreadLayer(document.GetUIDRef().GetDataBase(),
                                                 document.GetPage(0).GetSpreadRef().GetUID(), kInvalidUID);
    // The two frames differ in EI and type: type 101 is sent to the server as a new EI, type 100
    // is not. At the end the first frame must hold the server's EI 1500, and the second must have
    // lost its EI and read 0.
    DLPageItem imported(UIDRef(document.GetUIDRef().GetDataBase(),
                               HostLayout::NewTextFrame(document.GetUIDRef().GetDataBase(), layer,
                                                        PMRect(10, 10, 100, 100), 1, L"text")));
    imported.SetEiId(150);
    imported.SetEiType(101);
    DLPageItem plain(UIDRef(document.GetUIDRef().GetDataBase(),
                            HostLayout::NewTextFrame(document.GetUIDRef().GetDataBase(), layer,
                                                     PMRect(110, 10, 200, 100), 1, L"text")));
    plain.SetEiId(151);
    plain.SetEiType(100);
    // A copied frame: both carry the same tag.
    for (DLPageItem* item : {&imported, &plain}) {
        item->SetTagObjectType(6);
        item->SetTagObjectId(150);
        item->SetTagIndex(3);
    }

    // An annotation file left beside the temporary copy goes with it.
    const fs::path annotations(Repository("Temp/p77(00000).xal"));
    fs::create_directories(annotations.parent_path());
    ardotest::WriteFile(annotations.string(), "annotations");
    const auto answer = Ask("import \"Imp.indd\" instpub=3 objfunc=4 page=1:901:1 page=2:902:5");
    EXPECT_EQ("ok", answer.Describe());
    EXPECT_FALSE(fs::exists(annotations));

    std::vector<ardopeer::RecordedRequest> requests = gPeer->Requests();
    // The import sends other commands as well. What is left after this are the register requests,
    // and entries without a command are dropped before their type is read.
    std::erase_if(requests, [](const ardopeer::RecordedRequest& request) {
        return request.command == nullptr || request.command->mCommandType != kRegisterDocPages;
    });
    ASSERT_EQ(requests.size(), 1u);
    const tws__array* params = requests[0].command->mParams;
    EXPECT_EQ(params->GetInt(1), 3);
    EXPECT_EQ(params->GetInt(2), 4);
    EXPECT_EQ(params->GetString(6), L"Imp.indd");
    ASSERT_NE(params->GetArray(3), nullptr);
    ASSERT_EQ(params->GetArray(3)->__sizeitem, 1);  // the page inserted at position 5 is not sent
    EXPECT_EQ(params->GetArray(3)->GetArray(0)->GetInt(0), 901);
    ASSERT_NE(params->GetArray(7), nullptr);
    ASSERT_EQ(params->GetArray(7)->__sizeitem, 1);  // one new EI, for the items of EI 150
    EXPECT_EQ(params->GetArray(7)->GetArray(0)->GetInt(0), 150);

    const std::wstring saved = Repository("Paginas/90/Imported.indd");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(fs::path(Repository("Temp/p77(00000).indd"))));
    std::wstring path;
    // The open document itself must have moved to the new path. That the file exists there is not
    // enough, since a copy written beside the open document would satisfy that too.
    ASSERT_TRUE(document.GetFilePath(path));
    EXPECT_EQ(path, saved);
    EXPECT_EQ(document.GetDocumentId(), 90);
    EXPECT_EQ(document.GetFirstPageId(), 901);
    EXPECT_EQ(DLPage(document.GetPage(0)).GetId(), 901);
    EXPECT_EQ(imported.GetEiIdRaw(), 1500);
    EXPECT_EQ(plain.GetEiIdRaw(), 0);
    // Both frames started with tag index 3. If they still shared it, the two would stand for the
    // same tagged object although one now belongs to EI 1500 and the other to none.
    EXPECT_NE(imported.GetTagIndex(), plain.GetTagIndex());
}

TEST_F(ImportRequest, FailuresAnswerAnErrorAndKeepTheDocument)
{
    const struct {
        const char* name;
        std::optional<ardopeer::CannedReply> reply;
        int code;
    } cases[] = {
        {"no such document", std::nullopt, 9},
        {"no reply", ardopeer::CannedReply{nullptr, {}, std::nullopt, true}, 7},
        {"server error", ardopeer::CannedReply{}, 44},
    };
    for (const auto& c : cases) {
        gPeer->ClearReplies();
        std::string name = "Imp";
        // The row without a reply opens no document, so its error comes from the search by name.
        // The other two rows open the document and fail at the register command.
        if (c.reply) {
            ardopeer::CannedReply reply = *c.reply;
            if (c.code == 44) {
                // Built inside the loop because the reply with an error needs its data made first
                // and then marked with code 44. The table row holds just the empty reply, and the
                // work is done on a copy of it.
                auto data = ardopeer::Reply(kRegisterDocPages);
                ardopeer::SetError(*data, 44, L"No page");
                reply.data = data;
            }
            gPeer->SetReply(kRegisterDocPages, reply);
            Open(name);
        }
        const auto answer = Ask("import \"" + name + "\" instpub=3 objfunc=4 page=1:901:1");
        EXPECT_TRUE(answer.hasError) << c.name;
        EXPECT_EQ(answer.errorCode, c.code) << c.name;
    }
    // The document stays open under its temporary path, not registered.
    DLDocument left(Repository("Temp/p77(00000).indd"));
    EXPECT_TRUE(left.IsValid());
    EXPECT_EQ(left.GetDocumentId(), 0);
}

// ---- Libraries ----------------------------------------------------------------------

// Takes the commands of one class while it is set, so that they do not run:
// here the host's close of a library, which then stays open.
class CommandRefuser final : public CPMUnknown<ICommandInterceptor> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t InterceptProcessCommand(ICommand* command) override
    {
        // Returning 1 tells the host that the command was taken, so it is not run; 0 lets it pass.
        // While Refused() is kInvalidClass, commands of every class pass, so registering the
        // interceptor has no effect until a test names a class.
        return Refused() != kInvalidClass && ::GetClass(command) == Refused() ? 1 : 0;
    }
    // The host creates the interceptor from its implementation id, so the test holds no pointer to
    // it. This static value is how the test tells it which command class to take.
    static ClassID& Refused()
    {
        static ClassID refused = kInvalidClass;
        return refused;
    }
};
constexpr ImplementationID kCommandRefuserImpl{0x7C1710};
CREATE_PMINTERFACE(CommandRefuser, kCommandRefuserImpl.Get());

const PluginResources& RefuserResources()
{
    // Static because RegisterModule is handed the address of the table, and the host's session may
    // read it after the call has returned.
    static const PluginResources resources{
        PluginID(0x7C1701),
        "command refuser",
        {{ClassID(0x7C1702),
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kCommandInterceptorProviderImpl}, {IID_ICOMMANDINTERCEPTOR, kCommandRefuserImpl}},
          "kCommandRefuserBoss"}},
        {}};
    return resources;
}

TEST_F(RequestOrders, LibrariesAreCheckedOutIntoTheirFolderAndReplacedWhenAsked)
{
    const auto openLibraries = [] {
        std::set<int> ids;
        ArdoGetOpenReadOnlyLibraries(ids);
        return ids;
    };
    const std::wstring target = Repository("Libraries/40/Adverts-V1.indl");  // without its "(40)"
    // The second argument asks for read-only libraries and the third for replacing one that is
    // already open. The calls below differ from this one in the third.
    ArdoCheckOutLibraries({40}, true, false, true);
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(openLibraries(), std::set<int>{40});

    // Open already and not to be replaced: the received file goes, the
    // library stays.
    ArdoCheckOutLibraries({40}, true, false, true);
    EXPECT_TRUE(fs::exists(target));
    for (const auto& entry : fs::directory_iterator(fs::path(Repository("Temp"))))
        EXPECT_EQ(entry.path().filename().wstring().find(L"Adverts"), std::wstring::npos) << entry.path();
    EXPECT_EQ(openLibraries(), std::set<int>{40});

    // Replaced: closed, its file deleted, the server's copy opened again.
    ArdoCheckOutLibraries({40}, true, true, true);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(openLibraries(), std::set<int>{40});
    EXPECT_TRUE(messages.empty());

    // To be replaced, but it does not close: it stays open on its file,
    // which is kept; the received copy goes.
    std::string error;
    ASSERT_TRUE(host.Session().RegisterModule(&RefuserResources(), nullptr, error)) << error;
    // Noted before the attempt, to prove afterwards that the same library is still open. The id
    // alone would not do, since a library closed and opened again has the same id.
    const UIDRef open = ArdoLibrary(40, ArdoLibrary::kReadOnly).GetUIDRef();
    {
        InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kLibraryListService, 0));
        InterfacePtr<ILibraryList> list(provider, IID_ILIBRARYLIST);
        // This command is made to learn its class and is not processed, so no library closes here.
        // It is released at the end of the block.
        InterfacePtr<ICommand> close(list->CreateCloseLibraryCmd(0));
        CommandRefuser::Refused() = ::GetClass(close.get());
    }
    ArdoCheckOutLibraries({40}, true, true, true);
    // Reset right after the attempt. The value is static and outlives this test, and while it is
    // set the host cannot close libraries, including those still open when the session ends.
    CommandRefuser::Refused() = kInvalidClass;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(ArdoLibrary(40, ArdoLibrary::kReadOnly).GetUIDRef(), open);
    for (const auto& entry : fs::directory_iterator(fs::path(Repository("Temp"))))
        EXPECT_EQ(entry.path().filename().wstring().find(L"Adverts"), std::wstring::npos) << entry.path();
}

// The update group of the check-out's reply reaches the items: the open
// views are told the library changed, and the item holds the new holder.
TEST_F(RequestOrders, CheckingOutLibrariesRefreshesTheirItems)
{
    class View : public ArdoItemContainer {
    public:
        void ItemsModified(const std::vector<ArdoItem*>& items) override
        {
            for (ArdoItem* item : items)
                modified.push_back(item->GetType() * 1000 + item->GetId());
        }
        void ItemsAdded(const std::vector<ArdoItem*>&) override { ++others; }
        void ItemsDeleted(const std::vector<ArdoItem*>&) override { ++others; }
        std::vector<int> modified;
        int others = 0;
    } view;
    tws__array* record = ardopeer::List({ardopeer::Int(8), ardopeer::Int(40), ardopeer::Empty(), ardopeer::Empty(),
                                         ardopeer::Empty(), ardopeer::Text(L"Adverts"), ardopeer::Int(1),
                                         ardopeer::Int(0)});
    ArdoItem* shown = ArdoItem::FromServerItem(*SOBase::Create(record), false);
    // The item was made from the object created out of the record, so the raw record is still the
    // test's own and is freed here, before the item is used.
    delete record;
    ASSERT_EQ(dynamic_cast<ArdoItemLibrary&>(*shown).GetValues().checkedOutBy, 0);

    ArdoCheckOutLibraries({40}, false, false, true);
    EXPECT_EQ(view.modified, std::vector<int>{8040});
    EXPECT_EQ(view.others, 0);
    // The second argument was false this time, so the library is checked out for editing and the
    // user becomes its holder. The item shown must say the same as the store, and no add or delete
    // notice may have been sent for it.
    EXPECT_EQ(dynamic_cast<ArdoItemLibrary&>(*shown).GetValues().checkedOutBy, kUserId);
    EXPECT_EQ(gStore->LibraryHolder(40), kUserId);
    shown->Release();
}

// ---- The idle task ------------------------------------------------------------------

class IdleTask : public RequestOrders {
protected:
    // The idle task reads its time from this function, so a test moves the clock by changing now
    // and need not wait. The function refers to the fixture, which is why the destructor has to
    // take it out again.
    IdleTask() { TwIdleTask::SetClock([this] { return now; }); }
    ~IdleTask() override { TwIdleTask::SetClock(nullptr); }

    // A saved document, changed since.
    DLDocument Modified(const std::string& name, int32_t documentId)
    {
        DLDocument document = Open(name, documentId);
        fs::create_directories(fs::path(Repository("Own")));
        EXPECT_TRUE(document.SaveAs(Repository("Own/" + name + ".indd")));
        // Set after SaveAs, which gives the document a file and leaves it saved. The auto-save
        // needs both: a file to save into and a change to save.
        document.GetUIDRef().GetDataBase()->SetModified(true);
        return document;
    }

    std::time_t now = 1'700'000'000;
};

// An order whose run only records that it ran.
class MarkingOrder : public DLOrden {
public:
    MarkingOrder() : DLOrden(kDLORetirarPagina, false) {}
    void Ejecutar() override { SetResult(8, L"ran"); }
};

TEST_F(IdleTask, RunsOneOrderAPassUnlessTheHostIsBusy)
{
    auto* first = new MarkingOrder;
    auto* second = new MarkingOrder;
    DLOrdenManager::GetInstance().Add(first);
    DLOrdenManager::GetInstance().Add(second);
    TwIdleTask task(nullptr);
    // The four bits are tried one at a time, and any one of them must hold the queue back. The
    // pass then returns another value than a working pass does, and the first order stays at the
    // front.
    for (uint32_t busy : {0x02u, 0x04u, 0x08u, 0x10u}) {
        EXPECT_EQ(task.RunTask(busy, nullptr), 0xFFFFFFFEu);
        EXPECT_EQ(DLOrdenManager::GetInstance().Front(), first);
    }
    EXPECT_EQ(task.RunTask(0x01, nullptr), 0xFFFFFFFDu);  // in the background is not busy
    EXPECT_EQ(DLOrdenManager::GetInstance().Front(), second);
    EXPECT_EQ(first->GetResultCode(), 8);
    // The second pass takes the second order, so one pass ran one order although two were waiting.
    // The return value is the same whether or not orders are left.
    EXPECT_EQ(task.RunTask(0, nullptr), 0xFFFFFFFDu);
    EXPECT_EQ(DLOrdenManager::GetInstance().Front(), nullptr);
    // Neither was to be deleted after its run: they are still the caller's.
    EXPECT_EQ(second->GetResultCode(), 8);
    delete first;
    delete second;
}

TEST_F(IdleTask, SavesEveryModifiedDocumentWhenTheIntervalHasPassed)
{
    ArdoLoginData::GetInstance().SetAutoSaveMinutes(10);
    // The interval is counted from the time the task is made, so it is created before the clock
    // moves.
    TwIdleTask task(nullptr);
    DLDocument server = Modified("Server", 70);
    DLDocument own = Modified("Own", 0);
    DLDocument untitled = Open("Untitled");
    untitled.GetUIDRef().GetDataBase()->SetModified(true);
    const auto modified = [](const DLDocument& document) { return document.GetUIDRef().GetDataBase()->IsModified(); };

    // 599 seconds, one short of the ten minutes, so nothing may be saved yet. The single second
    // added afterwards brings it to 600, which shows that the limit itself counts as passed.
    now += 9 * 60 + 59;
    task.RunTask(0, nullptr);
    EXPECT_TRUE(modified(server));
    EXPECT_TRUE(modified(own));
    now += 1;  // ten whole minutes
    task.RunTask(0, nullptr);
    EXPECT_FALSE(modified(server));
    EXPECT_FALSE(modified(own)) << "a document of no server is saved too";
    EXPECT_TRUE(modified(untitled)) << "a document never saved has no file to save into";

    server.GetUIDRef().GetDataBase()->SetModified(true);
    // Nineteen minutes after the start but nine after the last save. A task that counted from its
    // start and not from the save would get this wrong at the next full interval.
    now += 9 * 60;
    task.RunTask(0, nullptr);
    EXPECT_TRUE(modified(server));  // counted from the last save

    // An interval of 0 turns the automatic saving off, so even a whole day later the document
    // stays modified. It also leaves the shared login data switched off for the tests that follow.
    ArdoLoginData::GetInstance().SetAutoSaveMinutes(0);
    now += 24 * 3600;
    task.RunTask(0, nullptr);
    EXPECT_TRUE(modified(server));
}

TEST_F(IdleTask, WarnsOnceAboutARefusedLink)
{
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    ASSERT_TRUE(utils);
    utils->SetLinkWarningPending(true);
    TwIdleTask task(nullptr);
    // The first pass shows the warning and clears the pending flag; the second finds the flag
    // clear and stays silent. That is how one message comes out of two passes.
    task.RunTask(0, nullptr);
    task.RunTask(0, nullptr);
    EXPECT_EQ(messages, std::vector<std::wstring>{L"You can not link elements belonging to different eis"});
    EXPECT_FALSE(utils->GetLinkWarningPending());
}

// The server disconnected this user: the idle task says so and no display
// state is written to the server any more.
TEST_F(IdleTask, ADisconnectedUserKeepsNoMoreDisplayStates)
{
    ASSERT_FALSE(ArdoDisplayStatusManager::GetInstance().IsDisabled());
    // A result of 0 means that the id is the logged-in user's and the disconnection is stored. It
    // is not shown yet: the next line reports the end of the connection, and the idle pass after
    // that shows the message.
    ASSERT_EQ(ArdoKillUserMessage::GetInstance().KillIfCurrentUser(kUserId), 0);
    ArdoKillUserMessage::GetInstance().OnClientStopped();  // the notification connection has ended
    TwIdleTask task(nullptr);
    task.RunTask(0, nullptr);
    EXPECT_TRUE(ArdoDisplayStatusManager::GetInstance().IsDisabled());
    EXPECT_EQ(messages,
              std::vector<std::wstring>{L"You have been disconnected.\nSave your documents locally and close indesign."});
}

// The model's tag utilities reach the idle task's listener while it is
// attached: a refused deletion of anchored text is said once, on the next
// pass; detached, it is no longer told.
TEST_F(IdleTask, TheTagTaskManagerSaysARefusedAnchoredDeletionOnce)
{
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    ASSERT_TRUE(tags);
    ArdoTagTaskManager manager;
    manager.Attach();
    // Notified twice before a pass, and still one message is expected. The notice is a flag that
    // waits for RunPendingTasks, not a queue of messages, and nothing is shown from inside the
    // notification.
    tags->NotifyAnchoredTextDeleted(nullptr);
    tags->NotifyAnchoredTextDeleted(nullptr);
    EXPECT_TRUE(messages.empty());
    manager.RunPendingTasks();
    manager.RunPendingTasks();
    manager.Detach();
    tags->NotifyAnchoredTextDeleted(nullptr);
    manager.RunPendingTasks();
    EXPECT_EQ(messages, std::vector<std::wstring>{L"You can not delete an anchored EI if you have not been checkout."});
}

// A check-in message for an open document the server holds a newer version
// of asks once; Yes merges the server's version in (its downloaded copy is
// closed again), No leaves the document, a merge that fails is said; a
// document as new as the server's is not asked about.
TEST_F(IdleTask, ACheckInMessageOffersToMergeTheServersNewerVersion)
{
    const std::vector<std::wstring> question{
        L"The document you are editing has been modified. Do you want to merge them?"};
    const struct {
        const char* name;
        int storedVersion;  // the server holds version 1
        int answer;
        bool refuseDownload;
        int version;
        std::vector<std::wstring> questions;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"not newer", 1, 1, false, 1, {}, {}},
        {"merged", 0, 1, false, 1, question, {}},
        {"declined", 0, 0, false, 0, question, {}},
        {"download refused", 0, 1, true, 0, question, {L"The server's version could not be merged."}},
    };
    const auto openCount = [] {
        std::vector<OxDocument> open;
        OxDocument::GetOpenDocuments(open);
        return open.size();
    };
    // Counted before the loop. The later check for one more than this allows the test's own
    // document and nothing else, so a downloaded copy left open after a merge would fail it.
    const size_t othersOpen = openCount();
    TwIdleTask task(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        messages.clear();
        answer = c.answer;
        if (c.refuseDownload) {  // the last case: the store's other answers stay
            auto refused = ardopeer::Reply(kGetLastDocument);
            ardopeer::SetError(*refused, 10, L"No such document");
            gPeer->SetReply(kGetLastDocument, ardopeer::CannedReply{refused});
        }
        DLDocument document = Modified("Checked", 70);
        // The version decides whether a question is asked: with 1 the document equals the
        // server's, with 0 it is older. After a merge it must read 1; declined or failed, it keeps
        // the 0.
        document.SetVersion(c.storedVersion);
        ArdoCheckinMessage::GetInstance().Post(ArdoCheckinMessageData(70));
        task.RunTask(0, nullptr);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(document.GetVersion(), c.version);
        EXPECT_EQ(openCount(), othersOpen + 1);
        document.CloseSilently();
    }
    // The message was consumed: a later pass asks nothing.
    questions.clear();
    task.RunTask(0, nullptr);
    EXPECT_TRUE(questions.empty());
}

// One pass with every step having work: the server's changed document is
// saved first, then the refused link is said, the newer version offered,
// the queued order run and, last, the disconnection said.
TEST_F(IdleTask, OnePassRunsItsStepsInOrder)
{
    class NotedOrder : public DLOrden {
    public:
        explicit NotedOrder(std::vector<std::wstring>& steps) : DLOrden(kDLORetirarPagina, false), fSteps(steps) {}
        // Notes its run without looking at the document, so the expected entry is a plain "order"
        // without the "saved: " that the messages carry.
        void Ejecutar() override { fSteps.push_back(L"order"); }

    private:
        std::vector<std::wstring>& fSteps;
    };
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.SetAutoSaveMinutes(10);
    login.SetUserId(kUserId);
    TwIdleTask task(nullptr);
    DLDocument server = Modified("Checked", 70);
    server.SetVersion(0);  // the store holds version 1
    server.GetUIDRef().GetDataBase()->SetModified(true);
    std::vector<std::wstring> steps;
    // Puts "saved: " before the text when the document is no longer modified at that moment. This
    // is how the test sees the save, which shows no message itself: the prefix on the first entry
    // proves that saving came before the link warning.
    const auto note = [&](const std::wstring& text) {
        const bool saved = !server.GetUIDRef().GetDataBase()->IsModified();
        steps.push_back((saved ? L"saved: " : L"") + text);
    };
    // Kept so that the fixture's own prompts can be put back. The prompts set below refer to local
    // variables of this test and must not stay in place after it.
    const DLUIPrompts before = GetDLUIPrompts();
    DLUIPrompts prompts;
    prompts.askYesNo = [&](int, const std::wstring&, const std::wstring& text) {
        // Answers no, so the offer is noted in its place but no version is downloaded and the
        // document is not merged while the other steps are watched.
        note(text);
        return 0;
    };
    prompts.showMessage = [&](int, const std::wstring&, const std::wstring& text) { note(text); };
    SetDLUIPrompts(prompts);

    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    ASSERT_TRUE(utils);
    utils->SetLinkWarningPending(true);
    ArdoCheckinMessage::GetInstance().Post(ArdoCheckinMessageData(70));
    NotedOrder order(steps);
    // The order lives on the stack. That works because it was constructed with false, so the
    // manager does not delete it after the run, and because the pass below takes it out of the
    // queue before it goes out of scope.
    DLOrdenManager::GetInstance().Add(&order);
    ASSERT_EQ(0, ArdoKillUserMessage::GetInstance().KillIfCurrentUser(kUserId));
    ArdoKillUserMessage::GetInstance().OnClientStopped();
    now += 10 * 60;
    task.RunTask(0, nullptr);
    SetDLUIPrompts(before);
    login.SetAutoSaveMinutes(0);
    EXPECT_EQ(steps, (std::vector<std::wstring>{
                         L"saved: You can not link elements belonging to different eis",
                         L"saved: The document you are editing has been modified. Do you want to merge them?",
                         L"order",
                         L"saved: You have been disconnected.\nSave your documents locally and close indesign."}));
    server.CloseSilently();
}

// The server's disconnection of this user is said once; one stored for
// another user (the login changed since) is consumed silently.
TEST_F(IdleTask, TheServersKillOfThisUserIsSaidOnce)
{
    const std::wstring said = L"You have been disconnected.\nSave your documents locally and close indesign.";
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.SetUserId(kUserId);
    TwIdleTask task(nullptr);
    for (int userNow : {kUserId, kUserId + 1}) {
        messages.clear();
        // The id is set back in each round because the disconnection is stored just for the user
        // logged in at that moment. It changes to userNow afterwards, so the second round has a
        // stored disconnection that no longer fits the user.
        login.SetUserId(kUserId);
        ASSERT_EQ(0, ArdoKillUserMessage::GetInstance().KillIfCurrentUser(kUserId));
        ArdoKillUserMessage::GetInstance().OnClientStopped();  // the connection ended
        login.SetUserId(userNow);
        task.RunTask(0, nullptr);
        task.RunTask(0, nullptr);
        EXPECT_EQ(messages, userNow == kUserId ? std::vector<std::wstring>{said} : std::vector<std::wstring>{});
    }
    // An id other than the logged-in user's is refused with 12, in contrast to the 0 of the
    // accepted calls above.
    EXPECT_EQ(12, ArdoKillUserMessage::GetInstance().KillIfCurrentUser(kUserId + 5));
}

TEST(LocalPageFile, IsNamedBySessionInTheUsersTemp)
{
    OxTestDocument host;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetUserName(L"ana");
    // The name is made of "p", the page id and a five-digit part in brackets, followed by the
    // given extension. An id of 0 is not special and gives "p0".
    EXPECT_EQ(fs::path(DLGetLocalPageFilePath(42, L"indd")).filename(), "p42(00000).indd");
    EXPECT_EQ(fs::path(DLGetLocalPageFilePath(0, L"pdf")).filename(), "p0(00000).pdf");
    // The call itself makes sure that the folder exists, so a caller can write to the path without
    // creating it first.
    EXPECT_TRUE(fs::is_directory(fs::path(DLGetLocalPageFilePath(0, L"indd")).parent_path()));
    login.Disconnect();
}

}  // namespace
