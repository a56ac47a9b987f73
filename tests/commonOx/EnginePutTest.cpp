// The engine's put of a document back to the server and its page PDFs and
// document preview, over the stand-in host with ArdoModel's implementations
// and the stand-in editorial server storing what arrives.

#include "ArdoDocFromServer.h"
#include "ArdoLoginData.h"
#include "ArdoModelRecords.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "AttributeBossList.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "IDocument.h"
#include "HostLayoutEdit.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServerEnvironment.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = boost::filesystem;

namespace {

// The first four numbers are command codes, matched against the command type of recorded requests.
// They must equal what the engine sends: with a wrong code the checks that expect zero requests
// would still pass.
constexpr int kSyncDocPages = 53;
constexpr int kUnlockDocument = 74;
constexpr int kPutDocument = 180;
constexpr int kUploadDocumentPreview = 239;
// The user, document, page and preset ids also stand spelled out in expected texts such as
// PDF_12_345OP_(P7).pdf and "Doc Id: 88", so changing one here means changing those literals too.
constexpr int kUserId = 12;
constexpr int kDocumentId = 88;
constexpr int kPageA = 345;
constexpr int kPageB = 346;
constexpr int kPreset = 7;

// Null at start, and Store() and Peer() dereference it unchecked. They may be called only once the
// environment has set it, which means from fixtures and tests and not from static initialisers.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {106, 5}; }

// Initialising this variable registers the environment before the tests run; nothing reads it
// afterwards, hence maybe_unused. GoogleTest owns the registered object, so it must not be deleted
// here.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(
    new ardopeer::StoreServerEnvironment(gServer, "tests/commonOx/fixtures/engine", "dl-engine", &Session));

// Both the login and PdfFolder() use this name. They have to agree, or the checks that local PDFs
// are gone would look in a folder the engine never wrote to.
const wchar_t* const kUser = L"engine";

// The description is inserted as it is, so a line break in it would start a new line of the
// settings text.
std::string JobOptions(const std::string& description)
{
    return "%ArdoHost PDF export settings\nName: from the server\nDescription: " + description +
           "\nBleedMode: 0\nCropMarks: 1\nColourConversion: none\n";
}

// Cloning detaches the fields from the record, so a test can build records as locals and hand
// their fields to a reply that outlives them.
tws__array* Fields(SoapData& record) { return static_cast<tws__array*>(record.GetPreparedArray()->Clone(nullptr)); }

// The records of a request's list.
std::vector<tws__array*> Records(const tws__array* list)
{
    // A null list gives an empty result, and entries that are not arrays are skipped, so the count
    // can be lower than the list's own. The pointers are the list's own entries, not copies; the
    // list must outlive them.
    std::vector<tws__array*> records;
    for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
        if (tws__array* record = list->GetArray(static_cast<uint64_t>(i)))
            records.push_back(record);
    return records;
}

// Code 0 with an empty text stands for an action that threw nothing.
struct Failure {
    int code = 0;
    std::wstring text;
};

// Runs the action and turns a TwSoapException into a value, so that one test can check the code,
// the text and the state left behind. Any other exception passes through and fails the test.
Failure FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TwSoapException& error) {
        // An exception may carry no message; the text is then empty instead of a null being
        // dereferenced.
        const std::string* text = TwExceptionMessage(error);
        return {TwExceptionCode(error), text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring()};
    }
    return {};
}

