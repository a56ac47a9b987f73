// The content palette's display state as the server hands it back: any
// text is either refused or read, and what was read writes back to a text
// that reads the same.

#include "ArdoQueryData.h"
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring text(juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())).toWideCharPointer());
    int queryId = 0;
    std::wstring parameters;
    if (!ArdoReadQueryData(text, queryId, parameters))
        return 0;
    int again = 0;
    std::wstring parametersAgain;
    if (!ArdoReadQueryData(ArdoWriteQueryData(queryId, parameters), again, parametersAgain) || again != queryId) {
        std::fprintf(stderr, "a display state that does not read back\n");
        std::abort();
    }
    return 0;
}
