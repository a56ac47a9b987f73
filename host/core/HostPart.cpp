/*
 * Holds unchanging blocks of bytes, in memory or at an offset in an open file, and reads, writes
 * and moves them. Size and checksum are fixed at construction; only the place changes, under a
 * mutex. Where copies the place out, and Read and WriteTo work on that copy without the lock, so a
 * SavedAt in the meantime cannot free the bytes or close the file they are using. The file helpers
 * carry on after short transfers and interrupted calls.
 */
#include "HostPart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

// A single write may take fewer bytes than asked, so the loop continues with the rest. After a
// failure, part of the data may already be in the file.
bool HostWriteAll(int descriptor, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

namespace {

// Copies `size` bytes from `offset` in one file to the other's position:
// in the kernel where it can, through a small buffer where it cannot.
bool CopyRange(int from, uint64_t offset, int to, uint64_t size)
{
    // The kernel copy advances this offset itself, so the buffered loop below picks up exactly
    // where the first loop stopped.
    auto position = static_cast<off_t>(offset);
    while (size > 0) {
        const ssize_t copied = copy_file_range(from, &position, to, nullptr, size, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        // Not a failure yet: whatever is left of the size goes through the buffer.
        if (copied <= 0)
            break;
        size -= static_cast<uint64_t>(copied);
    }
    constexpr size_t kPiece = 1 << 20;
    HostBytes buffer;
    while (size > 0) {
        buffer.resize(static_cast<size_t>(std::min<uint64_t>(size, kPiece)));
        const ssize_t got = pread(from, buffer.data(), buffer.size(), position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !HostWriteAll(to, buffer.data(), static_cast<size_t>(got)))
            return false;
        position += got;
        size -= static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

std::shared_ptr<HostPartFile> HostPartFile::Open(const std::string& path, std::string& error)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot read the file (" + Reason() + ")";
        return nullptr;
    }
    return std::make_shared<HostPartFile>(descriptor);
}

HostPartFile::~HostPartFile() { close(fDescriptor); }

uint64_t HostPartFile::Size() const
{
    struct stat info {};
    return fstat(fDescriptor, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// pread leaves the descriptor's own position alone, so blocks sharing the file do not disturb each
// other's reads.
bool HostPartFile::ReadAt(uint64_t offset, uint8_t* data, size_t size) const
{
    while (size > 0) {
        const ssize_t got = pread(fDescriptor, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// The size and checksum are taken in the initializers, before the body moves the bytes away.
HostPart::HostPart(HostBytes bytes)
    : fSize(bytes.size()), fCrc(Checksum(bytes.data(), bytes.size()))
{
    fPlace.bytes = std::make_shared<const HostBytes>(std::move(bytes));
}

HostPart::HostPart(std::shared_ptr<HostPartFile> file, uint64_t offset, uint64_t size, uint32_t crc)
    : fSize(size), fCrc(crc)
{
    fPlace.file = std::move(file);
    fPlace.offset = offset;
}

// zlib takes the length as an unsigned int, so larger data goes in pieces of 1 GiB, each
// continuing the previous checksum: 2.5 GiB takes three calls.
uint32_t HostPart::Checksum(const uint8_t* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

HostPart::Place HostPart::Where() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fPlace;
}

bool HostPart::InMemory() const { return Where().bytes != nullptr; }

// Bytes read from a file are not kept in the block: each call reads and checks them again, and
// they live as long as the caller holds them.
std::shared_ptr<const HostBytes> HostPart::Read(std::string& error) const
{
    const Place place = Where();
    if (place.bytes != nullptr)
        return place.bytes;
    auto bytes = std::make_shared<HostBytes>(static_cast<size_t>(fSize));
    if (!place.file->ReadAt(place.offset, bytes->data(), bytes->size())) {
        error = "the document's file cannot be read (it was changed or cut short)";
        return nullptr;
    }
    if (Checksum(bytes->data(), bytes->size()) != fCrc) {
        error = "the document's file is damaged (a block of its data does not match its checksum)";
        return nullptr;
    }
    return bytes;
}

bool HostPart::WriteTo(int descriptor, std::string& error) const
{
    const Place place = Where();
    // Cleared so that an old error is not reported as the reason; reaching the end of the file
    // sets no errno.
    errno = 0;
    const bool written = place.bytes != nullptr ? HostWriteAll(descriptor, place.bytes->data(), place.bytes->size())
                                                : CopyRange(place.file->Descriptor(), place.offset, descriptor, fSize);
    if (!written)
        error = errno != 0 ? "cannot write the file (" + Reason() + ")"
                           : std::string("cannot copy the document's data (its file was changed or cut short)");
    return written;
}

// The bytes must already be at the offset, since nothing is compared here. The place is mutable
// because blocks are shared as const; bytes handed out by Read stay alive with their holders.
void HostPart::SavedAt(const std::shared_ptr<HostPartFile>& file, uint64_t offset) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    fPlace = Place{nullptr, file, offset};
}
