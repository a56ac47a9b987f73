// The check-in order and the document-styles orders against the stand-in
// host with ArdoModel's implementations and a stand-in editorial server
// whose store holds page document 70 (page 700, EI 7001) and styles
// document 90. A check-in request comes over loopback from the stand-in
// desktop client and its order runs on this program's main thread.

#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "AttributeBossList.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLMiniRequestHandlers.h"
#include "DLMiniSSvrImpl.h"
#include "DLOCheckinDocStyles.h"
#include "DLOCheckoutDocStyles.h"
#include "DLCheckinLocks.h"
#include "DLODepositarPagina.h"
#include "DLODeshacerRetirarPagina.h"
#include "DLOImportDocStyles.h"
#include "DLOrdenManager.h"
#include "IArdoContentManager.h"
#include "TwOxHostUtils.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostLayoutEdit.h"
#include "HostProgress.h"
#include "HostSession.h"
#include "IDocument.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "MiniRequestSession.h"
#include "MiniServerClient.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "SoapAttachments.h"
#include "StoreServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "IDocumentStructure.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <Magick++.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kSessionId = 77;
constexpr int kUserId = 31;
constexpr int kOtherUser = 32;
constexpr int kDocument = 70;
constexpr int kPage = 700;
constexpr int kEi = 7001;
constexpr int kStyles = 90;

ardopeer::EditorialPeer* gPeer = nullptr;
ardopeer::EditorialStore* gStore = nullptr;
int gUser = kUserId;

ArdoServerCall::SessionIds Session() { return {kSessionId, gUser}; }

IDocFileHandler* Files()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();
}

// The server and its store; each test case runs in a process of its own.
// The store's documents are made with the stand-in host.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        {
            HostSession session;
            for (const char* name : {"page70.indd", "page71.indd", "page72.indd", "styles90.indd"}) {
                const UIDRef document = Files()->NewDocument(PMString(name));
                ASSERT_EQ(kSuccess, Files()->SaveAs(document, fFixture / std::string(name)));
            }
        }
        ardotest::WriteFile(fFixture / "store.txt",
                            "document|70|1|Page 70.indd|page70.indd\n"
                            "document|71|1|Page 71.indd|page71.indd\n"
                            "document|72|1|Page 72.indd|page72.indd\n"
                            "document|90|9|Styles 90.indd|styles90.indd\n"
                            "page|700|1|1|70\n"
                            "page|710|1|2|71\n"
                            "page|720|1|3|72\n"
                            "entity|7001|700|Story\n"
                            "entity|7101|710|Story\n"
                            "entity|7201|720|Story\n");
        fServer = std::make_unique<ardopeer::StoreServer>(fFixture.Path(), "checkin-orders");
        ArdoServerCall::SetSessionSource(&Session);
        gPeer = &fServer->Peer();
        gStore = &fServer->Store();
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        gPeer = nullptr;
        gStore = nullptr;
        fServer.reset();
    }

private:
    ardotest::TempDir fFixture{"checkin-fixture"};
    std::unique_ptr<ardopeer::StoreServer> fServer;
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ServerEnvironment);

// A grey square image of that many pixels a side.
void WritePng(const std::string& path, unsigned size)
{
    Magick::InitializeMagick(nullptr);
    const std::vector<uint8_t> pixels(size * size * 3, 128);
    Magick::Image image(size, size, "RGB", Magick::CharPixel, pixels.data());
    image.write(path);
}

class CheckInOrders : public testing::Test {
protected:
    ~CheckInOrders() override { gUser = kUserId; }

    ardopeer::MiniAnswer Ask(const std::string& line) { return fSession.Ask(line); }

    std::wstring Repository(const std::string& sub) const
    {
        return TwUTF8Conv::Wide(TwGetUserProfileFolder() + "/Ardo-LOCAL/ana/" + sub);
    }

    // The server's latest page document (70 unless told) downloaded into
    // the folder.
    static std::wstring DownloadPage(const std::wstring& folder, int id = kDocument)
    {
        const std::wstring name = L"Page " + std::to_wstring(id) + L".indd";
        SCDownloadDoc download;
        download.SetFileName(name);
        SoapUserContext files;
        files.SetTargetFolder(TwMakeFolder(folder));
        ArdoServerCall call;
        EXPECT_TRUE(call.Execute(download, &files, true));
        return TwJoinPath(folder, name);
    }

