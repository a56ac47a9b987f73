/*
 * Wraps one libarchive handle that serves either a writing or a reading at a time: fWriting tells
 * which, fOpen whether the opening succeeded, and the entry calls answer false when the two do not
 * fit. Opening again first closes what is there, so one object can write an archive and then read
 * it back. A failed open can leave its handle in place, since the error message lives in it; the
 * next open, Close or the destructor frees it.
 */
#include "ArdoCompression.h"

#include "ArdoLog.h"
#include "TwFileUtils.h"
#include "TwThreadLocale.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <archive.h>
#include <archive_entry.h>

namespace {

// libarchive converts names through the thread's locale, and a non-ASCII
// name in the "C" locale makes it fail (or crash, when writing a header):
// every call runs with a UTF-8 character type on its thread.
class ScopedUtf8Ctype : public TwScopedThreadLocale {
public:
    ScopedUtf8Ctype() : TwScopedThreadLocale(kUtf8Ctype) {}
};

// A name libarchive cannot give as wide characters is taken from its raw bytes instead; an entry
// without a name gives an empty string.
std::wstring EntryPath(archive_entry* entry)
{
    if (const wchar_t* wide = archive_entry_pathname_w(entry))
        return wide;
    if (const char* bytes = archive_entry_pathname(entry))
        return TwUTF8Conv::Wide(bytes);
    return {};
}

}  // namespace

ArdoCompression::ArdoCompression(const std::wstring& archivePath) : fPath(archivePath) {}

ArdoCompression::~ArdoCompression()
{
    // A writer dropped this way is closed too, but the result is lost; a caller that must know
    // whether the archive is whole calls Close itself.
    if (fArchive != nullptr)
        Close();
}

void ArdoCompression::LogError(const wchar_t* what)
{
    const char* message = fArchive != nullptr ? archive_error_string(fArchive) : nullptr;
    ARDO_LOG(error) << L"Archive " << fPath << L": " << what << L": "
                    << (message != nullptr ? TwUTF8Conv::Wide(message) : std::wstring(L"unknown error"));
}

bool ArdoCompression::OpenForWriting()
{
    ScopedUtf8Ctype utf8;
    if (fArchive != nullptr)
        Close();
    fWriting = true;
    fFailed = false;
    const boost::filesystem::path path = TwWidePath(fPath);
    try {
        if (path.has_parent_path() && !boost::filesystem::exists(path.parent_path()))
            boost::filesystem::create_directories(path.parent_path());
    } catch (const boost::filesystem::filesystem_error& e) {
        ARDO_LOG(error) << L"Archive " << fPath << L": " << TwUTF8Conv::Wide(e.what());
        return false;
    }
    fArchive = archive_write_new();
    if (fArchive == nullptr)
        return false;
    // Filter and format have to be set before the file is opened. The chain stops at the first
    // failure, so the message LogError reads belongs to that step.
    fOpen = archive_write_add_filter_gzip(fArchive) == ARCHIVE_OK
            && archive_write_set_format_pax_restricted(fArchive) == ARCHIVE_OK
            && archive_write_open_filename(fArchive, path.c_str()) == ARCHIVE_OK;
    if (!fOpen)
        LogError(L"cannot be created");
    return fOpen;
}

