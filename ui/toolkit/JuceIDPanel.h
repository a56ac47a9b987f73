#pragma once

// The top JUCE component of every palette and hosted view, and the drag
// operations a hosting view's drag source forwards to it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

class IDragDropController;
class IEvent;

// What a panel does when the host starts a drag from its view. Nothing by
// default: no drag starts and the host shows its own outline.
class TwIDJuceDragDropSourceInterface {
public:
    // Whether a drag may start from the panel at this mouse event.
    virtual bool WillDrag(IEvent*) { return false; }
    // Puts the dragged data into the host's drag; true when it did.
    virtual bool AddDragContent(IDragDropController*) { return false; }
    // The outline shown while dragging (a native region); true when given.
    virtual bool MakeDragOutline(void*& /*region*/) { return false; }

protected:
    ~TwIDJuceDragDropSourceInterface() = default;
};

class JuceIDPanel : public juce::Component, public TwIDJuceDragDropSourceInterface {
public:
    // The size the panel accepts for a requested one (width, height); the
    // request by default.
    virtual std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) { return {width, height}; }
    // Work once the plug-in has started. A palette that also derives from
    // TwPostInit overrides both with one function.
    virtual void PostInit() {}
};
