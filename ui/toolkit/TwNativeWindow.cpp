// Looks up neighbours in the X window tree and moves X traffic along by hand. Both lookups share
// one query, and a failed query gives 0 just as a missing window does. The flush and the dispatch
// use only an X connection JUCE already has and otherwise do nothing. Xlib is called under JUCE's
// display lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "TwNativeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>
// (needs std::vector, which the JUCE headers bring in)
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace {

// The window's parent and children, through JUCE's own X connection.
bool QueryTree(uintptr_t window, ::Window& parent, std::vector<::Window>& children)
{
    if (window == 0)
        return false;
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window root = 0;
    ::Window* list = nullptr;
    unsigned int count = 0;
    if (x11->xQueryTree(display, static_cast<::Window>(window), &root, &parent, &list, &count) == 0)
        return false;
    // Xlib allocates the list, so it is copied before being freed; a window without children gives
    // count 0 and an empty vector.
    children.assign(list, list + count);
    if (list != nullptr)
        x11->xFree(list);
    return true;
}

}  // namespace

uintptr_t TwFirstChildWindow(uintptr_t window)
{
    ::Window parent = 0;
    std::vector<::Window> children;
    return QueryTree(window, parent, children) && !children.empty() ? children.front() : 0;
}

uintptr_t TwNextSiblingWindow(uintptr_t window)
{
    ::Window parent = 0;
    std::vector<::Window> children, siblings;
    // The root window has no parent, hence no siblings.
    if (!QueryTree(window, parent, children) || parent == 0 || !QueryTree(parent, parent, siblings))
        return 0;
    // With siblings 5, 7, 9, asking for 7 gives 9; asking for 9 gives 0, as the bound i + 1 leaves
    // out the last one.
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i] == window)
            return siblings[i + 1];
    return 0;
}

void TwFlushNativeWindows()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush(display);
}

void TwDispatchQueuedNativeEvents()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        // QueuedAlready only counts events already read, without touching the connection.
        if (x11->xEventsQueued(display, QueuedAlready) > 0)
            connection = x11->xConnectionNumber(display);
    }
    // Runs after the lock's scope has ended, since JUCE's callback dispatches the events to their
    // handlers.
    if (connection >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
}