// Each test gets its own host, folder and fetcher, but the login and the server are shared by all
// tests of the program. The constructor and destructor therefore put the shared state back, and a
// test that changes more of it must do the same.
class EnginePutTest : public testing::Test {
protected:
    EnginePutTest()
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(4);
        login.SetUserId(kUserId);
        // Set to 0 for each test because the login outlives it: one test raises the preference to
        // 150, and later ones would otherwise get a low-resolution PDF they do not expect.
        login.SetServerPref16(0);
    }
    ~EnginePutTest() override
    {
        // Failures and replies scripted by a test sit in the shared peer. They are cleared, and
        // the store is installed on it again, before the next test starts.
        Peer().ClearFailure();
        Store().Install(Peer());
        // The loop runs over a copy of the map, so it stays valid if CloseDocument takes entries
        // out of the fetcher's own.
        for (auto& [id, document] : std::map<int32_t, DLDocument>(fFetcher.GetFetchedDocuments()))
            fFetcher.CloseDocument(id, false);
        fFetcher.Clear();
    }

    ardopeer::EditorialStore& Store() { return gServer->Store(); }
    ardopeer::EditorialPeer& Peer() { return gServer->Peer(); }

    // Document 88 with pages 345 and 346 (one text box each), served by the
    // store; page 345 prints with preset 7.
    void ServeDocument()
    {
        const UIDRef made = fHost.Files()->NewDocument(PMString("Made"));
        DLDocument editorial(made);
        editorial.SetDocumentType(kTwDocTypePage);
        IDataBase* db = made.GetDataBase();
        OxDocument ox(made);
        // The new document already has page 0, whose spread is passed here. The added page is the
        // one the loop below reaches as index 1.
        HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
        const int32_t ids[] = {kPageA, kPageB};
        for (int i = 0; i < 2; ++i) {
            // The id written into the page has to be the one given to Store().PutPage below, since
            // that is how the document's page and the server's page are matched.
            TwOxPageData(ox.GetPage(i).GetUIDRef()).SetPageId(ids[i]);
            double left = 0, top = 0, width = 0, height = 0;
            // The frame is placed relative to the page's own corner, because the second page need
            // not start at 0. With left and top at 0 it runs from (10, 10) to (200, 60).
            ox.GetPage(i).GetBounds(left, top, width, height);
            const UID layer = HostLayout::GetSpreadLayer(db, ox.GetPage(i).GetSpreadRef().GetUID(), kInvalidUID);
            HostLayout::NewTextFrame(db, layer, PMRect(left + 10, top + 10, left + 200, top + 60), 1,
                                     L"page " + std::to_wstring(ids[i]));
        }
        // The order matters: the page and type data are saved into the document first, then the
        // file is written, and the document is closed before the store is given the path.
        editorial.SaveData();
        const std::string path = fFolder / "made.indd";
        EXPECT_TRUE(editorial.SaveAs(TwUTF8Conv::Wide(path)));
        editorial.Close();
        // The document starts at version 1, so a put that was stored shows as version 2.
        Store().PutDocument(kDocumentId, 1, L"Courier-88.indd", path);
        Store().PutPage(kPageA, 10, 1, kDocumentId);
        Store().PutPage(kPageB, 10, 2, kDocumentId);
        Store().PutPreset(kPreset, {L"Courier Print", 1, JobOptions("Courier print")});
        // Only page 345 gets a preset. Page 346 is left without one so that the tests can see that
        // no PDF is made for it.
        Store().SetPagePresets(kPageA, {kPreset});
    }

    // The engine's fetch of document 88.
    DLDocument& Fetch()
    {
        // The returned reference is to fDocument, so a second call in the same test changes what
        // earlier references see. If the fetch brought nothing, at() throws and the test ends
        // there.
        fFetcher.AddDocumentId(kDocumentId);
        fFetcher.GetDocuments(false, false, false, false);
        EXPECT_EQ(fFetcher.GetFetchedDocuments().count(kDocumentId), 1u);
        fDocument = fFetcher.GetFetchedDocuments().at(kDocumentId);
        return fDocument;
    }

    // Picks the requests with this command code, in the order they were recorded, leaving out
    // those with no command. The results point into the vector passed in, so the caller must keep
    // it in a variable; a temporary would leave them dangling.
    std::vector<const ardopeer::RecordedRequest*> Sent(const std::vector<ardopeer::RecordedRequest>& requests,
                                                       int code) const
    {
        std::vector<const ardopeer::RecordedRequest*> found;
        for (const ardopeer::RecordedRequest& request : requests)
            if (request.command && request.command->mCommandType == code)
                found.push_back(&request);
        return found;
    }

    static fs::path PdfFolder() { return TwWidePath(TwGetLocalFolder(kUser)) / L"PDF"; }

    // Declared first, so it is destroyed last: the fetcher and the document handle go while the
    // host still exists.
    OxTestDocument fHost;
    ardotest::TempDir fFolder{"dl-engine-doc"};
    ArdoDocFromServer fFetcher;
    DLDocument fDocument;
};

// ---- The put ----

