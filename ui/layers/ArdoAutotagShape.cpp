/*
 * Saves, loads and reshapes the coloured rectangle that concrete autotag shapes build on.
 * ArdoAutotagCreateShape turns a stored kind into an empty shape, which Read can then fill; its
 * field order must stay that of Write. Sizes may be negative for a while, so GetBounds works out a
 * proper rectangle on the side, and Normalise changes the shape itself.
 */
#include "ArdoAutotagShape.h"

#include "ArdoAutotagRegionShape.h"
#include "TwLayerRecord.h"
#include "TwRectHandles.h"
#include "TwSerializer.h"

namespace {
constexpr int32_t kShapeVersion = 1;
}

bool ArdoAutotagShape::Write(TwSerializer& s)
{
    return s.WriteInt32(fKind) && s.WriteInt32(kShapeVersion) && s.WriteInt32(fShapeId) && s.WriteInt32(fReserved2)
        && s.WriteInt32(fOwnerSpread) && s.WriteInt32(fReserved1) && s.WriteDouble(fX) && s.WriteDouble(fY)
        && s.WriteDouble(fWidth) && s.WriteDouble(fHeight) && s.WriteDouble(fRed) && s.WriteDouble(fGreen)
        && s.WriteDouble(fBlue) && s.WriteDouble(fOpacity);
}

bool ArdoAutotagShape::Read(TwSerializer& s)
{
    int32_t kind = 0;  // the reader chose the class already
    int32_t version = 0;
    // The qualified IsSound call bypasses overrides, so only the fields of this record are judged,
    // not those a derived class adds after it.
    return s.ReadInt32(kind) && s.ReadInt32(version) && s.ReadInt32(fShapeId) && s.ReadInt32(fReserved2)
        && s.ReadInt32(fOwnerSpread) && s.ReadInt32(fReserved1) && s.ReadDouble(fX) && s.ReadDouble(fY)
        && s.ReadDouble(fWidth) && s.ReadDouble(fHeight) && s.ReadDouble(fRed) && s.ReadDouble(fGreen)
        && s.ReadDouble(fBlue) && s.ReadDouble(fOpacity) && ArdoAutotagShape::IsSound();
}

bool ArdoAutotagShape::IsSound() const
{
    using namespace TwLayerBounds;
    return IsPlace(fX) && IsPlace(fY) && IsPlace(fWidth) && IsPlace(fHeight)
        && IsColour(fRed, fGreen, fBlue, fOpacity);
}

bool ArdoAutotagShape::HitTest(double, double, int32_t& handle)
{
    handle = TwAnnotShape::kNothing;
    return false;
}

void ArdoAutotagShape::Normalise()
{
    // The position has to move before the sign flips: x 100 with width -30 becomes x 70 with width
    // 30.
    if (fWidth < 0) {
        fX += fWidth;
        fWidth = -fWidth;
    }
    if (fHeight < 0) {
        fY += fHeight;
        fHeight = -fHeight;
    }
}

void ArdoAutotagShape::GetStrokeBounds(double& x, double& y, double& width, double& height) const
{
    // GetBounds gives positive sizes here, so the margin grows outwards even for a shape drawn
    // leftwards: x 100 with width -30 gives 67 and 36.
    GetBounds(x, y, width, height);
    x -= 3;
    y -= 3;
    width += 6;
    height += 6;
}

void ArdoAutotagShape::Resize(double dx, double dy, int32_t handle, const TwAnnotPlaceData& placement)
{
    TwRectResized(handle, dx, dy, placement, fX, fY, fWidth, fHeight);
}

void ArdoAutotagShape::GetBounds(double& x, double& y, double& width, double& height) const
{
    x = fWidth < 0 ? fX + fWidth : fX;
    y = fHeight < 0 ? fY + fHeight : fY;
    width = fWidth < 0 ? -fWidth : fWidth;
    height = fHeight < 0 ? -fHeight : fHeight;
}

void ArdoAutotagShape::SetColour(double red, double green, double blue, double opacity)
{
    fRed = red;
    fGreen = green;
    fBlue = blue;
    fOpacity = opacity;
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagCreateShape(int32_t kind)
{
    // Other kinds, kSelection among them, give null, so callers must check the result.
    if (kind == ArdoAutotagShape::kRegion)
        return std::make_unique<ArdoAutotagRegionShape>(0, 0, 0, 0);
    return nullptr;
}
