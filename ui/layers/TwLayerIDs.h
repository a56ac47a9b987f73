#pragma once

// The annotation panel's view, classes and widgets.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kTwAnnotViewImpl{0x18625C};

inline constexpr ClassID kArdoAnnotPanelBoss{0x1862A0};
inline constexpr ClassID kArdoAnnotViewBoss{0x1862A1};

inline constexpr WidgetID kArdoAnnotPanelWidget{0x1862A0};
inline constexpr WidgetID kArdoAnnotViewWidget{0x1862A1};

// The autotag panel's view, class and widgets.
inline constexpr ImplementationID kTwAutotagViewImpl{0x186274};
inline constexpr ClassID kArdoAutotagPanelBoss{0x1862A2};
inline constexpr ClassID kArdoAutotagViewBoss{0x1862A3};
inline constexpr WidgetID kArdoAutotagPanelWidget{0x1862A2};
inline constexpr WidgetID kArdoAutotagViewWidget{0x1862A3};
