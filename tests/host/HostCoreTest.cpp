// The stand-in host's core, in process: object model, documents, undo,
// files, services and idle tasks.

#include "HostTestObjects.h"

#include "CAlert.h"
#include "HostDump.h"
#include "HostExtensionEvents.h"
#include "HostLayout.h"
#include "HostSession.h"
#include "IBlackBoxData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IIdleTask.h"
#include "ILayout.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "IRunLoop.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unistd.h>

using ardotest::ReadFile;
using ardotest::TempDir;
using ardotest::WriteFile;

namespace {

// Drives a live host session and judges it by what it leaves behind: counters on a page, undo
// levels, dumps, recorded messages and the shared test event log. Each fixture test gets a fresh
// session with the test module registered, and reaches documents through the file handler and
// their history through the undo facility. The global error code is shared state: while it is set,
// commands are refused, so a test that provokes a failure resets it before going on. Interface
// pointers must be released before the session ends, since the teardown counts surviving
// implementations. The string conversions at the end need no session.
class HostCore : public testing::Test {
protected:
    // The event log outlives a single test, so it is emptied first. The session has to exist
    // before the module is registered and before the application can be asked for its interfaces.
    void SetUp() override
    {
        TestEvents().clear();
        fSession = std::make_unique<HostSession>();
        RegisterTestModule();
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        // QueryInterface returns an untyped interface, hence the casts; the pointers then hold the
        // results until TearDown.
        fFiles.reset(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        fUndo.reset(static_cast<IUndoFacility*>(app->QueryInterface(IID_IUNDOFACILITY)));
    }

    // The order matters: both pointers refer to objects of the session, so they go first. The live
    // count is read only after the session is gone, when a non-zero value means a reference was
    // kept somewhere.
    void TearDown() override
    {
        fFiles.reset();
        fUndo.reset();
        fSession.reset();
        EXPECT_EQ(TestLiveObjects(), 0) << "implementations outlived the session";
    }

    // A new document and its first page.
    UIDRef NewDocument()
    {
        // Each call overwrites fPage, so the page helpers work on the document made last.
        const UIDRef document = fFiles->NewDocument(PMString("Test"));
        InterfacePtr<IPageList> pages(document, IID_IPAGELIST);
        fPage = UIDRef(document.GetDataBase(), pages->GetNth(0));
        return document;
    }

    // Looks the counter up anew on each call, so it sees the state after an undo or a reopening.
    // The value -999 marks a missing object or interface; no test sets it, so it cannot pass for a
    // real count such as 0.
    int32_t Counter(const UIDRef& ref)
    {
        InterfacePtr<ITestCounter> counter(ref, IID_ITESTCOUNTER);
        return counter ? counter->Get() : -999;
    }

    // Declared before the interface pointers: members are destroyed in reverse order, so the
    // session would go last even without TearDown.
    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IDocFileHandler> fFiles;
    InterfacePtr<IUndoFacility> fUndo;
    // A database and UID pair, not a reference to an object: it can still be asked about a deleted
    // page and resolves again once undo brings the page back.
    UIDRef fPage;
};

TEST_F(HostCore, ResolvesClassesWithParentsAndAddInsAndKeepsIdSpacesApart)
{
    InterfacePtr<IObjectModel> model(GetExecutionContextSession(), IID_IOBJECTMODEL);
    ASSERT_TRUE(model);
    // The derived class inherits the page's interfaces and the add-ins made
    // to the page class, and its own definition wins over the add-in.
    EXPECT_EQ(model->GetImplementation(kTestDerivedPageBoss, IID_IHIERARCHY),
              model->GetImplementation(kPageBoss, IID_IHIERARCHY));
    EXPECT_EQ(model->GetImplementation(kTestDerivedPageBoss, IID_ITESTCOUNTER), ImplementationID(0x7E0200));
    // Derivation is checked both ways, since a symmetric answer would pass a single check.
    EXPECT_TRUE(model->IsClassDerivedFrom(kTestDerivedPageBoss, kPageBoss));
    EXPECT_FALSE(model->IsClassDerivedFrom(kPageBoss, kTestDerivedPageBoss));
    // The add-in was made to the page class, so a class outside that line must not show it.
    EXPECT_EQ(model->GetImplementation(kDocBoss, IID_ITESTCOUNTER), kInvalidImpl);
    EXPECT_EQ(model->GetImplementationPlugin(ImplementationID(0x7E0200)), kTestPluginID);

    // A second record under a taken id is refused and reported.
    ImplementationRecord duplicate = *GetModuleImplementationList();
    // The copy keeps its implementation id and only comes from a different plug-in, which is not
    // enough to make it acceptable.
    EXPECT_FALSE(model->RegisterImplementation(&duplicate, PluginID(0x7E9999)));
    // The refusal must be the latest message, so nothing may be registered or reported between the
    // two checks.
    EXPECT_NE(fSession->GetMessages().back().find("registered already"), std::string::npos);
}

// Follows the live count through one command: 0 before, 1 with the command interface, 2 once its
// data is asked for, and 0 after the block has released its pointers.
TEST_F(HostCore, ObjectsAreReferenceCountedAndMadeOnDemand)
{
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kTestSetCounterCmdBoss));
        ASSERT_TRUE(command);
        EXPECT_EQ(TestLiveObjects(), 1);  // the data interface is not made yet
        InterfacePtr<ITestCounterCmdData> data(command, IID_ITESTCOUNTERCMDDATA);
        EXPECT_EQ(TestLiveObjects(), 2);
        // Asks one interface for itself: the object must hand out the existing implementation, not
        // a second one.
        InterfacePtr<ITestCounterCmdData> same(data, IID_ITESTCOUNTERCMDDATA);
        EXPECT_EQ(same.get(), data.get());
        // An interface the class does not have gives a null pointer, not an error.
        EXPECT_FALSE(InterfacePtr<IHierarchy>(command, IID_IHIERARCHY));
        // The class belongs to the whole object, so asking through the data interface names the
        // command's class. The command lives outside a document and so has no database.
        EXPECT_EQ(GetClass(data), kTestSetCounterCmdBoss);
        EXPECT_EQ(GetDataBase(data), nullptr);
    }
    EXPECT_EQ(TestLiveObjects(), 0);  // the last reference took the object
    // An unregistered class id yields null.
    EXPECT_EQ(CreateObject(ClassID(0x1234567), IID_ICOMMAND), nullptr);
}

