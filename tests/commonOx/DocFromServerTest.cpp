// The document fetcher and the merge of a newer page-document version, over
// the stand-in host with ArdoModel's implementations and the stand-in
// editorial server serving page documents that the tests make with the host.

#include "ArdoDocFromServer.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostStructure.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace fs = boost::filesystem;

namespace {

// Made in the environment's SetUp and deleted in its TearDown, so it is null outside the run of
// the tests. The fixtures reach it through Store() and Peer(); code that runs during static
// initialisation must not.
ardopeer::StoreServer* gServer = nullptr;

// Installed as the session source of ArdoServerCall for the whole run, so the tests make their
// server calls without a login exchange of their own. ArdoServerCall holds it as a plain function
// pointer, which is why it captures no state.
ArdoServerCall::SessionIds Session() { return {106, 5}; }

// One server and store for the program: the pool's default connection
// keeps the endpoint of its first use.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/commonOx/fixtures/fetch", "dl-fetch");
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }
};

// The registration is the point of this variable: its initialiser runs before main, and GoogleTest
// then owns the environment and deletes it. An extra delete here would free it twice.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StoreEnvironment);

// Besides being the login name, it selects the local folder from which PagesFolder and the Temp
// checks build the paths they expect. The login and those paths have to use the same name.
const wchar_t* const kUser = L"fetcher";

// Leaves out the last character of the story, the paragraph end that the host keeps there, so a
// box made with "box" compares equal to "box". The text is that of the whole story, not of one
// frame: asked for the first frame of a thread, it returns what flows through all of them. An item
// without a story gives a marker text, so a comparison fails readably.
std::wstring StoryText(const DLPageItem& frame)
{
    InterfacePtr<ITextModel> text(TwGetStoryRef(frame.GetUIDRef()), IID_ITEXTMODEL);
    return text ? text->CopyRange(0, text->TotalLength() - 1) : L"<no text>";
}

// Counts each open document of the host, including the one the fixture member doc holds. Most
// tests therefore take the count first and compare against it instead of expecting a fixed number.
int OpenDocumentCount()
{
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    return static_cast<int>(open.size());
}

// A box to put on a page: where (from the page's top-left corner), its text
// and its editorial identity.
struct BoxLayout {
    int page;
    double x, y, width, height;
    std::wstring text;
    int32_t ei;
    int32_t boxId;
    bool isTemplate = false;
};

// GoogleTest builds a new fixture for each test, so the test document and the folder start afresh,
// while the server behind gServer lives on with everything earlier tests put into its store. A
// test that expects a certain version or reply has to choose its ids, or restore the replies, with
// that in mind.
class FetchTest : public testing::Test {
protected:
    FetchTest()
    {
        // The login data is one shared instance, so it is filled again before each test instead of
        // relying on what the previous one left.
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(2);
        login.SetUserId(5);
    }

    ardopeer::EditorialStore& Store() { return gServer->Store(); }
    ardopeer::EditorialPeer& Peer() { return gServer->Peer(); }

    // A new page document with pages of those server ids.
    UIDRef NewDocument(const std::vector<int32_t>& pageIds, const char* name = "Made")
    {
        // The name becomes the document's displayed name. The default has no extension, a case
        // that the import test also checks on purpose.
        const UIDRef document = doc.Files()->NewDocument(PMString(name));
        DLDocument editorial(document);
        editorial.SetDocumentType(kTwDocTypePage);
        SetPages(document, pageIds);
        return document;
    }

    // Adds pages until there are enough and then writes the ids by position; it removes none. The
    // document needs a first page already, because its spread is passed for the new pages. With
    // {401, 402} on a one-page document, one page is added, index 0 gets 401 and index 1 gets 402.
    // An id of 0 stands for a page the server does not know yet.
    static void SetPages(const UIDRef& document, const std::vector<int32_t>& pageIds)
    {
        IDataBase* db = document.GetDataBase();
        OxDocument ox(document);
        while (ox.GetPageCount() < static_cast<int>(pageIds.size()))
            HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
        for (size_t i = 0; i < pageIds.size(); ++i) {
            TwOxPageData data(ox.GetPage(static_cast<int>(i)).GetUIDRef());
            data.SetPageId(pageIds[i]);
        }
    }

