#pragma once

// The drawing interface of the program's own shapes (annotations, autotag
// regions). It lives for one drawing pass: made on the stack, given the host's
// graphics port through its implementation, handed to the shapes, destroyed.
// Every call goes to the implementation; without one it does nothing.

class TwDrawContextImplement;

class TwDrawContext {
public:
    // Draws on the host's graphics port (TwDrawContextInDesignImpl).
    TwDrawContext();
    virtual ~TwDrawContext();
    TwDrawContext(const TwDrawContext&) = delete;
    TwDrawContext& operator=(const TwDrawContext&) = delete;

    // The creator attaches the host's port through it before drawing.
    TwDrawContextImplement* GetImplementation() const { return fImplementation; }

    void RectPath(double left, double top, double right, double bottom);
    void SetColour(double red, double green, double blue, double opacity);
    void SetRGBColour(double red, double green, double blue);
    void SetLineWidth(double width);
    void FillRect(double x, double y, double width, double height);
    void NewPath();
    void MoveTo(double x, double y);
    void CurveToOneControl(double x1, double y1, double x2, double y2);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void Stroke();
    void MeasureText(double size, const wchar_t* text, double& width, double& height);
    void DrawText(double size, const wchar_t* text, double x, double y);

protected:
    // For contexts over another implementation (owned), or none.
    explicit TwDrawContext(TwDrawContextImplement* implementation);

private:
    TwDrawContextImplement* fImplementation;
};
