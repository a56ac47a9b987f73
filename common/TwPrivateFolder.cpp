/*
 * Ties a uniquely named directory to an object's lifetime.
 */
#include "TwPrivateFolder.h"

#include <boost/filesystem/operations.hpp>

#include <stdlib.h>

namespace fs = boost::filesystem;

TwPrivateFolder::TwPrivateFolder(const fs::path& folder, const std::string& purpose)
{
    std::string pattern = (folder / (".ardo-" + purpose + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so the pattern holds the real name only on success.
    if (mkdtemp(pattern.data()) != nullptr)
        fPath = pattern;
}

TwPrivateFolder::~TwPrivateFolder()
{
    boost::system::error_code ignored;
    if (!fPath.empty())
        fs::remove_all(fPath, ignored);
}