bool ArdoCompression::AddEntry(const std::wstring& name, const void* data, size_t size)
{
    if (fArchive == nullptr || !fWriting || !fOpen)
        return false;
    ScopedUtf8Ctype utf8;
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname_w(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    bool ok = archive_write_header(fArchive, entry) == ARCHIVE_OK;
    // An empty entry is its header alone, so data may be null when size is 0. A short count is a
    // failure, because the header already promised size bytes.
    if (ok && size > 0)
        ok = archive_write_data(fArchive, data, size) == static_cast<la_ssize_t>(size);
    if (ok)
        ok = archive_write_finish_entry(fArchive) == ARCHIVE_OK;
    archive_entry_free(entry);
    if (!ok) {
        fFailed = true;
        LogError(L"an entry cannot be written");
    }
    return ok;
}

bool ArdoCompression::OpenForReading(ReadFormats formats)
{
    ScopedUtf8Ctype utf8;
    if (fArchive != nullptr)
        Close();
    fWriting = false;
    fArchive = archive_read_new();
    if (fArchive == nullptr)
        return false;
    if (formats == kTarOnly) {
        archive_read_support_filter_gzip(fArchive);
        archive_read_support_format_tar(fArchive);
    } else {
        archive_read_support_filter_all(fArchive);
        archive_read_support_format_all(fArchive);
    }
    fOpen = archive_read_open_filename(fArchive, TwWidePathToBytes(fPath).c_str(), 10240) == ARCHIVE_OK;
    if (!fOpen)
        LogError(L"cannot be opened");
    return fOpen;
}

bool ArdoCompression::FindEntry(const std::wstring& name)
{
    if (!fOpen || fWriting)
        return false;
    ScopedUtf8Ctype utf8;
    fEntryTooLarge = false;
    archive_entry* entry = nullptr;
    // The retry count covers the whole search, not one header: 15 retries are allowed and the 16th
    // ARCHIVE_RETRY ends it as an error.
    for (int retries = 0;;) {
        const int result = archive_read_next_header(fArchive, &entry);
        if (result == ARCHIVE_EOF)
            return false;
        if (result == ARCHIVE_RETRY && ++retries < 16)
            continue;
        // libarchive's codes fall with severity: RETRY is -10, WARN -20, FAILED -25. The
        // comparison lets a warning through, as its header is still usable, but RETRY lies above
        // WARN and needs its own test.
        if (result < ARCHIVE_WARN || result == ARCHIVE_RETRY) {
            LogError(L"cannot be read");
            return false;
        }
        if (EntryPath(entry) == name) {
            fEntryTooLarge = archive_entry_size_is_set(entry) &&
                             static_cast<uint64_t>(archive_entry_size(entry)) > fMaxEntryBytes;
            if (fEntryTooLarge) {
                ARDO_LOG(error) << L"Archive " << fPath << L": the entry " << name << L" declares "
                                << archive_entry_size(entry) << L" bytes, more than the " << fMaxEntryBytes
                                << L" an entry may hold";
                return false;
            }
            return true;
        }
    }
}

bool ArdoCompression::ReadBlock(const void*& data, size_t& size, int64_t& offset)
{
    if (!fOpen || fWriting)
        return false;
    ScopedUtf8Ctype utf8;
    la_int64_t at = 0;
    // The block stays in libarchive's own buffer and holds only until the next call on the
    // archive, so it must be used or copied before reading on.
    const int result = archive_read_data_block(fArchive, &data, &size, &at);
    if (result == ARCHIVE_EOF)
        return false;
    if (result < ARCHIVE_WARN) {
        LogError(L"an entry cannot be read");
        return false;
    }
    // The offset is tested first so that the subtraction cannot wrap. With a bound of 100, a block
    // of 10 at offset 90 passes, while one of 20 is refused since only 10 remain.
    if (at < 0 || static_cast<uint64_t>(at) > fMaxEntryBytes || size > fMaxEntryBytes - static_cast<uint64_t>(at)) {
        fEntryTooLarge = true;
        ARDO_LOG(error) << L"Archive " << fPath << L": an entry holds more than the " << fMaxEntryBytes
                        << L" bytes an entry may hold";
        return false;
    }
    offset = at;
    return true;
}

bool ArdoCompression::Close()
{
    if (fArchive == nullptr)
        return false;
    ScopedUtf8Ctype utf8;
    bool ok = true;
    if (fWriting) {
        // Closing writes the end of the tar and flushes gzip, so a full disk may show only now.
        // The message has to be read before the free destroys it.
        const bool closed = archive_write_close(fArchive) == ARCHIVE_OK;
        if (!closed)
            LogError(L"cannot be completed");
        ok = closed && !fFailed;
        archive_write_free(fArchive);
    } else {
        archive_read_free(fArchive);
    }
    fArchive = nullptr;
    fOpen = false;
    return ok;
}
