/*
 * Finds the part of a rectangle under a point, computes the rectangle a dragged handle gives and
 * draws outline and handles. The hit test and the resize table share one order, from kTopLeft to
 * kBottomRight, so a part code from the first indexes the second; reordering one means reordering
 * both and the codes.
 */
#include "TwRectHandles.h"

#include "TwDrawContext.h"

#include <cmath>
#include <iterator>

namespace {
// Half the side of a handle's hit square.
constexpr double kHandleReach = 6;
// A handle is drawn 6 wide but hit up to 6 from its centre, a 12 by 12 square.
constexpr double kHandleSide = 6;
}  // namespace

int32_t TwRectHandleAt(double x, double y, double w, double h, double px, double py)
{
    const struct {
        double x, y;
    } handles[] = {{x, y},         {x + w / 2, y},     {x + w, y},         {x, y + h / 2},
                   {x + w, y + h / 2}, {x, y + h}, {x + w / 2, y + h}, {x + w, y + h}};
    // Handles come before the body and the first match wins: in a 10 by 10 rectangle at (0, 0) the
    // point (5, 5) lies within reach of every handle and gives kTopLeft.
    for (size_t i = 0; i < std::size(handles); ++i) {
        if (std::fabs(px - handles[i].x) <= kHandleReach && std::fabs(py - handles[i].y) <= kHandleReach)
            return static_cast<int32_t>(TwAnnotShape::kTopLeft + i);
    }
    if (x <= px && px <= x + w && y <= py && py <= y + h)
        return TwAnnotShape::kBody;
    return TwAnnotShape::kNothing;
}

bool TwRectResized(int32_t part, double dx, double dy, const TwAnnotPlaceData& placement, double& x, double& y,
                   double& width, double& height)
{
    // Which of x, y, width and height each handle changes, and how: -1 the
    // start value less the offset, +1 plus it, 0 kept.
    struct Change {
        bool x, y;
        int width, height;
    };
    static const Change kChanges[] = {
        {true, true, -1, -1},   // top-left
        {false, true, 0, -1},   // top-middle
        {false, true, +1, -1},  // top-right
        {true, false, -1, 0},   // middle-left
        {false, false, +1, 0},  // middle-right
        {true, false, -1, +1},  // bottom-left
        {false, false, 0, +1},  // bottom-middle
        {false, false, +1, +1}, // bottom-right
    };
    if (part < TwAnnotShape::kTopLeft || part > TwAnnotShape::kBottomRight)
        return false;
    // Offsets apply to the start placement, so repeated calls do not add up. Values the handle
    // keeps are not written; the caller fills them beforehand. Top-left with x 10, width 100 and
    // dx 5 gives x 15 and width 95, the right edge staying at 110. Nothing is clamped: dx 120
    // gives width -20.
    const Change& change = kChanges[part - TwAnnotShape::kTopLeft];
    if (change.x)
        x = placement.x + dx;
    if (change.y)
        y = placement.y + dy;
    if (change.width != 0)
        width = placement.bounds.width + change.width * dx;
    if (change.height != 0)
        height = placement.bounds.height + change.height * dy;
    return true;
}

void TwDrawSelectionOutline(TwDrawContext& context, double x, double y, double width, double height)
{
    context.SetRGBColour(0, 0, 1);
    context.SetLineWidth(0);
    context.RectPath(x, y, x + width, y + height);
}

void TwDrawRectHandles(TwDrawContext& context, double x, double y, double w, double h)
{
    const double points[][2] = {{x, y},         {x + w, y},         {x, y + h},         {x + w, y + h},
                                {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}, {x, y + h / 2}};
    const double half = kHandleSide / 2;
    for (const auto& p : points) {
        context.SetLineWidth(0);
        context.SetRGBColour(1, 1, 1);
        // FillRect takes a corner and a size, RectPath two opposite corners: around (50, 50) both
        // span 47 to 53.
        context.FillRect(p[0] - half, p[1] - half, kHandleSide, kHandleSide);
        context.SetRGBColour(0, 0, 1);
        context.RectPath(p[0] - half, p[1] - half, p[0] + half, p[1] + half);
    }
}
