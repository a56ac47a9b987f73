// ArdoUI's resources: its id, its start-up service and idle task on the
// session, its action component, action filter, suppressed UI and command
// interceptor, and its menu actions (from the action table).

#include "DLActionComponent.h"
#include "HostClassIDs.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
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
    REFERENCE_PMINTERFACE(DLActionComponent);
    REFERENCE_PMINTERFACE(ArdoActionFilter);
    REFERENCE_PMINTERFACE(SuppUISuppressedUI);
    REFERENCE_PMINTERFACE(DLCommandInterceptor);
}
