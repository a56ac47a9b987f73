#pragma once

// The width of text in the host's default font at 12 points, character by
// character as the stand-in host's text setting measures it (6 points a
// character without fonts).

#include "HostFontManager.h"

#include <string>

namespace ardotest {

inline double DefaultFontAdvance(const std::wstring& text)
{
    HostFont* font = HostFontManager::GetInstance().QueryDefaultFont();
    double width = 0;
    for (wchar_t c : text)
        width += font ? font->GetAdvanceWidth(std::u16string(1, static_cast<char16_t>(c)), 12) : 6;
    if (font)
        font->Release();
    return width;
}

}  // namespace ardotest
