/*
 * Steps through the attribute runs of a story to find its tags, and builds on that to retag whole
 * page items. Next leaves behind the tag, its extent and copies of its values; the methods that
 * remove, retag or resize work on these, so they need a successful Next first. One tag reference
 * is held at a time, until the next step, a retag or destruction, while the text and the tag
 * utilities are looked up again by each call that needs them. DLRetagPageItems handles a frame's
 * own tag, kept in its item data, apart from the tags in its text.
 */
#include "CTwDLTagIterator.h"

#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"

#include <algorithm>

namespace {

IArdoTagUtils* QueryTagUtils() { return TwQuerySessionInterface<IArdoTagUtils>(); }

// With a map of 3 to 7, index 3 becomes 7 and index 4 stays 4.
int32_t MappedIndex(int32_t index, const std::map<int32_t, int32_t>* map)
{
    if (map != nullptr) {
        const auto it = map->find(index);
        if (it != map->end())
            return it->second;
    }
    return index;
}

// Walks the character runs of the text from `position` to `end`; `visit`
// (position, runLength, attributes) answers whether to stop. Stops where a
// run has no length.
template <class Visit>
void WalkRuns(ITextModel* text, int32_t position, int32_t end, Visit visit)
{
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    if (!strand)
        return;
    while (position < end) {
        int32_t runLength = 0;
        const AttributeBossList attributes = strand->GetLocalOverrides(position, &runLength);
        // A run without length would leave the position where it is, and the loop would never end.
        if (runLength < 1)
            return;
        int32_t next = position + runLength;
        if (visit(attributes, position, next))
            return;
        position = next;
    }
}

}  // namespace

CTwDLTagIterator::CTwDLTagIterator(const UIDRef& story, int32_t start, int32_t end) : fStory(story)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    const bool valid = text && start >= 0 && start <= end && end <= text->TotalLength();
    // With both ends at -1 the walk's condition fails at once, so Next finds nothing.
    fPosition = valid ? start : -1;
    fEnd = valid ? end : -1;
    fTagRange = {fPosition, fPosition, 0};
}

CTwDLTagIterator::~CTwDLTagIterator() { ReleaseTag(); }

void CTwDLTagIterator::ReleaseTag()
{
    if (fTag != nullptr)
        fTag->Release();
    fTag = nullptr;
}

bool CTwDLTagIterator::Next()
{
    // Let go before anything can fail, so that after an unsuccessful Next no old tag is left to
    // remove or retag.
    ReleaseTag();
    InterfacePtr<ITextModel> text(fStory, IID_ITEXTMODEL);
    InterfacePtr<IArdoTagUtils> utils(QueryTagUtils());
    if (!text || !utils)
        return false;
    bool found = false;
    WalkRuns(text.get(), fPosition, fEnd, [&](const AttributeBossList& attributes, int32_t at, int32_t& next) {
        // Moves on for skipped runs too, so a further call after the last tag does not scan them
        // again.
        fPosition = next;
        if (!attributes.ContainsClass(kTwDLTagAttrBoss))
            return false;
        TwRangeData range{at, at, 0};
        ITwDLDataTagTextAttr* tag = utils->FindTag(text.get(), at, &range);
        // Object type 0 counts as no tag; its reference is released here because the iterator does
        // not take it over.
        if (tag == nullptr || tag->GetObjectType() == 0) {
            if (tag != nullptr)
                tag->Release();
            return false;
        }
        fTag = tag;
        fTagRange = range;
        // Past the whole extent, so that a tag over several runs is reported once.
        if (range.end > next)
            next = fPosition = range.end;
        fObjectType = tag->GetObjectType();
        fObjectId = tag->GetObjectId();
        fTagIndex = tag->GetTagIndex();
        fTagName = tag->GetName();
        found = true;
        return true;
    });
    return found;
}

bool CTwDLTagIterator::RemoveCurrentTag()
{
    InterfacePtr<ITextModel> text(fStory, IID_ITEXTMODEL);
    InterfacePtr<IArdoTagUtils> utils(QueryTagUtils());
    if (!text || !utils || fTag == nullptr)
        return false;
    return utils->RemoveTag(text.get(), fTagRange.start, fTagRange.end - fTagRange.start) == kSuccess;
}

bool CTwDLTagIterator::UntagCurrent()
{
    if (!RemoveCurrentTag())
        return false;
    InterfacePtr<IArdoTagUtils> utils(QueryTagUtils());
    // The values are the copies made by Next, so they can still be reported after the tag has left
    // the text.
    utils->ReportContentChange(fObjectType, fObjectId, fTagIndex);
    return true;
}

