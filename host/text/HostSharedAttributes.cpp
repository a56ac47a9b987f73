/*
 * Shares one attribute object among all reads of the same stored value, using a hash table with
 * open addressing. Query identifies a value by the address of its slots and its class,
 * QueryDefault by a null address and the class. Both get a place from PlaceFor, which may rebuild
 * the table, and fill an empty one through Keep. The table holds its own reference to each object
 * until Clear. A reference to a place is good only until Grow or Clear replaces the table.
 */
#include "HostSharedAttributes.h"

#include "HostSessionImpl.h"
#include "ImplementationRegistry.h"

#include <cstdint>

HostSharedAttributes::Held& HostSharedAttributes::Find(const void* key, ClassID attributeClass)
{
    // Works as a mask only because the size is a power of two. The table must not be empty, and
    // the half left free ensures that the search ends.
    const size_t mask = fPlaces.size() - 1;
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(key) >> 4) ^ attributeClass.Get();
    for (size_t at = static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 32) & mask;; at = (at + 1) & mask) {
        Held& place = fPlaces[at];
        if (place.boss == nullptr || (place.key == key && place.attributeClass == attributeClass))
            return place;
    }
}

HostSharedAttributes::Held& HostSharedAttributes::PlaceFor(const void* key, ClassID attributeClass)
{
    // With 64 places, the 33rd value makes 2 * 33 = 66 and the table grows first.
    if (fPlaces.empty() || 2 * (fCount + 1) > fPlaces.size())
        Grow();
    return Find(key, attributeClass);
}

IPMUnknown* HostSharedAttributes::Keep(Held& place, const void* key, ClassID attributeClass,
                                       std::shared_ptr<const void> slots, IPMUnknown* boss, PMIID interfaceId)
{
    // This reference belongs to the table; the one from QueryInterface goes to the caller.
    boss->AddRef();
    place = Held{key, attributeClass, std::move(slots), boss};
    ++fCount;
    return boss->QueryInterface(interfaceId);
}

IPMUnknown* HostSharedAttributes::Query(const AttributeBossList& list, ClassID attributeClass, PMIID interfaceId)
{
    const AttributeBossList::Entry* entry = list.FindEntry(attributeClass);
    if (entry == nullptr)
        return nullptr;
    Held& place = PlaceFor(entry->slots.get(), attributeClass);
    if (place.boss != nullptr)
        return place.boss->QueryInterface(interfaceId);
    IPMUnknown* boss = AttributeBossList::NewObject(*entry);
    if (boss == nullptr)
        return nullptr;
    return Keep(place, entry->slots.get(), attributeClass, entry->slots, boss, interfaceId);
}

IPMUnknown* HostSharedAttributes::QueryDefault(ClassID attributeClass, PMIID interfaceId)
{
    Held& place = PlaceFor(nullptr, attributeClass);
    if (place.boss != nullptr)
        return place.boss->QueryInterface(interfaceId);
    IPMUnknown* object = CreateObject(attributeClass, interfaceId);
    if (object == nullptr)
        return nullptr;
    // The table keeps a reference of its own; the caller has the one made.
    Keep(place, nullptr, attributeClass, nullptr, object, interfaceId)->Release();
    return object;
}

void HostSharedAttributes::Grow()
{
    // At 4096 values the table has 8192 places; after Clear it starts again at 64.
    if (fCount >= kMostKept)
        Clear();
    std::vector<Held> places = std::move(fPlaces);
    fPlaces.assign(std::max<size_t>(64, places.size() * 2), Held{});
    for (Held& held : places) {
        // Places depend on the mask, so each object is searched for anew; fCount stays the same.
        if (held.boss != nullptr)
            Find(held.key, held.attributeClass) = std::move(held);
    }
}

void HostSharedAttributes::Clear()
{
    // The table is emptied before the releases, so a release that leads back here finds no
    // half-cleared places.
    std::vector<Held> places = std::move(fPlaces);
    fPlaces.clear();
    fCount = 0;
    for (Held& held : places) {
        if (held.boss != nullptr)
            held.boss->Release();
    }
}

IPMUnknown* HostSharedAttributes::QueryClassDefault(ClassID attributeClass, PMIID interfaceId)
{
    HostSession* session = HostSession::Current();
    if (session == nullptr || session->GetImpl().shutDown)
        return CreateObject(attributeClass, interfaceId);
    return session->GetImpl().attributeDefaults.QueryDefault(attributeClass, interfaceId);
}
