#pragma once

// Walks the insertion points of a text range, forwards or backwards: the
// characters of the story's character strand that carry the insertion-point
// attribute (class 0xC1A5B) with its id. The current marker's id can be
// rewritten and the marker deleted.
//
// The range is [start, end) of the story; it is not valid when the story has
// no text or start and end do not lie in it in order, and then nothing is
// found. The search starts at the range start (SetPosition moves it).

#include "UIDRef.h"

#include <cstdint>

class IArdoInsPointDataAttr;

class ArdoInsPointIterator {
public:
    // An end of -1 means the story's end.
    explicit ArdoInsPointIterator(const UIDRef& story, int32_t start = 0, int32_t end = -1);
    virtual ~ArdoInsPointIterator();

    ArdoInsPointIterator(const ArdoInsPointIterator&) = delete;
    ArdoInsPointIterator& operator=(const ArdoInsPointIterator&) = delete;

    // The next marker at or after the position. With `wrap` a search that
    // reaches the range end goes on from the range start up to where it
    // began.
    bool Next(bool wrap = false);
    // The previous marker before the position; a marker at the range start
    // itself is never found. With `wrap` the search goes on from the range
    // end down to where it began.
    bool Previous(bool wrap = false);
    // The current marker's id; 0 when there is none.
    int32_t GetCurrentId() const;
    // The text index of the current marker; -1 when none was found.
    int32_t GetCurrentPosition() const { return fCurrent; }
    void SetPosition(int32_t position) { fPosition = position; }
    // Gives the current marker a new insertion-point attribute with the id,
    // by a text command of the story; nothing without a current marker. The
    // id read by GetCurrentId stays the one found.
    void SetCurrentId(int32_t id);
    // Deletes the current marker's character; the next search starts at the
    // character that followed it. False without a current marker or when
    // the story refuses.
    bool DeleteCurrent();

private:
    void ReleaseCurrent();
    // Makes the character at the index the current marker when it carries
    // insertion-point data; `runStart` and `runLength` receive its attribute
    // run (the length 0 when there is none).
    bool TakeMarkerAt(int32_t index, int32_t& runStart, int32_t& runLength);

    UIDRef fStory;
    int32_t fStart = 0;
    int32_t fEnd = 0;
    bool fValid = false;
    int32_t fPosition = -1;
    int32_t fCurrent = -1;
    IArdoInsPointDataAttr* fData = nullptr;
};