TEST_F(HostCore, DocumentsHoldObjectsByUidWithTheirClass)
{
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    EXPECT_EQ(db->GetClass(db->GetRootUID()), kDocBoss);
    EXPECT_EQ(db->GetClass(fPage.GetUID()), kPageBoss);
    // The spread and page made with the document count neither as a change nor as an undoable
    // step.
    EXPECT_FALSE(db->IsModified());
    EXPECT_FALSE(fUndo->CanUndo(db));

    InterfacePtr<IHierarchy> page(fPage, IID_IHIERARCHY);
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    InterfacePtr<ISpread> spread(db, spreads->GetNth(0), IID_ISPREAD);
    // The page's parent is the spread's pages layer, not the spread itself.
    EXPECT_EQ(page->GetParentUID(), spread->GetPagesLayerUID());
    EXPECT_EQ(spread->GetNthPageUID(0), fPage.GetUID());
    const UID item = HostLayout::NewPageItem(db, spreads->GetNth(0));
    EXPECT_EQ(db->GetClass(item), kSplineItemBoss);
    // From UID to interface and back to a UIDRef: an object in a document knows its own address.
    EXPECT_EQ(GetUIDRef(InterfacePtr<IHierarchy>(db, item, IID_IHIERARCHY)), UIDRef(db, item));
    EXPECT_TRUE(db->IsModified());
    EXPECT_EQ(HostLayout::NewPageItem(db, fPage.GetUID()), kInvalidUID);  // items live on spreads
    // A UID is given out only for a registered class.
    EXPECT_EQ(db->NewUID(ClassID(0x1234567)), kInvalidUID);
}

