#include "TwFileUtils.h"

#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>

namespace fs = boost::filesystem;

fs::path TwWidePath(const std::wstring& path)
{
    return fs::path(TwUTF8Conv::Narrow(path));
}

std::wstring TwPathWide(const fs::path& path)
{
    return TwUTF8Conv::Wide(path.string());
}

namespace {

// Whether anything, a dangling link included, exists at the path; any
// failure other than absence raises.
bool EntryExists(const fs::path& path)
{
    return fs::exists(fs::symlink_status(path));
}

}  // namespace

std::wstring TwPlainFileName(const std::wstring& name)
{
    const size_t slash = name.find_last_of(L"/\\");
    std::wstring plain = slash == std::wstring::npos ? name : name.substr(slash + 1);
    std::erase(plain, L'\0');
    if (plain == L"." || plain == L"..")
        plain.clear();
    return plain;
}

void TwRemoveFolderContents(const std::wstring& folder)
{
    const fs::path path = TwWidePath(folder);
    if (!fs::is_directory(path))
        return;
    for (fs::directory_iterator it(path), end; it != end; ++it)
        fs::remove_all(it->path());
}

bool TwCopyFile(const std::wstring& from, const std::wstring& to, bool overwrite)
{
    const fs::path source = TwWidePath(from);
    if (!fs::is_regular_file(source))
        return false;
    fs::copy_file(source, TwWidePath(to), overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
    return true;
}

bool TwRemoveFileIfExists(const std::wstring& path)
{
    const fs::path target = TwWidePath(path);
    if (!EntryExists(target))
        return false;
    fs::remove(target);
    return true;
}

bool TwRenameFile(const std::wstring& from, const std::wstring& to, bool replace)
{
    const fs::path source = TwWidePath(from);
    const fs::path target = TwWidePath(to);
    // The source is checked before anything happens to the target, so a
    // missing source never costs the caller the file already at `to`.
    if (!EntryExists(source))
        return false;
    if (EntryExists(target) && fs::equivalent(source, target))
        return true;
    if (replace)
        TwRemoveFileIfExists(to);

    boost::system::error_code error;
    fs::rename(source, target, error);
    if (!error)
        return true;
    if (error.value() != EXDEV)
        throw fs::filesystem_error("TwRenameFile", source, target, error);

    // Another volume: copy, then remove the original.
    if (fs::is_directory(source)) {
        if (EntryExists(target))
            fs::remove_all(target);
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::remove_all(source);
    } else {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        fs::remove(source);
    }
    return true;
}

bool TwEqualsNoCase(const std::wstring& a, const std::wstring& b, const std::locale& locale)
{
    if (a.size() != b.size())
        return false;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    for (size_t i = 0; i < a.size(); ++i) {
        if (ctype.toupper(a[i]) != ctype.toupper(b[i]))
            return false;
    }
    return true;
}
