// A plain text file placed into a text frame: whatever its bytes and the
// frame's text-import settings, the story gets text it can hold (no
// control characters but tab and paragraph returns, no anchor characters),
// no longer than the file, with the paragraphs and spaces the settings ask
// for.

#include "FuzzSupport.h"
#include "HostLayoutIDs.h"
#include "HostTextImport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "imported text: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    const HostTextImportSettings settings{(flags & 1) != 0, (flags & 2) != 0};
    const std::string bytes = input.Rest();
    const std::wstring text = HostImportPlainText(bytes, settings);

    if (text.size() > bytes.size())
        Fail("longer than the file");
    size_t spaces = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if ((c < 0x20 && c != L'\t' && c != kTextChar_CR) || c == 0x7F || c == kTextChar_ObjectReplacementCharacter ||
            c == kTextChar_ZeroSpaceNoBreak)
            Fail("a character the story keeps for itself");
        spaces = c == L' ' ? spaces + 1 : 0;
        if (!settings.keepSpaces && spaces >= 3)
            Fail("a run of three spaces left");
        if (!settings.paragraphPerLine && c == kTextChar_CR &&
            (i == 0 || i + 1 == text.size() || text[i - 1] == kTextChar_CR))
            Fail("an empty paragraph from joined lines");
    }
    return 0;
}