    static DLPageItem AddBox(const UIDRef& document, const BoxLayout& box)
    {
        IDataBase* db = document.GetDataBase();
        const OxPage page = OxDocument(document).GetPage(box.page);
        double left = 0, top = 0, w = 0, h = 0;
        // The host wants the frame's edges in the coordinates the page bounds are given in, while
        // BoxLayout counts from the page's corner, so the corner is added to each edge. With x 10
        // and width 100 the frame reaches from left + 10 to left + 110. On a page that does not
        // begin at zero, leaving this out would misplace the box.
        page.GetBounds(left, top, w, h);
        const UID layer = HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID);
        DLPageItem made(UIDRef(
            db, HostLayout::NewTextFrame(
                    db, layer, PMRect(left + box.x, top + box.y, left + box.x + box.width, top + box.y + box.height),
                    1, box.text)));
        // Entity id and box id together are the key by which the merge tests find a box again.
        // Entity 0 with box id 0 makes a loose box, and entity 0 with a box id and the template
        // flag makes a template box.
        made.SetEiId(box.ei);
        made.SetBoxId(box.boxId);
        made.SetTemplate(box.isTemplate);
        return made;
    }

    // Saves the document into the test's folder and closes it.
    std::string SaveAndClose(const UIDRef& document, const std::string& name)
    {
        const std::string path = fFolder / name;
        DLDocument editorial(document);
        // SaveData has to come before SaveAs so that what it writes into the document reaches the
        // file. The checks use EXPECT because GoogleTest's ASSERT macros return without a value
        // and cannot stand in a function that returns a path. The caller's reference is dead once
        // this returns.
        editorial.SaveData();
        EXPECT_TRUE(editorial.SaveAs(TwUTF8Conv::Wide(path)));
        editorial.Close();
        return path;
    }

    // A page document with one box per page, served as the document `id`.
    void ServeDocument(int32_t id, const std::vector<int32_t>& pageIds, int versions = 1)
    {
        // Box ids count from 1 in page order and the boxes belong to no entity. Pages {301, 302}
        // give the box "page 301" with id 1 and "page 302" with id 2.
        const UIDRef made = NewDocument(pageIds);
        for (size_t i = 0; i < pageIds.size(); ++i)
            AddBox(made, {static_cast<int>(i), 10, 10, 100, 40, L"page " + std::to_wstring(pageIds[i]), 0,
                          static_cast<int32_t>(i + 1)});
        // Other tests build this file name themselves to serve the same file again under another
        // name or in a made-up reply, so the pattern has to stay as it is.
        const std::string path = SaveAndClose(made, "doc-" + std::to_string(id) + ".indd");
        // Each call puts one more version of the same document, so the store's version is the
        // number of calls: the merge test puts its file twice and gets version 2.
        for (int v = 0; v < versions; ++v)
            Store().PutDocument(id, 1, L"Courier-" + std::to_wstring(id) + L".indd", path);
        // Page positions on the server count from 1 while the document's page index counts from 0,
        // hence i + 1. This entry is what lets a fetch by page id find the document.
        for (size_t i = 0; i < pageIds.size(); ++i)
            Store().PutPage(pageIds[i], 10, static_cast<int>(i + 1), id);
    }

    static std::wstring PagesFolder(int32_t id)
    {
        return TwPathWide(TwWidePath(TwGetLocalFolder(kUser)) / L"Paginas" / std::to_wstring(id));
    }

    // Reads one list of a request's parameters. A missing list and an empty one both come back as
    // an empty vector, so a test cannot tell them apart with this.
    static std::vector<int> SentInts(const tws__array* params, int slot)
    {
        std::vector<int> ints;
        const tws__array* list = params->GetArray(static_cast<uint64_t>(slot));
        for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
            ints.push_back(list->GetInt(static_cast<uint64_t>(i)));
        return ints;
    }

    // Runs the action and turns its TwSoapException into a code that can be compared; SCErrNone
    // means nothing was thrown. Another type of exception passes through and fails the test. The
    // text is written only when an exception with a message is caught, so a string used for
    // several calls can still hold the text of an earlier one.
    static SCErrorTypes CodeOf(const std::function<void()>& action, std::wstring* text = nullptr)
    {
        try {
            action();
        } catch (const TwSoapException& error) {
            if (text != nullptr && TwExceptionMessage(error) != nullptr)
                *text = TwUTF8Conv::Wide(*TwExceptionMessage(error));
            return TwExceptionCode(error);
        }
        return SCErrNone;
    }

    OxTestDocument doc;
    ardotest::TempDir fFolder{"dl-fetch-doc"};
};

// ---- Fetching ----

TEST_F(FetchTest, TheDownloadFolderIsNamedAfterTheSmallestIdOfTheFirstKindGiven)
{
    ServeDocument(950, {301, 302});
    ServeDocument(951, {311});
    // These two entries tie entity 23 to page 311 of document 951 and entity 24 to page 301 of
    // document 950, so asking for both entities brings both documents.
    Store().PutEntity(23, 311, L"Sport");
    Store().PutEntity(24, 301, L"Leader");
    struct Case {
        std::vector<int32_t> pages, documents, eis;
        int32_t folder;
    };
    // Pages go before documents and documents before entities. The second case gives pages 311 and
    // 302 as well as document 950, and the folder is 302: the smallest page id wins although a
    // document id was given. Page 311 leads to 951 and page 302 to 950, so three ids still make
    // two documents.
    for (const Case& c :
         {Case{{}, {951, 950}, {}, 950}, Case{{311, 302}, {950}, {}, 302}, Case{{}, {}, {24, 23}, 23}}) {
        Peer().ClearRequests();
        const int before = OpenDocumentCount();
        ArdoDocFromServer fetcher;
        for (int32_t id : c.pages)
            fetcher.AddPageId(id);
        for (int32_t id : c.documents)
            fetcher.AddDocumentId(id);
        for (int32_t id : c.eis)
            fetcher.AddEiDocumentId(id);
        fetcher.GetDocuments(false, true, false, true);

        const auto requests = Peer().Requests();
        ASSERT_EQ(requests.size(), 1u);
        const tws__array* params = requests[0].command->mParams;
        EXPECT_EQ(requests[0].command->mCommandType, 172);
        // The ids go out in ascending order, whatever order they were added in. The expectation is
        // the case's list read backwards, so a new case has to write its pages and entities in
        // descending order.
        EXPECT_EQ(SentInts(params, 0), std::vector<int>(c.pages.rbegin(), c.pages.rend()));
        EXPECT_EQ(SentInts(params, 1).size(), c.documents.size());
        EXPECT_EQ(SentInts(params, 2), std::vector<int>(c.eis.rbegin(), c.eis.rend()));
        EXPECT_FALSE(params->GetBool(3));
        EXPECT_TRUE(params->GetBool(4));
        EXPECT_TRUE(params->GetBool(8));
        EXPECT_EQ(params->GetInt(6), 2);

        EXPECT_EQ(fetcher.GetFetchedDocuments().size(), 2u) << c.folder;
        for (const auto& [id, document] : fetcher.GetFetchedDocuments()) {
            std::wstring path;
            ASSERT_TRUE(document.GetFilePath(path));
            // All documents of one fetch share one folder: document 951 is also expected below the
            // folder named after the case's id, not below one of its own.
            EXPECT_EQ(TwWidePath(path).parent_path(), TwWidePath(PagesFolder(c.folder))) << id;
            EXPECT_EQ(document.GetDocumentId(), id);
            EXPECT_EQ(document.GetVersion(), 1);
        }
        EXPECT_EQ(fetcher.GetFetchedDocuments().at(950).GetFirstPageId(), 301);
        EXPECT_EQ(OpenDocumentCount(), before + 2);
        // The ids are written out rather than taken from the map, because CloseDocument removes
        // the entry, and erasing from the map while looping over it would invalidate the loop.
        for (int32_t id : {950, 951})
            fetcher.CloseDocument(id, false);
        EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
        EXPECT_EQ(OpenDocumentCount(), before);
    }
}

