#pragma once

// The identifiers of the host's user interface: actions, widgets, tools,
// trackers, panels, drawing and drag and drop. Numbers the plug-ins name
// are the host's (the action component 0xD201, the draw-event service
// 0x1602, the tracker registry's layout widget 0x1D003, the event
// dispatcher 0x10A); the rest are the stand-in's own, from 0x7F0D00 up.

#include "HostIds.h"

// Menu actions and widgets: numbers of spaces of their own.
using ActionID = HostId<struct ActionIdSpace>;
using WidgetID = HostId<struct WidgetIdSpace>;

// Interfaces.
inline constexpr PMIID IID_IACTIONCOMPONENT{0xD201};
inline constexpr PMIID IID_IDRWEVTHANDLER{0x1602};
inline constexpr PMIID IID_IEVENTDISPATCHER{0x10A};
inline constexpr PMIID IID_IEVENTHANDLER{0x7F0D01};
inline constexpr PMIID IID_IACTIONFILTER{0x7F0D02};
inline constexpr PMIID IID_ISUPPRESSEDUI{0x7F0D03};
inline constexpr PMIID IID_IACTIONMANAGER{0x7F0D04};
inline constexpr PMIID IID_IDRWEVTDISPATCHER{0x7F0D05};
inline constexpr PMIID IID_ITOOL{0x7F0D06};
inline constexpr PMIID IID_ITOOLBOXUTILS{0x19B};
inline constexpr PMIID IID_ITRACKER{0x7F0D07};
inline constexpr PMIID IID_ITRACKERREGISTER{0x7F0D08};
inline constexpr PMIID IID_ITRACKERFACTORY{0x7F0D09};
inline constexpr PMIID IID_ICONTROLVIEW{0x601};
inline constexpr PMIID IID_IPANELMGR{0x7F0D0A};
inline constexpr PMIID IID_IDRAGDROPSOURCE{0x7502};
inline constexpr PMIID IID_IDRAGDROPCONTROLLER{0x7F0D0B};
inline constexpr PMIID IID_IDRAGDROPTARGETFLAVORHELPER{0x7F0D0C};
inline constexpr PMIID IID_IDIALOGCONTROLLER{0x7F0D0D};
inline constexpr PMIID IID_IDIALOGMGR{0x7F0D0E};
inline constexpr PMIID IID_ICOMMANDINTERCEPTOR{0x7F0D0F};

// Services.
inline constexpr ServiceID kDrawEventService{0x1602};
inline constexpr ServiceID kActionFilterService{0x7F0D20};
inline constexpr ServiceID kSuppressedUIService{0x7F0D21};
inline constexpr ServiceID kTrackerRegisterService{0x7F0D22};
inline constexpr ServiceID kDragDropTargetFlavorHelperService{0x7F0D23};
inline constexpr ServiceID kCommandInterceptorService{0x7F0D24};

// Classes: the layout view (the widget class trackers are registered for),
// the host's own action component and its selection tool.
inline constexpr ClassID kLayoutWidgetBoss{0x1D003};
inline constexpr ClassID kHostActionComponentBoss{0x180A};
// The host's own selection tool (type 1).
inline constexpr ClassID kPointerToolBoss{0x1D010};
inline constexpr ServiceID kDataExchangeHandlerService{0x7F0D25};

// The host's service providers for a plug-in's action filter, suppressed
// UI and command interceptor: a boss naming one of these beside its
// IActionFilter, ISuppressedUI or ICommandInterceptor offers that service.
inline constexpr ImplementationID kActionFilterProviderImpl{0x7F0D50};
inline constexpr ImplementationID kSuppressedUIProviderImpl{0x7F0D51};
inline constexpr ImplementationID kCommandInterceptorProviderImpl{0x7F0D52};
// The host's service provider for a plug-in's tracker register
// (kTrackerRegisterService), beside its ITrackerRegister.
inline constexpr ImplementationID kTrackerRegisterProviderImpl{0x7F0D53};
// The host's service providers for a plug-in's data exchange handler and
// drag-and-drop target flavour helper, beside the handler or helper.
inline constexpr ImplementationID kDataExchangeHandlerProviderImpl{0x7F0D54};
inline constexpr ImplementationID kDragDropTargetFlavorHelperProviderImpl{0x7F0D55};

// The host's own action that applies a master to the selected pages.
inline constexpr uint32_t kApplyMasterToPagesActionID = 6164;
