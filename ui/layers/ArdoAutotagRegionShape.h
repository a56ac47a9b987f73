#pragma once

// An autotag region (kind 1): a rectangle cut into equal columns or rows,
// with its place in the tagging order. Its record adds to the shape's:
// columns (bool), cell count and order number (int32).

#include "ArdoAutotagShape.h"

class ArdoAutotagRegionShape : public ArdoAutotagShape {
public:
    ArdoAutotagRegionShape(double x, double y, double width, double height)
        : ArdoAutotagShape(kRegion, x, y, width, height)
    {
        SetColour(0, 1.0, 0, 0.1);
    }

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;
    // The fill in the shape's colour, the cell dividers as black hairlines
    // and the order number at 20 points in from the top-left corner.
    void Draw(TwDrawContext& context) override;
    // A blue outline and the eight handles.
    void DrawSelection(TwDrawContext& context) override;
    // The handles, then the body, on the raw rectangle (not normalised).
    bool HitTest(double x, double y, int32_t& handle) override;
    std::unique_ptr<ArdoAutotagShape> Clone() const override;
    // Also: no fewer than 0 and no more than 100 cells.
    bool IsSound() const override;

    bool GetColumns() const { return fColumns; }
    int32_t GetCellCount() const { return fCellCount; }
    int32_t GetOrderNumber() const { return fOrderNumber; }
    void SetColumns(bool columns) { fColumns = columns; }
    void SetCellCount(int32_t count) { fCellCount = count; }
    void SetOrderNumber(int32_t number) { fOrderNumber = number; }

private:
    bool fColumns = false;
    int32_t fCellCount = 1;
    int32_t fOrderNumber = 1;
};
