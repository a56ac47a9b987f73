// The hidden-text markers of insertion points in older documents, from the
// text a story holds. The first byte chooses how the rest becomes text: bit
// 0 puts the marker's prefix in front (so that most inputs are markers),
// bit 1 takes each character from 4 bytes (any code point) instead of 2.
// The result must not depend on what the result held before; a text is a
// marker exactly when it begins with the prefix, and a marker's id is the
// decimal number (sign and leading white space allowed, 0 when none or out
// of range) between the prefix and the marker's last character, as the C
// library reads it.

#include "ArdoInsPoints.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

const std::wstring kPrefix = L"<@TwLEI@>";

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "insertion-point marker: %s\n", what);
    std::abort();
}

std::wstring Text(ardofuzz::Input& input, bool prefix, bool wide)
{
    std::wstring text = prefix ? kPrefix : std::wstring();
    while (input.Left() > 0) {
        uint32_t c = 0;
        if (wide) {
            c = input.U32() % 0x110000;
        } else {
            c = input.Byte();
            c |= static_cast<uint32_t>(input.Byte()) << 8;
        }
        text.push_back(static_cast<wchar_t>(c));
    }
    return text;
}

int32_t ExpectedId(const std::wstring& text)
{
    if (text.size() <= kPrefix.size() + 1)
        return 0;
    const std::wstring digits = text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1);
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(digits.c_str(), &end, 10);
    if (end == digits.c_str() || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

ArdoInsPointMarker Parsed(const std::wstring& text, int32_t heldId)
{
    ArdoInsPointMarker marker;
    marker.isMarker = 5;
    marker.text = L"held";
    marker.id = heldId;
    ArdoParseInsPointMarker(text, marker);
    return marker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const uint8_t how = input.Byte();
    const std::wstring text = Text(input, (how & 1) != 0, (how & 2) != 0);

    const ArdoInsPointMarker first = Parsed(text, 0);
    const ArdoInsPointMarker second = Parsed(text, 77);
    const bool marker = text.compare(0, kPrefix.size(), kPrefix) == 0;
    if (first.isMarker != (marker ? 1 : 0) || second.isMarker != first.isMarker)
        Fail("told a marker wrongly");
    if (!first.text.empty() || !second.text.empty())
        Fail("left text in the result");
    if (marker && (first.id != second.id || first.id != ExpectedId(text)))
        Fail("read another id than the number in the marker");
    return 0;
}
