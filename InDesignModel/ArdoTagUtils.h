#pragma once

// ArdoModel's tag utilities (implementation 0xC1A99 of IArdoTagUtils on the
// session's workspace). The listeners are plain pointers in the order they
// were added; the muted flag silences the notifications of tagging events
// but never the requests and flushes of content updates.

#include "CPMUnknown.h"
#include "IArdoTagUtils.h"

#include <vector>

class ArdoTagUtils : public CPMUnknown<IArdoTagUtils> {
public:
    explicit ArdoTagUtils(IPMUnknown* boss) : CPMUnknown<IArdoTagUtils>(boss) {}

    ITwDLDataTagTextAttr* FindTag(ITextModel* model, int32_t position, TwRangeData* outRange) override;
    ITwDLDataTagTextAttr* CreateTag(PMString name, int32_t tagIndex, int32_t objectType, int32_t objectId) override;
    bool IsTagged(ITextModel* model, int32_t start, int32_t length) override;
    ErrorCode ApplyTag(ITextModel* model, const int32_t& start, int32_t length, ITwDLDataTagTextAttr* tag) override;
    ErrorCode GetText(ITextModel* model, const int32_t& start, int32_t length, PMString& out) override;
    ErrorCode SetTagHilited(bool on) override;
    void UpdateContentFromItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& item,
                               const TwRangeData& range) override;
    void ReportNodeChange(int32_t objectType, int32_t objectId, int32_t tagIndex) override;
    void ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex) override;
    void SetContentModified(int32_t objectType, int32_t objectId, int32_t tagIndex) override;
    bool IsTagHilited() override;
    ErrorCode RemoveTag(ITextModel* model, const int32_t& start, int32_t length) override;
    ErrorCode RemoveStoryTags(const UIDRef& story) override;
    void ItemContentChanged(const UIDRef& item) override;
    bool IsServerDocument(const IPMUnknown* object) override;
    ErrorCode SetContinueTag(bool on) override;
    bool IsContinueTag() override;
    ErrorCode SetShowUntaggedText(bool on) override;
    bool IsShowUntaggedText() override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;
    void SetNotifyMuted(bool muted) override { fMuted = muted; }
    bool IsNotifyMuted() override { return fMuted; }
    void NotifyItemsAdded() override;
    void NotifyLibraryItemsAdded() override;
    void RelinkDocumentItems(const UIDRef& document) override;
    int32_t RenumberDocumentTags(const UIDRef& document) override;
    void NotifyAnchoredItemDeleted(const UIDRef& item) override;
    void NotifyAnchoredTextDeleted(const void* context) override;
    void RequestContentUpdate(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                              const TwRangeData& range) override;
    void FlushContentUpdates() override;
    IArdoInsPointDataAttr* CreateInsPoint(int32_t id) override;
    ErrorCode InsertInsPoint(ITextModel* model, const int32_t& position, int32_t id) override;
    IArdoInsPointDataAttr* FindInsPoint(ITextModel* model, int32_t position) override;
    void RemoveInsPoints(ITextModel* model, const int32_t& start, int32_t length) override;
    void RemoveStoryInsPoints(const UIDRef& story) override;

private:
    // Calls `tell` on every listener, in order; nothing when `mutable_` and
    // the notifications are muted.
    template <class Tell>
    void Notify(bool mutable_, Tell tell);
    // Empties the tag's node and, when `needNode`, stops unless the node was
    // there; then marks the content modified for the active document and
    // tells the listeners.
    void ReportChange(int32_t objectType, int32_t objectId, int32_t tagIndex, bool needNode);

    std::vector<Listener*> fListeners;
    bool fMuted = false;
};
