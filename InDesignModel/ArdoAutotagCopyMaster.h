#pragma once

// Copies the autotag regions of a master spread to its copy: the source is
// set before the copy runs, and the regions go to the new spread after it.

#include "UIDRef.h"

class ArdoAutotagCopyMaster {
public:
    virtual ~ArdoAutotagCopyMaster() = default;

    void SetSource(const UIDRef& masterSpread) { fSource = masterSpread; }
    const UIDRef& GetSource() const { return fSource; }
    // Clones every region of the source into the target's layer (each
    // clone pointing at the target), saves that layer and forgets the
    // source.
    void CopyTo(const UIDRef& targetSpread);

private:
    UIDRef fSource;
};
