/*
 * Finishes the work that placing items leaves behind, and builds Eis from page items. Placing code
 * records items per Ei, queues items and names a linked frame; ProcessPending later settles the
 * linked frame first and then the queue. Settling a frame carries the Ei across to its neighbour
 * in the text thread, while settling an item refreshes its tag content and its story's tracking.
 * The Ei functions at the end work on their arguments alone and do not touch the queue.
 */
#include "ArdoDPlaceProcessor.h"

#include "ArdoDBObserverLocker.h"
#include "ArdoEdtStoryObserver.h"
#include "DLDocumentEis.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "IArdoEIContentManager.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "ITwXMLSnapshotInterface.h"
#include "ITextModel.h"
#include "NewEiFromLibraryCmd.h"
#include "OxPageItem.h"
#include "TwDLTextUpdateManager.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"

#include <algorithm>

ArdoDPlaceProcessor& ArdoDPlaceProcessor::GetInstance()
{
    static ArdoDPlaceProcessor processor;
    return processor;
}

ArdoDPlaceProcessor::ArdoDPlaceProcessor() = default;

ArdoDPlaceProcessor::~ArdoDPlaceProcessor() = default;

bool ArdoDPlaceProcessor::AddPlacedItem(const UIDRef& item, int32_t eiId)
{
    // True tells the caller that this is the first item of the element. Later items add only their
    // UID, so the list keeps the database of the first one.
    const auto found = fPlacedItems.find(eiId);
    if (found == fPlacedItems.end()) {
        fPlacedItems.emplace(eiId, UIDList(item));
        return true;
    }
    found->second.Append(item.GetUID());
    return false;
}

const UIDList& ArdoDPlaceProcessor::FindItems(int32_t eiId) const
{
    // The reference points into the map or to the shared empty list; ForgetElement for the same id
    // invalidates it.
    const auto found = fPlacedItems.find(eiId);
    return found == fPlacedItems.end() ? fEmpty : found->second;
}

void ArdoDPlaceProcessor::ForgetElement(int32_t eiId) { fPlacedItems.erase(eiId); }

void ArdoDPlaceProcessor::QueueItem(const UIDRef& item) { fQueue.push_back(item); }

void ArdoDPlaceProcessor::SetLinkedFrame(const UIDRef& frame) { fLinkedFrame = frame; }

void ArdoDPlaceProcessor::ProcessPending()
{
    if (fLinkedFrame != UIDRef::gNull && fLinkedFrame.GetDataBase() != nullptr)
        SettleLinkedFrame();
    fLinkedFrame = UIDRef::gNull;
    // Settling may queue more; those wait for the next pass.
    const std::vector<UIDRef> queue = std::move(fQueue);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before settling
    // can queue into it.
    fQueue.clear();
    for (const UIDRef& item : queue)
        SettleItem(item);
}

void ArdoDPlaceProcessor::SettleLinkedFrame()
{
    UIDList thread(fLinkedFrame.GetDataBase());
    OxPageItem(fLinkedFrame).GetLinkedItems(thread);
    std::vector<UID> frames;
    // Neighbouring repeats are dropped so that the entry before the frame is a different frame: 5,
    // 5, 7 becomes 5, 7, and 7 has 5 before it.
    for (UID frame : thread) {
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
    }
    const auto at = std::find(frames.begin(), frames.end(), fLinkedFrame.GetUID());
    if (at == frames.end() || at == frames.begin())
        return;
    DLPageItem previous(UIDRef(fLinkedFrame.GetDataBase(), *(at - 1)));
    DLPageItem current(fLinkedFrame);
    const int32_t previousEi = previous.GetEiId();
    const int32_t previousType = previous.GetEiType();
    const int32_t currentEi = current.GetEiId();
    const int32_t currentType = current.GetEiType();
    // An Ei counts only with a non-zero id and a type above 1, and the previous frame takes
    // precedence. With previous 12 of type 2, a current frame without an Ei takes over 12 and type
    // 2, while a current 30 of type 2 raises the warning and changes neither. If only the current
    // frame has one, it goes back to the previous frame.
    if (previousEi != 0 && previousType > 1) {
        if (currentEi == 0 || currentType < 2 || currentEi == previousEi) {
            current.SetEiId(previous.GetEiIdRaw());
            current.SetEiType(previousType);
        } else {
            // Frames of two entities cannot share a thread: the user is
            // told at the next idle pass.
            InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
            if (utils)
                utils->SetLinkWarningPending(true);
        }
    } else if (currentEi != 0 && currentType > 1) {
        previous.SetEiId(current.GetEiIdRaw());
        previous.SetEiType(currentType);
    }
}

void ArdoDPlaceProcessor::SettleItem(const UIDRef& item)
{
    // The item may have been deleted between queueing and this pass.
    if (item.GetDataBase() == nullptr || !item.GetDataBase()->IsValidUID(item.GetUID()))
        return;
    const DLPageItem pageItem(item);
    if (pageItem.GetTagIndex() != 0) {
        InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
        TwRangeData range;
        range.start = 0;
        range.end = 1;
        if (tags)
            tags->UpdateContentFromItem(pageItem.GetTagObjectType(), pageItem.GetTagObjectId(), pageItem.GetTagIndex(),
                                     item, range);
    }
    const UIDRef story = TwGetStoryRef(item);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    // An item without a text story is done here; the rest concerns stories only.
    if (!text)
        return;
    ArdoEdtStoryObserver::Attach(story);
    TwDLTextUpdateManager::GetInstance().QueueTagsOfRange(story, 0, text->GetPrimaryStoryThreadSpan());
    InterfacePtr<ITwXMLSnapshotInterface> snapshot(story, IID_ITWXMLSNAPSHOTINTERFACE);
    if (snapshot)
        snapshot->Reset();
}

UIDList ArdoDPlaceProcessor::CollectItemsForEi(const UIDList& items)
{
    // The given items come first, followed by those found in their stories, each added only if not
    // yet listed. The loop runs over the parameter, so growing the result does not disturb it, and
    // found items are not searched in turn.
    UIDList all(items);
    for (UID item : items) {
        const UIDRef story = TwGetStoryRef(UIDRef(items.GetDataBase(), item));
        if (story == UIDRef::gNull)
            continue;
        UIDList anchored(items.GetDataBase());
        TwCollectStoryItems(story, anchored, true, true, false, true);
        for (UID found : anchored) {
            if (all.Location(found) < 0)
                all.Append(found);
        }
    }
    return all;
}

int32_t ArdoDPlaceProcessor::CreateEiFromItems(int32_t eiId, const UIDList& items, int32_t value)
{
    const UIDList all = CollectItemsForEi(items);
    if (all.IsEmpty())
        return 0;
    return DLCreateEiFromItems(all, false, eiId, value);
}

void ArdoDPlaceProcessor::ApplyLibraryContent(NewEiFromLibraryCmdData& data, int32_t libraryEiId, int32_t targetEiId)
{
    // Held until the function returns, so it spans both the duplication and the saving.
    ArdoDBObserverLocker locker;
    InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
    if (!manager)
        return;
    UIDList items = data.GetItems();
    std::set<int32_t> newNodeIds;
    manager->DuplicateEiContent(libraryEiId, targetEiId, items, newNodeIds);
    // The content is handed over with a reference that has to be released once it is saved. The
    // new node ids are stored even when there is no content.
    if (DLXMLContent* content = manager->GetEiContent(targetEiId)) {
        data.SaveContent(*content);
        content->Release();
    }
    data.SetIds(newNodeIds);
}
