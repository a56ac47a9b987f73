#pragma once

// ArdoModel's tagging utilities (interface 0xC1A35 on the session's
// workspace): tags in text and frames, insertion points, and the listeners
// that follow tag changes. The operations here are those the document
// wrappers, the responder and the observers use.

#include "HostGeometry.h"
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

    // The tag at the position, referenced (null when none); `range` becomes
    // the extent over which the same tag continues, over neighbouring runs.
    virtual ITwDLDataTagTextAttr* QueryTagAt(ITextModel* text, int32_t position, TwRangeData& range) = 0;
    // A new tag attribute with these values, referenced.
    virtual ITwDLDataTagTextAttr* CreateTag(const PMString& name, int32_t tagIndex, int32_t objectType,
                                            int32_t objectId) = 0;
    // 0 on success, else an error code.
    virtual ErrorCode ApplyTag(ITextModel* text, int32_t start, int32_t length, ITwDLDataTagTextAttr* tag) = 0;
    virtual ErrorCode RemoveTag(ITextModel* text, int32_t start, int32_t length) = 0;
    // The object's content drops the tag index; the listeners are told.
    virtual void TagRemoved(int32_t objectType, int32_t objectId, int32_t tagIndex) = 0;
    // Writes the target's content (a story's range, or a frame's graphic)
    // into the content node of the tag.
    virtual void ApplyContentToItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& target,
                                    const TwRangeData& range) = 0;
    // The content node of the tag changed (its text is gone or was replaced):
    // the object's content is marked modified and the listeners are told.
    virtual void ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex) = 0;
    // The listeners apply their queued tag tasks.
    virtual void FlushListeners() = 0;
    // Puts the insertion-point attribute with the id at the owned item's
    // position.
    virtual void ConvertHiddenInsPoint(const UIDRef& story, const OwnedItemData& entry, int32_t id) = 0;
    virtual void NotifyItemsAdded() = 0;
    virtual void NotifyDocumentCheck(const UIDRef& item) = 0;
    virtual void NotifyTaggedItemRemoved(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& item,
                                         const TwRangeData& range) = 0;
    virtual void ReleaseTags(const UIDRef& object) = 0;
    virtual void RemoveStoryTags(const UIDRef& item) = 0;
    virtual void RemoveStoryInsPoints(const UIDRef& item) = 0;
    // A new insertion-point attribute holding the id, referenced; null when
    // none can be made.
    virtual IArdoInsPointDataAttr* CreateInsPointAttr(int32_t id) = 0;
};
