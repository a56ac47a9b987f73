#pragma once

// The persistent state of one interface of an object, as the bytes its
// ReadWrite wrote: how an attribute list keeps an attribute's value.

#include "HostIds.h"

#include <cstdint>
#include <vector>

struct StoredSlot {
    ImplementationID implementationId;
    std::vector<uint8_t> bytes;

    friend bool operator==(const StoredSlot&, const StoredSlot&) = default;
};
