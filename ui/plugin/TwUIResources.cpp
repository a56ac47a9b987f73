// ArdoUI's resources: its id, its start-up service, its idle task on the
// session, and its tag marks (the draw-event handler's service, the text
// adornments and the global adornment's service).

#include "HostClassIDs.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "HostUIIDs.h"
#include "ITextAdornment.h"
#include "TwModelIDs.h"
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
          "kTwStartupShutdownBoss"},
         {kDLDrawEHBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kDLDrawEHSrvcImpl}, {IID_IDRWEVTHANDLER, kDLDrawEvtHandlerImpl}},
          "kDLDrawEHBoss"},
         {kArdoTagAdornmentBoss, kInvalidClass, {{IID_ITEXTADORNMENT, kCTwDLTextAdornmentImpl}}, "kArdoTagAdornmentBoss"},
         {kArdoInsPointAdornmentBoss,
          kInvalidClass,
          {{IID_ITEXTADORNMENT, kArdoInsPointAdornmentImpl}},
          "kArdoInsPointAdornmentBoss"},
         {kArdoGTABoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kArdoGTAServiceProviderImpl},
           {IID_IGLOBALTEXTADORNMENT, kArdoGlobalTextAdornmentImpl}},
          "kArdoGTABoss"}},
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
    REFERENCE_PMINTERFACE(DLDrawEHSrvc);
    REFERENCE_PMINTERFACE(DLDrawEvtHandler);
    REFERENCE_PMINTERFACE(CTwDLTextAdornment);
    REFERENCE_PMINTERFACE(ArdoInsPointAdornment);
    REFERENCE_PMINTERFACE(ArdoGTAServiceProvider);
    REFERENCE_PMINTERFACE(ArdoGlobalTextAdornment);
}
