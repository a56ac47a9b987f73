/*
 * Fills, compares and streams the value of a tag attribute. Tag index, object type and object id
 * make up its identity; name and flag take no part in the comparison.
 */
#include "CTwDLDataTagTextAttr.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

#include <utility>

void CTwDLDataTagTextAttr::Set(PMString name, int32_t tagIndex, int32_t objectType, int32_t objectId)
{
    // Only new attributes are set, before they are applied: nothing to
    // snapshot.
    fName = std::move(name);
    fTagIndex = tagIndex;
    fObjectType = objectType;
    fObjectId = objectId;
}

bool CTwDLDataTagTextAttr::IsSameTag(const ITwDLDataTagTextAttr* other) const
{
    return other != nullptr && other->GetTagIndex() == fTagIndex && other->GetObjectType() == fObjectType
        && other->GetObjectId() == fObjectId;
}

void CTwDLDataTagTextAttr::ReadWrite(IPMStream* stream, ImplementationID)
{
    // The same calls read and write, so their order is the stored format; changing it would
    // misread existing stories.
    fName.ReadWrite(stream);
    stream->XferInt32(fTagIndex);
    stream->XferInt32(fObjectType);
    stream->XferInt32(fObjectId);
    stream->XferInt32(fFlag);
}

CREATE_PERSIST_PMINTERFACE(CTwDLDataTagTextAttr, kTwDLDataTagTextAttrImpl.Get());
