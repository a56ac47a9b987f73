#include "ArdoEngineIdleTask.h"

#include "ArdoClientConfig.h"
#include "ArdoDPlaceProcessor.h"
#include "ArdoEngineCommangManager.h"
#include "ArdoEngineExec.h"
#include "ArdoLog.h"
#include "ImplementationRegistry.h"
#include "OxDocument.h"
#include "SoapCommand.h"
#include "SoapCommandEng.h"
#include "TwDLTextUpdateManager.h"
#include "TwModelIDs.h"

namespace {

// The host is busy: a modal dialog, mouse tracking, the user typing, or
// other work.
constexpr uint32_t kBusyFlags = IIdleTask::kModalDialogUp | IIdleTask::kMouseTracking | IIdleTask::kUserActive |
                                IIdleTask::kAppBusy;

// Clears the busy flag however the pass ends.
class BusyPass {
public:
    explicit BusyPass(bool& busy) : fBusy(busy) { fBusy = true; }
    ~BusyPass() { fBusy = false; }
    BusyPass(const BusyPass&) = delete;
    BusyPass& operator=(const BusyPass&) = delete;

private:
    bool& fBusy;
};

}  // namespace

uint32_t ArdoEngineIdleTask::RunTask(uint32_t appFlags, IdleTimer*)
{
    if ((appFlags & kBusyFlags) != 0)
        return kOnFlagChange;
    if (fBusy)
        return kNextIdle;
    BusyPass pass(fBusy);
    TwDLTextUpdateManager::GetInstance().FlushIfDue();
    ArdoDPlaceProcessor::GetInstance().ProcessPending();
    if (SoapCommandEng* command = ArdoEngineCommangManager::GetInstance().Pop())
        Run(*command, ArdoClientConfig::GetInstance().GetEngineMode());
    return kNextIdle;
}

void ArdoEngineIdleTask::Run(SoapCommandEng& command, bool engineMode)
{
    // Whatever the command did, its documents are undone (engine mode),
    // closed and released before its thread wakes; from the signal on the
    // command is that thread's again.
    const auto guarded = [&command](auto step) {
        try {
            step();
        } catch (...) {
            ArdoEngineExceptionToReply(*command.GetCommand(), std::current_exception());
        }
    };
    guarded([&command] { command.Execute(); });
    if (engineMode)
        guarded([&command] { command.UndoDocuments(); });
    guarded([&command] { command.CloseDocuments(); });
    guarded([&command] { command.ReleaseDocuments(); });
    if (engineMode) {
        // What an engine keeps open between commands, for whoever watches it.
        std::vector<OxDocument> open;
        OxDocument::GetOpenDocuments(open);
        ARDO_LOG(info) << L"Engine command " << command.GetCommand()->GetCode() << L" done; " << open.size()
                       << L" documents open";
    }
    command.SignalDone();
}

CREATE_PMINTERFACE(ArdoEngineIdleTask, kArdoEngineIdleTaskImpl.Get());
