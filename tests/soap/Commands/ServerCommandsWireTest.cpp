// Commands against the stand-in editorial server and its store: pages
// checked out, downloaded and checked in, binaries with transactions,
// libraries, styles documents and fetched documents, all with real files;
// and the getters of the replies whose reading is more than one typed
// access.

#include "ArdoOpenURL.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "EditorialPeer.h"
#include "StoreServer.h"
#include "PeerReplies.h"
#include "SoapData.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ardopeer::EditorialStore;

// gPeer and gStore point into the object gServer owns, so all three are usable only between SetUp
// and TearDown of the environment.
ardopeer::StoreServer* gServer = nullptr;
ardopeer::EditorialPeer* gPeer = nullptr;
EditorialStore* gStore = nullptr;
// The user the commands run as. Tests change it between two calls to act as someone else, and the
// holder the store reports is compared with it.
int gUser = 5;

// The first id is derived from the user, so each user has a session of their own: user 5 gives
// {105, 5} and user 6 gives {106, 6}.
ArdoServerCall::SessionIds Session() { return {100 + gUser, gUser}; }

// One server and store for the whole program: the pool's default
// connection keeps the endpoint of its first use.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/peers/editorial/fixtures/store", "server-commands");
        gPeer = &gServer->Peer();
        gStore = &gServer->Store();
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        // The source is withdrawn before the server goes, in the reverse order of SetUp.
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }
};

// Registered while the globals are initialised, hence before main runs the tests. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StoreEnvironment);

// Each test gets new folders, but the store is shared by the whole program: versions, holders and
// deletions made by one test are still there in the next. A new test must use objects the others
// leave alone or read the current state from gStore first.
class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A test may end as user 6, as the first one does, so the user is set back for the next.
        gUser = 5;
        fs::create_directories(fTarget);
    }

    // Executes without the error dialog; files go into the target folder.
    bool Run(SoapCommand& command, ArdoServerCall& call)
    {
        // The context names the folder for this one call and lives just as long. A refusal comes
        // back as false, and the caller then reads the reason from the command's error code.
        SoapUserContext files(TwUTF8Conv::Wide(fTarget));
        return call.Execute(command, &files, false);
    }

    // A local file with the text, handed to an upload (which takes it).
    TwFile* Local(const std::string& name, const std::string& text)
    {
        // Written to a folder apart from fTarget, so that an upload's source is not mistaken for a
        // downloaded file.
        ardotest::WriteFile(fLocal / name, text);
        return new TwFile(TwUTF8Conv::Wide(fLocal / name), TwFile::kReadMode, false);
    }

    // Reads a file by the name a reply reported, which ties the reported name to the file that
    // really arrived.
    std::string Target(const std::wstring& name) const { return ardotest::ReadFile(fTarget + "/" + TwUTF8Conv::Narrow(name)); }

    // Must stay declared before fTarget, whose initialiser uses it; members are initialised in the
    // order of their declaration.
    ardotest::TempDir fFolders{"commands"};
    std::string fTarget = fFolders / "repository";
    ardotest::TempDir fLocal{"local"};
};