    // A page document checked out to the user as the check-out leaves it:
    // downloaded into "Paginas/<id>", open, its page (id * 10) with its EI
    // (id * 100 + 1) checked out for layout and content. Document 70 unless
    // told; `path` is its file.
    DLDocument CheckedOut(int id = kDocument)
    {
        const int32_t page = id * 10;
        const int32_t ei = id * 100 + 1;
        ArdoServerCall call;
        SCCheckOut checkOut;
        checkOut.AddPageId(page);
        EXPECT_TRUE(call.Execute(checkOut, nullptr, true));
        path = DownloadPage(Repository("Paginas/" + std::to_string(id)), id);
        DLDocument document;
        EXPECT_TRUE(document.Open(path, true));
        document.SetDocumentId(id);
        document.SetDocumentType(kTwDocTypePage);
        {
            TwOxPageData data(document.GetPage(0).GetUIDRef());
            data.SetPageId(page);
            data.SetOrder(1);
            data.SetEiId(ei);
        }
        document.SetEiInfo(ei, 0, page, true, true);
        document.SaveData();
        EXPECT_TRUE(document.SaveIfModified());
        gPeer->ClearRequests();
        return document;
    }

    // The document's file, opened afresh (the open document closed first):
    // whether it holds the EI checked out and how many text frames.
    static std::pair<bool, long> ReadBack(const std::wstring& file, int32_t ei)
    {
        if (DLDocument open(file); open.IsValid())
            open.Close();
        DLDocument document;
        EXPECT_TRUE(document.Open(file, true));
        std::vector<DLPageItem> items;
        document.GetPageItems(items, true, false, false, false);
        const std::pair<bool, long> result(
            document.IsEiEditable(ei),
            std::count_if(items.begin(), items.end(), [](const DLPageItem& item) { return item.IsTextFrame(); }));
        document.Close();
        return result;
    }

    // An edit through the host: a text frame on the first page's layer.
    static void AddFrame(const DLDocument& document, const std::wstring& text)
    {
        IDataBase* db = document.GetUIDRef().GetDataBase();
        InterfacePtr<ISpreadList> spreads(document.GetUIDRef(), IID_ISPREADLIST);
        const UID layer = HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID);
        HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 200, 100), 1, text);
    }

    // The server commands received, an upload with its kind.
    static std::vector<std::string> Commands()
    {
        std::vector<std::string> codes;
        for (const auto& request : gPeer->Requests()) {
            if (!request.command)
                continue;
            std::string code = std::to_string(request.command->mCommandType);
            if (request.command->mCommandType == 277) {
                const auto* item = request.command->mParams->GetAttachedFile(0);
                code += ":" + (item != nullptr && item->file != nullptr && item->file->type != nullptr
                                   ? std::string(item->file->type)
                                   : std::string(item->mFileType));
            }
            codes.push_back(code);
        }
        return codes;
    }

    // The stage information: the server wants page 700 checked.
    static ardopeer::CannedReply StageCheckedPage(const ardopeer::RecordedRequest&)
    {
        SDObjectStageInfo record;
        record.SetObjectId(kPage);
        record.SetObjectType(5);
        record.SetTreat(true);
        auto* list = new tws__array;
        list->Resize(1);
        *list->GetItemSlot(0) = record.GetPreparedArray()->Clone(nullptr);
        return ardopeer::CannedReply{ardopeer::Reply(121, {list})};
    }

    static ardopeer::CannedReply Refusal(int code, int error, const std::wstring& text)
    {
        return ardopeer::Refuse(code, error, text);
    }

    OxTestDocument host;
    orderstest::MiniRequestSession fSession{kUserId, kSessionId};
    std::vector<std::wstring>& messages = fSession.messages;
    std::wstring path;
};

// ---- The happy path and its end -----------------------------------------------------

