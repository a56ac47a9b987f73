#include "TwAnnotTextShape.h"

#include "TwDrawContext.h"
#include "TwLayerRecord.h"
#include "TwRectHandles.h"
#include "TwSerializer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t kNoteVersion = 1;

bool WriteColour(TwSerializer& s, const TwAnnotShape::Colour& c)
{
    return s.WriteDouble(c[0]) && s.WriteDouble(c[1]) && s.WriteDouble(c[2]) && s.WriteDouble(c[3]);
}

bool ReadColour(TwSerializer& s, TwAnnotShape::Colour& c)
{
    return s.ReadDouble(c[0]) && s.ReadDouble(c[1]) && s.ReadDouble(c[2]) && s.ReadDouble(c[3]);
}

void PaintColour(TwDrawContext& context, const TwAnnotShape::Colour& c) { context.SetColour(c[0], c[1], c[2], c[3]); }
}  // namespace

bool TwAnnotTextShape::Write(TwSerializer& s)
{
    return TwAnnotShape::Write(s) && s.WriteUInt32(kNoteVersion) && s.WriteDouble(fWidth) && s.WriteDouble(fHeight)
        && WriteColour(s, fBackground) && s.WriteDouble(fFontSize) && s.WriteWString(fText)
        && WriteColour(s, fTextColour);
}

bool TwAnnotTextShape::Read(TwSerializer& s)
{
    uint32_t version = 0;
    fLayoutDirty = true;
    return TwAnnotShape::Read(s) && s.ReadUInt32(version) && s.ReadDouble(fWidth) && s.ReadDouble(fHeight)
        && ReadColour(s, fBackground) && s.ReadDouble(fFontSize) && s.ReadWString(fText)
        && ReadColour(s, fTextColour) && IsSound();
}

bool TwAnnotTextShape::IsSound() const
{
    using namespace TwLayerBounds;
    const auto isColour = [](const Colour& c) { return IsColour(c[0], c[1], c[2], c[3]); };
    return TwAnnotShape::IsSound() && IsPlace(fWidth) && IsPlace(fHeight) && IsWithin(fFontSize, kMostFontSize)
        && isColour(fBackground) && isColour(fTextColour);
}

void TwAnnotTextShape::SetWidth(double width)
{
    fWidth = width;
    fLayoutDirty = true;
    Changed();
}

void TwAnnotTextShape::SetHeight(double height)
{
    fHeight = height;
    fLayoutDirty = true;
    Changed();
}

void TwAnnotTextShape::SetText(const std::wstring& text)
{
    fText = text;
    fLayoutDirty = true;
    Changed();
}

void TwAnnotTextShape::SetFontSize(double size)
{
    fFontSize = size;
    fLayoutDirty = true;
    Changed();
}

void TwAnnotTextShape::SetBackgroundColour(const Colour& colour)
{
    fBackground = colour;
    Changed();
}

void TwAnnotTextShape::SetTextColour(const Colour& colour)
{
    fTextColour = colour;
    Changed();
}

void TwAnnotTextShape::SetLineWidth(double width)
{
    fLayoutDirty = true;
    TwAnnotShape::SetLineWidth(width);
}

void TwAnnotTextShape::GetBounds(double& x, double& y, double& width, double& height)
{
    x = fWidth < 0 ? GetX() + fWidth : GetX();
    y = fHeight < 0 ? GetY() + fHeight : GetY();
    width = std::fabs(fWidth);
    height = std::fabs(fHeight);
}

bool TwAnnotTextShape::HitTest(double px, double py, int32_t& part)
{
    part = TwRectHandleAt(GetX(), GetY(), fWidth, fHeight, px, py);
    return part != kNothing;
}

void TwAnnotTextShape::Normalise()
{
    if (fWidth < 0) {
        SetX(GetX() + fWidth);
        SetWidth(-fWidth);
    }
    if (fHeight < 0) {
        SetY(GetY() + fHeight);
        SetHeight(-fHeight);
    }
}

void TwAnnotTextShape::MoveBy(double dx, double dy)
{
    SetX(GetX() + dx);
    SetY(GetY() + dy);
}

void TwAnnotTextShape::Resize(double dx, double dy, int32_t part, const TwAnnotPlaceData& placement)
{
    double x = GetX(), y = GetY(), width = fWidth, height = fHeight;
    if (!TwRectResized(part, dx, dy, placement, x, y, width, height))
        return;
    if (x != GetX())
        SetX(x);
    if (y != GetY())
        SetY(y);
    if (width != fWidth)
        SetWidth(width);
    if (height != fHeight)
        SetHeight(height);
}