// A document whose file carries no document data (a template as the server
// keeps it) opens as a page document; one already open is taken, not opened
// again; only the last holder of a document a fetcher opened closes it, and
// a document that was open before stays open.
TEST_F(FetchTest, AnOpenDocumentIsTakenAndOnlyItsLastFetcherClosesIt)
{
    // Made through the host directly and not through the fixture's NewDocument, which would set
    // the document type. The type that is checked after the fetch can thus come from the fetcher
    // alone.
    const std::string plain = SaveAndClose(doc.Files()->NewDocument(PMString("Plain")), "plain.indd");
    Store().PutDocument(957, 1, L"Courier-957.indd", plain);
    Store().PutPage(361, 10, 1, 957);
    const int before = OpenDocumentCount();

    ArdoDocFromServer first;
    first.AddDocumentId(957);
    first.GetDocuments(false, false, false, false);
    ASSERT_EQ(OpenDocumentCount(), before + 1);
    const DLDocument opened = first.GetFetchedDocuments().at(957);
    EXPECT_EQ(opened.GetDocumentType(), kTwDocTypePage);
    // Finds an open document by its server id and type. That it finds this one shows the fetcher
    // has stamped both on a file that came without them; the later fetches recognise the document
    // in the same way.
    EXPECT_EQ(DLDocument(957, kTwDocTypePage).GetUIDRef(), opened.GetUIDRef());
    EXPECT_TRUE(first.HasOpened(957));

    // By its page, into another folder: the open document is taken.
    ArdoDocFromServer second;
    second.AddPageId(361);
    second.GetDocuments(true, true, false, false);
    EXPECT_EQ(OpenDocumentCount(), before + 1);
    EXPECT_EQ(second.GetFetchedDocuments().at(957).GetUIDRef(), opened.GetUIDRef());
    EXPECT_FALSE(second.HasOpened(957));
    DLPage page;
    second.GetPage(957, 1, page);
    EXPECT_EQ(page.GetDocumentRef(), opened.GetUIDRef());

    first.CloseDocuments(false);  // the second still holds it
    EXPECT_EQ(OpenDocumentCount(), before + 1);
    // The second fetcher did not open the document, yet its release closes it. What counts is that
    // a fetcher opened it and that no other fetcher still holds it, not which of them opened it.
    second.CloseDocument(957, true);
    EXPECT_EQ(OpenDocumentCount(), before);

    // The user's document, open before: taken, and left open.
    DLDocument users;
    ASSERT_TRUE(users.Open(TwUTF8Conv::Wide(plain), true));
    // The file on disk carries neither id nor type, so they are set by hand. Without them the
    // third fetcher could not know that document 957 is already open and would open its own copy.
    users.SetDocumentId(957);
    users.SetDocumentType(kTwDocTypePage);
    ArdoDocFromServer third;
    third.AddDocumentId(957);
    third.GetDocuments(false, false, false, false);
    EXPECT_EQ(third.GetFetchedDocuments().at(957).GetUIDRef(), users.GetUIDRef());
    third.CloseDocuments(true);
    EXPECT_TRUE(third.GetFetchedDocuments().empty());
    EXPECT_EQ(OpenDocumentCount(), before + 1);
    // No fetcher closes a document that was open before the fetch, so the test has to, or it would
    // stay open for the tests that follow.
    users.CloseSilently();
}

TEST_F(FetchTest, EachDocumentGetsOnlyItsOwnEntitiesWithTheirFlags)
{
    ServeDocument(952, {321});
    ServeDocument(953, {331});
    Store().PutEntity(21, 321, L"Lead", true, false);
    Store().PutEntity(22, 331, L"Weather", false, true);
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(952);
    fetcher.AddDocumentId(953);
    fetcher.GetDocuments(false, false, false, false);

    const DLDocument& first = fetcher.GetFetchedDocuments().at(952);
    const DLDocument& second = fetcher.GetFetchedDocuments().at(953);
    std::set<int32_t> ids;
    first.GetEiIds(ids);
    EXPECT_EQ(ids, std::set<int32_t>{21});
    // Emptied so that ids read from the first document cannot show up in the check of the second.
    ids.clear();
    second.GetEiIds(ids);
    EXPECT_EQ(ids, std::set<int32_t>{22});
    // Both start with the opposite of the expected value, so a getter that returns true without
    // writing its result fails the checks below.
    bool layout = false, content = true;
    EXPECT_TRUE(first.GetEiFlagEditable(21, layout));
    EXPECT_TRUE(first.GetEiFlagEditable2(21, content));
    EXPECT_TRUE(layout);
    EXPECT_FALSE(content);
    EXPECT_EQ(first.GetEiPageId(21), 321);
    fetcher.CloseDocuments(false);
}

TEST_F(FetchTest, AnEmptyReplyOpensNothing)
{
    const int before = OpenDocumentCount();
    // Replaces the store's own answer to command 172 by a reply with an empty document list, so it
    // does not matter whether the store knows document 950.
    Peer().SetReply(172, ardopeer::CannedReply{ardopeer::Reply(172, {new tws__array, ardopeer::Empty()})});
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(950);
    EXPECT_NO_THROW(fetcher.GetDocuments(false, false, false, false));
    EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
    EXPECT_EQ(OpenDocumentCount(), before);
    // The peer is shared by all tests, so the store's own replies are put back. Otherwise the
    // made-up reply could answer the fetch of a later test.
    Store().Install(Peer());
}

