#pragma once

// The autotag layer's answer to the layout's Deselect All: the spread's
// autotag shapes are deselected as well (not redrawn, not saved).

#include "CPMUnknown.h"
#include "ILayoutAction.h"

inline constexpr ImplementationID kArdoAutotagLayoutActionImpl{0x186281};
inline constexpr ClassID kArdoAutotagLayoutActionBoss{0x1862BA};

class ArdoAutotagLayoutAction final : public CPMUnknown<ILayoutAction> {
public:
    explicit ArdoAutotagLayoutAction(IPMUnknown* boss) : CPMUnknown<ILayoutAction>(boss) {}

    void DeselectAll(const UIDRef& spread) override;
    void SelectAll(const UIDRef&) override {}
};
