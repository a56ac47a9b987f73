#include "TwUCSConv.h"

#include "TwUTF8Conv.h"

namespace {

const XMLCh kEmpty[] = {0};

std::u16string ToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto code = static_cast<char32_t>(c);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else if (code > 0x10FFFF) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

}  // namespace

TwUCSConv::TwUCSConv(const std::wstring& text) : fOwned(ToUtf16(text)), fText(fOwned.c_str()) {}

TwUCSConv::TwUCSConv(const char* text) : fText(kEmpty)
{
    if (text == nullptr)
        return;
    // Most texts handed over are element and attribute names: plain ASCII
    // needs no decoding.
    size_t length = 0;
    while (text[length] != 0 && static_cast<unsigned char>(text[length]) < 0x80)
        ++length;
    if (text[length] == 0) {
        fOwned.assign(text, text + length);
        fText = fOwned.c_str();
        return;
    }
    fOwned = ToUtf16(TwUTF8Conv(text, 0).GetWide());
    fText = fOwned.c_str();
}

TwUCSConv::TwUCSConv(const XMLCh* text) : fText(text != nullptr ? text : kEmpty) {}

size_t TwUCSConv::GetLength() const
{
    size_t length = 0;
    while (fText[length] != 0)
        ++length;
    return length;
}

std::wstring TwUCSConv::ToWString(const XMLCh* text)
{
    std::wstring out;
    if (text == nullptr)
        return out;
    // Units outside the surrogate range are characters as they stand: the
    // usual text is copied in one pass, sized once.
    size_t length = 0;
    bool plain = true;
    for (; text[length] != 0; ++length)
        plain = plain && (text[length] < 0xD800 || text[length] > 0xDFFF);
    if (plain)
        return std::wstring(text, text + length);
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t next = text[i + 1];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                ++i;
                continue;
            }
            out.push_back(L'\uFFFD');
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            out.push_back(L'\uFFFD');
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}
