// The server call against the stand-in editorial server on a loopback port:
// what a request carries, replies with data, errors and files, failures and
// their reports, the connection pool and the connection limits.

#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "ArdoServerCall.h"
#include "EditorialPeer.h"
#include "PeerReplies.h"
#include "SoapCommand.h"
#include "SoapData.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <random>
#include <thread>

namespace {

namespace fs = boost::filesystem;
using ardopeer::CannedReply;
using ardopeer::PeerFile;

std::wstring Wide(const std::string& text) { return TwUTF8Conv::Wide(text); }

// One stand-in server for the whole program: the pool's default connection
// keeps the endpoint of its first use.
ardotest::TempDir* gPeerDir = nullptr;
// Shared by all tests here. The fixture's SetUp clears its replies and requests, so a test starts
// with nothing left from the one before.
ardopeer::EditorialPeer* gPeer = nullptr;

class PeerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gPeerDir = new ardotest::TempDir("server-call-peer");
        fs::create_directories(*gPeerDir / "uploads");
        gPeer = new ardopeer::EditorialPeer(Wide(*gPeerDir / "uploads"));
        ASSERT_TRUE(gPeer->Start());
        // Written after Start, because the port is known only then, and before any test makes a
        // call, because the pool's default connection keeps the endpoint it first reads. The
        // timeouts and the size limit are checked again in the limits test below.
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(gPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\nMaxReplySize=64\n");
    }
    void TearDown() override
    {
        // The peer goes first, as it was given the uploads folder inside the temporary directory.
        delete gPeer;
        delete gPeerDir;
    }
};

[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new PeerEnvironment);

// A bare command with a free choice of code and number of parameter slots, so a test can pair it
// with whatever reply it has set on the peer.
class CallTestCommand : public SoapCommand {
public:
    CallTestCommand(int code, int slots) : SoapCommand(code) { CreateParams(slots); }
};

// One call of the presenter, with its arguments copied, so that a test can look at them after the
// command and its connection are gone.
struct Report {
    int code;
    std::wstring message;
    std::vector<ArdoErrorInfo> entries;
};
// Global because the presenter is a plain function and has no object to store into. It has no
// lock, so calls made from several threads must run with reports turned off.
std::vector<Report> gReports;

