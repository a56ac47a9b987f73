/*
 * Does what the annotation kinds share: the stored header, the time stamps, the notification and
 * plain geometry for the kinds to override. Loading takes two steps: TwAnnotCreateShape picks the
 * class from the kind, then Read fills the object from the same record. The setters here end in
 * Changed, which goes on to the layer's FlagChanged; a shape without a layer changes silently.
 */
#include "TwAnnotShape.h"

#include "TwAnnotBezier.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwDrawContext.h"
#include "TwLayerRecord.h"
#include "TwRectHandles.h"
#include "TwSerializer.h"

#include <algorithm>
#include <ctime>

namespace {
constexpr uint32_t kHeaderVersion = 2;
}

bool TwAnnotShape::Write(TwSerializer& s)
{
    // The order of the fields is the stored format, and Read must match it step by step. The kind
    // stands first because a reader needs it to pick the class.
    return s.WriteInt32(fKind) && s.WriteUInt32(kHeaderVersion) && s.WriteUInt32(fReservedA)
        && s.WriteUInt32(fSpreadId) && s.WriteUInt32(fReservedB) && s.WriteInt32(fAuthorId)
        && s.WriteWString(fAuthorName) && s.WriteInt64(fCreated) && s.WriteInt64(fModified) && s.WriteDouble(fX)
        && s.WriteDouble(fY) && s.WriteDouble(fColour[0]) && s.WriteDouble(fColour[1]) && s.WriteDouble(fColour[2])
        && s.WriteDouble(fColour[3]) && s.WriteDouble(fLineWidth) && s.WriteWString(fLocalPassword);
}

bool TwAnnotShape::Read(TwSerializer& s)
{
    int32_t kind = 0;  // the reader chose the class already
    uint32_t version = 0;
    if (!s.ReadInt32(kind) || !s.ReadUInt32(version) || !s.ReadUInt32(fReservedA) || !s.ReadUInt32(fSpreadId)
        || !s.ReadUInt32(fReservedB) || !s.ReadInt32(fAuthorId) || !s.ReadWString(fAuthorName))
        return false;
    // Version 1 has 32-bit times, and any other number is read as having 64-bit ones. The old
    // times are unsigned, so 3000000000 stays positive when widened and is not taken for a
    // negative time.
    if (version == 1) {
        uint32_t created = 0;
        uint32_t modified = 0;
        if (!s.ReadUInt32(created) || !s.ReadUInt32(modified))
            return false;
        fCreated = created;
        fModified = modified;
    } else if (!s.ReadInt64(fCreated) || !s.ReadInt64(fModified)) {
        return false;
    }
    // Naming the class on IsSound switches off virtual dispatch: a kind's own data lies behind
    // this header and is not read yet, so an override would judge unfilled fields.
    return s.ReadDouble(fX) && s.ReadDouble(fY) && s.ReadDouble(fColour[0]) && s.ReadDouble(fColour[1])
        && s.ReadDouble(fColour[2]) && s.ReadDouble(fColour[3]) && s.ReadDouble(fLineWidth)
        && s.ReadWString(fLocalPassword) && TwAnnotShape::IsSound();
}

bool TwAnnotShape::IsSound() const
{
    using namespace TwLayerBounds;
    // 0 has to pass, as it marks a shape never stamped.
    const auto isTime = [](int64_t time) { return time >= 0 && time <= kLastTime; };
    return IsPlace(fX) && IsPlace(fY) && IsColour(fColour[0], fColour[1], fColour[2], fColour[3])
        && IsWithin(fLineWidth, kMostLineWidth) && isTime(fCreated) && isTime(fModified);
}

void TwAnnotShape::Changed()
{
    if (fLayer != nullptr)
        fLayer->FlagChanged();
}

void TwAnnotShape::SetX(double x)
{
    fX = x;
    Changed();
}

void TwAnnotShape::SetY(double y)
{
    fY = y;
    Changed();
}

