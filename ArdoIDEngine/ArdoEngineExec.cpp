/*
 * Carries an engine request from the thread that holds it to the main thread and back: a command
 * is made, queued and waited for, and an exception from queuing or waiting becomes the reply's
 * error. Local requests take the same path on threads of their own, with a private SOAP context
 * for the request and its reply. Start holds its caller until the command is queued or the attempt
 * is over, and JoinAll takes over the shared thread list before it waits.
 */
#include "ArdoEngineExec.h"

#include "ArdoEngineCommangManager.h"
#include "ArdoLog.h"
#include "SoapCommand.h"
#include "SoapCommandEng.h"
#include "TwException.h"
#include "TwUTF8Conv.h"

#include <boost/exception/diagnostic_information.hpp>

#include <future>
#include <memory>

namespace {

constexpr int kRunStatusDone = 3;

// "Source: file (line)", with "\nMethod: function" when the function is
// known; empty when the throw did not record its place.
std::wstring ThrowPlace(const boost::exception& error)
{
    const char* const* file = boost::get_error_info<boost::throw_file>(error);
    const int* line = boost::get_error_info<boost::throw_line>(error);
    // File and line are both required, the function is optional: "a.cpp", 12 and "Run" give
    // "Source: a.cpp (12)" and then "Method: Run" on a second line.
    if (file == nullptr || *file == nullptr || line == nullptr)
        return std::wstring();
    std::wstring place = L"Source: " + TwUTF8Conv::Wide(*file) + L" (" + std::to_wstring(*line) + L")";
    const char* const* function = boost::get_error_info<boost::throw_function>(error);
    if (function != nullptr && *function != nullptr)
        place += L"\nMethod: " + TwUTF8Conv::Wide(*function);
    return place;
}

}  // namespace

void ArdoEngineExceptionToReply(SoapCommand& command, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const boost::exception& e) {
        const int code = TwExceptionCode(e);
        const std::wstring diagnostic = TwUTF8Conv::Wide(boost::diagnostic_information(e));
        ARDO_LOG(error) << L"boost exception: " << code << L"Desc: " << diagnostic;
        const std::string* text = TwExceptionMessage(e);
        command.SetError(code, text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring());
        const std::wstring place = ThrowPlace(e);
        command.AddInfo(0, place.empty() ? diagnostic : place);
    } catch (const std::exception& e) {
        command.SetError(SCErrInternal, std::wstring());
        ARDO_LOG(error) << L"std exception: " << TwUTF8Conv::Wide(e.what());
        command.AddInfo(0, TwUTF8Conv::Wide(e.what()));
    } catch (...) {
        command.SetError(SCErrInternal, std::wstring());
        ARDO_LOG(error) << L"unknown exception";
    }
}

int ArdoEngineExecCommand(tws__CRequest* request, tws__CResponseData*& response,
                          const std::function<void()>& queued)
{
    response = nullptr;
    // Owns the command while the queue holds a bare pointer, so it has to outlive the wait below.
    std::unique_ptr<SoapCommandEng> command;
    try {
        command.reset(SoapCommandEng::Create(request));
    } catch (const std::exception& e) {
        // No command, so no reply to carry the failure.
        ARDO_LOG(error) << L"std exception: " << TwUTF8Conv::Wide(e.what());
    }
    if (!command)
        return 0;
    SoapCommand& server = *command->GetCommand();
    response = server.GetResponse();
    try {
        ArdoEngineCommangManager::GetInstance().Push(command.get());
        if (queued)
            queued();
        command->WaitDone();
        if (response->mData != nullptr)
            response->mData->FillEmpty();
        response->mRunStatus = kRunStatusDone;
    } catch (...) {
        ArdoEngineExceptionToReply(server, std::current_exception());
    }
    if (response->soap == nullptr)
        response = nullptr;  // the command's own, gone with it
    return 0;
}

ArdoEngineLocalRequests& ArdoEngineLocalRequests::GetInstance()
{
    static ArdoEngineLocalRequests requests;
    return requests;
}

void ArdoEngineLocalRequests::Start(int commandCode)
{
    // Released once the command is queued, or the thread is done with the
    // request.
    auto handedOver = std::make_shared<std::promise<void>>();
    std::future<void> queued = handedOver->get_future();
    std::unique_lock<std::mutex> guard(fLock);
    fThreads.emplace_back([commandCode, handedOver] {
        std::once_flag once;
        // The hand-over can be signalled from two places, and a second set_value would throw
        // std::future_error; the once_flag turns the repeat into nothing.
        const auto release = [&once, &handedOver] { std::call_once(once, [&handedOver] { handedOver->set_value(); }); };
        // The request and its reply live in a context of their own, as a
        // received one does in its connection's.
        soap* context = soap_new();
        if (context == nullptr) {
            release();
            return;
        }
        tws__CRequest* request = soap_new_tws__CRequest(context);
        tws__CResponseData* response = nullptr;
        if (request != nullptr) {
            request->mCommandType = commandCode;
            ArdoEngineExecCommand(request, response, release);
        }
        // Covers the ways past the callback: no request, no command, or a refused push. Start
        // keeps its own reference to the promise, so without this its wait would not end.
        release();
        if (response == nullptr) {
            ARDO_LOG(info) << L"Engine request " << commandCode << L": no engine command";
        } else {
            // The block ends `answer` before the context that holds its request and reply is
            // released.
            SoapCommand answer(commandCode, request);
            answer.SetResponse(response);
            ARDO_LOG(info) << L"Engine request " << commandCode << L" answered: run status " << response->mRunStatus
                           << L", error " << answer.GetErrorCode() << L" " << answer.GetErrorMessage();
        }
        // gSOAP's order: the managed objects first, then the remaining data, and the context
        // itself last.
        soap_destroy(context);
        soap_end(context);
        soap_free(context);
    });
    // Unlocked before the wait, so that other calls of Start and JoinAll need not wait for this
    // command to reach the queue.
    guard.unlock();
    queued.wait();
}

void ArdoEngineLocalRequests::JoinAll()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Taken out under the lock but joined outside it. A thread added after the swap stays in
        // the list for the next call.
        threads.swap(fThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
}