// Three commands set 1, 2 and 3, giving three steps. Undoing two leaves 1 with two steps to redo;
// one redo gives 2; undoing the remaining two gives the initial 0.
TEST_F(HostCore, UndoAndRedoRestoreWhatEachStepChanged)
{
    NewDocument();
    IDataBase* db = fPage.GetDataBase();
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 1), kSuccess);
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 2), kSuccess);
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 3), kSuccess);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 3);
    EXPECT_EQ(fUndo->GetUndoName(db), PMString("Set Counter"));

    EXPECT_EQ(fUndo->UndoSteps(db, 2), kSuccess);
    EXPECT_EQ(Counter(fPage), 1);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 1);
    EXPECT_EQ(fUndo->GetRedoLevel(db), 2);
    EXPECT_EQ(fUndo->Redo(db), kSuccess);
    EXPECT_EQ(Counter(fPage), 2);
    // Asking for more steps than exist still succeeds, but a further Undo with an empty history
    // fails.
    EXPECT_EQ(fUndo->UndoSteps(db, 10), kSuccess);  // as many as there are
    EXPECT_EQ(Counter(fPage), 0);
    EXPECT_EQ(fUndo->Undo(db), kFailure);
    // The command's own Undo and Redo ran after the host restored the state.
    std::vector<std::string> commandEvents;
    // The log can hold other events as well, so only the undo and redo entries are compared.
    std::copy_if(TestEvents().begin(), TestEvents().end(), std::back_inserter(commandEvents),
                 [](const std::string& event) { return event == "undo" || event == "redo"; });
    // Two undos from the first UndoSteps, one redo, then two from the second; the failed Undo at
    // the end adds no entry.
    EXPECT_EQ(commandEvents, (std::vector<std::string>{"undo", "undo", "redo", "undo", "undo"}));

    // A new change ends what could be redone.
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 7), kSuccess);
    EXPECT_FALSE(fUndo->CanRedo(db));
    // The history was empty before this command, so it is the only step.
    EXPECT_EQ(fUndo->GetUndoLevel(db), 1);
}

TEST_F(HostCore, UndoRestoresAnAbsentValueAndSnapshotsWithoutTouchingTransientState)
{
    NewDocument();
    IDataBase* db = fPage.GetDataBase();
    const BlackBoxKey key(0xC1A03);
    {
        InterfacePtr<ITestMark> mark(fPage, IID_ITESTMARK);
        // Set outside the transaction and not part of the undoable state, so neither undo nor redo
        // may change it.
        mark->SetTransient(42);
        // Both writes share one transaction and therefore one step: the single Undo below must
        // take back the data and the mark together.
        db->BeginTransaction();
        InterfacePtr<IBlackBoxData>(fPage, IID_IBLACKBOXDATA)->Write(key, "abc", 3);
        mark->Set(5);
        db->EndTransaction();
    }
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // The key had no value before, so undo has to remove it, which shows as length 0.
    EXPECT_EQ(InterfacePtr<IBlackBoxData>(fPage, IID_IBLACKBOXDATA)->GetDataLength(key), 0);
    // The earlier pointer was released with its block, yet the fresh query still finds 42: undo
    // writes back the saved mark without discarding the transient value beside it.
    InterfacePtr<ITestMark> mark(fPage, IID_ITESTMARK);
    EXPECT_EQ(mark->Get(), 0);
    EXPECT_EQ(mark->GetTransient(), 42);
    ASSERT_EQ(fUndo->Redo(db), kSuccess);
    char bytes[3] = {};
    EXPECT_EQ(InterfacePtr<IBlackBoxData>(fPage, IID_IBLACKBOXDATA)->Read(key, bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    // Read through the pointer obtained before the redo, so the restored value has to reach an
    // object that is in use.
    EXPECT_EQ(mark->Get(), 5);
}

// Builds three steps: the new item, the counter and the deletion. The first Undo brings the page
// back, the next two take back the counter and the item, and one Redo makes the item again under
// its old UID.
TEST_F(HostCore, UndoTakesBackCreatedAndDeletedObjects)
{
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    const UID item = HostLayout::NewPageItem(db, spreads->GetNth(0));
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 9), kSuccess);

    db->BeginTransaction();
    ASSERT_TRUE(db->DeleteUID(fPage.GetUID()));
    db->EndTransaction();
    EXPECT_FALSE(fPage.ExistsInDB());
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    EXPECT_EQ(Counter(fPage), 9);  // back with its data
    ASSERT_EQ(fUndo->UndoSteps(db, 2), kSuccess);
    EXPECT_FALSE(db->IsValidUID(item));
    ASSERT_EQ(fUndo->Redo(db), kSuccess);
    EXPECT_EQ(db->GetClass(item), kSplineItemBoss);
}

