#pragma once

// ArdoModel's identifiers: its plug-in id, the interfaces both plug-ins ask
// for, its implementations and classes, and the keys of the plug-in data
// kept in the host's black-box stores. The spaces overlap in numbers (0xC1A00
// is the plug-in, a black-box key and the prefix of everything else), which
// the separate id types keep apart.

#include "HostIds.h"

inline constexpr PluginID kArdoModelPluginID{0xC1A00};

// Interfaces.
inline constexpr PMIID IID_ITWPAGEDATA{0xC1A03};
inline constexpr PMIID IID_ITWSPREADAUTOTAGDATAPERSIST{0xC1A25};
inline constexpr PMIID IID_ITWDOCAUTOTAGDATAPERSIST{0xC1A26};
inline constexpr PMIID IID_ITWPAGEAUTOTAGDATAPERSIST{0xC1A27};
inline constexpr PMIID IID_IARDOLOGINDATA{0xC1A28};
inline constexpr PMIID IID_ITWTRANSDOCDATA{0xC1A29};
inline constexpr PMIID IID_IARDOCHECKINMESSAGE{0xC1A2A};
inline constexpr PMIID IID_IARDOENGINEIDLETASK{0xC1A2B};  // on the session
inline constexpr PMIID IID_ITWTRANSPAGEDATA{0xC1A2C};
inline constexpr PMIID IID_IDLDOCOBSERVER{0xC1A2E};  // the model's document observer, on documents
inline constexpr PMIID IID_ITWXMLSNAPSHOTINTERFACE{0xC1A31};
inline constexpr PMIID IID_IARDOMODELUTILS{0xC1A34};
inline constexpr PMIID IID_IARDOPRIVILEGES{0xC1A37};
inline constexpr PMIID IID_ITWTEXTMODELDATAPERSIST{0xC1A3D};
inline constexpr PMIID IID_IARDOKILLUSERMESSAGE{0xC1A3E};

// Implementations.
inline constexpr ImplementationID kTwPageDataPersistImpl{0xC1A07};
inline constexpr ImplementationID kArdoAutotagDataPersistImpl{0xC1A81};
inline constexpr ImplementationID kArdoAutotagDocDataPersistImpl{0xC1A82};
inline constexpr ImplementationID kArdoAutotagPageDataPersistImpl{0xC1A83};
inline constexpr ImplementationID kArdoLoginDataModelImpl{0xC1A84};
inline constexpr ImplementationID kTwTransDocDataImpl{0xC1A85};
inline constexpr ImplementationID kArdoMStartupShutdownImpl{0xC1A88};
inline constexpr ImplementationID kArdoCheckinMessageImpl{0xC1A89};
inline constexpr ImplementationID kTwTransPageDataImpl{0xC1A8B};
inline constexpr ImplementationID kTwXMLSnapshotInterfaceImpl{0xC1A94};
inline constexpr ImplementationID kArdoModelUtilsImpl{0xC1A98};
inline constexpr ImplementationID kArdoPrivilegesModelImpl{0xC1A9B};
inline constexpr ImplementationID kArdoTextModelDataPersistImpl{0xC1AA2};
inline constexpr ImplementationID kArdoKillUserMessageImpl{0xC1AA4};

// Classes.
inline constexpr ClassID kArdoMStartupShutdownBoss{0xC1A88};  // ArdoModel's start-up service

// Black-box keys.
inline constexpr BlackBoxKey kTwDocDataKey{0xC1A00};       // document data; the old key of item data
inline constexpr BlackBoxKey kTwItemDataKey{0xC1A01};      // page-item data
inline constexpr BlackBoxKey kTwLocalUsersKey{0xC1A0A};    // the annotation layer's local login data
inline constexpr BlackBoxKey kTwOldMathDataKey{0xC1A13};   // the old key of math data
inline constexpr BlackBoxKey kTwMathDataKey{0xC1A14};      // page-item math data
