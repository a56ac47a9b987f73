// ArdoUI's resources: its id, its start-up service and idle task on the
// session, its tag marks (the draw-event handler's service, the text
// adornments and the global adornment's service), its action component,
// action filter, suppressed UI and command interceptor, and its menu actions
// (from the action table); its error-string service and the autotag
// layer's layout action.

#include "ArdoAutotagLayoutAction.h"
#include "DLActionComponent.h"
#include "HostClassIDs.h"
#include "IControlView.h"
#include "IClipboard.h"
#include "IDragDrop.h"
#include "IErrorStringService.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "HostUIIDs.h"
#include "ITextAdornment.h"
#include "ITwAnnotDoc.h"
#include "IArdoAutotagDoc.h"
#include "ISprite.h"
#include "ITool.h"
#include "TwLayerIDs.h"
#include "TwLayerTools.h"
#include "TwModelIDs.h"
#include "PluginUIResources.h"
#include "TwPanelIDs.h"
#include "TwUIIDs.h"
#include "TwUIToolkitIDs.h"
#include "TwDAMIDs.h"
#include "TwPropertyIDs.h"

namespace {

// A tracker's boss: the tracker, its sprite and the shapes the sprite draws.
std::vector<BossInterface> AnnotTrackerBoss(ImplementationID tracker)
{
    // The annotation trackers differ only in the tracker implementation passed in. They share one
    // sprite and one shape data implementation, so a change to either shows in the text, sketch
    // and select tools alike.
    return {{IID_ITRACKER, tracker}, {IID_ISPRITE, kAnnotSpriteImpl}, {IID_ITWANNOTSHAPEDATA, kTwAnnotShapeDataImpl}};
}

// The autotag counterpart of AnnotTrackerBoss, with a sprite and a shape data interface of its
// own. Shape data is found under a different interface id in each family, so a sprite of one
// cannot work on a tracker boss of the other.
std::vector<BossInterface> AutotagTrackerBoss(ImplementationID tracker)
{
    return {{IID_ITRACKER, tracker},
            {IID_ISPRITE, kArdoAutotagSpriteImpl},
            {IID_IARDOAUTOTAGSHAPEDATA, kArdoAutotagShapeDataImpl}};
}

// The class table behind the plug-in's objects. It is built on the first call and kept in a
// function-local static, so each later call returns the same table and the reference stays valid
// while the plug-in runs. The first list defines classes of the plug-in's own; the second adds
// interfaces to the host's session and document classes. Those additions are why QueryIdleTask and
// QuerySelectionObserver in TwStartupShutdown.cpp can ask the session for their interfaces.
const PluginResources& TwUIResources()
{
    // Each class entry gives the class id, a parent class (kInvalidClass, so none is inherited
    // from), pairs of interface and implementation, and the class's name as text. A service class
    // pairs IID_IK2SERVICEPROVIDER, which tells the host what kind of service it is, with the
    // interface that does the work. Each palette takes two classes: a panel on the shared
    // kJucePanelViewImpl and a view with its own implementation. If the idle task's entry on the
    // session were dropped, StartClient would get a null task and skip the steps that depend on
    // it, the mini server among them.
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
         {kTwDLStringServiceBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kErrorStringProviderImpl}, {IID_IERRORSTRINGSERVICE, kTwDLStringServiceImpl}},
          "kTwDLStringServiceBoss"},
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
          "kTwContentViewBoss"},
         {kArdoImportPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoImportPanelBoss"},
         {kArdoImportViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kArdoImportViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoImportViewBoss"},
         {kArdoObjectPropertyPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoObjectPropertyPanelBoss"},
         {kArdoObjectPropertyViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kArdoObjectPropertyViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoObjectPropertyViewBoss"},
         // The DAM panel, the handler that carries a dragged binary and the
         // layout's helper that takes its drop.
         {kArdoDAMPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoDAMPanelBoss"},
         {kArdoDAMViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kArdoDAMViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoDAMViewBoss"},
         {kTwDAMDEHandlerBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kDataExchangeHandlerProviderImpl},
           {IID_IDATAEXCHANGEHANDLER, kTwDAMDEHandlerImpl},
           {IID_ITWDAMSCRAPDATA, kTwDAMScrapDataImpl}},
          "kTwDAMDEHandlerBoss"},
         {kTwDAMDNDFlavorHelperBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kDragDropTargetFlavorHelperProviderImpl},
           {IID_IDRAGDROPTARGETFLAVORHELPER, kTwDAMDNDFlavorHelperImpl}},
          "kTwDAMDNDFlavorHelperBoss"},
         // The tools of the annotation and autotag layers, their trackers
         // and the registers that pair them.
         {kAnnotTextToolBoss, kInvalidClass, {{IID_ITOOL, kAnnotTextToolImpl}}, "kAnnotTextToolBoss"},
         {kAnnotSketchToolBoss, kInvalidClass, {{IID_ITOOL, kAnnotSketchToolImpl}}, "kAnnotSketchToolBoss"},
         {kAnnotSelectToolBoss,
          kInvalidClass,
          {{IID_ITOOL, kAnnotSelectToolImpl}, {IID_ITWANNOTSELECTEVENTHANDLER, kTwAnnotSelectEventHandlerImpl}},
          "kAnnotSelectToolBoss"},
         {kAnnotTextTrackerBoss, kInvalidClass, AnnotTrackerBoss(kAnnotTextTrackerImpl), "kAnnotTextTrackerBoss"},
         {kAnnotSketchTrackerBoss, kInvalidClass, AnnotTrackerBoss(kAnnotSketchTrackerImpl), "kAnnotSketchTrackerBoss"},
         {kAnnotSelectTrackerBoss, kInvalidClass, AnnotTrackerBoss(kAnnotSelectTrackerImpl), "kAnnotSelectTrackerBoss"},
         {kAnnotTrackerRegisterBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kTrackerRegisterProviderImpl},
           {IID_ITRACKERREGISTER, kAnnotTrackerRegisterImpl}},
          "kAnnotTrackerRegisterBoss"},
         {kArdoAutotagToolBoss, kInvalidClass, {{IID_ITOOL, kArdoAutotagToolImpl}}, "kArdoAutotagToolBoss"},
         {kArdoAutotagSelectToolBoss,
          kInvalidClass,
          {{IID_ITOOL, kArdoAutotagSelectToolImpl},
           {IID_IARDOAUTOTAGSELECTEVENTHANDLER, kArdoAutotagSelectEventHandlerImpl}},
          "kArdoAutotagSelectToolBoss"},
         {kArdoAutotagTrackerBoss,
          kInvalidClass,
          AutotagTrackerBoss(kArdoAutotagShapeTrackerImpl),
          "kArdoAutotagTrackerBoss"},
         {kArdoAutotagSelectTrackerBoss,
          kInvalidClass,
          AutotagTrackerBoss(kArdoAutotagSelectTrackerImpl),
          "kArdoAutotagSelectTrackerBoss"},
         {kArdoAutotagTrackerRegisterBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kTrackerRegisterProviderImpl},
           {IID_ITRACKERREGISTER, kArdoAutotagTrackerRegisterImpl}},
          "kArdoAutotagTrackerRegisterBoss"},
         // The autotag shapes follow the layout's Deselect All.
         {kArdoAutotagLayoutActionBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kLayoutActionProviderImpl}, {IID_ILAYOUTACTION, kArdoAutotagLayoutActionImpl}},
          "kArdoAutotagLayoutActionBoss"},
         {kArdoAutotagPanelBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kJucePanelViewImpl}, {IID_IPANELCONTROLDATA, kPanelControlDataImpl}},
          "kArdoAutotagPanelBoss"},
         {kArdoAutotagViewBoss,
          kInvalidClass,
          {{IID_ICONTROLVIEW, kTwAutotagViewImpl}, {IID_IDRAGDROPSOURCE, kTwIDCCDragDropSourceImpl}},
          "kArdoAutotagViewBoss"}},
        {{kSessionBoss,
          {{IID_ITWIDLETASK, kTwIdleTaskImpl}, {IID_ITWSELECTIONOBSERVER, kCTwDLSelectionObserverImpl}}},
         // The document's annotations and autotag regions on all its spreads.
         {kDocBoss, {{IID_ITWANNOTDOC, kTwAnnotDocImpl}, {IID_IARDOAUTOTAGDOC, kArdoAutotagDocImpl}}}}};
    return resources;
}

