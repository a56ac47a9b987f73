#pragma once

// Draw events. While the host draws a spread in a view it sends events to
// the handlers registered for them: the draw message of an object first
// (a handler answering true has drawn it, and the host leaves it out), then
// the begin message, what the object holds, and the end message. The order
// for a spread:
//   spread: draw, begin;
//     the pages' layer: draw spread page, begin spread page;
//       each page: draw page, begin page,
//         the master's items (draw, begin master spread ... end master spread),
//       end page;
//     end spread page;
//     each layer: draw layer, begin layer, its items (groups: draw, begin,
//       the group's items, end; other items: draw shape, begin, end), end layer;
//   end spread.
// Handlers are services (kDrawEventService) whose boss carries
// IDrwEvtHandler; the host asks each to register with the dispatcher when
// it first draws. Handlers of one event run from the highest priority down,
// equal priorities in registration order; the first answering true ends
// the event.

#include "HostUIIDs.h"
#include "IPMUnknown.h"

class HostGraphicsPort;

inline constexpr ClassID kDrawSpreadMessage{0x2904};
inline constexpr ClassID kBeginSpreadMessage{0x2905};
inline constexpr ClassID kEndSpreadMessage{0x2906};
inline constexpr ClassID kDrawSpreadPageMessage{0x2907};
inline constexpr ClassID kBeginSpreadPageMessage{0x2908};
inline constexpr ClassID kEndSpreadPageMessage{0x2909};
inline constexpr ClassID kDrawLayerMessage{0x290A};
inline constexpr ClassID kBeginLayerMessage{0x290B};
inline constexpr ClassID kEndLayerMessage{0x290C};
inline constexpr ClassID kDrawPageMessage{0x290D};
inline constexpr ClassID kBeginPageMessage{0x290E};
inline constexpr ClassID kEndPageMessage{0x290F};
inline constexpr ClassID kDrawGroupMessage{0x2910};
inline constexpr ClassID kBeginGroupMessage{0x2911};
inline constexpr ClassID kEndGroupMessage{0x2912};
inline constexpr ClassID kDrawShapeMessage{0x2916};
inline constexpr ClassID kBeginShapeMessage{0x2917};
inline constexpr ClassID kEndShapeMessage{0x2918};
inline constexpr ClassID kDrawMasterSpreadMessage{0x2919};
inline constexpr ClassID kBeginMasterSpreadMessage{0x291A};
inline constexpr ClassID kEndMasterSpreadMessage{0x291B};

// Draw flags: printing or PDF output.
inline constexpr int32_t kDrawFlagPrinting = 0x200;

// Where a drawing goes: the port (spread coordinates while a spread is
// drawn) and whether it is a printer's or a PDF file's.
class GraphicsData {
public:
    GraphicsData(HostGraphicsPort* port, bool printing, bool pdf) : fPort(port), fPrinting(printing), fPDF(pdf) {}
    HostGraphicsPort* GetGraphicsPort() const { return fPort; }
    bool IsPrinting() const { return fPrinting; }
    bool IsPDFOutput() const { return fPDF; }

private:
    HostGraphicsPort* fPort;
    bool fPrinting;
    bool fPDF;
};

// What a handler gets with an event: the object being drawn (its boss, not
// referenced), the draw flags and the graphics data.
struct DrawEventData {
    IPMUnknown* changedBy = nullptr;
    int32_t flags = 0;
    GraphicsData* gd = nullptr;
};

class IDrwEvtHandler;

class IDrwEvtDispatcher : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDRWEVTDISPATCHER;
    virtual void RegisterHandler(ClassID eventId, IDrwEvtHandler* handler, int32_t priority) = 0;
    virtual void UnRegisterHandler(ClassID eventId, IDrwEvtHandler* handler) = 0;
};

class IDrwEvtHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDRWEVTHANDLER;
    virtual void Register(IDrwEvtDispatcher* dispatcher) = 0;
    virtual void UnRegister(IDrwEvtDispatcher* dispatcher) = 0;
    // `eventData` is a DrawEventData. True: the handler has drawn the
    // object (for a draw message) and later handlers are not asked.
    virtual bool HandleDrawEvent(ClassID eventId, void* eventData) = 0;
};
