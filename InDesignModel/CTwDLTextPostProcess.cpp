/*
 * Decides, after the host's insert, replace, delete and paste commands, which tag the new text
 * carries and which runs to queue. Insert and paste try ContinueTag, then ExtendNeighbourTag, and
 * paste lastly CleanPastedTags; the first to return true ends the chain. Replace works through its
 * list entry by entry, and delete only queues what lies around the gap. The remembered tag, the
 * replaced runs and the delete ranges are shared state in TwDLTextUpdateManager. Every hook calls
 * the base class's version, whichever branch was taken.
 */
#include "CTwDLTextPostProcess.h"

#include "ArdoInsPointIterator.h"
#include "ArdoModelUtilsAccess.h"
#include "CTwDLTagIterator.h"
#include "CTwDLTextPreProcess.h"
#include "DLTagInfo.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwDLTextUpdateManager.h"
#include "TwOxHostUtils.h"

#include <algorithm>

namespace {

constexpr int32_t kInformationEntity = 6;

UIDRef StoryRef(ITextModel* story) { return story != nullptr ? ::GetUIDRef(story) : UIDRef::gNull; }

IArdoTagUtils* QueryTags() { return TwQuerySessionInterface<IArdoTagUtils>(); }

// The tag data of the first tagged run of [start, start + 1), referenced;
// null when none.
ITwDLDataTagTextAttr* QueryTagOfCharacter(const UIDRef& story, int32_t start)
{
    CTwDLTagIterator runs(story, start, start + 1);
    if (!runs.Next() || runs.GetTagData() == nullptr)
        return nullptr;
    // The extra reference belongs to the caller, whose InterfacePtr takes it over and releases it.
    runs.GetTagData()->AddRef();
    return runs.GetTagData();
}

bool ApplyTag(const UIDRef& story, int32_t position, int32_t length, ITwDLDataTagTextAttr* tag)
{
    InterfacePtr<IArdoTagUtils> tags(QueryTags());
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    return tags && text && tags->ApplyTag(text, position, length, tag) == kSuccess;
}

void QueueIfXmlUpdateOn(const UIDRef& story, int32_t position, int32_t length)
{
    if (TwDLTextUpdateManager::IsXmlUpdateOn())
        TwDLTextUpdateManager::GetInstance().QueueTagsOfRange(story, position, length);
}

bool IsTracking()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    // Without the model utilities the answer is yes; only a document being updated turns tracking
    // off.
    return !utils || !utils->GetUpdatingDocument();
}

bool IsActiveHere(const UIDRef& story)
{
    return CTwDLTextPreProcess::IsActive(story) && !CTwDLTextPreProcess::IsStandingAside(story);
}

}  // namespace

bool CTwDLTextPostProcess::ContinueTag(const UIDRef& story, int32_t position, int32_t length)
{
    UIDRef memoStory;
    int32_t memoPosition = 0;
    ITwDLDataTagTextAttr* tag = TwDLTextUpdateManager::GetInstance().GetContinueTag(&memoStory, &memoPosition);
    // The memo serves only its exact place: a tag remembered at 40 is not applied to text typed at
    // 41.
    if (tag == nullptr || memoStory != story || memoPosition != position)
        return false;
    // The result of applying is not passed on; true means that the memo matched, and it keeps the
    // callers from trying another tag.
    ApplyTag(story, position, length, tag);
    return true;
}

bool CTwDLTextPostProcess::ExtendNeighbourTag(const UIDRef& story, int32_t position, int32_t length)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return false;
    // For 3 characters typed at 10, the neighbours are the characters at 9 and 13. Text at
    // position 0 has none before it and is never extended.
    InterfacePtr<ITwDLDataTagTextAttr> before(position >= 1 ? QueryTagOfCharacter(story, position - 1) : nullptr);
    if (!before)
        return false;
    // The bound matters at the end of the story, where no character follows; then only the
    // continue-tag preference can extend the tag.
    InterfacePtr<ITwDLDataTagTextAttr> after(
        position + length < text->TotalLength() ? QueryTagOfCharacter(story, position + length) : nullptr);
    InterfacePtr<IArdoTagUtils> tags(QueryTags());
    if (!(after && after->IsSameTag(before)) && !(tags && tags->IsContinueTag()))
        return false;
    ApplyTag(story, position, length, before);
    return true;
}

