/*
 * Builds the autotag layer together with the interface, from the reference of the object it sits
 * on.
 */
#include "ArdoSpreadAutotagData.h"

#include "IDataBase.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

ArdoSpreadAutotagData::ArdoSpreadAutotagData(IPMUnknown* boss)
    : CPMUnknown<IArdoSpreadAutotagData>(boss), fLayer(std::make_unique<ArdoAutotagLayer>(::GetUIDRef(boss)))
{
}

CREATE_PMINTERFACE(ArdoSpreadAutotagData, kArdoSpreadAutotagDataImpl.Get());
