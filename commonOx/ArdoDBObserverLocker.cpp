#include "ArdoDBObserverLocker.h"

#include "ArdoModelUtilsAccess.h"
#include "IArdoModelUtils.h"
#include "InterfacePtr.h"

ArdoDBObserverLocker::ArdoDBObserverLocker()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (!utils)
        return;
    fWasSuspended = utils->GetObserversSuspended();
    utils->SetObserversSuspended(true);
}

ArdoDBObserverLocker::~ArdoDBObserverLocker()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils)
        utils->SetObserversSuspended(fWasSuspended);
}
