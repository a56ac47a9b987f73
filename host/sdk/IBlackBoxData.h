#pragma once

// The keyed store of opaque byte strings the host keeps with documents,
// spreads, pages, page items and stories (interface 0x1631C). The bytes are
// the plug-ins' business; the host saves them with the object and restores
// them on undo.

#include "HostClassIDs.h"
#include "IPMUnknown.h"

#include <vector>

class IBlackBoxData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBLACKBOXDATA;

    // Copies up to `size` bytes of the key's entry into `buffer`; answers the
    // number copied, 0 when the key has no entry.
    virtual int32_t Read(BlackBoxKey key, void* buffer, int32_t size) const = 0;
    // The size of the key's entry, 0 when it has none.
    virtual int32_t GetDataLength(BlackBoxKey key) const = 0;
    // Replaces the key's entry (a size of 0 or less stores an empty entry).
    virtual void Write(BlackBoxKey key, const void* buffer, int32_t size) = 0;
    virtual void Erase(BlackBoxKey key) = 0;
    virtual std::vector<BlackBoxKey> GetKeys() const = 0;
};
