#pragma once

// The columns of publications: name and id.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayPublication : public ArdoItemDisplayColumns<ArdoItemPublication> {
public:
    ArdoItemDisplayPublication();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
