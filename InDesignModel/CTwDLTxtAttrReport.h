#pragma once

// The report of the tag text attribute (implementation 0xC1A18 on the
// attribute's class 0xC1A09): a character attribute that asks ArdoUI's tag
// adornment to be drawn on runs tagged to a content node (tag index above
// 0), described in the user interface by the text of the key
// "0x186200kDLAttrDescrStringKey". It keeps no data of its own.

#include "CPMUnknown.h"
#include "IAttrReport.h"

class CTwDLTxtAttrReport : public CPMUnknown<IAttrReport> {
public:
    explicit CTwDLTxtAttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}

    bool IsParagraphAttribute() const override { return false; }
    bool IsCharacterAttribute() const override { return true; }
    bool IsTableAttribute() const override { return false; }
    bool IsHiddenAttribute() const override { return false; }
    int32_t GetAdornmentPriority() const override { return 2; }
    void AddAdornment(ITextAdornmentStyle* style) override;
    void AppendDescription(PMString& description) const override;
};