bool Capture(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
{
    gReports.push_back({code, message, entries});
    return true;
}

// Session id 31 first, then user id 7. The two differ so that a swap in the header or in the
// request is noticed.
ArdoServerCall::SessionIds TestSession() { return {31, 7}; }

// Gives an empty text while there is no log file, so a comparison before and after a call also
// works when nothing has been logged yet.
std::string LogText()
{
    const std::string path = ArdoLogFilePath();
    return path.empty() || !fs::exists(path) ? std::string() : ardotest::ReadFile(path);
}

// A fixed seed gives the same bytes in every run. Random content hardly compresses, which the size
// limit test relies on for its file.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Base of the tests that talk to the shared peer. It installs a capturing presenter and a fixed
// session, both of which are process-wide, and takes them out again afterwards.
class ServerCall : public testing::Test {
protected:
    void SetUp() override
    {
        gPeer->ClearReplies();
        gPeer->ClearRequests();
        // Must be emptied along with the peer's records, since tests expect exact numbers of
        // reports.
        gReports.clear();
        ArdoErrorManager::SetPresenter(&Capture);
        ArdoServerCall::SetSessionSource(&TestSession);
        fs::create_directories(fTarget);
    }
    void TearDown() override
    {
        ArdoErrorManager::SetPresenter(nullptr);
        ArdoServerCall::SetSessionSource(nullptr);
    }

    // Returns a copy, so the request stays readable while later calls are recorded. With no
    // request recorded it returns an empty one instead of failing.
    static ardopeer::RecordedRequest Last()
    {
        const auto requests = gPeer->Requests();
        return requests.empty() ? ardopeer::RecordedRequest() : requests.back();
    }

    // A source file of the stand-in server.
    std::string Source(const std::string& name, size_t size)
    {
        // The size is also the seed, so two sources of equal size have equal content. Use
        // different sizes where a test must tell files apart.
        const std::string path = fTemp / name;
        ardotest::WriteFile(path, RandomBytes(size, static_cast<unsigned>(size)));
        return path;
    }

    // Declared before fTarget, whose initializer uses it; members are initialized in the order of
    // their declaration.
    ardotest::TempDir fTemp{"server-call"};
    // Two levels below the temporary folder, so even a file name that climbs up with "../../"
    // would end inside it.
    std::string fTarget = fTemp / "folder/target";
};

TEST_F(ServerCall, RequestCarriesTheStampedSessionAndEverySlot)
{
    gPeer->SetReply(120, CannedReply{.data = ardopeer::Reply(120, {ardopeer::Int(1)})});
    CallTestCommand command(120, 3);
    command.SetIntParam(0, 5);
    command.GetRequest()->mIdSesion = 999;  // the login data's values win
    command.GetRequest()->mIdUsuario = 888;
    {
        ArdoServerCall call;
        ASSERT_TRUE(call.Execute(command, nullptr, true));
        // Results are read while the call is alive, because the response belongs to the soap
        // context of the call's connection.
        EXPECT_EQ(command.GetIntResult(0), 1);
    }
    const ardopeer::RecordedRequest seen = Last();
    EXPECT_EQ(seen.operation, "ExecCommand");
    EXPECT_NE(seen.message.find("<nsdl:ExecCommand"), std::string::npos) << seen.message;
    // The request body goes out compressed and in chunks, so the peer has to unpack it before the
    // text searched above becomes visible.
    EXPECT_EQ(seen.httpHeaders.at("content-encoding"), "deflate");
    EXPECT_EQ(seen.httpHeaders.at("transfer-encoding"), "chunked");
    ASSERT_TRUE(seen.hasHeader);
    EXPECT_EQ(seen.header.h__sessionid, 31u);
    EXPECT_TRUE(seen.header.h__compresedResponse);
    EXPECT_EQ(seen.header.h__userId, 7u);
    const size_t session = seen.message.find("<h:sessionid");
    const size_t compressed = seen.message.find("<h:compresedResponse");
    const size_t user = seen.message.find("<h:userId");
    // Checks order and presence at once. A missing element gives npos, the largest value, and then
    // fails the comparison with the element after it; the last one has none after it and is
    // compared with npos itself.
    EXPECT_TRUE(session < compressed && compressed < user && user != std::string::npos) << seen.message;
    ASSERT_NE(seen.command, nullptr);
    EXPECT_EQ(seen.command->mIdSesion, 31);
    EXPECT_EQ(seen.command->mIdUsuario, 7);
    EXPECT_EQ(seen.command->mCommandType, 120);
    ASSERT_NE(seen.command->mClientVersion, nullptr);
    EXPECT_EQ(seen.command->mClientVersion->ToString(), L"5.10.77");
    EXPECT_TRUE(seen.command->mSessionNeeded);
    // Slots that were never set still travel, as empty items at their own index. The server can
    // therefore rely on the position of a parameter.
    const tws__array* params = seen.command->mParams;
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->__sizeitem, 3);
    EXPECT_EQ(params->GetInt(0), 5);
    for (int k : {1, 2}) {
        ASSERT_NE(params->item[k], nullptr) << k;
        EXPECT_TRUE(params->item[k]->IsEmpty()) << k;
    }
    EXPECT_TRUE(gReports.empty());

    // Without a session source nothing is stamped but zeros.
    ArdoServerCall::SetSessionSource(nullptr);
    // Executes the same command a second time. Its user id was first 888, then stamped with 7, and
    // is now overwritten with 0, so stamping happens at each execution and no old value survives.
    ArdoServerCall call;
    ASSERT_TRUE(call.Execute(command, nullptr, false));
    EXPECT_EQ(Last().header.h__sessionid, 0u);
    EXPECT_EQ(Last().command->mIdUsuario, 0);
}