TEST_F(CheckInOrders, CheckInSendsItsCommandsInOrderAndASecondUserSeesTheNewVersion)
{
    DLDocument document = CheckedOut();
    AddFrame(document, L"Written before the check-in");
    // The annotation file beside the page goes with the check-in.
    std::wstring path;
    ASSERT_TRUE(document.GetFilePath(path));
    const boost::filesystem::path annotations = TwWidePath(path).replace_extension(".xal");
    ardotest::WriteFile(annotations.string(), "annotations");
    const ardopeer::MiniAnswer answer = Ask("checkin page=700 layout content");
    EXPECT_EQ("ok", answer.Describe());
    // 112: the EI's content, fetched by the image-map pass of the previews.
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"121", "140", "120", "112", "53", "277:PaginaInDesign", "50"}));
    // The check-in command carries the integer 2 in slot 14 and the EI.
    const auto requests = gPeer->Requests();
    const auto& checkIn = *requests.back().command;
    EXPECT_EQ(2, checkIn.mParams->GetInt(14));
    ASSERT_NE(checkIn.mParams->GetArray(10), nullptr);
    const SDInfoEI ei(checkIn.mParams->GetArray(10)->GetArray(0));
    EXPECT_EQ(kEi, ei.GetEIId());
    EXPECT_TRUE(ei.GetEditing() && ei.GetSecondEditing());
    EXPECT_EQ(2, gStore->DocumentVersion(kDocument));
    EXPECT_EQ(0, gStore->DocumentHolder(kDocument));
    EXPECT_FALSE(gStore->DocumentLocked(kDocument));
    // Nothing stays checked out: the document is closed.
    EXPECT_FALSE(DLDocument(kDocument, kTwDocTypePage).IsValid());
    // The backup copy stays; the annotation file is gone.
    EXPECT_TRUE(boost::filesystem::exists(TwWidePath(Repository("Copias/Paginas/70/Page 70-1.indd"))));
    EXPECT_FALSE(boost::filesystem::exists(annotations));

    // Another user checks the page out and gets the edited version.
    gUser = kOtherUser;
    ArdoLoginData::GetInstance().SetUserId(kOtherUser);
    ArdoServerCall call;
    SCCheckOut checkOut;
    checkOut.AddPageId(kPage);
    ASSERT_TRUE(call.Execute(checkOut, nullptr, true));
    EXPECT_EQ(kOtherUser, gStore->DocumentHolder(kDocument));
    DLDocument second;
    ASSERT_TRUE(second.Open(DownloadPage(Repository("Other")), true));
    std::vector<DLPageItem> items;
    second.GetPageItems(items, true, false, false, false);
    EXPECT_EQ(1, std::count_if(items.begin(), items.end(), [](const DLPageItem& item) { return item.IsTextFrame(); }));
}

// The whole round through the mini server: check out, edit through the
// host, check in, and another user's check-out gets the edit.
TEST_F(CheckInOrders, ASecondCheckOutGetsWhatTheFirstCheckedIn)
{
    const auto textFrames = [](const DLDocument& document) {
        std::vector<DLPageItem> items;
        document.GetPageItems(items, true, false, false, false);
        return std::count_if(items.begin(), items.end(), [](const DLPageItem& item) { return item.IsTextFrame(); });
    };
    EXPECT_EQ("ok", Ask("checkout pages=700 layout content").Describe());
    DLDocument document(kDocument, kTwDocTypePage);
    ASSERT_TRUE(document.IsValid());
    EXPECT_TRUE(document.IsEiEditable(kEi));
    EXPECT_EQ(0, textFrames(document));
    AddFrame(document, L"Edited after the check-out");
    EXPECT_EQ("ok", Ask("checkin page=700 layout content").Describe());
    EXPECT_FALSE(DLDocument(kDocument, kTwDocTypePage).IsValid());
    EXPECT_EQ(2, gStore->DocumentVersion(kDocument));
    EXPECT_EQ(0, gStore->DocumentHolder(kDocument));

    gUser = kOtherUser;
    ArdoLoginData::GetInstance().SetUserId(kOtherUser);
    EXPECT_EQ("ok", Ask("checkout pages=700 layout content").Describe());
    EXPECT_EQ(kOtherUser, gStore->DocumentHolder(kDocument));
    const DLDocument again(kDocument, kTwDocTypePage);
    ASSERT_TRUE(again.IsValid());
    EXPECT_EQ(1, textFrames(again));
}

