/*
 * Runs the image library's PostScript commands in a Ghostscript library loaded at run time.
 * TwRedirectPostscriptDelegate overwrites the pointer through which the image library calls its
 * own delegate, so those calls arrive at TwInvokePostscriptDelegate; its one shared loader finds
 * Ghostscript on first use and gives each command an interpreter of its own.
 * TwRestorePostscriptDelegate puts the pointer back, and must run before this module is unloaded,
 * or the image library would call into code that is gone.
 */
#include "TwGhostscriptLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

using namespace MagickLib;

namespace {

const char kFunction[] = "TwInvokePostscriptDelegate";
const char kLibraryName[] = "libgs.so";
// Debian's interpreter library, found by the system's search when the
// plug-in folder holds none.
const char kSystemLibrary[] = "libgs.so.10";
const size_t kPathBound = 2053;  // bytes, terminator included
const char kStartString[] = "systemdict /start get exec\n";

// Cuts the text at 2052 bytes, which leaves room for the terminator within kPathBound.
void AppendBounded(std::string& path, const char* text)
{
    path += text;
    if (path.size() > kPathBound - 1)
        path.resize(kPathBound - 1);
}

std::vector<std::string> ProductLibraryPaths()
{
    std::vector<std::string> paths;
    const char* clientPath = GetClientPath();
    // With an empty folder the path would become "/libgs.so", in the root folder, so only the
    // system's library is offered then.
    if (clientPath != nullptr && clientPath[0] != '\0') {
        std::string path;
        AppendBounded(path, clientPath);
        AppendBounded(path, "/");
        AppendBounded(path, kLibraryName);
        paths.push_back(path);
    }
    paths.emplace_back(kSystemLibrary);
    return paths;
}

void RecordError(ExceptionInfo* exception, const char* reason, const char* command)
{
    ThrowLoggedException(exception, DelegateError, reason, command, __FILE__, kFunction, __LINE__);
}

void Log(const char* text)
{
    (void)LogMagickEvent(CoderEvent, __FILE__, kFunction, __LINE__, "%s", text);
}

// The argument vector of the image library's splitter, freed as it allocates.
class ArgumentVector {
public:
    explicit ArgumentVector(const char* command)
        : fArgv(command != nullptr ? StringToArgv(command, &fArgc) : nullptr)
    {
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;
    ~ArgumentVector()
    {
        if (fArgv == nullptr)
            return;
        // The strings go first, because the array that holds their addresses is freed last.
        for (int i = 0; i < fArgc; ++i)
            MagickFree(fArgv[i]);
        MagickFree(fArgv);
    }

    char** Get() const { return fArgv; }
    int Count() const { return fArgc; }

private:
    // Must stay declared before fArgv: members are initialised in this order, and the other way
    // round this 0 would overwrite the count that StringToArgv stored.
    int fArgc = 0;
    char** fArgv;
};

}  // namespace

TwGhostscriptLoader::TwGhostscriptLoader(std::function<std::vector<std::string>()> paths)
    : fPaths(std::move(paths))
{
}

bool TwGhostscriptLoader::Load()
{
    // Images may be read on more than one thread: one loads at a time.
    const std::lock_guard<std::mutex> lock(fLoading);
    // fModule is set only once all five functions are found, so a non-null value means the loader
    // is complete. A failure is not remembered, and the next call searches again.
    if (fModule != nullptr)
        return true;
    for (const std::string& path : fPaths()) {
        // RTLD_NOW makes a library with unresolvable functions fail here and not in the middle of
        // a command; RTLD_LOCAL keeps its symbols from being used to resolve those of libraries
        // loaded later.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            continue;
        fExit = reinterpret_cast<Exit>(dlsym(module, "gsapi_exit"));
        fInitWithArgs = reinterpret_cast<InitWithArgs>(dlsym(module, "gsapi_init_with_args"));
        fNewInstance = reinterpret_cast<NewInstance>(dlsym(module, "gsapi_new_instance"));
        fRunString = reinterpret_cast<RunString>(dlsym(module, "gsapi_run_string"));
        fDeleteInstance = reinterpret_cast<DeleteInstance>(dlsym(module, "gsapi_delete_instance"));
        if (fExit != nullptr && fInitWithArgs != nullptr && fNewInstance != nullptr && fRunString != nullptr &&
            fDeleteInstance != nullptr) {
            fModule = module;
            return true;
        }
        // The addresses just looked up are invalid once the module is closed, so they are cleared
        // before the next path is tried.
        dlclose(module);
        fExit = nullptr;
        fInitWithArgs = nullptr;
        fNewInstance = nullptr;
        fRunString = nullptr;
        fDeleteInstance = nullptr;
    }
    return false;
}

// Answers 1 for success and 0 for failure, unlike Ghostscript's own status codes.
int TwGhostscriptLoader::Invoke(unsigned int verbose, const char* command, ExceptionInfo* exception)
{
    if (!Load())
        return 0;

    void* interpreter = nullptr;
    if (fNewInstance(&interpreter, nullptr) < 0) {
        RecordError(exception, "Failed to allocate Ghostscript interpreter.", command);
        return 0;
    }

    const ArgumentVector arguments(command);
    if (arguments.Get() == nullptr) {
        RecordError(exception, "Failed to allocate argument list.", command);
        // The interpreter has not been initialised yet, so it is deleted without the fExit call
        // made further down.
        fDeleteInstance(interpreter);
        return 0;
    }

    if (verbose != 0) {
        std::fputs("[ghostscript library]", stderr);
        for (int i = 2; i < arguments.Count(); ++i)
            std::fprintf(stderr, " \"%s\"", arguments.Get()[i]);
        std::fflush(stderr);
    }

    int exitCode = 0;
    // Entry 0 of the vector is left out: of 5 entries the interpreter gets 4, and entry 1 takes
    // the program name's position. The verbose output above therefore starts at entry 2.
    int status = fInitWithArgs(interpreter, arguments.Count() - 1, arguments.Get() + 1);
    if (status == 0) {
        status = fRunString(interpreter, kStartString, 0, &exitCode);
        if (status == 0 || status <= -100) {
            char message[MaxTextExtent];
            FormatString(message, "Ghostscript returns status %d, exit code %d", status, exitCode);
            Log(message);
            RecordError(exception, "Postscript delegate failed", command);
        }
    }
    // Ghostscript requires the exit call before the instance is deleted.
    fExit(interpreter);
    fDeleteInstance(interpreter);

    // The same limits as for the recorded error: 0 and -101 give failure, -99 gives success.
    if (status != 0 && status > -100) {
        Log("Returning with success");
        return 1;
    }
    Log("Returning with failure");
    return 0;
}

// The image library calls this through a pointer meant for its own function, so the signature must
// stay the same as that of InvokePostscriptDelegate.
int TwInvokePostscriptDelegate(unsigned int verbose, const char* command, ExceptionInfo* exception)
{
    static TwGhostscriptLoader loader(ProductLibraryPaths);
    return loader.Invoke(verbose, command, exception);
}

namespace {

// The image library's calls of its own PostScript-delegate entry point go
// through its table of resolved symbols; the redirection rewrites the one
// slot of that table.
void** gSlot = nullptr;
// Set together with gSlot after a successful write and cleared with it; a non-null gSlot marks the
// redirection as made.
void* gOriginal = nullptr;

const char kEntryPoint[] = "InvokePostscriptDelegate";

// Walks the library's dynamic section for its symbols, names and two relocation tables, then looks
// for the relocation that names the entry point. Null when there is none.
void** FindSlot(const link_map* library)
{
    // An entry may hold an absolute address or an offset from the load address. With the library
    // at 0x7f0000000000, the value 0x1200 becomes 0x7f0000001200, while 0x7f0000001200 stays as it
    // is.
    const auto address = [library](ElfW(Addr) value) {
        return value < library->l_addr ? value + library->l_addr : value;
    };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* tables[2] = {nullptr, nullptr};
    size_t sizes[2] = {0, 0};
    for (const ElfW(Dyn)* entry = library->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(address(entry->d_un.d_ptr)); break;
        case DT_STRTAB: names = reinterpret_cast<const char*>(address(entry->d_un.d_ptr)); break;
        case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela)*>(address(entry->d_un.d_ptr)); break;
        case DT_PLTRELSZ: sizes[0] = entry->d_un.d_val; break;
        case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela)*>(address(entry->d_un.d_ptr)); break;
        case DT_RELASZ: sizes[1] = entry->d_un.d_val; break;
        default: break;
        }
    }
    if (symbols == nullptr || names == nullptr)
        return nullptr;
    for (int t = 0; t < 2; ++t) {
        if (tables[t] == nullptr)
            continue;
        // The sizes are in bytes: 240 bytes of 24-byte entries make 10 relocations. A size that
        // was not listed stays 0 and skips the table.
        for (size_t i = 0; i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& relocation = tables[t][i];
            const auto type = ELF64_R_TYPE(relocation.r_info);
            // These two types fill pointer slots with a function's address, for calls through the
            // linkage table and for direct uses of the address table.
            if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT)
                continue;
            if (std::strcmp(names + symbols[ELF64_R_SYM(relocation.r_info)].st_name, kEntryPoint) == 0)
                return reinterpret_cast<void**>(library->l_addr + relocation.r_offset);
        }
    }
    return nullptr;
}

