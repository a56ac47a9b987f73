#pragma once

#include "PlugIn.h"

// ArdoUI's single plug-in object.
class TwPlugin : public PlugIn {
public:
    bool Load(IPMUnknown* host) override;
    bool Unload() override;
};
