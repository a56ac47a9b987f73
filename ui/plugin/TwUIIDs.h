#pragma once

// ArdoUI's identifiers: its plug-in id, its implementations, interfaces and
// classes. The spaces overlap in numbers (0x186200 is the plug-in, the
// start-up service's implementation, the idle task's interface and the
// start-up service's class), which the separate id types keep apart.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr PluginID kArdoUIPluginID{0x186200};

// Implementations.
inline constexpr ImplementationID kTwStartupShutdownImpl{0x186200};
inline constexpr ImplementationID kTwIdleTaskImpl{0x186202};
// Tag marks: the draw-event handler, the text adornments.
inline constexpr ImplementationID kDLDrawEHSrvcImpl{0x186210};
inline constexpr ImplementationID kDLDrawEvtHandlerImpl{0x186211};
inline constexpr ImplementationID kCTwDLTextAdornmentImpl{0x186219};
inline constexpr ImplementationID kArdoGTAServiceProviderImpl{0x18623D};
inline constexpr ImplementationID kArdoGlobalTextAdornmentImpl{0x18623E};
inline constexpr ImplementationID kArdoInsPointAdornmentImpl{0x186286};
inline constexpr ImplementationID kDLActionComponentImpl{0x18620c};
inline constexpr ImplementationID kDLCommandInterceptorImpl{0x18620d};
inline constexpr ImplementationID kSuppUISuppressedUIImpl{0x18620e};
inline constexpr ImplementationID kArdoActionFilterImpl{0x186280};
inline constexpr ImplementationID kCTwDLSelectionObserverImpl{0x186217};
inline constexpr ImplementationID kDocWchResponderImpl{0x186203};
inline constexpr ImplementationID kDocWchServiceProviderImpl{0x186204};
inline constexpr ImplementationID kCusDtLnkRespServiceProviderImpl{0x186220};
inline constexpr ImplementationID kCusDtLnkLinkResponderImpl{0x186221};
inline constexpr ImplementationID kTwDLStringServiceImpl{0x18621E};

// Interfaces.
inline constexpr PMIID IID_ITWIDLETASK{0x186200};  // the idle task, on the session
inline constexpr PMIID IID_ITWSELECTIONOBSERVER{0x186208};  // the selection observer, on the session

// Classes.
inline constexpr ClassID kTwStartupShutdownBoss{0x186200};  // ArdoUI's start-up service
inline constexpr ClassID kDLDrawEHBoss{0x186210};            // the draw-event handler's service
inline constexpr ClassID kArdoGTABoss{0x18623D};             // the global text adornment's service
// The tag and insertion-point adornments are on the classes that ArdoModel's
// attribute reports name (kArdoTagAdornmentBoss, kArdoInsPointAdornmentBoss).
inline constexpr ClassID kDLActionComponentBoss{0x186204};  // ArdoUI's action component
inline constexpr ClassID kArdoActionFilterBoss{0x186205};   // the action filter service
inline constexpr ClassID kSuppUISuppressedUIBoss{0x186206}; // the suppressed-UI service
inline constexpr ClassID kDLCommandInterceptorBoss{0x186207};  // the command interceptor service
inline constexpr ClassID kDocWchResponderBoss{0x186203};       // the document signals' responder service
inline constexpr ClassID kCusDtLnkResponderBoss{0x186220};     // the link signals' responder service
inline constexpr ClassID kTwDLStringServiceBoss{0x18621E};     // the error-string service

// The table of ArdoUI's error strings.
inline constexpr int32_t kTwDLErrorStringTable = 650;

// ArdoUI's menu actions: 0x186200 + n.
constexpr ActionID TwAction(uint32_t n) { return ActionID(0x186200 + n); }
// The host's action that the filter hands to ArdoUI's component first.
inline constexpr ActionID kHostMasterPagesAction{6164};
