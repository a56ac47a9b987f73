// ArdoUI's resources: its id, its start-up service and idle task on the
// session, its tag marks (the draw-event handler's service, the text
// adornments and the global adornment's service), its action component,
// action filter, suppressed UI and command interceptor, and its menu actions
// (from the action table).

#include "DLActionComponent.h"
#include "HostClassIDs.h"
#include "IControlView.h"
#include "IDragDrop.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "HostUIIDs.h"
#include "ITextAdornment.h"
#include "ITwAnnotDoc.h"
#include "IArdoAutotagDoc.h"
#include "TwLayerIDs.h"
#include "TwModelIDs.h"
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
          "kDLCommandInterceptorBoss"},
         {kDocWchResponderBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kDocWchServiceProviderImpl}, {IID_IRESPONDER, kDocWchResponderImpl}},
          "kDocWchResponderBoss"},
         {kCusDtLnkResponderBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kCusDtLnkRespServiceProviderImpl}, {IID_IRESPONDER, kCusDtLnkLinkResponderImpl}},
          "kCusDtLnkResponderBoss"},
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
          "kArdoToolInfoViewBoss"},
         {kArdoAnnotPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoAnnotPanelBoss"},
         {kArdoAnnotViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kTwAnnotViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoAnnotViewBoss"},
         {kTwContentPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kTwContentPanelBoss"},
         {kTwContentViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kTwContentViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kTwContentViewBoss"}},
        {{kSessionBoss,
          {{IID_ITWIDLETASK, kTwIdleTaskImpl}, {IID_ITWSELECTIONOBSERVER, kCTwDLSelectionObserverImpl}}},
         // The document's annotations and autotag regions on all its spreads.
         {kDocBoss, {{IID_ITWANNOTDOC, kTwAnnotDocImpl}, {IID_IARDOAUTOTAGDOC, kArdoAutotagDocImpl}}}}};
    return resources;
}

PluginResourcesRegistration gResources(&TwUIResources);

// The menu actions (from the action table) and the panels, listed in the
// host's Window menu.
const PluginUIResources& TwUIMenus()
{
    static const PluginUIResources resources = [] {
        PluginUIResources made{kArdoUIPluginID,
                               {},
                               {},
                               {{kArdoToolInfoPanelWidget, kArdoToolInfoPanelBoss, kArdoToolInfoViewWidget,
                                 kArdoToolInfoViewBoss, "Tool Info", 260, 220},
                                {kArdoTemplateBoxPanelWidget, kArdoTemplateBoxPanelBoss, kArdoTemplateBoxViewWidget,
                                 kArdoTemplateBoxViewBoss, "Template Box", 260, 60},
                                {kArdoAnnotPanelWidget, kArdoAnnotPanelBoss, kArdoAnnotViewWidget, kArdoAnnotViewBoss,
                                 "Annotations", 390, 250},
                                {kTwContentPanelWidget, kTwContentPanelBoss, kTwContentViewWidget, kTwContentViewBoss,
                                 "Content", 260, 325}},
                               {}};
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
    REFERENCE_PMINTERFACE(CTwDLSelectionObserver);
    REFERENCE_PMINTERFACE(DocWchServiceProvider);
    REFERENCE_PMINTERFACE(DocWchResponder);
    REFERENCE_PMINTERFACE(CusDtLnkRespServiceProvider);
    REFERENCE_PMINTERFACE(CusDtLnkLinkResponder);
    REFERENCE_PMINTERFACE(ArdoToolInfoView);
    REFERENCE_PMINTERFACE(ArdoTemplateBoxView);
    REFERENCE_PMINTERFACE(TwAnnotView);
    REFERENCE_PMINTERFACE(TwAnnotDoc);
    REFERENCE_PMINTERFACE(ArdoAutotagDoc);
    REFERENCE_PMINTERFACE(TwContentView);
}
