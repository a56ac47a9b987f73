#pragma once

// Server object records for the item tests: a record of a type and id with
// values at chosen positions (the others empty), and items held for the
// length of a scope.

#include "ArdoItem.h"
#include "PeerReplies.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace itemstest {

using ardopeer::Bool;
using ardopeer::Date;
using ardopeer::DateTime;
using ardopeer::Double;
using ardopeer::Int;
using ardopeer::List;
using ardopeer::Text;

using Values = std::initializer_list<std::pair<int, xsd__anyType*>>;

// A heap record: field 0 the type, field 1 the id, the values (taken).
inline tws__array* Fields(int type, int id, Values values = {})
{
    int count = 2;
    for (const auto& value : values)
        count = std::max(count, value.first + 1);
    auto* array = new tws__array;
    array->Resize(count);
    *array->GetItemSlot(0) = Int(type);
    *array->GetItemSlot(1) = Int(id);
    for (const auto& value : values) {
        delete *array->GetItemSlot(value.first);
        *array->GetItemSlot(value.first) = value.second;
    }
    array->FillEmpty();
    return array;
}

// An object record over its own array.
class Record {
public:
    Record(int type, int id, Values values = {}) : fArray(Fields(type, id, values)), fObject(SOBase::Create(fArray.get())) {}
    const SOBase& operator*() const { return *fObject; }
    bool HasObject() const { return fObject != nullptr; }
    tws__array* GetArray() const { return fArray.get(); }

private:
    std::unique_ptr<tws__array> fArray;
    std::unique_ptr<SOBase> fObject;
};

struct ReleaseItem {
    void operator()(ArdoItem* item) const { item->Release(); }
};
// One reference, released at the end of the scope.
using Held = std::unique_ptr<ArdoItem, ReleaseItem>;

inline Held Take(const Record& record, bool noRefresh = false)
{
    return Held(ArdoItem::FromServerItem(*record, noRefresh));
}

// True while the cache holds an item of that id and type.
inline bool Cached(int id, int type)
{
    Held found(ArdoCacheItems::GetInstance().Find(id, type));
    return found != nullptr;
}

}  // namespace itemstest
