#pragma once

// A persistent byte blob of ArdoModel kept with a host object. The bytes are
// a whole blob: int32 header version, int32 payload length, payload. The
// interface is reached under several ids: 0xC1A3D on stories, 0xC1A25 on
// spreads, 0xC1A26 on documents, 0xC1A27 on pages.

#include "IPMUnknown.h"

#include <cstdint>

class ITwDataPersist : public IPMUnknown {
public:
    // Replaces the blob with `size` bytes (announcing the change first); a
    // size of 0 or less leaves no blob.
    virtual void SetData(const void* bytes, int32_t size) = 0;
    // Copies the first min(size, capacity) bytes of the blob; answers how
    // many, 0 when there is none.
    virtual int32_t GetData(void* destination, int32_t capacity) const = 0;
    // A number that changes whenever the blob is replaced: set, read from
    // the document, or put back by undo or redo (which replace the holder).
    // Those who keep what they read of the blob compare it to know that
    // what they keep is still the blob's.
    virtual uint64_t GetRevision() const = 0;
};
