#pragma once

// The annotation panel's view, classes and widgets.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kTwAnnotViewImpl{0x18625C};

inline constexpr ClassID kArdoAnnotPanelBoss{0x1862A0};
inline constexpr ClassID kArdoAnnotViewBoss{0x1862A1};

inline constexpr WidgetID kArdoAnnotPanelWidget{0x1862A0};
inline constexpr WidgetID kArdoAnnotViewWidget{0x1862A1};