TEST_F(ServerCall, ReplyIsReadThroughTheCommand)
{
    using namespace ardopeer;
    // Three result slots: a number, a text with a letter outside ASCII to test the conversion, and
    // a list whose two records have different lengths.
    auto reply = Reply(130, {Int(4), Text(L"d\u00f6ne"), List({List({Int(10), Text(L"a")}), List({Int(11)})})});
    // The three lists of the update group get the sizes 1, 0 and 2, so a mix-up of their positions
    // shows in the counts below.
    SetUpdateGroup(*reply, List({List({Int(5), Int(300)})}), List({}), List({List({Int(6), Int(301)}), List({Int(5)})}));
    gPeer->SetReply(130, CannedReply{.data = reply});
    CallTestCommand command(130, 0);
    ArdoServerCall call;
    ASSERT_TRUE(call.Execute(command, nullptr, true));
    // The response lives in the connection's soap context. It must not be used once the call has
    // ended and the connection has gone back to the pool.
    EXPECT_EQ(command.GetResponse()->soap, static_cast<struct soap*>(call.GetConnection()));
    EXPECT_EQ(command.GetIntResult(0), 4);
    EXPECT_EQ(command.GetStringResult(1), L"d\u00f6ne");
    EXPECT_EQ(command.GetResultCount(2), 2);
    SoapData record(2);
    ASSERT_TRUE(command.GetResultRecord(2, 0, record));
    EXPECT_EQ(record.GetStringField(1), L"a");
    EXPECT_FALSE(record.OwnsArray());  // shares the reply
    const SoapData group(command.GetUpdateGroup());
    EXPECT_EQ(group.GetArrayFieldCount(0), 1);
    EXPECT_EQ(group.GetArrayFieldCount(1), 0);
    EXPECT_EQ(group.GetArrayFieldCount(2), 2);
    // The same record object is filled again and now refers to the first entry of the third list,
    // 6 and 301, so field 1 is 301.
    ASSERT_TRUE(group.GetRecordField(2, 0, record));
    EXPECT_EQ(record.GetIntField(1), 301);
}

TEST_F(ServerCall, ReplyWithAnErrorGivesFalseWithItsCodeAndMessage)
{
    auto reply = ardopeer::Reply(48);
    ardopeer::SetError(*reply, 17, L"Document locked");
    ardopeer::AddInfo(*reply, 3, L"by anna");
    ardopeer::AddInfo(*reply, 4, L"since 10:00");
    gPeer->SetReply(48, CannedReply{.data = reply});
    // Return value, code, message and details must be the same either way. The flag decides only
    // whether the presenter is called.
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        gReports.clear();
        CallTestCommand command(48, 1);
        ArdoServerCall call;
        EXPECT_FALSE(call.Execute(command, nullptr, show));
        EXPECT_TRUE(command.HasError());
        EXPECT_EQ(command.GetErrorCode(), 17);
        EXPECT_EQ(command.GetErrorMessage(), L"Document locked");
        ASSERT_EQ(command.GetInfoCount(), 2);
        EXPECT_EQ(command.GetInfoCode(1), 4);
        EXPECT_EQ(command.GetInfoText(1), L"since 10:00");
        ASSERT_EQ(gReports.size(), show ? 1u : 0u);
        if (show) {
            EXPECT_EQ(gReports[0].code, 17);
            // Searched for and not compared as a whole, because the report may put other text
            // around the server's message.
            EXPECT_NE(gReports[0].message.find(L"Document locked"), std::wstring::npos);
            // Each additional info of the reply becomes one entry of the report, in the order of
            // the reply.
            ASSERT_EQ(gReports[0].entries.size(), 2u);
            EXPECT_NE(gReports[0].entries[0].GetText().find(L"by anna"), std::wstring::npos);
        }
    }
}

TEST_F(ServerCall, TransportFailureReportsOnlyWhenAsked)
{
    gPeer->SetReply(60, CannedReply{.drop = true});  // the server hangs up
    const std::string logBefore = LogText();
    {
        CallTestCommand command(60, 0);
        ArdoServerCall call;
        EXPECT_FALSE(call.Execute(command, nullptr, false));
        // HasError stands for an error the server answered with. Here no answer arrived, so it
        // stays false and the response is null; a caller must go by the result of Execute to
        // notice the failure.
        EXPECT_FALSE(command.HasError());
        EXPECT_EQ(command.GetResponse(), nullptr);
    }
    EXPECT_TRUE(gReports.empty());
    ArdoErrorManager::SetPresenter(nullptr);  // reports would go to the log now
    {
        CallTestCommand command(60, 0);
        ArdoServerCall call;
        EXPECT_FALSE(call.Execute(command, nullptr, false));
    }
    // The second run had no presenter, so a report would have gone to the log instead. The
    // unchanged text shows that the failure stayed silent there too.
    EXPECT_EQ(LogText(), logBefore);

    ArdoErrorManager::SetPresenter(&Capture);
    CallTestCommand command(60, 0);
    ArdoServerCall call;
    EXPECT_FALSE(call.Execute(command, nullptr, true));
    ASSERT_EQ(gReports.size(), 1u);
    // A transport failure has no code from the server, so the report carries a code of the
    // client's own and the text of the fault.
    EXPECT_EQ(gReports[0].code, 7);
    EXPECT_NE(gReports[0].message.find(L"fault"), std::wstring::npos) << gReports[0].message;
}

