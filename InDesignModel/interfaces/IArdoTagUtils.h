#pragma once

// ArdoModel's tag utilities (interface 0xC1A35 on the session's workspace):
// the one place that creates, finds, applies and removes tags on text and
// insertion points, reports that tagged content changed, reads and sets the
// tag-display preferences, and tells its listeners about tagging events.
// Main thread only. Error codes are the host's: 0 for success, 1 when no
// command could be built.

#include "IPMUnknown.h"
#include "ITextModel.h"
#include "PMString.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

#include <cstdint>

class ITwDLDataTagTextAttr;
class IArdoInsPointDataAttr;

// A text range: [start, end) and the side it leans to.
struct TwRangeData {
    int32_t start = 0;
    int32_t end = 0;
    int32_t lean = 0;
};

class IArdoTagUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOTAGUTILS;

    // Told of content changes and tagging events. Listeners remove
    // themselves before they go; the list holds plain pointers.
    class Listener {
    public:
        virtual void ContentChanged(int32_t, int32_t, int32_t) {}
        virtual void TagRemoving() {}
        virtual void ContentEdited(int32_t, int32_t, int32_t) {}
        virtual void ItemsAdded() {}
        virtual void LibraryItemsAdded() {}
        virtual void AnchoredItemDeleted() {}
        virtual void AnchoredTextDeleted() {}
        virtual void ContentUpdateRequested(int32_t, int32_t, int32_t, const UIDRef*, TwRangeData) {}
        virtual void ContentUpdatesDue() {}
    };

    // The tag at the position, referenced (null when none); `outRange`
    // becomes the whole run of that tag inside the text thread.
    virtual ITwDLDataTagTextAttr* FindTag(ITextModel* model, int32_t position, TwRangeData* outRange) = 0;
    // A new tag attribute with these values, referenced; null when the host
    // cannot make one.
    virtual ITwDLDataTagTextAttr* CreateTag(PMString name, int32_t tagIndex, int32_t objectType,
                                            int32_t objectId) = 0;
    // True for an empty range, a locked story, or a range whose first tagged
    // run belongs to an object.
    virtual bool IsTagged(ITextModel* model, int32_t start, int32_t length) = 0;
    virtual ErrorCode ApplyTag(ITextModel* model, const int32_t& start, int32_t length,
                               ITwDLDataTagTextAttr* tag) = 0;
    // The range's text without table anchors and anchored objects; 1 (and
    // `out` untouched) when the range is bad or nothing is left.
    virtual ErrorCode GetText(ITextModel* model, const int32_t& start, int32_t length, PMString& out) = 0;
    virtual ErrorCode SetTagHilited(bool on) = 0;
    // Writes the item's text in range (a story) or graphic (an image node)
    // into the tag's content node.
    virtual void UpdateContentFromItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& item,
                                       const TwRangeData& range) = 0;
    // The tag's node is emptied when the content has it.
    virtual void ReportNodeChange(int32_t objectType, int32_t objectId, int32_t tagIndex) = 0;
    // The content is marked modified and the node emptied, found or not.
    virtual void ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex) = 0;
    // The placed content behind a tag changed (a link of its frame): when
    // the content holds the tag's node, the front document joins the
    // content's documents and the content is marked modified; its text is
    // kept.
    virtual void SetContentModified(int32_t objectType, int32_t objectId, int32_t tagIndex) = 0;
    virtual bool IsTagHilited() = 0;
    // Listeners hear TagRemoving first.
    virtual ErrorCode RemoveTag(ITextModel* model, const int32_t& start, int32_t length) = 0;
    // The story's text and the text of its table cells.
    virtual ErrorCode RemoveStoryTags(const UIDRef& story) = 0;
    // A story: every tagged run is reported changed; a frame: its own tag.
    virtual void ItemContentChanged(const UIDRef& item) = 0;
    // The object's database is a document with a server document id.
    virtual bool IsServerDocument(const IPMUnknown* object) = 0;
    virtual ErrorCode SetContinueTag(bool on) = 0;
    virtual bool IsContinueTag() = 0;
    virtual ErrorCode SetShowUntaggedText(bool on) = 0;
    virtual bool IsShowUntaggedText() = 0;
    // A listener added twice is told twice; removing drops one registration.
    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;
    virtual void SetNotifyMuted(bool muted) = 0;
    virtual bool IsNotifyMuted() = 0;
    virtual void NotifyItemsAdded() = 0;
    virtual void NotifyLibraryItemsAdded() = 0;
    // Gives the document's items the EI ids and types their groups and
    // tagged stories say.
    virtual void RelinkDocumentItems(const UIDRef& document) = 0;
    // A tag (object type, object id, tag index) that two owners carry (a
    // story with the text frames that show it, or a frame of another kind)
    // is kept by the first owner in document order; each later owner gets
    // the next free index of that object for all its runs of that tag.
    // Answers how many owners were renumbered.
    virtual int32_t RenumberDocumentTags(const UIDRef& document) = 0;
    virtual void NotifyAnchoredItemDeleted(const UIDRef& item) = 0;
    virtual void NotifyAnchoredTextDeleted(const void* context) = 0;
    // Never muted.
    virtual void RequestContentUpdate(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                                      const TwRangeData& range) = 0;
    virtual void FlushContentUpdates() = 0;
    // A new insertion-point attribute holding the id, referenced; null when
    // none can be made.
    virtual IArdoInsPointDataAttr* CreateInsPoint(int32_t id) = 0;
    // Inserts a U+FEFF at the position and makes it the insertion point.
    virtual ErrorCode InsertInsPoint(ITextModel* model, const int32_t& position, int32_t id) = 0;
    virtual IArdoInsPointDataAttr* FindInsPoint(ITextModel* model, int32_t position) = 0;
    virtual void RemoveInsPoints(ITextModel* model, const int32_t& start, int32_t length) = 0;
    virtual void RemoveStoryInsPoints(const UIDRef& story) = 0;
};
