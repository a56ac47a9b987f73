/*
 * Answers the host's drag questions through the attached panel; without one no drag starts and no
 * content is added.
 */
#include "TwIDCCDragDropSource.h"

#include "ImplementationRegistry.h"
#include "JuceIDPanel.h"
#include "TwUIToolkitIDs.h"

bool TwIDCCDragDropSource::WillDrag(IEvent* event) const { return fDrag != nullptr && fDrag->WillDrag(event); }

void* TwIDCCDragDropSource::DoMakeDragOutlineRegion() const
{
    void* region = nullptr;
    // A panel that declines to give an outline, or no panel at all, leaves it to the base class.
    if (fDrag != nullptr && fDrag->MakeDragOutline(region))
        return region;
    return CDragDropSource::DoMakeDragOutlineRegion();
}

bool TwIDCCDragDropSource::DoAddDragContent(IDragDropController* controller)
{
    return fDrag != nullptr && fDrag->AddDragContent(controller);
}

TwIDCCDragDropSource::~TwIDCCDragDropSource() = default;

CREATE_PMINTERFACE(TwIDCCDragDropSource, kTwIDCCDragDropSourceImpl.Get());
