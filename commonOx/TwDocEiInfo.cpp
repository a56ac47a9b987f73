/*
 * Passes an EI record's fields through a serializer, where Read must mirror Write field by field
 * and both stop at the first failure.
 */
#include "TwDocEiInfo.h"

#include "TwSerializer.h"

bool TwDocEiInfo::Write(TwSerializer& s)
{
    return s.WriteInt32(fId) && s.WriteBool(fFlagA) && s.WriteBool(fEditFlag) && s.WriteBool(fEditFlag2)
           && s.WriteInt32(fPageId) && s.WriteWString(fText) && s.WriteInt32(fType) && s.WriteBool(fPlaced)
           && s.WriteInt32(fLinkedId) && s.WriteBool(fFlagD);
}

bool TwDocEiInfo::Read(TwSerializer& s)
{
    // Fields are filled directly, so a failed read leaves the earlier ones already changed.
    return s.ReadInt32(fId) && s.ReadBool(fFlagA) && s.ReadBool(fEditFlag) && s.ReadBool(fEditFlag2)
           && s.ReadInt32(fPageId) && s.ReadWString(fText) && s.ReadInt32(fType) && s.ReadBool(fPlaced)
           && s.ReadInt32(fLinkedId) && s.ReadBool(fFlagD);
}
