#pragma once

// The implementations of the toolkit's host glue, and the widget of a JUCE
// dialog's view.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kTwIDCCDragDropSourceImpl{0x186236};
inline constexpr ImplementationID kJucePanelViewImpl{0x186244};
inline constexpr ImplementationID kTwDialogViewImpl{0x186247};
inline constexpr ImplementationID kJuceDlgDialogControllerImpl{0x18624D};

inline constexpr WidgetID kTwDialogViewWidget{0x186217};