TEST_F(EnginePutTest, AnEmptySyncReplyStillSendsTheDocumentEveryPageAndItsFile)
{
    ServeDocument();
    DLDocument& document = Fetch();
    std::vector<DLPage> pages;
    document.GetPages(pages);
    // Only the second page is marked. The expected flags can then show both that the marks travel
    // and that an unmarked page is still sent.
    pages[1].SetTemplateApplied(true);
    pages[1].SetAdsPlaced(true);
    // These scripted replies answer in place of the store, with an empty page list. The test
    // therefore judges the requests that were sent and not what was stored.
    Peer().SetReply(kSyncDocPages, {ardopeer::Reply(kSyncDocPages, {ardopeer::List({}), ardopeer::Empty(),
                                                                    ardopeer::Bool(false), ardopeer::Int(0)})});
    Peer().SetReply(kPutDocument, {ardopeer::Reply(kPutDocument)});
    Peer().ClearRequests();

    // With true as the second argument the document stays open after the put, as the last check
    // confirms. Passing false closes it once the put has succeeded.
    fFetcher.PutDocument(document, true, true);

    const std::vector<ardopeer::RecordedRequest> requests = Peer().Requests();
    const auto puts = Sent(requests, kPutDocument);
    ASSERT_EQ(puts.size(), 1u);
    const tws__array* params = ardopeer::Params(*puts[0]);
    // The parameters are read by position: 0 is the document record, 2 the page PDFs and 6 the
    // synchronisation's records. The cast only satisfies the record's constructor; nothing is
    // written through it here.
    SDInfoDoc record(const_cast<tws__array*>(params->GetArray(0)));
    EXPECT_EQ(record.GetId(), kDocumentId);
    const tws__attachedDataFile* file = record.GetArray()->GetAttachedFile(5);
    ASSERT_NE(file, nullptr);
    // The kind may sit on the inner file or on the attachment itself; the inner one wins when it
    // is there.
    const std::string kind =
        file->file != nullptr && file->file->type != nullptr ? std::string(file->file->type) : file->mFileType;
    EXPECT_EQ(kind, "DocumentoInDesign");
    EXPECT_EQ(record.GetName(), file->mName);
    EXPECT_EQ(puts[0]->files.size(), 1u);
    // The defaulted comparison lets the whole list be checked at once, so a missing, extra or
    // misplaced page fails as well as a wrong flag.
    struct Flags {
        int page;
        bool templateApplied, orderChanged, adsPlaced;
        bool operator==(const Flags&) const = default;
    };
    std::vector<Flags> flags;
    for (int i = 0; i < record.GetArrayFieldCount(24); ++i) {
        SDEngineSyncPage page;
        ASSERT_TRUE(record.GetRecordField(24, i, page));
        flags.push_back({page.GetPageId(), page.GetTemplateApplied(), page.GetOrderChanged(), page.GetAdsPlaced()});
    }
    EXPECT_EQ(flags, (std::vector<Flags>{{kPageA, false, false, false}, {kPageB, true, false, true}}));
    // A missing list and an empty one both count as no PDFs.
    EXPECT_EQ(params->GetArray(2) != nullptr ? params->GetArray(2)->__sizeitem : 0, 0);  // no PDFs
    EXPECT_TRUE(params->GetBool(5));
    EXPECT_EQ(Sent(requests, kUnlockDocument).size(), 0u);
    EXPECT_TRUE(document.IsValid());
}

TEST_F(EnginePutTest, ThePutStoresANewVersionWithItsPdfsNamedByUserPageAndPreset)
{
    ServeDocument();
    // Has to be set before the put; with the fixture's 0 the file ending in LR would not be made.
    ArdoLoginData::GetInstance().SetServerPref16(150);
    DLDocument& document = Fetch();
    Peer().ClearRequests();

    fFetcher.PutDocument(document, false, true);

    EXPECT_EQ(Store().DocumentVersion(kDocumentId), 2);
    EXPECT_FALSE(Store().DocumentLocked(kDocumentId));
    std::vector<std::wstring> names;
    for (const auto& [kind, name] : Store().VersionFiles(kDocumentId, 2))
        names.push_back(name);
    // Sorting makes the check independent of the order of storing. After the common PDF_12_345 the
    // names go on with '.', 'L' and 'O', which is their sorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"PDF_12_345.pdf", L"PDF_12_345LR.pdf", L"PDF_12_345OP_(P7).pdf"}));
    // Kinds: the page's own preset, the further preset, the low-resolution
    // copy (preference 16 at 150); none for page 346, which has no preset.
    const std::vector<ardopeer::RecordedRequest> requests = Peer().Requests();
    const auto puts = Sent(requests, kPutDocument);
    ASSERT_EQ(puts.size(), 1u);
    // Unlike the names, these pairs are not sorted: the expected 1, 3, 2 is the order in which the
    // records were sent. Field 5 is the kind and field 6 the preset.
    std::vector<std::pair<int, int>> kinds;
    for (tws__array* preview : Records(ardopeer::Params(*puts[0])->GetArray(2))) {
        const SoapData record(preview);  // a page preview record
        EXPECT_EQ(record.GetIntField(0), kPageA);
        EXPECT_EQ(record.GetIntField(1), kDocumentId);
        EXPECT_GT(record.GetIntField(3), 0);
        kinds.emplace_back(record.GetIntField(5), record.GetIntField(6));
    }
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{{1, kPreset}, {3, kPreset}, {2, kPreset}}));
    // Closed and forgotten; the server has the PDFs, so the local ones went.
    EXPECT_FALSE(DLDocument(kDocumentId, kTwDocTypePage).IsValid());
    EXPECT_EQ(fFetcher.GetFetchedDocuments().count(kDocumentId), 0u);
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_12_345.pdf"));
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_12_345LR.pdf"));
}