// The test command fails on negative values, but only after it has written them, as the -3 kept
// further down shows. The value 4 after a failure is therefore the work of the host's rollback.
TEST_F(HostCore, FailuresAndSequencesRollBackOrMakeOneStep)
{
    NewDocument();
    IDataBase* db = fPage.GetDataBase();
    ASSERT_EQ(SetCountersByCommand(UIDList(fPage), 4), kSuccess);

    // A failing command on its own is rolled back and leaves no step.
    EXPECT_EQ(SetCountersByCommand(UIDList(fPage), -1), kFailure);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorString(), PMString("negative counter"));
    EXPECT_EQ(Counter(fPage), 4);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 1);
    // Nothing runs while the error is set.
    EXPECT_EQ(SetCountersByCommand(UIDList(fPage), 8), kFailure);
    // The 8 was never written, as the error left by the failed command was still set.
    EXPECT_EQ(Counter(fPage), 4);
    // Without this reset the commands of the next sequence would be refused too.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);

    // A sequence is one step.
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    sequence->SetName(PMString("Both"));
    SetCountersByCommand(UIDList(fPage), 5);
    SetCountersByCommand(UIDList(fPage), 6);
    EXPECT_EQ(CmdUtils::EndCommandSequence(sequence), kSuccess);
    // The first command plus the sequence makes two, though three commands succeeded.
    EXPECT_EQ(fUndo->GetUndoLevel(db), 2);
    EXPECT_EQ(fUndo->GetUndoName(db), PMString("Both"));
    ASSERT_EQ(fUndo->Undo(db), kSuccess);
    // Back to 4, not 5: one undo takes back both commands of the sequence.
    EXPECT_EQ(Counter(fPage), 4);

    // A sequence that ends with the error set is rolled back whole...
    sequence = CmdUtils::BeginCommandSequence();
    SetCountersByCommand(UIDList(fPage), 5);
    SetCountersByCommand(UIDList(fPage), -2);
    EXPECT_EQ(CmdUtils::EndCommandSequence(sequence), kFailure);
    // The 5 had succeeded on its own, but is taken back along with the failed -2.
    EXPECT_EQ(Counter(fPage), 4);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 1);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);

    // ...and one whose caller cleared the error keeps what was done.
    sequence = CmdUtils::BeginCommandSequence();
    SetCountersByCommand(UIDList(fPage), 5);
    SetCountersByCommand(UIDList(fPage), -3);
    // Has to come before the sequence ends, because the outcome is decided by the error code at
    // that moment.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(CmdUtils::EndCommandSequence(sequence), kSuccess);
    EXPECT_EQ(Counter(fPage), -3);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 2);

    // An aborted transaction is rolled back.
    db->BeginTransaction();
    // Written directly, without a command: the transaction alone is enough for the rollback.
    InterfacePtr<ITestCounter>(fPage, IID_ITESTCOUNTER)->Set(100);
    db->AbortTransaction();
    EXPECT_EQ(Counter(fPage), -3);
    EXPECT_EQ(fUndo->GetUndoLevel(db), 2);
}

