/*
 * Watches objects come and go in a document's database. Before a deletion it reads the tags of the
 * object and of the items above it, or of the frames a story runs through, and asks the tag
 * utilities for a content update; this works because the objects still exist at that moment.
 * Creation only queues the new frame in ArdoDPlaceProcessor. Both paths do nothing while the model
 * utilities suspend the observers, as DLDocObserver arranges during delete commands.
 */
#include "DLDatabaseObserver.h"

#include "ArdoDPlaceProcessor.h"
#include "ArdoModelUtilsAccess.h"
#include "HostGeometry.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ILayoutUtils.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"

namespace {

constexpr uint32_t kStoryClass = 513;
constexpr uint32_t kNewFrameClass = 25089;

bool Suspended()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    return utils && utils->GetObserversSuspended();
}

void TagNotice(const UIDRef& item, IArdoTagUtils* tags)
{
    // Tag index 0 means untagged. The item data is closed before the update is requested, so
    // listeners do not run while it is open.
    int32_t type = 0, id = 0, index = 0;
    {
        TwOxItemData data(item);
        type = data.GetTagObjectType();
        id = data.GetTagObjectId();
        index = data.GetTagIndex();
    }
    if (index != 0)
        tags->RequestContentUpdate(type, id, index, &item, TwRangeData{0, 1, 0});
}

// The item and the chain of items it hangs from.
void ItemTreeNotice(const UIDRef& item, IArdoTagUtils* tags)
{
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    if (!hierarchy)
        return;
    TagNotice(item, tags);
    Utils<IPageItemTypeUtils> types;
    // Containers are told too, as their content includes the item. The walk ends with the first
    // spread-level item, which still gets its notice, or where an item has no hierarchy.
    for (UIDRef next = TwGetParentRef(item); next != UIDRef::gNull; next = TwGetParentRef(next)) {
        InterfacePtr<IHierarchy> h(next, IID_IHIERARCHY);
        if (!h)
            break;
        TagNotice(next, tags);
        if (types && types->IsSpreadLevelItem(next))
            break;
    }
}

void StoryNotice(const UIDRef& story, IArdoTagUtils* tags)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    for (int32_t i = 0; frames && i < frames->GetFrameCount(); ++i) {
        const UIDRef frame = TwColumnToFrameRef(
            InterfacePtr<IPMUnknown>(story.GetDataBase(), frames->GetNthFrameUID(i), IID_IHIERARCHY), true);
        if (frame != UIDRef::gNull)
            ItemTreeNotice(frame, tags);
    }
}

}  // namespace

void DLDatabaseObserver::WillDelete(IDataBase* dataBase, UID uid, ClassID classId, int32_t value, bool flag)
{
    if (!flag || value == 90927 || Suspended())
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (!tags)
        return;
    const UIDRef object(dataBase, uid);
    // A story is no page item and has no parents to climb, so its frames are visited instead.
    if (classId.Get() == kStoryClass || classId == kTextStoryBoss)
        StoryNotice(object, tags);
    else
        ItemTreeNotice(object, tags);
}

void DLDatabaseObserver::Created(IDataBase* dataBase, UID uid, ClassID classId)
{
    // A new frame (the stand-in host's spline item plays its part) is
    // settled once the command that made it has ended.
    if ((classId.Get() == kNewFrameClass || classId == kSplineItemBoss) && !Suspended())
        ArdoDPlaceProcessor::GetInstance().QueueItem(UIDRef(dataBase, uid));
}

CREATE_PMINTERFACE(DLDatabaseObserver, kDLDatabaseObserverImpl.Get());
