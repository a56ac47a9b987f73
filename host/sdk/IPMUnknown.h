#pragma once

#include "HostIds.h"

// The root of every host interface: reference counted, queried by numeric
// interface id. A query answers a referenced interface of the same object, or
// null when the object lacks it. Every interface of one object (a boss)
// shares the boss's reference count.
class IPMUnknown {
public:
    virtual IPMUnknown* QueryInterface(PMIID interfaceId) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    virtual ~IPMUnknown() = default;
};
