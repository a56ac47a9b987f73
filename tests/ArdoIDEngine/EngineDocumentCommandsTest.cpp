// The engine commands that paste boxes, merge the related editor document,
// make it and re-place elements, run on the main thread as the engine idle
// task runs them, over the stand-in host with ArdoModel's implementations
// and against the stand-in editorial server's store and contents.

#include "ArdoCompression.h"
#include "ArdoEngineCommands.h"
#include "ArdoLoginData.h"
#include "ArdoModelRecords.h"
#include "ArdoModelUtilsAccess.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "EditorialContents.h"
#include "FakeTagUtils.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoContentManager.h"
#include "IArdoModelUtils.h"
#include "IDocument.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServerEnvironment.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwDocEiInfo.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

namespace fs = boost::filesystem;

namespace {

constexpr int kEntity = 6;
constexpr int kUserId = 12;
// Command type numbers as they appear in recorded requests. Sent() compares them with
// mCommandType, and SetReply and SetFailure use them to choose which request to answer or refuse.
constexpr int kDownloadDoc = 49;
constexpr int kGetDocuments = 172;
constexpr int kPutDocument = 180;
constexpr int kUndoGetDocuments = 253;
constexpr int kCreateRelatedEditor = 283;
constexpr int kUploadEditor = 284;
constexpr int kRegisterDocBoxes = 294;
const wchar_t* const kUser = L"engine";

// Stays null until the environment registered below has set it up, so only fixtures and test
// bodies may use it, not the initializers of other globals.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {106, 5}; }

// The variable exists only so that its initializer registers the environment before the tests
// start, hence maybe_unused. GoogleTest takes ownership of the object, so it must not be deleted
// here.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(
    new ardopeer::StoreServerEnvironment(gServer, "tests/commonOx/fixtures/engine", "engine-commands", &Session));

// Code 0 with an empty text means that Execute returned without a boost exception; otherwise both
// values come from the exception.
struct Outcome {
    int code = 0;
    std::wstring text;
};

// The requests of the code the server received.
std::vector<ardopeer::RecordedRequest> Sent(int code)
{
    // A recorded request can lack a command, so that is tested before the type is read. The result
    // keeps the order in which the peer lists its requests, which lets tests index it after
    // checking its size.
    std::vector<ardopeer::RecordedRequest> found;
    for (const ardopeer::RecordedRequest& request : gServer->Peer().Requests())
        if (request.command && request.command->mCommandType == code)
            found.push_back(request);
    return found;
}

// A box in a document being built.
struct Box {
    // The uid means something only together with the database passed to Mark. isTemplate comes
    // last with a default, so ordinary boxes are written as {frame, 610, 1}.
    UID uid;
    int32_t eiId;
    int32_t boxId;
    bool isTemplate = false;
};

class EngineDocumentCommandsTest : public testing::Test {
protected:
    EngineDocumentCommandsTest()
    {
        // The login is a process-wide singleton, so every value is set again for each test instead
        // of relying on what the previous one left. fHost is already constructed here, because
        // members are initialized before the constructor body runs.
        RegisterFakeTagUtils(fHost.Session());
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(4);
        login.SetUserId(kUserId);
        login.SetServerPref16(0);
        login.SetServerPref66(0);
        fContents.Install(gServer->Peer());
        // Emptied first, so that a test listing this folder afterwards finds only what its own
        // command left behind.
        TwRemoveFolderContents(TempFolder());
    }
    ~EngineDocumentCommandsTest() override
    {
        // A refusal or prepared reply that stayed on the shared peer would also answer the next
        // test, so all three are cleared even when a test ended early on a failed assertion.
        gServer->Peer().ClearFailure();
        gServer->Peer().ClearReplies();
        gServer->Peer().ClearRequests();
        // fContents is destroyed right after this body while the peer lives on, so the store's own
        // handlers are installed again first.
        gServer->Store().Install(gServer->Peer());
        DLDocument::CloseAllServerDocuments();
        // The session still exists at this point because fHost is destroyed after the destructor
        // body. The tests reuse element ids such as 610 with different documents, so contents held
        // by the workspace are released between them.
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        InterfacePtr<IArdoContentManager> contents(workspace, IID_IARDOCONTENTMANAGER);
        if (contents)
            contents->ReleaseAll();
    }