TEST_F(FetchTest, FailuresRaiseTheirCodesAndCloseWhatTheFetchOpened)
{
    ServeDocument(954, {341});
    const std::string garbage = fFolder / "garbage.indd";
    ardotest::WriteFile(garbage, "not a document");
    Store().PutDocument(955, 1, L"Courier-955.indd", garbage);
    const int before = OpenDocumentCount();

    Peer().ClearRequests();
    // A fetcher without a single id refuses before it calls the server, as the empty request list
    // confirms.
    EXPECT_EQ(CodeOf([] { ArdoDocFromServer().GetDocuments(false, false, false, false); }), SCErrInternal);
    EXPECT_TRUE(Peer().Requests().empty());

    std::wstring text;
    // An error reported by the server reaches the caller with the server's own code and text,
    // unlike the failures below, which arise in the fetcher and carry its codes.
    EXPECT_EQ(CodeOf(
                  [] {
                      ArdoDocFromServer fetcher;
                      fetcher.AddDocumentId(12345);
                      fetcher.GetDocuments(false, false, false, false);
                  },
                  &text),
              ardopeer::EditorialStore::kUnknownObject);
    EXPECT_EQ(text, L"No such document 12345");

    ArdoDocFromServer fetcher;
    // 954 is a good document and 955 is not, so the fetch fails with one document already open.
    // The folder is 954, the smaller id, and the exception's text is the path of the file that
    // could not be opened.
    fetcher.AddDocumentId(954);
    fetcher.AddDocumentId(955);
    EXPECT_EQ(CodeOf([&] { fetcher.GetDocuments(false, false, false, false); }, &text), SCErrUnableToOpenDocument);
    EXPECT_EQ(TwWidePath(text), TwWidePath(PagesFolder(954)) / "Courier-955.indd");
    // The document opened before the failure is closed again.
    EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
    EXPECT_EQ(OpenDocumentCount(), before);
}

// A reply that names one document twice would open it twice and lose the
// first copy to the clean-up: it is refused, and nothing stays open.
TEST_F(FetchTest, AReplyNamingADocumentTwiceIsRefusedAndLeavesNothingOpen)
{
    using namespace ardopeer;
    ServeDocument(956, {351});
    // Served for its file on disk, which the made-up reply below sends as the second copy.
    ServeDocument(957, {352});
    const int before = OpenDocumentCount();
    // Both records name document 956, but the files attached to them differ in content and name.
    // The repeat therefore has to be noticed by the id; comparing file names would miss it.
    CannedReply reply{Reply(172, {List({List({Int(956), Int(1), Empty(), Int(351)}),
                                        List({Int(956), Int(1), Empty(), Int(351)})}),
                                  Empty()})};
    for (int i = 0; i < 2; ++i)
        reply.files.push_back(PeerFile{TwUTF8Conv::Wide(fFolder / ("doc-" + std::to_string(956 + i) + ".indd")),
                                       L"copy-" + std::to_wstring(i) + L".indd", "application/octet-stream",
                                       std::nullopt, std::nullopt, {0, i, 2}});
    Peer().SetReply(172, reply);
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(956);
    std::wstring text;
    EXPECT_EQ(CodeOf([&] { fetcher.GetDocuments(false, false, false, false); }, &text), SCErrInternal);
    EXPECT_EQ(text, L"The server sent document 956 twice");
    EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
    EXPECT_EQ(OpenDocumentCount(), before);
    Store().Install(Peer());
}

TEST_F(FetchTest, AServerFileNameStaysInsideTheDownloadFolder)
{
    ServeDocument(956, {351});
    // The same file put again under a name with folders in it. The fetcher keeps only the last
    // part, so "../../outside.indd" lands as "outside.indd" in the folder of document 956 and not
    // two levels above it.
    Store().PutDocument(956, 1, L"../../outside.indd", fFolder / "doc-956.indd");
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(956);
    fetcher.GetDocuments(false, false, false, false);
    std::wstring path;
    ASSERT_TRUE(fetcher.GetFetchedDocuments().at(956).GetFilePath(path));
    EXPECT_EQ(TwWidePath(path), TwWidePath(PagesFolder(956)) / "outside.indd");
    fetcher.CloseDocuments(false);
}

TEST_F(FetchTest, PagesAreFoundBySideAndClosingAnUnknownIdChangesNothing)
{
    ServeDocument(957, {361, 362, 363});
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(957);
    fetcher.GetDocuments(false, false, false, false);
    const DLDocument& fetched = fetcher.GetFetchedDocuments().at(957);
    // Facing pages: odd numbers take the first right-hand page, even ones
    // the first left-hand page; single pages are neither: the first page.
    struct Case {
        bool facing;
        int32_t number;
        int expectedIndex;
    };
    // With facing pages, index 0 is a right-hand page, index 1 a left-hand one and index 2 a
    // right-hand one. Number 5 is odd and yields index 0, not 2: only the side counts, and the
    // number may be larger than the document's page count.
    for (const Case& c : {Case{true, 1, 0}, Case{true, 2, 1}, Case{true, 5, 0}, Case{false, 1, 0}, Case{false, 2, 0}}) {
        InterfacePtr<IPageSetupPrefs> setup(fetched.GetUIDRef(), IID_IPAGESETUPPREFS);
        ASSERT_TRUE(setup);
        fetched.GetUIDRef().GetDataBase()->BeginTransaction();
        setup->SetFacingPages(c.facing);
        fetched.GetUIDRef().GetDataBase()->EndTransaction();
        // Declared inside the loop so that the page of an earlier case cannot pass for the result
        // of this one.
        DLPage page;
        fetcher.GetPage(957, c.number, page);
        EXPECT_EQ(page.GetUIDRef(), fetched.GetPage(c.expectedIndex).GetUIDRef()) << c.facing << " " << c.number;
    }
    std::wstring text;
    DLPage none;
    // Asking for a page of a document the fetcher does not hold raises an error, while closing
    // such a document, as below, is silently ignored and leaves the held one in place.
    EXPECT_EQ(CodeOf([&] { fetcher.GetPage(4242, 1, none); }, &text), SCErrInternal);
    EXPECT_EQ(text, L"Document page not found");

    fetcher.CloseDocument(4242, false);
    EXPECT_EQ(fetcher.GetFetchedDocuments().size(), 1u);
    fetcher.CloseDocuments(false);
    EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
}

// ---- The engine's operations ----

// A document the engine built: two pages without server ids, a box of
// entity 11 of type 50 with a preview, boxes of entity 22 of type 150 on
// both pages and one of entity 33 of type 101.
struct BuiltDocument {
    DLDocument document;
    DLPageItem plain, first, second, single;
};

