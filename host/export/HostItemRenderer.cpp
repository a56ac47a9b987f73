// The stand-in's renderer of snapshots: page items drawn into RGB pixels.
// It paints what a page item and the items below it show: fills (their
// swatch's colour at its tint) and placed graphics (their pixels scaled
// into their bounds, inside their frame's bounds, over what is below by
// their alpha). Strokes and text are not drawn. Bounds are axis-aligned:
// a rotated item is drawn as its bounding box.

#include "HostItemRenderer.h"

#include "HostImages.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"
#include "IStyles.h"

#include <algorithm>
#include <cmath>

using namespace HostInternal;

namespace {

struct Canvas {
    PMRect area;       // spread coordinates shown
    double xScale;     // pixels per point
    double yScale;
    int32_t width;
    int32_t height;
    std::vector<uint8_t>& pixels;  // RGB rows

    // The pixel range [x0, x1) × [y0, y1) a spread rectangle covers, inside
    // the clip and the canvas.
    bool Span(const PMRect& rect, const PMRect& clip, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
    {
        const double left = std::max(rect.Left(), clip.Left());
        const double top = std::max(rect.Top(), clip.Top());
        const double right = std::min(rect.Right(), clip.Right());
        const double bottom = std::min(rect.Bottom(), clip.Bottom());
        x0 = std::clamp(static_cast<int32_t>(std::floor((left - area.Left()) * xScale + 0.5)), 0, width);
        y0 = std::clamp(static_cast<int32_t>(std::floor((top - area.Top()) * yScale + 0.5)), 0, height);
        x1 = std::clamp(static_cast<int32_t>(std::floor((right - area.Left()) * xScale + 0.5)), 0, width);
        y1 = std::clamp(static_cast<int32_t>(std::floor((bottom - area.Top()) * yScale + 0.5)), 0, height);
        return x0 < x1 && y0 < y1;
    }
    void Blend(int32_t x, int32_t y, const uint8_t rgb[3], uint8_t alpha)
    {
        uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>((rgb[i] * alpha + p[i] * (255 - alpha) + 127) / 255);
    }
};

PMRect SpreadBoundsOf(IDataBase* db, UID uid)
{
    InterfacePtr<IGeometry> geometry(db, uid, IID_IGEOMETRY);
    return geometry ? InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox()) : PMRect();
}

void PaintFill(Canvas& canvas, IDataBase* db, UID item, const PMRect& clip)
{
    InterfacePtr<IGraphicAttributes> attributes(db, item, IID_IGRAPHICATTRIBUTES);
    InterfacePtr<IColorData> color(db, attributes ? attributes->GetFillSwatch() : kInvalidUID, IID_ICOLORDATA);
    PMReal rgb[3] = {0, 0, 0};
    if (!color || !color->GetRGB(rgb[0], rgb[1], rgb[2]))
        return;
    const double tint = std::clamp<double>(attributes->GetFillTint(), 0, 100) / 100;
    uint8_t value[3];
    for (int i = 0; i < 3; ++i)
        value[i] = static_cast<uint8_t>(std::lround(std::clamp<double>(1 - tint * (1 - rgb[i]), 0, 1) * 255));
    int32_t x0, y0, x1, y1;
    if (!canvas.Span(SpreadBoundsOf(db, item), clip, x0, y0, x1, y1))
        return;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            canvas.Blend(x, y, value, 255);
}

void PaintPixels(Canvas& canvas, IDataBase* db, UID graphic, const PMRect& clip)
{
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!HostGetRGBPixels(db, graphic, true, rgba, width, height) || width == 0 || height == 0)
        return;
    const PMRect bounds = SpreadBoundsOf(db, graphic);
    int32_t x0, y0, x1, y1;
    if (bounds.Width() <= 0 || bounds.Height() <= 0 || !canvas.Span(bounds, clip, x0, y0, x1, y1))
        return;
    for (int32_t y = y0; y < y1; ++y) {
        // The image pixel under the canvas pixel's centre.
        const double spreadY = canvas.area.Top() + (y + 0.5) / canvas.yScale;
        const auto row = static_cast<uint32_t>(
            std::clamp((spreadY - bounds.Top()) / bounds.Height() * height, 0.0, height - 1.0));
        for (int32_t x = x0; x < x1; ++x) {
            const double spreadX = canvas.area.Left() + (x + 0.5) / canvas.xScale;
            const auto column = static_cast<uint32_t>(
                std::clamp((spreadX - bounds.Left()) / bounds.Width() * width, 0.0, width - 1.0));
            const uint8_t* p = &rgba[(size_t(row) * width + column) * 4];
            canvas.Blend(x, y, p, p[3]);
        }
    }
}

void PaintTree(Canvas& canvas, IDataBase* db, UID item, const PMRect& clip)
{
    InterfacePtr<IItemVisibility> visibility(db, item, IID_IITEMVISIBILITY);
    if (visibility && visibility->IsHidden())
        return;
    PaintFill(canvas, db, item, clip);
    PaintPixels(canvas, db, item, clip);
    // What a frame holds shows inside the frame only.
    PMRect inner = clip;
    if (InterfacePtr<IGraphicFrameData>(db, item, IID_IGRAPHICFRAMEDATA)) {
        const PMRect frame = SpreadBoundsOf(db, item);
        inner = PMRect(std::max(clip.Left(), frame.Left()), std::max(clip.Top(), frame.Top()),
                       std::min(clip.Right(), frame.Right()), std::min(clip.Bottom(), frame.Bottom()));
    }
    for (UID child : Children(db, item))
        PaintTree(canvas, db, child, inner);
}

}  // namespace

void HostRenderItem(const UIDRef& object, const PMRect& area, double xScale, double yScale, int32_t width,
                    int32_t height, std::vector<uint8_t>& pixels)
{
    pixels.assign(size_t(width) * height * 3, 0xFF);
    IDataBase* db = object.GetDataBase();
    if (db == nullptr || width <= 0 || height <= 0)
        return;
    Canvas canvas{area, xScale, yScale, width, height, pixels};
    PaintTree(canvas, db, object.GetUID(), area);
}
