#pragma once

// The autotag regions of a spread or master spread (interface 0xC1A2F),
// loaded from the spread's autotag blob when first asked for.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class ArdoAutotagLayer;

class IArdoSpreadAutotagData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOSPREADAUTOTAGDATA;
    virtual ArdoAutotagLayer* GetLayer() = 0;
};
