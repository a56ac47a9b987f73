#include "TwLocalFolder.h"

#include "ArdoClientConfig.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

std::wstring TwJoinPath(const std::wstring& left, const std::wstring& right)
{
    if (right.empty())
        return left;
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

std::wstring TwGetLocalFolderIn(const std::wstring& localPath, const std::wstring& subPath)
{
    std::wstring working = localPath;
    if (working.empty())
        working = TwJoinPath(TwBytesToWidePath(TwGetUserProfileFolder()), L"Ardo-LOCAL");
    return TwMakeFolder(TwJoinPath(working, TwPlainFileName(subPath)));
}

std::wstring TwGetLocalFolder(const std::wstring& subPath)
{
    return TwGetLocalFolderIn(ArdoClientConfig::GetInstance().GetLocalPath(), subPath);
}

std::unique_ptr<TwFile> TwOpenUploadFile(const std::wstring& path)
{
    if (!fs::exists(fs::symlink_status(TwWidePath(path))))
        return nullptr;
    return std::make_unique<TwFile>(path, TwFile::kReadMode, false);
}