TEST_F(EnginePutTest, WithoutPreference16NoLowResolutionCopyIsMadeAndAPresetFilterLeavesPagesOut)
{
    ServeDocument();
    DLDocument& document = Fetch();
    // Page 345 prints with preset 7, so a filter of 99 matches nothing and version 2 is stored
    // without PDFs.
    fFetcher.AddPresetFilterId(99);
    Peer().ClearRequests();
    fFetcher.PutDocument(document, true, true);
    EXPECT_TRUE(Store().VersionFiles(kDocumentId, 2).empty());

    // A second fetcher has no filter, which shows that the filter belongs to the fetcher and not
    // to the document. It can put the same document because the first put left it open, and this
    // makes version 3.
    ArdoDocFromServer unfiltered;
    unfiltered.PutDocument(document, true, true);
    std::vector<std::wstring> names;
    for (const auto& [kind, name] : Store().VersionFiles(kDocumentId, 3))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"PDF_12_345.pdf", L"PDF_12_345OP_(P7).pdf"}));
}

TEST_F(EnginePutTest, PuttingAllDocumentsBackClosesAndForgetsEachOne)
{
    ServeDocument();
    Fetch();
    fFetcher.PutAllDocuments();
    EXPECT_EQ(Store().DocumentVersion(kDocumentId), 2);
    EXPECT_TRUE(fFetcher.GetFetchedDocuments().empty());
    EXPECT_FALSE(DLDocument(kDocumentId, kTwDocTypePage).IsValid());
}

TEST_F(EnginePutTest, AFailureAfterTheSynchronisationUnlocksOnceKeepsTheDocumentAndRemovesThePdfs)
{
    ServeDocument();
    DLDocument& document = Fetch();
    std::wstring path;
    ASSERT_TRUE(document.GetFilePath(path));
    // Only the put itself is refused. The synchronisation before it succeeds, so the document is
    // locked for the put and its PDFs are made by the time the failure comes.
    Peer().SetFailure({kPutDocument, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 44, L"No room"});
    Peer().ClearRequests();

    // The second argument asks for the document to be closed, yet it is expected to stay open
    // below: closing follows only a put that succeeded.
    const Failure failure = FailureOf([&] { fFetcher.PutDocument(document, false, true); });

    EXPECT_EQ(failure.code, 44);
    EXPECT_EQ(failure.text, L"No room");
    EXPECT_EQ(Peer().CountRequests(kUnlockDocument), 1u);
    EXPECT_EQ(Peer().CountRequests(kUnlockDocument, kDocumentId), 0u);  // the id travels in a list
    EXPECT_FALSE(Store().DocumentLocked(kDocumentId));
    EXPECT_EQ(Store().DocumentVersion(kDocumentId), 1);
    // The document stays open with its file; the PDFs made for the put go
    // with it, as after a put that succeeded.
    EXPECT_TRUE(document.IsValid());
    EXPECT_TRUE(fs::exists(TwWidePath(path)));
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_12_345.pdf"));
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_12_345OP_(P7).pdf"));
}

