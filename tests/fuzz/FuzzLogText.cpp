// Outside text on its way into a log record (server errors, fault strings,
// names): whatever its bytes, the escaped text is one line of valid text
// within the bound.

#include "ArdoLogText.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void CheckOneLine(const std::wstring& text, size_t limit)
{
    // At most `limit` characters are kept, each escaped in at most six
    // ("\u2028"), and the cut marker may follow them.
    const bool bounded = text.size() <= limit * 6 + 64;
    bool oneLine = true;
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        if (c == L'\n' || c == L'\r' || code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 ||
            code == 0x2029 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            oneLine = false;
    }
    if (!bounded || !oneLine) {
        std::fprintf(stderr, "escaped log text: %s\n", bounded ? "not one line of valid text" : "over its bound");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const size_t limit = 1 + input.Byte() * 4;
    const std::string bytes = input.Rest();
    CheckOneLine(ArdoLogEscape(bytes, limit), limit);

    std::wstring wide;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        wide += static_cast<wchar_t>(static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
                                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3]) & 0x7F) << 24);
    CheckOneLine(ArdoLogEscape(wide, limit), limit);
    return 0;
}