// Checks page 101's document (501) out, downloads it and checks a changed
// copy in, in the order of the check-in; the next check-out sees the new
// version, and its download the new content.
TEST_F(StoreTest, PageCheckOutDownloadAndCheckInMakeANewVersion)
{
    // Declared outside the block because the check-out by the second user further down fills it
    // again.
    SDInfoDoc doc;
    {
        SCCheckOut checkOut;
        checkOut.SetCheckoutLayout(true);
        checkOut.AddPageId(101);
        checkOut.SetClientKind(2);
        ArdoServerCall call;
        ASSERT_TRUE(Run(checkOut, call));
        ASSERT_EQ(checkOut.GetInfoDocCount(), 1);
        ASSERT_TRUE(checkOut.GetInfoDoc(0, doc));
        EXPECT_EQ(doc.GetId(), 501);
        EXPECT_EQ(doc.GetVersion(), 1);
        EXPECT_EQ(doc.GetDocumentType(), 1);
        EXPECT_EQ(doc.GetFirstPageId(), 101);
        // Checked in the store itself, not in the reply: the check-out must have registered user 5
        // as the holder.
        EXPECT_EQ(gStore->DocumentHolder(501), 5);

        SCDownloadDoc download;
        // The download asks by the name and type the check-out has just reported, so these two
        // fields of the record must be right for the file to be found.
        download.SetFileName(doc.GetName());
        download.SetDocumentType(doc.GetDocumentType());
        download.SetClientKind(2);
        ASSERT_TRUE(Run(download, call));
        EXPECT_EQ(download.GetDocumentFile(), L"Courier-Monday-p2.indd");
        EXPECT_EQ(Target(download.GetDocumentFile()), "page document 501, version 1\n");
    }

    // The check-in: synchronise (locks), upload the page document, check in.
    {
        ArdoServerCall call;
        // The synchronisation comes first: it locks the document and returns the page records that
        // the check-in sends back below.
        SCSyncDocPages sync;
        sync.SetDocumentId(501);
        sync.SetLocalVersion(1);
        SDInfoSyncDocPages page;
        page.SetPageId(101);
        page.SetPagePosition(0);
        sync.AddRecordParam2(page);
        sync.SetClientKind(2);
        ASSERT_TRUE(Run(sync, call));
        EXPECT_TRUE(gStore->DocumentLocked(501));
        ASSERT_EQ(sync.GetInfoSyncDocPagesCount(), 1);
        SDInfoSyncDocPages echoed;
        ASSERT_TRUE(sync.GetInfoSyncDocPages(0, echoed));
        EXPECT_EQ(echoed.GetPageId(), 101);

        SCUploadFile upload;
        // The file travels in a command of its own; the check-in that follows carries only
        // records. Without this step the check-in is refused with kNothingUploaded, as the next
        // test shows.
        upload.SetFile(Local("Courier-Monday-p2.indd", "page document 501, edited\n"), "PaginaInDesign");
        ASSERT_TRUE(Run(upload, call));

        SCCheckIn checkIn;
        SDInfoDoc sent;
        sent.SetId(501);
        sent.SetDocumentType(1);
        checkIn.SetInfoDocParam(sent);
        // The record from the synchronisation's reply is passed on, not the one built locally, so
        // it must survive being read and written again.
        checkIn.AddInfoSyncDocPages(echoed);
        checkIn.SetFirstPageId(101);
        ASSERT_TRUE(Run(checkIn, call)) << TwUTF8Conv::Narrow(checkIn.GetErrorMessage());
        SDInfoDoc result;
        ASSERT_TRUE(checkIn.GetInfoDoc(result));
        EXPECT_EQ(result.GetVersion(), 2);
    }
    // One check-in has three effects in the store: the version rises from 1 to 2, the holder is
    // cleared and the lock is gone.
    EXPECT_EQ(gStore->DocumentVersion(501), 2);
    EXPECT_EQ(gStore->DocumentHolder(501), 0);
    EXPECT_FALSE(gStore->DocumentLocked(501));

    // The next check-out, by another user, sees version 2 and downloads it.
    gUser = 6;
    // The folder is emptied so that the copy from the first download cannot be taken for the new
    // one.
    fs::remove_all(fTarget);
    fs::create_directories(fTarget);
    ArdoServerCall call;
    SCCheckOut again;
    // Page 102 belongs to the same document as page 101, so this check-out must also lead to
    // document 501.
    again.AddPageId(102);
    ASSERT_TRUE(Run(again, call));
    ASSERT_TRUE(again.GetInfoDoc(0, doc));
    EXPECT_EQ(doc.GetVersion(), 2);
    SCDownloadDoc download;
    download.SetFileName(doc.GetName());
    download.SetDocumentType(1);
    ASSERT_TRUE(Run(download, call));
    EXPECT_EQ(Target(download.GetDocumentFile()), "page document 501, edited\n");

    // The first version stays available.
    SCDownloadDocVersion old;
    old.SetDocumentId(501);
    old.SetVersion(1);
    // Emptied again, so that the old version's text can only come from this download and not from
    // a file already there.
    fs::remove_all(fTarget);
    fs::create_directories(fTarget);
    ASSERT_TRUE(Run(old, call));
    EXPECT_EQ(Target(old.GetDocumentFile()), "page document 501, version 1\n");

    // The latest version with its record, the file in the record.
    SCGetLastDocument last;
    last.SetDocumentId(501);
    // The caller states that it has version 1 while the server is at 2; the reply must bring the
    // newer record together with its file.
    last.SetLocalVersion(1);
    ASSERT_TRUE(Run(last, call));
    SDInfoDoc latest;
    ASSERT_TRUE(last.GetInfoDoc(latest));
    EXPECT_EQ(latest.GetVersion(), 2);
    EXPECT_EQ(Target(latest.GetFileAttachedName()), "page document 501, edited\n");

    // Asks for the figures alone: the type and the server's version must agree with what the
    // check-outs reported.
    SCGetDocumentInfo info;
    info.SetDocumentId(501);
    ASSERT_TRUE(Run(info, call));
    EXPECT_EQ(info.GetResultDocumentId(), 501);
    EXPECT_EQ(info.GetDocumentType(), 1);
    EXPECT_EQ(info.GetServerVersion(), 2);
}

// Refusals keep the server's state: a page another user holds, a check-in
// without a check-out or without the uploaded document; the unlock ends
// the synchronisation's lock and the undo the check-out.
TEST_F(StoreTest, RefusedCheckOutsAndCheckInsChangeNothing)
{
    ArdoServerCall call;
    // User 6 takes page 100, and with it document 500, so that the attempts of user 5 below meet a
    // document held by someone else.
    gUser = 6;
    SCCheckOut first;
    first.AddPageId(100);
    ASSERT_TRUE(Run(first, call));

    gUser = 5;
    SCCheckOut second;
    second.AddPageId(100);
    EXPECT_FALSE(Run(second, call));
    // The code is compared as well as the failure, so that an unrelated error does not pass for
    // the expected refusal.
    EXPECT_EQ(second.GetErrorCode(), EditorialStore::kHeldByOther);
    EXPECT_EQ(gStore->DocumentHolder(500), 6);

    SCCheckOut readOnly;
    // Reading is allowed although another user holds the document, and it must not change the
    // holder.
    readOnly.SetReadOnly(true);
    readOnly.AddPageId(100);
    ASSERT_TRUE(Run(readOnly, call));
    EXPECT_EQ(readOnly.GetInfoDocCount(), 1);
    EXPECT_EQ(gStore->DocumentHolder(500), 6);

    // Nothing has been uploaded in this test either, yet the expected code names the missing
    // check-out: the holder is what this refusal is about.
    SCCheckIn notMine;
    SDInfoDoc doc;
    doc.SetId(500);
    notMine.SetInfoDocParam(doc);
    EXPECT_FALSE(Run(notMine, call));
    EXPECT_EQ(notMine.GetErrorCode(), EditorialStore::kNotCheckedOut);

    // Back to the holder, so that the check-in gets past the check-out test and fails on the
    // missing upload instead.
    gUser = 6;
    SCSyncDocPages sync;
    sync.SetDocumentId(500);
    ASSERT_TRUE(Run(sync, call));
    EXPECT_TRUE(gStore->DocumentLocked(500));
    SCCheckIn nothingUploaded;
    nothingUploaded.SetInfoDocParam(doc);
    EXPECT_FALSE(Run(nothingUploaded, call));
    EXPECT_EQ(nothingUploaded.GetErrorCode(), EditorialStore::kNothingUploaded);
    EXPECT_EQ(gStore->DocumentVersion(500), 1);

    SCUnlockDocument unlock;
    unlock.AddDocumentId(500);
    ASSERT_TRUE(Run(unlock, call));
    // Lock and check-out are separate states: the unlock clears the lock, while user 6 remains the
    // holder until the undo.
    EXPECT_FALSE(gStore->DocumentLocked(500));
    EXPECT_EQ(gStore->DocumentHolder(500), 6);

    SCUndoCheckOut undo;
    // The undo names an entity, not a page or document; entity 600 lies on page 100, so document
    // 500 is the one released.
    undo.AddEIId(600);
    ASSERT_TRUE(Run(undo, call));
    EXPECT_EQ(gStore->DocumentHolder(500), 0);
}

