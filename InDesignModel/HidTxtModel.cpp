#include "HidTxtModel.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

void HidTxtModel::SetSpan(int32_t start, int32_t length)
{
    if (start == fStart && length == fLength)
        return;
    PreDirty();
    fStart = start;
    fLength = length;
}

void HidTxtModel::SetAnchored(bool anchored)
{
    if (anchored == fAnchored)
        return;
    PreDirty();
    fAnchored = anchored;
}

void HidTxtModel::ReadWrite(IPMStream* stream, ImplementationID)
{
    stream->XferInt32(fStart);
    stream->XferInt32(fLength);
    stream->XferBool(fAnchored);
}

CREATE_PERSIST_PMINTERFACE(HidTxtModel, kHidTxtModelImpl.Get());
