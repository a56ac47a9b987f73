#pragma once

// The composer of the hidden text's parcel list: hidden text is never
// composed.

#include "CPMUnknown.h"
#include "ITextStoryThread.h"

class HidTxtParcelListComposer final : public CPMUnknown<ITextParcelListComposer> {
public:
    explicit HidTxtParcelListComposer(IPMUnknown* boss) : CPMUnknown<ITextParcelListComposer>(boss) {}

    int32_t Recompose(int32_t, int32_t) override { return 0; }
};
