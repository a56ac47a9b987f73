#pragma once

// Walks the tagged runs of a story's text range: each stop is one tag with
// its values and its whole extent (a tag that spans several attribute runs
// is reported once). The current tag can be removed or retagged. The tags
// are read and changed through ArdoModel's tag utilities; without them the
// iterator finds nothing.

#include "IArdoTagUtils.h"
#include "PMString.h"
#include "UIDRef.h"

#include <cstdint>
#include <map>

class ITwDLDataTagTextAttr;

class CTwDLTagIterator {
public:
    // The range [start, end) of the story; a range that is not inside the
    // story yields no tag.
    CTwDLTagIterator(const UIDRef& story, int32_t start, int32_t end);
    virtual ~CTwDLTagIterator();
    CTwDLTagIterator(const CTwDLTagIterator&) = delete;
    CTwDLTagIterator& operator=(const CTwDLTagIterator&) = delete;

    // Advances to the next tagged run; false at the end.
    bool Next();
    int32_t GetObjectType() const { return fObjectType; }
    int32_t GetObjectId() const { return fObjectId; }
    int32_t GetTagIndex() const { return fTagIndex; }
    const PMString& GetTagName() const { return fTagName; }
    const TwRangeData& GetRunRange() const { return fTagRange; }
    // The current tag's data, held by the iterator (null before the first).
    ITwDLDataTagTextAttr* GetTagData() const { return fTag; }

    // Removes the current tag from its extent; true when the tag utilities
    // did so (the tag's content is then reported changed).
    bool UntagCurrent();
    // Removes the current tag from its extent and reports nothing; true when
    // the removal succeeded.
    bool RemoveCurrentTag();
    // The caller replaced the current run's text by `newLength` characters:
    // the run and the end of the walked range follow, and the walk goes on
    // behind the new text.
    void SetCurrentLength(int32_t newLength);
    // Puts a tag with the current name and the given values over the
    // current extent; true when it was applied (the values are then held).
    bool Retag(int32_t objectType, int32_t objectId, int32_t tagIndex);

private:
    void ReleaseTag();

    UIDRef fStory;
    int32_t fEnd;
    int32_t fPosition;
    ITwDLDataTagTextAttr* fTag = nullptr;
    TwRangeData fTagRange;
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
    int32_t fTagIndex = 0;
    PMString fTagName;
};

// Moves the tags of the page items (each frame's own tag and the tags in its
// text) to the object, the tag indexes changed through the map where it has
// an entry (pass null for none).
void DLRetagPageItems(const UIDList& items, int32_t objectId, int32_t objectType,
                      const std::map<int32_t, int32_t>* tagIndexes);
// The item is a text frame with at least one run carrying the tag attribute.
bool DLHasTaggedText(const UIDRef& item);
