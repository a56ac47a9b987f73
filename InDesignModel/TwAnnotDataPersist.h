#pragma once

// The spread's Inkleaf annotations (0xC1A1E), saved with the document in a
// stream of their own: int32 header version (1), int32 payload size, the
// annotation layer's record.

#include "CPMUnknown.h"
#include "ITwAnnotDataPersist.h"
#include "TwAnnotLayer.h"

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
        if (!fLoading)
            PreDirty();
    }
    void DeleteOtherAuthorsShapes(int32_t userId) override;
    void CopyOtherAuthorsShapesTo(IDataBase* target, int32_t userId) override;
    void DeleteAllShapes() override;

    // Reading: a short header, a size of 0, or a payload the stream does not
    // hold in full leaves the layer as it was; otherwise the layer is
    // replaced by what the payload holds.
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    TwAnnotLayer fLayer;
    bool fLoading = false;
};
