/*
 * Registers the parcel list that reports no parcels for hidden text.
 */
#include "HidTxtParcelList.h"

#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

CREATE_PMINTERFACE(HidTxtParcelList, kHidTxtParcelListImpl.Get());
