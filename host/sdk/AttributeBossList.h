#pragma once

// A set of text attributes, at most one per attribute class, ordered by
// class id. An attribute is an object of an attribute class (CreateObject
// with the class and its value interface); the list keeps a copy of its
// persistent state, so two lists are equal exactly when they hold the same
// classes with the same values. Custom attribute classes of plug-ins take
// part like the host's.

#include "HostIds.h"
#include "IPMUnknown.h"
#include "StoredSlot.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class IPMStream;

class AttributeBossList {
public:
    int32_t CountBosses() const { return static_cast<int32_t>(fEntries.size()); }
    bool IsEmpty() const { return fEntries.empty(); }
    ClassID GetClassN(int32_t index) const;
    // A new object holding the attribute's value, referenced; null out of
    // range or when the class lacks the interface.
    IPMUnknown* QueryBossN(int32_t index, PMIID interfaceId) const;
    IPMUnknown* QueryByClassID(ClassID attributeClass, PMIID interfaceId) const;
    bool ContainsClass(ClassID attributeClass) const;
    // The list of the one attribute of the class (empty when absent).
    AttributeBossList Select(ClassID attributeClass) const;

    // Adds the attribute (an object of an attribute class), replacing the
    // one of its class. False for an object that is no attribute.
    bool ApplyAttribute(const IPMUnknown* attribute);
    // Adds every attribute of the other list, replacing those of its classes.
    void ApplyAttributes(const AttributeBossList& other);
    void ClearOverride(ClassID attributeClass);
    void ClearAllOverrides() { fEntries.clear(); }

    friend bool operator==(const AttributeBossList&, const AttributeBossList&) = default;

    void ReadWrite(IPMStream* stream);
    // Replaces the UIDs that attributes of the host's UID-valued classes
    // hold (font families, swatches, languages) through `map`.
    void RemapUIDs(const std::function<UID(UID)>& map);

private:
    friend class HostSharedAttributes;  // the host's objects for reading values
    using Slots = std::map<PMIID, StoredSlot>;
    // The slots are never changed once made, so copies of a list (text runs
    // split, commands keeping their list) share them.
    struct Entry {
        ClassID attributeClass;
        std::shared_ptr<const Slots> slots;
        friend bool operator==(const Entry& a, const Entry& b)
        {
            return a.attributeClass == b.attributeClass && (a.slots == b.slots || *a.slots == *b.slots);
        }
    };
    // Puts the entry in class order, replacing the one of its class.
    void ApplyEntry(Entry entry);
    // The entry of the class, null when absent.
    const Entry* FindEntry(ClassID attributeClass) const;
    // A new object holding the entry's value, unreferenced (its boss).
    static IPMUnknown* NewObject(const Entry& entry);

    std::vector<Entry> fEntries;
};