// The registration is given the function and not the table, so the table can be built when it is
// first asked for. Nothing else uses the object by name; it is here for what its construction
// does.
PluginResourcesRegistration gResources(&TwUIResources);

// The menu actions (from the action table) and the panels, listed in the
// host's Window menu.
const PluginUIResources& TwUIMenus()
{
    // A lambda fills the value once, so the result can be const although the actions are appended
    // in a loop. The tools and panels are fixed lists; the actions start empty. Every tool and
    // every panel or view class named here also needs its entry in TwUIResources, so a new palette
    // has to be added in both places, with the same two class ids.
    static const PluginUIResources resources = [] {
        PluginUIResources made{kArdoUIPluginID,
                               {},
                               {{kAnnotSelectToolBoss},
                                {kAnnotSketchToolBoss},
                                {kAnnotTextToolBoss},
                                {kArdoAutotagSelectToolBoss},
                                {kArdoAutotagToolBoss}},
                               {{kArdoToolInfoPanelWidget, kArdoToolInfoPanelBoss, kArdoToolInfoViewWidget,
                                 kArdoToolInfoViewBoss, "Tool Info", 260, 220},
                                {kArdoTemplateBoxPanelWidget, kArdoTemplateBoxPanelBoss, kArdoTemplateBoxViewWidget,
                                 kArdoTemplateBoxViewBoss, "Template Box", 260, 60},
                                {kArdoAnnotPanelWidget, kArdoAnnotPanelBoss, kArdoAnnotViewWidget, kArdoAnnotViewBoss,
                                 "Annotations", 390, 250},
                                {kTwContentPanelWidget, kTwContentPanelBoss, kTwContentViewWidget, kTwContentViewBoss,
                                 "Content", 260, 420},
                                {kArdoDAMPanelWidget, kArdoDAMPanelBoss, kArdoDAMViewWidget, kArdoDAMViewBoss, "DAM",
                                 420, 320},
                                {kArdoAutotagPanelWidget, kArdoAutotagPanelBoss, kArdoAutotagViewWidget,
                                 kArdoAutotagViewBoss, "Autotag", 250, 225},
                                {kArdoObjectPropertyPanelWidget, kArdoObjectPropertyPanelBoss,
                                 kArdoObjectPropertyViewWidget, kArdoObjectPropertyViewBoss, "Object Property", 420,
                                 520},
                                {kArdoImportPanelWidget, kArdoImportPanelBoss, kArdoImportViewWidget,
                                 kArdoImportViewBoss, "Import", 260, 220}},
                               {}};
        // Counts only the actions that go into a menu, in table order. If the first and third
        // entries have a menu path and the second has none, they get positions 1 and 2, without a
        // gap.
        double position = 1;
        // An entry without a menu path is left out of the menus but stays in the action table. The
        // action id comes from the entry's number, so n = 5 gives 0x186205. Each action names the
        // same component class, which therefore has to tell the actions apart by id. Reordering
        // the table moves the menu items but does not change their ids.
        for (const DLActionEntry* entry = DLActionsBegin(); entry != DLActionsEnd(); ++entry)
            if (entry->menuPath != nullptr)
                made.actions.push_back({TwAction(entry->n), kDLActionComponentBoss, entry->item, entry->menuPath,
                                        position++, entry->enabling});
        return made;
    }();
    return resources;
}

