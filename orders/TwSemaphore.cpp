#include "TwSemaphore.h"

#include <chrono>

TwSemaphore::TwSemaphore(int count) : fCount(count) {}

void TwSemaphore::Post()
{
    // Notified under the lock: the waiter cannot return (and destroy us)
    // before the lock is released, which is the last thing done here.
    std::lock_guard<std::mutex> guard(fLock);
    ++fCount;
    fPosted.notify_one();
}

void TwSemaphore::Wait()
{
    std::unique_lock<std::mutex> guard(fLock);
    fPosted.wait(guard, [this] { return fCount > 0; });
    --fCount;
}

bool TwSemaphore::TimedWait(int64_t microseconds)
{
    std::unique_lock<std::mutex> guard(fLock);
    // One deadline for the whole wait, so spurious wake-ups do not stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    if (!fPosted.wait_until(guard, deadline, [this] { return fCount > 0; }))
        return false;
    --fCount;
    return true;
}
