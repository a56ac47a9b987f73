#pragma once

// The columns of information entities, with the stage cell painted in the
// entity's stage colour and a row icon that tells whether it is checked out.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayEI : public ArdoItemDisplayColumns<ArdoItemEi> {
public:
    static constexpr int kStageColumn = 2;

    ArdoItemDisplayEI();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
