#pragma once

// Objects for reading stored attribute values. A list hands out a new
// object for every query; the readers of a story's or a table's attributes
// instead get one object for each stored value (and for each class's
// default), kept here while its owner lives. The objects are for reading:
// a reader that wants to change a value makes its own.

#include "AttributeBossList.h"

#include <cstddef>
#include <memory>
#include <vector>

class HostSharedAttributes {
public:
    HostSharedAttributes() = default;
    ~HostSharedAttributes() { Clear(); }
    // A copy starts empty: the objects stay with their owner.
    HostSharedAttributes(const HostSharedAttributes&) {}
    HostSharedAttributes& operator=(const HostSharedAttributes&) { return *this; }

    // The attribute of the class in the list, referenced; null when the
    // list lacks the class or the class the interface.
    IPMUnknown* Query(const AttributeBossList& list, ClassID attributeClass, PMIID interfaceId);
    // The class's default value (what a new object of the class holds),
    // referenced; null for an unknown class or an interface it lacks.
    IPMUnknown* QueryDefault(ClassID attributeClass, PMIID interfaceId);
    // The same through the session's objects for defaults, which every
    // table reads (a new object when no session is current or it has shut
    // down).
    static IPMUnknown* QueryClassDefault(ClassID attributeClass, PMIID interfaceId);
    void Clear();

private:
    struct Held {
        const void* key = nullptr;  // the stored value; null for a default
        ClassID attributeClass = kInvalidClass;
        // Keeps the stored value alive, so that its address is not taken by
        // another value while the object stands for it.
        std::shared_ptr<const void> slots;
        IPMUnknown* boss = nullptr;  // null: an empty place
    };
    // The place of the key: where it is held, else the empty place where it
    // would go. (Every read looks here: an open table of a few dozen places
    // stays in the cache, where a node per value would not.)
    Held& Find(const void* key, ClassID attributeClass);
    // Find, with room made first for one more to be kept there.
    Held& PlaceFor(const void* key, ClassID attributeClass);
    // Makes room for one more (a table twice the size, or an empty one).
    void Grow();
    IPMUnknown* Keep(Held& place, const void* key, ClassID attributeClass, std::shared_ptr<const void> slots,
                     IPMUnknown* boss, PMIID interfaceId);
    // Past this many values (a long session of edits), the objects are not
    // worth keeping: all go and are made again when read.
    static constexpr size_t kMostKept = 4096;

    std::vector<Held> fPlaces;  // a power of two of them, at most half used
    size_t fCount = 0;
};
