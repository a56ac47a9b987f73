#pragma once

// The data of the hidden text's parcel list: no frames; the rest comes
// from its thread and parcel list.

#include "CPMUnknown.h"
#include "ITextStoryThread.h"

class HidTxtParcelListData final : public CPMUnknown<ITextParcelListData> {
public:
    explicit HidTxtParcelListData(IPMUnknown* boss) : CPMUnknown<ITextParcelListData>(boss) {}

    void GetFrameRange(int32_t* first, int32_t* last) const override;
    int32_t GetParcelCount() const override;
    int32_t GetTextStart() const override;
    int32_t GetTextSpan() const override;
    ITextStoryThread* QueryStoryThread() const override;
    IParcelList* QueryParcelList() const override;
};
