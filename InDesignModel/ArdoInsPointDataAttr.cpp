/*
 * Holds the attribute's id and streams it through ReadWrite, the one path for both reading and
 * writing.
 */
#include "ArdoInsPointDataAttr.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

void ArdoInsPointDataAttr::SetId(int32_t id)
{
    if (id == fId)
        return;
    // PreDirty comes before the change; setting an equal id never gets here, so it dirties
    // nothing.
    PreDirty();
    fId = id;
}

void ArdoInsPointDataAttr::ReadWrite(IPMStream* stream, ImplementationID) { stream->XferInt32(fId); }

CREATE_PERSIST_PMINTERFACE(ArdoInsPointDataAttr, kArdoInsPointDataAttrImpl.Get());
