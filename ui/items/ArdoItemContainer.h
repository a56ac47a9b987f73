#pragma once

// Views that follow the server's changes derive from ArdoItemContainer: the
// constructor registers the view in one process-wide list (in registration
// order), the destructor takes it out. ArdoUpdateManager turns the update
// group of a server reply into items and announces them to every
// registered container, in the order added, deleted, modified.
//
// Main thread only.

#include "ArdoItem.h"

#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ArdoItemContainer {
public:
    ArdoItemContainer();
    virtual ~ArdoItemContainer();
    ArdoItemContainer(const ArdoItemContainer&) = delete;
    ArdoItemContainer& operator=(const ArdoItemContainer&) = delete;

    // The objects changed on the server; the items hold the new values.
    virtual void ItemsModified(const std::vector<ArdoItem*>& items) = 0;
    virtual void ItemsAdded(const std::vector<ArdoItem*>& items) = 0;
    virtual void ItemsDeleted(const std::vector<ArdoItem*>& items) = 0;

    // Tell every container registered now and still registered when its
    // turn comes; the items are held for the announcement.
    static void NotifyItemsAdded(const std::vector<ArdoItem*>& items);
    static void NotifyItemsDeleted(const std::vector<ArdoItem*>& items);
    static void NotifyItemsModified(const std::vector<ArdoItem*>& items);

private:
    static void Notify(const std::vector<ArdoItem*>& items,
                       void (ArdoItemContainer::*announce)(const std::vector<ArdoItem*>&));
};

class ArdoUpdateManager {
public:
    static ArdoUpdateManager& GetInstance();
    virtual ~ArdoUpdateManager() = default;
    ArdoUpdateManager(const ArdoUpdateManager&) = delete;
    ArdoUpdateManager& operator=(const ArdoUpdateManager&) = delete;

    // Applies the update group of a reply (null: nothing): created objects
    // are made or refreshed and announced as added, deleted ones announced
    // with their cached values, modified ones refreshed and announced.
    void ProcessUpdateGroup(tws__array* updateGroup);

    // Keeps the last-write time of an existing file under its path.
    void RememberFileTime(const std::wstring& path);
    // The file's last-write time in seconds since 1970; 0 when it does not exist.
    static int64_t GetFileTime(const std::wstring& path);
    // The remembered time of a path; 0 when none is remembered.
    int64_t GetRememberedFileTime(const std::wstring& path);

private:
    ArdoUpdateManager() = default;
    friend struct std::default_delete<ArdoUpdateManager>;

    std::map<std::wstring, int64_t> fFileTimes;
    boost::recursive_mutex fMutex;
};