    static std::wstring TempFolder() { return DLRepositorioLocal(TwGetLocalFolder(kUser)).GetTempPath(); }

    // A page document with the pages (server ids, in order), filled and
    // stored on the server under "Courier-<id>.indd".
    void Serve(int documentId, const std::vector<int>& pageIds,
               const std::function<void(IDataBase*, OxDocument&, DLDocument&)>& fill)
    {
        // The document is built in the host, saved to a file, closed, and only then handed to the
        // store. A new document already has one page, so the loop adds one fewer than the ids
        // given: {600, 601} needs a single NewPage call. Page orders count from 1, both in the
        // page data and in the store.
        const UIDRef made = fHost.Files()->NewDocument(PMString("Made"));
        DLDocument editorial(made);
        editorial.SetDocumentType(kTwDocTypePage);
        IDataBase* db = made.GetDataBase();
        OxDocument ox(made);
        for (size_t i = 1; i < pageIds.size(); ++i)
            HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
        for (size_t i = 0; i < pageIds.size(); ++i) {
            TwOxPageData data(ox.GetPage(static_cast<int>(i)).GetUIDRef());
            data.SetPageId(pageIds[i]);
            data.SetOrder(static_cast<int32_t>(i) + 1);
        }
        // Runs once all pages exist and have their ids, so the callback may use any page index. It
        // must leave no transaction open, since saving follows at once.
        fill(db, ox, editorial);
        editorial.SaveData();
        const std::string path = fFolder / ("made-" + std::to_string(documentId) + ".indd");
        ASSERT_TRUE(editorial.SaveAs(TwUTF8Conv::Wide(path)));
        editorial.Close();
        gServer->Store().PutDocument(documentId, 1, L"Courier-" + std::to_wstring(documentId) + L".indd", path);
        for (size_t i = 0; i < pageIds.size(); ++i)
            gServer->Store().PutPage(pageIds[i], 10, static_cast<int>(i) + 1, documentId);
    }

