#pragma once

// A text note of the annotation layer (kind 1). Record: the shape header,
// then uint32 version (1), width, height, background r, g, b, a, font size
// (doubles), the wide text and the text colour r, g, b, a.

#include "TwAnnotShape.h"

#include <vector>

// One laid-out line of a note: its first unit in the text, its length in
// units and its height.
struct TwAnnotTextLine {
    size_t start = 0;
    size_t length = 0;
    double height = 0;
};

// A note's width and height are negative while it is dragged up or left;
// Normalise makes them positive. Its lines are laid out on the first draw
// after a change: paragraphs at "\n", words broken at spaces within the
// note less its line width and a margin; a word wider than the note ends
// the layout there.
class TwAnnotTextShape : public TwAnnotShape {
public:
    TwAnnotTextShape(double x, double y, double width, double height)
        : TwAnnotShape(kTextNote, x, y), fWidth(width), fHeight(height)
    {
    }

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;
    // Also: a size within a thousand points, a text size within the
    // panel's range and colours within 0 to 1.
    bool IsSound() const override;

    void Draw(TwDrawContext& context) override;
    void DrawSelection(TwDrawContext& context) override;
    // The handles (12 units square), then the body, on the raw rectangle.
    bool HitTest(double x, double y, int32_t& part) override;
    void Normalise() override;
    // The normalised rectangle.
    void GetBounds(double& x, double& y, double& width, double& height) override;
    void MoveBy(double dx, double dy) override;
    // From where the drag began, by the handle dragged.
    void Resize(double dx, double dy, int32_t part, const TwAnnotPlaceData& placement) override;
    void SetLineWidth(double width) override;

    const std::vector<TwAnnotTextLine>& GetLines() const { return fLines; }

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
    void SetBackgroundColour(double red, double green, double blue, double alpha)
    {
        SetBackgroundColour(Colour{red, green, blue, alpha});
    }
    void SetTextColour(const Colour& colour);
    void SetTextColour(double red, double green, double blue, double alpha)
    {
        SetTextColour(Colour{red, green, blue, alpha});
    }

private:
    // Lays out the units start … end - 1; false ends the whole layout.
    bool LayoutParagraph(TwDrawContext& context, double& usedHeight, size_t start, size_t end);
    // The end of the line that is to hold `from` onwards, at a word's end.
    size_t WordEnd(size_t from, size_t end) const;

    double fWidth;
    double fHeight;
    std::wstring fText;
    double fFontSize = 12;
    Colour fBackground{1, 1, 1, 1};
    Colour fTextColour{0, 0, 0, 1};
    bool fLayoutDirty = true;
    std::vector<TwAnnotTextLine> fLines;
};
