#pragma once

// The program's binary encoding of its records: the plain concatenation of
// the values a record writes, with no header, tags or padding. Every value is
// little-endian:
//   bool            1 byte, 0x01 or 0x00 (any non-zero byte reads as true)
//   int32, uint32   4 bytes;  int64 8 bytes;  double 8 bytes (IEEE 754)
//   block           uint32 byte count n, then the n bytes
//   std::string     a block of its bytes (no terminator)
//   std::wstring    a block of its UTF-16LE code units (n = 2 x units)
//
// No operation throws: a failure is a false result, and callers stop at the
// first one. A length read from the data is never trusted for an allocation:
// a block longer than the data that remains fails without allocating more
// than the data there is.

#include <cstddef>
#include <cstdint>
#include <string>

class TwSerializer {
public:
    explicit TwSerializer(bool writing) : fWriting(writing) {}
    virtual ~TwSerializer() = default;

    TwSerializer(const TwSerializer&) = delete;
    TwSerializer& operator=(const TwSerializer&) = delete;

    // Whether there is a store to work on.
    virtual bool HasData() { return false; }

    virtual bool WriteUInt32(uint32_t value);
    virtual bool WriteInt32(int32_t value);
    // A failed read of these two leaves in the target what a short read
    // stored there (nothing for a memory buffer).
    virtual bool ReadUInt32(uint32_t& value);
    virtual bool ReadInt32(int32_t& value);
    // The int32 just read will be read again.
    virtual void UnreadInt32();

    // The length, then (only when that succeeded) the data.
    virtual bool WriteBlock(const void* data, uint32_t length);
    virtual bool ReadBlockSize(uint32_t& length);
    // Exactly `length` bytes of block data; no length is read.
    virtual bool ReadBlockData(void* data, uint32_t length);
    // A whole block (its length, then every byte of it, NUL bytes
    // included). On failure `bytes` is empty.
    bool ReadBlock(std::string& bytes);

    // All the string's bytes, NUL bytes included.
    virtual bool WriteString(const std::string& text);
    // The text up to its first NUL, as UTF-16 code units.
    virtual bool WriteWString(const std::wstring& text);
    // A string ends at the first NUL of its data. On failure the target is
    // unchanged. A wide block of odd length drops its last byte.
    virtual bool ReadString(std::string& text);
    virtual bool ReadWString(std::wstring& text);
    // Reads a block's length and passes over its data.
    virtual bool SkipBlock();

    virtual bool WriteBool(bool value);
    // A failed read leaves false.
    virtual bool ReadBool(bool& value);
    virtual bool WriteDouble(double value);
    virtual bool ReadDouble(double& value);
    virtual bool WriteInt64(int64_t value);
    // A failed read leaves the target unchanged.
    virtual bool ReadInt64(int64_t& value);

    // Back to the first byte.
    virtual void Rewind() = 0;
    // Appends the bytes at the position.
    virtual bool WriteBytes(const void* data, size_t size) = 0;
    // Exactly `size` bytes from the position.
    virtual bool ReadBytes(void* data, size_t size) = 0;
    // Moves back by n bytes when at least n lie before the position.
    virtual void StepBack(size_t n) = 0;

protected:
    bool IsWriting() const { return fWriting; }

private:
    // Reads a block's `length` bytes into `out` a piece at a time, so that a
    // hostile length costs no more memory than the data that is there. On
    // failure the position goes back to where the data started.
    bool ReadBlockBytes(uint32_t length, std::string& out);

    bool fWriting;
};
