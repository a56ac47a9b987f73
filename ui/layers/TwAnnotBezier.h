#pragma once

// A freehand stroke of the annotation layer (kind 2): its input points in
// drawing order, drawn as a smooth curve through them. Record: the shape
// header, then uint32 version (1), uint32 point count and each point's x and
// y (doubles).
//
// The curve: every inner point Pk gets an incoming and an outgoing control
// point on the line through Pk parallel to P(k+1) - P(k-1); the first and
// the last segment are quadratic, the inner ones cubic. Control points and
// the curve's bounding box are recomputed at every change of the points, and
// only with at least three points.

#include "TwAnnotShape.h"

#include <vector>

struct TwAnnotPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const TwAnnotPoint&, const TwAnnotPoint&) = default;
};

class TwAnnotBezier : public TwAnnotShape {
public:
    TwAnnotBezier(double x, double y) : TwAnnotShape(kStroke, x, y), fPoints{{x, y}} {}

    bool Write(TwSerializer& serializer) override;
    // The points are replaced only once all were read.
    bool Read(TwSerializer& serializer) override;

    void Draw(TwDrawContext& context) override;
    // The body when the point lies in the stroke bounds.
    bool HitTest(double x, double y, int32_t& part) override;
    // The curve's box; all zero before three points.
    void GetBounds(double& x, double& y, double& width, double& height) override;
    void MoveBy(double dx, double dy) override;
    void MoveTo(double x, double y) override;

    const std::vector<TwAnnotPoint>& GetPoints() const { return fPoints; }
    const std::vector<TwAnnotPoint>& GetControlPoints() const { return fControls; }
    // Appends the point unless it equals the last one.
    void AddPoint(double x, double y);
    void UpdateCurve();
    void UpdateBounds();

private:
    std::vector<TwAnnotPoint> fPoints;
    std::vector<TwAnnotPoint> fControls;
    double fMinX = 0;
    double fMinY = 0;
    double fMaxX = 0;
    double fMaxY = 0;
};
