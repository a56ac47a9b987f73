#pragma once

// How the engine answers an engine request ("ide:EngineExecCommand"), on
// the thread that received it, and how a failure of a command becomes the
// reply's error.

#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SoapCommand;
class tws__CRequest;
class tws__CResponseData;

// Makes the engine command of the request, queues it for the main thread,
// waits until the engine idle task has run it and completes its reply (run
// status 3, every data item present). `response` is the reply, in the
// request's SOAP context, or null for a code the engine does not run (or a
// request without a context, whose reply goes with the command). A
// failure to queue or wait is stored in the reply, without run status.
// `queued`, when given, is called once the command is in the queue. Always
// 0 (SOAP_OK).
int ArdoEngineExecCommand(tws__CRequest* request, tws__CResponseData*& response,
                          const std::function<void()>& queued = {});

// Stores the exception in the command's reply: the error (its server code,
// 36 when it has none, and its text) and an information pair (0, where it
// was raised, or its message), with one error record in the log.
void ArdoEngineExceptionToReply(SoapCommand& command, std::exception_ptr error);

// Engine requests made on this machine (the shell's script requests), each
// answered as the server's would be: on a thread of its own that queues the
// command and waits for the main thread; the answer is logged.
class ArdoEngineLocalRequests {
public:
    static ArdoEngineLocalRequests& GetInstance();

    // A request for the command code, without parameters; returns once its
    // command is queued (or answered without one). A thread the system
    // cannot make: std::system_error.
    void Start(int commandCode);
    // Waits for every request thread. The queue must be closed first
    // (ArdoEngineCommangManager::Close), or the idle task still running.
    void JoinAll();

private:
    ArdoEngineLocalRequests() = default;
    std::mutex fLock;
    std::vector<std::thread> fThreads;
};
