/*
 * Does queued and periodic work in passes on the host's idle time. RunTask turns a pass away while
 * the host is busy or an earlier pass is still in its guarded part, then saves, warns, runs tag
 * tasks, handles a check-in and runs an order, and ends with a pending login and the kill-user
 * message. The steps get their data from session interfaces or singletons and return early when
 * there is nothing to do. fLastSave and fRunning carry state from pass to pass.
 */
#include "TwIdleTask.h"

#include "ArdoDisplayStatusManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLOrdenManager.h"
#include "IArdoCheckinMessage.h"
#include "IArdoKillUserMessage.h"
#include "IArdoModelUtils.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwLocalLoginUtils.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUIIDs.h"

#include <vector>

namespace {

// Any of bits 1 to 4 in appFlags puts the pass off; bit 0 alone does not.
constexpr uint32_t kBusyFlags = 0x1E;
constexpr int kQuestionIcon = 1;
constexpr int kWarningIcon = 2;
constexpr int kPageDocument = 1;

std::function<std::time_t()>& Clock()
{
    static std::function<std::time_t()> clock;
    return clock;
}

std::time_t Now() { return Clock() ? Clock()() : std::time(nullptr); }

// Resets the running flag when the pass leaves its guarded part, whatever
// way it leaves.
class RunningGuard {
public:
    explicit RunningGuard(bool& running) : fRunning(running) { fRunning = true; }
    ~RunningGuard() { fRunning = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& fRunning;
};

}  // namespace

// Counting starts at construction, so the first save comes a full interval later.
TwIdleTask::TwIdleTask(IPMUnknown* boss) : CIdleTask(boss), fLastSave(Now()) {}

void TwIdleTask::InstallTask(uint32_t delayMs)
{
    CIdleTask::InstallTask(delayMs);
    fTagTasks.Attach();
}

void TwIdleTask::UninstallTask()
{
    fTagTasks.Detach();
    CIdleTask::UninstallTask();
}

void TwIdleTask::SetClock(std::function<std::time_t()> clock) { Clock() = std::move(clock); }

uint32_t TwIdleTask::RunTask(uint32_t appFlags, IdleTimer* /*timeCheck*/)
{
    if ((appFlags & kBusyFlags) != 0)
        return kOnFlagChange;
    // A dialog shown by one of the steps can let the host call in again before that step returns.
    if (fRunning)
        return kNextIdle;
    {
        // Covers this block alone: the flag is already down when the login and the kill-user
        // message below run.
        RunningGuard running(fRunning);
        AutoSave();
        ShowLinkWarning();
        fTagTasks.RunPendingTasks();
        HandleCheckinMessage();
        // At most one order a pass.
        DLOrdenManager::GetInstance().RunNext();
    }
    // A login asked for by an annotation tool, once the pass's own work is
    // done.
    TwLocalLoginUtils::GetInstance().RunPendingLogin();
    HandleKillUserMessage();
    return kNextIdle;
}

void TwIdleTask::AutoSave()
{
    const int minutes = ArdoLoginData::GetInstance().GetAutoSaveMinutes();
    if (minutes <= 0)
        return;
    const std::time_t now = Now();
    // Counts whole minutes: with an interval of 5, 299 seconds give 4 and wait, 300 give 5 and
    // save. A clock set back gives a negative difference and waits too.
    if ((now - fLastSave) / 60 < minutes)
        return;
    // Set before the saves, so a document that fails to save waits for the next interval.
    fLastSave = Now();
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    // Every modified document, the user's own ones too; one that was never
    // saved has no file to save into and stays as it is.
    for (OxDocument& each : open)
        each.SaveIfModified();
}

void TwIdleTask::ShowLinkWarning()
{
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    if (!utils || !utils->GetLinkWarningPending())
        return;
    // Cleared before the dialog opens, so a warning raised while it is open is kept for a later
    // pass.
    utils->SetLinkWarningPending(false);
    DLShowMessage(kWarningIcon, L"Ardo", TwTranslate(L"You can not link elements belonging to different eis"));
}

void TwIdleTask::HandleCheckinMessage()
{
    InterfacePtr<IArdoCheckinMessage> messages(TwQuerySessionInterface<IArdoCheckinMessage>());
    ArdoCheckinMessageData message;
    if (!messages || !messages->TakeMessage(message))
        return;
    const int documentId = message.GetDocumentId();
    SCGetDocumentInfo command;
    command.SetIntParam(0, documentId);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, false) || command.GetIntResult(1) != kPageDocument)
        return;
    DLDocument document(documentId, kPageDocument);
    // With local version 7, a server version of 7 ends here and 8 leads to the question.
    if (!document.IsValid() || command.GetIntResult(2) <= document.GetVersion())
        return;
    if (DLAskYesNo(kQuestionIcon, L"Ardo",
                   L"The document you are editing has been modified. Do you want to merge them?") != 1)
        return;
    // The user asked for the merge: one that did not happen is said.
    bool merged = false;
    // A TwException and a false result both end in the message below; catching it also lets the
    // pass go on to the next order.
    try {
        merged = ArdoMergeDoc().MergeIntoDocument(documentId);
    } catch (const TwException& error) {
        ARDO_LOG(warning) << L"Merging the server's version of document " << documentId
                          << L" failed: " << TwExceptionText(error);
    }
    if (!merged)
        DLShowMessage(kWarningIcon, L"Ardo", TwTranslate(L"The server's version could not be merged."));
}

void TwIdleTask::HandleKillUserMessage()
{
    InterfacePtr<IArdoKillUserMessage> kills(TwQuerySessionInterface<IArdoKillUserMessage>());
    ArdoKillUserMessageData message;
    if (!kills || !kills->TakeMessage(message))
        return;
    // A message for another user is dropped without effect.
    if (message.GetUserId() != ArdoLoginData::GetInstance().GetUserId())
        return;
    // The server no longer takes this user's display states.
    ArdoDisplayStatusManager::GetInstance().SetDisabled(true);
    DLShowMessage(kWarningIcon, L"Ardo",
                  TwTranslate(L"You have been disconnected.\nSave your documents locally and close indesign."));
}

CREATE_PMINTERFACE(TwIdleTask, kTwIdleTaskImpl.Get());
