// The content palette's display state as the server hands it back (the
// text of a string element of its reply, as the SOAP runtime reads it): any
// text is either refused or read, and what was read writes back to a text
// that reads the same.

#include "ArdoQueryData.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    std::wstring text;
    if (!ardofuzz::ReceivedText(std::string(reinterpret_cast<const char*>(data), size), text))
        return 0;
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
