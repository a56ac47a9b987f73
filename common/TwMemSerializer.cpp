/*
 * Reads and writes share one position, which never passes fSize. Moving back keeps the size, so a
 * later write overwrites bytes in place and extends the data only past its old end.
 */
#include "TwMemSerializer.h"

#include <cstdlib>
#include <cstring>

TwMemSerializer::TwMemSerializer(void* buffer, size_t size, bool writing) : TwSerializer(writing)
{
    if (writing) {
        fValid = true;
        fOwns = true;
    } else if (buffer != nullptr && size > 0) {
        fBuffer = static_cast<unsigned char*>(buffer);
        fSize = size;
        fValid = true;
    }
}

TwMemSerializer::~TwMemSerializer()
{
    if (fOwns)
        std::free(fBuffer);
}

bool TwMemSerializer::WriteBytes(const void* data, size_t size)
{
    if (!fOwns)
        return false;
    if (size == 0)
        return true;
    // Keeps the sum below from wrapping round.
    if (size > SIZE_MAX - fPosition)
        return false;
    const size_t end = fPosition + size;
    if (end > fCapacity) {
        // Doubles from at least 64: at position 60 with capacity 64, writing 100 bytes needs 160
        // and allocates 256.
        size_t capacity = fCapacity < 64 ? 64 : fCapacity;
        while (capacity < end)
            capacity = capacity > SIZE_MAX / 2 ? end : capacity * 2;
        void* grown = std::realloc(fBuffer, capacity);
        // A failed realloc leaves the old block valid, so the data written so far survives.
        if (grown == nullptr)
            return false;
        fBuffer = static_cast<unsigned char*>(grown);
        fCapacity = capacity;
    }
    std::memcpy(fBuffer + fPosition, data, size);
    fPosition = end;
    if (end > fSize)
        fSize = end;
    return true;
}

bool TwMemSerializer::ReadBytes(void* data, size_t size)
{
    if (size > fSize - fPosition)
        return false;
    if (size > 0)
        std::memcpy(data, fBuffer + fPosition, size);
    fPosition += size;
    return true;
}

void TwMemSerializer::StepBack(size_t n)
{
    // A step beyond the start is ignored, not cut short.
    if (fPosition >= n)
        fPosition -= n;
}
