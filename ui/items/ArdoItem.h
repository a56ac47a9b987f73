#pragma once

// The client's live object for one object of the editorial server (a
// publication, an issue, a page, an entity ...). Items are made only by
// ArdoItem::FromServerItem from a server object record and kept in the
// process-wide cache ArdoCacheItems, at most one per (id, type), so every
// view that shows an object holds the same item and sees it refreshed.
//
// Items are reference counted by their holders: FromServerItem and
// ArdoCacheItems::Find hand the caller one reference, every holder releases
// exactly the references it took, and the last release takes the item out
// of the cache and deletes it. The count is changed atomically and the last
// release happens under the cache's lock, so a background thread may
// release its references while the main thread looks items up.

#include "ArdoServerObjects.h"

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ArdoItem {
public:
    // A publication channel of the object and the object's state in it.
    class Channel {
    public:
        Channel(int id, const std::wstring& name, bool flag) : fId(id), fName(name), fFlag(flag) {}
        virtual ~Channel() = default;
        int GetId() const { return fId; }
        const std::wstring& GetName() const { return fName; }
        bool GetFlag() const { return fFlag; }

    private:
        int fId = 0;
        std::wstring fName;
        bool fFlag = false;
    };

    // The two numbers of one page-stage record, in record order.
    class PageStageInfo {
    public:
        PageStageInfo(int first, int second) : fFirst(first), fSecond(second) {}
        virtual ~PageStageInfo() = default;
        int GetFirst() const { return fFirst; }
        int GetSecond() const { return fSecond; }

    private:
        int fFirst = 0;
        int fSecond = 0;
    };

    ArdoItem(const ArdoItem&) = delete;
    ArdoItem& operator=(const ArdoItem&) = delete;

    virtual ~ArdoItem();
    virtual std::wstring GetName() const { return fName; }
    virtual std::wstring GetText() const { return fText; }
    // The translated label of the object's type.
    virtual std::wstring GetTypeName() const { return std::wstring(); }
    virtual int GetId() const { return fId; }
    virtual int GetType() const { return fType; }
    // The related item with one more reference for the caller, or null.
    virtual ArdoItem* GetRelatedItem() const { return nullptr; }
    virtual void Retain();
    virtual void Release();
    // Re-reads every value from a record of the item's own type; a record of
    // another type changes nothing.
    virtual void UpdateFromServer(const SOBase& record) { (void)record; }
    // The CE the object belongs to (0 for types without one).
    virtual int GetCEId() const { return 0; }
    // The type's key ("Page", "Ei" ...).
    virtual const std::string& GetTypeKey() const = 0;

    // The item of the record (field 0 the type code, field 1 the id) with one
    // reference for the caller: the cached one, refreshed from the record
    // unless `noRefresh`, or a new one added to the cache. Null for a type
    // without an item class.
    static ArdoItem* FromServerItem(const SOBase& record, bool noRefresh);
    // The translated type label of a code; empty for codes without a class.
    static std::wstring TypeName(int typeCode);

    // The busy flag guards the object's local thumbnail files between the
    // main thread and the thumbnail downloader.
    bool TrySetBusy();
    void ClearBusy();

    // The aux-data list keeps a deep copy of the array (null for none).
    void SetAuxData(const tws__array* array);
    const tws__array* GetAuxData() const { return fAuxData; }
    // Rebuilds the channels from a list of SDChannel records; the first
    // channel of a repeated id stays.
    void SetChannels(const tws__array* array);
    const std::map<int, Channel>& GetChannels() const { return fChannels; }

protected:
    explicit ArdoItem(int type) : fType(type) {}

    std::wstring fName;
    std::wstring fText;
    int fId = 0;
    int fType = 0;

private:
    friend class ArdoCacheItems;

    tws__array* fAuxData = nullptr;
    std::map<int, Channel> fChannels;
    std::atomic<int32_t> fRefCount{1};
    boost::mutex fBusyMutex;
    bool fBusy = false;
};

// Retains, or releases, each item of the vector in order.
void ArdoRetainItems(const std::vector<ArdoItem*>& items);
void ArdoReleaseItems(const std::vector<ArdoItem*>& items);

// The process-wide cache of live items by (id, type). It holds no
// references. The key is id * 100 + type in 64 bits, so large ids do not
// collide.
class ArdoCacheItems {
public:
    static ArdoCacheItems& GetInstance();
    virtual ~ArdoCacheItems();

    ArdoCacheItems(const ArdoCacheItems&) = delete;
    ArdoCacheItems& operator=(const ArdoCacheItems&) = delete;

    // The item of that id and type with one reference for the caller, or null.
    ArdoItem* Find(int id, int type);
    // Stores the item under its key, replacing another entry.
    void Add(ArdoItem* item);
    // Erases the item's entry, when the entry is this item.
    void Remove(ArdoItem* item);

    static int64_t Key(int id, int type) { return static_cast<int64_t>(id) * 100 + type; }

private:
    friend class ArdoItem;
    ArdoCacheItems() = default;

    // Drops one reference; on the last, takes the item out under the lock
    // and answers true (the caller deletes it).
    bool ReleaseLast(ArdoItem* item);

    std::map<int64_t, ArdoItem*> fItems;
    boost::mutex fMutex;
};
