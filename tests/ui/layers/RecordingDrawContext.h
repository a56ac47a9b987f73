#pragma once

// A drawing context that records what the shapes draw, with a font whose
// every unit is 6 wide and 10 high.

#include "TwDrawContext.h"
#include "TwDrawContextImplement.h"

#include <string>
#include <vector>

struct DrawnText {
    std::wstring text;
    double x;
    double y;
};

class RecordingImplement : public TwDrawContextImplement {
public:
    void RectPath(double, double, double, double) override { ++rects; }
    void SetColour(double, double, double, double) override {}
    void SetRGBColour(double, double, double) override {}
    void SetLineWidth(double) override {}
    void FillRect(double, double, double, double) override { ++fills; }
    void NewPath() override {}
    void MoveTo(double, double) override {}
    void CurveToOneControl(double, double, double, double) override { ++quads; }
    void CurveTo(double, double, double, double, double, double) override { ++cubics; }
    void Stroke() override { ++strokes; }
    void SetOffset(double, double) override {}
    void MeasureText(double, const wchar_t* text, double& width, double& height) override
    {
        width = 6.0 * std::wstring(text).size();
        height = 10;
    }
    void DrawText(double, const wchar_t* text, double x, double y) override { texts.push_back({text, x, y}); }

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
    RecordingImplement& Drawn() { return *static_cast<RecordingImplement*>(GetImplementation()); }
};
