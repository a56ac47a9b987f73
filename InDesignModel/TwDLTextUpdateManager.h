#pragma once

// The process-wide queue of changed tags whose text must be written back to
// the content of their server objects: one entry per tag of a story, the
// newest replacing an older one with the same key. The stories' XML
// snapshot interfaces hand their committed changes to it.

#include "TwDLTextUpdateEntry.h"

#include <boost/thread/mutex.hpp>

#include <chrono>
#include <set>

class TwDLTextUpdateManager {
public:
    static TwDLTextUpdateManager& GetInstance();
    virtual ~TwDLTextUpdateManager() = default;

    // Queues the entry (replacing an equal one) and stamps the time of the
    // last change.
    void QueueChange(const TwDLTextUpdateEntry& entry);

    // Takes the entries waiting, in key order, and empties the queue (what
    // a flush works from).
    std::set<TwDLTextUpdateEntry> TakeQueued();

private:
    TwDLTextUpdateManager() = default;

    boost::mutex fLock;
    std::set<TwDLTextUpdateEntry> fQueue;
    std::chrono::system_clock::time_point fLastChange;
};