    // A frame at the rectangle of the page: a text frame with the text,
    // or a graphic frame without one.
    static UID Frame(IDataBase* db, const OxPage& page, const PMRect& where, const wchar_t* text = nullptr)
    {
        // The rectangle is relative to the page's top left corner, so the page origin is added to
        // all four sides. For example, (10, 10, 130, 50) gives a frame 120 wide and 40 high,
        // placed 10 from the left and top edges. The transaction is opened here, so callers need
        // none of their own.
        double left = 0, top = 0, width = 0, height = 0;
        page.GetBounds(left, top, width, height);
        const PMRect bounds(left + where.Left(), top + where.Top(), left + where.Right(), top + where.Bottom());
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID);
        // Only a null pointer selects a graphic frame; an empty string would still make a text
        // frame.
        const UID frame = text != nullptr ? HostLayout::NewTextFrame(db, layer, bounds, 1, text)
                                          : HostLayout::NewGraphicFrame(db, layer, bounds);
        db->EndTransaction();
        return frame;
    }

    static void Mark(IDataBase* db, const Box& box, int32_t eiType)
    {
        DLPageItem item(UIDRef(db, box.uid));
        item.SetEiId(box.eiId);
        item.SetEiType(eiType);
        item.SetBoxId(box.boxId);
        item.SetTemplate(box.isTemplate);
    }

    static void AddEi(DLDocument& document, int32_t eiId, int32_t type)
    {
        // Adds the element to the document's data only, linked to its own id. The frame that shows
        // it is labelled separately with Mark.
        TwDocEiInfo entry(eiId);
        entry.SetType(type);
        entry.SetLinkedId(eiId);
        document.GetDocData()->PutEi(entry);
    }

    // A text frame of element 610 (type 3) whose runs are its title and
    // body nodes (2 and 4).
    static void TitleAndBody(IDataBase* db, const OxPage& page, DLDocument& document, const PMRect& where)
    {
        AddEi(document, 610, 3);
        const UID frame = Frame(db, page, where, L"Old titleOld body");
        Mark(db, {frame, 610, 1}, 3);
        // The tags go on the story, not the frame, and are given as start and length: "Old title"
        // is characters 0 to 8 and "Old body" the 8 characters from 9. Node ids 2 and 4 are the
        // same as those of TITLE and BODY in the editor document's XML, which is how new text can
        // be matched to the old runs.
        const UIDRef story = TwGetStoryRef(UIDRef(db, frame));
        FakeApplyTag(story, 0, 9, L"T", 2, kEntity, 610);
        FakeApplyTag(story, 9, 8, L"T", 4, kEntity, 610);
    }

    // A page document whose one page holds a small text frame of element
    // 610 (title and body tagged), and its editor document, whose body is
    // too long for that frame, stored as "Courier-<id>.ardoe".
    void ServeWithEditorDocument(int documentId, int pageId)
    {
        Serve(documentId, {pageId}, [](IDataBase* db, OxDocument& ox, DLDocument& document) {
            TitleAndBody(db, ox.GetPage(0), document, PMRect(10, 10, 130, 50));
        });
        // Eighty times "word " makes 400 characters, for a frame only 120 by 40. The overflow
        // tests rely on this, so a larger frame or a shorter body would take away what they check.
        std::wstring body;
        for (int i = 0; i < 80; ++i)
            body += L"word ";
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><EI nodeid=\"1\" lastid=\"4\"><TITLE "
                                "nodeid=\"2\">New title</TITLE><BODY nodeid=\"4\">" +
                                TwUTF8Conv::Narrow(body) + "</BODY></EI>";
        const std::string package = fFolder / ("editor-" + std::to_string(documentId) + ".ardoe");
        const std::string documentXml = "<ArdoEiDoc docid=\"" + std::to_string(documentId) +
                                        "\"><LAYOUT/><EIFILES><EIFILE idei=\"610\" type=\"0\" "
                                        "contentid=\"0\"/></EIFILES></ArdoEiDoc>";
        // The package lists element 610 in document.xml and holds its content as EI-610.xml, so
        // the two ids must change together. The archive is closed before the store receives the
        // file.
        ArdoCompression archive(TwUTF8Conv::Wide(package));
        ASSERT_TRUE(archive.OpenForWriting());
        ASSERT_TRUE(archive.AddEntry(L"document.xml", documentXml.data(), documentXml.size()));
        ASSERT_TRUE(archive.AddEntry(L"EI-610.xml", xml.data(), xml.size()));
        ASSERT_TRUE(archive.Close());
        // The editor document gets its own id, 1000 above the page document's (88 gives 1088).
        // Requests refer to it by the name from EditorName, not by this id.
        gServer->Store().PutDocument(documentId + 1000, kTwDocTypeContent, EditorName(documentId), package);
    }
    static std::wstring EditorName(int documentId) { return L"Courier-" + std::to_wstring(documentId) + L".ardoe"; }

    // Execute, then what the engine idle task does after it (client mode).
    static Outcome Run(SoapCommandEng& command)
    {
        // Closing and releasing follow the catch, so they happen after a failed command too, and
        // tests can check that no document stayed open. Exceptions other than boost ones are not
        // caught here and reach GoogleTest. The command belongs to the caller, so its response can
        // still be read after this returns.
        Outcome outcome;
        try {
            command.Execute();
        } catch (const boost::exception& error) {
            outcome.code = TwExceptionCode(error);
            const std::string* text = TwExceptionMessage(error);
            outcome.text = text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring();
        }
        command.CloseDocuments();
        command.ReleaseDocuments();
        return outcome;
    }

    // The items of the stored newest version of the document, on its first
    // page, outermost first.
    std::vector<DLPageItem> StoredItems(int documentId, DLDocument& opened)
    {
        // Opens a copy so that the store's own file is left alone. The caller supplies the
        // document because the returned items refer to it: it has to stay open while they are read
        // and be closed afterwards. The list is empty if the document has no pages.
        const std::string copy = fFolder / ("stored-" + std::to_string(documentId) + ".indd");
        std::filesystem::copy_file(gServer->Store().DocumentFile(documentId), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(opened.Open(TwUTF8Conv::Wide(copy), false));
        std::vector<DLPage> pages;
        opened.GetPages(pages);
        std::vector<DLPageItem> items;
        if (!pages.empty())
            pages[0].GetPageItems(items, false);
        return items;
    }

    // Declared first, so the host is there before the other members and is destroyed after them.
    OxTestDocument fHost;
    ardotest::TempDir fFolder{"engine-commands-docs"};
    ardopeer::EditorialContents fContents{ardocontent::FixtureFolder()};
};

