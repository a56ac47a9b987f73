/*
 * Turns the points of a stroke into a smooth curve, and keeps its control points and bounding box
 * in step with them. AddPoint, MoveBy and Read change the points and then call UpdateCurve, which
 * rebuilds the controls and ends in UpdateBounds. Draw and UpdateBounds walk the same segments
 * with the same indices into the controls, so a change to one has to be made in the other, or the
 * box no longer fits what is drawn.
 */
#include "TwAnnotBezier.h"

#include "TwDrawContext.h"
#include "TwLayerRecord.h"
#include "TwSerializer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kStrokeVersion = 1;

// The range of one axis of a curve segment.
struct Span {
    double low;
    double high;
    void Take(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

Span Ends(double p0, double p1) { return {std::min(p0, p1), std::max(p0, p1)}; }

// Besides its ends, a quadratic can reach an extreme only where its derivative is zero, at t = (p0
// - c) / (p0 - 2c + p1). With p0 = 0, c = 10, p1 = 0 that is t = 0.5 and the value 5, so the span
// is 0 to 5 and does not reach out to the control point. A zero denominator means the value
// changes evenly along the segment, and the ends are enough.
Span QuadSpan(double p0, double c, double p1)
{
    Span span = Ends(p0, p1);
    const double denominator = p0 - 2 * c + p1;
    if (denominator != 0) {
        const double t = (p0 - c) / denominator;
        if (t >= 0 && t <= 1)
            span.Take((1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * c + t * t * p1);
    }
    return span;
}

Span CubicSpan(double p0, double c1, double c2, double p3)
{
    Span span = Ends(p0, p3);
    const double a = 3 * c1 - p0 - 3 * c2 + p3;
    if (a == 0)
        return span;
    // The derivative is a quadratic in t with a as its leading factor, and d is its reduced
    // discriminant. Below zero the curve never turns on this axis, so the ends bound it. For 0,
    // 10, -10, 0: a = 60, d = 300, t is about 0.21 and 0.79, and the span about -2.89 to 2.89.
    // Roots outside 0 to 1 lie off the drawn segment.
    const double d = c1 * c1 + c2 * c2 - p0 * c2 - c1 * c2 - c1 * p3 + p0 * p3;
    if (d < 0)
        return span;
    const double root = std::sqrt(d);
    for (const double t : {((2 * c1 - p0 - c2) - root) / a, ((2 * c1 - p0 - c2) + root) / a}) {
        if (t >= 0 && t <= 1) {
            const double u = 1 - t;
            span.Take(u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3);
        }
    }
    return span;
}

}  // namespace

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
        if (!s.ReadDouble(p.x) || !s.ReadDouble(p.y) || !TwLayerBounds::IsPlace(p.x) || !TwLayerBounds::IsPlace(p.y))
            return false;
        points.push_back(p);
    }
    fPoints = std::move(points);
    UpdateCurve();
    Changed();
    return true;
}

void TwAnnotBezier::AddPoint(double x, double y)
{
    const TwAnnotPoint p{x, y};
    // Only a repeat of the last point is dropped; a stroke may come back to an earlier point.
    if (fPoints.empty() || !(fPoints.back() == p))
        fPoints.push_back(p);
    UpdateCurve();
    Changed();
}

void TwAnnotBezier::UpdateCurve()
{
    const size_t n = fPoints.size();
    if (n < 3)
        return;
    fControls.clear();
    for (size_t k = 1; k + 1 < n; ++k) {
        const TwAnnotPoint& before = fPoints[k - 1];
        const TwAnnotPoint& here = fPoints[k];
        const TwAnnotPoint& after = fPoints[k + 1];
        double tx = after.x - before.x;
        double ty = after.y - before.y;
        const double length = std::hypot(tx, ty);
        // The neighbours coincide when the stroke doubles back on itself. There is no direction to
        // divide out then, and the zero tangent puts both control points on the point itself.
        if (length == 0) {
            tx = 0;
            ty = 0;
        } else {
            tx /= length;
            ty /= length;
        }
        // Each control lies half the neighbour's distance, measured along the tangent, away from
        // the point. For (0,0), (4,3), (8,0) the tangent is (1,0), a and b are 4, and the controls
        // are (2,3) and (6,3).
        const double a = std::fabs((here.x - before.x) * tx + (here.y - before.y) * ty);
        const double b = std::fabs((after.x - here.x) * tx + (after.y - here.y) * ty);
        fControls.push_back({here.x - a / 2 * tx, here.y - a / 2 * ty});
        fControls.push_back({here.x + b / 2 * tx, here.y + b / 2 * ty});
    }
    UpdateBounds();
}

