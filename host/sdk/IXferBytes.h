#pragma once

// A byte stream of the host (files, memory, script values). Seek modes:
// kSeekFromStart 1, kSeekFromCurrent 2, kSeekFromEnd 4; stream states:
// kStreamStateGood 0, kStreamStateEOF 1.

#include <cstdint>

class IXferBytes {
public:
    enum SeekFromWhere { kSeekFromStart = 1, kSeekFromCurrent = 2, kSeekFromEnd = 4 };
    enum StreamState { kStreamStateGood = 0, kStreamStateEOF = 1, kStreamStateFailure = 2 };

    // Answers the number of bytes read or written.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
    // Answers the new position.
    virtual uint64_t Seek(int64_t offset, SeekFromWhere fromWhere) = 0;
    virtual void Flush() = 0;
    virtual StreamState GetStreamState() = 0;
    // The stream ends at the current position.
    virtual void SetEndOfStream() = 0;

    virtual ~IXferBytes() = default;
};
