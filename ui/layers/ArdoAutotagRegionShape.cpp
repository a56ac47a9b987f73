#include "ArdoAutotagRegionShape.h"

#include "TwSerializer.h"

bool ArdoAutotagRegionShape::Write(TwSerializer& s)
{
    return ArdoAutotagShape::Write(s) && s.WriteBool(fColumns) && s.WriteInt32(fCellCount)
        && s.WriteInt32(fOrderNumber);
}

bool ArdoAutotagRegionShape::Read(TwSerializer& s)
{
    return ArdoAutotagShape::Read(s) && s.ReadBool(fColumns) && s.ReadInt32(fCellCount) && s.ReadInt32(fOrderNumber);
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagRegionShape::Clone() const
{
    return std::make_unique<ArdoAutotagRegionShape>(*this);
}
