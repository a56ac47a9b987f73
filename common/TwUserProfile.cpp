#include "TwUserProfile.h"

#include <pwd.h>
#include <cstdlib>
#include <unistd.h>

#include <vector>

std::string TwGetUserProfileFolder()
{
    // Paths are bytes on this platform and the system's locale is UTF-8, so
    // the folder's name is handed over as it is.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr)
        return result->pw_dir;
    return {};
}

std::string TwGetConfigFolder() { return TwGetUserProfileFolder(); }
