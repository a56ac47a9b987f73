/*
 * Carries an order from its work to its outcome: Run calls Ejecutar, turns whatever escapes it
 * into a code and message, and then wakes the waiting thread if there is one. A code of 0 means no
 * failure, and FillResponse relies on that.
 */
#include "DLOrden.h"

#include "ArdoLog.h"
#include "SoapCommand.h"
#include "TwException.h"
#include "TwUTF8Conv.h"

#include "soapH.h"

#include <exception>

// The semaphore starts at 0, so Wait blocks until Post; a Post that comes first is kept and lets a
// later Wait pass at once.
DLOrden::DLOrden(int kind, bool signal)
    : fSignal(signal), fSemaphore(0), fKind(kind), fDeleteAfterRun(false), fResultCode(0)
{
}

DLOrden::~DLOrden() = default;

void DLOrden::Ejecutar() {}

int DLOrden::GetStatus() { return -1; }

void DLOrden::Wait() { fSemaphore.Wait(); }

void DLOrden::Post() { fSemaphore.Post(); }

void DLOrden::SetResult(int code, const std::wstring& message)
{
    fResultCode = code;
    fResultMessage = message;
}

void DLOrden::SetServerFailure(const SoapCommand& command, const std::wstring& what)
{
    const int code = command.GetErrorCode();
    const std::wstring text = command.GetErrorMessage();
    // With code 12 and text "locked" the result is 12, "locked"; with code 0, `what` "Check-in"
    // and text "timeout" it is SCErrInternal, "Check-in: timeout".
    if (code != 0)
        SetResult(code, text.empty() ? what : text);
    else
        SetResult(SCErrInternal, text.empty() ? what : what + L": " + text);
}

void DLOrden::Run()
{
    try {
        Ejecutar();
    } catch (const TwException& e) {
        const std::string* text = TwExceptionMessage(e);
        SetResult(TwExceptionCode(e), text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring());
    } catch (const std::exception& e) {
        SetResult(SCErrInternal, TwUTF8Conv::Wide(e.what()));
    } catch (...) {
        SetResult(SCErrInternal, L"DLOrden::Ejecutar");
    }
    if (fSignal)
        Post();  // the last touch: the waiting thread owns the order from here
}

void DLOrden::FillResponse(mdl__Command_Response* response) const
{
    if (fResultCode != 0 && response != nullptr)
        response->SetResult(fResultCode, fResultMessage);
}

DLFinalStep::~DLFinalStep()
{
    // Nothing may leave a destructor: during unwinding, a second exception would end the program.
    try {
        if (fStep)
            fStep();
    } catch (const std::exception& e) {
        ARDO_LOG(error) << L"A final step of an order failed: " << TwUTF8Conv::Wide(e.what());
    } catch (...) {
        ARDO_LOG(error) << L"A final step of an order failed";
    }
}
