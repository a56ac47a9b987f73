#pragma once

// The process-wide queue of changed tags whose text must be written back to
// the content of their server objects: one entry per tag of a story (and
// document), the newest replacing an older one with the same key. The
// stories' XML snapshot interfaces hand their committed changes to it
// (Add); the idle task flushes it once the last change is more than 500 ms
// old, the document responder at once. It also keeps what the text command
// hooks carry from before an edit to after it: the continue-tag memo, the
// head and tail of a partly deleted run, the delete depth and the tagged
// runs of a replace.

#include "IArdoTagUtils.h"
#include "TwDLTextUpdateEntry.h"

#include <boost/thread/mutex.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class ITwDLDataTagTextAttr;

class TwDLTextUpdateManager {
public:
    using Clock = std::chrono::steady_clock;
    // The delay after the last change before the queue is due.
    static constexpr std::chrono::milliseconds kFlushDelay{500};

    static TwDLTextUpdateManager& GetInstance();
    // Changed tags are queued only while the server's preference 42 is on.
    static bool IsXmlUpdateOn();
    virtual ~TwDLTextUpdateManager();

    // Hands an entry for every tagged run of the range (whole runs) to the
    // story's XML snapshot interface; nothing without one.
    void QueueTagsOfRange(const UIDRef& story, int32_t start, int32_t length);
    // Queues the entry (replacing an equal one) and stamps the time of the
    // last change.
    void Add(const TwDLTextUpdateEntry& entry);

    // Flushes when the last change is more than 500 ms old; true when it
    // flushed.
    bool FlushIfDue();
    void FlushNow() { Flush(); }
    // Writes the text of every queued tag into its content node: the first
    // run of the tag in its story; a tag no longer in its story is reported
    // as changed. Entries stay queued while the tag utilities are missing.
    void Flush();

    // The tagged runs of the range about to be replaced.
    void SaveReplacedRuns(const UIDRef& story, int32_t start, int32_t length);
    // After the replacement at `start` (its new text ending at newEnd, the
    // replaced text having ended at replacedEnd): runs partly replaced are
    // queued over their new extent, runs wholly replaced reported as
    // changed. True when a run went on into the replaced text from before
    // it or after it.
    bool ApplyReplacedRuns(const UIDRef& story, int32_t newEnd, int32_t replacedEnd, int32_t shift, int32_t start);
    void ClearReplacedRuns();

    // The continue-tag memo: the tag (one reference held), story, position.
    void SetContinueTag(ITwDLDataTagTextAttr* tag, const UIDRef& story, int32_t position);
    // The held tag (not referenced again), or null.
    ITwDLDataTagTextAttr* GetContinueTag(UIDRef* story = nullptr, int32_t* position = nullptr) const;
    void ClearContinueTag();

    void SetHeadRange(const TwRangeData& range) { fHeadRange = range; }
    const TwRangeData& GetHeadRange() const { return fHeadRange; }
    void SetTailRange(const TwRangeData& range) { fTailRange = range; }
    const TwRangeData& GetTailRange() const { return fTailRange; }
    void BeginDelete() { ++fDeleteDepth; }
    void EndDelete()
    {
        if (fDeleteDepth > 0)
            --fDeleteDepth;
    }
    int32_t GetDeleteDepth() const { return fDeleteDepth; }

    // Takes the entries waiting, in key order, and empties the queue.
    std::set<TwDLTextUpdateEntry> TakeQueued();
    size_t GetQueuedCount();

    // The clock the delay is measured with (monotonic; tests set their own,
    // an empty function restores the steady clock).
    void SetClock(std::function<Clock::time_point()> now);

private:
    struct ReplacedRun {
        int32_t objectType = 0;
        int32_t objectId = 0;
        int32_t tagIndex = 0;
        ITwDLDataTagTextAttr* tag = nullptr;  // one reference
        TwRangeData run;
        UIDRef story;
        int32_t replacedStart = 0;
        int32_t replacedEnd = 0;
    };

    TwDLTextUpdateManager() = default;
    Clock::time_point Now() const;
    // Puts entries back that a flush could not write, unless a newer one
    // with the same key came meanwhile.
    void Requeue(const std::set<TwDLTextUpdateEntry>& entries);

    boost::mutex fLock;
    std::set<TwDLTextUpdateEntry> fQueue;
    std::optional<Clock::time_point> fLastChange;
    std::function<Clock::time_point()> fNow;
    std::vector<ReplacedRun> fReplacedRuns;

    ITwDLDataTagTextAttr* fContinueTag = nullptr;
    UIDRef fContinueStory;
    int32_t fContinuePosition = 0;
    TwRangeData fHeadRange;
    TwRangeData fTailRange;
    int32_t fDeleteDepth = 0;
};
