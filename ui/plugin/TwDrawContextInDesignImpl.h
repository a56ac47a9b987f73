#pragma once

// Draws for a TwDrawContext on the host's graphics port. Path coordinates
// (rectangles, points of paths) are shifted by the offsets; text is drawn at
// the point given. The font is "Arial" from the session's font manager, or
// the manager's default font when "Arial" is not installed.

#include "TwDrawContextImplement.h"

class HostFont;
class HostGraphicsPort;

class TwDrawContextInDesignImpl : public TwDrawContextImplement {
public:
    TwDrawContextInDesignImpl();
    ~TwDrawContextInDesignImpl() override;
    TwDrawContextInDesignImpl(const TwDrawContextInDesignImpl&) = delete;
    TwDrawContextInDesignImpl& operator=(const TwDrawContextInDesignImpl&) = delete;

    // The port on which the following calls draw (not owned). Without a port
    // every call does nothing.
    void SetPort(HostGraphicsPort* port) { fPort = port; }
    HostGraphicsPort* GetPort() const { return fPort; }
    const HostFont* GetFont() const { return fFont; }

    void RectPath(double left, double top, double right, double bottom) override;
    void SetColour(double red, double green, double blue, double opacity) override;
    void SetRGBColour(double red, double green, double blue) override;
    void SetLineWidth(double width) override;
    void FillRect(double x, double y, double width, double height) override;
    void NewPath() override;
    void MoveTo(double x, double y) override;
    void CurveToOneControl(double x1, double y1, double x2, double y2) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Stroke() override;
    void SetOffset(double x, double y) override;
    // Both outputs 0 without a font manager or font, or for a size of 0 or
    // less. The height is the font's ascent plus descent, or 1.5 × size when
    // the font gives none.
    void MeasureText(double size, const wchar_t* text, double& width, double& height) override;
    void DrawText(double size, const wchar_t* text, double x, double y) override;

private:
    HostGraphicsPort* fPort = nullptr;
    double fOffsetX = 0;
    double fOffsetY = 0;
    HostFont* fFont = nullptr;
};
