// The stand-in host's notifications: subjects and observers, lazy
// notifications after commands and again on undo and redo, command and
// hierarchy notifications, database observers, responder signals with their
// data, and script requests.

#include "CPMUnknown.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "HostTestValue.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDatabaseObserver.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IK2ServiceRegistry.h"
#include "IPMStream.h"
#include "IScriptProvider.h"
#include "ISession.h"
#include "ISubject.h"
#include "ILayout.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using ardotest::TempDir;

namespace {

// The ids in this block and the implementation ids from 0x7C0200 on share the 0x7C prefix. An
// implementation id is written twice, in a CREATE macro and in Resources(), and both places must
// carry the same number or the boss will not find its class.
constexpr PluginID kNotifyTestPlugin{0x7C0000};
constexpr ClassID kTestObserverBoss{0x7C0100};
constexpr ClassID kTestDbObserverBoss{0x7C0101};
constexpr ClassID kTestSignalsBoss{0x7C0102};
constexpr ClassID kTestMarkCmdBoss{0x7C0103};
constexpr ClassID kTestNestCmdBoss{0x7C0104};
constexpr ClassID kTestScriptBoss{0x7C0105};
constexpr PMIID IID_ITESTDOCVALUE{0x7C0001};
// A protocol is a PMIID like an interface id, so this one needs a number of its own; no interface
// is registered under it. TestMarkCmd announces under it, and observers must attach under the same
// value to hear of it.
constexpr PMIID kTestProtocol{0x7C0002};

// What the test objects were told, in order.
std::vector<std::string>& Events()
{
    // The list is created on first use and lives as long as the program, so it carries over from
    // one test to the next unless SetUp empties it.
    static std::vector<std::string> events;
    return events;
}

// Joins the uids with commas inside brackets: 12 and 15 give "[12,15]", and an empty list gives
// "[]". The expected texts of the tests depend on this exact form.
std::string List(const std::vector<UID>& uids)
{
    std::string text;
    for (UID uid : uids)
        text += (text.empty() ? "" : ",") + std::to_string(uid.Get());
    return "[" + text + "]";
}

// A plug-in's own lazy data: the value its command set.
class TestLazyData final : public LazyNotificationData {
public:
    explicit TestLazyData(int32_t value) : fValue(value) {}
    // TestMarkCmd::Do passes a local object that is gone when Do returns, while lazy observers are
    // told after the command. What they receive must therefore be a copy, made with its full type
    // so that fValue survives.
    LazyNotificationData* Clone() const override { return new TestLazyData(*this); }
    // The later value replaces the earlier one: merging 9 into 8 leaves 9, so a sequence reports
    // its end state. Data of another type fails the cast and changes nothing.
    void Merge(const LazyNotificationData& later) override
    {
        if (const auto* other = dynamic_cast<const TestLazyData*>(&later))
            fValue = other->fValue;
    }
    int32_t fValue;
};

// Tells the first run of a command from its undo and redo. A null pointer gives "none", so a
// notification without data can be told from an ordinary "do".
const char* UndoRedoText(const LazyNotificationData* data)
{
    if (data == nullptr)
        return "none";
    switch (data->GetUndoRedo()) {
    case LazyNotificationData::kUndo:
        return "undo";
    case LazyNotificationData::kRedo:
        return "redo";
    default:
        return "do";
    }
}

// Writes down what it is told as text, with regular notifications starting "update " and lazy ones
// "lazy ". The tests count and compare these prefixes, so a change of wording here has to be made
// in their expectations too.
class TestObserver final : public CObserver {
public:
    using CObserver::CObserver;
    void Update(ClassID theChange, ISubject*, PMIID protocol, void* changedBy) override
    {
        std::ostringstream event;
        event << "update " << protocol.Get() << " change " << theChange.Get();
        // changedBy is an untyped pointer, so it is cast to a command just under the two protocols
        // whose sender is known to pass one. Under kTestProtocol it is left unread. A further
        // protocol may be added here only if its sender passes an ICommand pointer.
        if (protocol == kCommandProtocol || protocol == kDocHierarchyProtocol) {
            auto* command = static_cast<ICommand*>(changedBy);
            event << " state " << command->GetCommandState();
            if (protocol == kDocHierarchyProtocol)
                event << " items " << List({command->GetItemList().begin(), command->GetItemList().end()});
        }
        Events().push_back(event.str());
    }
    void LazyUpdate(ISubject*, PMIID protocol, const LazyNotificationData* data) override
    {
        std::ostringstream event;
        event << "lazy " << protocol.Get() << " " << UndoRedoText(data);
        // The test's own data is tried first because it is a LazyNotificationData as well; without
        // this order its value would be lost among three uid lists. With null data the text ends
        // after "none".
        if (const auto* own = dynamic_cast<const TestLazyData*>(data))
            event << " value " << own->fValue;
        else if (data != nullptr)
            event << " added " << List(data->GetAdded()) << " deleted " << List(data->GetDeleted()) << " changed "
                  << List(data->GetChanged());
        Events().push_back(event.str());
    }
};
CREATE_PMINTERFACE(TestObserver, 0x7C0200);

// Records objects as the database creates and deletes them, with uid and class, so a test can
// check both the order and that the class is still known when the deletion is announced.
class TestDbObserver final : public CDatabaseObserver {
public:
    using CDatabaseObserver::CDatabaseObserver;
    void WillDelete(IDataBase*, UID uid, ClassID classId, int32_t, bool) override
    {
        Events().push_back("will delete " + std::to_string(uid.Get()) + " class " + std::to_string(classId.Get()));
    }
    void Created(IDataBase*, UID uid, ClassID classId) override
    {
        Events().push_back("created " + std::to_string(uid.Get()) + " class " + std::to_string(classId.Get()));
    }
};
CREATE_PMINTERFACE(TestDbObserver, 0x7C0201);

constexpr ServiceID kAllSignals[] = {
    kBeforeNewDocSignal,       kDuringNewDocSignal,       kAfterNewDocSignal,        kBeforeOpenDocSignal,
    kDuringOpenDocSignal,      kAfterOpenDocSignal,       kBeforeSaveDocSignal,      kAfterSaveDocSignal,
    kBeforeSaveAsDocSignal,    kAfterSaveAsDocSignal,     kBeforeSaveACopyDocSignal, kDuringSaveACopyDocSignal,
    kAfterSaveACopyDocSignal,  kBeforeCloseDocSignal,     kAfterCloseDocSignal,      kNewStorySignal,
    kDeleteStorySignal};

// Offers one service provider for the whole table of signals, so that the responder on the same
// boss hears document and story signals alike and their relative order can be checked in one list.
class TestSignalsProvider final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    // With HasMultipleIDs true the full answer comes from GetServiceIDs; this single id is just
    // the first of the table, since the method has to return something.
    ServiceID GetServiceID() override { return kAllSignals[0]; }
    bool HasMultipleIDs() const override { return true; }
    void GetServiceIDs(std::vector<ServiceID>& ids) override
    {
        // Appends to what the caller's list already holds rather than replacing it.
        ids.insert(ids.end(), std::begin(kAllSignals), std::end(kAllSignals));
    }
};
CREATE_PMINTERFACE(TestSignalsProvider, 0x7C0202);

