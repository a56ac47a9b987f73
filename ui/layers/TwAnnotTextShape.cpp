#include "TwAnnotTextShape.h"

#include "TwSerializer.h"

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
        && ReadColour(s, fTextColour);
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
