#pragma once

// The insertion-point attribute's id (0 when made). Persistent: its stored
// form in the text is the one int32.

#include "CPMUnknown.h"
#include "IArdoInsPointDataAttr.h"

class IPMStream;

class ArdoInsPointDataAttr final : public CPMUnknown<IArdoInsPointDataAttr> {
public:
    explicit ArdoInsPointDataAttr(IPMUnknown* boss) : CPMUnknown<IArdoInsPointDataAttr>(boss) {}
    ~ArdoInsPointDataAttr() override = default;

    int32_t GetId() const override { return fId; }
    void SetId(int32_t id) override;
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    int32_t fId = 0;
};
