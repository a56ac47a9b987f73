// ArdoUI's resources: its id, its start-up service and its idle task on the
// session.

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
        {{kSessionBoss, {{IID_ITWIDLETASK, kTwIdleTaskImpl}}}}};
    return resources;
}

PluginResourcesRegistration gResources(&TwUIResources);

}  // namespace

// Never called: refers to every registration, so that none is left out of
// the plug-in although no code names the classes.
void TwUIReferenceImplementations()
{
    REFERENCE_PMINTERFACE(TwStartupShutdown);
    REFERENCE_PMINTERFACE(TwIdleTask);
    REFERENCE_PMINTERFACE(TwIDCCDragDropSource);
    REFERENCE_PMINTERFACE(JucePanelView);
    REFERENCE_PMINTERFACE(TwDialogView);
    REFERENCE_PMINTERFACE(JuceDlgDialogController);
}
