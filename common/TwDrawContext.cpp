/*
 * Passes drawing calls unchanged to the implementation object that the context owns, and drops
 * them when it has none. Colour, line width and the path under construction are not kept here but
 * left to the implementation, so it receives a shape's calls in the order they were made.
 */
#include "TwDrawContext.h"

#include "TwDrawContextImplement.h"

// The constructor without arguments makes the host implementation; it is
// defined with that implementation (ui/plugin, ardo_ui_draw), which the
// drawing code links.

TwDrawContext::TwDrawContext(TwDrawContextImplement* implementation) : fImplementation(implementation) {}

// A pointer got from GetImplementation is dead after this. Deleting null, for a context without an
// implementation, does nothing.
TwDrawContext::~TwDrawContext() { delete fImplementation; }

void TwDrawContext::RectPath(double left, double top, double right, double bottom)
{
    if (fImplementation != nullptr)
        fImplementation->RectPath(left, top, right, bottom);
}

void TwDrawContext::SetColour(double red, double green, double blue, double opacity)
{
    if (fImplementation != nullptr)
        fImplementation->SetColour(red, green, blue, opacity);
}

void TwDrawContext::SetRGBColour(double red, double green, double blue)
{
    if (fImplementation != nullptr)
        fImplementation->SetRGBColour(red, green, blue);
}

void TwDrawContext::SetLineWidth(double width)
{
    if (fImplementation != nullptr)
        fImplementation->SetLineWidth(width);
}

// Takes a corner and a size, where RectPath takes two corners: the area from (10, 20) to (40, 60)
// is FillRect(10, 20, 30, 40) but RectPath(10, 20, 40, 60).
void TwDrawContext::FillRect(double x, double y, double width, double height)
{
    if (fImplementation != nullptr)
        fImplementation->FillRect(x, y, width, height);
}

void TwDrawContext::NewPath()
{
    if (fImplementation != nullptr)
        fImplementation->NewPath();
}

void TwDrawContext::MoveTo(double x, double y)
{
    if (fImplementation != nullptr)
        fImplementation->MoveTo(x, y);
}

void TwDrawContext::CurveToOneControl(double x1, double y1, double x2, double y2)
{
    if (fImplementation != nullptr)
        fImplementation->CurveToOneControl(x1, y1, x2, y2);
}

void TwDrawContext::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (fImplementation != nullptr)
        fImplementation->CurveTo(x1, y1, x2, y2, x3, y3);
}

void TwDrawContext::Stroke()
{
    if (fImplementation != nullptr)
        fImplementation->Stroke();
}

void TwDrawContext::MeasureText(double size, const wchar_t* text, double& width, double& height)
{
    if (fImplementation != nullptr) {
        fImplementation->MeasureText(size, text, width, height);
    } else {
        // Set even without an implementation, so that a caller never reads uninitialised sizes.
        width = 0;
        height = 0;
    }
}

void TwDrawContext::DrawText(double size, const wchar_t* text, double x, double y)
{
    if (fImplementation != nullptr)
        fImplementation->DrawText(size, text, x, y);
}
