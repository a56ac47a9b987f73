#pragma once

// Reading the shape lists of the layer records: an int32 count, then each
// shape's record, which begins with its int32 kind. The count and the kinds
// come from document data and are not trusted: a negative count, a count
// beyond the data or a kind no shape class knows (whose record length is
// then unknown) fails the read; the shapes read before stay.

#include "TwSerializer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The bounds of what the shapes read from a document, beyond the data's own
// length: a value outside them is no shape this system makes, and drawing
// it (a region cut into two thousand million cells, a note laid out at a
// size of 1e300) would hold the application. A record that breaks one
// fails to read.
namespace TwLayerBounds {
// Coordinates and sizes, in points: far beyond any pasteboard.
inline constexpr double kFarthest = 1e6;
// The panels' ranges: an annotation's line width, a note's text size and
// a region's columns or rows.
inline constexpr double kMostLineWidth = 100;
inline constexpr double kMostFontSize = 1000;
inline constexpr int32_t kMostCells = 100;
// Times: seconds from 1970 to the end of the year 9999.
inline constexpr int64_t kLastTime = 253402300799;

inline bool IsPlace(double value) { return std::isfinite(value) && std::fabs(value) <= kFarthest; }
inline bool IsWithin(double value, double most) { return value >= 0 && value <= most; }
inline bool IsColour(double red, double green, double blue, double alpha)
{
    return IsWithin(red, 1) && IsWithin(green, 1) && IsWithin(blue, 1) && IsWithin(alpha, 1);
}
}  // namespace TwLayerBounds

template <class Shape>
bool TwWriteShapeList(TwSerializer& s, const std::vector<std::unique_ptr<Shape>>& shapes)
{
    if (!s.WriteInt32(static_cast<int32_t>(shapes.size())))
        return false;
    for (const auto& shape : shapes) {
        if (!shape->Write(s))
            return false;
    }
    return true;
}

// `create` (kind) → a new empty shape or null; `add` (shape) takes a shape
// that read well.
template <class Create, class Add>
bool TwReadShapeList(TwSerializer& s, Create create, Add add)
{
    int32_t count = 0;
    if (!s.ReadInt32(count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        if (!s.ReadInt32(kind))
            return false;
        s.UnreadInt32();  // the shape reads its kind itself
        auto shape = create(kind);
        if (!shape || !shape->Read(s))
            return false;
        add(std::move(shape));
    }
    return true;
}
