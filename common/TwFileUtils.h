#pragma once

// Helpers for the program's local files, on top of Boost.Filesystem. Paths
// are wide texts; they reach the file system as UTF-8 bytes. "Exists" means
// the file system reports any entry at the path (a file, a folder, a link).
//
// A missing source is answered with false as described per function; every
// other failure of the file system (access denied, a folder that cannot be
// read or removed, a copy onto an existing file without overwrite) raises
// boost::filesystem::filesystem_error with the operation and the paths.

#include <boost/filesystem/path.hpp>

#include <locale>
#include <string>

// The file-system path of a wide text (UTF-8 bytes), and back. Bytes of a
// name that are not valid UTF-8 travel through the wide text unchanged.
boost::filesystem::path TwWidePath(const std::wstring& path);
std::wstring TwPathWide(const boost::filesystem::path& path);
std::wstring TwBytesToWidePath(const std::string& bytes);
std::string TwWidePathToBytes(const std::wstring& wide);

// A name that came from outside (a server, a peer, an archive) reduced to a
// plain file name that stays inside the folder it is joined to: the last
// element after any "/" or "\\", without NUL characters; "." and ".." give
// the empty name.
std::wstring TwPlainFileName(const std::wstring& name);

// Removes every entry inside an existing folder, files and sub-folders with
// their contents; the folder itself stays. Does nothing when the path does
// not exist or is not a folder.
void TwRemoveFolderContents(const std::wstring& folder);

// Copies a regular file. False when `from` does not exist or is not a regular
// file. Without overwrite an existing target raises filesystem_error; with it
// the target is replaced.
bool TwCopyFile(const std::wstring& from, const std::wstring& to, bool overwrite);

// Removes the entry at the path (a file, a link or an empty folder). False
// when nothing exists there.
bool TwRemoveFileIfExists(const std::wstring& path);

// Moves `from` to `to`; an existing target is replaced (across volumes the
// entry is copied, then removed). False when `from` does not exist, and then
// the target is left alone whatever `replace` says. A file replaces an
// existing file in one step, so a move that fails (it throws the file
// system's error) leaves that file as it was; with `replace` any other
// existing target is removed first. Renaming an entry onto itself changes
// nothing and answers true.
bool TwRenameFile(const std::wstring& from, const std::wstring& to, bool replace);

// True when both texts have the same length and each pair of characters is
// equal after the upper-case mapping of the locale's ctype facet.
bool TwEqualsNoCase(const std::wstring& a, const std::wstring& b, const std::locale& locale = std::locale());
