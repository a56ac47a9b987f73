/*
 * Keeps one host and the thread that installed it, shared by all threads behind a lock. Serve and
 * Quitting work on a snapshot of that pair.
 */
#include "TwMainThreadWait.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace TwMainThreadWait {

namespace {

struct Installed {
    Host host;
    std::thread::id thread;
};

std::mutex gLock;
std::shared_ptr<const Installed> gInstalled;
thread_local bool tServing = false;

// The returned reference keeps the host alive through its callback even if Uninstall runs
// meanwhile, and the callback runs without the lock, so it may call back in here.
std::shared_ptr<const Installed> Current()
{
    std::lock_guard<std::mutex> guard(gLock);
    return gInstalled;
}

}  // namespace

void Install(Host host)
{
    auto installed = std::make_shared<Installed>(Installed{std::move(host), std::this_thread::get_id()});
    std::lock_guard<std::mutex> guard(gLock);
    gInstalled = std::move(installed);
}

void Uninstall()
{
    std::lock_guard<std::mutex> guard(gLock);
    gInstalled.reset();
}

bool OnMainThread()
{
    const auto installed = Current();
    return installed && installed->thread == std::this_thread::get_id();
}

void Serve()
{
    const auto installed = Current();
    if (!installed || installed->thread != std::this_thread::get_id() || !installed->host.serve || tServing)
        return;
    // The destructor clears the flag even when the callback throws; otherwise this thread would
    // never serve again.
    struct Serving {
        Serving() { tServing = true; }
        ~Serving() { tServing = false; }
    } serving;
    installed->host.serve();
}

bool Quitting()
{
    const auto installed = Current();
    return installed && installed->host.quitting && installed->host.quitting();
}

}  // namespace TwMainThreadWait