// ---- Paste boxes ----

// Source document 50 (page 500): two frames of element 700, a group of
// element 701 holding two frames of it, and a template frame. Target document 60 with
// pages 600 and 601.
class PasteBoxesTest : public EngineDocumentCommandsTest {
protected:
    void SetUp() override
    {
        Serve(50, {500}, [](IDataBase* db, OxDocument& ox, DLDocument&) {
            const OxPage page = ox.GetPage(0);
            Mark(db, {Frame(db, page, PMRect(10, 10, 100, 40), L"first"), 700, 1}, 101);
            Mark(db, {Frame(db, page, PMRect(10, 60, 100, 90), L"second"), 700, 2}, 101);
            const UID a = Frame(db, page, PMRect(10, 110, 60, 160));
            const UID b = Frame(db, page, PMRect(70, 110, 120, 160));
            Mark(db, {a, 701, 3}, 101);
            Mark(db, {b, 701, 4}, 101);
            // Grouping changes the database directly, so it needs its own transaction, unlike the
            // Frame calls, which open theirs. The members were labelled before, and the group then
            // gets a label of its own, so element 701 sits on three items.
            db->BeginTransaction();
            const UID group = HostLayout::NewGroup(db, {a, b});
            db->EndTransaction();
            Mark(db, {group, 701, 6}, 101);
            Mark(db, {Frame(db, page, PMRect(10, 200, 100, 230), L"template"), 702, 5, true}, 101);
        });
        Serve(60, {600, 601}, [](IDataBase*, OxDocument&, DLDocument&) {});
        // Drops whatever was recorded during setup, so the tests count only the requests of their
        // command.
        gServer->Peer().ClearRequests();
    }

    static void Fill(SCApplyPasteDocBoxes& request)
    {
        // Source document, target document, target pages, then one entry for each source page. The
        // invalid data test breaks that last rule by appending a second entry.
        request.SetIntParam(0, 50);
        request.SetIntParam(1, 60);
        request.AppendIntParam(2, 600);
        request.AppendIntParam(3, 0);  // one source page
    }
};

TEST_F(PasteBoxesTest, EachElementIsRegisteredOnceAndItsCopiesTakeTheNewElement)
{
    // Each entry pairs an old element with the one made for it: 700 becomes 800 and 701 becomes
    // 801.
    const auto created = [](int old, int made, int type) {
        return ardopeer::List({ardopeer::Int(old), ardopeer::Int(0), ardopeer::Int(made), ardopeer::Empty(),
                               ardopeer::Int(type), ardopeer::Empty()});
    };
    // The server's entity record of the new element 800 (type 101).
    using ardopeer::Empty;
    // Fields are found by position, so the empty ones must stay: the type 101 is at index 11 and
    // the id is repeated at index 20. Only 800 gets such a record, which is why the type is
    // checked for 800 alone.
    tws__array* info = ardopeer::List({ardopeer::Int(800), Empty(), ardopeer::Bool(true), Empty(),
                                       ardopeer::Int(600), ardopeer::Int(60), Empty(), Empty(), Empty(), Empty(),
                                       Empty(), ardopeer::Int(101), Empty(), Empty(), Empty(), Empty(), Empty(),
                                       Empty(), Empty(), Empty(), ardopeer::Int(800), Empty()});
    gServer->Peer().SetReply(kRegisterDocBoxes,
                             {ardopeer::Reply(kRegisterDocBoxes, {ardopeer::List({created(700, 800, 101),
                                                                                 created(701, 801, 102)}),
                                                                 ardopeer::List({ardopeer::List({info})})})});
    SCApplyPasteDocBoxes request;
    Fill(request);
    SCApplyPasteDocBoxesEng command(request.GetRequest());
    const int targetVersion = gServer->Store().DocumentVersion(60);
    const int sourceVersion = gServer->Store().DocumentVersion(50);

    const Outcome outcome = Run(command);

    EXPECT_EQ(outcome.code, 0) << TwUTF8Conv::Narrow(outcome.text);
    const auto registrations = Sent(kRegisterDocBoxes);
    ASSERT_EQ(registrations.size(), 1u);
    const tws__array* params = ardopeer::Params(registrations[0]);
    std::vector<std::pair<int, int>> named;  // element, page
    for (int i = 0; params->GetArray(0) != nullptr && i < params->GetArray(0)->__sizeitem; ++i) {
        const SoapData record(const_cast<tws__array*>(params->GetArray(0)->GetArray(static_cast<uint64_t>(i))));
        named.emplace_back(record.GetIntField(0), record.GetIntField(5));
    }
    // Element 700 is on two frames and 701 on a group and its two members, yet each is named once.
    // The template's 702 must not appear at all.
    EXPECT_EQ(named, (std::vector<std::pair<int, int>>{{700, 600}, {701, 600}}));
    EXPECT_EQ(params->GetInt(1), 4);
    EXPECT_EQ(params->GetInt(2), 60);

    // The target went back with the copies on its first page: both frames
    // of 700 as 800, the group once with its members as 801, no template.
    EXPECT_EQ(gServer->Store().DocumentVersion(60), targetVersion + 1);
    DLDocument stored;
    const std::vector<DLPageItem> items = StoredItems(60, stored);
    std::multiset<int> topEis;
    std::multiset<int> memberEis;
    std::vector<int> groupEis;
    std::set<int> boxIds;
    for (const DLPageItem& item : items) {
        if (item.IsGroup()) {
            groupEis.push_back(item.GetEiIdRaw());
            boxIds.insert(item.GetBoxId());
            std::vector<OxPageItem> members;
            // The collected items can include the group itself, which is skipped so that its
            // element and box id are not counted among the members.
            item.CollectItems(members, true);
            for (const OxPageItem& member : members) {
                if (member == item)
                    continue;
                memberEis.insert(DLPageItem(member).GetEiIdRaw());
                boxIds.insert(DLPageItem(member).GetBoxId());
            }
            continue;
        }
        topEis.insert(item.GetEiIdRaw());
        boxIds.insert(item.GetBoxId());
    }
    EXPECT_EQ(topEis, (std::multiset<int>{800, 800}));
    EXPECT_EQ(groupEis, (std::vector<int>{801}));
    EXPECT_EQ(memberEis, (std::multiset<int>{801, 801}));
    // Two frames, the group and its two members make five. The ids are kept in a set, so two boxes
    // sharing an id would give a smaller number.
    EXPECT_EQ(boxIds.size(), 5u);  // new, distinct box ids
    EXPECT_EQ(boxIds.count(0), 0u);
    EXPECT_EQ(stored.GetEiType(800), 101);
    stored.CloseSilently();
    // The source was only read.
    EXPECT_EQ(gServer->Store().DocumentVersion(50), sourceVersion);
    EXPECT_FALSE(DLDocument(50, kTwDocTypePage).IsValid());
}