// Registers the menus, tools and panels apart from the classes they refer to, again by passing the
// function.
PluginUIResourcesRegistration gMenus(&TwUIMenus);

}  // namespace

// Never called: refers to every registration, so that none is left out of
// the plug-in although no code names the classes.
void TwUIReferenceImplementations()
{
    // The names are those given to CREATE_PMINTERFACE, as at the end of TwStartupShutdown.cpp, and
    // not the implementation ids. When a class is added to the table above, its implementation
    // belongs here too: otherwise the linker may drop its object file, and the host would find an
    // id with nothing behind it.
    REFERENCE_PMINTERFACE(TwStartupShutdown);
    REFERENCE_PMINTERFACE(TwIdleTask);
    // One drag source serves the view class of every palette, and JucePanelView below serves every
    // panel class, so each is listed once.
    REFERENCE_PMINTERFACE(TwIDCCDragDropSource);
    REFERENCE_PMINTERFACE(JucePanelView);
    // The dialog view and its controller have no entry in the class table above, so this list
    // cannot be derived from that table alone.
    REFERENCE_PMINTERFACE(TwDialogView);
    REFERENCE_PMINTERFACE(JuceDlgDialogController);
    REFERENCE_PMINTERFACE(DLDrawEHSrvc);
    REFERENCE_PMINTERFACE(DLDrawEvtHandler);
    // The four registrations of TwTextAdornments.cpp. The last two sit together on kArdoGTABoss:
    // the provider announces the service and the adornment draws.
    REFERENCE_PMINTERFACE(CTwDLTextAdornment);
    REFERENCE_PMINTERFACE(ArdoInsPointAdornment);
    REFERENCE_PMINTERFACE(ArdoGTAServiceProvider);
    REFERENCE_PMINTERFACE(ArdoGlobalTextAdornment);
    // Carries out the menu actions: TwUIMenus names its class for each one.
    REFERENCE_PMINTERFACE(DLActionComponent);
    // The filter, the suppressed UI and the interceptor are services whose provider
    // implementations are not in this list; only the working half of each is.
    REFERENCE_PMINTERFACE(ArdoActionFilter);
    REFERENCE_PMINTERFACE(SuppUISuppressedUI);
    REFERENCE_PMINTERFACE(DLCommandInterceptor);
    // Sits on the session. Startup attaches it in local and client mode, and Shutdown detaches it
    // in any mode.
    REFERENCE_PMINTERFACE(CTwDLSelectionObserver);
    // The document and link responders each bring a provider of their own, so both halves are
    // listed.
    REFERENCE_PMINTERFACE(DocWchServiceProvider);
    REFERENCE_PMINTERFACE(DocWchResponder);
    REFERENCE_PMINTERFACE(CusDtLnkRespServiceProvider);
    REFERENCE_PMINTERFACE(CusDtLnkLinkResponder);
    REFERENCE_PMINTERFACE(TwDLStringService);
    REFERENCE_PMINTERFACE(ArdoToolInfoView);
    REFERENCE_PMINTERFACE(ArdoTemplateBoxView);
    REFERENCE_PMINTERFACE(ArdoImportView);
    REFERENCE_PMINTERFACE(TwAnnotView);
    // These two are added to the host's document class and not to a class of the plug-in.
    REFERENCE_PMINTERFACE(TwAnnotDoc);
    REFERENCE_PMINTERFACE(ArdoAutotagDoc);
    REFERENCE_PMINTERFACE(TwContentView);
    REFERENCE_PMINTERFACE(ArdoDAMView);
    // The scrap data and the handler below share one class, so the handler can reach the dragged
    // data through its own object.
    REFERENCE_PMINTERFACE(TwDAMScrapData);
    REFERENCE_PMINTERFACE(TwDAMDEHandler);
    REFERENCE_PMINTERFACE(TwDAMDNDFlavorHelper);
    REFERENCE_PMINTERFACE(AnnotSelectTool);
    REFERENCE_PMINTERFACE(AnnotSketchTool);
    REFERENCE_PMINTERFACE(AnnotTextTool);
    // Each tracker has its own class, made by AnnotTrackerBoss; the sprite and shape data they
    // share follow once.
    REFERENCE_PMINTERFACE(AnnotSelectTracker);
    REFERENCE_PMINTERFACE(AnnotSketchTracker);
    REFERENCE_PMINTERFACE(AnnotTextTracker);
    REFERENCE_PMINTERFACE(AnnotSprite);
    REFERENCE_PMINTERFACE(TwAnnotShapeData);
    // Present only on the select tool's class; the sketch and text tools have no such interface.
    REFERENCE_PMINTERFACE(TwAnnotSelectEventHandler);
    REFERENCE_PMINTERFACE(AnnotTrackerRegister);
    // The autotag layer repeats the annotation layer's pattern: tools, trackers, a shared sprite
    // and shape data, a handler for the select tool and a tracker register.
    REFERENCE_PMINTERFACE(ArdoAutotagTool);
    REFERENCE_PMINTERFACE(ArdoAutotagSelectTool);
    REFERENCE_PMINTERFACE(ArdoAutotagShapeTracker);
    REFERENCE_PMINTERFACE(ArdoAutotagSelectTracker);
    REFERENCE_PMINTERFACE(ArdoAutotagSprite);
    REFERENCE_PMINTERFACE(ArdoAutotagShapeData);
    REFERENCE_PMINTERFACE(ArdoAutotagSelectEventHandler);
    REFERENCE_PMINTERFACE(ArdoAutotagTrackerRegister);
    REFERENCE_PMINTERFACE(TwAutotagView);
    REFERENCE_PMINTERFACE(ArdoObjectPropertyView);
    REFERENCE_PMINTERFACE(ArdoAutotagLayoutAction);
}