// Records each signal with its data: "0xE0C doc 1 file a.ardodoc".
class TestSignalsResponder final : public CResponder {
public:
    using CResponder::CResponder;
    void Respond(ISignalMgr* signalMgr) override
    {
        std::ostringstream event;
        // The signal number is printed in upper-case hexadecimal, and std::dec then switches back;
        // without it the uids written after it would come out in hexadecimal and not match
        // std::to_string in the tests.
        event << "signal 0x" << std::hex << std::uppercase << signalMgr->GetSignal().Get() << std::dec;
        // Which data a signal carries is found by asking for each interface in turn; one that is
        // absent gives a null pointer and adds no text. A story signal thus reads "signal 0x203
        // doc 1 story 20", without a file part.
        InterfacePtr<IDocumentSignalData> document(signalMgr, IID_IDOCUMENTSIGNALDATA);
        // The data interface can be there while its document is not, as before a new document is
        // made or after one is closed. The check keeps a meaningless uid out of the text.
        if (document && document->GetDocument().ExistsInDB())
            event << " doc " << document->GetDocument().GetUID().Get();
        InterfacePtr<ISysFileData> file(signalMgr, IID_ISYSFILEDATA);
        // Keeps the part after the last slash, so "/tmp/x/a.ardodoc" becomes "a.ardodoc" and the
        // temporary folder does not matter. Without a slash rfind gives npos, adding 1 wraps to 0,
        // and the whole name stays.
        if (file)
            event << " file " << file->GetSysFile().substr(file->GetSysFile().rfind('/') + 1);
        InterfacePtr<IStorySignalData> story(signalMgr, IID_ISTORYSIGNALDATA);
        if (story)
            event << " story " << story->GetStory().GetUID().Get();
        InterfacePtr<IStoryListSignalData> stories(signalMgr, IID_ISTORYLISTSIGNALDATA);
        if (stories)
            event << " stories " << List({stories->GetStories().begin(), stories->GetStories().end()});
        Events().push_back(event.str());
    }
};
CREATE_PMINTERFACE(TestSignalsResponder, 0x7C0203);

// A persistent number on documents.
class ITestDocValue : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITESTDOCVALUE;
    virtual int32_t Get() const = 0;
    virtual void Set(int32_t value) = 0;
};

