/*
 * Gives the host's bare numbers a distinct constant type per id space, so that handing a class id
 * to something that takes an interface id does not pass as the right type. The interface headers
 * take their kDefaultIID from here, which makes a number changed here change what those types are
 * asked for by default. A number must be unique within its own type, but it may recur in another.
 * As inline constants the ids can be included by many sources and still have one definition each.
 */
#pragma once

// ArdoModel's identifiers: its plug-in id, the interfaces both plug-ins ask
// for, its implementations and classes, and the keys of the plug-in data
// kept in the host's black-box stores. The spaces overlap in numbers (0xC1A00
// is the plug-in, a black-box key and the prefix of everything else), which
// the separate id types keep apart.

#include "HostIds.h"

// The plug-in's own id, typed apart from the black-box key kTwDocDataKey, which has the same
// number 0xC1A00.
inline constexpr PluginID kArdoModelPluginID{0xC1A00};

// Interfaces.
inline constexpr PMIID IID_ITWPAGEDATA{0xC1A03};
// The numbers in this block do not run in order (0xC1A38 comes before 0xC1A33, for example), so
// search the whole block before giving a new interface a number.
inline constexpr PMIID IID_ITWDLDATATAGTEXTATTR{0xC1A06};
// Found on two kinds of object: the session's workspace, where it holds the live preferences, and
// the commands that change them, where it carries the new values. The id alone does not say which
// of the two a caller has reached.
inline constexpr PMIID IID_ITWDLPREFERENCES{0xC1A09};
inline constexpr PMIID IID_ITWANNOTDATAPERSIST{0xC1A1E};
inline constexpr PMIID IID_IHIDTXTMODEL{0xC1A1F};
// This id and the next name a role of IUIDData, not an interface type of their own. Ask for them
// by these ids explicitly, since a query by the type's default id does not name the role.
inline constexpr PMIID IID_IHIDTXTMEMENTOITEM{0xC1A20};  // the memento's hidden text (an IUIDData)
inline constexpr PMIID IID_IHIDTXTCOPYTARGET{0xC1A21};   // the copy command's target story (an IUIDData)
// The spread, document and page ids, and IID_ITWTEXTMODELDATAPERSIST for stories, all lead to
// ITwDataPersist. That type therefore has no kDefaultIID, and each query must name the id that
// fits the host object.
inline constexpr PMIID IID_ITWSPREADAUTOTAGDATAPERSIST{0xC1A25};
inline constexpr PMIID IID_ITWDOCAUTOTAGDATAPERSIST{0xC1A26};
inline constexpr PMIID IID_ITWPAGEAUTOTAGDATAPERSIST{0xC1A27};
inline constexpr PMIID IID_IARDOLOGINDATA{0xC1A28};
// State under this interface lasts only while the document is open, unlike the blobs reached
// through the persist ids above.
inline constexpr PMIID IID_ITWTRANSDOCDATA{0xC1A29};
inline constexpr PMIID IID_IARDOCHECKINMESSAGE{0xC1A2A};
inline constexpr PMIID IID_IARDOENGINEIDLETASK{0xC1A2B};  // on the session
inline constexpr PMIID IID_ITWTRANSPAGEDATA{0xC1A2C};
inline constexpr PMIID IID_IDLDATABASEOBSERVER{0xC1A2D};
inline constexpr PMIID IID_IDLDOCOBSERVER{0xC1A2E};  // the model's document observer, on documents
inline constexpr PMIID IID_IARDOSPREADAUTOTAGDATA{0xC1A2F};
inline constexpr PMIID IID_IARDOPAGEAUTOTAGDATA{0xC1A30};
inline constexpr PMIID IID_ITWXMLSNAPSHOTINTERFACE{0xC1A31};
inline constexpr PMIID IID_IARDOEDTSTORYOBSERVER{0xC1A32};
inline constexpr PMIID IID_IARDOMODELUTILS{0xC1A34};
inline constexpr PMIID IID_IARDOTAGUTILS{0xC1A35};
inline constexpr PMIID IID_IARDOCONTENTMANAGER{0xC1A36};
inline constexpr PMIID IID_IDLITEMSUITE{0xC1A38};
inline constexpr PMIID IID_ITWDLTEXTSUITE{0xC1A33};
inline constexpr PMIID IID_IARDOPRIVILEGES{0xC1A37};
inline constexpr PMIID IID_IARDOEICONTENTMANAGER{0xC1A39};
// Names a kind of notification, not something to query an object for. It still has the type PMIID,
// so its number must differ from those of the interfaces around it.
inline constexpr PMIID IID_ARDOIDCOMMANDPROTOCOL{0xC1A3B};  // a notification protocol
inline constexpr PMIID IID_IARDOIDCOMMANDSDATAMANAGER{0xC1A3C};  // on documents
// The story's id for ITwDataPersist; it stands apart from its three siblings at 0xC1A25 to
// 0xC1A27.
inline constexpr PMIID IID_ITWTEXTMODELDATAPERSIST{0xC1A3D};
inline constexpr PMIID IID_IARDOKILLUSERMESSAGE{0xC1A3E};
inline constexpr PMIID IID_IARDOINSPOINTDATAATTR{0xC1A3F};

