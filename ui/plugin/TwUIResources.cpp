// ArdoUI's resources: its id and its start-up service.

#include "HostClassIDs.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "TwUIIDs.h"

namespace {

const PluginResources& TwUIResources()
{
    static const PluginResources resources{
        kArdoUIPluginID,
        "ArdoUI",
        {{kTwStartupShutdownBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kTwStartupShutdownImpl}},
          "kTwStartupShutdownBoss"}},
        {}};
    return resources;
}

PluginResourcesRegistration gResources(&TwUIResources);

}  // namespace
