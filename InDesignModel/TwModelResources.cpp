// ArdoModel's resources: its id, its start-up service, its text attribute
// classes and the interfaces it adds to the host's session workspace,
// documents, spreads, pages and stories. This file also makes the linker
// keep every implementation registration of the model library.

#include "HostClassIDs.h"
#include "ICommandData.h"
#include "ITextEdits.h"
#include "ITextStoryThread.h"
#include "HostLayoutIDs.h"
#include "IK2ServiceRegistry.h"
#include "IAttrReport.h"
#include "ITextCommandHooks.h"
#include "ImplementationRegistry.h"
#include "TwDLPreferenceCommands.h"
#include "TwModelIDs.h"

namespace {

// Builds the table in three parts: the plug-in's id and name, the boss classes it defines, and the
// interfaces it adds to bosses of the host. A class entry gives its id, its parent (kInvalidClass
// for none), its pairs of interface and implementation, and its name; an addition gives just the
// host's class and the pairs. The preference commands are appended last from their own table, each
// with kTwDLPreferencesImpl, the implementation that kWorkspaceBoss also carries, so a command
// holds its values in the same form as the stored preferences.
PluginResources MakeResources()
{
    // An interface can be queried from a boss only if a pair here puts it there, so a new
    // implementation needs a pair in this table and a line in TwModelReferenceImplementations. One
    // interface id may have different implementations on different bosses, as IID_ICOMMAND does.
    // HostDataImplementation supplies a data implementation for the interface it is given, and the
    // pair may expose it under another id: kHidTxtMementoBoss offers the one for IID_IUIDDATA as
    // IID_IHIDTXTMEMENTOITEM, which keeps its meaning apart from a plain UID.
    PluginResources resources{
        kArdoModelPluginID,
        "ArdoModel",
        {{kArdoMStartupShutdownBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kArdoMStartupShutdownImpl}},
          "kArdoMStartupShutdownBoss"},
         {kModelDocWchResponderBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kModelDocWchServiceProviderImpl}, {IID_IRESPONDER, kModelDocWchResponderImpl}},
          "kModelDocWchResponderBoss"},
         {kArdoModelScriptBoss,
          kInvalidClass,
          {{IID_ISCRIPTPROVIDER, kTwDLImgTagScriptProviderImpl}},
          "kArdoItemScriptBoss"},
         {kArdoAppScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, kArdoAppScriptProviderImpl}}, "kArdoAppScriptBoss"},
         {kArdoDocScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, kArdoDocScriptProviderImpl}}, "kArdoDocScriptBoss"},
         {kArdoEngineScriptBoss,
          kInvalidClass,
          {{IID_ISCRIPTPROVIDER, kArdoEngineScriptProviderImpl}},
          "kArdoEngineScriptBoss"},
         {kArdoPageScriptBoss,
          kInvalidClass,
          {{IID_ISCRIPTPROVIDER, kArdoPageScriptProviderImpl}},
          "kArdoPageScriptBoss"},
         {kArdoMathScriptBoss,
          kInvalidClass,
          {{IID_ISCRIPTPROVIDER, kArdoMathmlScriptProviderImpl}},
          "kArdoMathScriptBoss"},
         {kArdoTextScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, kTwDLScriptProviderImpl}}, "kArdoTextScriptBoss"},
         {kArdoInsPointAttrBoss,
          kInvalidClass,
          {{IID_IARDOINSPOINTDATAATTR, kArdoInsPointDataAttrImpl}, {IID_IATTRREPORT, kArdoInsPointAttrReportImpl}},
          "kArdoInsPointAttrBoss"},
         {kTwDLTextHooksBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kTextCommandHookProviderImpl},
           {IID_ITEXTCOMMANDPREPROCESS, kCTwDLTextPreProcessImpl},
           {IID_ITEXTCOMMANDPOSTPROCESS, kCTwDLTextPostProcessImpl}},
          "kTwDLTextHooksBoss"},
         {kNewEiFromLibraryCmdBoss,
          kInvalidClass,
          {{IID_ICOMMAND, kNewEiFromLibraryCmdImpl}},
          "kNewEiFromLibraryCmdBoss"},
         {kTwDLTagAttrBoss,
          kInvalidClass,
          {{IID_ITWDLDATATAGTEXTATTR, kTwDLDataTagTextAttrImpl}, {IID_IATTRREPORT, kTwDLTxtAttrReportImpl}},
          "kTwDLTagAttrBoss"},
         {kDLItemSuiteLayoutCSBBoss,
          kInvalidClass,
          {{IID_IDLITEMSUITE, kDLItemSuiteLayoutCSBImpl}},
          "kDLItemSuiteLayoutCSBBoss"},
         {kCTwDLTextSuiteCSBBoss, kInvalidClass, {{IID_ITWDLTEXTSUITE, kCTwDLTextSuiteCSBImpl}}, "kCTwDLTextSuiteCSBBoss"},
         {kHidTxtOwnedItemBoss,
          kInvalidClass,
          {{IID_IHIDTXTMODEL, kHidTxtModelImpl},
           {IID_ITEXTSTORYTHREADDICT, kHidTxtStoryThreadDictImpl},
           {IID_ITEXTSTORYTHREAD, kHidTxtStoryThreadImpl},
           {IID_IOWNEDITEM, kHidTxtOwnedItemImpl},
           {IID_IPARCELLIST, kHidTxtParcelListImpl},
           {IID_ITEXTPARCELLISTDATA, kHidTxtParcelListDataImpl},
           {IID_ITEXTPARCELLISTCOMPOSER, kHidTxtParcelListComposerImpl}},
          "kHidTxtOwnedItemBoss"},
         {kHidTxtMementoBoss,
          kInvalidClass,
          {{IID_ITEXTMODELMEMENTO, kHidTxtMementoImpl},
           {IID_IHIDTXTMEMENTOITEM, HostDataImplementation(IID_IUIDDATA)}},
          "kHidTxtMementoBoss"},
         {kHidTxtModelCreateCmdBoss,
          kInvalidClass,
          {{IID_ICOMMAND, kHidTxtModelCreateCmdImpl}, {IID_IINTDATA, HostDataImplementation(IID_IINTDATA)}},
          "kHidTxtModelCreateCmdBoss"},
         {kHidTxtModelModifyTextCmdBoss,
          kInvalidClass,
          {{IID_ICOMMAND, kHidTxtModelModifyTextCmdImpl}, {IID_ISTRINGDATA, HostDataImplementation(IID_ISTRINGDATA)}},
          "kHidTxtModelModifyTextCmdBoss"},
         {kHidTxtModelDeleteCmdBoss,
          kInvalidClass,
          {{IID_ICOMMAND, kHidTxtModelDeleteCmdImpl}},
          "kHidTxtModelDeleteCmdBoss"},
         {kHidTxtModelCopyCmdBoss,
          kInvalidClass,
          {{IID_ICOMMAND, kHidTxtModelCopyCmdImpl}, {IID_IHIDTXTCOPYTARGET, HostDataImplementation(IID_IUIDDATA)}},
          "kHidTxtModelCopyCmdBoss"}},
        {
            {kSessionBoss, {{IID_IARDOENGINEIDLETASK, kArdoEngineIdleTaskImpl}}},
            {kWorkspaceBoss,
             {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl},
              {IID_IARDOPRIVILEGES, kArdoPrivilegesModelImpl},
              {IID_IARDOMODELUTILS, kArdoModelUtilsImpl},
              {IID_IARDOCONTENTMANAGER, kArdoContentManagerImpl},
              {IID_IARDOEICONTENTMANAGER, kArdoEIContentManagerImpl},
              {IID_IARDOCHECKINMESSAGE, kArdoCheckinMessageImpl},
              {IID_IARDOKILLUSERMESSAGE, kArdoKillUserMessageImpl},
              {IID_ITWDLPREFERENCES, kTwDLPreferencesImpl},
              {IID_IARDOTAGUTILS, kArdoTagUtilsImpl}}},
            {kDocBoss,
             {{IID_ITWDOCAUTOTAGDATAPERSIST, kArdoAutotagDocDataPersistImpl},
              {IID_IDLDOCOBSERVER, kDLDocObserverImpl},
              {IID_IDLDATABASEOBSERVER, kDLDatabaseObserverImpl},
              {IID_ITWTRANSDOCDATA, kTwTransDocDataImpl},
              {IID_IARDOIDCOMMANDSDATAMANAGER, kArdoIDCommandsDataManagerImpl}}},
            {kSpreadBoss,
             {{IID_ITWANNOTDATAPERSIST, kTwAnnotDataPersistImpl},
              {IID_ITWSPREADAUTOTAGDATAPERSIST, kArdoAutotagDataPersistImpl},
              {IID_IARDOSPREADAUTOTAGDATA, kArdoSpreadAutotagDataImpl}}},
            {kPageBoss,
             {{IID_ITWPAGEDATA, kTwPageDataPersistImpl},
              {IID_ITWPAGEAUTOTAGDATAPERSIST, kArdoAutotagPageDataPersistImpl},
              {IID_IARDOPAGEAUTOTAGDATA, kArdoPageAutotagDataImpl},
              {IID_ITWTRANSPAGEDATA, kTwTransPageDataImpl}}},
            {kSelectionBoss, {{IID_IDLITEMSUITE, kDLItemSuiteASBImpl}, {IID_ITWDLTEXTSUITE, kCTwDLTextSuiteASBImpl}}},
            {kTextStoryBoss,
             {{IID_ITWTEXTMODELDATAPERSIST, kArdoTextModelDataPersistImpl},
              {IID_ITWXMLSNAPSHOTINTERFACE, kTwXMLSnapshotInterfaceImpl},
              {IID_IARDOEDTSTORYOBSERVER, kArdoEdtStoryObserverImpl}}},
        }};
    // The preference commands, each with its data.
    for (auto* command = TwDLPreferenceCommandsBegin(); command != TwDLPreferenceCommandsEnd(); ++command)
        resources.classes.push_back(
            {command->commandClass,
             kInvalidClass,
             {{IID_ICOMMAND, command->implementation}, {IID_ITWDLPREFERENCES, kTwDLPreferencesImpl}},
             command->name});
    // The classes written out above come first, then the preference commands in the order of their
    // table.
    return resources;
}

