#pragma once

// Drag and drop. A drag starts from a view whose boss carries a drag source
// (IDragDropSource, 0x7502): the host asks it whether a drag may start at
// the mouse-down and then to add its content to the controller: it takes
// the data-exchange handler of its flavour (a service,
// kDataExchangeHandlerService), makes it the source handler, adds drag items
// and promises flavours on them. Over a page item of the layout, the drop
// target's flavour helpers (services, kDragDropTargetFlavorHelperService)
// are asked for their response; a drop runs the command of the first one
// that accepts, with the drop action.

#include "CPMUnknown.h"
#include "HostUIIDs.h"
#include "IEvent.h"

class IDataExchangeHandler;
class IDragDropController;

using PMFlavor = int32_t;

// The drop action.
inline constexpr int32_t kDragDropActionDrop = 2;

// How an object offers a flavour: not at all, or with a priority (lower is
// better).
struct DragDropFlavorResponse {
    bool exists = false;
    int32_t priority = 0;
};

// A drop target's answer: the flavour it takes and how (the copy action,
// default feedback and cursor are 1, 0, 0, 0).
struct DragDropTargetResponse {
    DragDropFlavorResponse flavor;
    int32_t dropAction = 0;
    int32_t feedback = 0;
    int32_t cursor = 0;
    int32_t reserved = 0;
    bool Accepts() const { return flavor.exists; }
};
inline constexpr DragDropTargetResponse kWontAcceptTargetResponse{};

// The flavours of the dragged items.
class DataObjectIterator {
public:
    virtual DragDropFlavorResponse FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const = 0;

protected:
    ~DataObjectIterator() = default;
};

class IDragDropController : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDRAGDROPCONTROLLER;
    // The data-exchange handler of the flavour, referenced; null when no
    // service offers it.
    virtual IDataExchangeHandler* QueryHandler(PMFlavor flavor) = 0;
    virtual void SetSourceHandler(IDataExchangeHandler* handler) = 0;
    // Referenced; null before a source set one.
    virtual IDataExchangeHandler* QuerySourceHandler() = 0;
    // Adds an item to the drag; answers its reference.
    virtual uint32_t AddDragItem(uint32_t itemId) = 0;
    virtual void AddItemFlavor(uint32_t item, PMFlavor flavor, uint32_t flags = 0) = 0;
    virtual int32_t GetItemCount() const = 0;
    // Readies the dragged data of the flavour for the drop target.
    virtual ErrorCode InternalizeDrag(PMFlavor flavor) = 0;
    virtual const DataObjectIterator* GetDataObjectIterator() const = 0;
};

// A drag source (on a view's boss).
class IDragDropSource : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDRAGDROPSOURCE;
    virtual bool WillDrag(IEvent* event) const = 0;
    virtual bool DoAddDragContent(IDragDropController* controller) = 0;
    // The outline shown while dragging (a native region); null: the
    // host's.
    virtual void* DoMakeDragOutlineRegion() const = 0;
};

class CDragDropSource : public CPMUnknown<IDragDropSource> {
public:
    explicit CDragDropSource(IPMUnknown* boss) : CPMUnknown<IDragDropSource>(boss) {}
    bool WillDrag(IEvent*) const override { return false; }
    bool DoAddDragContent(IDragDropController*) override { return false; }
    void* DoMakeDragOutlineRegion() const override { return nullptr; }
};

// A drop target's helper for the flavours it takes (services whose boss
// carries it).
class IDragDropTargetFlavorHelper : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDRAGDROPTARGETFLAVORHELPER;
    virtual DragDropTargetResponse DetermineFlavorResponse(IPMUnknown* target, const DataObjectIterator* iterator,
                                                           IPMUnknown* source, IDragDropController* controller) = 0;
    virtual ErrorCode ProcessDragDropCommand(IPMUnknown* target, IDragDropController* controller,
                                             int32_t action) = 0;
};

class CDragDropTargetFlavorHelper : public CPMUnknown<IDragDropTargetFlavorHelper> {
public:
    explicit CDragDropTargetFlavorHelper(IPMUnknown* boss) : CPMUnknown<IDragDropTargetFlavorHelper>(boss) {}
    DragDropTargetResponse DetermineFlavorResponse(IPMUnknown*, const DataObjectIterator*, IPMUnknown*,
                                                   IDragDropController*) override
    {
        return kWontAcceptTargetResponse;
    }
    ErrorCode ProcessDragDropCommand(IPMUnknown*, IDragDropController*, int32_t) override { return kFailure; }
};
