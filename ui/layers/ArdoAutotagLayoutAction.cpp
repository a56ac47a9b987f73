/*
 * Passes the layout's deselect on to the spread's autotag layer, and does nothing when the spread
 * has no autotag data or no layer.
 */
#include "ArdoAutotagLayoutAction.h"

#include "ArdoAutotagLayer.h"
#include "IArdoSpreadAutotagData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

void ArdoAutotagLayoutAction::DeselectAll(const UIDRef& spread)
{
    InterfacePtr<IArdoSpreadAutotagData> data(spread, IID_IARDOSPREADAUTOTAGDATA);
    if (data && data->GetLayer() != nullptr)
        data->GetLayer()->DeselectAll();
}

CREATE_PMINTERFACE(ArdoAutotagLayoutAction, kArdoAutotagLayoutActionImpl.Get());