// Gets its behaviour from the persistent base class. Resources() adds it to the host's own
// document boss, so a document made in these tests can be asked for the value.
class TestDocValue final : public PersistentInt32<ITestDocValue> {
public:
    using PersistentInt32::PersistentInt32;
};
CREATE_PERSIST_PMINTERFACE(TestDocValue, 0x7C0204);

// Holds the argument of a mark command. It sits on the command's boss, not on the document, so
// Mark can set it before the command runs and Do can read it from itself.
class TestIntData final : public CPMUnknown<IIntData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(int32_t value) override { fValue = value; }
    int32_t Get() const override { return fValue; }

private:
    int32_t fValue = 0;
};
CREATE_PMINTERFACE(TestIntData, 0x7C0208);

// Sets the document's value (its item list's first item) and announces it
// on the document's subject under kTestProtocol; a negative value fails.
class TestMarkCmd final : public Command {
public:
    using Command::Command;
    // Needs a document as the first item of the item list and the wanted value on the command,
    // both put there by Mark.
    void Do() override
    {
        InterfacePtr<ITestDocValue> value(GetItemList().GetRef(0), IID_ITESTDOCVALUE);
        InterfacePtr<IIntData> wanted(this, IID_IINTDATA);
        value->Set(wanted->Get());
        InterfacePtr<ISubject> subject(GetItemList().GetRef(0), IID_ISUBJECT);
        TestLazyData data(wanted->Get());
        // The one call serves regular and lazy observers. The command's class arrives as theChange
        // and the command as changedBy; the data is meant for the lazy side.
        subject->ModelChange(GetClass(this), kTestProtocol, this, &data);
        // The failure comes last on purpose: the value has been written and the change announced
        // by then, so a failed command really has something to roll back and a pending
        // notification to drop.
        if (wanted->Get() < 0)
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
};
CREATE_PMINTERFACE(TestMarkCmd, 0x7C0205);

// Fills in the value and the item list before processing, because Do reads both. A negative value
// makes the command fail and leaves the global error code set, which the caller must reset before
// going on.
ErrorCode Mark(const UIDRef& document, int32_t value)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kTestMarkCmdBoss));
    InterfacePtr<IIntData>(command, IID_IINTDATA)->Set(value);
    command->SetItemList(UIDList(document));
    return CmdUtils::ProcessCommand(command);
}

// Runs a mark command inside itself.
class TestNestCmd final : public Command {
public:
    using Command::Command;
    // Needs the document as its first item and hands it on to the inner command. The inner
    // command's begin and end therefore fall between those of the outer one.
    void Do() override { Mark(GetItemList().GetRef(0), 5); }
};
CREATE_PMINTERFACE(TestNestCmd, 0x7C0206);

// Answers the application's 'Tnum' (a number it keeps) and a page's 'Tpag'
// (its position, read only).
class TestScriptProvider final : public CScriptProvider {
public:
    using CScriptProvider::CScriptProvider;
    // Names each property together with the kind of object that has it. Requests are matched on
    // both, so 'Tpag' asked of the application is refused without reaching AccessProperty.
    void GetScriptElements(std::vector<ScriptElement>& elements) const override
    {
        elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Tnum")});
        elements.push_back({ScriptObjectKind::kPage, MakeScriptID("Tpag")});
    }
    ErrorCode AccessProperty(ScriptRequest& request) override
    {
        // Static, so a number set by one request is there for the next; it also outlasts the
        // session and is not reset between tests.
        static int32_t number = 0;
        if (request.GetProperty() == MakeScriptID("Tpag")) {
            if (request.IsSet()) {
                request.SetErrorString(PMString("read only", PMString::kDontTranslateDuringCall));
                return kFailure;
            }
            // The page list belongs to the document, not to the page, so the way there goes from
            // the page's database to its root object.
            InterfacePtr<IPageList> pages(UIDRef(request.GetTarget().object.GetDataBase(),
                                                 request.GetTarget().object.GetDataBase()->GetRootUID()),
                                          IID_IPAGELIST);
            // IndexOf counts from 0 and scripts see positions from 1: the first page has index 0
            // and answers 1.
            request.SetReturnData(ScriptData::Int32(pages->IndexOf(request.GetTarget().object.GetUID()) + 1));
            return kSuccess;
        }
        // What is left can only be 'Tnum', the other property declared above. For a set, GetInt32
        // stores the value straight into number; a value that is not an integer makes the request
        // fail.
        if (request.IsGet())
            request.SetReturnData(ScriptData::Int32(number));
        else if (!request.GetValue().GetInt32(number))
            return kFailure;
        return kSuccess;
    }
};
CREATE_PMINTERFACE(TestScriptProvider, 0x7C0207);

