/*
 * Brings server changes to the views that registered themselves. ProcessUpdateGroup turns the
 * records of a reply into items, one batch per kind of change, and passes each batch to Notify,
 * which calls the containers in registration order. The references taken on the way are given back
 * by HeldItems, so an item lives at least until its announcement has ended. Beside this, the
 * manager keeps a map of file times behind its own mutex.
 */
#include "ArdoItemContainer.h"

#include "TwFileUtils.h"

#include <boost/filesystem.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/once.hpp>

#include <algorithm>

namespace {

// A function-local static, so the list exists before the first container registers, even one built
// during static initialisation.
std::vector<ArdoItemContainer*>& Registry()
{
    static std::vector<ArdoItemContainer*> registry;
    return registry;
}

// Releases the items' references when it goes, also when a container throws.
class HeldItems {
public:
    // Keeps a reference to the caller's vector, not a copy: items pushed after this point are
    // released too.
    explicit HeldItems(std::vector<ArdoItem*>& items) : fItems(items) {}
    ~HeldItems()
    {
        ArdoReleaseItems(fItems);
        fItems.clear();
    }
    HeldItems(const HeldItems&) = delete;
    HeldItems& operator=(const HeldItems&) = delete;

private:
    std::vector<ArdoItem*>& fItems;
};

}  // namespace

ArdoItemContainer::ArdoItemContainer() { Registry().push_back(this); }

ArdoItemContainer::~ArdoItemContainer()
{
    auto& registry = Registry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void ArdoItemContainer::Notify(const std::vector<ArdoItem*>& items,
                               void (ArdoItemContainer::*announce)(const std::vector<ArdoItem*>&))
{
    // Announcing may create or destroy views, which changes the registry. The loop therefore walks
    // a copy and looks each container up in the live list before touching its pointer; views
    // registered meanwhile are not called.
    const std::vector<ArdoItemContainer*> snapshot = Registry();
    // A second vector is needed because the guard empties the one it releases, while the
    // containers still receive the caller's list.
    std::vector<ArdoItem*> held = items;
    ArdoRetainItems(held);
    HeldItems release(held);
    for (ArdoItemContainer* container : snapshot) {
        const auto& live = Registry();
        if (std::find(live.begin(), live.end(), container) != live.end())
            (container->*announce)(items);
    }
}

void ArdoItemContainer::NotifyItemsAdded(const std::vector<ArdoItem*>& items)
{
    Notify(items, &ArdoItemContainer::ItemsAdded);
}

void ArdoItemContainer::NotifyItemsDeleted(const std::vector<ArdoItem*>& items)
{
    Notify(items, &ArdoItemContainer::ItemsDeleted);
}

void ArdoItemContainer::NotifyItemsModified(const std::vector<ArdoItem*>& items)
{
    Notify(items, &ArdoItemContainer::ItemsModified);
}

// The update manager --------------------------------------------------------------------

ArdoUpdateManager& ArdoUpdateManager::GetInstance()
{
    static boost::once_flag once = BOOST_ONCE_INIT;
    static std::unique_ptr<ArdoUpdateManager> manager;
    boost::call_once(once, [] { manager.reset(new ArdoUpdateManager); });
    return *manager;
}

void ArdoUpdateManager::ProcessUpdateGroup(tws__array* updateGroup)
{
    if (updateGroup == nullptr)
        return;
    const SDUpdateGroup group(updateGroup);
    struct Step {
        int (SDUpdateGroup::*count)() const;
        std::unique_ptr<SOBase> (SDUpdateGroup::*get)(int) const;
        bool noRefresh;
        void (*announce)(const std::vector<ArdoItem*>&);
    };
    // Deleted records use noRefresh, so a cached item keeps the values the views know. An item
    // that nobody held is made for the announcement and goes with the release after it.
    static const Step kSteps[] = {
        {&SDUpdateGroup::GetCreatedCount, &SDUpdateGroup::GetCreated, false, &ArdoItemContainer::NotifyItemsAdded},
        {&SDUpdateGroup::GetDeletedCount, &SDUpdateGroup::GetDeleted, true, &ArdoItemContainer::NotifyItemsDeleted},
        {&SDUpdateGroup::GetModifiedCount, &SDUpdateGroup::GetModified, false,
         &ArdoItemContainer::NotifyItemsModified},
    };
    std::vector<ArdoItem*> items;
    for (const Step& step : kSteps) {
        // Made while the vector is empty and destroyed at the end of each step, so the next step
        // starts with no items.
        HeldItems release(items);
        for (int i = 0; i < (group.*step.count)(); ++i) {
            if (std::unique_ptr<SOBase> record = (group.*step.get)(i))
                if (ArdoItem* item = ArdoItem::FromServerItem(*record, step.noRefresh))
                    items.push_back(item);
        }
        if (!items.empty())
            step.announce(items);
    }
}

void ArdoUpdateManager::RememberFileTime(const std::wstring& path)
{
    boost::lock_guard<boost::recursive_mutex> guard(fMutex);
    boost::system::error_code error;
    // A file that is missing now leaves an earlier remembered time in place.
    if (!boost::filesystem::exists(TwWidePath(path), error))
        return;
    fFileTimes[path] = GetFileTime(path);
}

int64_t ArdoUpdateManager::GetFileTime(const std::wstring& path)
{
    boost::system::error_code error;
    const std::time_t time = boost::filesystem::last_write_time(TwWidePath(path), error);
    // Any failure to read the time gives 0, not just a missing file.
    return error ? 0 : static_cast<int64_t>(time);
}

int64_t ArdoUpdateManager::GetRememberedFileTime(const std::wstring& path)
{
    boost::lock_guard<boost::recursive_mutex> guard(fMutex);
    auto found = fFileTimes.find(path);
    return found != fFileTimes.end() ? found->second : 0;
}