TEST_F(PasteBoxesTest, ARefusedRegistrationFailsWithTheServersTextAndRestoresTheCopyingFlag)
{
    gServer->Peer().SetFailure({kRegisterDocBoxes, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 5,
                                L"No elements today"});
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    ASSERT_TRUE(utils);
    // Set to true beforehand because a command that merely reset the flag to false would otherwise
    // look the same as one that restores the earlier value.
    utils->SetItemCheckSuspended(true);  // an outer copy's
    SCApplyPasteDocBoxes request;
    Fill(request);
    SCApplyPasteDocBoxesEng command(request.GetRequest());
    const int version = gServer->Store().DocumentVersion(60);

    const Outcome outcome = Run(command);

    EXPECT_EQ(outcome.code, 36);
    EXPECT_EQ(outcome.text, L"No elements today");
    EXPECT_TRUE(utils->GetItemCheckSuspended());
    EXPECT_EQ(gServer->Store().DocumentVersion(60), version);  // not put back
    // The fixture does not reset this flag, so the test does it. The checks above are EXPECTs, so
    // a failed one still lets this line run.
    utils->SetItemCheckSuspended(false);
}

TEST_F(PasteBoxesTest, ASourcePageCountOtherThanTheRequestsIsInvalidData)
{
    SCApplyPasteDocBoxes request;
    Fill(request);
    // Parameter 3 now has two entries while document 50 has one page. The command must notice this
    // before it registers anything, as the last check shows.
    request.AppendIntParam(3, 0);  // two pages said, one there
    SCApplyPasteDocBoxesEng command(request.GetRequest());
    const Outcome outcome = Run(command);
    EXPECT_EQ(outcome.code, 36);
    EXPECT_EQ(outcome.text, L"Invalid data");
    EXPECT_TRUE(Sent(kRegisterDocBoxes).empty());
}

// ---- The related editor document ----

