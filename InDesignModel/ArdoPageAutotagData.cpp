/*
 * Binds the page's region set to the object it sits on, through the UIDRef taken at construction.
 */
#include "ArdoPageAutotagData.h"

#include "IDataBase.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

ArdoPageAutotagData::ArdoPageAutotagData(IPMUnknown* boss)
    : CPMUnknown<IArdoPageAutotagData>(boss), fPage(::GetUIDRef(boss))
{
}

CREATE_PMINTERFACE(ArdoPageAutotagData, kArdoPageAutotagDataImpl.Get());
