#pragma once

// The columns of pages, with the stage cell painted in the page's colour.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayPage : public ArdoItemDisplayColumns<ArdoItemPage> {
public:
    static constexpr int kStageColumn = 9;

    ArdoItemDisplayPage();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