class EngineTransferTest : public FetchTest {
protected:
    BuiltDocument Build(const char* name)
    {
        const UIDRef made = NewDocument({0, 0}, name);
        auto box = [&](int page, double y, int32_t ei, int32_t type, int32_t boxId) {
            DLPageItem item = AddBox(made, {page, 10, y, 60, 20, L"box", ei, boxId});
            item.SetEiType(type);
            return item;
        };
        // The elements of a braced list are evaluated from left to right, so the boxes are made in
        // the order of the members, with box ids 5 to 8. Entity 22 is on both pages so that a test
        // can see two boxes treated as one entity.
        BuiltDocument built{DLDocument(made), box(0, 10, 11, 50, 5), box(0, 40, 22, 150, 6), box(1, 40, 22, 150, 7),
                            box(1, 80, 33, 101, 8)};
        // Given to one box whose entity is dropped and one whose entity is registered, so the
        // import can be seen to clear the preview name in both cases.
        built.plain.SetPreviewName(L"plain.png");
        built.first.SetPreviewName(L"first.png");
        return built;
    }

    // Picks the wanted integer fields out of each record of a list, in the order asked for. Fields
    // {0, 1, 7} of the two page records give {0, 0, 1} and {0, 0, 2}; a missing list gives no
    // records.
    static std::vector<std::vector<int>> SentRecords(const tws__array* params, int slot,
                                                     const std::vector<int>& fields)
    {
        std::vector<std::vector<int>> records;
        const tws__array* list = params->GetArray(static_cast<uint64_t>(slot));
        for (int i = 0; list != nullptr && i < list->__sizeitem; ++i) {
            records.emplace_back();
            for (int field : fields)
                records.back().push_back(list->GetArray(static_cast<uint64_t>(i))->GetInt(static_cast<uint64_t>(field)));
        }
        return records;
    }
};

TEST_F(EngineTransferTest, ImportRegistersPagesAndEntitiesAndSavesUnderTheServersName)
{
    // One name without an extension and one with it, because the path of the saved file takes its
    // extension from the displayed name.
    for (const char* name : {"Made", "Front page.indd"}) {
        SCOPED_TRACE(name);
        BuiltDocument built = Build(name);
        Peer().ClearRequests();
        ArdoDocFromServer fetcher;
        // Both settings travel in the head of the request, not in its parameters, and are checked
        // there below.
        fetcher.SetTransactionId(4711);
        fetcher.SetNonOwnedTransaction(true);
        fetcher.ImportDocument(built.document, 12, 3);

        const auto requests = Peer().Requests();
        ASSERT_EQ(requests.size(), 1u);
        const tws__CRequest& request = *requests[0].command;
        EXPECT_EQ(request.mCommandType, 52);
        EXPECT_TRUE(request.mNonOwnedTransaction);
        EXPECT_EQ(request.mTransactionId, 4711);
        const tws__array* params = request.mParams;
        EXPECT_EQ(params->GetInt(0), 1);
        EXPECT_EQ(params->GetInt(1), 12);
        EXPECT_EQ(params->GetInt(2), 3);
        EXPECT_EQ(params->GetString(6), TwUTF8Conv::Wide(name));
        EXPECT_EQ(params->GetInt(8), 2);
        EXPECT_EQ(params->GetInt(9), 0);
        // Pages without server ids, by position; one new entity per id of
        // a type above 100.
        EXPECT_EQ(SentRecords(params, 3, {0, 1, 7}), (std::vector<std::vector<int>>{{0, 0, 1}, {0, 0, 2}}));
        // Entity 22 has two boxes but is sent once, and entity 11 is not sent because its type 50
        // is not above 100.
        EXPECT_EQ(SentRecords(params, 7, {0}), (std::vector<std::vector<int>>{{22}, {33}}));

        const int32_t id = built.document.GetDocumentId();
        EXPECT_EQ(Store().RegisteredName(id), TwUTF8Conv::Wide(name));
        EXPECT_EQ(fetcher.GetFetchedDocuments().count(id), 1u);
        const std::vector<int> pages = Store().RegisteredPages(id);
        // An ASSERT, because the next lines index the vector and would read past its end if a page
        // were missing.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(DLPage(built.document.GetPage(0)).GetId(), pages[0]);
        EXPECT_EQ(DLPage(built.document.GetPage(1)).GetId(), pages[1]);
        EXPECT_EQ(built.document.GetFirstPageId(), pages[0]);

        // Its entity is gone (the upkeep then counts it as the page's box).
        EXPECT_EQ(built.plain.GetEiIdRaw(), 0);
        EXPECT_NE(built.plain.GetEiType(), 50);
        EXPECT_EQ(built.plain.GetPreviewName(), L"");
        EXPECT_EQ(built.first.GetPreviewName(), L"");
        // The server's new id replaces the local 22 on both boxes, so the pair stays one entity
        // after the import. The type of the box changes from 150 to 101 along with it.
        const int32_t grouped = built.first.GetEiIdRaw();
        EXPECT_TRUE(Store().EntityExists(grouped));
        EXPECT_EQ(built.second.GetEiIdRaw(), grouped);
        EXPECT_EQ(built.first.GetEiType(), 101);
        EXPECT_TRUE(Store().EntityExists(built.single.GetEiIdRaw()));
        EXPECT_NE(built.single.GetEiIdRaw(), grouped);
        EXPECT_TRUE(built.document.IsEiEditable(grouped));

        // The server's name (without extension) with the displayed name's
        // extension, in the new id's page folder.
        std::wstring path;
        ASSERT_TRUE(built.document.GetFilePath(path));
        // The name is wrapped in a std::string because comparing a const char* with a literal
        // would compare addresses, not characters.
        const std::wstring expected = std::string(name) == "Made" ? L"Made" : L"Front page.indd";
        EXPECT_EQ(TwWidePath(path), TwWidePath(PagesFolder(id)) / TwWidePath(expected));
        EXPECT_TRUE(fs::is_regular_file(TwWidePath(path)));
        built.document.Close();
    }
}

