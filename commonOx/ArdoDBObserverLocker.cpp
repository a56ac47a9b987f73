#include "ArdoDBObserverLocker.h"

#include "ArdoModelUtilsAccess.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

ArdoDBObserverLocker::ArdoDBObserverLocker()
{
    {
        InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
        if (utils) {
            fWasSuspended = utils->GetObserversSuspended();
            utils->SetObserversSuspended(true);
        }
    }
    // The tag tasks the listeners hold back are written before the bulk
    // change begins, against the text they were queued for.
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (tags)
        tags->FlushContentUpdates();
}

ArdoDBObserverLocker::~ArdoDBObserverLocker()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils)
        utils->SetObserversSuspended(fWasSuspended);
}
