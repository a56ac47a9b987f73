#include "TwJuceRunLoop.h"

#include "IRunLoop.h"
#include "InterfacePtr.h"
#include "TwNativeWindow.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class JuceRunLoop final : private juce::LinuxEventLoopInternal::Listener {
public:
    explicit JuceRunLoop(InterfacePtr<IRunLoop> loop) : fLoop(std::move(loop))
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        fdCallbacksChanged();
    }
    ~JuceRunLoop() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        for (int fd : fHanded)
            fLoop->UnwatchFd(fd);
    }

private:
    void fdCallbacksChanged() override
    {
        std::vector<int> now = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort(now.begin(), now.end());
        for (int fd : fHanded)
            if (!std::binary_search(now.begin(), now.end(), fd))
                fLoop->UnwatchFd(fd);
        for (int fd : now)
            if (!std::binary_search(fHanded.begin(), fHanded.end(), fd))
                fLoop->WatchFd(fd, [](int readable) {
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(readable);
                    // What the callback drew reaches the screen now, not at
                    // the next event that happens to come in.
                    TwFlushNativeWindows();
                });
        fHanded = std::move(now);
    }

    InterfacePtr<IRunLoop> fLoop;
    std::vector<int> fHanded;  // sorted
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