TEST_F(EngineTransferTest, TheReplysRecordsAreAppliedAsFarAsTheyFitTheDocument)
{
    using namespace ardopeer;
    BuiltDocument built = Build("Reply.indd");
    // Field 4 before field 2 and only its plain name; page positions 0 and
    // 9 fit no page; no new entity is listed; an entity of another document
    // is left out.
    SDInfoDoc info;
    info.SetId(4242);
    info.SetName(L"Server name");
    info.SetOverrideName(L"../../Outside");
    info.SetDocumentType(1);
    for (const auto& [pageId, position, ei] :
         std::initializer_list<std::tuple<int, int, int>>{{771, 0, 0}, {772, 2, 55}, {773, 9, 0}}) {
        SDInfoPages page;
        page.SetPageId(pageId);
        page.SetPagePosition(position);
        page.SetEIId(ei);
        info.AddInfoPages(page);
    }
    SDArrayInfoEI entities;
    for (int documentId : {4242, 4243}) {
        SDInfoEI entity;
        // Gives entity 242 to document 4242 and entity 243 to document 4243. Only the first
        // belongs to the imported document, so only 242 is editable afterwards.
        entity.SetEIId(documentId - 4000);
        entity.SetDocumentId(documentId);
        entity.SetEditing(true);
        entities.AddInfoEI(entity);
    }
    // Hands the reply a copy of the record's array. The record itself stays usable, so that info
    // can get another id below and be sent a second time together with the same entities.
    const auto fields = [](SoapData& record) {
        return static_cast<tws__array*>(record.GetPreparedArray()->Clone(nullptr));
    };
    Peer().SetReply(52, CannedReply{Reply(52, {fields(info), fields(entities), List({}), List({})})});
    ArdoDocFromServer fetcher;
    fetcher.ImportDocument(built.document, 0, 0);

    EXPECT_EQ(built.document.GetDocumentId(), 4242);
    // 771 is kept as the document's first page id although its position 0 fits no page, so the
    // page at index 0 keeps id 0. Position 2 counts from 1 and reaches index 1, which gets 772 and
    // entity 55.
    EXPECT_EQ(built.document.GetFirstPageId(), 771);
    EXPECT_EQ(DLPage(built.document.GetPage(0)).GetId(), 0);
    EXPECT_EQ(DLPage(built.document.GetPage(1)).GetId(), 772);
    EXPECT_EQ(DLPage(built.document.GetPage(1)).GetEiIdRaw(), 55);
    EXPECT_EQ(built.first.GetEiIdRaw(), 22);  // unchanged: the reply made no entity for it
    EXPECT_EQ(built.first.GetPreviewName(), L"");
    EXPECT_TRUE(built.document.IsEiEditable(242));
    EXPECT_FALSE(built.document.IsEiEditable(243));
    std::wstring path;
    ASSERT_TRUE(built.document.GetFilePath(path));
    // The override name goes before the plain name, its folders are dropped, and the extension
    // comes from the displayed name "Reply.indd": "../../Outside" ends as "Outside.indd" in the
    // folder of document 4242.
    EXPECT_EQ(TwWidePath(path), TwWidePath(PagesFolder(4242)) / "Outside.indd");

    // A page folder that cannot be made: code 25, the ids already taken.
    BuiltDocument blocked = Build("Blocked.indd");
    info.SetId(4250);
    Peer().SetReply(52, CannedReply{Reply(52, {fields(info), fields(entities), List({}), List({})})});
    // The parent has to exist before a file can be written in it. That file then takes the very
    // path the import needs for its page folder, so creating the folder fails.
    fs::create_directories(TwWidePath(PagesFolder(4250)).parent_path());
    ardotest::WriteFile(TwUTF8Conv::Narrow(PagesFolder(4250)), "a file, not a folder");
    EXPECT_EQ(CodeOf([&] { fetcher.ImportDocument(blocked.document, 0, 0); }), 25);
    EXPECT_EQ(blocked.document.GetDocumentId(), 4250);

    // A refusal carries the server's code and text; the document keeps no id.
    BuiltDocument refused = Build("Refused.indd");
    Peer().SetReply(52, ardopeer::Refuse(52, 19, L"No such publication"));
    std::wstring text;
    EXPECT_EQ(CodeOf([&] { fetcher.ImportDocument(refused.document, 0, 0); }, &text), 19);
    EXPECT_EQ(text, L"No such publication");
    EXPECT_EQ(refused.document.GetDocumentId(), 0);
    for (DLDocument* document : {&built.document, &blocked.document, &refused.document})
        document->Close();
    Store().Install(Peer());
}

TEST_F(EngineTransferTest, UndoingAllFetchesSurvivesARefusalAndForgetsEveryDocument)
{
    ServeDocument(960, {401});
    ServeDocument(961, {411});
    Store().PutEntity(41, 401, L"Lead", true, false);
    Store().PutEntity(42, 411, L"Sport", false, true);
    // Put without flags, unlike the other two. The undo of document 961 names entity 42 alone, so
    // an entity that is not being edited is not sent.
    Store().PutEntity(43, 411, L"Weather");
    const int before = OpenDocumentCount();
    ArdoDocFromServer fetcher;
    fetcher.AddDocumentId(960);
    fetcher.AddDocumentId(961);
    fetcher.AddExtraId(9);
    fetcher.AddExtraId(3);
    fetcher.GetDocuments(false, false, false, false);
    ASSERT_EQ(OpenDocumentCount(), before + 2);

    // One undo refused: the document stays open and kept.
    ardopeer::FailureSwitch refusal;
    refusal.command = 253;
    refusal.error = 44;
    refusal.text = L"Locked elsewhere";
    Peer().SetFailure(refusal);
    std::wstring text;
    DLDocument first = fetcher.GetFetchedDocuments().at(960);
    EXPECT_EQ(CodeOf([&] { fetcher.UndoGetDocument(first); }, &text), 44);
    EXPECT_EQ(text, L"Locked elsewhere");
    EXPECT_EQ(fetcher.GetFetchedDocuments().size(), 2u);
    EXPECT_EQ(OpenDocumentCount(), before + 2);

    // All of them, the first refused again.
    Peer().ClearRequests();
    Peer().SetFailure(refusal);
    // Unlike UndoGetDocument, which throws and keeps the document, this goes on after a refusal
    // and then closes and forgets all documents, including the refused one.
    fetcher.UndoAllDocuments();
    EXPECT_TRUE(fetcher.GetFetchedDocuments().empty());
    EXPECT_EQ(OpenDocumentCount(), before);
    const auto requests = Peer().Requests();
    ASSERT_EQ(requests.size(), 2u);
    const tws__array* refused = requests[0].command->mParams;
    EXPECT_EQ(SentInts(refused, 0), std::vector<int>{41});
    // The flags in slots 1 and 2 mirror how the entities were put: entity 41, layout only, gives
    // false and true, while entity 42, content only, gives true and false.
    EXPECT_FALSE(refused->GetBool(1));
    EXPECT_TRUE(refused->GetBool(2));
    EXPECT_EQ(refused->GetInt(3), 2);
    // The extra ids were added as 9 and 3 and go out in ascending order.
    EXPECT_EQ(SentInts(refused, 4), (std::vector<int>{3, 9}));
    const tws__array* undone = requests[1].command->mParams;
    EXPECT_EQ(SentInts(undone, 0), std::vector<int>{42});
    EXPECT_TRUE(undone->GetBool(1));
    EXPECT_FALSE(undone->GetBool(2));
    // The server still counts entity 41 as being edited, since its undo was refused, although the
    // document is closed here. Entity 42 is released.
    EXPECT_TRUE(Store().EntityEditing(41));
    EXPECT_FALSE(Store().EntityEditing(42));
}

}  // namespace

