#pragma once

// A counting semaphore: the hand-over object between a thread that waits for
// work and the thread that does it (queued orders, the mini server's start).

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TwSemaphore {
public:
    explicit TwSemaphore(int count = 0);
    TwSemaphore(const TwSemaphore&) = delete;
    TwSemaphore& operator=(const TwSemaphore&) = delete;

    // Adds one to the count and wakes one waiter. A waiter that wakes may
    // destroy the semaphore at once: Post touches nothing after it.
    void Post();
    // Waits until the count is above 0, then takes one.
    void Wait();
    // As Wait, giving up after `microseconds`: true when a count was taken.
    // A count already there is taken at once.
    bool TimedWait(int64_t microseconds);

private:
    std::mutex fLock;
    std::condition_variable fPosted;
    int fCount;
};
