#pragma once

// One changed tag of one story: the tag, the story and its document. Entries
// are ordered by document UID, story database, story UID, object id, object
// type and tag index (the UIDs unsigned, the tag values signed); two entries
// with the same six values are the same entry. The database is part of the
// key because two open documents may have equal root and story UIDs.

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

    // The same story of the same document.
    bool SameStory(const TwDLTextUpdateEntry& other) const
    {
        return rootUID == other.rootUID && storyUID == other.storyUID
            && story.GetDataBase() == other.story.GetDataBase();
    }

private:
    std::tuple<uint32_t, uintptr_t, uint32_t, int32_t, int32_t, int32_t> Key() const
    {
        return {rootUID.Get(), reinterpret_cast<uintptr_t>(story.GetDataBase()), storyUID.Get(), objectId, objectType,
                tagIndex};
    }
};