// Whether the slot lies in the part of the library made read-only once its
// symbols were resolved.
bool InReadOnlyAfterRelocation(const link_map* library, const void* slot)
{
    struct Query {
        ElfW(Addr) base;
        ElfW(Addr) slot;
        bool inside;
    } query{library->l_addr, reinterpret_cast<ElfW(Addr)>(slot), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* q = static_cast<Query*>(data);
            // Libraries are told apart by load address; returning 0 goes on to the next one, 1
            // ends the search.
            if (info->dlpi_addr != q->base)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                const ElfW(Addr) start = info->dlpi_addr + header.p_vaddr;
                if (header.p_type == PT_GNU_RELRO && q->slot >= start && q->slot < start + header.p_memsz)
                    q->inside = true;
            }
            return 1;
        },
        &query);
    return query.inside;
}

bool WriteSlot(const link_map* library, void** slot, void* value)
{
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds down to the page start: with 4096-byte pages, a slot at 0x5038 gives 0x5000. An
    // aligned pointer never crosses a page, so one page is enough.
    auto* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(slot) & ~(pageSize - 1));
    const bool readOnly = InReadOnlyAfterRelocation(library, slot);
    if (readOnly && mprotect(page, pageSize, PROT_READ | PROT_WRITE) != 0)
        return false;
    // Stored atomically, so a thread calling through the slot meanwhile sees the old address or
    // the new one, never a mixture.
    __atomic_store_n(slot, value, __ATOMIC_SEQ_CST);
    if (readOnly)
        mprotect(page, pageSize, PROT_READ);
    return true;
}

}  // namespace

