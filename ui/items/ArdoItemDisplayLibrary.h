#pragma once

// The columns of libraries: name, id, version, who has it checked out.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayLibrary : public ArdoItemDisplayColumns<ArdoItemLibrary> {
public:
    ArdoItemDisplayLibrary();
};
