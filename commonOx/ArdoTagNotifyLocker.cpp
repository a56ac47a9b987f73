/*
 * Construction and destruction each look up the session's tag utilities afresh, so the locker
 * keeps no reference to them while the notifications are muted.
 */
#include "ArdoTagNotifyLocker.h"

#include "IArdoTagUtils.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

ArdoTagNotifyLocker::ArdoTagNotifyLocker()
{
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (!utils)
        return;
    fWasMuted = utils->IsNotifyMuted();
    utils->SetNotifyMuted(true);
}

ArdoTagNotifyLocker::~ArdoTagNotifyLocker()
{
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (utils)
        utils->SetNotifyMuted(fWasMuted);
}
