// The engine commands: which codes make a command (and their log names),
// the reply a command's failure leaves, and the answer of an engine request
// handed to the main thread through the queue.

#include "ArdoEngineCommands.h"
#include "ArdoEngineCommangManager.h"
#include "ArdoEngineExec.h"
#include "ArdoLog.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwException.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// A SOAP context of its own, as a connection's, holding the requests.
class Context {
public:
    Context() : fSoap(soap_new()) {}
    ~Context()
    {
        soap_destroy(fSoap);
        soap_end(fSoap);
        soap_free(fSoap);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    tws__CRequest* Request(int code)
    {
        tws__CRequest* request = soap_new_tws__CRequest(fSoap);
        request->mCommandType = code;
        return request;
    }
    soap* Soap() const { return fSoap; }

private:
    soap* fSoap;
};

std::string LogText() { return ArdoLogFilePath().empty() ? std::string() : ardotest::ReadFile(ArdoLogFilePath()); }

TEST(EngineCommandsTest, OnlyTheEngineCodesMakeACommandWithItsReplyInTheRequestsContext)
{
    const std::map<int, std::wstring> expected = {
        {101, L"Make PDF"},  {202, L"Create document"}, {208, L"Apply document pages"}, {236, L"Make Document pdf"},
        {272, L"Place eis"}, {282, L""},                {285, L""},                     {293, L"Apply paste document boxes"}};
    Context context;
    std::map<int, std::wstring> made;
    for (int code = 0; code <= 400; ++code) {
        std::unique_ptr<SoapCommandEng> command(SoapCommandEng::Create(context.Request(code)));
        if (!command)
            continue;
        made[code] = command->GetCommand()->GetName();
        ASSERT_NE(command->GetCommand()->GetResponse(), nullptr) << code;
        EXPECT_EQ(command->GetCommand()->GetResponse()->soap, context.Soap()) << code;
        EXPECT_EQ(command->GetCommand()->GetResponse()->mCommandType, code);
    }
    EXPECT_EQ(made, expected);
    EXPECT_EQ(SoapCommandEng::Create(nullptr), nullptr);

    // A request built without a context: the reply is the command's, gone
    // with it (the leak checker sees it freed).
    tws__CRequest local;
    local.mCommandType = 272;
    std::unique_ptr<SoapCommandEng> command(SoapCommandEng::Create(&local));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->GetCommand()->GetResponse()->soap, nullptr);
}

// A command that fails its own check, as a command of the engine does.
class RefusingCommand final : public ArdoEngineCommand<SCPlaceEis> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override { BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Invalid data")); }
};

TEST(EngineCommandsTest, AFailureBecomesTheRepliesErrorAndInformation)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        int code;
        std::wstring text;
        std::wstring infoStart;  // empty: no information pair
        const char* logged;
    };
    const Case cases[] = {
        {"server code and text", [] { BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(5), L"No page")); },
         5, L"No page", L"Source: ", "boost exception: 5Desc: "},
        {"no code, no place", [] { throw TwException(); }, 36, L"", L"Throw location unknown",
         "boost exception: 36Desc: "},
        {"standard", [] { throw std::runtime_error("disk full"); }, 36, L"", L"disk full", "std exception: disk full"},
        {"anything else", [] { throw 7; }, 36, L"", L"", "unknown exception"},
    };
    Context context;
    for (const Case& c : cases) {
        SCPlaceEisEng command(context.Request(272));
        try {
            c.raise();
        } catch (...) {
            ArdoEngineExceptionToReply(command, std::current_exception());
        }
        EXPECT_EQ(command.GetErrorCode(), c.code) << c.name;
        EXPECT_EQ(command.GetErrorMessage(), c.text) << c.name;
        if (c.infoStart.empty()) {
            EXPECT_EQ(command.GetInfoCount(), 0) << c.name;
        } else {
            ASSERT_EQ(command.GetInfoCount(), 1) << c.name;
            EXPECT_EQ(command.GetInfoCode(0), 0) << c.name;
            EXPECT_EQ(command.GetInfoText(0).rfind(c.infoStart, 0), 0u) << c.name << ": " << command.GetInfoText(0);
        }
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.name;
    }
    // The place names the throwing function too.
    RefusingCommand command(context.Request(272));
    try {
        command.Execute();
    } catch (...) {
        ArdoEngineExceptionToReply(command, std::current_exception());
    }
    EXPECT_EQ(command.GetErrorMessage(), L"Invalid data");
    EXPECT_NE(command.GetInfoText(0).find(L"\nMethod: "), std::wstring::npos) << command.GetInfoText(0);
}

// The main thread's part, played by the test: takes the queued command,
// lets it write a result and wakes its thread.
SoapCommandEng* NextQueued()
{
    SoapCommandEng* command = nullptr;
    EXPECT_TRUE(ardotest::Eventually([&command] { return (command = ArdoEngineCommangManager::GetInstance().Pop()); }));
    return command;
}

TEST(EngineCommandsTest, ARequestWaitsForTheMainThreadAndIsAnsweredComplete)
{
    Context context;
    tws__CResponseData* response = nullptr;
    // No engine command: no reply, nothing queued.
    EXPECT_EQ(ArdoEngineExecCommand(context.Request(102), response), 0);
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(ArdoEngineCommangManager::GetInstance().Pop(), nullptr);

    std::thread request([&] { ArdoEngineExecCommand(context.Request(236), response); });
    SoapCommandEng* command = NextQueued();
    ASSERT_NE(command, nullptr);
    command->GetCommand()->AllocateResMembers(2);  // two items, both still null
    command->SignalDone();
    request.join();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->mRunStatus, 3);
    EXPECT_EQ(response->mError, nullptr);
    ASSERT_EQ(response->mData->__sizeitem, 2);
    EXPECT_NE(response->mData->item[0], nullptr);
    EXPECT_NE(response->mData->item[1], nullptr);
}

TEST(EngineCommandsTest, ClosingTheQueueAnswersWaitingAndLaterRequestsWithAnError)
{
    Context context;
    tws__CResponseData* waiting = nullptr;
    std::thread request([&] { ArdoEngineExecCommand(context.Request(101), waiting); });
    // Queued before the close: answered by it, as the engine did not run.
    ArdoEngineCommangManager& queue = ArdoEngineCommangManager::GetInstance();
    SoapCommandEng* queued = NextQueued();
    ASSERT_NE(queued, nullptr);
    queue.Push(queued);
    queue.Close(L"Stopped");
    request.join();
    tws__CResponseData* late = nullptr;
    ArdoEngineExecCommand(context.Request(202), late);
    for (tws__CResponseData* response : {waiting, late}) {
        ASSERT_NE(response, nullptr);
        ASSERT_NE(response->mError, nullptr);
        EXPECT_EQ(response->mError->GetInt(0), 36);
        EXPECT_EQ(response->mError->GetString(1), L"Stopped");
    }
    EXPECT_EQ(waiting->mRunStatus, 3);  // the wait itself ended normally
    EXPECT_EQ(late->mRunStatus, 0);     // the queue refused it
}

}  // namespace