// An error code set without a text is named by the error-string service
// that owns the code's prefix, from its own table; a text set with the code
// wins, and codes no table names have no text.
TEST_F(HostCore, ErrorCodesWithoutATextAreNamedByTheirPluginsService)
{
    // The table below stores this text's address; a null pointer there means that the code is set
    // alone.
    const PMString given("given text");
    const struct {
        ErrorCode code;
        const PMString* text;
        const char* expected;
    } cases[] = {
        {0x7E0001, nullptr, "The counter is out of range."},
        {0x7E00FF, nullptr, "Last code."},
        {0x7E0001, &given, "given text"},
        {0x7E0002, nullptr, ""},  // in another table of the prefix
        {0x7E0100, nullptr, ""},  // past the prefix's codes
        {kFailure, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Names the code in a failure message, as the cases share the same check.
        SCOPED_TRACE(c.code);
        ErrorUtils::PMSetGlobalErrorCode(c.code, c.text);
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorString().GetUTF8String(), c.expected);
    }
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_TRUE(ErrorUtils::PMGetGlobalErrorString().IsEmpty());
}

TEST_F(HostCore, SavedDocumentsOpenAgainWithEveryObjectAndValue)
{
    TempDir dir;
    const UIDRef document = NewDocument();
    IDataBase* db = document.GetDataBase();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    const UID item = HostLayout::NewPageItem(db, spreads->GetNth(0));
    // A story and a page item join the page, so that the dump compares objects of several classes.
    HostLayout::NewStory(db);
    SetCountersByCommand(UIDList(fPage), 11);
    db->BeginTransaction();
    // The bytes include a zero, so a value handled as a C string would be cut after one byte. A
    // second key goes on the document itself to cover data on two objects.
    InterfacePtr<IBlackBoxData>(UIDRef(db, item), IID_IBLACKBOXDATA)->Write(BlackBoxKey(0xC1A01), "\x01\x00\x02", 3);
    InterfacePtr<IBlackBoxData>(document, IID_IBLACKBOXDATA)->Write(BlackBoxKey(0xC1A00), "doc", 3);
    db->EndTransaction();

    const std::string path = dir / "doc.ardodoc";
    ASSERT_EQ(fFiles->SaveAs(document, path), kSuccess);
    // Taken before Close, while the database is still there to be dumped.
    const std::string before = HostDumpDocument(db);
    EXPECT_FALSE(db->IsModified());
    EXPECT_EQ(db->GetSysFile(), path);
    // Needed for a real reading: opening the path of an open document gives back that document,
    // and the comparison would prove nothing.
    ASSERT_EQ(fFiles->Close(document), kSuccess);

    const UIDRef opened = fFiles->Open(path);
    ASSERT_NE(opened, UIDRef::gNull) << ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
    std::string after = HostDumpDocument(opened.GetDataBase());
    EXPECT_EQ(after, before);
    EXPECT_EQ(InterfacePtr<IDocument>(opened, IID_IDOCUMENT)->GetName(), PMString("doc.ardodoc"));
    // The history is not stored in the file.
    EXPECT_FALSE(fUndo->CanUndo(opened.GetDataBase()));
    // The old UID is looked up in the new database, so UIDs must survive saving.
    EXPECT_EQ(Counter(UIDRef(opened.GetDataBase(), fPage.GetUID())), 11);
    // Opening the same file again gives the open document.
    EXPECT_EQ(fFiles->Open(dir.Path() + "/./doc.ardodoc"), opened);
}

