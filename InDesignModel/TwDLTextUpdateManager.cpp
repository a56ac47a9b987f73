#include "TwDLTextUpdateManager.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/once.hpp>

#include <utility>

TwDLTextUpdateManager& TwDLTextUpdateManager::GetInstance()
{
    static boost::once_flag once = BOOST_ONCE_INIT;
    static TwDLTextUpdateManager* instance = nullptr;
    boost::call_once(once, [] {
        static TwDLTextUpdateManager manager;
        instance = &manager;
    });
    return *instance;
}

void TwDLTextUpdateManager::QueueChange(const TwDLTextUpdateEntry& entry)
{
    boost::lock_guard<boost::mutex> lock(fLock);
    fQueue.erase(entry);
    fQueue.insert(entry);
    fLastChange = std::chrono::system_clock::now();
}

std::set<TwDLTextUpdateEntry> TwDLTextUpdateManager::TakeQueued()
{
    boost::lock_guard<boost::mutex> lock(fLock);
    return std::exchange(fQueue, {});
}
