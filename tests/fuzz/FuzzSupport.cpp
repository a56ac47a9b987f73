#include "FuzzSupport.h"

#include <boost/filesystem/operations.hpp>
#include <boost/log/core/core.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace fs = boost::filesystem;

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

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
std::string MakeFolder()
{
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = base + "/ardo-fuzz-XXXXXX";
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
        // A finding ends the process without running atexit handlers.
        if (__sanitizer_set_death_callback != nullptr)
            __sanitizer_set_death_callback(RemoveFolder);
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

}  // namespace ardofuzz
