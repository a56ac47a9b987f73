/*
 * Fixes the numbers by which the panel is identified; panel class and panel widget share one
 * value, and so do the view's.
 */
#pragma once

// The object property panel's view, classes and widgets.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kArdoObjectPropertyViewImpl{0x186282};

inline constexpr ClassID kArdoObjectPropertyPanelBoss{0x1862E6};
inline constexpr ClassID kArdoObjectPropertyViewBoss{0x1862E7};

inline constexpr WidgetID kArdoObjectPropertyPanelWidget{0x1862E6};
inline constexpr WidgetID kArdoObjectPropertyViewWidget{0x1862E7};
