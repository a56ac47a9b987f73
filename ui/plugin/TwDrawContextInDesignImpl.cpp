/*
 * Forwards drawing calls to a host graphics port set beforehand, shifting shape coordinates by a
 * stored offset on the way. One font, held from construction to destruction, serves both measuring
 * and text drawing. Colour, line width and the current path live in the port, so a path must be
 * begun, built and stroked on the same port. Measuring needs the font but no port.
 */
#include "TwDrawContextInDesignImpl.h"

#include "HostFontManager.h"
#include "HostGraphicsPort.h"
#include "TwDrawContext.h"

#include <cmath>
#include <string>

namespace {

// A null text counts as an empty one.
std::u16string Utf16(const wchar_t* text) { return text != nullptr ? HostUTF16FromWide(text) : std::u16string(); }

}  // namespace

// The drawing facade's default: the host implementation. It is defined here
// so that the facade's own library (common/) needs nothing of the UI
// plug-in's shell.
TwDrawContext::TwDrawContext() : fImplementation(new TwDrawContextInDesignImpl) {}

// fFont stays null when there is no font manager, a case MeasureText checks for. A font obtained
// here is held until the destructor releases it.
TwDrawContextInDesignImpl::TwDrawContextInDesignImpl()
{
    if (HostFontManager* fonts = HostSessionFontManager()) {
        fFont = fonts->QueryFont(PMString(L"Arial"));
        if (fFont == nullptr)
            fFont = fonts->QueryDefaultFont();
    }
}

TwDrawContextInDesignImpl::~TwDrawContextInDesignImpl()
{
    if (fFont != nullptr)
        fFont->Release();
}

void TwDrawContextInDesignImpl::RectPath(double left, double top, double right, double bottom)
{
    // The port takes a width and height, so edges 10 and 30 become a width of 20; the offset moves
    // the corner and leaves the size alone.
    if (fPort != nullptr)
        fPort->rectstroke(left + fOffsetX, top + fOffsetY, right - left, bottom - top);
}

void TwDrawContextInDesignImpl::SetColour(double red, double green, double blue, double opacity)
{
    SetRGBColour(red, green, blue);
    // Must come after SetRGBColour, which sets the opacity back to 1.
    if (fPort != nullptr)
        fPort->setopacity(opacity);
}

void TwDrawContextInDesignImpl::SetRGBColour(double red, double green, double blue)
{
    if (fPort == nullptr)
        return;
    fPort->setrgbcolor(red, green, blue);
    fPort->setopacity(1);
}

void TwDrawContextInDesignImpl::SetLineWidth(double width)
{
    if (fPort != nullptr)
        fPort->setlinewidth(width);
}

// A rectangle without width or height (the dividers of autotag regions)
// fills nothing on the port: it is stroked as a line in the current line
// width instead, a hairline at width 0.
void TwDrawContextInDesignImpl::FillRect(double x, double y, double width, double height)
{
    if (fPort == nullptr)
        return;
    if (width != 0 && height != 0) {
        fPort->rectfill(x + fOffsetX, y + fOffsetY, width, height);
        return;
    }
    // With offset (100, 0), FillRect(5, 10, 0, 40) draws a line from (105, 10) to (105, 50).
    fPort->newpath();
    fPort->moveto(x + fOffsetX, y + fOffsetY);
    fPort->lineto(x + fOffsetX + width, y + fOffsetY + height);
    fPort->stroke();
}

void TwDrawContextInDesignImpl::NewPath()
{
    if (fPort != nullptr)
        fPort->newpath();
}

void TwDrawContextInDesignImpl::MoveTo(double x, double y)
{
    if (fPort != nullptr)
        fPort->moveto(x + fOffsetX, y + fOffsetY);
}

void TwDrawContextInDesignImpl::CurveToOneControl(double x1, double y1, double x2, double y2)
{
    if (fPort != nullptr)
        fPort->curveto(x1 + fOffsetX, y1 + fOffsetY, x2 + fOffsetX, y2 + fOffsetY);
}

void TwDrawContextInDesignImpl::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (fPort != nullptr)
        fPort->curveto(x1 + fOffsetX, y1 + fOffsetY, x2 + fOffsetX, y2 + fOffsetY, x3 + fOffsetX, y3 + fOffsetY);
}

void TwDrawContextInDesignImpl::Stroke()
{
    if (fPort != nullptr)
        fPort->stroke();
}

void TwDrawContextInDesignImpl::SetOffset(double x, double y)
{
    // Replaces the former offset rather than adding to it; points already sent to the port keep
    // the old one.
    fOffsetX = x;
    fOffsetY = y;
}

void TwDrawContextInDesignImpl::MeasureText(double size, const wchar_t* text, double& width, double& height)
{
    width = 0;
    height = 0;
    // Written as a negation so that a size that is not a number is refused too.
    if (HostSessionFontManager() == nullptr || fFont == nullptr || !(size > 0))
        return;
    width = fFont->GetAdvanceWidth(Utf16(text), size);
    height = fFont->GetAscent(size) + fFont->GetDescent(size);
    // A size of 12 then gives a height of 18.
    if (std::abs(height) < 1e-8)
        height = 1.5 * size;
}

void TwDrawContextInDesignImpl::DrawText(double size, const wchar_t* text, double x, double y)
{
    if (fPort == nullptr)
        return;
    fPort->selectfont(fFont, size);
    fPort->show(x, y, Utf16(text));
}
