#pragma once

// The binary encoding over one contiguous memory buffer.
//
// Made for writing, the serialiser owns a buffer that grows with each write
// (the buffer and size arguments are ignored); a caller that keeps what was
// written copies GetData/GetSize before the serialiser goes. Made for reading
// over a caller's buffer of size above 0, it reads that buffer in place and
// never writes into it nor frees it; the buffer must outlive the serialiser.
// Without a buffer, or with size 0, HasData is false and every read fails.
//
// A failed read changes nothing: neither the target nor the position.

#include "TwSerializer.h"

#include <cstddef>

class TwMemSerializer : public TwSerializer {
public:
    TwMemSerializer(void* buffer, size_t size, bool writing);
    ~TwMemSerializer() override;

    bool HasData() override { return fValid; }

    void Rewind() override { fPosition = 0; }
    // Writes at the position (the end of the data while writing), growing the
    // data as needed. Fails on a caller's buffer and when memory runs out.
    bool WriteBytes(const void* data, size_t size) override;
    bool ReadBytes(void* data, size_t size) override;
    void StepBack(size_t n) override;

    const void* GetData() const { return fBuffer; }
    size_t GetSize() const { return fSize; }

private:
    size_t fPosition = 0;
    size_t fSize = 0;
    bool fValid = false;
    unsigned char* fBuffer = nullptr;
    bool fOwns = false;
    size_t fCapacity = 0;  // bytes allocated for an owned buffer
};
