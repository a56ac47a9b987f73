/*
 * Passes a table preview record through a serializer; Write and Read must keep the same field
 * order, and both stop at the first failure.
 */
#include "TwDocTablePreviewInfo.h"

#include "TwSerializer.h"

bool TwDocTablePreviewInfo::Write(TwSerializer& s)
{
    return s.WriteInt32(fTableId) && s.WriteWString(fFileName) && s.WriteInt32(fObjectId)
           && s.WriteInt32(fObjectType);
}

bool TwDocTablePreviewInfo::Read(TwSerializer& s)
{
    return s.ReadInt32(fTableId) && s.ReadWString(fFileName) && s.ReadInt32(fObjectId) && s.ReadInt32(fObjectType);
}
