#pragma once

// The annotation panel's view, classes and widgets.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kTwAnnotViewImpl{0x18625C};

inline constexpr ClassID kArdoAnnotPanelBoss{0x1862A0};
inline constexpr ClassID kArdoAnnotViewBoss{0x1862A1};

// The panel, and its view, whose widget takes the keys for a new note's
// text.
inline constexpr WidgetID kArdoAnnotPanelWidget{0x18623E};
inline constexpr WidgetID kArdoAnnotViewWidget{0x186225};

// The annotation tools: implementations, tool and tracker classes, tool-box
// widgets, and the key handler's interface on the select tool.
inline constexpr ImplementationID kAnnotTextToolImpl{0x186250};
inline constexpr ImplementationID kAnnotTextTrackerImpl{0x186251};
inline constexpr ImplementationID kAnnotSpriteImpl{0x186252};
inline constexpr ImplementationID kTwAnnotShapeDataImpl{0x186254};
inline constexpr ImplementationID kAnnotSketchToolImpl{0x186255};
inline constexpr ImplementationID kAnnotSketchTrackerImpl{0x186256};
inline constexpr ImplementationID kAnnotSelectToolImpl{0x186257};
inline constexpr ImplementationID kAnnotSelectTrackerImpl{0x186258};
inline constexpr ImplementationID kTwAnnotSelectEventHandlerImpl{0x18625F};
inline constexpr ImplementationID kAnnotTrackerRegisterImpl{0x18624F};

inline constexpr ClassID kAnnotTextToolBoss{0x186232};
inline constexpr ClassID kAnnotTextTrackerBoss{0x186233};
inline constexpr ClassID kAnnotSketchToolBoss{0x186234};
inline constexpr ClassID kAnnotSketchTrackerBoss{0x186235};
inline constexpr ClassID kAnnotSelectToolBoss{0x186236};
inline constexpr ClassID kAnnotSelectTrackerBoss{0x186237};
inline constexpr ClassID kAnnotTrackerRegisterBoss{0x1862B8};

inline constexpr WidgetID kAnnotTextToolWidget{0x186221};
inline constexpr WidgetID kAnnotSketchToolWidget{0x186222};
inline constexpr WidgetID kAnnotSelectToolWidget{0x186223};

inline constexpr PMIID IID_ITWANNOTSELECTEVENTHANDLER{0x18621C};

// The autotag tools.
inline constexpr ImplementationID kArdoAutotagShapeDataImpl{0x186275};
inline constexpr ImplementationID kArdoAutotagToolImpl{0x186277};
inline constexpr ImplementationID kArdoAutotagTrackerRegisterImpl{0x186278};
inline constexpr ImplementationID kArdoAutotagShapeTrackerImpl{0x186279};
inline constexpr ImplementationID kArdoAutotagSpriteImpl{0x18627A};
inline constexpr ImplementationID kArdoAutotagSelectToolImpl{0x18627B};
inline constexpr ImplementationID kArdoAutotagSelectEventHandlerImpl{0x18627C};
inline constexpr ImplementationID kArdoAutotagSelectTrackerImpl{0x18627D};

inline constexpr ClassID kArdoAutotagToolBoss{0x18624C};
inline constexpr ClassID kArdoAutotagTrackerBoss{0x18624E};
inline constexpr ClassID kArdoAutotagSelectToolBoss{0x18624F};
inline constexpr ClassID kArdoAutotagSelectTrackerBoss{0x186250};
inline constexpr ClassID kArdoAutotagTrackerRegisterBoss{0x1862B9};

inline constexpr WidgetID kArdoAutotagToolWidget{0x18622A};
inline constexpr WidgetID kArdoAutotagSelectToolWidget{0x18622C};

inline constexpr PMIID IID_IARDOAUTOTAGSELECTEVENTHANDLER{0x186223};
// The autotag panel's view, class and widgets.
inline constexpr ImplementationID kTwAutotagViewImpl{0x186274};
inline constexpr ClassID kArdoAutotagPanelBoss{0x1862A2};
inline constexpr ClassID kArdoAutotagViewBoss{0x1862A3};
inline constexpr WidgetID kArdoAutotagPanelWidget{0x1862A2};
inline constexpr WidgetID kArdoAutotagViewWidget{0x1862A3};