TEST_F(ServerCall, ModelPluginWritesEachReportAsOneLogRecord)
{
    auto reply = ardopeer::Reply(49);
    ardopeer::SetError(*reply, 17, L"Page 12 is checked out");
    ardopeer::AddInfo(*reply, 3, L"by anna");
    gPeer->SetReply(49, CannedReply{.data = reply});
    // The capturing presenter from SetUp is still installed. The plugin kind alone must keep it
    // from being called and send the report to the log.
    ArdoSetPluginKind(ArdoPluginKind::Model);
    {
        CallTestCommand command(49, 0);
        ArdoServerCall call;
        EXPECT_FALSE(call.Execute(command, nullptr, true));
    }
    // The kind is process-wide, so it is put back before the checks; later tests expect their
    // reports to reach the presenter.
    ArdoSetPluginKind(ArdoPluginKind::UI);
    EXPECT_TRUE(gReports.empty());  // no dialog in ArdoModel
    const std::string log = LogText();
    // The whole log is searched, so the texts must not occur in any other test. A count of one
    // also rules out a report written once by the call and again by the error manager.
    EXPECT_EQ(Count(log, "Page 12 is checked out"), 1u) << log;
    EXPECT_EQ(Count(log, "by anna"), 1u) << log;
}

// Files of a reply ---------------------------------------------------------------------

TEST_F(ServerCall, AttachmentsLandInTheTargetFolderUnderPlainNames)
{
    // One attachment as the peer sends it and what must come of it. Where options are left out,
    // the peer builds them from the name and size, as in "doc.indd:2048".
    struct Case {
        std::wstring name;
        std::optional<std::string> options;
        std::string saved;   // under the target folder
        int64_t announced;
    } cases[] = {
        {L"doc.indd", std::nullopt, "doc.indd", 2048},         // options "doc.indd:2048"
        {L"", std::string("plain.pdf"), "plain.pdf", 0},       // no size after the name
        {L"../../x", std::nullopt, "x", 2048},                 // stays inside the folder
    };
    const std::string source = Source("source.bin", 2048);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Removes the parent as well, so a file that an earlier case left beside the target cannot
        // affect this one.
        fs::remove_all(fTemp / "folder");
        fs::create_directories(fTarget);
        const PeerFile file{.path = Wide(source), .name = c.name, .type = "EIEditorDoc", .options = c.options};
        gPeer->SetReply(225, CannedReply{.data = ardopeer::Reply(225, {ardopeer::Int(1)}), .files = {file}});
        CallTestCommand command(225, 0);
        SoapUserContext files;
        files.SetTargetFolder(Wide(fTarget));
        ArdoServerCall call;
        ASSERT_TRUE(call.Execute(command, &files, true));
        EXPECT_EQ(ardotest::ListFolder(fTarget), std::vector<std::string>{c.saved});
        // The parent must hold nothing but the target folder, so a file saved one level too high
        // is caught.
        EXPECT_EQ(ardotest::ListFolder(fTemp / "folder"), std::vector<std::string>{"target"});
        EXPECT_EQ(ardotest::ReadFile(fTarget + "/" + c.saved), ardotest::ReadFile(source));
        EXPECT_EQ(files.fName, Wide(c.saved));
        EXPECT_EQ(files.fType, L"EIEditorDoc");
        // The announced size comes from the options and is 0 when they name none, while the byte
        // count is what was received. Code that shows progress cannot take the announced size for
        // granted.
        EXPECT_EQ(files.fAnnouncedSize, c.announced);
        EXPECT_EQ(files.fByteCount, 2048u);
        EXPECT_EQ(command.GetIntResult(0), 1);
        if (!c.name.empty()) {
            // The integer takes slot 0 and the attached file's name slot 1. The name given here is
            // the plain one the file was saved under, so "../../x" reads as "x".
            EXPECT_EQ(command.GetAttachedFileNameResult(1), Wide(c.saved));
        }
    }
}

TEST_F(ServerCall, AttachmentFailuresFailTheExchangeAndLeaveNoFile)
{
    // At 256 KiB the file is much larger than the 100 KiB after which the "dropped" case breaks
    // off, so that transfer ends with part of the data already received.
    const std::string source = Source("big.bin", 256 * 1024);
    struct Case {
        const char* what;
        PeerFile file;
        bool withContext;
        std::string fault;  // empty: no particular text
    } cases[] = {
        {"no options", PeerFile{.path = Wide(source), .name = L"a.bin", .options = std::string()}, true,
         "Cannot save to file, because no file name was present in attachment"},
        {"no context", PeerFile{.path = Wide(source), .name = L"a.bin"}, false,
         "Cannot save to file, because no valid context"},
        {"dropped", PeerFile{.path = Wide(source), .name = L"a.bin", .breakAfter = 100 * 1024}, true, ""},
        {"no folder", PeerFile{.path = Wide(source), .name = L"a.bin"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPeer->SetReply(235, CannedReply{.files = {c.file}});
        CallTestCommand command(235, 0);
        SoapUserContext files;
        // The case is picked by its label, so renaming the label in the table would silently turn
        // it into an ordinary successful transfer.
        const bool noFolder = std::string(c.what) == "no folder";
        files.SetTargetFolder(Wide(noFolder ? fTarget + "/missing" : fTarget));
        ArdoServerCall call;
        EXPECT_FALSE(call.Execute(command, c.withContext ? &files : nullptr, false));
        // The server reported nothing; the failure arose on the client while it received the file.
        // The reason is found in the fault of the connection, not in the command.
        EXPECT_FALSE(command.HasError());
        if (!c.fault.empty()) {
            ASSERT_NE(call.GetConnection()->soap_fault_string(), nullptr);
            EXPECT_EQ(std::string(call.GetConnection()->soap_fault_string()), c.fault);
        }
        // Holds for the broken transfer too: the part received before the break is removed.
        // Folders are listed as well, so the missing target folder was not created either.
        EXPECT_TRUE(ardotest::ListFolder(fTarget).empty());
    }
}

// Files of a request ---------------------------------------------------------------------

TEST_F(ServerCall, RequestFilesAreSentAndTheirFailuresReported)
{
    const std::string source = Source("upload.indd", 5000);
    {
        CallTestCommand command(234, 2);
        command.SetIntParam(0, 9);
        // The file object is handed over to the command, which is why nothing here deletes it. The
        // last argument is empty, and the name sent is then the file's own, without its folder.
        command.SetAttachedFileParam(1, new TwFile(Wide(source), TwFile::kReadMode, false), "EIEditorDoc", L"");
        ArdoServerCall call;
        ASSERT_TRUE(call.Execute(command, nullptr, true));
        const ardopeer::RecordedRequest seen = Last();
        ASSERT_EQ(seen.files.size(), 1u);
        // The peer stores what it received and records the path, so the comparison covers the
        // content after the whole trip.
        EXPECT_EQ(ardotest::ReadFile(TwUTF8Conv::Narrow(seen.files[0])), ardotest::ReadFile(source));
        EXPECT_EQ(seen.command->mParams->GetAttachedFileName(1), L"upload.indd");
    }
    // A file that cannot be opened; the one after it is never reached and
    // is released all the same; executing again does not touch either.
    const std::string missing = fTemp / "missing.indd";
    CallTestCommand command(234, 2);
    // The unreadable file comes first on purpose of order: sending stops at it, so the valid file
    // in slot 1 is left unopened and must still be released with the command.
    command.SetAttachedFileParam(0, new TwFile(Wide(missing), TwFile::kReadMode, false), "EIEditorDoc", L"");
    command.SetAttachedFileParam(1, new TwFile(Wide(source), TwFile::kReadMode, false), "EIEditorDoc", L"");
    ArdoServerCall call;
    EXPECT_FALSE(call.Execute(command, nullptr, false));
    ASSERT_NE(call.GetConnection()->soap_fault_string(), nullptr);
    EXPECT_STREQ(call.GetConnection()->soap_fault_string(), "Read error");
    ASSERT_NE(call.GetConnection()->soap_fault_detail(), nullptr);
    // The fault string is general, so the path that tells the user which file is meant is found in
    // the detail.
    EXPECT_NE(std::string(call.GetConnection()->soap_fault_detail()).find("Can not open " + missing),
              std::string::npos);
    // The result is not checked. What counts is that a command whose files were already given up
    // can be executed again without using them a second time.
    call.Execute(command, nullptr, false);
}

// The pool ----------------------------------------------------------------------------

TEST_F(ServerCall, NestedCallGetsAConnectionOfItsOwn)
{
    ArdoConnectionPool& pool = ArdoServerCall::GetPool();
    {
        ArdoServerCall outer;
        EXPECT_EQ(outer.GetConnection(), pool.GetDefault());
        EXPECT_TRUE(pool.IsDefaultInUse());
        {
            // The default connection is taken by the outer call, so the pool supplies an extra
            // one. Sharing would let the inner exchange overwrite the state and the response of
            // the outer.
            ArdoServerCall inner;
            EXPECT_NE(inner.GetConnection(), outer.GetConnection());
            EXPECT_EQ(pool.GetExtraCount(), 1u);
            CallTestCommand command(7, 0);
            EXPECT_TRUE(inner.Execute(command, nullptr, true));
        }
        // An extra connection leaves the pool's count as soon as its call is destroyed, while the
        // outer call keeps the default one and can still execute.
        EXPECT_EQ(pool.GetExtraCount(), 0u);
        EXPECT_TRUE(pool.IsDefaultInUse());
        CallTestCommand command(7, 0);
        EXPECT_TRUE(outer.Execute(command, nullptr, true));
    }
    EXPECT_FALSE(pool.IsDefaultInUse());
    // Shows that the default connection is handed out again after its release and is not replaced
    // by a new one.
    ArdoServerCall again;
    EXPECT_EQ(again.GetConnection(), pool.GetDefault());
}

TEST_F(ServerCall, EightThreadsCallAtOnce)
{
    // Each reply echoes the command's parameter once all have arrived (or
    // after ten seconds), so the calls overlap.
    std::atomic<int> arrived{0};
    std::atomic<size_t> mostExtra{0};
    // Runs on the peer's side and refers to locals of this test. That holds because all calling
    // threads are joined before the locals go away.
    gPeer->SetHandler(31, [&](const ardopeer::RecordedRequest& request) {
        ++arrived;
        // At most 2000 waits of 5 ms, which makes the ten seconds. Without a bound, one call that
        // failed to arrive would block the other seven for good.
        for (int wait = 0; wait < 2000 && arrived.load() < 8; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        size_t extra = ArdoServerCall::GetPool().GetExtraCount();
        // Raises the stored maximum without a lock. A failed exchange loads the current value into
        // seen, and the loop ends when that is already as large or the new one is stored.
        for (size_t seen = mostExtra.load(); extra > seen && !mostExtra.compare_exchange_weak(seen, extra);) {
        }
        return CannedReply{.data = ardopeer::Reply(31, {ardopeer::Int(request.command->mParams->GetInt(0))})};
    });
    std::latch start(8);
    // The start value -1 marks a call that failed. Each thread writes only its own element, so the
    // vector needs no lock.
    std::vector<int> results(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            CallTestCommand command(31, 1);
            command.SetIntParam(0, 100 + i);
            // The threads are released together, before they ask for a connection, so the pool is
            // hit by all eight at about the same time.
            start.arrive_and_wait();
            ArdoServerCall call;
            // Reports are turned off, since the presenter would append to gReports from several
            // threads at once.
            if (call.Execute(command, nullptr, false))
                results[static_cast<size_t>(i)] = command.GetIntResult(0);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(results[static_cast<size_t>(i)], 100 + i);
    // With all eight calls overlapping, one has the default connection and the other seven have
    // extras. Asking for one extra still proves an overlap if a slow run lets the wait end early.
    EXPECT_GE(mostExtra.load(), 1u);
    EXPECT_FALSE(ArdoServerCall::GetPool().IsDefaultInUse());
    EXPECT_EQ(ArdoServerCall::GetPool().GetExtraCount(), 0u);
}

// Limits --------------------------------------------------------------------------------

TEST_F(ServerCall, ConnectionsTakeTheirLimitsFromTheConfiguration)
{
    ArdoServerCall call;
    const auto* connection = call.GetConnection();
    EXPECT_EQ(connection->GetEndpoint(), gPeer->Endpoint());
    EXPECT_EQ(connection->connect_timeout, 5);
    EXPECT_EQ(connection->recv_timeout, 30);
    // The configuration has no send timeout of its own; ReceiveTimeout=30 sets both directions.
    EXPECT_EQ(connection->send_timeout, 30);
    EXPECT_EQ(connection->GetExchangeTimeout(), 0);  // none: a transfer that keeps moving is never cut
    // MaxReplySize counts in mebibytes: 64 shifted left by 20 bits is 67108864 bytes. The cast is
    // needed because the function takes a connection that is not const.
    EXPECT_EQ(ArdoMaxXmlMessage(const_cast<ArdoConnectionPool::Connection*>(connection)), uint64_t(64) << 20);
    EXPECT_EQ(connection->recv_maxlength, 0u);  // the XML part and the files are bounded each on its own
}

// Needs neither the shared peer nor the pool, so it makes its own connection with short limits
// instead of waiting for the configured 30 seconds.
TEST(ServerConnection, SilentServerFailsAfterTheTransferTimeout)
{
    // A server that takes the connection and never answers.
    int port = 0;
    // Nothing accepts on this socket. The system still completes the connection, so connecting
    // succeeds and it is the wait for the reply that runs out.
    const int listener = ardotest::ListenOnLoopback(4, port);
    ASSERT_GE(listener, 0);

    ArdoServerAccess::ConnectionLimits limits;
    limits.connectTimeout = 2;
    limits.transferTimeout = 1;
    ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", port, limits);
    tws__CRequest request;
    nsdl__ExecCommandResponse response{};
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_NE(connection.ExecCommand(&request, response), SOAP_OK);
    // The two limits add up to 3 seconds. The bound of 10 leaves room for a busy machine and still
    // shows that the call does not hang.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    ::close(listener);
}

TEST_F(ServerCall, ReplyBeyondTheSizeLimitFails)
{
    // 300 KiB is 307200 bytes, above the bound of 262144 set below and far under the 4 MiB used
    // for the accepted cases.
    const std::string source = Source("reply.bin", 300 * 1024);
    // A text that compresses well, and a file that does not.
    auto text = ardopeer::Reply(40, {ardopeer::Text(std::wstring(300 * 1024, L'a'))});
    gPeer->SetReply(40, CannedReply{.data = text});
    gPeer->SetReply(41, CannedReply{.files = {PeerFile{.path = Wide(source), .name = L"reply.bin"}}});
    // The XML part and the files are bounded each on its own.
    ArdoServerAccess::ConnectionLimits limits;
    limits.maxXmlBytes = 256 * 1024;
    limits.maxAttachmentBytes = 256 * 1024;
    // Code 40 is answered with the long text and 41 with the file, so each of the two bounds is
    // exceeded by a reply of its own kind.
    for (int code : {40, 41}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(code * 10 + compressed);
            ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", gPeer->Port(), limits);
            // The session header asks for a compressed response. The repeated letter then shrinks
            // to very little on the wire, so the text is refused only if the bound applies to the
            // unpacked size.
            if (compressed)
                connection.SetSessionHeader(1, 2);
            SoapUserContext files;
            files.SetTargetFolder(Wide(fTarget));
            connection.user = &files;
            tws__CRequest request;
            request.mCommandType = code;
            nsdl__ExecCommandResponse response{};
            EXPECT_NE(connection.ExecCommand(&request, response), SOAP_OK);
            // A file that breaks the bound on the way must not leave its first part in the target
            // folder.
            EXPECT_TRUE(ardotest::ListFolder(fTarget).empty());
            // The context is declared after the connection and so is destroyed before it. Clearing
            // the pointer keeps the connection from referring to it while it is torn down.
            connection.user = nullptr;
        }
    }
    // Within the bounds; a file larger than the XML bound is no XML.
    const std::pair<uint64_t, int> accepted[] = {{4 << 20, 40}, {4 << 20, 41}, {256 * 1024, 41}};
    for (const auto& [xmlBytes, code] : accepted) {
        SCOPED_TRACE(code);
        limits.maxXmlBytes = xmlBytes;
        limits.maxAttachmentBytes = 4 << 20;
        ArdoServerAccess::DLSSvrProxyConnect connection(L"127.0.0.1", gPeer->Port(), limits);
        SoapUserContext files;
        files.SetTargetFolder(Wide(fTarget));
        connection.user = &files;
        tws__CRequest request;
        request.mCommandType = code;
        nsdl__ExecCommandResponse response{};
        EXPECT_EQ(connection.ExecCommand(&request, response), SOAP_OK);
        connection.user = nullptr;
    }
}

}  // namespace
