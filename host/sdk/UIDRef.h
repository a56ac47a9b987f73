#pragma once

#include "HostIds.h"

#include <vector>

class IDataBase;

// An object of a document: its database and its UID. The null reference
// (gNull) has neither.
class UIDRef {
public:
    UIDRef() = default;
    UIDRef(IDataBase* dataBase, UID uid) : fDataBase(dataBase), fUID(uid) {}

    IDataBase* GetDataBase() const { return fDataBase; }
    UID GetUID() const { return fUID; }
    // True when the database holds an object under the UID.
    bool ExistsInDB() const;

    friend bool operator==(const UIDRef&, const UIDRef&) = default;

    static const UIDRef gNull;

private:
    IDataBase* fDataBase = nullptr;
    UID fUID;
};

// An ordered list of objects of one database.
class UIDList {
public:
    UIDList() = default;
    explicit UIDList(IDataBase* dataBase) : fDataBase(dataBase) {}
    // A list of one object (none when the reference is null).
    explicit UIDList(const UIDRef& ref);

    IDataBase* GetDataBase() const { return fDataBase; }
    int32_t Length() const { return static_cast<int32_t>(fUIDs.size()); }
    bool IsEmpty() const { return fUIDs.empty(); }
    UID operator[](int32_t index) const { return fUIDs[static_cast<size_t>(index)]; }
    UID At(int32_t index) const { return fUIDs[static_cast<size_t>(index)]; }
    UIDRef GetRef(int32_t index) const { return UIDRef(fDataBase, At(index)); }
    // The index of the UID, or -1.
    int32_t Location(UID uid) const;
    bool Contains(UID uid) const { return Location(uid) >= 0; }

    void Append(UID uid) { fUIDs.push_back(uid); }
    void Insert(UID uid, int32_t index);
    void Remove(int32_t index);
    void Clear() { fUIDs.clear(); }

    std::vector<UID>::const_iterator begin() const { return fUIDs.begin(); }
    std::vector<UID>::const_iterator end() const { return fUIDs.end(); }

    friend bool operator==(const UIDList&, const UIDList&) = default;

private:
    IDataBase* fDataBase = nullptr;
    std::vector<UID> fUIDs;
};
