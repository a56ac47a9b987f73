#include "TwModelPlugin.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"

namespace {
TwModelPlugin gPlugin;
}

bool TwModelPlugin::Load(IPMUnknown* /*host*/)
{
    // Opens this run's model log, so every run of the host leaves one.
    ARDO_LOG(info) << L"Initializing Ardo Model Plugin";
    // A configuration file that cannot be read or written is logged and left
    // as it is; the plug-in then runs on the defaults.
    ArdoLoadConfiguration();
    return true;
}

bool TwModelPlugin::Unload() { return true; }

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    ArdoSetPluginKind(ArdoPluginKind::Model);
    return &gPlugin;
}