// The first list declares new bosses, the second adds an interface to a boss the host already has,
// here the document value on kDocBoss. A new test class needs its CREATE macro, an entry here and
// an id not yet in use.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kNotifyTestPlugin,
        "HostNotifyTests",
        {
            {kTestObserverBoss, kInvalidClass, {{IID_IOBSERVER, ImplementationID(0x7C0200)}}, "kTestObserverBoss"},
            {kTestDbObserverBoss,
             kInvalidClass,
             {{IID_IDATABASEOBSERVER, ImplementationID(0x7C0201)}},
             "kTestDbObserverBoss"},
            {kTestSignalsBoss,
             kInvalidClass,
             {{IID_IK2SERVICEPROVIDER, ImplementationID(0x7C0202)}, {IID_IRESPONDER, ImplementationID(0x7C0203)}},
             "kTestSignalsBoss"},
            {kTestMarkCmdBoss,
             kInvalidClass,
             {{IID_ICOMMAND, ImplementationID(0x7C0205)}, {IID_IINTDATA, ImplementationID(0x7C0208)}},
             "kTestMarkCmdBoss"},
            {kTestNestCmdBoss, kInvalidClass, {{IID_ICOMMAND, ImplementationID(0x7C0206)}}, "kTestNestCmdBoss"},
            {kTestScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, ImplementationID(0x7C0207)}}, "kTestScriptBoss"},
        },
        {{kDocBoss, {{IID_ITESTDOCVALUE, ImplementationID(0x7C0204)}}}}};
    return resources;
}
// Registers the table while the program's static objects are set up, before a test can run and ask
// for the module's resources.
PluginResourcesRegistration gResources(&Resources);