TEST_F(CheckInOrders, ARevisionKeepsTheCheckOutAndTheDocumentOpen)
{
    DLDocument document = CheckedOut();
    std::wstring path;
    ASSERT_TRUE(document.GetFilePath(path));
    const boost::filesystem::path annotations = TwWidePath(path).replace_extension(".xal");
    ardotest::WriteFile(annotations.string(), "annotations");
    EXPECT_EQ("ok", Ask("checkin page=700 revision layout content").Describe());
    EXPECT_TRUE(boost::filesystem::exists(annotations)) << "a revision keeps the annotation file";
    EXPECT_EQ(2, gStore->DocumentVersion(kDocument));
    EXPECT_EQ(kUserId, gStore->DocumentHolder(kDocument));
    const DLDocument open(kDocument, kTwDocTypePage);
    ASSERT_TRUE(open.IsValid());
    bool layout = false;
    bool content = false;
    EXPECT_TRUE(open.GetEiFlagEditable(kEi, layout) && layout);
    EXPECT_TRUE(open.GetEiFlagEditable2(kEi, content) && content);
}

TEST_F(CheckInOrders, PagePdfsAndContentFilesGoWithTheCheckInAndStayWithTheNewVersion)
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.SetServerPref20(true);
    login.SetServerPref30(true);
    const auto jobOptions = [](const std::string& description) {
        return "%ArdoHost PDF export settings\nName: from the server\nDescription: " + description +
               "\nBleedMode: 0\nCropMarks: 1\nColourConversion: none\n";
    };
    gStore->PutPreset(41, {L"Courier Print", 3, jobOptions("Print")});
    gStore->PutPreset(42, {L"Courier Web", 1, jobOptions("Web")});
    gStore->SetPagePresets(kPage, {41, 42});
    DLDocument document = CheckedOut();
    // A content file waits in "Temp" for the entity.
    ardotest::WriteFile(TwUTF8Conv::Narrow(TwJoinPath(TwMakeFolder(Repository("Temp")), L"note.xml")), "<note/>");
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    ASSERT_TRUE(contents);
    contents->AddLocalContentFile(6, kEi, L"note.xml");

    EXPECT_EQ("ok", Ask("checkin page=700 layout content").Describe());
    std::vector<std::string> sent;
    for (const std::string& command : Commands())
        if (command.rfind("277", 0) == 0 || command == "50")
            sent.push_back(command);
    EXPECT_EQ(sent, (std::vector<std::string>{"277:PaginaInDesign", "277:AdjuntoContenido", "277:PrevioPDF",
                                              "277:PrevioPDF", "50"}));
    EXPECT_GE(gPeer->CountRequests(113), 2u);  // both presets made available
    const auto requests = gPeer->Requests();
    const tws__array* previews = requests.back().command->mParams->GetArray(15);
    ASSERT_NE(previews, nullptr);
    ASSERT_EQ(2, previews->__sizeitem);
    // Page preview records: field 5 the kind, 6 the preset, 7 the file.
    const tws__array* main = previews->GetArray(0);
    EXPECT_EQ(1, main->GetInt(5));
    EXPECT_EQ(41, main->GetInt(6));
    EXPECT_EQ(L"Page 70_700.pdf", main->GetString(7));
    EXPECT_GT(main->GetInt(3), 0);
    const tws__array* extra = previews->GetArray(1);
    EXPECT_EQ(2, extra->GetInt(5));
    EXPECT_EQ(L"Page 70_700OP_(P42).pdf", extra->GetString(7));
    // The server keeps them with version 2; the client's copies are gone.
    EXPECT_EQ(gStore->VersionFiles(kDocument, 2),
              (std::vector<std::pair<std::string, std::wstring>>{{"AdjuntoContenido", L"note.xml"},
                                                                 {"PrevioPDF", L"Page 70_700.pdf"},
                                                                 {"PrevioPDF", L"Page 70_700OP_(P42).pdf"}}));
    EXPECT_FALSE(boost::filesystem::exists(TwWidePath(Repository("PDF/Page 70_700.pdf"))));
    EXPECT_TRUE(contents->GetContentFiles().empty());
}

