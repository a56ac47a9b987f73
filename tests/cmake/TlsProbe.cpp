// tls_probe MODULE [leak]
// Loads MODULE, places the main thread's thread-local block of it 16 bytes
// past a page boundary (where the leak checker once misread such blocks),
// keeps an object reachable only through that block and exits. Prints
// "block at page+N". With "leak", it also drops a 40-byte object.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void* gSmallBlocks[8192];
void* volatile gDropped;
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tls_probe MODULE [leak]\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto keep = reinterpret_cast<std::uintptr_t (*)(void*)>(dlsym(module, "ardo_tls_probe_keep"));
    if (keep == nullptr)
        return 2;
    // The block glibc allocates for the module is 16 bytes; under the sanitizer
    // the allocator hands out such blocks one after the other, so the block
    // after one that ends 16 bytes short of a page starts 16 bytes past it.
    for (void*& block : gSmallBlocks) {
        block = std::malloc(16);
        if (reinterpret_cast<std::uintptr_t>(block) % 4096 == 4096 - 16)
            break;
    }
    const std::uintptr_t start = keep(std::malloc(24));
    std::printf("block at page+%u\n", static_cast<unsigned>(start % 4096));
    std::fflush(stdout);
    if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
        gDropped = std::malloc(40);
        gDropped = nullptr;
    }
    return 0;
}
