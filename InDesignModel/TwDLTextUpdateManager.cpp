/*
 * Collects tags whose text changed and later writes their content back to the XML. Entries wait in
 * a set until FlushIfDue finds that the last change is old enough; Flush then takes the whole set
 * and works through it story by story. A second path serves text replacement: SaveReplacedRuns
 * notes the tagged runs before the text goes, and ApplyReplacedRuns decides afterwards whether
 * each tag survives at the edges. The continue tag remembers which tag reached up to or over the
 * start of the replaced range. The queue and its clock are guarded by fLock.
 */
#include "TwDLTextUpdateManager.h"

#include "OxDocument.h"

#include "CTwDLTagIterator.h"
#include "HostProgress.h"
#include "IArdoLoginData.h"
#include "IDataBase.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ITwXMLSnapshotInterface.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/once.hpp>

#include <algorithm>
#include <utility>

namespace {

// Used both to queue a change and to look one up in Flush, so that the entry built from a run in
// the text matches the queued one.
TwDLTextUpdateEntry EntryOf(const CTwDLTagIterator& run, const UIDRef& story)
{
    TwDLTextUpdateEntry entry;
    entry.objectType = run.GetObjectType();
    entry.objectId = run.GetObjectId();
    entry.tagIndex = run.GetTagIndex();
    entry.rootUID = story.GetDataBase()->GetRootUID();
    entry.storyUID = story.GetUID();
    entry.story = story;
    return entry;
}

}  // namespace

// Without login data the update counts as off.
bool TwDLTextUpdateManager::IsXmlUpdateOn()
{
    InterfacePtr<IArdoLoginData> login(TwQuerySessionInterface<IArdoLoginData>());
    return login && login->GetServerPref42();
}

TwDLTextUpdateManager& TwDLTextUpdateManager::GetInstance()
{
    static boost::once_flag once = BOOST_ONCE_INIT;
    static TwDLTextUpdateManager* instance = nullptr;
    // The manager is built inside the call, so the first of several threads to arrive creates it
    // and the others wait for it.
    boost::call_once(once, [] {
        static TwDLTextUpdateManager manager;
        instance = &manager;
    });
    return *instance;
}

// Both hold counted references to tags, which are given back here.
TwDLTextUpdateManager::~TwDLTextUpdateManager()
{
    ClearReplacedRuns();
    ClearContinueTag();
}

void TwDLTextUpdateManager::SetClock(std::function<Clock::time_point()> now)
{
    boost::lock_guard<boost::mutex> lock(fLock);
    fNow = std::move(now);
}

// Takes no lock itself: Add and FlushIfDue call it with fLock held, which also keeps SetClock from
// replacing the function during the call. Locking here would deadlock them.
TwDLTextUpdateManager::Clock::time_point TwDLTextUpdateManager::Now() const
{
    return fNow ? fNow() : Clock::now();
}

void TwDLTextUpdateManager::QueueTagsOfRange(const UIDRef& story, int32_t start, int32_t length)
{
    if (story.GetDataBase() == nullptr)
        return;
    InterfacePtr<ITwXMLSnapshotInterface> history(story, IID_ITWXMLSNAPSHOTINTERFACE);
    if (!history)
        return;
    CTwDLTagIterator runs(story, start, start + std::max(length, 0));
    // The changes go to the story's snapshot interface, not straight into fQueue. A tag with
    // several runs in the range is passed on once for each run.
    while (runs.Next())
        history->AddChange(EntryOf(runs, story));
}

void TwDLTextUpdateManager::Add(const TwDLTextUpdateEntry& entry)
{
    boost::lock_guard<boost::mutex> lock(fLock);
    // A set keeps its old element when an equal one is inserted, so the old entry is erased first
    // to let the newer one take its place.
    fQueue.erase(entry);
    fQueue.insert(entry);
    // Each addition restarts the delay, so steady typing keeps putting the flush off.
    fLastChange = Now();
}

bool TwDLTextUpdateManager::FlushIfDue()
{
    {
        boost::lock_guard<boost::mutex> lock(fLock);
        // A clock that went back (it cannot with the steady clock, but a
        // test clock may) waits until it has passed the change again.
        if (fLastChange && Now() - *fLastChange <= kFlushDelay)
            return false;
    }
    Flush();
    return true;
}

void TwDLTextUpdateManager::Requeue(const std::set<TwDLTextUpdateEntry>& entries)
{
    boost::lock_guard<boost::mutex> lock(fLock);
    // An entry queued during the flush is newer: it stays.
    fQueue.insert(entries.begin(), entries.end());
}

