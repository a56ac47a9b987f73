#pragma once

// The columns of users: name and id.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayUser : public ArdoItemDisplayColumns<ArdoItemUser> {
public:
    ArdoItemDisplayUser();
    juce::Image GetTypeIcon(ArdoItem* item) const override;
};
