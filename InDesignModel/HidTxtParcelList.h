#pragma once

// The hidden text's parcel list: no parcels, so its thread is never
// composed or drawn.

#include "CPMUnknown.h"
#include "ITextStoryThread.h"

class HidTxtParcelList final : public CPMUnknown<IParcelList> {
public:
    explicit HidTxtParcelList(IPMUnknown* boss) : CPMUnknown<IParcelList>(boss) {}

    int32_t GetParcelCount() const override { return 0; }
    int32_t GetNthParcelKey(int32_t) const override { return -1; }
    int32_t GetFirstParcelKey() const override { return -1; }
    int32_t GetLastParcelKey() const override { return -1; }
    PMRect GetParcelBounds(int32_t) const override { return PMRect(); }
    PMMatrix GetParcelToPasteboard(int32_t) const override { return PMMatrix(1, 0, 0, 1, 0, 0); }
};
