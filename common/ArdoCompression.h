#pragma once

// Tar archives through libarchive. Writing makes a gzip-compressed
// restricted-pax tar (ustar headers, a pax header only where ustar cannot
// hold a value, such as a long or non-ASCII name); each entry is a regular
// file with permissions 0644, its size and its name, and no time, owner or
// group. Reading takes an archive of any format and compression and hands
// out one entry's data block by block; nothing is extracted to disk.
//
// Writing: OpenForWriting, AddEntry per entry, Close. Reading:
// OpenForReading, FindEntry, ReadBlock until it answers false. Failures are
// logged with libarchive's message.
//
// An entry is read up to a bound (SetMaxEntrySize, 256 MiB unless a caller
// says otherwise): FindEntry refuses an entry that declares more, and
// ReadBlock stops once its data would pass the bound, so a small archive
// whose entry inflates to gigabytes is never inflated whole.

#include <cstddef>
#include <cstdint>
#include <string>

struct archive;

class ArdoCompression {
public:
    explicit ArdoCompression(const std::wstring& archivePath);
    virtual ~ArdoCompression();

    ArdoCompression(const ArdoCompression&) = delete;
    ArdoCompression& operator=(const ArdoCompression&) = delete;

    // Creates the missing folders above the archive, then the archive.
    bool OpenForWriting();
    // Writes one entry. False when there is no archive being written or the
    // entry could not be written whole; the archive is then broken, and
    // Close answers false too.
    bool AddEntry(const std::wstring& name, const void* data, size_t size);

    // Which archives a reading accepts: any format and compression, or only
    // a tar archive, plain or gzip-compressed (for archives from outside
    // whose format is known).
    enum ReadFormats { kAnyFormat, kTarOnly };
    bool OpenForReading(ReadFormats formats = kAnyFormat);
    // Reads headers from the current position on until an entry's name
    // equals `name` exactly (case counts), and stops at its data. False at
    // the end of the archive, on a read error, or when not open.
    bool FindEntry(const std::wstring& name);
    // The next block of the current entry's data and its offset in the
    // entry. False at the end of the entry, on an error, when the data would
    // pass the entry bound, or when not open.
    bool ReadBlock(const void*& data, size_t& size, int64_t& offset);

    static constexpr uint64_t kDefaultMaxEntryBytes = uint64_t(256) << 20;
    // The most bytes an entry may hold when read.
    void SetMaxEntrySize(uint64_t bytes) { fMaxEntryBytes = bytes; }
    // True when the last FindEntry or ReadBlock stopped at the entry bound.
    bool EntryTooLarge() const { return fEntryTooLarge; }

    // Closes the archive. When writing, true only when every entry was
    // written and the archive was completed on disk.
    bool Close();

private:
    void LogError(const wchar_t* what);

    std::wstring fPath;
    struct archive* fArchive = nullptr;
    bool fWriting = false;
    bool fOpen = false;
    bool fFailed = false;  // an entry could not be written
    uint64_t fMaxEntryBytes = kDefaultMaxEntryBytes;
    bool fEntryTooLarge = false;
};
