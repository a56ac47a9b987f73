// "SavedContext.bin", the content store's saved state: read into a store;
// what was read must write, read back and write the same bytes.

#include "ArdoContentManager.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"
#include "TwMemSerializer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Written(ArdoContentManager& store)
{
    TwMemSerializer out(nullptr, 0, true);
    store.WriteContext(out);
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
}

void Read(ArdoContentManager& store, std::string bytes)
{
    TwMemSerializer in(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false);
    store.ReadContext(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    ArdoContentManager first(nullptr);
    Read(first, std::string(reinterpret_cast<const char*>(data), size));
    const std::string once = Written(first);
    first.ReleaseAll();

    ArdoContentManager second(nullptr);
    Read(second, once);
    const bool same = Written(second) == once;
    second.ReleaseAll();
    if (!same) {
        std::fprintf(stderr, "a saved context read back from its own bytes wrote other bytes\n");
        std::abort();
    }
    return 0;
}