// Gives each test a new session with the test module registered, an observer not yet attached to
// anything, and helpers that make a document and read the recorded events.
class HostNotify : public testing::Test {
protected:
    void SetUp() override
    {
        // Events recorded by an earlier test would otherwise show up in this one, since the list
        // is shared by the whole program.
        Events().clear();
        fSession = std::make_unique<HostSession>();
        std::string error;
        // Registration has to come before CreateObject2 below, which needs the test bosses to be
        // known. The session is not started here; a test that needs that calls Startup itself.
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        fFiles.reset(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        fUndo.reset(static_cast<IUndoFacility*>(app->QueryInterface(IID_IUNDOFACILITY)));
        fObserver.reset(CreateObject2<IObserver>(kTestObserverBoss, IID_IOBSERVER));
    }

    void TearDown() override
    {
        // The interfaces came from the session and are released before it is destroyed. Keep
        // fSession last when adding members.
        fSubject.reset();
        fObserver.reset();
        fFiles.reset();
        fUndo.reset();
        fSession.reset();
    }

    // Makes the document current for the other helpers and replaces the subject of the previous
    // one. Signals sent by the creation itself are dropped, so a test starts with an empty list.
    UIDRef NewDocument()
    {
        fDocument = fFiles->NewDocument(PMString("Test"));
        fSubject = InterfacePtr<ISubject>(fDocument, IID_ISUBJECT);
        Events().clear();
        return fDocument;
    }

    // A text frame on the first spread's active layer.
    UID NewFrame()
    {
        IDataBase* db = fDocument.GetDataBase();
        InterfacePtr<ISpreadList> spreads(fDocument, IID_ISPREADLIST);
        const UID layer = HostLayout::GetSpreadLayer(db, spreads->GetNth(0), kInvalidUID);
        // Later checks rest on these values: the corners at 10 and 100 give the position "10 10"
        // and the width 90, and the contents are "text".
        return HostLayout::NewTextFrame(db, layer, PMRect(10, 10, 100, 100), 1, L"text");
    }

    // Hands over the events and leaves the list empty, so each expectation covers just what
    // happened since the last one.
    std::vector<std::string> TakeEvents() { return std::exchange(Events(), {}); }
    // What the observers were told, without the signals.
    std::vector<std::string> TakeObserved()
    {
        auto events = TakeEvents();
        // Searching backwards from position 0 can match only at the start, so this removes events
        // that begin with "signal " and keeps those that merely contain the word.
        std::erase_if(events, [](const std::string& event) { return event.rfind("signal ", 0) == 0; });
        return events;
    }

    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IDocFileHandler> fFiles;
    InterfacePtr<IUndoFacility> fUndo;
    InterfacePtr<IObserver> fObserver;
    UIDRef fDocument;
    InterfacePtr<ISubject> fSubject;
};

TEST_F(HostNotify, LazyNotificationComesAfterTheCommandAndAgainOnUndoAndRedoButNotWhileSuspended)
{
    NewDocument();
    IDataBase* db = fDocument.GetDataBase();
    // Attached for lazy notifications alone, so the regular ones that ModelChange also sends leave
    // no "update" lines in the lists below.
    fSubject->AttachObserver(fObserver, kTestProtocol, IID_IOBSERVER, ISubject::kLazyAttachment);

    ASSERT_EQ(Mark(fDocument, 3), kSuccess);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"lazy " + std::to_string(kTestProtocol.Get()) + " do value 3"}));
    ASSERT_EQ(fUndo->UndoSteps(db, 1), kSuccess);
    // The undo reports 3 although the document no longer holds it: the data is what the command
    // recorded, and just the undo mark tells the direction.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"lazy " + std::to_string(kTestProtocol.Get()) + " undo value 3"}));
    ASSERT_EQ(fUndo->RedoSteps(db, 1), kSuccess);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"lazy " + std::to_string(kTestProtocol.Get()) + " redo value 3"}));

    // Suspended: nothing after the command, nor on its undo.
    fObserver->SetEnabled(false);
    ASSERT_EQ(Mark(fDocument, 4), kSuccess);
    ASSERT_EQ(fUndo->UndoSteps(db, 1), kSuccess);
    EXPECT_TRUE(TakeEvents().empty());
    // Whether an observer is told is decided at each sending. The redo arrives with value 4 even
    // though the observer missed both the command and its undo.
    fObserver->SetEnabled(true);
    ASSERT_EQ(fUndo->RedoSteps(db, 1), kSuccess);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"lazy " + std::to_string(kTestProtocol.Get()) + " redo value 4"}));

    // A command that fails is rolled back and sends nothing; a sequence
    // sends its notifications once, merged, at its end.
    EXPECT_NE(Mark(fDocument, -1), kSuccess);
    // The failed command left the global error code set; it is cleared so that the commands below
    // do not start in an error state.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_TRUE(TakeEvents().empty());
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    Mark(fDocument, 8);
    Mark(fDocument, 9);
    // Looks at the list without emptying it, to show that neither command has sent anything while
    // the sequence is open. Afterwards one event with 9 arrives, merged from 8 and 9.
    EXPECT_TRUE(Events().empty());
    CmdUtils::EndCommandSequence(sequence);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"lazy " + std::to_string(kTestProtocol.Get()) + " do value 9"}));

    // Names the same protocol, interface and attachment type as the attachment above, which is
    // what identifies it.
    fSubject->DetachObserver(fObserver, kTestProtocol, IID_IOBSERVER, ISubject::kLazyAttachment);
    Mark(fDocument, 10);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(HostNotify, AttachmentTypesChooseRegularLazyOrBothNotifications)
{
    struct Case {
        ISubject::AttachmentType type;
        bool regular;
        bool lazy;
    };
    // Each row gives an attachment type and which of the two kinds of notification it should
    // bring; the last row expects one of both.
    for (const Case& c : {Case{ISubject::kRegularAttachment, true, false}, Case{ISubject::kLazyAttachment, false, true},
                          Case{ISubject::kBothAttachments, true, true}}) {
        SCOPED_TRACE(c.type);
        NewDocument();
        fSubject->AttachObserver(fObserver, kTestProtocol, IID_IOBSERVER, c.type);
        fSubject->AttachObserver(fObserver, kTestProtocol, IID_IOBSERVER, c.type);  // once only
        EXPECT_TRUE(fSubject->IsAttached(fObserver, kTestProtocol, IID_IOBSERVER, c.type));
        Mark(fDocument, 1);
        const auto events = TakeEvents();
        const auto count = [&events](const std::string& prefix) {
            return std::count_if(events.begin(), events.end(),
                                 [&prefix](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(count("update "), c.regular ? 1 : 0);
        EXPECT_EQ(count("lazy "), c.lazy ? 1 : 0);
        // The next round makes its own document and attaches again, so nothing attached in this
        // round counts there.
        fFiles->Close(fDocument);
    }
}

TEST_F(HostNotify, CommandsNotifyTheirDocumentBeforeAndAfterInNestedOrder)
{
    NewDocument();
    fSubject->AttachObserver(fObserver, kCommandProtocol);
    InterfacePtr<ICommand> nest(CmdUtils::CreateCommand(kTestNestCmdBoss));
    nest->SetItemList(UIDList(fDocument));
    ASSERT_EQ(CmdUtils::ProcessCommand(nest), kSuccess);
    // 4114 is kCommandProtocol as the observer prints it. State 0 is reported before a command
    // runs and state 2 after it is done, so the inner pair must lie inside the outer pair.
    const std::string outer = "update 4114 change " + std::to_string(kTestNestCmdBoss.Get());
    const std::string inner = "update 4114 change " + std::to_string(kTestMarkCmdBoss.Get());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{outer + " state 0", inner + " state 0", inner + " state 2",
                                                      outer + " state 2"}));
}

TEST_F(HostNotify, HostCommandsNotifyThePageItemsTheyAddAndDeleteAndWhatTheyChange)
{
    NewDocument();
    IDataBase* db = fDocument.GetDataBase();
    fSubject->AttachObserver(fObserver, kDocHierarchyProtocol, IID_IOBSERVER, ISubject::kBothAttachments);
    UID frame;
    // The edit runs as one command, so it is one step to undo. The uid is brought out through the
    // captured variable, and returning false for an invalid one would make the edit fail.
    ASSERT_EQ(HostInternal::RunEdit(db, PMString("New frame"), [&] { return (frame = NewFrame()) != kInvalidUID; }),
              kSuccess);
    auto events = TakeObserved();
    // One regular and one lazy event are expected, since the observer is attached both ways. The
    // texts are compared by their beginnings because the uids of the parts a frame is made of are
    // not known here.
    ASSERT_EQ(events.size(), 2u) << testing::PrintToString(events);
    // The regular notification names the new items through its notice
    // command; the lazy one lists them as added (the frame and what it is
    // made of).
    EXPECT_EQ(events[0].rfind("update 11306 change " + std::to_string(kNewPageItemCmdBoss.Get()) + " state 2 items [", 0), 0u)
        << events[0];
    EXPECT_NE(events[0].find(std::to_string(frame.Get())), std::string::npos) << events[0];
    EXPECT_EQ(events[1].rfind("lazy 11306 do added [", 0), 0u) << events[1];
    EXPECT_NE(events[1].find(std::to_string(frame.Get())), std::string::npos) << events[1];

    ASSERT_EQ(fUndo->UndoSteps(db, 1), kSuccess);
    events = TakeObserved();
    // Undo brings the lazy notification alone. The frame is still listed as added, because the
    // lists describe the original change and the word "undo" says it was taken back.
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(events);
    EXPECT_EQ(events[0].rfind("lazy 11306 undo added [", 0), 0u) << events[0];

    // A changed object's subject hears of it under the changed interface.
    ASSERT_EQ(fUndo->RedoSteps(db, 1), kSuccess);
    // Drops what the redo reported; the redo has also brought the frame back under its old uid,
    // which is used from here on.
    TakeEvents();
    InterfacePtr<ISubject> frameSubject(UIDRef(db, frame), IID_ISUBJECT);
    ASSERT_TRUE(frameSubject);
    // Detached from the document so that the event below can come from nowhere but the frame's own
    // subject.
    fSubject->DetachObserver(fObserver, kDocHierarchyProtocol, IID_IOBSERVER, ISubject::kBothAttachments);
    frameSubject->AttachObserver(fObserver, IID_IGEOMETRY, IID_IOBSERVER, ISubject::kLazyAttachment);
    ASSERT_TRUE(HostLayout::SetItemBounds(db, frame, PMRect(20, 20, 120, 120)));
    EXPECT_EQ(TakeObserved(), (std::vector<std::string>{"lazy " + std::to_string(IID_IGEOMETRY.Get())
                                                      + " do added [] deleted [] changed [" + std::to_string(frame.Get())
                                                      + "]"}));
}

TEST_F(HostNotify, DatabaseObserversHearOfObjectsCreatedAndDeleted)
{
    NewDocument();
    IDataBase* db = fDocument.GetDataBase();
    InterfacePtr<IDatabaseObserver> observer(CreateObject2<IDatabaseObserver>(kTestDbObserverBoss, IID_IDATABASEOBSERVER));
    db->AttachObserver(observer);
    // Attaching a second time must not double the events, and the single detach further down must
    // be enough to end them.
    db->AttachObserver(observer);
    db->BeginTransaction();
    const UID uid = db->NewUID(kSplineItemBoss);
    db->DeleteUID(uid);
    db->EndTransaction();
    const std::string suffix = std::to_string(uid.Get()) + " class " + std::to_string(kSplineItemBoss.Get());
    // The object is created and deleted within one transaction and both are still reported, in
    // that order, with the same uid and class.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"created " + suffix, "will delete " + suffix}));
    db->DetachObserver(observer);
    db->BeginTransaction();
    db->NewUID(kSplineItemBoss);
    db->EndTransaction();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(HostNotify, RespondersReceiveDocumentAndStorySignalsInOrderWithTheirData)
{
    TempDir dir("signals");
    // SetUp leaves the session unstarted. This test starts it and so also shuts it down at its
    // end.
    fSession->Startup();
    NewDocument();
    const std::string doc = " doc " + std::to_string(fDocument.GetUID().Get());
    // The helper threw away the signals of the first document, so a second one is made directly
    // through the file handler to see them.
    fFiles->NewDocument(PMString("Second"));
    auto events = TakeEvents();
    ASSERT_EQ(events.size(), 3u) << testing::PrintToString(events);
    // Before the document exists there is none to name, so this text has no "doc" part, while the
    // two signals after it do.
    EXPECT_EQ(events[0], "signal 0xE0A");
    EXPECT_EQ(events[1].rfind("signal 0xE0B doc ", 0), 0u);
    EXPECT_EQ(events[2].rfind("signal 0xE0C doc ", 0), 0u);

    // Story signals: a new frame's story, and the story that goes when
    // frames are threaded.
    IDataBase* db = fDocument.GetDataBase();
    const UID first = NewFrame();
    const UID second = NewFrame();
    const UID firstStory = HostLayout::GetStoryOfFrame(db, first);
    const UID secondStory = HostLayout::GetStoryOfFrame(db, second);
    ASSERT_TRUE(HostLayout::ThreadFrames(db, first, second));
    // Each frame brings a story of its own, 0x203 twice. Threading the second frame to the first
    // leaves the first story and removes the second, which 0x21B reports in a list.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                                "signal 0x203" + doc + " story " + std::to_string(firstStory.Get()),
                                "signal 0x203" + doc + " story " + std::to_string(secondStory.Get()),
                                "signal 0x21B" + doc + " stories [" + std::to_string(secondStory.Get()) + "]"}));

    const std::string file = dir / "a.ardodoc";
    ASSERT_EQ(fFiles->SaveAs(fDocument, file), kSuccess);
    ASSERT_EQ(fFiles->Save(fDocument), kSuccess);
    ASSERT_EQ(fFiles->SaveACopy(fDocument, dir / "copy.ardodoc"), kSuccess);
    ASSERT_EQ(fFiles->Close(fDocument), kSuccess);
    const UIDRef reopened = fFiles->Open(file);
    ASSERT_NE(reopened, UIDRef::gNull);
    const std::string again = " doc " + std::to_string(reopened.GetUID().Get());
    // Twelve signals: two for SaveAs, two for Save, three for SaveACopy, two for Close and three
    // for Open. Saving a copy names the copy, yet the close names a.ardodoc again, so the document
    // kept its own file. The signals after closing and before opening have no document.
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"signal 0xE12" + doc + " file a.ardodoc", "signal 0xE13" + doc + " file a.ardodoc",
                                        "signal 0xE10" + doc + " file a.ardodoc", "signal 0xE11" + doc + " file a.ardodoc",
                                        "signal 0xE14" + doc + " file copy.ardodoc",
                                        "signal 0xE15" + doc + " file copy.ardodoc",
                                        "signal 0xE16" + doc + " file copy.ardodoc",
                                        "signal 0xE19" + doc + " file a.ardodoc", "signal 0xE1A file a.ardodoc",
                                        "signal 0xE0D file a.ardodoc", "signal 0xE0E" + again + " file a.ardodoc",
                                        "signal 0xE0F" + again + " file a.ardodoc"}));

    // The session's quiet-open flag is there for responders to ask.
    {
        InterfacePtr<IBoolData> quiet(GetExecutionContextSession(), IID_IQUIETOPENFLAG);
        ASSERT_TRUE(quiet);
        EXPECT_FALSE(quiet->Get());
    }
    // Interfaces must be released before the shutdown, not just before the session is destroyed.
    // TearDown resets them again, which does nothing on empty pointers.
    fFiles.reset();
    fUndo.reset();
    fSubject.reset();
    fObserver.reset();
    fSession->Shutdown();
}

