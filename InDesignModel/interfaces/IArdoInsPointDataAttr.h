#pragma once

// The insertion-point text attribute's value (interface 0xC1A3F on the
// attribute class 0xC1A5B): the insertion point's id. One character of a
// story that carries the attribute is the insertion point.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class IArdoInsPointDataAttr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOINSPOINTDATAATTR;
    virtual int32_t GetId() const = 0;
    virtual void SetId(int32_t id) = 0;
};