TEST_F(EnginePutTest, TheFilePutBackCarriesNoCheckOutOfItsEntitiesWhileTheOpenDocumentKeepsThem)
{
    ServeDocument();
    // The two entities differ in their flags, 901 with both and 902 with the second only, so a
    // mix-up of layout and content would show. They must be in the store before the fetch that
    // brings them into the document.
    Store().PutEntity(901, kPageA, L"Lead", true, true);
    Store().PutEntity(902, kPageB, L"Weather", false, true);
    DLDocument& document = Fetch();

    fFetcher.PutDocument(document, true, true);

    // Both values start as false, so an entity that is missing altogether also reads as (false,
    // false). The stored file is therefore checked for the entry itself first.
    const auto flags = [](const DLDocument& holder, int32_t ei) {
        bool layout = false, content = false;
        holder.GetEiFlagEditable(ei, layout);
        holder.GetEiFlagEditable2(ei, content);
        return std::make_pair(layout, content);
    };
    EXPECT_EQ(flags(document, 901), std::make_pair(true, true));
    EXPECT_EQ(flags(document, 902), std::make_pair(false, true));
    ASSERT_EQ(Store().DocumentVersion(kDocumentId), 2);
    // The stored file is opened from a copy, so the host never holds or changes the store's own
    // file.
    const std::string copy = fFolder / "put-back.indd";
    std::filesystem::copy_file(Store().DocumentFile(kDocumentId), copy);
    DLDocument stored;
    ASSERT_TRUE(stored.Open(TwUTF8Conv::Wide(copy), false));
    for (int32_t ei : {901, 902}) {
        EXPECT_EQ(stored.GetEiPageId(ei), ei == 901 ? kPageA : kPageB) << ei;  // the entry is there
        EXPECT_EQ(flags(stored, ei), std::make_pair(false, false)) << ei;
        EXPECT_FALSE(stored.IsEiEditable(ei)) << ei;
    }
    // This document was opened by hand and is unknown to the fetcher, so the fixture's destructor
    // would not close it.
    stored.CloseSilently();
}

TEST_F(EnginePutTest, AFailedFirstSaveSendsNothingAndAnswers25WithTheDocumentId)
{
    ServeDocument();
    DLDocument& document = Fetch();
    std::wstring path;
    ASSERT_TRUE(document.GetFilePath(path));
    // A change to save, and its folder gone.
    IDataBase* db = document.GetUIDRef().GetDataBase();
    const OxPage page = document.GetPage(0);
    HostLayout::NewTextFrame(db, HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID),
                             PMRect(0, 0, 50, 50), 1, L"changed");
    const fs::path folder = TwWidePath(path).parent_path();
    // With the folder moved aside the changed document cannot be saved where it came from.
    fs::rename(folder, folder.string() + "-away");
    Peer().ClearRequests();

    const Failure failure = FailureOf([&] { fFetcher.PutDocument(document, false, true); });

    // Moved back before the checks, so the document's folder is in place again when the fixture
    // closes the document.
    fs::rename(folder.string() + "-away", folder);
    EXPECT_EQ(failure.code, 25);
    EXPECT_EQ(failure.text, L"Doc Id: 88");
    // No synchronisation was sent, so the save comes before it. Nothing was locked by then, and
    // accordingly no unlock is expected, unlike a failure after the synchronisation.
    EXPECT_EQ(Peer().CountRequests(kSyncDocPages), 0u);
    EXPECT_EQ(Peer().CountRequests(kUnlockDocument), 0u);
}

// The synchronisation answers these page records.
class EngineCheckTest : public EnginePutTest {
protected:
    // Replaces the store's answer to the synchronisation until the store is installed again. Apart
    // from the page list the reply is the same as the empty one used above.
    void AnswerSync(std::initializer_list<xsd__anyType*> records)
    {
        Peer().SetReply(kSyncDocPages, {ardopeer::Reply(kSyncDocPages, {ardopeer::List(records), ardopeer::Empty(),
                                                                        ardopeer::Bool(false), ardopeer::Int(0)})});
    }
    // The check before the put (field 19).
    void AskForTheCheck()
    {
        SDInfoSyncDocPages record;
        // Position and id describe page 345 as it already is, so the record changes nothing in the
        // document and only asks for the check.
        record.SetPagePosition(1);
        record.SetPageId(kPageA);
        record.SetBoolField(19, true);
        AnswerSync({Fields(record)});
    }
};

