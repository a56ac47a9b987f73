#pragma once

// The host's graphics port: the drawing operations a plug-in makes while the
// host draws a view, in the host's drawing units (y grows downwards).
// Colour components and opacity are 0 to 1. Paths are built with newpath,
// moveto, lineto, curveto and closepath and used up by stroke or fill.
//
// This host's port records every operation in order; the record can be
// painted into an image (host/render) or read by tests.

#include <string>
#include <vector>

class HostFont;

class HostGraphicsPort {
public:
    enum class Op {
        gsave, grestore,
        setrgbcolor, setopacity, setlinewidth,
        rectstroke, rectfill,
        newpath, moveto, lineto, curveto, closepath, fill, stroke,
        selectfont, show
    };

    // One recorded operation: its numbers in the order of the call's
    // arguments; selectfont keeps the font (referenced) and its size in
    // values[0]; show keeps its UTF-16 text and its point.
    struct Operation {
        Op op;
        std::vector<double> values;
        std::u16string text;
        const HostFont* font = nullptr;
    };

    HostGraphicsPort() = default;
    virtual ~HostGraphicsPort();
    HostGraphicsPort(const HostGraphicsPort&) = delete;
    HostGraphicsPort& operator=(const HostGraphicsPort&) = delete;

    // Saves and restores the graphics state (colour, opacity, line width,
    // font and the current path).
    void gsave();
    void grestore();

    void setrgbcolor(double red, double green, double blue);
    void setopacity(double opacity);
    // 0 draws the thinnest line the device shows.
    void setlinewidth(double width);

    // Outlines or fills the rectangle at (x, y) with the size; the current
    // path is left alone.
    void rectstroke(double x, double y, double width, double height);
    void rectfill(double x, double y, double width, double height);

    void newpath();
    void moveto(double x, double y);
    void lineto(double x, double y);
    // A curve from the current point to (x2, y2) with the one control point
    // (x1, y1) (a quadratic segment).
    void curveto(double x1, double y1, double x2, double y2);
    // A cubic Bézier segment from the current point through the control
    // points (x1, y1) and (x2, y2) to (x3, y3).
    void curveto(double x1, double y1, double x2, double y2, double x3, double y3);
    // Closes the current subpath back to its start.
    void closepath();
    void fill();
    void stroke();

    // Text: the font at `size` (its em size in drawing units), then the
    // UTF-16 text with its baseline starting at (x, y).
    void selectfont(const HostFont* font, double size);
    void show(double x, double y, const std::u16string& text);

    const std::vector<Operation>& GetOperations() const { return fOperations; }
    void ClearOperations();

    static const char* OpName(Op op);
    // The record as text, one operation a line ("moveto 15 17").
    std::string Describe() const;

private:
    void Add(Op op, std::vector<double> values);

    std::vector<Operation> fOperations;
};