// A binary checked out arrives with its file and is held; an upload over a
// transaction is invisible until its end; a failing step drops the whole
// transaction.
TEST_F(StoreTest, BinariesCheckOutAndTransactions)
{
    ArdoServerCall call;
    SCCheckOutBinaries checkOut;
    checkOut.AddBinaryId(700);
    ASSERT_TRUE(Run(checkOut, call));
    SDInfoBinaries info;
    ASSERT_TRUE(checkOut.GetInfoBinaries(0, info));
    EXPECT_EQ(info.GetId(), 700);
    EXPECT_EQ(info.GetName(), L"harbour.jpg");
    EXPECT_EQ(Target(info.GetFileAttachedName()), "harbour photograph\n");
    // The check-out is needed further down as well: the replacement of binary 700 in the
    // transaction is what ends it.
    EXPECT_EQ(gStore->BinaryHolder(700), 5);

    SCGetBinaryInfo holder;
    holder.SetBinaryId(700);
    holder.SetPanelValue(-1);
    ASSERT_TRUE(Run(holder, call));
    EXPECT_EQ(holder.GetHolderId(), 5);

    // Three commands, one transaction: the checked-out binary replaced, two new.
    auto upload = [&](SCImportBinaries& command, int id, const std::string& name, bool replace) {
        // Sends one record with one file through the given command, whose transaction state the
        // caller has already set. Id 0 asks for a new binary, another id with replace set
        // exchanges the file of that binary. The content is made from the name, for example
        // "boat.jpg content\n", so that the checks below can tell the files apart.
        SDInfoBinaries record;
        record.SetId(id);
        record.SetName(TwUTF8Conv::Wide(name));
        record.SetFile(Local(name, name + " content\n"));
        command.AddInfoBinariesParam(record);
        command.SetReplace(replace);
        return Run(command, call);
    };
    SCImportBinaries begin;
    begin.BeginTransaction();
    ASSERT_TRUE(upload(begin, 700, "harbour.jpg", true));
    // The first reply assigns the transaction's id; the later commands have to name it, and 0
    // would mean that none was opened.
    const int transaction = begin.GetResponse()->mTransactionId;
    ASSERT_NE(transaction, 0);
    SCImportBinaries next;
    next.ContinueTransaction(transaction);
    ASSERT_TRUE(upload(next, 0, "boat.jpg", false));
    SDInfoBinaries created;
    ASSERT_TRUE(next.GetInfoBinaries(0, created));
    // The reply already tells the id of the new binary although the store does not show it yet. It
    // is kept in order to ask for the same binary before and after the end.
    const int boatId = created.GetId();
    EXPECT_FALSE(gStore->BinaryExists(boatId));
    EXPECT_EQ(gStore->BinaryHolder(700), 5);

    // The same question asked over the wire: an unfinished binary is not listed, and reading past
    // the end of the empty list gives 0.
    SCCheckBinaryExist exist;
    exist.AddBinaryId(boatId);
    ASSERT_TRUE(Run(exist, call));
    EXPECT_EQ(exist.GetExistingIdCount(), 0);
    EXPECT_EQ(exist.GetExistingId(0), 0);

    SCImportBinaries end;
    // The ending command also carries an import of its own, so the last file and the end of the
    // transaction travel together.
    end.EndTransaction(transaction);
    ASSERT_TRUE(upload(end, 0, "quay.jpg", false));
    // Now all steps show at once: the new binary exists, 700 has its new content and is no longer
    // held.
    EXPECT_TRUE(gStore->BinaryExists(boatId));
    EXPECT_EQ(ardotest::ReadFile(gStore->BinaryFile(700)), "harbour.jpg content\n");
    EXPECT_EQ(ardotest::ReadFile(gStore->BinaryFile(boatId)), "boat.jpg content\n");
    EXPECT_EQ(gStore->BinaryHolder(700), 0);

    // A transaction whose second step names an unknown binary is dropped.
    const std::vector<int> before = gStore->BinaryIds();
    // The first step is valid and succeeds, so there is something to be dropped when the second
    // one fails.
    SCImportBinaries failingBegin;
    failingBegin.BeginTransaction();
    ASSERT_TRUE(upload(failingBegin, 0, "first.jpg", false));
    const int dropped = failingBegin.GetResponse()->mTransactionId;
    SCImportBinaries failing;
    failing.ContinueTransaction(dropped);
    // Replacing needs an existing binary, and 4242 is unknown to the store.
    EXPECT_FALSE(upload(failing, 4242, "unknown.jpg", true));
    EXPECT_EQ(failing.GetErrorCode(), EditorialStore::kUnknownObject);
    SCImportBinaries late;
    // After the failure the id no longer names a transaction, so it can be neither continued nor
    // ended; the end must not bring first.jpg into the store.
    late.EndTransaction(dropped);
    EXPECT_FALSE(upload(late, 0, "last.jpg", false));
    EXPECT_EQ(late.GetErrorCode(), EditorialStore::kNoSuchTransaction);
    // Comparing the whole list of ids shows that neither first.jpg nor last.jpg was left behind.
    EXPECT_EQ(gStore->BinaryIds(), before);

    // Thumbnail and interchange file, then the delete.
    SCDownloadBinThumbnails thumbnail;
    SDInfoBinaries asked;
    asked.SetId(700);
    thumbnail.AddRecordParam0(asked);
    ASSERT_TRUE(Run(thumbnail, call));
    // Binary 700 was replaced above, yet the thumbnail is still the one from the fixtures: the
    // import exchanges only the main file.
    EXPECT_EQ(Target(thumbnail.GetThumbnailFile()), "harbour thumbnail\n");
    SCGetBinaryInterchange interchange;
    interchange.SetBinaryId(701);
    ASSERT_TRUE(Run(interchange, call));
    EXPECT_EQ(Target(interchange.GetInterchangeFile()), "logo picture\n");
    SCDeleteBinaries remove;
    remove.SetBinaryId(701);
    ASSERT_TRUE(Run(remove, call));
    // The deletion stays in effect for the rest of the program, so later tests cannot count on
    // binary 701.
    EXPECT_FALSE(gStore->BinaryExists(701));
}