TEST_F(EngineCheckTest, TheSynchronisationsPageRecordsRenumberPagesAndAddAndRemoveEntities)
{
    ServeDocument();
    DLDocument& document = Fetch();
    document.SetEiInfo(900, 900, kPageA, false, false);  // the entity page 345 carries
    document.SetEiInfo(901, 901, kPageB, false, false);
    TwOxPageData(document.GetPage(0).GetUIDRef()).SetEiId(900);
    document.SaveData();
    SDInfoSyncDocPages renumbered;  // page 345 becomes 500: its entity goes
    // Positions count from 1 while GetPage counts from 0: position 1 is the page read back below
    // as GetPage(0).
    renumbered.SetPagePosition(1);
    renumbered.SetPageId(500);
    SDInfoSyncDocPages removed;  // action 2: entity 901 goes, no page is touched
    removed.SetPagePosition(2);
    // The id differs from page 346 on purpose. A record with action 2 must not renumber the page
    // at its position, and the last page check would catch it if it did.
    removed.SetPageId(777);
    removed.SetAction(2);
    removed.SetActionEIId(901);
    SDInfoSyncDocPages added;  // action 1: entity 902 (linked 903) on page 346
    added.SetPagePosition(2);
    added.SetPageId(kPageB);
    added.SetAction(1);
    // The action's id is the entity to add and the plain id is the one it is linked to, so 902
    // must later answer 903 as its link.
    added.SetActionEIId(902);
    added.SetEIId(903);
    added.SetStringField(5, L"Sidebar");
    AnswerSync({Fields(renumbered), Fields(removed), Fields(added)});
    Peer().SetReply(kPutDocument, {ardopeer::Reply(kPutDocument)});
    Peer().ClearRequests();

    fFetcher.PutDocument(document, true, true);

    std::set<int32_t> eis;
    document.GetEiIds(eis);
    EXPECT_EQ(eis.count(900), 0u);
    EXPECT_EQ(eis.count(901), 0u);
    ASSERT_EQ(eis.count(902), 1u);
    EXPECT_EQ(document.GetEiLinkedId(902), 903);
    EXPECT_EQ(document.GetEiPageId(902), kPageB);
    EXPECT_EQ(DLPage(document.GetPage(0)).GetId(), 500);
    EXPECT_EQ(DLPage(document.GetPage(1)).GetId(), kPageB);
    // The records go back with the put as they came.
    const std::vector<ardopeer::RecordedRequest> requests = Peer().Requests();
    const auto puts = Sent(requests, kPutDocument);
    ASSERT_EQ(puts.size(), 1u);
    // Three records came and three must return, including the one whose action removed an entity.
    EXPECT_EQ(Records(ardopeer::Params(*puts[0])->GetArray(6)).size(), 3u);
    EXPECT_EQ(Peer().CountRequests(kUnlockDocument), 0u);
}

TEST_F(EngineCheckTest, MissingFontsAndBinariesNotInAClosingStageStopThePutAndUnlockIt)
{
    ServeDocument();
    // Each case damages a freshly fetched document in one way and names the failure the check must
    // answer with.
    struct Case {
        const char* name;
        std::function<void(DLDocument&)> spoil;
        Failure expected;
    };
    const Case cases[] = {
        {"missing fonts",
         [](DLDocument& document) {
             IDataBase* db = document.GetUIDRef().GetDataBase();
             AttributeBossList attributes;
             // The missing font is used only by a paragraph style, not by any text, so the case
             // also shows that fonts of styles are checked.
             InterfacePtr<IPMUnknown> family(HostNewUIDAttribute(
                 HostTextAttr::kFontFamily, HostLayout::FontFamily(db, PMString("No Such Sans"))));
             attributes.ApplyAttribute(family.get());
             HostLayout::NewStyle(db, 0, kInvalidUID, PMString("Ghost"), kInvalidUID, attributes);
         },
         {36, L"Missing fonts"}},
        {"a binary in an open stage",
         [this](DLDocument& document) {
             IDataBase* db = document.GetUIDRef().GetDataBase();
             const OxPage page = document.GetPage(0);
             db->BeginTransaction();
             const UID frame = HostLayout::NewGraphicFrame(
                 db, HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID), PMRect(0, 0, 40, 40));
             db->EndTransaction();
             // The frame's binary id is what ties it to the store's entry; both must carry 555 for
             // the check to find the open stage.
             DLPageItem(UIDRef(db, frame)).SetBinaryId(555);
             Store().SetBinaryInOpenStage(555);
         },
         {36, L"Binaries not in clossing stage"}},
    };
    // A pass must not see the damage of the one before it, so each fetches anew and ends by
    // closing the document. Installing the store again takes away the scripted synchronisation
    // reply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DLDocument& document = Fetch();
        c.spoil(document);
        AskForTheCheck();
        Peer().ClearRequests();
        const Failure failure = FailureOf([&] { fFetcher.PutDocument(document, false, true); });
        EXPECT_EQ(failure.code, c.expected.code);
        EXPECT_EQ(failure.text, c.expected.text);
        // The check runs after the synchronisation and before the put: no put request goes out,
        // but the lock has to be released exactly once.
        EXPECT_EQ(Peer().CountRequests(kPutDocument), 0u);
        EXPECT_EQ(Peer().CountRequests(kUnlockDocument), 1u);
        fFetcher.CloseDocument(kDocumentId, false);
        Store().Install(Peer());
    }
}

