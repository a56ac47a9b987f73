#include "HostRunLoop.h"

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "HostLayoutInternal.h"
#include "IRunLoop.h"
#include "ImplementationRegistry.h"

#include <poll.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

// Shared so that a callback that unwatches its own descriptor runs to its end.
std::map<int, std::shared_ptr<IRunLoop::Callback>> gWatched;
HostRunLoopDriver* gDriver = nullptr;

class RunLoopImpl final : public CPMUnknown<IRunLoop> {
public:
    using CPMUnknown::CPMUnknown;
    void WatchFd(int fd, Callback callback) override
    {
        if (fd < 0 || !callback)
            return;
        const bool known = gWatched.contains(fd);
        gWatched[fd] = std::make_shared<Callback>(std::move(callback));
        if (!known && gDriver != nullptr)
            gDriver->Watch(fd);
    }
    void UnwatchFd(int fd) override
    {
        if (gWatched.erase(fd) > 0 && gDriver != nullptr)
            gDriver->Unwatch(fd);
    }
};

constexpr uint32_t kRunLoopImpl = 0x7F0D61;

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<RunLoopImpl, ImplKind::kPlain>(kRunLoopImpl, "RunLoopImpl"),
};

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID, "ArdoHost", {}, {{kSessionBoss, {{IID_IRUNLOOP, ImplementationID(kRunLoopImpl)}}}}};
    return resources;
}

}  // namespace

void HostRunLoopSetDriver(HostRunLoopDriver* driver)
{
    if (driver == gDriver)
        return;
    for (const auto& [fd, callback] : gWatched) {
        if (gDriver != nullptr)
            gDriver->Unwatch(fd);
        if (driver != nullptr)
            driver->Watch(fd);
    }
    gDriver = driver;
}

void HostRunLoopDispatch(int fd)
{
    const auto found = gWatched.find(fd);
    if (found == gWatched.end())
        return;
    const std::shared_ptr<IRunLoop::Callback> callback = found->second;
    (*callback)(fd);
}

bool HostRunLoopWait(int timeoutMs)
{
    if (gDriver != nullptr || gWatched.empty()) {
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    std::vector<pollfd> polled;
    for (const auto& [fd, callback] : gWatched)
        polled.push_back(pollfd{fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), std::max(0, timeoutMs)) <= 0)
        return false;
    bool any = false;
    for (const pollfd& each : polled) {
        if ((each.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        any = true;
        HostRunLoopDispatch(each.fd);
    }
    return any;
}

std::vector<int> HostRunLoopWatched()
{
    std::vector<int> fds;
    for (const auto& [fd, callback] : gWatched)
        fds.push_back(fd);
    return fds;
}

void RegisterHostRunLoop(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }
