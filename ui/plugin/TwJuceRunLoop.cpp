#include "TwJuceRunLoop.h"

#include "IRunLoop.h"
#include "InterfacePtr.h"
#include "TwModalDialog.h"
#include "TwNativeWindow.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// JUCE's popup menu takes a button release in its first 250 ms for the end
// of the press that opened it and ignores it; its window is told to the host
// once a click in it counts (a little later, as timers may be late).
constexpr juce::uint32 kMenuTakesClicksAfterMs = 300;

class JuceRunLoop final : private juce::LinuxEventLoopInternal::Listener, private juce::Timer {
public:
    explicit JuceRunLoop(InterfacePtr<IRunLoop> loop) : fLoop(std::move(loop))
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        fdCallbacksChanged();
        // In a modal loop of ours the host is served on each pass.
        TwSetModalLoopPass([this](bool ended) {
            ReportModalWindows();
            if (!ended)
                fLoop->ServeHost();
            TwDispatchQueuedNativeEvents();
        });
    }
    ~JuceRunLoop() override
    {
        stopTimer();
        TwSetModalLoopPass({});
        fLoop->SetModalWindows({});
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        for (int fd : fHanded)
            fLoop->UnwatchFd(fd);
    }

    // Tells the host which of our windows are modal now (dialogs, alerts,
    // popups), the front one last.
    void ReportModalWindows()
    {
        std::vector<IRunLoop::ModalWindow> windows;
        std::map<uintptr_t, juce::uint32> menus;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        bool menuWaits = false;
        if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
            for (int i = manager->getNumModalComponents(); --i >= 0;) {
                juce::Component* modal = manager->getModalComponent(i);
                juce::Component* top = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
                // Not isShowing(): it asks the window system, a round trip.
                juce::ComponentPeer* peer = top != nullptr && top->isVisible() ? top->getPeer() : nullptr;
                // A window is told once keys sent to it reach the component
                // it gives the keyboard to.
                if (peer == nullptr || TwIsWaitingForFocus(top))
                    continue;
                const auto handle = reinterpret_cast<uintptr_t>(peer->getNativeHandle());
                if (std::any_of(windows.begin(), windows.end(),
                                [handle](const IRunLoop::ModalWindow& each) { return each.window == handle; }))
                    continue;
                if (top->getName() == "menu") {
                    const auto seen = fMenusSeen.find(handle);
                    const juce::uint32 since = seen != fMenusSeen.end() ? seen->second : now;
                    menus[handle] = since;
                    if (now - since < kMenuTakesClicksAfterMs) {
                        menuWaits = true;
                        continue;
                    }
                }
                const juce::String name = top->getName().isNotEmpty() ? top->getName() : juce::String("popup");
                windows.push_back({handle,
                                   PMString(std::wstring(name.toWideCharPointer()), PMString::kDontTranslateDuringCall),
                                   AlertButtons(*top)});
            }
        fMenusSeen = std::move(menus);
        fLoop->SetModalWindows(windows);
        // A waiting menu is told once it is old enough, events or not.
        if (menuWaits && !isTimerRunning())
            startTimer(50);
        else if (!menuWaits)
            stopTimer();
    }

private:
    // The text buttons shown among the children of `parent` (and, when
    // `deep`, their children), in the window's coordinates.
    static void ShownButtons(juce::Component& top, juce::Component& parent, bool deep,
                             std::vector<IRunLoop::Area>& buttons)
    {
        for (juce::Component* child : parent.getChildren()) {
            if (!child->isVisible())
                continue;
            if (dynamic_cast<juce::TextButton*>(child) != nullptr) {
                const juce::Rectangle<int> area = top.getLocalArea(child, child->getLocalBounds());
                buttons.push_back({area.getX(), area.getY(), area.getWidth(), area.getHeight()});
            } else if (deep) {
                ShownButtons(top, *child, deep, buttons);
            }
        }
    }

    // An alert's or a file chooser's buttons in its window, as they are
    // shown: top to bottom, left to right.
    static std::vector<IRunLoop::Area> AlertButtons(juce::Component& top)
    {
        std::vector<IRunLoop::Area> buttons;
        if (dynamic_cast<juce::AlertWindow*>(&top) != nullptr)
            ShownButtons(top, top, false, buttons);
        else if (dynamic_cast<juce::FileChooserDialogBox*>(&top) != nullptr)
            ShownButtons(top, top, true, buttons);
        std::sort(buttons.begin(), buttons.end(), [](const IRunLoop::Area& a, const IRunLoop::Area& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        return buttons;
    }

    void timerCallback() override
    {
        ReportModalWindows();
        TwFlushNativeWindows();
    }

    void fdCallbacksChanged() override
    {
        std::vector<int> now = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort(now.begin(), now.end());
        for (int fd : fHanded)
            if (!std::binary_search(now.begin(), now.end(), fd))
                fLoop->UnwatchFd(fd);
        for (int fd : now)
            if (!std::binary_search(fHanded.begin(), fHanded.end(), fd))
                fLoop->WatchFd(fd, [this](int readable) {
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(readable);
                    // What the callback drew reaches the screen now, not at
                    // the next event that happens to come in.
                    TwFlushNativeWindows();
                    ReportModalWindows();
                    TwDispatchQueuedNativeEvents();
                });
        fHanded = std::move(now);
    }

    InterfacePtr<IRunLoop> fLoop;
    std::vector<int> fHanded;  // sorted
    std::map<uintptr_t, juce::uint32> fMenusSeen;  // popup menus' windows: when first seen
};

std::unique_ptr<JuceRunLoop> gRunLoop;

}  // namespace

void TwAttachJuceRunLoop(IPMUnknown* session)
{
    InterfacePtr<IRunLoop> loop(session, IID_IRUNLOOP);
    if (loop)
        gRunLoop = std::make_unique<JuceRunLoop>(std::move(loop));
}

void TwDetachJuceRunLoop() { gRunLoop.reset(); }
