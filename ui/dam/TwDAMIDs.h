#pragma once

// The DAM panel's implementations, classes, widgets and interface, and the
// flavour of the binaries dragged from it.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kArdoDAMViewImpl{0x18624C};
inline constexpr ImplementationID kTwDAMDNDFlavorHelperImpl{0x18626B};
inline constexpr ImplementationID kTwDAMDEHandlerImpl{0x18626C};
inline constexpr ImplementationID kTwDAMScrapDataImpl{0x18626D};
// The services that offer the handler and the drop helper.

inline constexpr PMIID IID_ITWDAMSCRAPDATA{0x18621E};

inline constexpr ClassID kArdoDAMPanelBoss{0x1862C8};
inline constexpr ClassID kArdoDAMViewBoss{0x1862C9};
inline constexpr ClassID kTwDAMDEHandlerBoss{0x1862CA};
inline constexpr ClassID kTwDAMDNDFlavorHelperBoss{0x1862CB};

inline constexpr WidgetID kArdoDAMPanelWidget{0x1862C8};
inline constexpr WidgetID kArdoDAMViewWidget{0x1862C9};

// The flavour of a dragged binary.
inline constexpr int32_t kTwDAMFlavor = 0x4D46;
