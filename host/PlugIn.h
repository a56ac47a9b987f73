#pragma once

#include "IPMUnknown.h"

#include <cstdint>

using PluginID = uint32_t;

// The base of a plug-in's single plug-in object. The host loads the plug-in
// file, calls its exported GetPlugIn() for this object, then Load; at the
// end Unload, then unloads the file.
class PlugIn {
public:
    virtual ~PlugIn() = default;

    // `host` is the object through which the plug-in reaches the host (the
    // session; the plug-in list is queried on it).
    virtual bool Load(IPMUnknown* host) { return true; }
    virtual bool Unload() { return true; }

    PluginID GetPluginID() const { return fPluginId; }
    void SetPluginID(PluginID id) { fPluginId = id; }

private:
    PluginID fPluginId = 0;
};

// The signature of the exported entry point.
extern "C" {
using GetPlugInFn = PlugIn* (*)();
}
