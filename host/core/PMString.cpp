/*
 * Converts text between UTF-8, UTF-16 and the wide string that PMString keeps, with one code point
 * in each wchar_t, and formats numbers onto it. The conversions do not fail: input that is not a
 * valid code point becomes U+FFFD and the work goes on. PMString's constructors, getters and
 * streaming go through these functions, so a wchar_t needs 32 bits to hold code points above
 * 0xFFFF.
 */
#include "PMString.h"

#include "IPMStream.h"

#include <charconv>
#include <cmath>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogates are code units of UTF-16, not characters, so they are refused along with values past
// the end of Unicode.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::wstring HostWideFromUTF8(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many bytes follow; -1 marks a stray continuation
        // byte or a byte that cannot start a sequence.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // The last byte needed is at i + extra, which must lie inside the text. A lone 0xC3 at the
        // end is cut short.
        const bool cutShort = extra > 0 && i + static_cast<size_t>(extra) >= text.size();
        if (extra < 0 || cutShort) {
            wide.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        // The shifted mask keeps the payload of the lead: 5, 4 or 3 bits for 1, 2 or 3 more bytes.
        // For C3 A9 the lead gives 3, and (3 << 6) | 0x29 is U+00E9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest value each length may carry. C0 80 would decode to 0, below 0x80, and is
        // refused as an overlong form.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || c < kMinimum[extra] || !IsScalar(c)) {
            wide.push_back(static_cast<wchar_t>(kReplacement));
            // Only the lead is skipped, so a good character after a broken sequence survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        wide.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return wide;
}

// Each range below has its own length; U+20AC falls in the third and becomes E2 82 AC. Surrogates
// and out-of-range values are written as U+FFFD.
std::string HostUTF8FromWide(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c))
            c = kReplacement;
        if (c < 0x80) {
            narrow.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            narrow.push_back(static_cast<char>(0xC0 | (c >> 6)));
            narrow.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            narrow.push_back(static_cast<char>(0xE0 | (c >> 12)));
            narrow.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            narrow.push_back(static_cast<char>(0xF0 | (c >> 18)));
            narrow.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            narrow.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return narrow;
}

std::u16string HostUTF16FromWide(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c))
            c = kReplacement;
        if (c < 0x10000) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            // Above 0xFFFF the 20 bits left after the subtraction are split in two: U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        }
    }
    return units;
}

std::wstring HostWideFromUTF16(const std::u16string& units)
{
    std::wstring wide;
    wide.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate counts only with a low one right after it; the pair is then consumed as
        // one character. A surrogate on its own becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            wide.push_back(static_cast<wchar_t>(u));
        }
    }
    return wide;
}

// A null pointer gives an empty string.
PMString::PMString(const char* text, TranslationCode code)
    : fText(text != nullptr ? HostWideFromUTF8(text) : std::wstring()), fTranslatable(code == kTranslateDuringCall)
{
}

PMString::PMString(const std::wstring& text, TranslationCode code)
    : fText(text), fTranslatable(code == kTranslateDuringCall)
{
}

std::string PMString::GetUTF8String() const { return HostUTF8FromWide(fText); }
std::u16string PMString::GetUTF16String() const { return HostUTF16FromWide(fText); }
void PMString::SetUTF16String(const std::u16string& units) { fText = HostWideFromUTF16(units); }

void PMString::AppendNumber(int32_t value) { fText += std::to_wstring(value); }

// Writes without an exponent and without regard to the locale. A negative precision asks for the
// shortest digits that read back as the same value: 1.5 gives "1.5", while precision 2 gives
// "1.50". Infinities and NaN take the plain form, as precision means nothing for them.
void PMString::AppendNumber(double value, int32_t precision)
{
    char buffer[512];
    std::to_chars_result result{};
    if (!std::isfinite(value))
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    else if (precision < 0)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // A result longer than the buffer, as a very large precision can make, appends nothing.
    if (result.ec != std::errc())
        return;
    fText += HostWideFromUTF8(std::string(buffer, result.ptr));
}

// One routine serves both directions: the units are filled before the transfer when writing and
// taken over after it when reading. The translatable flag is not transferred.
void PMString::ReadWrite(IPMStream* stream)
{
    std::u16string units;
    if (stream->IsWriting())
        units = GetUTF16String();
    stream->XferUTF16(units);
    if (stream->IsReading())
        SetUTF16String(units);
}
