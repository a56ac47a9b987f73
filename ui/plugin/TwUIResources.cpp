// ArdoUI's resources: its id, its start-up service and its idle task on the
// session.

#include "HostClassIDs.h"
#include "IControlView.h"
#include "IDragDrop.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "PluginUIResources.h"
#include "TwPanelIDs.h"
#include "TwUIIDs.h"
#include "TwUIToolkitIDs.h"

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
         // The palettes: a JUCE panel holding its view.
         {kArdoTemplateBoxPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoTemplateBoxPanelBoss"},
         {kArdoTemplateBoxViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kArdoTemplateBoxViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoTemplateBoxViewBoss"},
         {kArdoToolInfoPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoToolInfoPanelBoss"},
         {kArdoToolInfoViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kArdoToolInfoViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoToolInfoViewBoss"}},
        {{kSessionBoss,
          {{IID_ITWIDLETASK, kTwIdleTaskImpl}, {IID_ITWSELECTIONOBSERVER, kCTwDLSelectionObserverImpl}}}}};
    return resources;
}

PluginResourcesRegistration gResources(&TwUIResources);

// The panels, listed in the host's Window menu.
const PluginUIResources& TwPanelResources()
{
    static const PluginUIResources resources{
        kArdoUIPluginID,
        {},
        {},
        {{kArdoToolInfoPanelWidget, kArdoToolInfoPanelBoss, kArdoToolInfoViewWidget, kArdoToolInfoViewBoss,
          "Tool Info", 260, 220},
         {kArdoTemplateBoxPanelWidget, kArdoTemplateBoxPanelBoss, kArdoTemplateBoxViewWidget,
          kArdoTemplateBoxViewBoss, "Template Box", 260, 60}},
        {}};
    return resources;
}

PluginUIResourcesRegistration gPanelResources(&TwPanelResources);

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
    REFERENCE_PMINTERFACE(CTwDLSelectionObserver);
    REFERENCE_PMINTERFACE(ArdoToolInfoView);
    REFERENCE_PMINTERFACE(ArdoTemplateBoxView);
}
