#pragma once

// What draws for a TwDrawContext: one implementation per drawing surface.
// Coordinates, sizes and widths are in the host's drawing units; colour
// components and opacity are 0 to 1.
class TwDrawContextImplement {
public:
    virtual ~TwDrawContextImplement() = default;

    // Outlines the rectangle at once in the current colour and line width.
    virtual void RectPath(double left, double top, double right, double bottom) = 0;
    virtual void SetColour(double red, double green, double blue, double opacity) = 0;
    // The colour with opacity 1.
    virtual void SetRGBColour(double red, double green, double blue) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void FillRect(double x, double y, double width, double height) = 0;
    virtual void NewPath() = 0;
    virtual void MoveTo(double x, double y) = 0;
    // A curve from the current point to (x2, y2) shaped by the control point (x1, y1).
    virtual void CurveToOneControl(double x1, double y1, double x2, double y2) = 0;
    // A cubic Bézier segment with control points (x1, y1), (x2, y2) ending at (x3, y3).
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void Stroke() = 0;
    // Shifts every later path coordinate.
    virtual void SetOffset(double x, double y) = 0;
    // The extent of the text in the context's font at `size`.
    virtual void MeasureText(double size, const wchar_t* text, double& width, double& height) = 0;
    virtual void DrawText(double size, const wchar_t* text, double x, double y) = 0;
};
