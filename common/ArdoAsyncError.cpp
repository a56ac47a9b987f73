/*
 * Gets an error report onto the screen from whichever thread raised it. ArdoShowErrorDialog runs
 * the modal dialog at once if the caller may touch the user interface, and otherwise posts a heap
 * copy of the report that frees itself. ArdoUseErrorDialogs hooks this into the error manager.
 */
#include "ArdoAsyncError.h"

#include "ArdoErrorDialog.h"
#include "ArdoErrorManager.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

namespace {

void RunErrorDialog(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
{
    ArdoErrorDialog dialog(code, message, entries);
    TwRunModalDialog(&dialog, TwTranslate(L"Ardo Error"), false);
}

}  // namespace

ArdoAsyncError::ArdoAsyncError(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
    : fCode(code), fMessage(message), fEntries(entries)
{
}

ArdoAsyncError::~ArdoAsyncError() = default;

void ArdoAsyncError::handleAsyncUpdate()
{
    RunErrorDialog(fCode, fMessage, fEntries);
    // No member may be touched after this, and the object must have come from new.
    delete this;
}

bool ArdoShowErrorDialog(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
{
    // Without JUCE's message loop there is nothing to show a dialog on.
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr)
        return false;
    // Also true for another thread that holds JUCE's message manager lock.
    if (messages->currentThreadHasLockedMessageManager())
        RunErrorDialog(code, message, entries);
    else
        (new ArdoAsyncError(code, message, entries))->triggerAsyncUpdate();
    // For a posted report this means queued, not yet seen.
    return true;
}

void ArdoUseErrorDialogs() { ArdoErrorManager::SetPresenter(&ArdoShowErrorDialog); }
