#include "TwUCSConv.h"

#include "TwUTF8Conv.h"

#include <algorithm>
#include <string>

namespace {

const XMLCh kEmpty[] = {0};

}  // namespace

TwUCSConv::TwUCSConv(const std::wstring& text) : fText(kEmpty) { Convert(text.data(), text.size()); }

TwUCSConv::TwUCSConv(const wchar_t* text) : fText(kEmpty)
{
    if (text == nullptr)
        return;
    // Names and short values of the basic plane are converted as they are
    // read, in one pass; anything else is measured first.
    size_t length = 0;
    for (; length + 1 < kInline; ++length) {
        const auto code = static_cast<char32_t>(text[length]);
        if (code == 0) {
            fInline[length] = 0;
            fText = fInline;
            return;
        }
        if (code >= 0x10000)
            break;
        fInline[length] = static_cast<XMLCh>(code);
    }
    Convert(text, length + std::char_traits<wchar_t>::length(text + length));
}

XMLCh* TwUCSConv::Room(size_t units)
{
    XMLCh* room = fInline;
    if (units >= kInline) {
        fOwned.resize(units);
        room = fOwned.data();
    }
    room[units] = 0;
    fText = room;
    return room;
}

void TwUCSConv::Convert(const wchar_t* text, size_t length)
{
    // Characters beyond the basic plane take two units; the count is known
    // before anything is written.
    size_t units = length;
    for (size_t i = 0; i < length; ++i)
        units += static_cast<char32_t>(text[i]) >= 0x10000 && static_cast<char32_t>(text[i]) <= 0x10FFFF;
    XMLCh* out = Room(units);
    for (size_t i = 0; i < length; ++i) {
        auto code = static_cast<char32_t>(text[i]);
        if (code < 0x10000) {
            *out++ = static_cast<XMLCh>(code);
        } else if (code <= 0x10FFFF) {
            code -= 0x10000;
            *out++ = static_cast<XMLCh>(0xD800 + (code >> 10));
            *out++ = static_cast<XMLCh>(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = u'\uFFFD';
        }
    }
}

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
        std::copy(text, text + length, Room(length));
        return;
    }
    const std::wstring wide = TwUTF8Conv(text, 0).GetWide();
    Convert(wide.data(), wide.size());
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
