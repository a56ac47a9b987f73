#pragma once

// A large block of an object's state (a placed image's samples), kept apart
// from the slot bytes so that every copy of the state (undo, the clipboard,
// a save) shares it instead of copying it. A block never changes: new
// samples make a new block.
//
// A block made in memory stays there until a save of its document puts it
// in the file; a block read from a document file stays in the file. Such a
// block is read when asked for (and checked against its checksum), and a
// save copies it from file to file without holding it. The file stays open
// while a block in it is alive, so that a save that replaces it (a new file
// renamed over the old) leaves the block readable.

#include "HostMemStream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// An open document file, shared by the blocks in it.
class HostPartFile {
public:
    // The file opened for reading; null with a message.
    static std::shared_ptr<HostPartFile> Open(const std::string& path, std::string& error);
    // Takes over an open descriptor (closed with the object).
    explicit HostPartFile(int descriptor) : fDescriptor(descriptor) {}
    ~HostPartFile();
    HostPartFile(const HostPartFile&) = delete;
    HostPartFile& operator=(const HostPartFile&) = delete;

    int Descriptor() const { return fDescriptor; }
    uint64_t Size() const;
    // Reads exactly `size` bytes at the offset; false on an error or a short read.
    bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const;

private:
    int fDescriptor;
};

class HostPart {
public:
    // A block in memory.
    explicit HostPart(HostBytes bytes);
    // A block at `offset` in a file, with the checksum of its bytes.
    HostPart(std::shared_ptr<HostPartFile> file, uint64_t offset, uint64_t size, uint32_t crc);
    HostPart(const HostPart&) = delete;
    HostPart& operator=(const HostPart&) = delete;

    uint64_t Size() const { return fSize; }
    uint32_t Crc() const { return fCrc; }
    bool InMemory() const;

    // The bytes (read now for a block in a file); null with a message when
    // the file cannot be read or its bytes do not match their checksum.
    std::shared_ptr<const HostBytes> Read(std::string& error) const;
    // Writes the bytes at the descriptor's position: from file to file for
    // a block in a file. False with a message.
    bool WriteTo(int descriptor, std::string& error) const;
    // A save put the block at `offset` in `file`: a block in memory lets its
    // bytes go, and every block reads from there from now on.
    void SavedAt(const std::shared_ptr<HostPartFile>& file, uint64_t offset) const;

    // The CRC-32 of bytes, as blocks and document files keep it.
    static uint32_t Checksum(const uint8_t* data, size_t size);

private:
    struct Place {
        std::shared_ptr<const HostBytes> bytes;  // in memory, or
        std::shared_ptr<HostPartFile> file;      // in a file, at
        uint64_t offset = 0;
    };
    Place Where() const;

    const uint64_t fSize;
    const uint32_t fCrc;
    mutable std::mutex fMutex;
    mutable Place fPlace;
};

// Writes all of the bytes at the descriptor's position; false on an error.
bool HostWriteAll(int descriptor, const uint8_t* data, size_t size);
