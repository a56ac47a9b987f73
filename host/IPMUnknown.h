#pragma once

#include <cstdint>

// The root of every host interface: reference counted, queried by numeric
// interface id. A query answers null when the object lacks the interface.
using PMIID = uint32_t;

class IPMUnknown {
public:
    virtual IPMUnknown* QueryInterface(PMIID interfaceId) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    virtual ~IPMUnknown() = default;
};
