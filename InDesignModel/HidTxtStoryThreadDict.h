#pragma once

// The thread dictionary the story knows the hidden text by: one thread,
// keyed by the hidden text's own UID.

#include "CPMUnknown.h"
#include "IDataBase.h"
#include "ITextStoryThread.h"

class HidTxtStoryThreadDict final : public CPMUnknown<ITextStoryThreadDict> {
public:
    explicit HidTxtStoryThreadDict(IPMUnknown* boss) : CPMUnknown<ITextStoryThreadDict>(boss) {}

    bool GetAnchorTextSpan(int32_t* start, int32_t* length) const override;
    // Anchored: the thread's range. Otherwise an empty range where the
    // story keeps a thread of this hidden text, or at the end of its text.
    bool GetThreadTextSpan(UID key, int32_t* start, int32_t* length) const override;
    std::vector<UID> GetKeys() const override { return {::GetUID(this)}; }
    ITextStoryThread* QueryThread(UID key) const override;
};