// Implementations.
inline constexpr ImplementationID kTwPageDataPersistImpl{0xC1A07};
// Implementation numbers are a space of their own: 0xC1A14 is also the key of math data, and
// 0xC1A3B below is also the command protocol's interface id. Only the type tells them apart, so
// never pass such a number on as a plain integer.
inline constexpr ImplementationID kTwDLDataTagTextAttrImpl{0xC1A14};
inline constexpr ImplementationID kTwDLTxtAttrReportImpl{0xC1A18};
inline constexpr ImplementationID kTwDLPreferencesImpl{0xC1A1A};
inline constexpr ImplementationID kTwDLSetTagHilitedCmdImpl{0xC1A1B};
inline constexpr ImplementationID kTwDLSetContinueTagCmdImpl{0xC1A3B};
inline constexpr ImplementationID kTwDLSetShowUntaggedTextCmdImpl{0xC1A3F};
inline constexpr ImplementationID kTwDLSetShowRedPageCmdImpl{0xC1A4E};
inline constexpr ImplementationID kTwDLSetShowAnnotLayerCmdImpl{0xC1A5E};
inline constexpr ImplementationID kTwDLSetAnnotDefaultValuesCmdImpl{0xC1A69};
inline constexpr ImplementationID kTwDLSetShowInsertionPointsCmdImpl{0xC1A7F};
inline constexpr ImplementationID kTwDLSetShowAutotagLayerCmdImpl{0xC1A80};
inline constexpr ImplementationID kTwAnnotDataPersistImpl{0xC1A61};
inline constexpr ImplementationID kArdoAutotagDataPersistImpl{0xC1A81};
inline constexpr ImplementationID kArdoAutotagDocDataPersistImpl{0xC1A82};
inline constexpr ImplementationID kArdoAutotagPageDataPersistImpl{0xC1A83};
inline constexpr ImplementationID kArdoLoginDataModelImpl{0xC1A84};
inline constexpr ImplementationID kModelDocWchServiceProviderImpl{0xC1A86};
inline constexpr ImplementationID kModelDocWchResponderImpl{0xC1A87};
inline constexpr ImplementationID kTwTransDocDataImpl{0xC1A85};
inline constexpr ImplementationID kArdoMStartupShutdownImpl{0xC1A88};
inline constexpr ImplementationID kArdoCheckinMessageImpl{0xC1A89};
inline constexpr ImplementationID kArdoEngineIdleTaskImpl{0xC1A8A};
inline constexpr ImplementationID kTwTransPageDataImpl{0xC1A8B};
inline constexpr ImplementationID kDLDatabaseObserverImpl{0xC1A8C};
inline constexpr ImplementationID kDLDocObserverImpl{0xC1A8D};
inline constexpr ImplementationID kArdoSpreadAutotagDataImpl{0xC1A8E};
inline constexpr ImplementationID kArdoPageAutotagDataImpl{0xC1A8F};
inline constexpr ImplementationID kTwDLImgTagScriptProviderImpl{0xC1A90};
inline constexpr ImplementationID kTwDLScriptProviderImpl{0xC1A91};
inline constexpr ImplementationID kCTwDLTextPostProcessImpl{0xC1A92};
inline constexpr ImplementationID kCTwDLTextPreProcessImpl{0xC1A93};
inline constexpr ImplementationID kTwXMLSnapshotInterfaceImpl{0xC1A94};
inline constexpr ImplementationID kArdoEdtStoryObserverImpl{0xC1A95};
inline constexpr ImplementationID kArdoModelUtilsImpl{0xC1A98};
inline constexpr ImplementationID kArdoTagUtilsImpl{0xC1A99};
inline constexpr ImplementationID kArdoContentManagerImpl{0xC1A9A};
// The hidden text's implementations take the unbroken run 0xC1A6F to 0xC1A7A, so a further one
// needs a number from elsewhere.
inline constexpr ImplementationID kHidTxtModelImpl{0xC1A6F};
inline constexpr ImplementationID kHidTxtStoryThreadDictImpl{0xC1A70};
inline constexpr ImplementationID kHidTxtStoryThreadImpl{0xC1A71};
inline constexpr ImplementationID kHidTxtOwnedItemImpl{0xC1A72};
inline constexpr ImplementationID kHidTxtMementoImpl{0xC1A73};
inline constexpr ImplementationID kHidTxtParcelListImpl{0xC1A74};
inline constexpr ImplementationID kHidTxtParcelListDataImpl{0xC1A75};
inline constexpr ImplementationID kHidTxtParcelListComposerImpl{0xC1A76};
inline constexpr ImplementationID kHidTxtModelCreateCmdImpl{0xC1A77};
inline constexpr ImplementationID kHidTxtModelModifyTextCmdImpl{0xC1A78};
inline constexpr ImplementationID kHidTxtModelDeleteCmdImpl{0xC1A79};
inline constexpr ImplementationID kHidTxtModelCopyCmdImpl{0xC1A7A};
// The host's selection architecture splits a suite in two: an implementation on the abstract
// selection, which passes calls on, and one on a concrete selection, which does the work. Of the
// two, only the concrete side has a class id below.
inline constexpr ImplementationID kDLItemSuiteASBImpl{0xC1A9C};
inline constexpr ImplementationID kDLItemSuiteLayoutCSBImpl{0xC1A9D};
inline constexpr ImplementationID kCTwDLTextSuiteASBImpl{0xC1A96};
inline constexpr ImplementationID kCTwDLTextSuiteCSBImpl{0xC1A97};
inline constexpr ImplementationID kArdoPrivilegesModelImpl{0xC1A9B};
inline constexpr ImplementationID kArdoTextModelDataPersistImpl{0xC1AA2};
inline constexpr ImplementationID kArdoAppScriptProviderImpl{0xC1AA3};
inline constexpr ImplementationID kArdoKillUserMessageImpl{0xC1AA4};
inline constexpr ImplementationID kArdoMathmlScriptProviderImpl{0xC1AA5};
inline constexpr ImplementationID kArdoDocScriptProviderImpl{0xC1AA6};
inline constexpr ImplementationID kArdoPageScriptProviderImpl{0xC1AA7};
inline constexpr ImplementationID kArdoInsPointDataAttrImpl{0xC1AA8};
inline constexpr ImplementationID kArdoInsPointAttrReportImpl{0xC1AA9};
inline constexpr ImplementationID kArdoEngineScriptProviderImpl{0xC1AB8};

