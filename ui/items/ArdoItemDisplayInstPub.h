#pragma once

// The columns of publication instances: name, id, stage, identity code.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayInstPub : public ArdoItemDisplayColumns<ArdoItemPubInstance> {
public:
    ArdoItemDisplayInstPub();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
