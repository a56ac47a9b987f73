#pragma once

// The ids of the master regions already brought onto a page (interface
// 0xC1A30), loaded from the page's autotag blob when first asked for.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class ArdoAutotagPage;

class IArdoPageAutotagData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOPAGEAUTOTAGDATA;
    virtual ArdoAutotagPage* GetPage() = 0;
};