TEST_F(HostCore, DamagedFilesFailWithAClearErrorAndOpenNothing)
{
    TempDir dir;
    const UIDRef document = NewDocument();
    SetCountersByCommand(UIDList(fPage), 3);
    const std::string good = dir / "good.ardodoc";
    // A copy leaves the document without a path of its own, so opening this file at the end reads
    // it from disk.
    ASSERT_EQ(fFiles->SaveACopy(document, good), kSuccess);
    EXPECT_TRUE(document.GetDataBase()->GetSysFile().empty());  // a copy changes nothing
    const std::string bytes = ReadFile(good);

    // Gives a copy with one bit changed and leaves the good bytes alone; 0x61, for instance,
    // becomes 0x21. The exclusive or guarantees that the byte differs.
    auto flipped = [&bytes](size_t offset) {
        std::string copy = bytes;
        copy[offset] = static_cast<char>(copy[offset] ^ 0x40);
        return copy;
    };
    // Content cut short is reported as truncated, while extra bytes or a changed bit count as
    // damage and content of a foreign kind as no document. The messages are matched as parts of
    // the full text.
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"empty", "", "not a document"},
        {"foreign", "PK\x03\x04 some zip file with a long enough tail", "not a document"},
        {"short header", bytes.substr(0, 20), "truncated"},
        {"truncated data", bytes.substr(0, bytes.size() - 5), "truncated"},
        {"trailing bytes", bytes + "xx", "damaged"},
        {"flipped data byte", flipped(bytes.size() - 3), "damaged"},
        {"flipped header byte", flipped(17), "damaged"},
    };
    for (const auto& item : cases) {
        const std::string path = dir / (std::string(item.name) + ".ardodoc");
        WriteFile(path, item.content);
        // Clears the previous case's error, so that the message read below comes from this file.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        EXPECT_EQ(fFiles->Open(path), UIDRef::gNull) << item.name;
        const std::string message = ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        EXPECT_NE(message.find(item.message), std::string::npos) << item.name << ": " << message;
        // The message has to name the file as well as the reason.
        EXPECT_NE(message.find(path), std::string::npos) << item.name << ": " << message;
    }
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(fFiles->Open(dir / "missing.ardodoc"), UIDRef::gNull);
    InterfacePtr<IDocumentList> list(InterfacePtr<IApplication>(GetExecutionContextSession()->QueryApplication())->QueryDocumentList());
    // Only the document made at the start is listed: the failed openings left none behind.
    EXPECT_EQ(list->GetDocCount(), 1);
    // The untouched bytes do open, so the failures above came from the changes made to them.
    EXPECT_NE(fFiles->Open(good), UIDRef::gNull);
}

TEST_F(HostCore, ServicesStartAndStopInOrderAndRespondToDocumentSignals)
{
    // Startup is a separate call from making the session; services and idle tasks depend on it.
    fSession->Startup();
    const UIDRef document = NewDocument();
    fFiles->Close(document);
    // Shutdown comes early here, so the pointers are released before it instead of in TearDown,
    // which then finds them empty.
    fFiles.reset();
    fUndo.reset();
    fSession->Shutdown();
    // The whole log is compared, so an extra, missing or misplaced event fails.
    EXPECT_EQ(TestEvents(), (std::vector<std::string>{"startup", "signal 3596 document", "signal 3609 document",
                                                      "signal 3610", "shutdown"}));
}

// RunIdlePass returns how many tasks it called, so 0 means that the task is waiting or gone.
TEST_F(HostCore, IdleTasksRunUntilUninstalledAndWaitWhileTheHostIsBusy)
{
    fSession->Startup();
    EXPECT_EQ(fSession->GetInstalledIdleTasks(), (std::vector<std::string>{"test idle task"}));
    EXPECT_EQ(fSession->RunIdlePass(), 1);
    fSession->SetIdleFlags(IIdleTask::kModalDialogUp);
    EXPECT_EQ(fSession->RunIdlePass(), 1);  // told it is busy, it waits for a flag change
    EXPECT_EQ(fSession->RunIdlePass(), 0);
    fSession->SetIdleFlags(0);
    EXPECT_EQ(fSession->RunIdlePass(), 1);
    InterfacePtr<IIdleTask>(GetExecutionContextSession(), IID_ITESTIDLETASK)->UninstallTask();
    EXPECT_EQ(fSession->RunIdlePass(), 0);
    // The task ran three times, but the call made while the dialog flag was set is not logged as
    // idle work. The two entries come from the first pass and the one after the flags were
    // cleared.
    EXPECT_EQ(std::count(TestEvents().begin(), TestEvents().end(), "idle"), 2);
}