void TwAnnotBezier::UpdateBounds()
{
    const size_t n = fPoints.size();
    if (n < 3 || fControls.size() != 2 * (n - 2))
        return;
    const TwAnnotPoint& first = fPoints[0];
    const TwAnnotPoint& c0 = fControls.front();
    Span xs = QuadSpan(first.x, c0.x, fPoints[1].x);
    Span ys = QuadSpan(first.y, c0.y, fPoints[1].y);
    const auto join = [&](const Span& x, const Span& y) {
        xs.Take(x.low);
        xs.Take(x.high);
        ys.Take(y.low);
        ys.Take(y.high);
    };
    for (size_t i = 2; i + 1 < n; ++i) {
        const TwAnnotPoint& p0 = fPoints[i - 1];
        // Point k owns controls 2k - 2 (incoming) and 2k - 1 (outgoing). The segment from point i
        // - 1 to point i therefore takes the outgoing one of its start, 2i - 3, and the incoming
        // one of its end, 2i - 2. With four points the first segment uses control 0, the middle
        // one 1 and 2, the last one 3.
        const TwAnnotPoint& c1 = fControls[2 * i - 3];
        const TwAnnotPoint& c2 = fControls[2 * i - 2];
        const TwAnnotPoint& p3 = fPoints[i];
        join(CubicSpan(p0.x, c1.x, c2.x, p3.x), CubicSpan(p0.y, c1.y, c2.y, p3.y));
    }
    const TwAnnotPoint& p0 = fPoints[n - 2];
    const TwAnnotPoint& c = fControls.back();
    const TwAnnotPoint& p1 = fPoints[n - 1];
    join(QuadSpan(p0.x, c.x, p1.x), QuadSpan(p0.y, c.y, p1.y));
    fMinX = xs.low;
    fMaxX = xs.high;
    fMinY = ys.low;
    fMaxY = ys.high;
}

void TwAnnotBezier::GetBounds(double& x, double& y, double& width, double& height)
{
    x = fMinX;
    y = fMinY;
    width = fMaxX - fMinX;
    height = fMaxY - fMinY;
}

void TwAnnotBezier::Draw(TwDrawContext& context)
{
    const Colour& colour = GetColour();
    context.SetColour(colour[0], colour[1], colour[2], colour[3]);
    context.SetLineWidth(GetLineWidth());
    const size_t n = fPoints.size();
    // The indices below rely on exactly two controls for each inner point.
    if (n < 3 || fControls.size() != 2 * (n - 2))
        return;
    context.NewPath();
    context.MoveTo(fPoints[0].x, fPoints[0].y);
    context.CurveToOneControl(fControls[0].x, fControls[0].y, fPoints[1].x, fPoints[1].y);
    for (size_t i = 2; i + 1 < n; ++i) {
        const TwAnnotPoint& c1 = fControls[2 * i - 3];
        const TwAnnotPoint& c2 = fControls[2 * i - 2];
        context.CurveTo(c1.x, c1.y, c2.x, c2.y, fPoints[i].x, fPoints[i].y);
    }
    context.CurveToOneControl(fControls.back().x, fControls.back().y, fPoints[n - 1].x, fPoints[n - 1].y);
    context.Stroke();
}

bool TwAnnotBezier::HitTest(double px, double py, int32_t& part)
{
    // The test is against the box and not the line, so a point in the empty middle of a loop hits
    // as well; the box edges count as inside.
    double x = 0, y = 0, width = 0, height = 0;
    GetStrokeBounds(x, y, width, height);
    const bool hit = px >= x && px <= x + width && py >= y && py <= y + height;
    part = hit ? kBody : kNothing;
    return hit;
}

void TwAnnotBezier::MoveBy(double dx, double dy)
{
    // The shape's own position has to travel with the points, because MoveTo works out its shift
    // from it: at (10,10), MoveTo(15,8) shifts every point by (5,-2).
    SetX(GetX() + dx);
    SetY(GetY() + dy);
    for (TwAnnotPoint& p : fPoints) {
        p.x += dx;
        p.y += dy;
    }
    UpdateCurve();
}

void TwAnnotBezier::MoveTo(double x, double y) { MoveBy(x - GetX(), y - GetY()); }
