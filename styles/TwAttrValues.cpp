#include "TwAttrValues.h"

#include "TwDateUtils.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <optional>

namespace {

// The values the content holds nearly always: an optional minus and up to
// fifteen decimal digits, a point among them for a real. Read here without
// a stream: the digits make an exact whole number and the division by an
// exact power of ten rounds once, as the stream's reading does. Anything
// else is left to the stream (none).
std::optional<double> ReadPlainNumber(const std::wstring& text, bool integral)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative)
        ++at;
    int64_t digits = 0;
    int count = 0;
    int decimals = -1;  // digits after the point; none before one
    for (; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c == L'.' && !integral && decimals < 0 && count > 0) {
            decimals = 0;
            continue;
        }
        if (c < L'0' || c > L'9' || ++count > (integral ? 9 : 15))
            return std::nullopt;
        digits = digits * 10 + (c - L'0');
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0 || decimals == 0)
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowers[std::max(decimals, 0)];
    return negative ? -value : value;
}

}  // namespace

int32_t TwLexicalCastToInt(const std::wstring& text, const std::string& localeName)
{
    if (localeName == "C") {
        if (const auto plain = ReadPlainNumber(text, true))
            return static_cast<int32_t>(*plain);
    }
    return TwStringToInt(text, localeName);
}

double TwReadReal(const std::wstring& text)
{
    if (const auto plain = ReadPlainNumber(text, false))
        return *plain;
    return TwStringToDouble(text, "C");
}

int32_t TwReadInt(const std::wstring& text) { return TwLexicalCastToInt(text, "C"); }

void TwRealDigits(double value, char (&digits)[kTwNumberDigits])
{
    // As the host's PMString::AppendNumber(value, -1) writes it (the
    // shortest fixed form that reads back as the value), without its trips
    // through narrow and wide strings: an export writes many numbers.
    char* const last = digits + kTwNumberDigits - 1;  // room for the zero
    const auto result = std::isfinite(value) ? std::to_chars(digits, last, value, std::chars_format::fixed)
                                             : std::to_chars(digits, last, value);
    *(result.ec == std::errc() ? result.ptr : digits) = 0;
}

void TwIntDigits(int32_t value, char (&digits)[kTwNumberDigits])
{
    // As std::to_wstring writes it, without its trip through swprintf.
    *std::to_chars(digits, digits + kTwNumberDigits - 1, value).ptr = 0;
}

std::wstring TwRealText(double value)
{
    char digits[kTwNumberDigits];
    TwRealDigits(value, digits);
    return std::wstring(digits, digits + std::strlen(digits));
}

std::wstring TwIntText(int32_t value)
{
    char digits[kTwNumberDigits];
    TwIntDigits(value, digits);
    return std::wstring(digits, digits + std::strlen(digits));
}

bool TwNear(double value, double target) { return std::fabs(value - target) <= 1e-8; }

std::wstring TwRealOrAuto(double value) { return TwNear(value, kTwAutoValue) ? L"auto" : TwRealText(value); }

std::wstring TwTintText(double value)
{
    return value < -1e-8 || value > 100.00000001 ? L"100" : TwRealText(value);
}

std::vector<std::wstring> TwSplitFields(const std::wstring& value, wchar_t separator)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::wstring::npos)
            end = value.size();
        if (end > start)
            fields.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::vector<std::wstring> TwSplitAllFields(const std::wstring& value, wchar_t separator)
{
    std::vector<std::wstring> fields(1);
    for (wchar_t c : value) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

std::wstring TwFieldName(const std::wstring& text)
{
    std::wstring name = text;
    for (wchar_t& c : name) {
        if (c == L':')
            c = L'_';
    }
    return name;
}
