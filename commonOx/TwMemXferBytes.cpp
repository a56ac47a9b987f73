/*
 * Serves reads from a byte vector through one position that Read advances and Seek moves, and
 * drains a whole host stream into a vector.
 */
#include "TwMemXferBytes.h"

#include <algorithm>
#include <cstring>

uint32_t TwMemXferBytes::Read(void* buffer, uint32_t count)
{
    const uint64_t left = fData.size() - fPosition;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, left));
    if (n > 0)
        std::memcpy(buffer, fData.data() + fPosition, n);
    fPosition += n;
    // Reaching the end exactly already sets EOF: with 10 bytes left, a Read of 10 returns all 10.
    // Seek makes the state good again.
    if (n >= left)
        fState = kStreamStateEOF;
    return n;
}

uint64_t TwMemXferBytes::Seek(int64_t offset, SeekFromWhere fromWhere)
{
    int64_t base = 0;
    if (fromWhere == kSeekFromCurrent)
        base = static_cast<int64_t>(fPosition);
    else if (fromWhere == kSeekFromEnd)
        base = static_cast<int64_t>(fData.size());
    else if (fromWhere != kSeekFromStart)
        return fPosition;
    const int64_t target = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(fData.size()));
    fPosition = static_cast<uint64_t>(target);
    fState = kStreamStateGood;
    return fPosition;
}

std::vector<uint8_t> TwReadAll(IXferBytes& stream)
{
    std::vector<uint8_t> bytes;
    uint8_t piece[4096];
    for (;;) {
        const uint32_t n = stream.Read(piece, sizeof piece);
        bytes.insert(bytes.end(), piece, piece + n);
        // A short count marks the end, so 4096 remaining bytes take a second read that returns 0.
        if (n < sizeof piece)
            break;
    }
    return bytes;
}