TEST_F(StoreTest, LibrariesCheckOutCheckInAndUndo)
{
    ArdoServerCall call;
    SCCheckoutLibraries checkOut;
    checkOut.AddLibraryId(800);
    ASSERT_TRUE(Run(checkOut, call));
    SDLibrary library;
    ASSERT_TRUE(checkOut.GetLibrary(0, library));
    EXPECT_EQ(library.GetId(), 800);
    EXPECT_EQ(Target(library.GetFileAttachedName()), "advert library, version 1\n");
    EXPECT_EQ(gStore->LibraryHolder(800), 5);

    SCCheckinLibraries checkIn;
    SDLibrary sent;
    sent.SetId(800);
    // The record needs just the id and the file; the name is left out because the library already
    // exists.
    sent.SetFile(Local("Adverts.indl", "advert library, version 2\n"));
    checkIn.AddLibrary(sent);
    checkIn.SetNewVersion(true);
    ASSERT_TRUE(Run(checkIn, call));
    EXPECT_EQ(gStore->LibraryVersion(800), 2);
    // A new version keeps the library checked out to its user, who goes on
    // editing it.
    EXPECT_EQ(gStore->LibraryHolder(800), 5);
    EXPECT_EQ(ardotest::ReadFile(gStore->LibraryFile(800)), "advert library, version 2\n");

    // Undoing a check-out sends no version flag and keeps the file.
    SCCheckinLibraries undo;
    SDLibrary undone;
    undone.SetId(800);
    undo.AddLibrary(undone);
    undo.SetUndoCheckout(true);
    // Looked at before the command runs, because preparing a request for the wire replaces its
    // null slots.
    EXPECT_EQ(undo.GetRequest()->mParams->item[2], nullptr);
    ASSERT_TRUE(Run(undo, call));
    // The undo releases the library but does not take back version 2, which had already been
    // checked in.
    EXPECT_EQ(gStore->LibraryHolder(800), 0);
    EXPECT_EQ(gStore->LibraryVersion(800), 2);

    SCImportLibraries import;
    SDLibrary added;
    // A new library has no id to send, so here the name identifies it.
    added.SetName(L"Mastheads.indl");
    added.SetFile(Local("Mastheads.indl", "mastheads\n"));
    import.AddLibrary(added);
    ASSERT_TRUE(Run(import, call));
    // The reply's update group brings the new library into the client's
    // lists.
    const SoapData group(import.GetUpdateGroup());
    ASSERT_EQ(group.GetArrayFieldCount(1), 1);
    SoapData created(9);
    // The fields used below are the object type in 0, the id in 1 and the name in 5. The id is
    // then looked up in the store, so the record must describe the library that was really
    // created.
    ASSERT_TRUE(group.GetRecordField(1, 0, created));
    EXPECT_EQ(created.GetIntField(0), 8);  // a library
    EXPECT_TRUE(gStore->LibraryExists(created.GetIntField(1)));
    EXPECT_EQ(created.GetStringField(5), L"Mastheads.indl");
    SCDeleteLibraries remove;
    remove.AddLibraryId(800);
    ASSERT_TRUE(Run(remove, call));
    EXPECT_FALSE(gStore->LibraryExists(800));
}

