#pragma once

// The columns of function objects: name, id, publication instance, contents sequence.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayObjFunc : public ArdoItemDisplayColumns<ArdoItemObjFunc> {
public:
    ArdoItemDisplayObjFunc();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