TEST_F(EngineDocumentCommandsTest, ADocumentPdfRequestMergesTheEditorDocumentClosesAndCleansUp)
{
    ServeWithEditorDocument(88, 345);
    gServer->Peer().ClearRequests();
    SCMakeDocumentPDF request;
    request.SetIntParam(0, 88);
    request.SetBoolParam(2, false);
    // The merged body is too long here as well, but this request leaves parameter 3 false and
    // names no element in parameter 5, so both entries of the response are expected to be empty.
    request.SetBoolParam(3, false);
    request.SetIntParam(4, kUserId);
    request.SetStringParam(6, EditorName(88));
    SCMakeDocumentPdfEng command(request.GetRequest());

    const Outcome outcome = Run(command);

    EXPECT_EQ(outcome.code, 0) << TwUTF8Conv::Narrow(outcome.text);
    const auto downloads = Sent(kDownloadDoc);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(ardopeer::Params(downloads[0])->GetString(0), EditorName(88));
    EXPECT_EQ(ardopeer::Params(downloads[0])->GetInt(1), kTwDocTypeContent);
    EXPECT_EQ(ardopeer::Params(downloads[0])->GetInt(2), kUserId);
    const tws__array* data = command.GetResponse()->mData;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->__sizeitem, 2);
    for (int i = 0; i < data->__sizeitem; ++i)
        EXPECT_TRUE(data->item[i] == nullptr || data->GetArray(static_cast<uint64_t>(i)) == nullptr) << i;
    // Closed, not put back, nothing left in the temporary folder (neither
    // the download nor the work folder).
    EXPECT_FALSE(DLDocument(88, kTwDocTypePage).IsValid());
    EXPECT_TRUE(Sent(kPutDocument).empty());
    EXPECT_EQ(gServer->Store().DocumentVersion(88), 1);
    std::vector<std::string> left;
    // Iterating over a missing folder would throw, and a folder that was never created counts as
    // clean. In the check below, front() is evaluated only when the check fails, so never on an
    // empty list.
    if (fs::exists(TwWidePath(TempFolder())))
        for (const auto& entry : fs::directory_iterator(TwWidePath(TempFolder())))
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(EngineDocumentCommandsTest, ADocumentPdfRequestReportsTheMergedTextsOverflowUnderTheEditorsElement)
{
    ServeWithEditorDocument(89, 346);
    SCMakeDocumentPDF request;
    request.SetIntParam(0, 89);
    SDAdjustEi pair;
    // The text is placed as element 610 but belongs to 9610 for the editor, so overflow records
    // must carry 9610.
    pair.SetEditorEiId(9610);
    pair.SetPlacedEiId(610);
    request.AddRecordParam(1, pair);
    request.SetBoolParam(3, true);
    request.SetIntParam(4, kUserId);
    request.AppendIntParam(5, 610);  // reported once, under the pair's element
    request.SetStringParam(6, EditorName(89));
    SCMakeDocumentPdfEng command(request.GetRequest());

    const Outcome outcome = Run(command);

    EXPECT_EQ(outcome.code, 0) << TwUTF8Conv::Narrow(outcome.text);
    const tws__array* data = command.GetResponse()->mData;
    ASSERT_NE(data, nullptr);
    const tws__array* overflows = data->GetArray(1);
    ASSERT_NE(overflows, nullptr);
    // Without this minimum an empty list would pass, as the loop would check nothing.
    ASSERT_GE(overflows->__sizeitem, 1);
    for (int i = 0; i < overflows->__sizeitem; ++i) {
        const SDBoxOverflowInfo record(const_cast<tws__array*>(overflows->GetArray(static_cast<uint64_t>(i))));
        EXPECT_EQ(record.GetEiId(), 9610);
        EXPECT_GT(record.GetOverflowCount(), 0);
    }
}

TEST_F(EngineDocumentCommandsTest, AMergeBackFailsOnAnOverflowBeyondTheToleranceOrReportsIt)
{
    struct Case {
        int documentId;
        bool failOnOverflow;
        int code;
        int version;  // of the document on the server afterwards
    };
    // Both documents overflow in the same way and differ only in parameter 8. Document 90 fails
    // with code 36 and stays at version 1; document 91 succeeds, lists the overflow and is put
    // back as version 2.
    const Case cases[] = {{90, true, 36, 1}, {91, false, 0, 2}};
    for (const Case& c : cases) {
        ServeWithEditorDocument(c.documentId, 400 + c.documentId);
        SCMergeRelatedInDesignDoc request;
        request.SetIntParam(1, c.documentId);
        request.SetStringParam(3, EditorName(c.documentId));
        request.SetIntParam(4, kUserId);
        request.SetBoolParam(6, true);
        request.AppendIntParam(7, 610);
        request.SetBoolParam(8, c.failOnOverflow);
        SCMergeRelatedInDesignDocEng command(request.GetRequest());

        const Outcome outcome = Run(command);

        EXPECT_EQ(outcome.code, c.code) << c.documentId;
        if (c.code != 0)
            EXPECT_EQ(outcome.text, L"Overflow texts");
        EXPECT_EQ(gServer->Store().DocumentVersion(c.documentId), c.version);
        if (c.code == 0) {
            const tws__array* overflows = command.GetResponse()->mData->GetArray(1);
            ASSERT_NE(overflows, nullptr);
            EXPECT_GE(overflows->__sizeitem, 1);
        }
        // Both cases run within one fixture, so the server documents are closed here before the
        // next one starts.
        DLDocument::CloseAllServerDocuments();
    }
}

