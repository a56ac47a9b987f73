#pragma once

// The drag source of a hosted view: forwards the host's questions to the
// hosted panel (set by the view at each attachment, cleared when the view
// deletes its panel).

#include "IDragDrop.h"

class TwIDJuceDragDropSourceInterface;

class TwIDCCDragDropSource : public CDragDropSource {
public:
    explicit TwIDCCDragDropSource(IPMUnknown* boss) : CDragDropSource(boss) {}
    bool WillDrag(IEvent* event) const override;
    void* DoMakeDragOutlineRegion() const override;
    bool DoAddDragContent(IDragDropController* controller) override;
    ~TwIDCCDragDropSource() override;

    void SetDragInterface(TwIDJuceDragDropSourceInterface* drag) { fDrag = drag; }

private:
    TwIDJuceDragDropSourceInterface* fDrag = nullptr;
};
