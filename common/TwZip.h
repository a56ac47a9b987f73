#pragma once

// Writes a zip archive through libzip: construct with create, add the
// entries in order, then Close, which writes the archive. Entry names are
// stored in UTF-8 with "/" as separator ("\" in a name becomes "/").

#include <cstdint>
#include <string>
#include <vector>

struct zip;

class TwZip {
public:
    // With create, an existing file at the path is removed first (a failure
    // raises boost::filesystem::filesystem_error) and a new archive is made;
    // without, the archive must exist.
    TwZip(const std::wstring& path, bool create);
    virtual ~TwZip();

    TwZip(const TwZip&) = delete;
    TwZip& operator=(const TwZip&) = delete;

    // Adds the bytes (copied now) under the name. False when the archive is
    // not open, the name is already in it or libzip rejects the entry.
    bool AddBuffer(const std::wstring& entryName, const std::vector<uint8_t>& data);
    // Adds the whole file, deflated, under the name (the file's own name when
    // the name is empty). The file is read at Close and must exist until
    // then. False as for AddBuffer, or when the file cannot be read.
    bool AddFile(const std::wstring& filePath, std::wstring entryName);
    // Writes and closes the archive. False when it was not open or could not
    // be written (then no archive is left at the path by this call).
    bool Close();

private:
    void Open(bool create);
    bool Add(const std::string& name, struct zip_source* source);

    std::wstring fPath;
    bool fOpen = false;
    struct zip* fArchive = nullptr;
};
