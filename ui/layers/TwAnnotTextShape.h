#pragma once

// A text note of the annotation layer (kind 1). Record: the shape header,
// then uint32 version (1), width, height, background r, g, b, a, font size
// (doubles), the wide text and the text colour r, g, b, a.

#include "TwAnnotShape.h"

class TwAnnotTextShape : public TwAnnotShape {
public:
    TwAnnotTextShape(double x, double y, double width, double height)
        : TwAnnotShape(kTextNote, x, y), fWidth(width), fHeight(height)
    {
    }

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    double GetWidth() const { return fWidth; }
    double GetHeight() const { return fHeight; }
    const std::wstring& GetText() const { return fText; }
    double GetFontSize() const { return fFontSize; }
    const Colour& GetBackgroundColour() const { return fBackground; }
    const Colour& GetTextColour() const { return fTextColour; }
    bool IsLayoutDirty() const { return fLayoutDirty; }

    void SetWidth(double width);
    void SetHeight(double height);
    void SetText(const std::wstring& text);
    void SetFontSize(double size);
    void SetBackgroundColour(const Colour& colour);
    void SetTextColour(const Colour& colour);

private:
    double fWidth;
    double fHeight;
    std::wstring fText;
    double fFontSize = 12;
    Colour fBackground{1, 1, 1, 1};
    Colour fTextColour{0, 0, 0, 1};
    bool fLayoutDirty = true;
};