namespace {

// ---- Merging a newer version ----

class MergeTest : public FetchTest {
protected:
    static constexpr int32_t kDocument = 970;

    // The box of the key in the document (an unbound item when none; the
    // first when several).
    static DLPageItem BoxOf(const DLDocument& document, int32_t ei, int32_t boxId)
    {
        std::vector<DLPageItem> items;
        document.GetPageItems(items, true, false, false, false);
        for (const DLPageItem& item : items)
            if (item.GetEiIdRaw() == ei && item.GetBoxId() == boxId)
                return item;
        return DLPageItem();
    }

    static int CountBoxes(const DLDocument& document, const std::function<bool(const DLPageItem&)>& test)
    {
        std::vector<DLPageItem> items;
        document.GetPageItems(items, true, false, false, false);
        return static_cast<int>(std::count_if(items.begin(), items.end(), test));
    }

    // Saves the target, closes it and opens the file again.
    DLDocument Reopen(DLDocument& target)
    {
        // The checks after a merge read the document back from disk, so they cover what was really
        // saved and not just the state in memory. The handle passed in is closed here; callers go
        // on with the returned one.
        const std::string path = fFolder / "target.indd";
        EXPECT_TRUE(target.SaveAs(TwUTF8Conv::Wide(path)));
        target.Close();
        DLDocument reopened;
        EXPECT_TRUE(reopened.Open(TwUTF8Conv::Wide(path), true));
        return reopened;
    }
};

// The four cases of the editable set, one EI each, and where each box's
// place and text come from after the merge.
struct EditCase {
    int32_t ei;
    bool layoutFlag, contentFlag;
    bool inSet;
    bool serverPlace, serverText;
};
// The layout flag decides the place and the content flag the text, independently of each other:
// where a flag is set, the local side wins, otherwise the server's. The test also uses ei - 10 as
// a column number, so further ids should follow on from 13.
const EditCase kEditCases[] = {
    {10, false, false, false, true, true},  // not editable: the server's box
    {11, true, false, true, false, true},   // layout only: local place, server text
    {12, false, true, true, true, false},   // content only: server place, local text
    {13, true, true, true, false, false},   // both: untouched
};

TEST_F(MergeTest, ANewerVersionIsMergedByTheEditableSet)
{
    // The server's version: every case's box, a template box, a loose box
    // and a three-frame thread, on the second page.
    const UIDRef server = NewDocument({401, 402});
    // Server boxes are 50 wide at y 200 and the local ones below 30 wide at y 100, so place and
    // size show which side a merged box came from. The columns are 60 apart, which keeps
    // neighbours from overlapping.
    for (const EditCase& c : kEditCases)
        AddBox(server, {1, 10.0 + 60 * (c.ei - 10), 200, 50, 40, L"server " + std::to_wstring(c.ei), c.ei, 1});
    AddBox(server, {1, 30, 20, 80, 30, L"server masthead", 0, 5, true});
    AddBox(server, {1, 300, 20, 60, 30, L"server loose", 0, 0});
    AddBox(server, {1, 300, 120, 60, 30, L"server unnumbered", 15, 0});
    std::vector<DLPageItem> thread;
    // Only the first frame gets text; the others start empty and join its story when they are
    // threaded. Linking the frames has to happen before the file is saved, or the served version
    // would hold three separate boxes.
    const std::wstring flowing(60, L'x');
    for (int i = 0; i < 3; ++i)
        thread.push_back(AddBox(server, {1, 10.0 + 60 * i, 400, 40, 16, i == 0 ? flowing : L"", 14, 6 + i}));
    IDataBase* serverDb = server.GetDataBase();
    ASSERT_TRUE(HostLayout::ThreadFrames(serverDb, thread[0].GetUIDRef().GetUID(), thread[1].GetUIDRef().GetUID()));
    ASSERT_TRUE(HostLayout::ThreadFrames(serverDb, thread[1].GetUIDRef().GetUID(), thread[2].GetUIDRef().GetUID()));
    const std::string serverFile = SaveAndClose(server, "server.indd");
    // Put twice so that the store holds version 2, newer than the version 1 set on the open
    // document below.
    Store().PutDocument(kDocument, 1, L"Courier-970.indd", serverFile);
    Store().PutDocument(kDocument, 1, L"Courier-970.indd", serverFile);
    Store().PutPage(401, 10, 1, kDocument);
    Store().PutPage(402, 10, 2, kDocument);

    // The open version 1.
    DLDocument target(doc.document);
    // The merge is given nothing but the document id, so the open document needs the id and type
    // to be found, and the older version for the server's to count as newer.
    target.SetDocumentId(kDocument);
    target.SetDocumentType(kTwDocTypePage);
    target.SetVersion(1);
    // The same page ids as in the server's version, so boxes from the server can be matched to the
    // local page: the merged boxes are expected on page 402.
    SetPages(doc.document, {401, 402});
    for (const EditCase& c : kEditCases) {
        AddBox(doc.document, {1, 20.0 + 60 * (c.ei - 10), 100, 30, 20, L"local " + std::to_wstring(c.ei), c.ei, 1});
        // SetEiInfo takes the content flag before the layout flag, the reverse of their order in
        // EditCase. Swapping them would exchange cases 11 and 12.
        target.SetEiInfo(c.ei, 0, 402, c.contentFlag, c.layoutFlag);
    }
    AddBox(doc.document, {1, 10, 300, 80, 30, L"local masthead", 0, 5, true});
    AddBox(doc.document, {1, 300, 300, 60, 30, L"local loose", 0, 0});
    // Has the key of the first frame of the server's thread. Entity 14 has no editing flags here,
    // so the server's frames take this box's place and its text must be gone afterwards.
    AddBox(doc.document, {1, 10, 500, 60, 30, L"local thread", 14, 6});
    target.SaveData();

    ASSERT_TRUE(ArdoMergeDoc().MergeIntoDocument(kDocument));
    EXPECT_EQ(target.GetVersion(), 2);
    EXPECT_EQ(OpenDocumentCount(), 1);  // the downloaded version is closed again

    DLDocument merged = Reopen(target);
    EXPECT_EQ(merged.GetVersion(), 2);
    for (const EditCase& c : kEditCases) {
        const DLPageItem box = BoxOf(merged, c.ei, 1);
        // BoxOf returns an unbound item when it finds nothing; this stops the test before such an
        // item is asked for its bounds and text.
        ASSERT_TRUE(box.GetUIDRef().GetDataBase() != nullptr) << c.ei;
        // Exactly one box per entity: the merge must neither lose a box nor leave the local and
        // the server's side by side.
        EXPECT_EQ(CountBoxes(merged, [&](const DLPageItem& item) { return item.GetEiIdRaw() == c.ei; }), 1) << c.ei;
        double x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(box.GetBoundsOnPage(x, y, w, h));
        EXPECT_NEAR(y, c.serverPlace ? 200 : 100, 1e-6) << c.ei;
        EXPECT_NEAR(w, c.serverPlace ? 50 : 30, 1e-6) << c.ei;
        EXPECT_EQ(StoryText(box), (c.serverText ? L"server " : L"local ") + std::to_wstring(c.ei)) << c.ei;
        DLPage page;
        ASSERT_TRUE(box.GetPage(page));
        EXPECT_EQ(page.GetId(), 402) << c.ei;
    }
    // The template box is the server's; the local loose box stays and the
    // server's is not copied.
    EXPECT_EQ(StoryText(BoxOf(merged, 0, 5)), L"server masthead");
    EXPECT_EQ(CountBoxes(merged, [](const DLPageItem& item) { return item.IsTemplate(); }), 1);
    const std::string listing = HostDescribeStructure(merged.GetUIDRef().GetDataBase());
    EXPECT_NE(listing.find("local loose"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("server loose"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("local thread"), std::string::npos) << listing;
    // A server box without box id is copied and numbered; it is no match
    // for the local box without one.
    EXPECT_EQ(CountBoxes(merged, [](const DLPageItem& item) { return item.GetEiIdRaw() == 15 && item.GetBoxId() != 0; }),
              1);

    // The thread is threaded again in the same order and shows the text.
    const DLPageItem first = BoxOf(merged, 14, 6);
    std::vector<DLPageItem> frames;
    first.GetLinkedItems(frames);
    std::vector<int32_t> order;
    for (const DLPageItem& frame : frames)
        order.push_back(frame.GetBoxId());
    // The linked items come in thread order, so the box ids show both that all three frames are
    // linked and that none has changed places.
    EXPECT_EQ(order, (std::vector<int32_t>{6, 7, 8})) << listing;
    EXPECT_EQ(StoryText(first), flowing);
    merged.Close();
}

TEST_F(MergeTest, ADocumentIsMergedByItsTypeFromAPlainFileInTemp)
{
    ServeDocument(971, {411});
    // The folders in this name would lead out of Temp. The merge keeps only "Courier-971.indd",
    // and the checks below make sure that no "escape" folder appears next to Temp.
    Store().PutDocument(971, 1, L"../escape/Courier-971.indd", fFolder / "doc-971.indd");
    DLDocument target(doc.document);
    target.SetEiInfo(31, 0, 411, true, false);
    target.SetEiInfo(32, 0, 411, false, true);
    const fs::path temp = TwWidePath(TwGetLocalFolder(kUser)) / "Temp";
    const int before = OpenDocumentCount();
    struct Case {
        int32_t type;
        bool result;
    };
    // A styles document is not merged; a content document is downloaded and
    // read as a content package, which this page document is not.
    for (const Case& c : {Case{kTwDocTypeStyles, false}, Case{kTwDocTypeContent, false}}) {
        SDInfoDoc record;
        record.SetId(971);
        record.SetName(L"../escape/Courier-971.indd");
        record.SetDocumentType(c.type);
        // Both cases report false instead of throwing, and the count below shows that the attempt
        // leaves no document open.
        EXPECT_EQ(ArdoMergeDoc().MergeDocument(record, target), c.result) << c.type;
        EXPECT_TRUE(fs::is_regular_file(temp / "Courier-971.indd")) << c.type;
        EXPECT_FALSE(fs::exists(temp.parent_path() / "escape")) << c.type;
        EXPECT_EQ(OpenDocumentCount(), before) << c.type;
    }
}

TEST_F(MergeTest, NothingIsMergedIntoADocumentThatIsNotOpen)
{
    // Clears what earlier tests sent, so the empty list below proves that the merge gives up
    // before it asks the server anything.
    Peer().ClearRequests();
    EXPECT_FALSE(ArdoMergeDoc().MergeIntoDocument(4343));
    EXPECT_TRUE(Peer().Requests().empty());
}

}  // namespace