std::vector<bool> CTwDLTextPostProcess::FindDuplicateTags(const UIDRef& story, int32_t start, int32_t end,
                                                          const std::vector<DLTagInfo>& tags)
{
    std::vector<bool> duplicate(tags.size(), false);
    // Counts the entries not yet found elsewhere, so that the walk through the document's stories
    // can stop as soon as it reaches 0.
    size_t left = tags.size();
    IDataBase* db = story.GetDataBase();
    const UIDRef document(db, db != nullptr ? db->GetRootUID() : kInvalidUID);
    for (const UIDRef& other : TwListedRefs<IStoryList>(document)) {
        InterfacePtr<ITextModel> text(other, IID_ITEXTMODEL);
        if (!text)
            continue;
        CTwDLTagIterator runs(other, 0, text->TotalLength());
        while (left > 0 && runs.Next()) {
            const TwRangeData run = runs.GetRunRange();
            // Only runs lying wholly inside the pasted range are skipped. Two pasted runs with the
            // same tag therefore do not make each other duplicates.
            if (other == story && run.start >= start && run.end <= end)
                continue;
            for (size_t i = 0; i < tags.size(); ++i) {
                // There is no break after a match, because several entries may hold the same tag
                // and one run outside flags them all.
                if (!duplicate[i] && tags[i].GetObjectType() == runs.GetObjectType()
                    && tags[i].GetObjectId() == runs.GetObjectId() && tags[i].GetIndex() == runs.GetTagIndex()) {
                    duplicate[i] = true;
                    --left;
                }
            }
        }
        if (left == 0)
            break;
    }
    return duplicate;
}

bool CTwDLTextPostProcess::CleanPastedTags(const UIDRef& story, int32_t position, int32_t length)
{
    const int32_t storyEiId = CTwDLTextPreProcess::GetStoryEiId(story);
    bool removed = false;
    std::vector<DLTagInfo> kept;
    std::vector<TwRangeData> ranges;
    CTwDLTagIterator runs(story, position, position + length);
    while (runs.Next()) {
        // Tags of this type are kept only when they name the story's own id; the others go at once
        // and are not checked for duplicates.
        if (runs.GetObjectType() == kInformationEntity && runs.GetObjectId() != storyEiId) {
            runs.RemoveCurrentTag();
            removed = true;
            continue;
        }
        DLTagInfo info;
        info.SetIndex(runs.GetTagIndex());
        info.SetObjectType(runs.GetObjectType());
        info.SetObjectId(runs.GetObjectId());
        kept.push_back(info);
        ranges.push_back(runs.GetRunRange());
    }
    bool result = false;
    if (!kept.empty()) {
        // The flags are worked out before any tag is removed, so the removals below cannot affect
        // the search. Entry i of kept, ranges and duplicate describes the same run.
        const std::vector<bool> duplicate = FindDuplicateTags(story, position, position + length, kept);
        InterfacePtr<IArdoTagUtils> tags(QueryTags());
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        for (size_t i = 0; i < kept.size(); ++i) {
            if (duplicate[i] && tags && text)
                tags->RemoveTag(text, ranges[i].start, ranges[i].end - ranges[i].start);
        }
        removed = removed || std::find(duplicate.begin(), duplicate.end(), true) != duplicate.end();
        // True as soon as one run passed the first loop, even if it was then removed as a
        // duplicate; the caller queues the range on this result. Pasted text without tags, or with
        // foreign ones only, gives false.
        result = true;
    }
    if (removed) {
        // One removed tag is enough to clear the insertion points of the whole pasted range,
        // including those in runs that keep their tag.
        ArdoInsPointIterator points(story, position, position + length);
        // A marker that cannot go (a locked story) ends the walk.
        while (points.Next() && points.DeleteCurrent()) {
        }
    }
    return result;
}

