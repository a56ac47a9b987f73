#include "TwAnnotBezier.h"

#include "TwSerializer.h"

namespace {
constexpr uint32_t kStrokeVersion = 1;
}

bool TwAnnotBezier::Write(TwSerializer& s)
{
    if (!TwAnnotShape::Write(s) || !s.WriteUInt32(kStrokeVersion)
        || !s.WriteUInt32(static_cast<uint32_t>(fPoints.size())))
        return false;
    for (const TwAnnotPoint& p : fPoints) {
        if (!s.WriteDouble(p.x) || !s.WriteDouble(p.y))
            return false;
    }
    return true;
}

bool TwAnnotBezier::Read(TwSerializer& s)
{
    uint32_t version = 0;
    uint32_t count = 0;
    if (!TwAnnotShape::Read(s) || !s.ReadUInt32(version) || !s.ReadUInt32(count))
        return false;
    // The count comes from the data: the points grow one by one as they are
    // read, so a count beyond the data fails at the data's end.
    std::vector<TwAnnotPoint> points;
    for (uint32_t i = 0; i < count; ++i) {
        TwAnnotPoint p;
        if (!s.ReadDouble(p.x) || !s.ReadDouble(p.y))
            return false;
        points.push_back(p);
    }
    fPoints = std::move(points);
    Changed();
    return true;
}

void TwAnnotBezier::AddPoint(double x, double y)
{
    const TwAnnotPoint p{x, y};
    if (!fPoints.empty() && fPoints.back() == p)
        return;
    fPoints.push_back(p);
    Changed();
}
