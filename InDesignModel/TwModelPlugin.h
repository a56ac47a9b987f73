#pragma once

#include "PlugIn.h"

// ArdoModel's single plug-in object.
class TwModelPlugin : public PlugIn {
public:
    bool Load(IPMUnknown* host) override;
    bool Unload() override;
};