// A styles document checked out arrives in the target folder and is held;
// its check-in with the document's character styles makes the next version,
// which the next check-out and a download see; refusals change nothing.
TEST_F(StoreTest, StylesDocumentsCheckOutCheckInAndUndo)
{
    ArdoServerCall call;
    // Returns 0 on success and otherwise the error code, so that both outcomes can be compared in
    // one line. The style record is filled only when the command succeeded.
    const auto checkOut = [&](int id, SDDocStyle& style) {
        SCCheckoutDocStyles command;
        command.AddDocStyleId(id);
        const bool done = Run(command, call);
        // After a refusal there is no record to read, so the getter is required to succeed only if
        // the command did.
        EXPECT_TRUE(!done || command.GetDocStyle(0, style));
        return done ? 0 : command.GetErrorCode();
    };
    // Takes four decisions for one document: a null file sends none, undo gives up the check-out
    // without a new version, and keep leaves the document held after the check-in. One character
    // style goes along each time. The result is 0 or the error code, as with checkOut.
    const auto checkIn = [&](int id, TwFile* file, bool undo, bool keep) {
        SCCheckinDocStyles command;
        SDDocStyle sent;
        sent.SetId(id);
        if (file != nullptr)
            sent.SetFile(file);
        command.AddDocStyle(sent);
        if (undo)
            command.SetPlainCheckin(true);
        command.SetWithStyleInfo(keep);
        SDCharacterStyleInfo style;
        style.SetFirstText(L"Headline");
        style.SetSecondText(L"Bold 24");
        command.AddCharacterStyleInfo(style);
        return Run(command, call) ? 0 : command.GetErrorCode();
    };

    SDDocStyle style;
    ASSERT_EQ(checkOut(900, style), 0);
    EXPECT_EQ(style.GetId(), 900);
    EXPECT_EQ(Target(style.GetFileAttachedName()), "styles document 900, version 1\n");
    EXPECT_EQ(gStore->DocumentHolder(900), 5);

    // Another user can neither check it out nor in, but can download it.
    gUser = 6;
    EXPECT_EQ(checkOut(900, style), EditorialStore::kHeldByOther);
    EXPECT_EQ(checkIn(900, Local("styles.indd", "not mine\n"), false, false), EditorialStore::kNotCheckedOut);
    // Document 501 exists, but as a page document it counts as unknown here, just like an id the
    // store does not have.
    EXPECT_EQ(checkOut(501, style), EditorialStore::kUnknownObject);  // a page document
    gUser = 5;
    // Being the holder is not enough: a check-in that is not an undo must bring a file.
    EXPECT_EQ(checkIn(900, nullptr, false, false), EditorialStore::kMissingFile);
    // After four refusals the version and the holder are the same as after the first check-out.
    EXPECT_EQ(gStore->DocumentVersion(900), 1);
    EXPECT_EQ(gStore->DocumentHolder(900), 5);

    // Checked in and kept checked out, then checked in for good.
    ASSERT_EQ(checkIn(900, Local("Courier-Styles.indd", "styles document 900, version 2\n"), false, true), 0);
    EXPECT_EQ(gStore->DocumentVersion(900), 2);
    EXPECT_EQ(gStore->DocumentHolder(900), 5);
    // Must stop the test on a wrong size, since the next line reads element 0.
    ASSERT_EQ(gStore->DocumentStyles(900).size(), 1u);
    EXPECT_EQ(gStore->DocumentStyles(900)[0], std::make_pair(std::wstring(L"Headline"), std::wstring(L"Bold 24")));
    // Possible without another check-out only because the previous check-in kept the document
    // held; this one does not, so the holder becomes 0.
    ASSERT_EQ(checkIn(900, Local("Courier-Styles.indd", "styles document 900, version 3\n"), false, false), 0);
    EXPECT_EQ(gStore->DocumentVersion(900), 3);
    EXPECT_EQ(gStore->DocumentHolder(900), 0);

    // The next check-out sees the new version; undoing it keeps that version.
    gUser = 6;
    // Removes the copy of version 1, so that the text read below belongs to this check-out.
    fs::remove_all(fTarget);
    fs::create_directories(fTarget);
    ASSERT_EQ(checkOut(900, style), 0);
    EXPECT_EQ(Target(style.GetFileAttachedName()), "styles document 900, version 3\n");
    // With undo set the missing file is accepted, in contrast to the refusal above, and the
    // version stays at 3.
    ASSERT_EQ(checkIn(900, nullptr, true, false), 0);
    EXPECT_EQ(gStore->DocumentHolder(900), 0);
    EXPECT_EQ(gStore->DocumentVersion(900), 3);

    SCDownloadDocStyles download;
    download.AddDocStyleId(900);
    fs::remove_all(fTarget);
    fs::create_directories(fTarget);
    ASSERT_TRUE(Run(download, call));
    ASSERT_TRUE(download.GetDocStyle(0, style));
    EXPECT_EQ(Target(style.GetFileAttachedName()), "styles document 900, version 3\n");
    // Unlike a check-out, the download leaves the document without a holder.
    EXPECT_EQ(gStore->DocumentHolder(900), 0);
    SCDownloadDocStyles unknown;
    unknown.AddDocStyleId(4242);
    EXPECT_FALSE(Run(unknown, call));
    EXPECT_EQ(unknown.GetErrorCode(), EditorialStore::kUnknownObject);

    // An imported document becomes a styles document of its own.
    SCImportDocStyles import;
    import.SetFileName(L"Weekend-Styles.indd");
    import.SetFile(Local("Weekend-Styles.indd", "weekend styles\n"));
    SDCharacterStyleInfo caption;
    caption.SetFirstText(L"Caption");
    caption.SetSecondText(L"Italic 9");
    import.AddCharacterStyleInfo(caption);
    ASSERT_TRUE(Run(import, call));
    // The id is found by name in the store; 0 means that no such document was made.
    const int imported = gStore->FindDocument(L"Weekend-Styles.indd");
    ASSERT_NE(imported, 0);
    EXPECT_EQ(ardotest::ReadFile(gStore->DocumentFile(imported)), "weekend styles\n");
    EXPECT_EQ(gStore->DocumentStyles(imported).size(), 1u);
    // Checking the import out proves that it is registered as a styles document, since page
    // documents are refused by this command.
    ASSERT_EQ(checkOut(imported, style), 0);
    EXPECT_EQ(Target(style.GetFileAttachedName()), "weekend styles\n");
    SCImportDocStyles noFile;
    noFile.SetFileName(L"Empty.indd");
    EXPECT_FALSE(Run(noFile, call));
    EXPECT_EQ(noFile.GetErrorCode(), EditorialStore::kMissingFile);
}