TEST_F(CheckInOrders, AnOutdatedLinkOnAStageCheckedPageIsReportedWithoutAskingForBinaries)
{
    DLDocument document = CheckedOut();
    // A placed image whose file changed since.
    const std::string image = TwUTF8Conv::Narrow(TwJoinPath(TwMakeFolder(Repository("Images")), L"photo.png"));
    WritePng(image, 4);
    IDataBase* db = document.GetUIDRef().GetDataBase();
    InterfacePtr<ISpreadList> spreads(document.GetUIDRef(), IID_ISPREADLIST);
    const UID layer = HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID);
    DLPageItem frame(UIDRef(db, HostLayout::NewGraphicFrame(db, layer, PMRect(0, 0, 50, 50))));
    ASSERT_TRUE(frame.PlaceFile(TwUTF8Conv::Wide(image), false, false));
    frame.SetBinaryId(5005);
    WritePng(image, 6);
    fs::last_write_time(image, fs::last_write_time(image) + std::chrono::seconds(5));
    ASSERT_FALSE(frame.IsLinkUpToDate());
    gPeer->SetHandler(121, StageCheckedPage);
    fSession.answer = 2;  // the privilege is the user's in this case: "No"
    Ask("checkin page=700 layout content");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"There are some problems:\n- There are images links to sources that are not updated "
                           L"or missing.\nYou can not check in.");
    EXPECT_EQ(0u, gPeer->CountRequests(298));
    EXPECT_EQ(0u, gPeer->CountRequests(53));
}

// ---- Refusals and failures ----------------------------------------------------------

TEST_F(CheckInOrders, NothingCheckedOutIsNothingToCheckIn)
{
    DLDocument document = CheckedOut();
    document.SetEiEditFlag(kEi, false, false);
    document.SetEiEditFlag2(kEi, false, false);
    document.SaveData();
    const auto answer = Ask("checkin page=700");
    EXPECT_EQ(36, answer.errorCode);
    EXPECT_EQ(L"Nothing to checkin", answer.errorText);
    EXPECT_TRUE(Commands().empty());
    // No page at all: no document.
    EXPECT_EQ(38, Ask("checkin page=-1").errorCode);
}