const PluginResources& TwModelResources()
{
    // Built once, on the first call; later calls return the same object, so the reference stays
    // valid while the plug-in is loaded.
    static const PluginResources resources = MakeResources();
    return resources;
}

// Takes the function and not the table, so MakeResources runs no earlier than the first call of
// TwModelResources. Nothing else names this object: constructing it during static initialization
// is its whole use.
PluginResourcesRegistration gResources(&TwModelResources);

}  // namespace

// Never called: refers to every registration, so that none is left out of
// the plug-in although no code names the classes.
void TwModelReferenceImplementations()
{
    // Each name must be the class name given to its registration macro, not the implementation id;
    // these five match the CREATE_PERSIST_PMINTERFACE lines in TwDataPersist.cpp. If a line is
    // missing, the table can still name the implementation's id while its registration is left out
    // of the plug-in.
    REFERENCE_PMINTERFACE(TwPageDataPersist);
    REFERENCE_PMINTERFACE(ArdoTextModelDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagDocDataPersist);
    REFERENCE_PMINTERFACE(ArdoAutotagPageDataPersist);
    REFERENCE_PMINTERFACE(TwAnnotDataPersist);
    REFERENCE_PMINTERFACE(ArdoSpreadAutotagData);
    REFERENCE_PMINTERFACE(ArdoPageAutotagData);
    // A text attribute boss pairs its data with a report under IID_IATTRREPORT: these two belong
    // to kArdoInsPointAttrBoss, the next two to kTwDLTagAttrBoss.
    REFERENCE_PMINTERFACE(ArdoInsPointDataAttr);
    REFERENCE_PMINTERFACE(ArdoInsPointAttrReport);
    REFERENCE_PMINTERFACE(CTwDLDataTagTextAttr);
    REFERENCE_PMINTERFACE(CTwDLTxtAttrReport);
    // One line is enough although several bosses use this implementation, the workspace and the
    // preference commands: registration goes by implementation, not by boss.
    REFERENCE_PMINTERFACE(CTwDLPreferences);
    // The preference commands do not appear in the written-out classes of MakeResources; the loop
    // there adds them. A new one needs an entry in the TwDLPreferenceCommands table and a line
    // here.
    REFERENCE_PMINTERFACE(TwDLSetTagHilitedCmd);
    REFERENCE_PMINTERFACE(TwDLSetContinueTagCmd);
    REFERENCE_PMINTERFACE(TwDLSetShowUntaggedTextCmd);
    REFERENCE_PMINTERFACE(TwDLSetShowRedPageCmd);
    REFERENCE_PMINTERFACE(TwDLSetShowAnnotLayerCmd);
    REFERENCE_PMINTERFACE(TwDLSetAnnotDefaultValuesCmd);
    REFERENCE_PMINTERFACE(TwDLSetShowInsertionPointsCmd);
    REFERENCE_PMINTERFACE(TwDLSetShowAutotagLayerCmd);
    // Both sit on kModelDocWchResponderBoss: the provider tells the host which service the boss
    // offers, and the responder receives the signals.
    REFERENCE_PMINTERFACE(ModelDocWchServiceProvider);
    REFERENCE_PMINTERFACE(ModelDocWchResponder);
    REFERENCE_PMINTERFACE(DLDocObserver);
    REFERENCE_PMINTERFACE(DLDatabaseObserver);
    REFERENCE_PMINTERFACE(ArdoEdtStoryObserver);
    // Each script provider down to TwDLScriptProvider is the sole implementation on a boss of its
    // own, since they all answer to IID_ISCRIPTPROVIDER and a boss holds one implementation per
    // interface.
    REFERENCE_PMINTERFACE(ArdoAppScriptProvider);
    REFERENCE_PMINTERFACE(ArdoDocScriptProvider);
    REFERENCE_PMINTERFACE(ArdoEngineScriptProvider);
    REFERENCE_PMINTERFACE(ArdoPageScriptProvider);
    REFERENCE_PMINTERFACE(TwDLImgTagScriptProvider);
    REFERENCE_PMINTERFACE(ArdoMathmlScriptProvider);
    REFERENCE_PMINTERFACE(TwDLScriptProvider);
    REFERENCE_PMINTERFACE(TwTransDocData);
    REFERENCE_PMINTERFACE(TwTransPageData);
    // Added to kTextStoryBoss, so every story has its own. TwDLTextUpdateManager::QueueTagsOfRange
    // hands its entries to this interface.
    REFERENCE_PMINTERFACE(TwXMLSnapshotInterface);
    // Names such as this one end in Impl because the class itself does; the id in the table has a
    // k in front.
    REFERENCE_PMINTERFACE(ArdoLoginDataModelImpl);
    REFERENCE_PMINTERFACE(ArdoPrivilegesModelImpl);
    REFERENCE_PMINTERFACE(ArdoModelUtils);
    REFERENCE_PMINTERFACE(ArdoTagUtils);
    REFERENCE_PMINTERFACE(ArdoEngineIdleTask);
    // The two hooks share kTwDLTextHooksBoss and work as a pair around one text command: what the
    // first notes before the edit, the second needs after it, and TwDLTextUpdateManager holds it
    // in between.
    REFERENCE_PMINTERFACE(CTwDLTextPreProcess);
    REFERENCE_PMINTERFACE(CTwDLTextPostProcess);
    REFERENCE_PMINTERFACE(ArdoContentManager);
    REFERENCE_PMINTERFACE(ArdoIDCommandsDataManager);
    REFERENCE_PMINTERFACE(ArdoEIContentManagerImpl);
    REFERENCE_PMINTERFACE(NewEiFromLibraryCmd);
    REFERENCE_PMINTERFACE(ArdoMStartupShutdown);
    REFERENCE_PMINTERFACE(ArdoCheckinMessageImpl);
    REFERENCE_PMINTERFACE(ArdoKillUserMessageImpl);
    // The hidden text's model, thread, dictionary, owned item and parcel list classes all sit on
    // kHidTxtOwnedItemBoss, so code holding one of these interfaces can query the others from the
    // same object. HidTxtMemento is apart, on kHidTxtMementoBoss.
    REFERENCE_PMINTERFACE(HidTxtModel);
    REFERENCE_PMINTERFACE(HidTxtStoryThreadDict);
    REFERENCE_PMINTERFACE(HidTxtStoryThread);
    REFERENCE_PMINTERFACE(HidTxtOwnedItem);
    REFERENCE_PMINTERFACE(HidTxtMemento);
    REFERENCE_PMINTERFACE(HidTxtParcelList);
    REFERENCE_PMINTERFACE(HidTxtParcelListData);
    REFERENCE_PMINTERFACE(HidTxtParcelListComposer);
    // The commands differ in the data their bosses carry: an integer for create, a string for
    // modify, a target UID for copy, and no data interface for delete.
    REFERENCE_PMINTERFACE(HidTxtModelCreateCmd);
    REFERENCE_PMINTERFACE(HidTxtModelModifyTextCmd);
    REFERENCE_PMINTERFACE(HidTxtModelDeleteCmd);
    REFERENCE_PMINTERFACE(HidTxtModelCopyCmd);
    // Each suite comes in two halves under one interface id. The ASB half sits on kSelectionBoss,
    // where callers query it, and passes the work to the CSB half of the selection in force, so
    // both must be registered.
    REFERENCE_PMINTERFACE(DLItemSuiteASB);
    REFERENCE_PMINTERFACE(DLItemSuiteLayoutCSB);
    REFERENCE_PMINTERFACE(CTwDLTextSuiteASB);
    REFERENCE_PMINTERFACE(CTwDLTextSuiteCSB);
}