TEST_F(HostNotify, ScriptRequestsReachTheProviderOfTheirPropertyAndTarget)
{
    NewDocument();
    InterfacePtr<IPageList> pages(fDocument, IID_IPAGELIST);
    // A target left at its defaults means the application, as the refusal text in the table below
    // shows.
    const ScriptTarget application;
    const ScriptTarget page{ScriptObjectKind::kPage, UIDRef(fDocument.GetDataBase(), pages->GetNth(0)), 0, 0};
    struct Case {
        ScriptID event;
        ScriptID property;
        ScriptTarget target;
        ScriptData value;
        ErrorCode result;
        int32_t answer;  // of a get
        const char* error;
    };
    // The rows run in order and build on each other: the first sets 42 and the second reads it
    // back. "read only" comes from the test provider, while the last two refusals are made before
    // a provider is called.
    const Case cases[] = {
        {kSetDataEvent, MakeScriptID("Tnum"), application, ScriptData::Int32(42), kSuccess, 0, ""},
        {kGetDataEvent, MakeScriptID("Tnum"), application, ScriptData(), kSuccess, 42, ""},
        {kGetDataEvent, MakeScriptID("Tpag"), page, ScriptData(), kSuccess, 1, ""},
        {kSetDataEvent, MakeScriptID("Tpag"), page, ScriptData::Int32(2), kFailure, 0, "read only"},
        {kGetDataEvent, MakeScriptID("Tpag"), application, ScriptData(), kFailure, 0,
         "no script provider answers property 'Tpag' of the application"},
        {MakeScriptID("xxxx"), MakeScriptID("Tnum"), application, ScriptData(), kFailure, 0,
         "unknown script event 'xxxx'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ScriptUtils::ScriptIDText(c.property) + " " + ScriptUtils::ScriptIDText(c.event));
        ScriptRequest request(c.event, c.property, c.target, c.value);
        EXPECT_EQ(ScriptUtils::ProcessRequest(request), c.result);
        EXPECT_EQ(request.GetErrorString().GetUTF8String(), c.error);
        int32_t answer = 0;
        // An answer is checked just for a get that succeeds; the 0 in the other rows is a filler.
        if (c.result == kSuccess && request.IsGet()) {
            EXPECT_TRUE(request.GetReturnData().GetInt32(answer));
            EXPECT_EQ(answer, c.answer);
        }
    }
    // A refused request reports through its result and error text and must not leave the global
    // error code set, or later commands would see a failure that is not theirs.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
}

}  // namespace