// The documents of pages, documents and entities, each once, with their
// current files, versions and first pages, and the entities of each; an
// unknown page is refused. Reading them checks nothing out.
TEST_F(StoreTest, GetDocumentsOfPagesDocumentsAndEntities)
{
    ArdoServerCall call;
    // Remembered instead of written as fixed numbers, because the store is shared: after the first
    // test, for example, document 501 is still held by user 6.
    const int holders[] = {gStore->DocumentHolder(500), gStore->DocumentHolder(501)};
    SCGetDocuments get;
    // Four ids lead to just two documents: page 102 and id 501 name the one, id 500 and entity 600
    // the other. Each must come back once.
    get.AddFirstId(102);
    get.AddDocumentId(500);
    get.AddDocumentId(501);
    get.AddThirdId(600);
    get.SetClientKind(2);
    ASSERT_TRUE(Run(get, call)) << TwUTF8Conv::Narrow(get.GetErrorMessage());
    ASSERT_EQ(get.GetGDInfoDocCount(), 2);
    // The order is that of the first mention: page 102 brings 501 before 500 is named. The first
    // page is the document's own, so 501 reports 101 although 102 was asked for.
    const std::pair<int, int> expected[] = {{501, 101}, {500, 100}};  // document, first page
    for (int i = 0; i < 2; ++i) {
        SCGetDocuments::SDGDInfoDoc doc;
        ASSERT_TRUE(get.GetGDInfoDoc(i, doc));
        EXPECT_EQ(doc.GetId(), expected[i].first);
        EXPECT_EQ(doc.GetFirstPageId(), expected[i].second);
        // Compared with the store's current version, as other tests raise it; the same holds for
        // the file's content below.
        EXPECT_EQ(doc.GetVersion(), gStore->DocumentVersion(doc.GetId()));
        EXPECT_EQ(Target(doc.GetFileAttachedName()), ardotest::ReadFile(gStore->DocumentFile(doc.GetId())));
    }
    SDArrayInfoEI entities;
    ASSERT_TRUE(get.GetArrayInfoEI(entities));
    ASSERT_EQ(entities.GetInfoEICount(), 2);
    // The entities follow the order of the documents, not of their ids, so 601 comes before 600.
    const int expectedEntities[][3] = {{601, 101, 501}, {600, 100, 500}};  // entity, page, document, in document order
    for (int i = 0; i < 2; ++i) {
        SDInfoEI entity;
        ASSERT_TRUE(entities.GetInfoEI(i, entity));
        EXPECT_EQ(entity.GetEIId(), expectedEntities[i][0]);
        EXPECT_EQ(entity.GetPageId(), expectedEntities[i][1]);
        EXPECT_EQ(entity.GetDocumentId(), expectedEntities[i][2]);
    }
    EXPECT_EQ(gStore->DocumentHolder(500), holders[0]);
    EXPECT_EQ(gStore->DocumentHolder(501), holders[1]);

    SCGetDocuments unknown;
    unknown.AddFirstId(4242);
    EXPECT_FALSE(Run(unknown, call));
    EXPECT_EQ(unknown.GetErrorCode(), EditorialStore::kUnknownObject);
}

// Replies read without a server: the reply is stored as a call would.
void Answer(SoapCommand& command, std::initializer_list<xsd__anyType*> data)
{
    // The reply is built for the command's own code and handed over directly, so the getters can
    // be tested on exact data, including shapes the store would not send.
    auto* reply = new tws__CResponseData;
    *reply = *ardopeer::Reply(command.GetCode(), data);
    command.SetResponse(reply);
}

