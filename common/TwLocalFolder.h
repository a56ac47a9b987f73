#pragma once

// The local working folder: the client configuration's "DOWNLOAD.localpath"
// when it is set, else "Ardo-LOCAL" in the profile folder. The repository of
// the session's user is its sub-folder named after the user's login name
// (DLRepositorioLocal).

#include <memory>
#include <string>

class TwFile;

// The repository folder of a user: the working folder joined with the
// user's login name, created with every missing folder above it. The name
// comes from outside and must name one folder inside the working folder
// (TwIsRepositoryName); any other name is refused with
// boost::filesystem::filesystem_error (invalid argument) and nothing is
// created. Something that is not a folder at that place is left alone and
// its path returned. A folder that cannot be created raises
// boost::filesystem::filesystem_error.
std::wstring TwGetLocalFolder(const std::wstring& subPath);

// True for a login name that can name a repository folder: not empty, not
// "." or "..", and without a path separator ("/", "\\"), a NUL or another
// control character.
bool TwIsRepositoryName(const std::wstring& name);

// The same for a given "DOWNLOAD.localpath" value.
std::wstring TwGetLocalFolderIn(const std::wstring& localPath, const std::wstring& subPath);

// Joins two path texts with one "/" between them (none is added when the left
// one ends with a separator); an empty right part leaves the left one as it
// is.
std::wstring TwJoinPath(const std::wstring& left, const std::wstring& right);

// Creates the folder with every missing folder above it when nothing exists
// at the path, and returns the path. filesystem_error when it cannot.
std::wstring TwMakeFolder(const std::wstring& path);

// A file to upload, not yet opened, when something exists at the path;
// otherwise null.
std::unique_ptr<TwFile> TwOpenUploadFile(const std::wstring& path);