namespace {

// The host's own properties: a text's contents and an item's position, each
// change one undo step; values it cannot take are refused with a reason.
TEST_F(HostNotify, TheHostAnswersTheContentsOfTextAndThePositionOfItems)
{
    NewDocument();
    IDataBase* db = fDocument.GetDataBase();
    const UID frame = NewFrame();
    const UIDRef story(db, HostLayout::GetStoryOfFrame(db, frame));
    // A range beyond the story is its whole text, whatever its length.
    const ScriptTarget wholeText{ScriptObjectKind::kText, story, 0, 1 << 20};
    const ScriptTarget item{ScriptObjectKind::kPageItem, UIDRef(db, frame), 0, 0};
    const auto text_ = [](const char* value) {
        return ScriptData::Text(PMString(value, PMString::kDontTranslateDuringCall));
    };
    // Puts the outcome into one string: the returned text on success, the reason on refusal. A
    // successful set returns no text, so its expected answer is empty.
    const auto ask = [](ScriptID event, ScriptID property, const ScriptTarget& target, const ScriptData& value,
                        std::string& answer) {
        ScriptRequest request(event, property, target, value);
        const ErrorCode result = ScriptUtils::ProcessRequest(request);
        PMString returned;
        request.GetReturnData().GetText(returned);
        answer = result == kSuccess ? returned.GetUTF8String() : request.GetErrorString().GetUTF8String();
        return result;
    };
    struct Case {
        ScriptID event;
        ScriptID property;
        ScriptTarget target;
        ScriptData value;
        ErrorCode result;
        const char* answer;  // of a get, or the refusal
    };
    // The order matters: a get after each accepted set reads the new value back. Refused values
    // are wrong in type, as a number for the contents, or in count, as one or three numbers for a
    // position.
    const Case cases[] = {
        {kGetDataEvent, MakeScriptID("Hcnt"), wholeText, ScriptData(), kSuccess, "text"},
        {kSetDataEvent, MakeScriptID("Hcnt"), wholeText, text_("new words"), kSuccess, ""},
        {kGetDataEvent, MakeScriptID("Hcnt"), wholeText, ScriptData(), kSuccess, "new words"},
        {kSetDataEvent, MakeScriptID("Hcnt"), wholeText, ScriptData::Int32(3), kFailure,
         "the contents of text are text"},
        {kGetDataEvent, MakeScriptID("Hpos"), item, ScriptData(), kSuccess, "10 10"},
        {kSetDataEvent, MakeScriptID("Hpos"), item, text_("40 -25.5"), kSuccess, ""},
        {kGetDataEvent, MakeScriptID("Hpos"), item, ScriptData(), kSuccess, "40 -25.5"},
        {kSetDataEvent, MakeScriptID("Hpos"), item, text_("40"), kFailure, "a position is two numbers, \"X Y\""},
        {kSetDataEvent, MakeScriptID("Hpos"), item, text_("1 2 3"), kFailure, "a position is two numbers, \"X Y\""},
        {kGetDataEvent, MakeScriptID("Hpos"), wholeText, ScriptData(), kFailure,
         "no script provider answers property 'Hpos' of text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ScriptUtils::ScriptIDText(c.property) + " " + ScriptUtils::ScriptIDText(c.event));
        std::string answer;
        EXPECT_EQ(ask(c.event, c.property, c.target, c.value, answer), c.result);
        EXPECT_EQ(answer, c.answer);
    }
    // The frame kept its size, and each change is one step to undo.
    InterfacePtr<IGeometry> geometry(db, frame, IID_IGEOMETRY);
    // Setting the position moves the frame without resizing it: the width is still 100 - 10 = 90.
    EXPECT_EQ(geometry->GetPathBoundingBox().Width(), 90);
    // Two sets were accepted, contents first and position second, so the first undo restores "10
    // 10" and the next one "text". Had a refused set left a step of its own, these undos would
    // stop short.
    ASSERT_EQ(fUndo->UndoSteps(db, 1), kSuccess);
    std::string answer;
    ask(kGetDataEvent, MakeScriptID("Hpos"), item, ScriptData(), answer);
    EXPECT_EQ(answer, "10 10");
    ASSERT_EQ(fUndo->UndoSteps(db, 1), kSuccess);
    ask(kGetDataEvent, MakeScriptID("Hcnt"), wholeText, ScriptData(), answer);
    EXPECT_EQ(answer, "text");
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
}

}  // namespace