void TwAnnotShape::SetColour(const Colour& colour)
{
    fColour = colour;
    Changed();
}

void TwAnnotShape::SetLineWidth(double width)
{
    fLineWidth = width;
    Changed();
}

void TwAnnotShape::SetSpreadUID(uint32_t uid)
{
    fSpreadId = uid;
    Changed();
}

void TwAnnotShape::SetAuthor(int32_t id, const std::wstring& name, const std::wstring& localPassword)
{
    fAuthorId = id;
    fAuthorName = name;
    fLocalPassword = localPassword;
    Changed();
}

void TwAnnotShape::Touch()
{
    fModified = static_cast<int64_t>(std::time(nullptr));
    Changed();
    // A first Touch at 1000 sets both times to 1000; a second at 1500 moves only the modified
    // time.
    if (fCreated == 0) {
        fCreated = fModified;
        Changed();
    }
}

void TwAnnotShape::DrawSelection(TwDrawContext& context)
{
    double x = 0, y = 0, width = 0, height = 0;
    GetBounds(x, y, width, height);
    TwDrawSelectionOutline(context, x, y, width, height);
}

bool TwAnnotShape::HitTest(double, double, int32_t& part)
{
    part = kNothing;
    return false;
}

void TwAnnotShape::GetBounds(double& x, double& y, double& width, double& height)
{
    x = fX;
    y = fY;
    width = 0;
    height = 0;
}

void TwAnnotShape::GetStrokeBounds(double& x, double& y, double& width, double& height)
{
    GetBounds(x, y, width, height);
    // Half the margin goes to each side. Bounds of 10, 10, 100, 50 with a line width of 2 get a
    // margin of 6 and become 7, 7, 106, 56; with a line width of 10 they become 5, 5, 110, 60.
    const double margin = std::max(fLineWidth, 6.0);
    x -= margin / 2;
    y -= margin / 2;
    width += margin;
    height += margin;
}

void TwAnnotShape::MoveTo(double x, double y)
{
    SetX(x);
    SetY(y);
}

void TwAnnotShape::Resize(double dx, double dy, int32_t, const TwAnnotPlaceData&) { MoveTo(dx, dy); }

void TwAnnotSelectShape::Draw(TwDrawContext& context)
{
    context.SetRGBColour(0, 0, 0);
    context.SetLineWidth(0);
    context.RectPath(GetX(), GetY(), GetX() + fWidth, GetY() + fHeight);
}

void TwAnnotSelectShape::GetBounds(double& x, double& y, double& width, double& height)
{
    x = GetX();
    y = GetY();
    width = fWidth;
    height = fHeight;
}

void TwAnnotSelectShape::GetStrokeBounds(double& x, double& y, double& width, double& height)
{
    // The base version would add at least 3 on each side; the band reports its exact rectangle.
    GetBounds(x, y, width, height);
}

std::unique_ptr<TwAnnotShape> ReadShape(TwSerializer& s)
{
    int32_t kind = 0;
    if (!s.ReadInt32(kind))
        return nullptr;
    std::unique_ptr<TwAnnotShape> shape = TwAnnotCreateShape(kind);
    if (!shape)
        return nullptr;
    // Read begins with the kind too, so it is put back; otherwise the version would be taken for
    // the kind and the later fields would slip by one.
    s.UnreadInt32();
    shape->Read(s);
    return shape;
}

std::unique_ptr<TwAnnotShape> TwAnnotCreateShape(int32_t kind)
{
    switch (kind) {
    case TwAnnotShape::kTextNote:
        return std::make_unique<TwAnnotTextShape>(0, 0, 0, 0);
    case TwAnnotShape::kStroke:
        return std::make_unique<TwAnnotBezier>(0, 0);
    // Kind 3, the selection band, ends here too, so a record cannot create one.
    default:
        return nullptr;
    }
}
