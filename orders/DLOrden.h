#pragma once

// An order: one unit of editorial work that runs on the main thread.
//
// A user-interface caller makes an order on the main thread, runs it
// through Run (so that an exception becomes its result), reads the result
// and destroys it. A mini-server connection
// thread makes it with the signal flag set, queues it (DLOrdenManager), waits
// for it (Wait), copies the result into its answer (FillResponse) and deletes
// it; the main thread runs queued orders through Run, which posts the order's
// semaphore at the end when the signal flag is set. Ejecutar itself never
// posts: Run posts exactly once, also when Ejecutar throws.

#include "TwSemaphore.h"

#include <functional>
#include <string>

class mdl__Command_Response;
class SoapCommand;

// The kind of each order class, fixed by its constructor. Nothing branches
// on it; two classes share 23.
enum DLOrdenKind : int {
    kDLORetirarPagina = 1,
    kDLODepositarPagina = 2,
    kDLODeshacerRetirarPagina = 18,
    kDLOCheckoutDocStyles = 23,
    kDLOGetInfoDoc = 23,
    kDLOImportDoc = 24,
    kDLOShowVersionDoc = 27,
    kDLOCheckinDocStyles = 28,
    kDLOImportDocStyles = 29,
    kDLOClientCloseSession = 30,
    kDLOBookIndesign = 31,
};

class DLOrden {
public:
    DLOrden(int kind, bool signal);
    virtual ~DLOrden();
    DLOrden(const DLOrden&) = delete;
    DLOrden& operator=(const DLOrden&) = delete;

    // The work; a failure is stored with SetResult. The base does nothing.
    virtual void Ejecutar();
    // -1 in every order class.
    virtual int GetStatus();
    // Blocks until the order's semaphore is posted.
    virtual void Wait();

    // Runs a queued order on the main thread: Ejecutar, an exception that
    // escapes it stored as the result (its server error code, else 36 with
    // its text), then the post when the signal flag is set. Once it has
    // posted, the waiting thread may delete the order: the caller must not
    // touch it after Run returns.
    void Run();

    void Post();
    void SetResult(int code, const std::wstring& message);
    // A server call of the run failed: the reply's error code and text, or,
    // when the server gave no code (no answer at all), 36 with the text
    // `what` followed by the reply's text, if any.
    void SetServerFailure(const SoapCommand& command, const std::wstring& what);
    bool HasResult() const { return fResultCode != 0; }
    int GetResultCode() const { return fResultCode; }
    std::wstring GetResultMessage() const { return fResultMessage; }
    bool GetDeleteAfterRun() const { return fDeleteAfterRun; }
    bool GetSignal() const { return fSignal; }
    int GetKind() const { return fKind; }

    // With a result, gives the answer an "m-Error" entry with its code and
    // message; without, leaves the answer untouched.
    void FillResponse(mdl__Command_Response* response) const;

private:
    bool fSignal;
    TwSemaphore fSemaphore;
    int fKind;
    bool fDeleteAfterRun;
    int fResultCode;
    std::wstring fResultMessage;
};

// The final steps of an order's run (unlock, save, end of progress), run
// when the run leaves the scope that holds this object, on every way out:
// a return, a failure stored as the result, an exception. Each step is its
// own guard, declared after what it uses; an exception of the step itself
// is logged and goes no further, so the exception that ended the run
// reaches the order's Run unchanged.
class DLFinalStep {
public:
    explicit DLFinalStep(std::function<void()> step) : fStep(std::move(step)) {}
    ~DLFinalStep();
    DLFinalStep(const DLFinalStep&) = delete;
    DLFinalStep& operator=(const DLFinalStep&) = delete;

private:
    std::function<void()> fStep;
};
