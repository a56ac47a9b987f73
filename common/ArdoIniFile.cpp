/*
 * Loads and saves INI text as a property tree and converts single values between the tree's text
 * and C++ types. Reading widens each byte to one character before Boost parses the text; writing
 * narrows the characters again and swaps the finished file in with a rename. Callers build a path
 * with ArdoIniKey and pass it to the get and put functions, which touch just the tree, so a change
 * reaches the disk when ArdoWriteIniFile is called.
 */
#include "ArdoIniFile.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ini_parser.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>

namespace fs = boost::filesystem;
using boost::property_tree::ini_parser_error;

namespace {

// A key's path uses "." unless a name holds one; a line break is never
// part of a name.
constexpr wchar_t kKeySeparator = L'.';
constexpr wchar_t kSafeSeparator = L'\n';

bool WriteAll(int fd, const std::string& bytes)
{
    // write may take fewer bytes than offered: of 100 it may take 60, and the next call then
    // offers the remaining 40. An interrupted call is repeated, while a result of zero counts as
    // failure so the loop cannot spin.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void ArdoReadIniFile(const fs::path& file, ArdoIniTree& tree)
{
    std::ifstream in(file.string(), std::ios_base::in | std::ios_base::binary);
    if (!in)
        throw ini_parser_error("cannot open file", file.string(), 0);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw ini_parser_error("read error", file.string(), 0);

    // The cast through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes U+00E9, not a
    // negative wchar_t.
    std::wstring text(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    try {
        boost::property_tree::read_ini(stream, tree);
    } catch (const ini_parser_error& e) {
        // The parser saw a bare stream, so the file name is added to its message here.
        throw ini_parser_error(e.message(), file.string(), e.line());
    }
}

void ArdoWriteIniFile(const fs::path& file, const ArdoIniTree& tree)
{
    std::wostringstream text;
    try {
        boost::property_tree::write_ini(text, tree);
    } catch (const ini_parser_error& e) {
        throw ini_parser_error(e.message(), file.string(), e.line());
    }
    std::string bytes;
    // A character above 0xFF has no byte in this encoding and is stored as a question mark;
    // ArdoIniCanHoldValue tells a caller beforehand.
    for (wchar_t c : text.str()) {
        if (c == L'\n')
            bytes += "\r\n";
        else
            bytes += static_cast<char>(static_cast<unsigned int>(c) <= 0xFF ? c : L'?');
    }

    // A link keeps pointing at the file it names.
    fs::path target = file;
    if (fs::is_symlink(target))
        target = fs::canonical(target);
    // The rename below needs write permission on the folder, not on the file, so without this test
    // a read-only file would be replaced.
    if (fs::exists(target) && ::access(target.c_str(), W_OK) != 0)
        throw ini_parser_error("cannot open file", file.string(), 0);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    std::string temporary = (folder / (target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());  // owner-only, 0600
    if (fd < 0)
        throw ini_parser_error("cannot open file", file.string(), 0);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when writing
    // failed.
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        throw ini_parser_error("write error", file.string(), 0);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw ini_parser_error("cannot open file", file.string(), 0);
    }
}

ArdoIniTree::path_type ArdoIniKey(const std::wstring& section, const std::wstring& key)
{
    // For section "a.b" and key "c" a dot separator would give three steps; the line break gives
    // the intended two, "a.b" and "c".
    const bool dotted = section.find(kKeySeparator) != std::wstring::npos || key.find(kKeySeparator) != std::wstring::npos;
    const wchar_t separator = dotted ? kSafeSeparator : kKeySeparator;
    return ArdoIniTree::path_type(section + separator + key, separator);
}

std::wstring ArdoIniGetText(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, const std::wstring& fallback)
{
    // A key that exists with an empty value gives the empty text, not the fallback.
    if (auto node = tree.get_child_optional(key))
        return node->data();
    return fallback;
}

int ArdoIniGetInt(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, int fallback)
{
    auto node = tree.get_child_optional(key);
    if (!node)
        return fallback;
    std::wistringstream in(node->data());
    in.imbue(std::locale::classic());
    int value = 0;
    // "12 " gives 12; "12abc" and a number too large for int give the fallback.
    if (!(in >> value) || !(in >> std::ws).eof())
        return fallback;
    return value;
}

bool ArdoIniGetBool(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, bool fallback)
{
    auto node = tree.get_child_optional(key);
    if (!node)
        return fallback;
    std::wistringstream number(node->data());
    number.imbue(std::locale::classic());
    long value = 0;
    // A number other than 0 or 1 ends here with the fallback; text that is not a number goes on to
    // the word test.
    if (number >> value && (number >> std::ws).eof())
        return value == 0 || value == 1 ? value == 1 : fallback;

    std::wistringstream word(node->data());
    word.imbue(std::locale::classic());
    bool flag = false;
    if (word >> std::boolalpha >> flag && (word >> std::ws).eof())
        return flag;
    return fallback;
}

void ArdoIniPutText(ArdoIniTree& tree, const ArdoIniTree::path_type& key, const std::wstring& value)
{
    tree.put(key, value);
}

void ArdoIniPutInt(ArdoIniTree& tree, const ArdoIniTree::path_type& key, int value)
{
    // to_wstring adds no digit grouping, so 12345 stays readable for ArdoIniGetInt whatever the
    // global locale is.
    tree.put(key, std::to_wstring(value));
}

void ArdoIniPutBool(ArdoIniTree& tree, const ArdoIniTree::path_type& key, bool value)
{
    tree.put(key, std::wstring(value ? L"true" : L"false"));
}

bool ArdoIniCanHoldValue(const std::wstring& value)
{
    for (wchar_t c : value) {
        if (static_cast<unsigned int>(c) > 0xFF || c == L'\r' || c == L'\n')
            return false;
    }
    return true;
}

bool ArdoIniCanHoldName(const std::wstring& name)
{
    // The test for an empty name must come first, because front and back below need at least one
    // character.
    if (name.empty() || !ArdoIniCanHoldValue(name) || name.find_first_of(L"]=") != std::wstring::npos)
        return false;
    if (name.front() == L'[' || name.front() == L';' || name.front() == L'#')
        return false;
    return !std::iswspace(name.front()) && !std::iswspace(name.back());
}
