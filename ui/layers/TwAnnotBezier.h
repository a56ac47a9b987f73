#pragma once

// A freehand stroke of the annotation layer (kind 2): its input points in
// drawing order. Record: the shape header, then uint32 version (1), uint32
// point count and each point's x and y (doubles).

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

    const std::vector<TwAnnotPoint>& GetPoints() const { return fPoints; }
    // Appends the point unless it equals the last one.
    void AddPoint(double x, double y);

private:
    std::vector<TwAnnotPoint> fPoints;
};
