// The image preview's display state as the server gives it back (the text
// of a string element of its reply, as the SOAP runtime reads it): whatever
// the text, reading it never fails; a layout read back from a written one
// is the layout written.

#include "ArdoPreviewLayout.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    std::wstring text;
    if (!ardofuzz::ReceivedText(std::string(reinterpret_cast<const char*>(data), size), text))
        return 0;
    int layout = -12345;
    const ArdoPreviewLayout::Parse parse = ArdoPreviewLayout::Read(text, layout);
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
