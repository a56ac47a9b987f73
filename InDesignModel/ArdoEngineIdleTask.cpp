#include "ArdoEngineIdleTask.h"

#include "ArdoDPlaceProcessor.h"
#include "ImplementationRegistry.h"
#include "TwDLTextUpdateManager.h"
#include "TwModelIDs.h"

namespace {

// The host is busy: a modal dialog, mouse tracking, the user typing, or
// other work.
constexpr uint32_t kBusyFlags = IIdleTask::kModalDialogUp | IIdleTask::kMouseTracking | IIdleTask::kUserActive |
                                IIdleTask::kAppBusy;

}  // namespace

uint32_t ArdoEngineIdleTask::RunTask(uint32_t appFlags, IdleTimer*)
{
    if ((appFlags & kBusyFlags) != 0)
        return kOnFlagChange;
    if (fBusy)
        return kNextIdle;
    fBusy = true;
    TwDLTextUpdateManager::GetInstance().FlushIfDue();
    ArdoDPlaceProcessor::GetInstance().ProcessPending();
    fBusy = false;
    return kNextIdle;
}

CREATE_PMINTERFACE(ArdoEngineIdleTask, kArdoEngineIdleTaskImpl.Get());
