// A library with 16 bytes of thread-local data, loaded by tls_probe.
#include <cstdint>

namespace {
thread_local void* tSlots[2];
}

// Keeps `object` in the calling thread's block and answers where the block
// starts.
extern "C" __attribute__((visibility("default"))) std::uintptr_t ardo_tls_probe_keep(void* object)
{
    tSlots[0] = object;
    return reinterpret_cast<std::uintptr_t>(&tSlots[0]);
}
