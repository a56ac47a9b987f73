/*
 * Gives the process a private folder and the file helpers that work in it. The first Init does the
 * set-up once: it picks a base folder, sweeps out what dead processes left there, makes the new
 * folder and registers its removal at exit. ProcessFolder and FreshFolder go through Init, so the
 * shared path is set before they use it.
 */
#include "FuzzSupport.h"

#include <boost/filesystem/operations.hpp>
#include <boost/log/core/core.hpp>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = boost::filesystem;

namespace ardofuzz {

namespace {

std::string gFolder;
std::once_flag gOnce;

void RemoveFolder()
{
    if (gFolder.empty())
        return;
    boost::system::error_code ignored;
    fs::remove_all(gFolder, ignored);
}

// Memory-backed when the system has such a folder: targets write and sync
// files at every input.
std::string BaseFolder()
{
    // The order of choice is /dev/shm if writable, then a non-empty TMPDIR, then /tmp.
    if (::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A finding ends a process without its exit handlers (the fuzzer writes the
// input that failed then): folders of processes that are gone are removed
// by the next one.
void RemoveAbandoned(const std::string& base)
{
    boost::system::error_code ignored;
    for (fs::directory_iterator it(base, ignored), end; !ignored && it != end; it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        unsigned long pid = 0;
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of permission means it still runs, and its folder stays. Zero is ruled out
        // because kill would take it as the caller's own process group. For
        // "ardo-fuzz-4711-ab12cd" the process asked about is 4711.
        if (std::sscanf(name.c_str(), "ardo-fuzz-%lu-", &pid) == 1 && pid > 0
            && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(it->path(), ignored);
    }
}

std::string MakeFolder()
{
    const std::string base = BaseFolder();
    RemoveAbandoned(base);
    std::string pattern = base + "/ardo-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp writes the chosen letters over the six X in place, so `pattern` then holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("ardo fuzz: cannot make the process's folder");
        std::abort();
    }
    return pattern;
}

}  // namespace

void Init()
{
    std::call_once(gOnce, [] {
        gFolder = MakeFolder();
        ::setenv("HOME", gFolder.c_str(), 1);
        boost::log::core::get()->set_logging_enabled(false);
        std::atexit(RemoveFolder);
    });
}

const std::string& ProcessFolder()
{
    Init();
    return gFolder;
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = ProcessFolder() + "/" + name;
    fs::create_directories(folder);
    ClearFolder(folder);
    return folder;
}

void ClearFolder(const std::string& folder)
{
    boost::system::error_code ignored;
    for (fs::directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored))
        fs::remove_all(it->path(), ignored);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "ardo fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

size_t OpenDescriptors()
{
    std::error_code error;
    size_t count = 0;
    // The walk holds a descriptor itself and counts it too, so compare two results rather than
    // rely on one. If the folder cannot be opened, the result is 0.
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace ardofuzz