bool TwRedirectPostscriptDelegate()
{
    void* ours = reinterpret_cast<void*>(&TwInvokePostscriptDelegate);
    // A repeated call writes nothing and reports whether the slot still leads here.
    if (gSlot != nullptr)
        return *gSlot == ours;
    void* original = reinterpret_cast<void*>(&InvokePostscriptDelegate);
    Dl_info info{};
    link_map* library = nullptr;
    if (dladdr1(original, &info, reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) == 0 || library == nullptr)
        return false;
    void** slot = FindSlot(library);
    // A slot that lazy binding has not resolved yet holds a stub's address and is refused here
    // too.
    if (slot == nullptr || *slot != original)
        return false;  // not called through the table, or another module owns it
    if (!WriteSlot(library, slot, ours))
        return false;
    gSlot = slot;
    gOriginal = original;
    return true;
}

void TwRestorePostscriptDelegate()
{
    if (gSlot == nullptr)
        return;
    // If the slot has been changed by someone else since, it is left alone, so that their
    // redirection is not undone. The image library must still be loaded, because the slot lies in
    // its memory.
    if (*gSlot == reinterpret_cast<void*>(&TwInvokePostscriptDelegate)) {
        Dl_info info{};
        link_map* library = nullptr;
        if (dladdr1(gOriginal, &info, reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) != 0 && library != nullptr)
            WriteSlot(library, gSlot, gOriginal);
    }
    // Forgotten in either case, so a later redirection searches for the slot afresh.
    gSlot = nullptr;
    gOriginal = nullptr;
}
