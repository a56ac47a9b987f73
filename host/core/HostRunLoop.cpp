/*
 * Keeps the process-wide state behind IRunLoop and IPluginPictures: watched descriptors, the
 * installed driver, modal windows, picture callbacks and the quit flag. The two implementation
 * classes hold no data of their own; they change these globals, which the free functions below
 * read for the host. A readable descriptor reaches its callback through HostRunLoopDispatch,
 * called either by HostRunLoopWait or by the driver's event loop. RegisterHostRunLoop adds both
 * interfaces to the session boss.
 */
#include "HostRunLoop.h"

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "HostLayoutInternal.h"
#include "IRunLoop.h"
#include "ImplementationRegistry.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

// Shared so that a callback that unwatches its own descriptor runs to its end.
std::map<int, std::shared_ptr<IRunLoop::Callback>> gWatched;
// Not owned. While it is null, HostRunLoopWait polls the descriptors itself.
HostRunLoopDriver* gDriver = nullptr;
std::vector<IRunLoop::ModalWindow> gModalWindows;
std::map<std::string, IPluginPictures::Taker> gPictureTakers;
std::map<std::string, IPluginPictures::Watcher> gPictureWatchers;
// Atomic because a signal handler may set it while the main code reads it. Nothing here sets it
// back to false.
std::atomic<bool> gQuitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Compares position by position, so the same windows in another order count as a change. Only
// window and title matter.
bool SameWindows(const std::vector<IRunLoop::ModalWindow>& a, const std::vector<IRunLoop::ModalWindow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].window != b[i].window || a[i].title.GetWideString() != b[i].title.GetWideString())
            return false;
    return true;
}

class RunLoopImpl final : public CPMUnknown<IRunLoop> {
public:
    using CPMUnknown::CPMUnknown;
    void WatchFd(int fd, Callback callback) override
    {
        // A negative descriptor or an empty callback is ignored, and a watch already in place for
        // that descriptor stays as it was.
        if (fd < 0 || !callback)
            return;
        // The driver hears of a descriptor once. Watching it again only swaps the callback, which
        // HostRunLoopDispatch looks up on each call.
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
    void SetModalWindows(const std::vector<ModalWindow>& windows) override
    {
        if (SameWindows(windows, gModalWindows)) {
            // The same windows (an alert's buttons may have moved).
            gModalWindows = windows;
            return;
        }
        // The new list is in place before the driver is told, so it gets the old windows as the
        // argument and reads the new ones through HostRunLoopModalWindows.
        std::vector<ModalWindow> before = std::move(gModalWindows);
        gModalWindows = windows;
        if (gDriver != nullptr)
            gDriver->ModalWindowsChanged(before);
    }
    void ServeHost() override
    {
        if (gDriver != nullptr)
            gDriver->Serve();
    }
    void ServeWhileBusy() override
    {
        if (gDriver != nullptr)
            gDriver->ServeBusy();
    }
    bool IsQuitting() const override { return gQuitRequested.load(); }
};

class PluginPicturesImpl final : public CPMUnknown<IPluginPictures> {
public:
    using CPMUnknown::CPMUnknown;
    void SetTaker(const std::string& plugin, Taker taker) override
    {
        if (taker)
            gPictureTakers[plugin] = std::move(taker);
        else
            gPictureTakers.erase(plugin);
    }
    void SetWatcher(const std::string& plugin, Watcher watcher) override
    {
        if (watcher)
            gPictureWatchers[plugin] = std::move(watcher);
        else
            gPictureWatchers.erase(plugin);
    }
};

constexpr uint32_t kRunLoopImpl = 0x7F0D61;
constexpr uint32_t kPluginPicturesImpl = 0x7F0D62;

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<RunLoopImpl, ImplKind::kPlain>(kRunLoopImpl, "RunLoopImpl"),
    MakeImplementationRecord<PluginPicturesImpl, ImplKind::kPlain>(kPluginPicturesImpl, "PluginPicturesImpl"),
};

const PluginResources& Resources()
{
    // Built on the first call. The implementation ids must be the ones in kRecords, since they tie
    // each interface to the class that implements it.
    static const PluginResources resources{
        kHostPluginID, "ArdoHost", {}, {{kSessionBoss,
                                          {{IID_IRUNLOOP, ImplementationID(kRunLoopImpl)},
                                           {IID_IPLUGINPICTURES, ImplementationID(kPluginPicturesImpl)}}}}};
    return resources;
}

}  // namespace

void HostRunLoopRequestQuit() { gQuitRequested.store(true); }

bool HostRunLoopQuitRequested() { return gQuitRequested.load(); }

void HostRunLoopSetDriver(HostRunLoopDriver* driver)
{
    if (driver == gDriver)
        return;
    // Each descriptor leaves the old driver before the new one gets it, so the two never watch the
    // same one together.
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
    // Also reached when an earlier callback of the same HostRunLoopWait round has unwatched this
    // descriptor.
    if (found == gWatched.end())
        return;
    const std::shared_ptr<IRunLoop::Callback> callback = found->second;
    (*callback)(fd);
}

bool HostRunLoopWait(int timeoutMs)
{
    // With a driver the descriptors belong to its event loop, and polling them here too could call
    // a callback twice for the same data. A zero or negative time returns at once.
    if (gDriver != nullptr || gWatched.empty()) {
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    // The loop below runs over this list and not over gWatched, so callbacks are free to watch and
    // unwatch descriptors.
    std::vector<pollfd> polled;
    for (const auto& [fd, callback] : gWatched)
        polled.push_back(pollfd{fd, POLLIN, 0});
    // poll would wait without end on a negative time, hence the clamp to 0. A timeout (0) and a
    // failure such as an interrupting signal (-1) both count as nothing readable.
    if (poll(polled.data(), polled.size(), std::max(0, timeoutMs)) <= 0)
        return false;
    bool any = false;
    for (const pollfd& each : polled) {
        // poll reports POLLHUP and POLLERR unasked. They are passed on as well, so that a callback
        // can notice a closed or broken descriptor; otherwise poll would keep returning at once
        // for it.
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

const std::vector<IRunLoop::ModalWindow>& HostRunLoopModalWindows() { return gModalWindows; }

void HostPluginPicturesUnderway(bool taking)
{
    const auto watchers = gPictureWatchers;  // a watcher may change them
    for (const auto& [plugin, watcher] : watchers)
        watcher(taking);
}

std::vector<std::string> HostPluginPicturesTake(const std::string& folder)
{
    std::vector<std::string> written;
    // A copy: a taker may run the loop, in which a plug-in could change the
    // takers.
    const auto takers = gPictureTakers;
    // The map is sorted, so the paths come grouped by plug-in name in ascending order.
    for (const auto& [plugin, taker] : takers)
        for (std::string& path : taker(folder))
            written.push_back(std::move(path));
    return written;
}

void RegisterHostRunLoop(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }
