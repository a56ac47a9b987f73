#include "ArdoCheckinMessageScopedPause.h"

#include "IArdoCheckinMessage.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

namespace {

void SetPaused(int32_t paused)
{
    if (InterfacePtr<IArdoCheckinMessage> messages{TwQuerySessionInterface<IArdoCheckinMessage>()})
        messages->SetPaused(paused);
}

}  // namespace

ArdoCheckinMessageScopedPause::ArdoCheckinMessageScopedPause() { SetPaused(1); }

ArdoCheckinMessageScopedPause::~ArdoCheckinMessageScopedPause() { SetPaused(0); }
