#pragma once

// The eight handles of a rectangular shape (annotation notes, autotag
// regions): where they are hit, how a drag on each one resizes the shape,
// and how they are drawn.

#include "TwAnnotShape.h"

#include <cstdint>

class TwDrawContext;

// What the point hits on the raw rectangle (x, y, width, height, used as
// they are, negative sizes included): a handle, tried in the order of
// TwAnnotShape::Part, within 6 of it in each direction (edges included),
// then the body; kNothing otherwise.
int32_t TwRectHandleAt(double x, double y, double width, double height, double px, double py);

// The rectangle after a drag of (dx, dy) on the handle, from where the drag
// began: only the values the handle moves are changed. False for a part
// that is no handle.
bool TwRectResized(int32_t part, double dx, double dy, const TwAnnotPlaceData& placement, double& x, double& y,
                   double& width, double& height);

// The rectangle's outline in blue at line width 0.
void TwDrawSelectionOutline(TwDrawContext& context, double x, double y, double width, double height);

// A white square of side 6 outlined in blue at each corner (top-left,
// top-right, bottom-left, bottom-right), then at the middle of each side
// (top, right, bottom, left).
void TwDrawRectHandles(TwDrawContext& context, double x, double y, double width, double height);
