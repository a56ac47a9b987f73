#pragma once

// The report of the insertion-point text attribute (implementation 0xC1AA9
// on the attribute's class 0xC1A5B): a character attribute that asks
// ArdoUI's insertion-point adornment to be drawn on an insertion point with
// an id above 0. It keeps no data of its own.

#include "CPMUnknown.h"
#include "IAttrReport.h"

class ArdoInsPointAttrReport : public CPMUnknown<IAttrReport> {
public:
    explicit ArdoInsPointAttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}

    bool IsParagraphAttribute() const override { return false; }
    bool IsCharacterAttribute() const override { return true; }
    bool IsTableAttribute() const override { return false; }
    bool IsHiddenAttribute() const override { return false; }
    int32_t GetAdornmentPriority() const override { return 0; }
    void AddAdornment(ITextAdornmentStyle* style) override;
    void AppendDescription(PMString&) const override {}
};