TEST_F(EngineDocumentCommandsTest, MakingTheEditorDocumentUndoesTheFetchWhetherItWasSentOrNot)
{
    Serve(92, {392}, [](IDataBase* db, OxDocument& ox, DLDocument& document) {
        AddEi(document, 610, 3);
        Mark(db, {Frame(db, ox.GetPage(0), PMRect(10, 10, 200, 60), L"text"), 610, 1}, 3);
    });
    struct Case {
        bool refuse;
        int code;
        size_t uploads;
    };
    // Document 92 is served once for both cases, which works because neither puts it back: its
    // version stays 1. Requests and failures are cleared on each pass so that the counts belong to
    // one case. A refused creation means no upload, but the fetch is still undone exactly once.
    for (const Case c : {Case{false, 0, 1}, Case{true, 36, 0}}) {
        gServer->Peer().ClearRequests();
        gServer->Peer().ClearFailure();
        if (c.refuse)
            gServer->Peer().SetFailure({kCreateRelatedEditor, 1, std::nullopt,
                                        ardopeer::FailureSwitch::Way::kRefuse, 7, L"No editor"});
        SCMakeRelatedEditor request;
        request.SetIntParam(0, 92);
        SCMakeRelatedEditorEng command(request.GetRequest());

        const Outcome outcome = Run(command);

        EXPECT_EQ(outcome.code, c.code) << c.refuse;
        EXPECT_EQ(Sent(kUploadEditor).size(), c.uploads) << c.refuse;
        EXPECT_EQ(Sent(kUndoGetDocuments).size(), 1u) << c.refuse;
        EXPECT_FALSE(DLDocument(92, kTwDocTypePage).IsValid()) << c.refuse;
        EXPECT_EQ(gServer->Store().DocumentVersion(92), 1);
    }
}

// ---- Placing elements ----

TEST_F(EngineDocumentCommandsTest, PlacingTwoElementsOfOneDocumentFetchesItOnceAndPutsTheNewContentBack)
{
    // Element 620 is entered in the document's data but has no frame, while 610 has a tagged one.
    // Both are then stored under page 393, so the two requested placements lead to the same
    // document.
    Serve(93, {393}, [](IDataBase* db, OxDocument& ox, DLDocument& document) {
        AddEi(document, 620, 3);
        TitleAndBody(db, ox.GetPage(0), document, PMRect(10, 10, 290, 200));
    });
    gServer->Store().PutEntity(610, 393, L"Story");
    gServer->Store().PutEntity(620, 393, L"Box");
    gServer->Peer().ClearRequests();
    SCPlaceEis request;
    for (const int placed : {610, 620}) {
        SDAdjustEi pair;
        pair.SetEditorEiId(611);  // the server's newer content
        pair.SetPlacedEiId(placed);
        pair.SetOption(kTwDocTypePage);
        request.AddRecordParam(0, pair);
    }
    SCPlaceEisEng command(request.GetRequest());

    const Outcome outcome = Run(command);

    EXPECT_EQ(outcome.code, 0) << TwUTF8Conv::Narrow(outcome.text);
    EXPECT_EQ(Sent(kGetDocuments).size(), 1u);
    EXPECT_EQ(Sent(kPutDocument).size(), 1u);
    EXPECT_EQ(gServer->Store().DocumentVersion(93), 2);
    DLDocument stored;
    std::wstring text;
    for (const DLPageItem& item : StoredItems(93, stored))
        if (item.GetEiIdRaw() == 610) {
            // The last character of a story is its closing paragraph return, so it is left out of
            // the comparison. An empty text at the end means no item of element 610 was found, and
            // "?" means the item had no text model.
            InterfacePtr<ITextModel> model(TwGetStoryRef(item.GetUIDRef()), IID_ITEXTMODEL);
            text = model ? model->CopyRange(0, model->TotalLength() - 1) : L"?";
        }
    EXPECT_EQ(text, L"New titleNew body");
    stored.CloseSilently();
}

}  // namespace
