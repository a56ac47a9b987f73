#pragma once

// One changed tag of one story: the tag, the story and its document. Entries
// are ordered by document UID, story UID, object id, object type and tag
// index (the UIDs unsigned, the tag values signed); two entries with the same
// five values are the same entry.

#include "UIDRef.h"

#include <cstdint>
#include <tuple>

struct TwDLTextUpdateEntry {
    int32_t objectType = 0;
    int32_t objectId = 0;
    int32_t tagIndex = 0;
    UID rootUID;   // the root object of the story's database (the document)
    UID storyUID;
    UIDRef story;  // the story, with its database

    friend bool operator<(const TwDLTextUpdateEntry& a, const TwDLTextUpdateEntry& b) { return a.Key() < b.Key(); }
    friend bool operator==(const TwDLTextUpdateEntry& a, const TwDLTextUpdateEntry& b) { return a.Key() == b.Key(); }

private:
    std::tuple<uint32_t, uint32_t, int32_t, int32_t, int32_t> Key() const
    {
        return {rootUID.Get(), storyUID.Get(), objectId, objectType, tagIndex};
    }
};
