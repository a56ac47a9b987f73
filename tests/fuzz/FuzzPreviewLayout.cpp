// The image preview's display state as the server gives it back: whatever
// the text, reading it never fails; a layout read back from a written one
// is the layout written.

#include "ArdoPreviewLayout.h"
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    const juce::String text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const std::wstring wide = text.toWideCharPointer();
    int layout = -12345;
    const ArdoPreviewLayout::Parse parse = ArdoPreviewLayout::Read(wide, layout);
    if (parse != ArdoPreviewLayout::Parse::kLayout && layout != -12345)
        std::abort();  // only a layout read changes the value
    if (parse == ArdoPreviewLayout::Parse::kLayout) {
        int again = -1;
        if (ArdoPreviewLayout::Read(ArdoPreviewLayout::Write(layout), again) != ArdoPreviewLayout::Parse::kLayout
            || again != layout)
            std::abort();
    }
    return 0;
}
