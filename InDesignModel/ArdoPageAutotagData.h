#pragma once

// The page's set of master region ids (0xC1A30). Not persistent itself: the
// set lives in the page's autotag blob, loaded when the host first makes
// this interface on the page and written by the set's save operations;
// asked for after an undo or a redo put another blob back, it reads that
// one first.

#include "ArdoAutotagPage.h"
#include "CPMUnknown.h"
#include "IArdoPageAutotagData.h"

class ArdoPageAutotagData final : public CPMUnknown<IArdoPageAutotagData> {
public:
    explicit ArdoPageAutotagData(IPMUnknown* boss);
    ~ArdoPageAutotagData() override = default;

    ArdoAutotagPage* GetPage() override
    {
        fPage.FollowStored();
        return &fPage;
    }

private:
    ArdoAutotagPage fPage;
};
