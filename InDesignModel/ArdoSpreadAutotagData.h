#pragma once

// The spread's autotag layer (0xC1A2F). Not persistent itself: the layer
// lives in the spread's autotag blob, loaded when the host first makes this
// interface on the spread and written by the layer's Save; asked for after
// an undo or a redo put another blob back, it reads that one first.

#include "ArdoAutotagLayer.h"
#include "CPMUnknown.h"
#include "IArdoSpreadAutotagData.h"

#include <memory>

class ArdoSpreadAutotagData final : public CPMUnknown<IArdoSpreadAutotagData> {
public:
    explicit ArdoSpreadAutotagData(IPMUnknown* boss);
    ~ArdoSpreadAutotagData() override = default;

    ArdoAutotagLayer* GetLayer() override
    {
        fLayer->FollowStored();
        return fLayer.get();
    }

private:
    std::unique_ptr<ArdoAutotagLayer> fLayer;
};
