#pragma once

// A read-only host byte stream over bytes it holds, and the reading of a
// whole host stream into bytes.

#include "IXferBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TwMemXferBytes final : public IXferBytes {
public:
    explicit TwMemXferBytes(std::vector<uint8_t> bytes) : fData(std::move(bytes)) {}

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // From the start (1), the position (2) or the end (4); a position before
    // the start becomes 0, one past the end the end.
    uint64_t Seek(int64_t offset, SeekFromWhere fromWhere) override;
    void Flush() override {}
    StreamState GetStreamState() override { return fState; }
    void SetEndOfStream() override { fData.resize(fPosition); }

    std::size_t GetSize() const { return fData.size(); }

private:
    std::vector<uint8_t> fData;
    uint64_t fPosition = 0;
    StreamState fState = kStreamStateGood;
};

// Everything from the stream's position to its end.
std::vector<uint8_t> TwReadAll(IXferBytes& stream);