TEST_F(HostCore, TheIdleLoopCallsBackForWatchedDescriptorsThatAreReadable)
{
    // The first end is for reading and the second for writing.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    InterfacePtr<IRunLoop> loop(GetExecutionContextSession(), IID_IRUNLOOP);
    ASSERT_TRUE(loop);
    std::string read;
    // Takes one byte per call and appends it to the local string. That string hides the system
    // function of the same name, hence the leading colons below.
    loop->WatchFd(pipeEnds[0], [&read](int fd) {
        char c = 0;
        if (::read(fd, &c, 1) == 1)
            read += c;
    });
    fSession->RunIdlePass();
    EXPECT_EQ(read, "");  // nothing to read: no call
    ASSERT_EQ(write(pipeEnds[1], "a", 1), 1);
    fSession->RunIdlePass();
    EXPECT_EQ(read, "a");
    // The waiting loop calls back as the byte arrives, from another thread.
    std::thread writer([&pipeEnds] { EXPECT_EQ(write(pipeEnds[1], "b", 1), 1); });
    // The callback runs on this thread inside the loop; the other thread only writes to the pipe,
    // so the string needs no lock.
    fSession->RunIdleFor(300);
    writer.join();
    EXPECT_EQ(read, "ab");
    // Stops the watch before the descriptors are closed. The "c" written next stays in the pipe,
    // which shows that readable data alone no longer causes a call.
    loop->UnwatchFd(pipeEnds[0]);
    ASSERT_EQ(write(pipeEnds[1], "c", 1), 1);
    fSession->RunIdlePass();
    EXPECT_EQ(read, "ab");
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// The extension-event bus on the session: an event reaches the functions
// registered for its type, in order, then the shell's monitor; a function
// registered once per type; removed, it hears nothing more. The one-line
// form of an event and the data read back from it are the same bytes.
std::vector<std::string> gHeard;
// Plain functions, registered and removed by address, so they report through the global list. The
// two record different fields, which shows who was called and that type, data and extension id
// arrive intact.
void FirstListener(const ExtensionEvent& event) { gHeard.push_back("first " + event.type + " " + event.data); }
void SecondListener(const ExtensionEvent& event) { gHeard.push_back("second " + event.extensionId); }

TEST_F(HostCore, ExtensionEventsReachTheListenersOfTheirType)
{
    gHeard.clear();
    InterfacePtr<IExtensionEvents> events(GetExecutionContextSession(), IID_IEXTENSIONEVENTS);
    ASSERT_TRUE(events);
    // Pins the numeric id, so that a renumbering shows up here.
    EXPECT_EQ(IID_IEXTENSIONEVENTS.Get(), 134401u);
    std::vector<std::string> monitored;
    // Captures a local list by reference, so the monitor must be taken off again before the test
    // returns.
    HostExtensionEventsSetMonitor([&monitored](const ExtensionEvent& event) { monitored.push_back(event.type); });
    EXPECT_TRUE(events->AddEventListener("a.ok", &FirstListener));
    EXPECT_FALSE(events->AddEventListener("a.ok", &FirstListener)) << "once per type";
    EXPECT_TRUE(events->AddEventListener("a.ok", &SecondListener));
    EXPECT_TRUE(events->AddEventListener("a.other", &SecondListener));
    // An empty type or a null function is refused instead of being stored.
    EXPECT_FALSE(events->AddEventListener("", &FirstListener));
    EXPECT_FALSE(events->AddEventListener("a.ok", nullptr));

    EXPECT_TRUE(events->DispatchEvent({"a.ok", 1, "IDSN", "panel", "x y"}));
    // An event without listeners still counts as dispatched and reaches the monitor; the one with
    // an empty type below is refused and reaches nobody.
    EXPECT_TRUE(HostExtensionEventsDispatch({"a.none", 1, "IDSN", "panel", ""}));
    EXPECT_FALSE(events->DispatchEvent({"", 1, "IDSN", "panel", ""}));
    // The second listener appears once although it is registered for two types: the registration
    // for "a.other" stays silent.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"first a.ok x y", "second panel"}));
    EXPECT_EQ(monitored, (std::vector<std::string>{"a.ok", "a.none"}));

    EXPECT_TRUE(events->RemoveEventListener("a.ok", &FirstListener));
    // A second removal finds nothing and says so.
    EXPECT_FALSE(events->RemoveEventListener("a.ok", &FirstListener));
    gHeard.clear();
    events->DispatchEvent({"a.ok", 1, "IDSN", "panel", ""});
    EXPECT_EQ(gHeard, (std::vector<std::string>{"second panel"}));
    HostExtensionEventsSetMonitor({});

    const std::string data = "<math>\n\t\x01 a\\b &amp; (c)</math>\xC3\xA9";
    const std::string line = HostExtensionEventLine({"t", 1, "IDSN", "e", data});
    // Line breaks, tabs and control bytes become escapes, and a backslash is doubled so that it
    // cannot be read as the start of one. Spaces, markup and UTF-8 bytes stay as they are.
    EXPECT_EQ(line, "t 1 IDSN e <math>\\n\\t\\x01 a\\\\b &amp; (c)</math>\xC3\xA9");
    // Cuts off the first four fields with their spaces, 11 characters here, and decodes the rest;
    // only the data may contain further spaces.
    EXPECT_EQ(HostExtensionEventData(line.substr(std::string("t 1 IDSN e ").size())), data);
}

TEST_F(HostCore, AlertsAreRecordedAndTheLocaleIsTheSessions)
{
    CAlert::StartupErrorAlert(PMString("first"));
    // The alert is recorded and answered with 1, without anyone pressing a button.
    EXPECT_EQ(CAlert::ModalAlert(PMString("second"), PMString("OK"), PMString(), PMString(), 1, 1), 1);
    // An assertion, because the lines below index the list.
    ASSERT_EQ(fSession->GetAlerts().size(), 2u);
    EXPECT_EQ(fSession->GetAlerts()[0].kind, HostSession::AlertKind::kStartupError);
    EXPECT_EQ(fSession->GetAlerts()[1].text, "second");

    // Set on the session but read through the static locale call, which must follow the session.
    fSession->SetUILanguage(PMLocaleId::kSpanishLanguage);
    EXPECT_EQ(WLocaleSetting::GetLocale().GetUserInterfaceId(), 6);
}

TEST(HostStrings, NumbersAndTextConvertAtTheHostsBoundaries)
{
    // With precision -1 the number has no needless decimals and no exponent. At two decimals 1.005
    // gives 1.00, because the nearest double lies just below 1.005.
    const struct {
        double value;
        int32_t precision;
        const wchar_t* text;
    } numbers[] = {{50.0, -1, L"50"}, {0.1, -1, L"0.1"}, {-2.5, -1, L"-2.5"}, {1e20, -1, L"100000000000000000000"},
                   {1.005, 2, L"1.00"}};
    for (const auto& item : numbers) {
        PMString text;
        text.AppendNumber(item.value, item.precision);
        EXPECT_EQ(text.GetWideString(), item.text) << item.value;
    }
    // The four characters take one, two, three and four bytes in UTF-8, so the round trip covers
    // each length.
    const std::wstring wide = L"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(HostWideFromUTF8(HostUTF8FromWide(wide)), wide);
    EXPECT_EQ(HostWideFromUTF16(HostUTF16FromWide(wide)), wide);
    // Three characters take one UTF-16 unit each and the last needs a surrogate pair: 3 + 2 = 5.
    EXPECT_EQ(HostUTF16FromWide(wide).size(), 5u);
    EXPECT_EQ(HostWideFromUTF8("a\xC3"), L"a\uFFFD");  // cut short
}

}  // namespace