size_t TwAnnotTextShape::WordEnd(size_t from, size_t end) const
{
    if (from > end - 1)
        return end;
    size_t m = from;
    while (m < end - 1 && fText[m] != L' ')
        ++m;
    return fText[m] == L' ' ? m : m + 1;
}

bool TwAnnotTextShape::LayoutParagraph(TwDrawContext& context, double& usedHeight, size_t s, size_t t)
{
    const double margin = GetLineWidth() + 10;
    const double availableWidth = std::fabs(fWidth) - margin;
    const double availableHeight = std::fabs(fHeight) - margin;
    if (availableWidth <= 0 || availableHeight <= 0)
        return false;
    const size_t k = std::min<size_t>(t, 10);
    double sampleWidth = 0, sampleHeight = 0;
    context.MeasureText(fFontSize, fText.substr(0, std::min(k, fText.size())).c_str(), sampleWidth, sampleHeight);
    // A first paragraph that is empty gives no sample to measure by.
    const double average = k == 0 ? 0 : sampleWidth / static_cast<double>(k);
    if (!(average > 0))
        return true;
    const double fit = availableWidth / average;
    size_t e = fit >= static_cast<double>(t) ? t : static_cast<size_t>(fit);
    if (e == 0)
        return true;
    if (e > 1 && fText[e - 1] == L' ')
        --e;
    if (s == t) {
        fLines.push_back({s, 0, sampleHeight});
        return true;
    }
    const auto measure = [&](size_t from, size_t to, double& w, double& h) {
        w = 0;
        h = 0;
        context.MeasureText(fFontSize, fText.substr(from, to - from).c_str(), w, h);
    };
    for (;;) {
        size_t m = WordEnd(s + e - 1, t);
        double w = 0, h = 0;
        measure(s, m, w, h);
        if (usedHeight + h > availableHeight)
            return false;
        usedHeight += h;
        if (w >= availableWidth) {
            if (m <= s)
                return false;
            while (w > availableWidth) {
                --m;
                while (m > 0 && fText[m] != L' ')
                    --m;
                if (m <= s)
                    return false;
                measure(s, m, w, h);
            }
        } else {
            while (m < t - 1) {
                const size_t next = WordEnd(m + 1, t);
                double nw = 0, nh = 0;
                measure(s, next, nw, nh);
                if (!(nw < availableWidth))
                    break;
                m = next;
                h = nh;
            }
        }
        if (m <= s)
            return false;
        fLines.push_back({s, m - s, h});
        s = m;
        while (s < t - 1 && fText[s] == L' ')
            ++s;
        if (s >= t)
            return true;
    }
}

void TwAnnotTextShape::Draw(TwDrawContext& context)
{
    if (fLayoutDirty) {
        fLines.clear();
        double used = 0;
        if (!fText.empty()) {
            size_t start = 0;
            for (;;) {
                const size_t feed = fText.find(L'\n', start);
                const size_t end = feed == std::wstring::npos ? fText.size() : feed;
                if (!LayoutParagraph(context, used, start, end) || feed == std::wstring::npos)
                    break;
                start = feed + 1;
            }
        }
        fLayoutDirty = false;
    }
    double x = 0, y = 0, w = 0, h = 0;
    GetBounds(x, y, w, h);
    PaintColour(context, fBackground);
    context.FillRect(x, y, w, h);
    PaintColour(context, GetColour());
    context.SetLineWidth(GetLineWidth());
    context.RectPath(x, y, x + w, y + h);
    PaintColour(context, fTextColour);
    const double inset = GetLineWidth() / 2 + 5;
    double offset = inset;
    for (const TwAnnotTextLine& line : fLines) {
        if (line.length == 0)
            continue;
        offset += line.height;
        context.DrawText(fFontSize, fText.substr(line.start, line.length).c_str(), x + inset, y + offset);
    }
}

void TwAnnotTextShape::DrawSelection(TwDrawContext& context)
{
    TwAnnotShape::DrawSelection(context);
    double x = 0, y = 0, w = 0, h = 0;
    GetBounds(x, y, w, h);
    TwDrawRectHandles(context, x, y, w, h);
}
