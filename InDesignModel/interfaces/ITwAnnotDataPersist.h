#pragma once

// The Inkleaf annotations of a spread (interface 0xC1A1E): the spread's
// annotation layer, saved with the document.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class TwAnnotLayer;

class ITwAnnotDataPersist : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWANNOTDATAPERSIST;
    virtual TwAnnotLayer* GetLayer() = 0;
    // The layer changed: the spread's data is to be saved.
    virtual void FlagChanged() = 0;
};
