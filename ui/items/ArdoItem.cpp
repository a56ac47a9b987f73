/*
 * Counts references on items and maps id and type to the live item. The map holds no reference of
 * its own: an entry lasts until the item's last release removes it. Find and ReleaseLast change
 * the count under the same mutex, so a lookup cannot revive an item that is about to be deleted.
 */
#include "ArdoItem.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/once.hpp>

#include <memory>

namespace {

boost::once_flag gCacheOnce = BOOST_ONCE_INIT;
std::unique_ptr<ArdoCacheItems> gCache;
// Set once the cache is gone at exit: items still held then (by other
// process-wide holders) are freed without it.
std::atomic<bool> gCacheGone{false};

// Creates the cache on first use; callers must handle null, which they get once it is destroyed.
ArdoCacheItems* LiveCache() { return gCacheGone.load() ? nullptr : &ArdoCacheItems::GetInstance(); }

}  // namespace

// Items ----------------------------------------------------------------------------------

ArdoItem::~ArdoItem()
{
    if (ArdoCacheItems* cache = LiveCache())
        cache->Remove(this);
    delete fAuxData;
}

void ArdoItem::Retain() { fRefCount.fetch_add(1); }

void ArdoItem::Release()
{
    ArdoCacheItems* cache = LiveCache();
    const bool last = cache != nullptr ? cache->ReleaseLast(this) : fRefCount.fetch_sub(1) == 1;
    // Deletion happens after ReleaseLast has let go of the cache mutex, because the destructor's
    // Remove locks it again and the mutex is not recursive.
    if (last)
        delete this;
}

// Does not wait: false means someone else has the item, and only a caller that got true should
// call ClearBusy.
bool ArdoItem::TrySetBusy()
{
    boost::lock_guard<boost::mutex> guard(fBusyMutex);
    if (fBusy)
        return false;
    fBusy = true;
    return true;
}

void ArdoItem::ClearBusy()
{
    boost::lock_guard<boost::mutex> guard(fBusyMutex);
    fBusy = false;
}

void ArdoItem::SetAuxData(const tws__array* array)
{
    delete fAuxData;
    fAuxData = array != nullptr ? static_cast<tws__array*>(array->Clone(nullptr)) : nullptr;
}

void ArdoItem::SetChannels(const tws__array* array)
{
    fChannels.clear();
    if (array == nullptr)
        return;
    for (int i = 0; i < array->__sizeitem; ++i) {
        const SDChannel channel(array->GetArray(static_cast<uint64_t>(i)));
        // The first channel with an id wins: ids 4, 7, 4 leave two entries.
        fChannels.try_emplace(channel.GetId(), channel.GetId(), channel.GetName(), channel.GetFlag());
    }
}

void ArdoRetainItems(const std::vector<ArdoItem*>& items)
{
    // Entries must not be null, and an item listed twice gets two references.
    for (ArdoItem* item : items)
        item->Retain();
}

void ArdoReleaseItems(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items)
        item->Release();
}

// The cache -------------------------------------------------------------------------------

ArdoCacheItems& ArdoCacheItems::GetInstance()
{
    boost::call_once(gCacheOnce, [] { gCache.reset(new ArdoCacheItems); });
    return *gCache;
}

ArdoCacheItems::~ArdoCacheItems() { gCacheGone = true; }

ArdoItem* ArdoCacheItems::Find(int id, int type)
{
    boost::lock_guard<boost::mutex> guard(fMutex);
    auto found = fItems.find(Key(id, type));
    if (found == fItems.end())
        return nullptr;
    found->second->Retain();
    return found->second;
}

void ArdoCacheItems::Add(ArdoItem* item)
{
    boost::lock_guard<boost::mutex> guard(fMutex);
    fItems[Key(item->fId, item->fType)] = item;
}

void ArdoCacheItems::Remove(ArdoItem* item)
{
    boost::lock_guard<boost::mutex> guard(fMutex);
    auto found = fItems.find(Key(item->fId, item->fType));
    // Add may have replaced this item with a newer one under the same key, whose entry must stay.
    if (found != fItems.end() && found->second == item)
        fItems.erase(found);
}

bool ArdoCacheItems::ReleaseLast(ArdoItem* item)
{
    boost::lock_guard<boost::mutex> guard(fMutex);
    // A previous count of 1 marks the last reference.
    if (item->fRefCount.fetch_sub(1) != 1)
        return false;
    auto found = fItems.find(Key(item->fId, item->fType));
    if (found != fItems.end() && found->second == item)
        fItems.erase(found);
    return true;
}