inline constexpr ImplementationID kArdoEIContentManagerImpl{0xC1A9E};
inline constexpr ImplementationID kNewEiFromLibraryCmdImpl{0xC1AA0};
inline constexpr ImplementationID kArdoIDCommandsDataManagerImpl{0xC1AA1};

// Classes.
inline constexpr ClassID kNewEiFromLibraryCmdBoss{0xC1A56};  // the library-entity command
inline constexpr ClassID kArdoMStartupShutdownBoss{0xC1A88};  // ArdoModel's start-up service
inline constexpr ClassID kTwDLTagAttrBoss{0xC1A09};          // the tag text attribute
// This id and the next lie outside the 0xC1A range because the classes are ArdoUI's. They must
// stay equal to the ids ArdoUI gives those classes, or the model will name adornments that do not
// exist.
inline constexpr ClassID kArdoTagAdornmentBoss{0x18620A};    // ArdoUI's tag adornment
inline constexpr ClassID kArdoInsPointAdornmentBoss{0x18625D};  // ArdoUI's insertion-point adornment
inline constexpr ClassID kArdoInsPointAttrBoss{0xC1A5B};
// The tag-display preference commands.
inline constexpr ClassID kTwDLSetTagHilitedCmdBoss{0xC1A0B};
inline constexpr ClassID kTwDLSetContinueTagCmdBoss{0xC1A1F};
inline constexpr ClassID kTwDLSetShowUntaggedTextCmdBoss{0xC1A21};
inline constexpr ClassID kTwDLSetShowRedPageCmdBoss{0xC1A30};
inline constexpr ClassID kTwDLSetShowAnnotLayerCmdBoss{0xC1A3A};
inline constexpr ClassID kTwDLSetAnnotDefaultValuesCmdBoss{0xC1A44};
inline constexpr ClassID kTwDLSetShowInsertionPointsCmdBoss{0xC1A4D};
inline constexpr ClassID kTwDLSetShowAutotagLayerCmdBoss{0xC1A4F};
inline constexpr ClassID kTwDLTextHooksBoss{0xC1A92};      // the text-command hooks
// The classes run from 0xC1A47 to 0xC1A4C, their implementations are 0xC1A72, 0xC1A73 and 0xC1A77
// to 0xC1A7A. No fixed offset leads from one to the other.
inline constexpr ClassID kHidTxtOwnedItemBoss{0xC1A47};      // the hidden text
inline constexpr ClassID kHidTxtMementoBoss{0xC1A48};
inline constexpr ClassID kHidTxtModelCreateCmdBoss{0xC1A49};
inline constexpr ClassID kHidTxtModelModifyTextCmdBoss{0xC1A4A};
inline constexpr ClassID kHidTxtModelDeleteCmdBoss{0xC1A4B};
inline constexpr ClassID kHidTxtModelCopyCmdBoss{0xC1A4C};
inline constexpr ClassID kDLItemSuiteLayoutCSBBoss{0xC1A9D};  // the concrete page-item suite
inline constexpr ClassID kCTwDLTextSuiteCSBBoss{0xC1A97};     // the concrete text suite
inline constexpr ClassID kModelDocWchResponderBoss{0xC1A86};  // the responder service
// Each script class has the same number as one script provider implementation, 0xC1A90 being
// kTwDLImgTagScriptProviderImpl too. Keep the pairs in step when adding one.
inline constexpr ClassID kArdoModelScriptBoss{0xC1A90};       // the script providers, by object
inline constexpr ClassID kArdoTextScriptBoss{0xC1A91};
inline constexpr ClassID kArdoAppScriptBoss{0xC1AA3};
inline constexpr ClassID kArdoMathScriptBoss{0xC1AA5};
inline constexpr ClassID kArdoDocScriptBoss{0xC1AA6};
inline constexpr ClassID kArdoPageScriptBoss{0xC1AA7};
inline constexpr ClassID kArdoEngineScriptBoss{0xC1AB8};  // the engine's document transfer      // the insertion-point text attribute

// Black-box keys.
inline constexpr BlackBoxKey kTwDocDataKey{0xC1A00};       // document data; the old key of item data
inline constexpr BlackBoxKey kTwItemDataKey{0xC1A01};      // page-item data
inline constexpr BlackBoxKey kTwLocalUsersKey{0xC1A0A};    // the annotation layer's local login data
inline constexpr BlackBoxKey kTwOldMathDataKey{0xC1A13};   // the old key of math data
// Differs from the old key 0xC1A13 by one; data stored under either is not found by asking for the
// other.
inline constexpr BlackBoxKey kTwMathDataKey{0xC1A14};      // page-item math data
