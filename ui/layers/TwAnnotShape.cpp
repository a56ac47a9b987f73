#include "TwAnnotShape.h"

#include "TwAnnotBezier.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwSerializer.h"

#include <ctime>

namespace {
constexpr uint32_t kHeaderVersion = 2;
}

bool TwAnnotShape::Write(TwSerializer& s)
{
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
    return s.ReadDouble(fX) && s.ReadDouble(fY) && s.ReadDouble(fColour[0]) && s.ReadDouble(fColour[1])
        && s.ReadDouble(fColour[2]) && s.ReadDouble(fColour[3]) && s.ReadDouble(fLineWidth)
        && s.ReadWString(fLocalPassword);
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
    if (fCreated == 0) {
        fCreated = fModified;
        Changed();
    }
}

std::unique_ptr<TwAnnotShape> TwAnnotCreateShape(int32_t kind)
{
    switch (kind) {
    case TwAnnotShape::kTextNote:
        return std::make_unique<TwAnnotTextShape>(0, 0, 0, 0);
    case TwAnnotShape::kStroke:
        return std::make_unique<TwAnnotBezier>(0, 0);
    default:
        return nullptr;
    }
}
