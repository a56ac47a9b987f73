#pragma once

// The columns of instance groups: name, wanted dates, stage, template flag, id.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayInstGroup : public ArdoItemDisplayColumns<ArdoItemInstanceGroup> {
public:
    ArdoItemDisplayInstGroup();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
