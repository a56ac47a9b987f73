/*
 * Builds a zip archive with libzip. The constructor opens the archive, AddBuffer and AddFile turn
 * their input into a libzip source, and the shared Add attaches it under a name. Nothing is
 * written until Close, which the destructor also calls. fOpen guards the public calls: it is true
 * only while fArchive is a live handle.
 */
#include "TwZip.h"

#include "ArdoLog.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string EntryName(const std::wstring& name)
{
    std::string narrow = TwUTF8Conv::Narrow(name);
    std::replace(narrow.begin(), narrow.end(), '\\', '/');
    return narrow;
}

}  // namespace

TwZip::TwZip(const std::wstring& path, bool create) : fPath(path)
{
    if (create) {
        const boost::filesystem::path file = TwWidePath(path);
        // symlink_status looks at the link itself, so a dangling link is found too, and remove
        // takes away the link rather than its target. Without the removal, ZIP_CREATE would open
        // an existing archive and keep its entries.
        if (boost::filesystem::exists(boost::filesystem::symlink_status(file)))
            boost::filesystem::remove(file);
    }
    Open(create);
}

TwZip::~TwZip()
{
    // Writes the archive if the caller has not closed it; a failure then shows only in the log, so
    // call Close to learn the result.
    Close();
}

void TwZip::Open(bool create)
{
    int error = 0;
    fArchive = zip_open(TwWidePathToBytes(fPath).c_str(), create ? ZIP_CREATE : 0, &error);
    fOpen = fArchive != nullptr;
    if (!fOpen) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        ARDO_LOG(error) << L"The zip archive " << fPath << L" cannot be opened: "
                        << TwUTF8Conv::Wide(zip_error_strerror(&detail));
        zip_error_fini(&detail);
    }
}

// Callers must have checked fOpen, as fArchive is used unchecked. The function takes over the
// source in either outcome.
bool TwZip::Add(const std::string& name, zip_source_t* source)
{
    if (source == nullptr) {
        ARDO_LOG(error) << L"Zip entry " << TwUTF8Conv::Wide(name) << L": " << TwUTF8Conv::Wide(zip_strerror(fArchive));
        return false;
    }
    if (zip_file_add(fArchive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        ARDO_LOG(error) << L"Zip entry " << TwUTF8Conv::Wide(name) << L": " << TwUTF8Conv::Wide(zip_strerror(fArchive));
        // libzip owns the source only after a successful add, so a refused one is freed here.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool TwZip::AddBuffer(const std::wstring& entryName, const std::vector<uint8_t>& data)
{
    if (!fOpen)
        return false;
    // libzip reads the bytes only when the archive is written; its own copy
    // keeps them whatever the caller does with the vector meanwhile.
    // An empty entry has no bytes: libzip would not free a buffer of
    // length 0.
    if (data.empty())
        return Add(EntryName(entryName), zip_source_buffer(fArchive, nullptr, 0, 0));
    void* copy = std::malloc(data.size());
    if (copy == nullptr)
        return false;
    std::memcpy(copy, data.data(), data.size());
    // The last argument, 1, makes libzip free the copy along with the source. If no source was
    // made, the copy still belongs to this function.
    zip_source_t* source = zip_source_buffer(fArchive, copy, data.size(), 1);
    if (source == nullptr)
        std::free(copy);
    return Add(EntryName(entryName), source);
}

bool TwZip::AddFile(const std::wstring& filePath, std::wstring entryName)
{
    if (!fOpen)
        return false;
    if (entryName.empty())
        entryName = TwPathWide(TwWidePath(filePath).filename());
    // libzip opens the file only when it writes the archive; a file that is
    // not there now is refused now.
    if (!boost::filesystem::is_regular_file(TwWidePath(filePath))) {
        ARDO_LOG(error) << L"Zip entry " << entryName << L": no file " << filePath;
        return false;
    }
    const std::string path = TwWidePathToBytes(filePath);
    return Add(EntryName(entryName), zip_source_file(fArchive, path.c_str(), 0, 0));
}

bool TwZip::Close()
{
    if (!fOpen)
        return false;
    // Cleared before closing, so a second Close, such as the destructor's, returns false without
    // touching the handle.
    fOpen = false;
    if (zip_close(fArchive) == 0) {
        fArchive = nullptr;
        return true;
    }
    ARDO_LOG(error) << L"The zip archive " << fPath << L" cannot be written: "
                    << TwUTF8Conv::Wide(zip_strerror(fArchive));
    // A failed zip_close leaves the handle allocated; discarding frees it and drops the pending
    // changes. The error text must be read before this.
    zip_discard(fArchive);
    fArchive = nullptr;
    return false;
}
