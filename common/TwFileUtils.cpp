#include "TwFileUtils.h"

#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdint>

namespace fs = boost::filesystem;

// File names are bytes. A byte that is not part of valid UTF-8 is carried
// in the wide text as U+DC80..U+DCFF (a code point no valid text holds) and
// written back as the same byte, so a folder whose name is not UTF-8 (a
// Latin-1 home folder) is found again.
namespace {

constexpr wchar_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t min = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::wstring TwBytesToWidePath(const std::string& bytes)
{
    std::wstring wide;
    size_t start = 0;  // of the current run of valid text
    const auto flush = [&](size_t end) {
        if (end > start)
            wide += TwUTF8Conv::Wide(bytes.substr(start, end - start));
    };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        flush(i);
        wide += static_cast<wchar_t>(kEscapedByte + lead);
        start = ++i;
    }
    flush(bytes.size());
    return wide;
}

std::string TwWidePathToBytes(const std::wstring& wide)
{
    std::string bytes;
    size_t start = 0;
    const auto flush = [&](size_t end) {
        if (end > start)
            bytes += TwUTF8Conv::Narrow(wide.substr(start, end - start));
    };
    for (size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
            flush(i);
            bytes += static_cast<char>(c - kEscapedByte);
            start = i + 1;
        }
    }
    flush(wide.size());
    return bytes;
}

fs::path TwWidePath(const std::wstring& path)
{
    return fs::path(TwWidePathToBytes(path));
}

std::wstring TwPathWide(const fs::path& path)
{
    return TwBytesToWidePath(path.string());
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
    // A file takes the place of an existing file in one step (the rename
    // replaces it), so a move that fails leaves the file already at `to`
    // as it was. Anything else in the way goes first.
    const bool fileOverFile = fs::is_regular_file(source) && fs::is_regular_file(target);
    if (replace && !fileOverFile)
        TwRemoveFileIfExists(to);

    boost::system::error_code error;
    fs::rename(source, target, error);
    if (!error)
        return true;
    if (error.value() != EXDEV)
        throw fs::filesystem_error("TwRenameFile", source, target, error);

    // Another volume: copy, then remove the original. A file is copied
    // beside the target first and renamed over it once complete.
    if (fs::is_directory(source)) {
        if (EntryExists(target))
            fs::remove_all(target);
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::remove_all(source);
    } else {
        fs::path partial = target;
        partial += ".partial";
        try {
            fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
            fs::rename(partial, target);
        } catch (...) {
            boost::system::error_code ignored;
            fs::remove(partial, ignored);
            throw;
        }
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