void TwDLTextUpdateManager::Flush()
{
    // The queue is taken out under the lock and worked on without it: the
    // content write-back may edit text and so queue again.
    std::set<TwDLTextUpdateEntry> work = TakeQueued();
    if (work.empty())
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (!tags) {
        // The time of the last change is not touched by requeuing, so the next due check can try
        // again without a new delay.
        Requeue(work);
        return;
    }
    TaskProgressBar progress(PMString(TwTranslate(L"Updating XML..."), PMString::kDontTranslateDuringCall),
                             static_cast<int32_t>(work.size()));
    // A change queued for a document that has closed since has nothing to
    // write back to: its database is gone and is not touched.
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    const auto isOpen = [&open](const IDataBase* db) {
        return std::any_of(open.begin(), open.end(),
                           [db](const OxDocument& document) { return document.GetUIDRef().GetDataBase() == db; });
    };
    while (!work.empty()) {
        // Copied, not referenced, because the entry itself is erased from the set further down
        // while its story is still needed.
        const TwDLTextUpdateEntry first = *work.begin();
        const UIDRef story = first.story;
        if (!isOpen(story.GetDataBase())) {
            // Drops all entries of the closed document in one go; comparing the database pointers
            // does not touch the database.
            for (auto it = work.begin(); it != work.end();)
                it = it->story.GetDataBase() == story.GetDataBase() ? work.erase(it) : std::next(it);
            continue;
        }
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (text) {
            CTwDLTagIterator runs(story, 0, text->TotalLength());
            while (runs.Next()) {
                auto found = work.find(EntryOf(runs, story));
                if (found == work.end())
                    continue;
                // Erased before the update, so a tag split over several runs is written back once,
                // with the range of its first run, and is not reported as missing below.
                work.erase(found);
                tags->UpdateContentFromItem(runs.GetObjectType(), runs.GetObjectId(), runs.GetTagIndex(), story,
                                         runs.GetRunRange());
                progress.DoTask(PMString(L""));
            }
        }
        // The tags of this story that it no longer holds: their nodes
        // changed.
        for (auto it = work.begin(); it != work.end();) {
            // Also covers a story without a text model, whose entries were not looked up at all.
            // It clears out the rest of the story, which is what brings the outer loop to its end.
            if (it->SameStory(first)) {
                tags->ReportContentChange(it->objectType, it->objectId, it->tagIndex);
                progress.DoTask(PMString(L""));
                it = work.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TwDLTextUpdateManager::SaveReplacedRuns(const UIDRef& story, int32_t start, int32_t length)
{
    boost::lock_guard<boost::mutex> lock(fLock);
    CTwDLTagIterator runs(story, start, start + std::max(length, 0));
    while (runs.Next()) {
        ReplacedRun run;
        run.objectType = runs.GetObjectType();
        run.objectId = runs.GetObjectId();
        run.tagIndex = runs.GetTagIndex();
        run.tag = runs.GetTagData();
        // The run may be gone from the text by the time it is applied, so the tag gets a reference
        // of its own. ApplyReplacedRuns or ClearReplacedRuns releases it.
        if (run.tag != nullptr)
            run.tag->AddRef();
        run.run = runs.GetRunRange();
        run.story = story;
        run.replacedStart = start;
        run.replacedEnd = start + std::max(length, 0);
        fReplacedRuns.push_back(run);
    }
}

// Takes saved runs from the back while they belong to this start, and returns true when at least
// one reached outside the replaced range. With start 10, replacedEnd 20 and newEnd 15, a run from
// 5 to 25 queues 5 to 20, and a run from 12 to 25 queues 15 to 20. A run from 12 to 18 lay wholly
// inside, so its tag is reported as changed.
bool TwDLTextUpdateManager::ApplyReplacedRuns(const UIDRef& story, int32_t newEnd, int32_t replacedEnd,
                                              int32_t shift, int32_t start)
{
    bool result = false;
    while (!fReplacedRuns.empty()) {
        ReplacedRun run = fReplacedRuns.back();
        // Tested before the pop, so a run of another replacement stays in the list with its
        // reference.
        if (run.replacedStart != start)
            return result;
        fReplacedRuns.pop_back();
        if (run.run.start < start || run.run.end > replacedEnd) {
            const int32_t end = newEnd + std::max(0, run.run.end - replacedEnd);
            int32_t begin = newEnd;
            if (run.run.start <= start) {
                // SetContinueTag takes a reference of its own, which keeps the tag alive past the
                // release at the end of this pass.
                SetContinueTag(run.tag, story, start + shift);
                begin = run.run.start;
            }
            if (IsXmlUpdateOn())
                QueueTagsOfRange(story, begin, end - begin);
            result = true;
        } else {
            InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
            if (tags)
                tags->ReportContentChange(run.objectType, run.objectId, run.tagIndex);
        }
        if (run.tag != nullptr)
            run.tag->Release();
    }
    return result;
}

void TwDLTextUpdateManager::ClearReplacedRuns()
{
    boost::lock_guard<boost::mutex> lock(fLock);
    for (auto& run : fReplacedRuns)
        if (run.tag != nullptr)
            run.tag->Release();
    fReplacedRuns.clear();
}

void TwDLTextUpdateManager::SetContinueTag(ITwDLDataTagTextAttr* tag, const UIDRef& story, int32_t position)
{
    // The new tag is referenced before the old one is released; setting the same tag again could
    // otherwise free it in between.
    if (tag != nullptr)
        tag->AddRef();
    if (fContinueTag != nullptr)
        fContinueTag->Release();
    fContinueTag = tag;
    fContinueStory = story;
    fContinuePosition = position;
}

ITwDLDataTagTextAttr* TwDLTextUpdateManager::GetContinueTag(UIDRef* story, int32_t* position) const
{
    if (story != nullptr)
        *story = fContinueStory;
    if (position != nullptr)
        *position = fContinuePosition;
    // No reference is added for the caller: the pointer holds only until the continue tag is next
    // set or cleared. Both output pointers may be null.
    return fContinueTag;
}

void TwDLTextUpdateManager::ClearContinueTag() { SetContinueTag(nullptr, UIDRef::gNull, 0); }

std::set<TwDLTextUpdateEntry> TwDLTextUpdateManager::TakeQueued()
{
    boost::lock_guard<boost::mutex> lock(fLock);
    // Empties the queue in the same step, so a change is either in the returned set or queued for
    // the next flush.
    return std::exchange(fQueue, {});
}

// Entries that a running flush has already taken out are not counted.
size_t TwDLTextUpdateManager::GetQueuedCount()
{
    boost::lock_guard<boost::mutex> lock(fLock);
    return fQueue.size();
}
