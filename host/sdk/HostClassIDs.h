#pragma once

// The stand-in host's own classes, interfaces, implementations and services.
// Where the plug-ins' code names a host id by its number, the stand-in
// answers that number for the same role (0x104, 0x10E, 0x120, 0x15F, 0x101A,
// 0x1631C, 0xE02, 0x501, 0x52C, 0x238, 0x2C04, 0xE1E); the rest are numbers
// of its own, from 0x7F0000 up.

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

// Implementations the plug-ins may name in their boss classes.
inline constexpr ImplementationID kStartupShutdownProviderImpl{0x7F0200};

// Services. A responder service's ids are the signals it responds to.
inline constexpr ServiceID kStartupShutdownService{0x7F0300};
inline constexpr ServiceID kAfterNewDocSignal{3596};
inline constexpr ServiceID kAfterOpenDocSignal{3599};
inline constexpr ServiceID kBeforeSaveDocSignal{3601};
inline constexpr ServiceID kBeforeCloseDocSignal{3609};
inline constexpr ServiceID kAfterCloseDocSignal{3610};
