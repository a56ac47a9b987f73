/*
 * Stands in for a real drawing surface: shapes draw through the context, the implementation's
 * overrides store coordinates or raise counters, and a test reads them back through Drawn().
 * Coordinates are kept for rectangle outlines, fills and texts; curves and strokes are just
 * counted, while colours, line widths, offsets, path starts and moves leave no trace. Nothing here
 * resets the records, so they add up over the life of one context.
 */
#pragma once

// A drawing context that records what the shapes draw, with a font whose
// every unit is 6 wide and 10 high.

#include "TwDrawContext.h"
#include "TwDrawContextImplement.h"

#include <array>
#include <string>
#include <vector>

struct DrawnText {
    std::wstring text;
    double x;
    double y;
};

class RecordingImplement : public TwDrawContextImplement {
public:
    void RectPath(double left, double top, double right, double bottom) override
    {
        ++rects;
        outlines.push_back({left, top, right, bottom});
    }
    void SetColour(double, double, double, double) override {}
    void SetRGBColour(double, double, double) override {}
    void SetLineWidth(double) override {}
    void FillRect(double x, double y, double width, double height) override
    {
        ++fills;
        filled.push_back({x, y, width, height});
    }
    void NewPath() override {}
    void MoveTo(double, double) override {}
    void CurveToOneControl(double, double, double, double) override { ++quads; }
    void CurveTo(double, double, double, double, double, double) override { ++cubics; }
    void Stroke() override { ++strokes; }
    void SetOffset(double, double) override {}
    void MeasureText(double, const wchar_t* text, double& width, double& height) override
    {
        // Width depends on the character count alone: "abc" measures 18 by 10 whatever the first
        // argument says.
        width = 6.0 * std::wstring(text).size();
        height = 10;
    }
    void DrawText(double, const wchar_t* text, double x, double y) override { texts.push_back({text, x, y}); }

    // Outlines as (left, top, right, bottom), fills as (x, y, width, height).
    std::vector<std::array<double, 4>> outlines;
    std::vector<std::array<double, 4>> filled;
    int rects = 0;
    int fills = 0;
    int quads = 0;
    int cubics = 0;
    int strokes = 0;
    std::vector<DrawnText> texts;
};

class RecordingDrawContext : public TwDrawContext {
public:
    RecordingDrawContext() : TwDrawContext(new RecordingImplement) {}
    // The cast relies on the constructor having installed a RecordingImplement.
    RecordingImplement& Drawn() { return *static_cast<RecordingImplement*>(GetImplementation()); }
};
