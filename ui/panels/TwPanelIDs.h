/*
 * Gives the template box, tool info, content and import panels the fixed numbers that tie together
 * their classes, view implementations and widgets. Each panel takes two neighbouring numbers, the
 * panel's own and then its view's. The three kinds of id are separate types, so a number has to be
 * unique only within its kind.
 */
#pragma once

// The panels' views, classes and widgets.

#include "HostIds.h"
#include "HostUIIDs.h"

inline constexpr ImplementationID kArdoTemplateBoxViewImpl{0x186284};
inline constexpr ImplementationID kArdoToolInfoViewImpl{0x186285};

inline constexpr ClassID kArdoTemplateBoxPanelBoss{0x186290};
inline constexpr ClassID kArdoTemplateBoxViewBoss{0x186291};
inline constexpr ClassID kArdoToolInfoPanelBoss{0x186292};
inline constexpr ClassID kArdoToolInfoViewBoss{0x186293};

// Widgets repeat the numbers of their classes: 0x186290 is both the template box panel's class and
// its widget.
inline constexpr WidgetID kArdoTemplateBoxPanelWidget{0x186290};
inline constexpr WidgetID kArdoTemplateBoxViewWidget{0x186291};
inline constexpr WidgetID kArdoToolInfoPanelWidget{0x186292};
inline constexpr WidgetID kArdoToolInfoViewWidget{0x186293};

// The content palette.
inline constexpr ImplementationID kTwContentViewImpl{0x186246};
inline constexpr ClassID kTwContentPanelBoss{0x186294};
inline constexpr ClassID kTwContentViewBoss{0x186295};
inline constexpr WidgetID kTwContentPanelWidget{0x186294};
inline constexpr WidgetID kTwContentViewWidget{0x186295};

// The import panel.
inline constexpr ImplementationID kArdoImportViewImpl{0x186283};
inline constexpr ClassID kArdoImportPanelBoss{0x1862F2};
inline constexpr ClassID kArdoImportViewBoss{0x1862F3};
inline constexpr WidgetID kArdoImportPanelWidget{0x1862F2};
inline constexpr WidgetID kArdoImportViewWidget{0x1862F3};
