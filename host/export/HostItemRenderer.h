#pragma once

// Draws a page item and what it holds into RGB pixels (white background):
// `area` (spread coordinates) mapped onto width × height pixels at the
// scales (pixels per point). `screen`: a view's drawing, with the text
// adornments (snapshots and exports have none).

#include "HostGeometry.h"
#include "UIDRef.h"

#include <cstdint>
#include <vector>

void HostRenderItem(const UIDRef& object, const PMRect& area, double xScale, double yScale, int32_t width,
                    int32_t height, std::vector<uint8_t>& pixels, bool screen = false);