// A check-in failing at each of its steps in turn: the document stays open
// with its check-out and the edit, its file too, the server holds no lock
// and keeps the version it had (but where it took the check-in and only
// its answer was lost), and the run leaves no progress bar open.
TEST_F(CheckInOrders, ACheckInFailingAtAnyStepLosesNothingAndLocksNothing)
{
    using Way = ardopeer::FailureSwitch::Way;
    ArdoLoginData::GetInstance().SetServerPref30(true);  // page PDFs go too
    gStore->PutPreset(41, {L"Courier Print", 1,
                           "%ArdoHost PDF export settings\nName: from the server\nDescription: Print\nBleedMode: "
                           "0\nCropMarks: 1\nColourConversion: none\n"});
    gStore->SetPagePresets(kPage, {41});
    const fs::path pdfFolder = TwUTF8Conv::Narrow(Repository("PDF"));
    const struct {
        const char* name;
        ardopeer::FailureSwitch failure;
        int error;         // the caller's error code
        size_t unlocks;
        bool checkedIn;    // the server took the check-in
        bool noPdfFolder;  // the PDF folder cannot be made: an exception after the synchronisation
    } cases[] = {
        {"busy synchronisation", {53, 1, {}, Way::kRefuse, 77, L"busy"}, 77, 0, false, false},
        {"synchronisation without reply", {53, 1, {}, Way::kDrop}, 36, 1, false, false},
        {"synchronisation done, its answer lost", {53, 1, {}, Way::kDrop, 0, {}, true}, 36, 1, false, false},
        {"folder that cannot be made", {}, 36, 1, false, true},
        {"refused document upload", {277, 1, {}, Way::kRefuse, 15, L"Disk full"}, 15, 1, false, false},
        {"document upload dropped", {277, 1, {}, Way::kDrop, 0, {}, true}, 36, 1, false, false},
        {"refused PDF upload", {277, 2, {}, Way::kRefuse, 15, L"Disk full"}, 15, 1, false, false},
        // The refusal was shown by the call: the caller gets 36 without text.
        {"refused check-in", {50, 1, {}, Way::kRefuse, 61, L"Document is locked by another user"}, 36, 1, false, false},
        {"check-in done, its answer lost", {50, 1, {}, Way::kDrop, 0, {}, true}, 36, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DLDocument document = CheckedOut();
        AddFrame(document, L"Kept locally");
        ASSERT_TRUE(document.SaveIfModified());
        const int version = gStore->DocumentVersion(kDocument);
        if (c.noPdfFolder) {
            fs::remove_all(pdfFolder);
            fs::create_directory_symlink("/nonexistent-ardo-folder/PDF", pdfFolder);
        } else {
            gPeer->SetFailure(c.failure);
        }
        const auto answer = Ask("checkin page=700 layout content");
        gPeer->ClearFailure();
        fs::remove_all(pdfFolder);
        EXPECT_EQ(c.error, answer.errorCode) << answer.Describe();
        if (std::string(c.name) == "refused check-in")
            EXPECT_EQ(L"", answer.errorText);
        const auto commands = Commands();
        EXPECT_EQ(c.unlocks, static_cast<size_t>(std::count(commands.begin(), commands.end(), "74")));
        EXPECT_EQ(version + (c.checkedIn ? 1 : 0), gStore->DocumentVersion(kDocument));
        EXPECT_FALSE(gStore->DocumentLocked(kDocument));
        EXPECT_TRUE(DLNotedCheckinLocks().empty());
        EXPECT_TRUE(HostOpenProgressBars().empty());
        const DLDocument open(kDocument, kTwDocTypePage);
        ASSERT_TRUE(open.IsValid());
        EXPECT_TRUE(open.IsEiEditable(kEi));
        EXPECT_EQ(ReadBack(path, kEi), std::make_pair(true, 1L));
        // Give the check-out back for the next case.
        ArdoServerCall call;
        SCUnlockDocument unlock;
        unlock.AddDocumentId(kDocument);
        call.Execute(unlock, nullptr, false);
    }
}

// A revision keeps the check-out in the document's file too; the server's
// copy carries no check-out flags.
TEST_F(CheckInOrders, ARevisionLeavesTheFileItsCheckOutAndTheServerACopyWithout)
{
    DLDocument document = CheckedOut();
    AddFrame(document, L"Revised");
    EXPECT_EQ("ok", Ask("checkin page=700 revision layout content").Describe());
    EXPECT_EQ(2, gStore->DocumentVersion(kDocument));
    EXPECT_EQ(ReadBack(path, kEi), std::make_pair(true, 1L));
    const std::wstring sent = TwUTF8Conv::Wide(gStore->DocumentFile(kDocument).string());
    EXPECT_EQ(ReadBack(sent, kEi), std::make_pair(false, 1L));
}

// The desktop client closes the session over three checked-out documents;
// the second one's check-in fails: the first and third go in, the second
// stays open with its check-out, and the answer names it.
TEST_F(CheckInOrders, CloseSessionGoesOnAfterAFailedDocumentAndReportsIt)
{
    for (int id : {70, 71, 72}) {
        DLDocument document = CheckedOut(id);
        AddFrame(document, L"Written in " + std::to_wstring(id));
        ASSERT_TRUE(document.SaveIfModified());
    }
    const std::wstring second = Repository("Paginas/71/Page 71.indd");
    gPeer->SetFailure({53, 1, 71, ardopeer::FailureSwitch::Way::kRefuse, 77, L"busy"});
    const auto answer = Ask("close-session");
    EXPECT_EQ(77, answer.errorCode) << answer.Describe();
    EXPECT_EQ(L"Doc Id: 71 (77): busy", answer.errorText);
    EXPECT_EQ(fSession.questions, std::vector<std::wstring>{L"The client is closing.\nDo you want to check in all document?"});
    ASSERT_EQ(messages.size(), 1u);  // the failed check-in's own message
    for (int id : {70, 72}) {
        EXPECT_EQ(2, gStore->DocumentVersion(id)) << id;
        EXPECT_EQ(0, gStore->DocumentHolder(id)) << id;
        EXPECT_FALSE(DLDocument(id, kTwDocTypePage).IsValid()) << id;
    }
    EXPECT_EQ(1, gStore->DocumentVersion(71));
    EXPECT_FALSE(gStore->DocumentLocked(71));
    EXPECT_TRUE(DLDocument(71, kTwDocTypePage).IsEiEditable(7101));
    EXPECT_EQ(ReadBack(second, 7101), std::make_pair(true, 1L));
}

// Undoing a check-out whose second group of EIs the server refuses: the
// first group is given back, and the document, still open, says so in
// memory and in its file; the refused EI keeps its check-out.
TEST_F(CheckInOrders, AnUndoneCheckOutThatFailsHalfwayLeavesTheDocumentAsTheServerHasIt)
{
    DLDocument document = CheckedOut();
    document.SetEiInfo(7002, 0, kPage, false, true);  // layout only: a group of its own
    document.SaveData();
    ASSERT_TRUE(document.SaveIfModified());
    gPeer->SetFailure({68, 2, {}, ardopeer::FailureSwitch::Way::kRefuse, 12, L"Not yours"});
    DLODeshacerRetirarPagina undo(false);
    undo.AddEi(kEi);
    undo.AddEi(7002);
    undo.Run();
    EXPECT_EQ(12, undo.GetResultCode());
    EXPECT_EQ(L"Not yours", undo.GetResultMessage());
    EXPECT_EQ(2u, gPeer->CountRequests(68));
    const DLDocument open(kDocument, kTwDocTypePage);
    ASSERT_TRUE(open.IsValid());
    EXPECT_FALSE(open.IsEiEditable(kEi));
    EXPECT_TRUE(open.IsEiEditable(7002));
    EXPECT_EQ(ReadBack(path, kEi), std::make_pair(false, 0L));
    EXPECT_EQ(ReadBack(path, 7002), std::make_pair(true, 0L));
}

// A check-out that fails at the download or at the open gives back what it
// could not open: the server keeps no check-out the user cannot work on.
TEST_F(CheckInOrders, ACheckOutThatCannotOpenItsDocumentGivesItBack)
{
    const ardotest::TempDir damaged{"damaged-page"};
    ardotest::WriteFile(damaged / "page.indd", "not a document");
    for (const bool atOpen : {false, true}) {
        SCOPED_TRACE(atOpen ? "open" : "download");
        if (atOpen)
            gStore->PutDocument(kDocument, 1, L"Page 70.indd", damaged / "page.indd");
        else
            gPeer->SetFailure({49, 1, {}, ardopeer::FailureSwitch::Way::kRefuse, 15, L"Gone"});
        const auto answer = Ask("checkout pages=700 layout content");
        gPeer->ClearFailure();
        EXPECT_EQ(atOpen ? 34 : 15, answer.errorCode) << answer.Describe();
        EXPECT_EQ(0, gStore->DocumentHolder(kDocument));
        EXPECT_EQ(1u, gPeer->CountRequests(68));
        EXPECT_FALSE(DLDocument(kDocument, kTwDocTypePage).IsValid());
        EXPECT_TRUE(HostOpenProgressBars().empty());
        gPeer->ClearRequests();
    }
}

// ---- Checks ------------------------------------------------------------------------------

TEST_F(CheckInOrders, AStageCheckedPageWithMissingFontsCannotBeCheckedInWithoutThePrivilege)
{
    DLDocument document = CheckedOut();
    // A character style whose font is not installed.
    IDataBase* db = document.GetUIDRef().GetDataBase();
    AttributeBossList attributes;
    InterfacePtr<IPMUnknown> family(HostNewUIDAttribute(HostTextAttr::kFontFamily, HostLayout::FontFamily(db, PMString("No Such Sans"))));
    attributes.ApplyAttribute(family.get());
    HostLayout::NewStyle(db, 0, kInvalidUID, PMString("Ghost"), kInvalidUID, attributes);
    ASSERT_TRUE(document.HasMissingFonts());
    gPeer->SetHandler(121, StageCheckedPage);
    const auto answer = Ask("checkin page=700 layout content");
    EXPECT_FALSE(answer.hasError);
    EXPECT_EQ(messages, std::vector<std::wstring>{
                            L"There are some problems:\n- There are missing fonts.\nYou can not check in."});
    EXPECT_EQ(Commands(), std::vector<std::string>{"121"});  // no synchronisation
}

TEST_F(CheckInOrders, StylesCheckOutOpensTheStylesDocumentsFromTheirFolders)
{
    EXPECT_EQ("ok", Ask("docstyles read-only documents=90").Describe());
    const DLDocument styles(kStyles, kTwDocTypeStyles);
    ASSERT_TRUE(styles.IsValid());
    std::wstring file;
    ASSERT_TRUE(styles.GetFilePath(file));
    EXPECT_EQ(TwWidePath(file), TwWidePath(Repository("DocStyles/90/Styles 90.indd")));
    EXPECT_EQ(kUserId, gStore->DocumentHolder(kStyles));
}

TEST_F(CheckInOrders, StylesCheckInSendsTheCharacterStylesByTheirGroupPaths)
{
    DLOCheckinDocStyles missing(false);
    missing.SetDocumentId(kStyles);
    missing.Ejecutar();
    EXPECT_EQ(9, missing.GetResultCode());
    EXPECT_EQ(L"Document Id 90", missing.GetResultMessage());

    EXPECT_EQ("ok", Ask("docstyles documents=90").Describe());
    DLDocument styles(kStyles, kTwDocTypeStyles);
    ASSERT_TRUE(styles.IsValid());
    IDataBase* db = styles.GetUIDRef().GetDataBase();
    const UID group = HostLayout::NewStyleGroup(db, 0, kInvalidUID, PMString("G"));
    HostLayout::NewStyle(db, 0, group, PMString("S"), kInvalidUID, AttributeBossList());
    HostLayout::NewStyle(db, 0, kInvalidUID, PMString("Plain"), kInvalidUID, AttributeBossList());

    DLOCheckinDocStyles keep(false);
    keep.SetDocumentId(kStyles);
    keep.SetKeepCheckedOut(true);
    keep.Ejecutar();
    EXPECT_FALSE(keep.HasResult()) << keep.GetResultCode();
    EXPECT_EQ(2, gStore->DocumentVersion(kStyles));
    EXPECT_EQ(kUserId, gStore->DocumentHolder(kStyles));
    const auto sent = gStore->DocumentStyles(kStyles);
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(std::wstring(L"G/S"), std::wstring(L"G#\\#S"))),
              sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(std::wstring(L"Plain"), std::wstring(L"Plain"))),
              sent.end());
    EXPECT_TRUE(DLDocument(kStyles, kTwDocTypeStyles).IsValid());
    EXPECT_TRUE(boost::filesystem::exists(TwWidePath(Repository("Copias/DocStyles/90/Styles 90.indd"))));

    DLOCheckinDocStyles done(false);
    done.SetDocumentId(kStyles);
    done.Ejecutar();
    EXPECT_FALSE(done.HasResult());
    EXPECT_EQ(3, gStore->DocumentVersion(kStyles));
    EXPECT_EQ(0, gStore->DocumentHolder(kStyles));
    EXPECT_FALSE(DLDocument(kStyles, kTwDocTypeStyles).IsValid());
}

