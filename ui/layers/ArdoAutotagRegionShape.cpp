/*
 * Stores, checks and draws an autotag region and finds the handle under a point. Write and Read
 * both begin with the base shape's fields and must keep the same order, since the record carries
 * no field names here.
 */
#include "ArdoAutotagRegionShape.h"

#include "TwDrawContext.h"
#include "TwLayerRecord.h"
#include "TwNumberText.h"
#include "TwRectHandles.h"
#include "TwSerializer.h"

#include <algorithm>

bool ArdoAutotagRegionShape::Write(TwSerializer& s)
{
    return ArdoAutotagShape::Write(s) && s.WriteBool(fColumns) && s.WriteInt32(fCellCount)
        && s.WriteInt32(fOrderNumber);
}

bool ArdoAutotagRegionShape::Read(TwSerializer& s)
{
    // The soundness check comes last, once the fields are in, so a record with a cell count out of
    // range makes the read fail.
    return ArdoAutotagShape::Read(s) && s.ReadBool(fColumns) && s.ReadInt32(fCellCount) && s.ReadInt32(fOrderNumber)
        && IsSound();
}

bool ArdoAutotagRegionShape::IsSound() const
{
    return ArdoAutotagShape::IsSound() && fCellCount >= 0 && fCellCount <= TwLayerBounds::kMostCells;
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagRegionShape::Clone() const
{
    return std::make_unique<ArdoAutotagRegionShape>(*this);
}

void ArdoAutotagRegionShape::Draw(TwDrawContext& context)
{
    double x = 0, y = 0, width = 0, height = 0;
    GetBounds(x, y, width, height);
    context.SetColour(GetRed(), GetGreen(), GetBlue(), GetOpacity());
    context.FillRect(x, y, width, height);
    context.SetRGBColour(0, 0, 0);
    context.SetLineWidth(0);
    // No more dividers than a region may have cells, whatever set the count.
    const int32_t cells = std::min(fCellCount, TwLayerBounds::kMostCells);
    // Only inner dividers are drawn: 3 columns over a width of 120 put them at x + 40 and x + 80,
    // and a count of 0 or 1 draws none. Multiplying before dividing keeps the fraction, as width
    // and height are doubles.
    for (int32_t i = 1; i < cells; ++i) {
        if (fColumns)
            context.FillRect(x + i * width / cells, y, 0, height);
        else
            context.FillRect(x, y + i * height / cells, width, 0);
    }
    const std::wstring number = TwUIntToWString(static_cast<uint32_t>(fOrderNumber), "C");
    context.DrawText(16.0, number.c_str(), x + 20, y + 20);
}

void ArdoAutotagRegionShape::DrawSelection(TwDrawContext& context)
{
    double x = 0, y = 0, width = 0, height = 0;
    GetBounds(x, y, width, height);
    TwDrawSelectionOutline(context, x, y, width, height);
    TwDrawRectHandles(context, x, y, width, height);
}

bool ArdoAutotagRegionShape::HitTest(double px, double py, int32_t& handle)
{
    handle = TwRectHandleAt(GetX(), GetY(), GetWidth(), GetHeight(), px, py);
    // The handle is set even on a miss, when it holds kNothing.
    return handle != TwAnnotShape::kNothing;
}
