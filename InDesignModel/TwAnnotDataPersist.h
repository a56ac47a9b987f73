#pragma once

// The spread's Inkleaf annotations (0xC1A1E), saved with the document in a
// stream of their own: int32 header version (1), int32 payload size, the
// annotation layer's record. A record that cannot be read, or whose shapes
// break a bound, leaves the layer empty and marked dropped; its bytes are
// saved back as they came until the layer changes.

#include "CPMUnknown.h"
#include "ITwAnnotDataPersist.h"
#include "TwAnnotLayer.h"

#include <cstdint>
#include <vector>

class IPMStream;

class TwAnnotDataPersist final : public CPMUnknown<ITwAnnotDataPersist> {
public:
    explicit TwAnnotDataPersist(IPMUnknown* boss) : CPMUnknown<ITwAnnotDataPersist>(boss), fLayer(this) {}
    ~TwAnnotDataPersist() override = default;

    TwAnnotLayer* GetLayer() override { return &fLayer; }
    // Not while the host loads the layer: loading changes nothing of the
    // document.
    void FlagChanged() override
    {
        if (fLoading)
            return;
        PreDirty();
        fKept.clear();
    }

    // Reading: a short header, a size of 0, or a payload the stream does not
    // hold in full leaves the layer as it was; otherwise the layer is
    // replaced by what the payload holds.
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    TwAnnotLayer fLayer;
    bool fLoading = false;
    // The stream of a dropped record, header included.
    std::vector<uint8_t> fKept;
};