// Field 16 asks for the page's files: a binary the server does not deliver
// stops the put, which unlocks the document once.
TEST_F(EngineCheckTest, APageWhoseFilesCannotBeBroughtInStopsThePutWithMissingImages)
{
    ServeDocument();
    DLDocument& document = Fetch();
    IDataBase* db = document.GetUIDRef().GetDataBase();
    const OxPage page = document.GetPage(0);
    db->BeginTransaction();
    const UID frame = HostLayout::NewGraphicFrame(
        db, HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID), PMRect(0, 0, 40, 40));
    db->EndTransaction();
    DLPageItem(UIDRef(db, frame)).SetBinaryId(556);  // not in the store
    SDInfoSyncDocPages record;
    // As in AskForTheCheck, the record leaves the page as it is; only the field set below differs.
    record.SetPagePosition(1);
    record.SetPageId(kPageA);
    record.SetBoolField(16, true);
    AnswerSync({Fields(record)});
    Peer().ClearRequests();

    const Failure failure = FailureOf([&] { fFetcher.PutDocument(document, false, true); });

    EXPECT_EQ(failure.code, 36);
    // The code 36 is shared with the failures of the check before the put, so only the text tells
    // them apart.
    EXPECT_EQ(failure.text, L"Missing images");
    EXPECT_EQ(Peer().CountRequests(kPutDocument), 0u);
    EXPECT_EQ(Peer().CountRequests(kUnlockDocument), 1u);
}

// ---- The preview ----

TEST_F(EnginePutTest, ThePreviewJoinsThePagePdfsAndIsUploadedForTheUser)
{
    ServeDocument();
    Fetch();
    Peer().ClearRequests();

    // The name is made of the user id 12 and the document id 88. The 31 is not part of it; it
    // arrives at the store beside the file, as checked below.
    EXPECT_EQ(fFetcher.MakeDocumentPreviewToUser(kDocumentId, 31), L"PDF_U12_D88.pdf");

    const auto previews = Store().DocumentPreviews();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, 31);
    // Reading the first five bytes of what the store kept shows that a real PDF arrived, not just
    // a file of the right name.
    EXPECT_EQ(ardotest::ReadFile(previews[0].second.string()).substr(0, 5), "%PDF-");
    // The local file is only needed for the upload and must be gone afterwards.
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_U12_D88.pdf"));
    EXPECT_EQ(Peer().CountRequests(kUploadDocumentPreview), 1u);
}

TEST_F(EnginePutTest, ARefusedPreviewRemovesItsFileAndAnUnknownDocumentAnswers2)
{
    ServeDocument();
    Fetch();
    // Set after the fetch and for the upload only, so the preview is built as usual and fails when
    // it is sent. Its local file must still be removed.
    Peer().SetFailure({kUploadDocumentPreview, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 45, L"Full"});
    const Failure refused = FailureOf([&] { fFetcher.MakeDocumentPreviewToUser(kDocumentId, 31); });
    EXPECT_EQ(refused.code, 45);
    EXPECT_FALSE(fs::exists(PdfFolder() / L"PDF_U12_D88.pdf"));

    // Document 4711 was never fetched. The answer is a different code, with the id in the same
    // "Doc Id:" form as the failed save.
    const Failure unknown = FailureOf([&] { fFetcher.MakeDocumentPreviewToUser(4711); });
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.text, L"Doc Id: 4711");
}

}  // namespace
