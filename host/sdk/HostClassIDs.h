#pragma once

// The stand-in host's own classes, interfaces, implementations and services.
// Where the plug-ins' code names a host id by its number, the stand-in
// answers that number for the same role (0x104, 0x10E, 0x120, 0x15F, 0x101A,
// 0x1631C, 0xE02, 0x501, 0x52C, 0x238, 0x2C04, 0xE1E, the subject and
// observer, the notification protocols and the signals); the rest are
// numbers of its own, from 0x7F0000 up.

#include "HostIds.h"

// The host itself, as the owner of its implementations.
inline constexpr PluginID kHostPluginID{0x7F0000};

// Classes.
inline constexpr ClassID kSessionBoss{0x7F0100};
inline constexpr ClassID kAppBoss{0x7F0101};
inline constexpr ClassID kWorkspaceBoss{0x7F0102};
inline constexpr ClassID kDocBoss{0x7F0103};
inline constexpr ClassID kSpreadBoss{0x7F0104};
inline constexpr ClassID kPageBoss{0x7F0105};
inline constexpr ClassID kSplineItemBoss{0x7F0106};
inline constexpr ClassID kTextStoryBoss{0x7F0107};
inline constexpr ClassID kCommandSequenceBoss{0x7F0108};
// The command a notification about new page items names as its changer:
// its item list holds the items, its state is 2 (done).
inline constexpr ClassID kNewPageItemCmdBoss{0x2C19};

// Interfaces.
inline constexpr PMIID IID_IOBJECTMODEL{0x104};
inline constexpr PMIID IID_IPLUGINLIST{0x10E};
inline constexpr PMIID IID_IK2SERVICEREGISTRY{0x120};
inline constexpr PMIID IID_IDOCFILEHANDLER{0x15F};
inline constexpr PMIID IID_IUNDOFACILITY{0x101A};
inline constexpr PMIID IID_IBLACKBOXDATA{0x1631C};
inline constexpr PMIID IID_IDOCUMENT{0xE02};
inline constexpr PMIID IID_IDOCUMENTSIGNALDATA{0xE1E};
inline constexpr PMIID IID_ISPREADLIST{0x501};
inline constexpr PMIID IID_IPAGELIST{0x52C};
inline constexpr PMIID IID_ISTORYLIST{0x238};
inline constexpr PMIID IID_IHIERARCHY{0x2C04};
inline constexpr PMIID IID_ISESSION{0x7F0001};
inline constexpr PMIID IID_IAPPLICATION{0x7F0002};
inline constexpr PMIID IID_IDOCUMENTLIST{0x7F0003};
inline constexpr PMIID IID_IK2SERVICEPROVIDER{0x7F0010};
inline constexpr PMIID IID_ISTARTUPSHUTDOWN{0x7F0011};
inline constexpr PMIID IID_IRESPONDER{0x7F0012};
inline constexpr PMIID IID_ISIGNALMGR{0x7F0013};
inline constexpr PMIID IID_ICOMMAND{0x7F0020};
inline constexpr PMIID IID_ICOMMANDSEQUENCE{0x7F0021};
inline constexpr PMIID IID_ISUBJECT{281};
inline constexpr PMIID IID_IOBSERVER{282};
inline constexpr PMIID IID_IDATABASEOBSERVER{0x7F0014};
// Signal data on the signal manager: one story (515), a list of stories
// (539).
inline constexpr PMIID IID_ISTORYSIGNALDATA{0x221};
inline constexpr PMIID IID_ISTORYLISTSIGNALDATA{0x1001};
// A yes/no state of the session (an IBoolData): while it is set, the host
// opens documents for its own purposes and the plug-ins leave them alone on
// the open signals.
inline constexpr PMIID IID_IQUIETOPENFLAG{0xE0C};
inline constexpr PMIID IID_ISCRIPTPROVIDER{0x7F0015};

// Notification protocols. Commands notify their document's subject under
// kCommandProtocol before and after they run (the change is the command's
// class, the changer the command); page items added to or removed from a
// document notify under kDocHierarchyProtocol.
inline constexpr PMIID kCommandProtocol{4114};
inline constexpr PMIID kDocHierarchyProtocol{11306};

// Implementations the plug-ins may name in their boss classes.
inline constexpr ImplementationID kStartupShutdownProviderImpl{0x7F0200};
// The host's subject (ISubject.h), for plug-in classes that notify.
inline constexpr ImplementationID kSubjectImpl{0x7F0400};

// Services. A responder service's ids are the signals it responds to.
inline constexpr ServiceID kStartupShutdownService{0x7F0300};
// Document signals: new, open, save, save-as, save-a-copy, revert and
// close, before, during and after.
inline constexpr ServiceID kBeforeNewDocSignal{0xE0A};
inline constexpr ServiceID kDuringNewDocSignal{0xE0B};
inline constexpr ServiceID kAfterNewDocSignal{0xE0C};
inline constexpr ServiceID kBeforeOpenDocSignal{0xE0D};
inline constexpr ServiceID kDuringOpenDocSignal{0xE0E};
inline constexpr ServiceID kAfterOpenDocSignal{0xE0F};
inline constexpr ServiceID kBeforeSaveDocSignal{0xE10};
inline constexpr ServiceID kAfterSaveDocSignal{0xE11};
inline constexpr ServiceID kBeforeSaveAsDocSignal{0xE12};
inline constexpr ServiceID kAfterSaveAsDocSignal{0xE13};
inline constexpr ServiceID kBeforeSaveACopyDocSignal{0xE14};
inline constexpr ServiceID kDuringSaveACopyDocSignal{0xE15};
inline constexpr ServiceID kAfterSaveACopyDocSignal{0xE16};
inline constexpr ServiceID kBeforeRevertDocSignal{0xE17};
inline constexpr ServiceID kAfterRevertDocSignal{0xE18};
inline constexpr ServiceID kBeforeCloseDocSignal{0xE19};
inline constexpr ServiceID kAfterCloseDocSignal{0xE1A};
// Story signals: a story was made (data: the story), stories are about to
// go (data: the list).
inline constexpr ServiceID kNewStorySignal{515};
inline constexpr ServiceID kDeleteStorySignal{539};
