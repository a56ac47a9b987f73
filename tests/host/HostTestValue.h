#pragma once

// A persistent whole number as the implementation of a test interface with
// Get and Set (saved, and undone through PreDirty).

#include "CPMUnknown.h"
#include "IPMStream.h"

template <class I>
class PersistentInt32 : public CPMUnknown<I> {
public:
    using CPMUnknown<I>::CPMUnknown;
    int32_t Get() const override { return fValue; }
    void Set(int32_t value) override
    {
        this->PreDirty();
        fValue = value;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferInt32(fValue); }

private:
    int32_t fValue = 0;
};
