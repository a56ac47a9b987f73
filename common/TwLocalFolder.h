#pragma once

// The local working folder: the client configuration's "DOWNLOAD.localpath"
// when it is set, else "Ardo-LOCAL" in the profile folder. The repository of
// the session's user is its sub-folder named after the user's login name
// (DLRepositorioLocal).

#include <memory>
#include <string>

class TwFile;

// The working folder joined with `subPath`, created with every missing folder
// above it. The sub-path comes from outside (a login name) and is reduced to
// a plain name (TwPlainFileName), so the result stays inside the working
// folder; an empty one gives the working folder itself. Something that is
// not a folder at that place is left alone and its path returned. A folder
// that cannot be created raises boost::filesystem::filesystem_error.
std::wstring TwGetLocalFolder(const std::wstring& subPath);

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