void CTwDLTextPostProcess::InsertPostProcess(ITextModel* story, int32_t position, const std::wstring& text)
{
    const UIDRef ref = StoryRef(story);
    const auto length = static_cast<int32_t>(text.size());
    // Order matters: the remembered tag wins over the neighbour's, and nothing is queued when
    // neither applies.
    if (IsActiveHere(ref)
        && (ContinueTag(ref, position, length) || ExtendNeighbourTag(ref, position, length)))
        QueueIfXmlUpdateOn(ref, position, length);
    CTextCommandPostProcess::InsertPostProcess(story, position, text);
}

void CTwDLTextPostProcess::ReplacePostProcess(ITextModel* story, const TextReplacementList& replacements)
{
    const UIDRef ref = StoryRef(story);
    if (IsActiveHere(ref) && replacements) {
        TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
        int32_t shift = 0;
        // The list is walked from its back, and shift sums the length changes of the entries
        // already handled. If the first one visited replaces 5 characters at 10 by 8, shift
        // becomes 3 and a next entry at 30 is continued at 33.
        for (auto it = replacements->rbegin(); it != replacements->rend(); ++it) {
            const int32_t p = it->position;
            if (manager.ApplyReplacedRuns(ref, p + it->newLength, p + it->replacedLength, shift, p))
                ContinueTag(ref, shift + p, it->newLength);
            shift += it->newLength - it->replacedLength;
        }
        // Both are cleared only after the last entry, since each pass of the loop may still use
        // them.
        manager.ClearReplacedRuns();
        manager.ClearContinueTag();
    }
    CTextCommandPostProcess::ReplacePostProcess(story, replacements);
}

void CTwDLTextPostProcess::DeletePostProcess(ITextModel* story, int32_t position, int32_t length)
{
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    const UIDRef ref = StoryRef(story);
    // The depth is read before EndDelete below; from depth 2 on, nothing is queued.
    if (TwDLTextUpdateManager::IsXmlUpdateOn() && CTwDLTextPreProcess::IsActive(ref)
        && manager.GetDeleteDepth() < 2) {
        for (const TwRangeData& range : {manager.GetHeadRange(), manager.GetTailRange()}) {
            if (range.end - range.start > 0)
                manager.QueueTagsOfRange(ref, range.start, range.end - range.start);
        }
    }
    CTextCommandPostProcess::DeletePostProcess(story, position, length);
    // Runs even when nothing was queued, so an early return added above would skip the manager's
    // end of the delete.
    manager.EndDelete();
}

void CTwDLTextPostProcess::PastePostProcess(ITextModel* story, int32_t position, int32_t pastedLength,
                                           int32_t length)
{
    const UIDRef ref = StoryRef(story);
    if (IsTracking()) {
        InterfacePtr<IArdoTagUtils> tags(QueryTags());
        // Outside server documents the pasted text loses all its tags, unless the story is
        // standing aside, and nothing is queued. A missing tag utility counts as not being a
        // server document.
        if (!(tags && tags->IsServerDocument(story))) {
            if (!CTwDLTextPreProcess::IsStandingAside(ref)) {
                CTwDLTagIterator runs(ref, position, position + pastedLength);
                while (runs.Next())
                    runs.RemoveCurrentTag();
            }
        } else if (ContinueTag(ref, position, pastedLength) || ExtendNeighbourTag(ref, position, pastedLength)
                   || CleanPastedTags(ref, position, pastedLength)) {
            QueueIfXmlUpdateOn(ref, position, pastedLength);
        }
    }
    CTextCommandPostProcess::PastePostProcess(story, position, pastedLength, length);
}

CREATE_PMINTERFACE(CTwDLTextPostProcess, kCTwDLTextPostProcessImpl.Get());
