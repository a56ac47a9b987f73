#pragma once

// Walks the insertion points of a text range: the runs of the story's
// character strand that carry the insertion-point attribute (class
// 0xC1A5B), in text order, each with its id.

#include "UIDRef.h"

#include <cstdint>

class ArdoInsPointIterator {
public:
    // The range [start, end) of the story; an end of -1 means the story's end.
    ArdoInsPointIterator(const UIDRef& story, int32_t start = 0, int32_t end = -1);

    // Advances to the next insertion point; false at the end.
    bool Next();
    int32_t GetCurrentId() const { return fId; }
    int32_t GetCurrentStart() const { return fStart; }
    int32_t GetCurrentLength() const { return fLength; }
    // Writes a new id into the current insertion point's run, by a text
    // command of the story; false when there is none or the story refuses.
    bool SetCurrentId(int32_t id);

private:
    UIDRef fStory;
    int32_t fPosition;
    int32_t fEnd;
    int32_t fStart = -1;
    int32_t fLength = 0;
    int32_t fId = 0;
};
