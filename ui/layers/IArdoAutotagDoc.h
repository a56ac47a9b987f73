#pragma once

// ArdoUI's autotag data of a whole document (interface 0x186224 on the
// document): the document-level face of the autotag layers of its spreads
// and master spreads. Both plug-ins query it on a document; it is missing
// when ArdoUI is not loaded, and callers then skip their step.
//
// Only what the editorial document needs so far is declared here.

#include "HostIds.h"
#include "IPMUnknown.h"

inline constexpr PMIID IID_IARDOAUTOTAGDOC{0x186224};

class IArdoAutotagDoc : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOAUTOTAGDOC;

    // Every master spread's, then every spread's autotag layer forgets the
    // EI its regions made (id and second value 0) and is saved.
    virtual void ResetAutotagEi() = 0;
};
