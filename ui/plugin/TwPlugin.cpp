#include "TwPlugin.h"

#include "ArdoLog.h"
#include "ArdoPluginKind.h"

namespace {
TwPlugin gPlugin;
}

bool TwPlugin::Load(IPMUnknown* /*host*/)
{
    ARDO_LOG(info) << L"Initializing Ardo Plugin";
    return true;
}

bool TwPlugin::Unload() { return true; }

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    ArdoSetPluginKind(ArdoPluginKind::UI);
    return &gPlugin;
}
