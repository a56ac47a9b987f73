#pragma once

// The columns of tasks; tasks assigned to no user are written in italics.
// Four sort keys beyond the columns (10 to 13) order by further values of
// the task's record.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayTask : public ArdoItemDisplayColumns<ArdoItemTask> {
public:
    ArdoItemDisplayTask();
    juce::Font GetCellFont(ArdoItem* item, int column) const override;
    juce::Image GetTypeIcon(ArdoItem* item) const override;
    int Compare(ArdoItem* a, ArdoItem* b, int column) const override;
};
