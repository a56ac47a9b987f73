#pragma once

// An engine command: a server command that the editorial server asks this
// plug-in to carry out inside the host. Each engine class derives from the
// server command of its code (which wraps the received request and gives
// its getters and the reply's setters) and from this mix-in, in that order.
//
// The thread that received the request makes the command (Create), queues
// it (ArdoEngineCommangManager) and waits (WaitDone); the engine idle task
// runs it on the main thread (Execute), then, whatever Execute did, undoes
// the main fetcher's documents (engine mode), closes the auxiliary
// fetcher's, releases both and signals. Execute reports a failure only by
// throwing.

#include "ArdoDocFromServer.h"
#include "TwSemaphore.h"

class SoapCommand;
class tws__CRequest;

class SoapCommandEng {
public:
    // The engine command of the request's code, or null for a code the
    // engine does not run. The command wraps the request (not owned) and has
    // made its reply.
    static SoapCommandEng* Create(tws__CRequest* request);

    // `command` is the engine command's own server-command part. Makes the
    // reply: in the request's SOAP context when it has one (it outlives the
    // command), else on the heap (deleted with the command).
    explicit SoapCommandEng(SoapCommand& command);
    virtual ~SoapCommandEng();

    SoapCommandEng(const SoapCommandEng&) = delete;
    SoapCommandEng& operator=(const SoapCommandEng&) = delete;

    // Main thread only.
    virtual void Execute() = 0;
    // Forgets the documents of both fetchers (they stay open).
    virtual void ReleaseDocuments();
    // Closes the auxiliary fetcher's documents after a check-in.
    virtual void CloseDocuments();
    // Undoes on the server the fetch of the main fetcher's documents.
    virtual void UndoDocuments();

    // The server command, through which the request and the reply are
    // reached.
    SoapCommand* GetCommand() const { return &fCommand; }

    // The done semaphore: a count starting at 0.
    void SignalDone() { fDone.Post(); }
    void WaitDone() { fDone.Wait(); }

protected:
    // Documents the command fetches for itself and puts back or undoes.
    ArdoDocFromServer fMainFetcher;
    // Documents it only reads and closes without putting them back.
    ArdoDocFromServer fAuxFetcher;

private:
    SoapCommand& fCommand;
    TwSemaphore fDone{0};
};
