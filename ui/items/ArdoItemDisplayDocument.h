#pragma once

// The columns of template documents: name, id, version, checked-out flag.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayDocument : public ArdoItemDisplayColumns<ArdoItemDocument> {
public:
    ArdoItemDisplayDocument();
};
