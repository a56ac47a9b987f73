#include "TwPlugin.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"

namespace {
TwPlugin gPlugin;
}

bool TwPlugin::Load(IPMUnknown* /*host*/)
{
    ARDO_LOG(info) << L"Initializing Ardo Plugin";
    // A configuration file that cannot be read or written is logged and left
    // as it is; the plug-in then runs on the defaults.
    ArdoLoadConfiguration();
    return true;
}

bool TwPlugin::Unload() { return true; }

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    ArdoSetPluginKind(ArdoPluginKind::UI);
    return &gPlugin;
}