TEST(ServerCommandReplies, ListsPairsAndGroupsOfFour)
{
    SCGetCEPageStages stages;
    // One record in the outer list makes one stage. The reply has no further item, and the
    // reference stage then reads as 0.
    Answer(stages, {ardopeer::List({ardopeer::List({ardopeer::Int(3)})})});
    EXPECT_EQ(stages.GetCEPageStageCount(), 1);
    EXPECT_EQ(stages.GetReferenceStage(), 0);

    SCGetDepartments departments;
    // The bare number in the middle is not a record, yet it is counted: three entries, of which
    // index 1 cannot be read. A loop up to the count therefore has to check what GetDepartment
    // returns.
    Answer(departments, {ardopeer::List({ardopeer::Int(14), ardopeer::Int(1)}), ardopeer::Int(9),
                         ardopeer::List({ardopeer::Int(14), ardopeer::Int(2)})});
    ASSERT_EQ(departments.GetDepartmentCount(), 3);
    SODepartment department(static_cast<tws__array*>(nullptr));
    EXPECT_TRUE(departments.GetDepartment(2, department));
    EXPECT_EQ(department.GetId(), 2);
    EXPECT_FALSE(departments.GetDepartment(1, department));

    SCGetDefAuxDataInstPub groups;
    // The reply is flat, four items to an entry in the order id, kind, name, value. Nine items
    // give 9 / 4 = 2 entries, and the trailing 99 is ignored. Entry 1 starts at item 4 and reads
    // 2, 2, "Size", 7.
    Answer(groups, {ardopeer::Int(1), ardopeer::Int(4), ardopeer::Text(L"Date"), ardopeer::Int(0), ardopeer::Int(2),
                    ardopeer::Int(2), ardopeer::Text(L"Size"), ardopeer::Int(7), ardopeer::Int(99)});
    ASSERT_EQ(groups.GetEntryCount(), 2);
    int id = 0, kind = 0, value = 0;
    std::wstring name;
    ASSERT_TRUE(groups.GetEntry(1, id, kind, name, value));
    EXPECT_EQ(std::make_tuple(id, kind, name, value), std::make_tuple(2, 2, std::wstring(L"Size"), 7));
    EXPECT_FALSE(groups.GetEntry(2, id, kind, name, value));

    SCGetQueriesBinaryData pairs;
    // Here two items make an entry, so three items give 3 / 2 = 1 and the last number is left
    // over.
    Answer(pairs, {ardopeer::Int(4), ardopeer::Text(L"Photos"), ardopeer::Int(5)});
    ASSERT_EQ(pairs.GetEntryCount(), 1);
    ASSERT_TRUE(pairs.GetEntry(0, id, name));
    EXPECT_EQ(name, L"Photos");

    SCGetEIs search;
    // The first field of each record decides the class of the object: 6 becomes an SOInfEntity
    // with id 600, while 11 yields none.
    Answer(search, {ardopeer::List({ardopeer::List({ardopeer::Int(6), ardopeer::Int(600)}),
                                    ardopeer::List({ardopeer::Int(11), ardopeer::Int(1)})})});
    ASSERT_EQ(search.GetObjectCount(), 2);
    auto entity = search.GetObject(0);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetId(), 600);
    EXPECT_NE(dynamic_cast<SOInfEntity*>(entity.get()), nullptr);
    // Null is returned both for a counted record whose type gives no object and for an index past
    // the end, so callers must test each pointer.
    EXPECT_EQ(search.GetObject(1), nullptr);
    EXPECT_EQ(search.GetObject(2), nullptr);

    SCGetDocImagesPref images;
    // A resolution of 0 is read as 72, and the scale comes in thousandths: 1500 gives 1.5.
    Answer(images, {ardopeer::Int(0), ardopeer::Int(1500), ardopeer::Int(3)});
    EXPECT_EQ(images.GetResolution(), 72);
    EXPECT_DOUBLE_EQ(images.GetScale(), 1.5);
}

TEST(ServerCommandReplies, ExportParamAndUserPreferences)
{
    SCExportGroup group;
    // In each record the first field is the name and the third the value; the null between them
    // must not shift the value.
    Answer(group, {ardopeer::List({ardopeer::List({ardopeer::Text(L"Mode"), nullptr, ardopeer::Text(L"web")}),
                                   ardopeer::List({ardopeer::Text(L"URL"), nullptr, ardopeer::Text(L"https://a/1")})})});
    SDExportParam found;
    ASSERT_TRUE(group.FindExportParam(L"URL", found));
    EXPECT_EQ(found.GetValue(), L"https://a/1");
    // A failed search leaves the caller's record as it was, so a default set beforehand survives.
    SDExportParam untouched;
    untouched.SetValue(L"kept");
    EXPECT_FALSE(group.FindExportParam(L"Missing", untouched));
    EXPECT_EQ(untouched.GetValue(), L"kept");

    // Preferences: a text value, and a number where a text is asked for.
    SCSetUserPref set;
    // Three setters with different value types add to the same list in slot 0, in this order; the
    // index 2 used further down relies on it.
    set.AddTextPref(39, L"items", L"expanded");
    set.AddIntPref(23, 0, 0, 1);
    set.AddNumberPref(24, 1, 2, 0.5);
    ASSERT_EQ(set.GetParamListCount(0), 3);
    // The records written by the setters are served back as the reply, so the test covers both
    // directions: what is stored must be readable by the getters.
    tws__array* sent = set.GetRequest()->mParams->GetArray(0);
    SCGetUserPref get;
    auto* list = new tws__array;
    for (int i = 0; i < 3; ++i)
        list->Add(sent->GetArray(static_cast<uint64_t>(i)));
    Answer(get, {list});
    SDUserPref text;
    text.SetType(39);
    text.SetKey(L"items");
    EXPECT_EQ(get.GetStringPref(text), L"expanded");
    SDUserPref number;
    number.SetType(23);
    // Type 23 exists but holds a number; asked for as text it gives an empty string and no
    // conversion. A missing preference gives the same, so the caller cannot tell the two apart.
    EXPECT_EQ(get.GetStringPref(number), L"");
    SDUserPref missing;
    missing.SetType(30);
    EXPECT_EQ(get.GetStringPref(missing), L"");
    SOAuxData preference;
    // Index 2 is the number preference added last, with the keys 1 and 2.
    ASSERT_TRUE(get.GetSOAuxData(2, preference));
    EXPECT_EQ(preference.GetSecondKey(), 1);
    EXPECT_EQ(preference.GetThirdKey(), 2);
}

