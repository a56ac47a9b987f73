#pragma once

// Pictures of the windowed shell's layout: where the spread's pages lie in
// a screenshot of the main window.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace ardotest {

inline bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Dark enough for an outline drawn at a fractional pixel position, whose
// one-pixel line the window smooths over two rows.
inline bool IsDark(juce::Colour c) { return c.getRed() < 160 && c.getGreen() < 160 && c.getBlue() < 160; }

// Where the spread's pages lie in the picture: the page outlines are the
// only long, thin dark lines, at most two pixels thick (the window's title
// bar is thick).
struct Outline {
    int left = -1, top = -1, right = -1, bottom = -1;
};

inline Outline FindOutline(const juce::Image& image)
{
    Outline outline;
    const int w = image.getWidth();
    const int h = image.getHeight();
    auto thinRow = [&](int y, int x) {
        return y > 2 && y + 3 < h && !IsDark(image.getPixelAt(x, y - 2)) && !IsDark(image.getPixelAt(x, y + 2))
               && !IsDark(image.getPixelAt(x, y - 3)) && !IsDark(image.getPixelAt(x, y + 3));
    };
    for (int y = 1; y + 1 < h; ++y) {
        int run = 0;
        for (int x = 0; x < w; ++x) {
            run = IsDark(image.getPixelAt(x, y)) ? run + 1 : 0;
            if (run == 300 && thinRow(y, x - 150)) {
                if (outline.top < 0)
                    outline.top = y;
                outline.bottom = y;
                // The line's ends.
                int left = x;
                while (left > 0 && IsDark(image.getPixelAt(left - 1, y)))
                    --left;
                int right = x;
                while (right + 1 < w && IsDark(image.getPixelAt(right + 1, y)))
                    ++right;
                outline.left = left;
                outline.right = right;
                break;
            }
        }
    }
    return outline;
}

// The pixels of the picture's area darker than mid grey (text, lines).
inline int DarkPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int dark = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            dark += image.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    return dark;
}

// The pixels of the picture's area within `tolerance` of the colour in each
// of red, green and blue.
inline int PixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    area = area.getIntersection(image.getBounds());
    int near = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            near += std::abs(c.getRed() - colour.getRed()) <= tolerance &&
                            std::abs(c.getGreen() - colour.getGreen()) <= tolerance &&
                            std::abs(c.getBlue() - colour.getBlue()) <= tolerance
                        ? 1
                        : 0;
        }
    return near;
}

inline bool SameArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The middle of the lowest run of rows, between `top` and `bottom`, with
// dark pixels between x0 and x1 where `before` (when valid) had none; -1
// when there is none.
inline int LowestDarkRow(const juce::Image& image, const juce::Image& before, int x0, int x1, int top, int bottom)
{
    const auto dark = [&](const juce::Image& picture, int y) { return DarkPixels(picture, {x0, y, x1 - x0, 1}) > 0; };
    for (int y = bottom; y > top; --y)
        if (dark(image, y) && !(before.isValid() && dark(before, y))) {
            int end = y;
            while (y > top && dark(image, y - 1))
                --y;
            return (y + end) / 2;
        }
    return -1;
}

}  // namespace ardotest