TEST_F(CheckInOrders, ImportedStylesDocumentsCarryTheirCharacterStylesAndClose)
{
    const UIDRef never = Files()->NewDocument(PMString("Never saved"));
    DLOImportDocStyles unsaved(never, false);
    unsaved.Ejecutar();
    EXPECT_EQ(36, unsaved.GetResultCode());  // no file to send
    EXPECT_EQ(L"DLOImportDocStyles::Ejecutar", unsaved.GetResultMessage());

    const UIDRef styles = Files()->NewDocument(PMString("House styles"));
    IDataBase* db = styles.GetDataBase();
    const UID group = HostLayout::NewStyleGroup(db, 0, kInvalidUID, PMString("G"));
    HostLayout::NewStyle(db, 0, group, PMString("S"), kInvalidUID, AttributeBossList());
    const std::wstring file = TwJoinPath(TwMakeFolder(Repository("Styles")), L"House styles.indd");
    ASSERT_EQ(kSuccess, Files()->SaveAs(styles, TwUTF8Conv::Narrow(file)));
    DLOImportDocStyles import(styles, false);
    import.Ejecutar();
    EXPECT_FALSE(import.HasResult()) << import.GetResultCode();
    EXPECT_EQ(1u, gPeer->CountRequests(134));  // the unsaved one sent nothing
    const int id = gStore->FindDocument(L"House styles.indd");
    ASSERT_NE(0, id);
    const auto sent = gStore->DocumentStyles(id);
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(std::wstring(L"G/S"), std::wstring(L"G#\\#S"))),
              sent.end());
    EXPECT_FALSE(DLDocument(file).IsValid());
}

}  // namespace
