#pragma once
// The query panel's view, classes and widgets.
#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kArdoQueryViewImpl{0x1862C8};
inline constexpr ClassID kArdoQueryPanelBoss{0x1862C8};
inline constexpr ClassID kArdoQueryViewBoss{0x1862C9};
inline constexpr WidgetID kArdoQueryPanelWidget{0x1862C8};
inline constexpr WidgetID kArdoQueryViewWidget{0x1862C9};
