// ArdoUI's resources: its id, its start-up service and idle task on the
// session, its tag marks (the draw-event handler's service, the text
// adornments and the global adornment's service), its action component,
// action filter, suppressed UI and command interceptor, and its menu actions
// (from the action table).

#include "DLActionComponent.h"
#include "HostClassIDs.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "HostUIIDs.h"
#include "ITextAdornment.h"
#include "TwModelIDs.h"
#include "PluginUIResources.h"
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
          "kArdoGTABoss"},
         {kDLActionComponentBoss,
          kInvalidClass,
          {{IID_IACTIONCOMPONENT, kDLActionComponentImpl}},
          "kDLActionComponentBoss"},
         {kArdoActionFilterBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kActionFilterProviderImpl}, {IID_IACTIONFILTER, kArdoActionFilterImpl}},
          "kArdoActionFilterBoss"},
         {kSuppUISuppressedUIBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kSuppressedUIProviderImpl}, {IID_ISUPPRESSEDUI, kSuppUISuppressedUIImpl}},
          "kSuppUISuppressedUIBoss"},
         {kDLCommandInterceptorBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kCommandInterceptorProviderImpl},
           {IID_ICOMMANDINTERCEPTOR, kDLCommandInterceptorImpl}},
          "kDLCommandInterceptorBoss"}},
        {{kSessionBoss, {{IID_ITWIDLETASK, kTwIdleTaskImpl}}}}};
    return resources;
}

PluginResourcesRegistration gResources(&TwUIResources);

const PluginUIResources& TwUIMenus()
{
    static const PluginUIResources resources = [] {
        PluginUIResources made{kArdoUIPluginID, {}, {}, {}, {}};
        double position = 1;
        for (const DLActionEntry* entry = DLActionsBegin(); entry != DLActionsEnd(); ++entry)
            made.actions.push_back({TwAction(entry->n), kDLActionComponentBoss, entry->item, entry->menuPath,
                                    position++});
        return made;
    }();
    return resources;
}

PluginUIResourcesRegistration gMenus(&TwUIMenus);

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
    REFERENCE_PMINTERFACE(DLActionComponent);
    REFERENCE_PMINTERFACE(ArdoActionFilter);
    REFERENCE_PMINTERFACE(SuppUISuppressedUI);
    REFERENCE_PMINTERFACE(DLCommandInterceptor);
}
