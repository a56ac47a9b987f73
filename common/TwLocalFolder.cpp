/*
 * Builds the path of a user's local folder and opens files for upload. The login name is checked
 * before anything is joined or created, so a refused name leaves the disk untouched. Existence
 * checks and folder creation go through Boost.Filesystem, whose errors reach the caller.
 */
#include "TwLocalFolder.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoLogText.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>

namespace fs = boost::filesystem;

std::wstring TwJoinPath(const std::wstring& left, const std::wstring& right)
{
    if (right.empty())
        return left;
    // An empty left part adds no "/", which would turn a relative path into an absolute one.
    if (left.empty() || left.back() == L'/')
        return left + right;
    return left + L'/' + right;
}

std::wstring TwMakeFolder(const std::wstring& path)
{
    const fs::path folder = TwWidePath(path);
    if (!fs::exists(folder))
        fs::create_directories(folder);
    return path;
}

bool TwIsRepositoryName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // Refuses both separators, the control codes below 0x20, 0x7F, and 0x80 to 0x9F; 0xA0 and
    // above pass.
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        const auto code = static_cast<uint32_t>(c);
        return c == L'/' || c == L'\\' || code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
    });
}

std::wstring TwGetLocalFolderIn(const std::wstring& localPath, const std::wstring& subPath)
{
    if (!TwIsRepositoryName(subPath)) {
        throw fs::filesystem_error("Not a valid user name for the local repository: \"" +
                                       TwUTF8Conv::Narrow(ArdoLogText(subPath, 64)) + "\"",
                                   boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
    }
    std::wstring working = localPath;
    // With no configured path, the name "ana" gives "Ardo-LOCAL/ana" under the profile folder.
    if (working.empty())
        working = TwJoinPath(TwBytesToWidePath(TwGetUserProfileFolder()), L"Ardo-LOCAL");
    return TwMakeFolder(TwJoinPath(working, subPath));
}

std::wstring TwGetLocalFolder(const std::wstring& subPath)
{
    return TwGetLocalFolderIn(ArdoClientConfig::GetInstance().GetLocalPath(), subPath);
}

std::unique_ptr<TwFile> TwOpenUploadFile(const std::wstring& path)
{
    // symlink_status does not follow links, so a dangling link counts as existing and still yields
    // a TwFile.
    if (!fs::exists(fs::symlink_status(TwWidePath(path))))
        return nullptr;
    return std::make_unique<TwFile>(path, TwFile::kReadMode, false);
}