TEST(ServerCommandRequests, PropertyValuesAndQuerySelections)
{
    // The kind decides how the text is converted: 2 and 5 become an int, 3 a double, 4 a date, 1
    // and 6 stay text. An empty itemType belongs to the case that is refused.
    struct Case {
        int kind;
        std::wstring text;
        bool accepted;
        std::string itemType;
    } cases[] = {
        {5, L"1", true, typeid(xsd__int_).name()},     {5, L"0", true, typeid(xsd__int_).name()},
        {3, L"2.5", true, typeid(xsd__double_).name()}, {4, L"2026-12-13", true, typeid(xsd__date_).name()},
        {2, L"17", true, typeid(xsd__int_).name()},    {2, L"x", false, ""},
        {6, L"/a/b", true, typeid(xsd__string_).name()}, {1, L"plain", true, typeid(xsd__string_).name()},
    };
    for (const Case& c : cases) {
        // A new command for each case, so that slot 3 cannot hold a value from the case before.
        SCSetProperty command;
        EXPECT_EQ(command.SetValueOfKind(c.kind, c.text), c.accepted) << c.kind;
        const xsd__anyType* item = command.GetRequest()->mParams->item[3];
        if (!c.accepted) {
            // Text that is no number is refused, and the slot stays null instead of receiving a 0.
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        // typeid of the dereferenced pointer gives the exact class of the item, where a
        // dynamic_cast would also accept a derived one.
        EXPECT_EQ(typeid(*item).name(), c.itemType) << c.kind;
    }
    SCSetProperty boolean;
    boolean.SetValueOfKind(5, L"1");
    // Kind 5 is a truth value sent as the number 1, not as an xsd__boolean_.
    EXPECT_EQ(boolean.GetRequest()->mParams->GetInt(3), 1);

    SCExecuteQuery plain;
    // An empty selection leaves the slot null; it must not become a pair of empty brackets.
    plain.SetSelectedItemIds({});
    plain.SetFrontPageIds({});
    EXPECT_EQ(plain.GetRequest()->mParams->item[3], nullptr);
    EXPECT_EQ(plain.GetRequest()->mParams->item[5], nullptr);
    SCExecuteQuery selected;
    selected.SetDocumentId(1234567);
    selected.SetSelectedItemIds({4, 15, 9});
    // The id is sent as text without separators between the digits, and the selection as a
    // bracketed list in the order given, not sorted.
    EXPECT_EQ(selected.GetRequest()->mParams->GetString(1), L"1234567");
    EXPECT_EQ(selected.GetRequest()->mParams->GetString(3), L"(4,15,9)");

    SCCheckIn checkIn;
    SDInfoEI ei;
    ei.SetEIId(77);
    checkIn.AddInfoEIParam(ei);
    // The entity added by the setter lands in slot 10 and is read back from the request; index 1
    // lies past the single entry and is refused.
    EXPECT_EQ(checkIn.GetParamListCount(10), 1);
    SDInfoEI back;
    ASSERT_TRUE(checkIn.GetInfoEIParam(0, back));
    EXPECT_EQ(back.GetEIId(), 77);
    EXPECT_FALSE(checkIn.GetInfoEIParam(1, back));
}

// Links from the server are opened only as http or https, and reach the
// launcher as one argument, never through a shell.
TEST(OpenURL, OnlyWebLinksReachTheLauncherAsOneArgument)
{
    struct Case {
        const wchar_t* url;
        bool web;
    } cases[] = {
        {L"http://example.org/a?b=1", true}, {L"HTTPS://Example.org", true}, {L"https://", false},
        {L"file:///etc/passwd", false},      {L"javascript:alert(1)", false}, {L"http://a b", false},
        {L"http://a/\nrm", false},          {L"", false},                     {L"ftp://host/file", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArdoIsWebURL(c.url), c.web) << TwUTF8Conv::Narrow(c.url);

    ardotest::TempDir dir("open-url");
    const std::string launcher = dir / "launcher";
    const std::string record = dir / "arguments";
    // The script records the number of its arguments and then each on a line. It writes to a
    // temporary name and renames it at the end, so the wait below does not find a half-written
    // record.
    ardotest::WriteFile(launcher, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + ".tmp'\nmv '" + record +
                                      ".tmp' '" + record + "'\n");
    // Without the execute permission the script could not be started.
    fs::permissions(launcher, fs::perms::owner_all);
    EXPECT_FALSE(ArdoOpenWebURL(L"file:///etc/passwd", launcher));
    // Full of characters a shell would act on: a command substitution, a variable, backquotes,
    // separators and quotes. It has no blank, so it still counts as a web link.
    const std::wstring tricky = L"https://example.org/$(touch${IFS}pwned);x=`id`&y='1'";
    ASSERT_TRUE(ArdoOpenWebURL(tricky, launcher));
    // The launcher is a process of its own and may finish after the call has returned. The loop
    // looks every 10 ms, at most 6000 times, so it gives up after about 60 seconds.
    for (int i = 0; i < 6000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count: the link arrived in one piece, with each special
    // character unchanged.
    EXPECT_EQ(ardotest::ReadFile(record), "1\n" + TwUTF8Conv::Narrow(tricky) + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // A launcher that cannot be started must be reported as a failure even though the link itself
    // is acceptable.
    EXPECT_FALSE(ArdoOpenWebURL(L"https://example.org", dir / "no-such-launcher"));
}

}  // namespace