void CTwDLTagIterator::SetCurrentLength(int32_t newLength)
{
    if (fTag == nullptr || fEnd < 0)
        return;
    const int32_t difference = newLength - (fTagRange.end - fTagRange.start);
    // With a tag from 10 to 15, a range end of 40 and a new length of 8, the end becomes 43 and
    // the walk goes on at 18. The lower bound matters when the tag reaches beyond the walked range
    // and shrinks.
    fEnd = std::max(fEnd + difference, fTagRange.start);
    fTagRange.end = fTagRange.start + newLength;
    fPosition = fTagRange.end;
}

bool CTwDLTagIterator::Retag(int32_t objectType, int32_t objectId, int32_t tagIndex)
{
    InterfacePtr<ITextModel> text(fStory, IID_ITEXTMODEL);
    InterfacePtr<IArdoTagUtils> utils(QueryTagUtils());
    if (!text || !utils || fTag == nullptr)
        return false;
    ITwDLDataTagTextAttr* tag = utils->CreateTag(fTagName, tagIndex, objectType, objectId);
    if (tag == nullptr)
        return false;
    // The old tag is given up only once the new one exists, so a failed creation leaves the
    // current tag in place.
    ReleaseTag();
    fTag = tag;
    if (utils->ApplyTag(text.get(), fTagRange.start, fTagRange.end - fTagRange.start, tag) != kSuccess)
        return false;
    fObjectType = objectType;
    fObjectId = objectId;
    fTagIndex = tagIndex;
    return true;
}

namespace {

void RetagFrame(const UIDRef& item, int32_t objectId, int32_t objectType, const std::map<int32_t, int32_t>* map,
                IArdoTagUtils* utils)
{
    int32_t tagIndex = 0;
    {
        TwOxItemData data(item);
        data.SetTagObjectId(objectId);
        data.SetTagObjectType(objectType);
        tagIndex = MappedIndex(data.GetTagIndex(), map);
        data.SetTagIndex(tagIndex);
    }  // saved here
    // Comes after the block so that the item's data already carries the new tag when the content
    // is updated.
    utils->UpdateContentFromItem(objectType, objectId, tagIndex, item, TwRangeData{0, 1, 0});
}

void RetagText(const UIDRef& item, int32_t objectId, int32_t objectType, const std::map<int32_t, int32_t>* map,
               IArdoTagUtils* utils)
{
    const UIDRef story = TwGetStoryRef(item);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return;
    CTwDLTagIterator tags(story, 0, text->TotalLength());
    while (tags.Next()) {
        tags.Retag(objectType, objectId, MappedIndex(tags.GetTagIndex(), map));
        // After a successful retag the getters return the new object and the mapped index.
        utils->UpdateContentFromItem(tags.GetObjectType(), tags.GetObjectId(), tags.GetTagIndex(), story,
                                  tags.GetRunRange());
    }
}

}  // namespace

void DLRetagPageItems(const UIDList& items, int32_t objectId, int32_t objectType,
                      const std::map<int32_t, int32_t>* tagIndexes)
{
    InterfacePtr<IArdoTagUtils> utils(QueryTagUtils());
    if (!utils)
        return;
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        bool frameTagged = false;
        {
            // This block ends before RetagFrame opens the same item's data for changing.
            TwOxItemData data(item);
            frameTagged = data.GetTagObjectType() != 0 && data.GetTagObjectId() != 0;
        }
        if (frameTagged)
            RetagFrame(item, objectId, objectType, tagIndexes, utils.get());
        if (DLHasTaggedText(item))
            RetagText(item, objectId, objectType, tagIndexes, utils.get());
    }
}

bool DLHasTaggedText(const UIDRef& item)
{
    if (!OxPageItem(item).IsTextFrame())
        return false;
    InterfacePtr<ITextModel> text(TwGetStoryRef(item), IID_ITEXTMODEL);
    if (!text)
        return false;
    bool tagged = false;
    // Stops at the first run with the attribute and does not ask for the tag itself, so the
    // iterator may still find none, as with object type 0.
    WalkRuns(text.get(), 0, text->TotalLength(), [&tagged](const AttributeBossList& attributes, int32_t, int32_t&) {
        tagged = attributes.ContainsClass(kTwDLTagAttrBoss);
        return tagged;
    });
    return tagged;
}
