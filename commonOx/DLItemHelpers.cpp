/*
 * Answers questions about page items (shared entity, page, editability) and changes their entity
 * fields, tags and insertion-point ids. Items are handled through short-lived DLPageItem objects
 * over a UIDRef, while the edit flags are asked of the DLDocument. An autotag entity takes two
 * steps: DLCreateAutotagEi obtains the id, then DLAssignAutotagEiToPageItems writes it to the
 * items. Untagging whole items goes through the suite of the active selection.
 * DLCollectRelatedPageItems and DLRemapInsPointIds keep a set of story UIDs, because the frames of
 * one thread share a story.
 */
#include "DLItemHelpers.h"

#include "ArdoInsPointIterator.h"
#include "CTwDLTagIterator.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "ITextModel.h"
#include "ITwDLTextSuite.h"
#include "OxDocument.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"
#include "TwOxTextEdits.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <boost/format.hpp>
#include <optional>
#include <set>

namespace {

const wchar_t* const kAutotagEiName = L"Autotag ei";
constexpr int32_t kAutotagEiType = 2;
constexpr int32_t kPageEiType = 1;
constexpr int32_t kEntityObjectType = 6;

// The caller chooses by member pointer which id is read, so the resolved and the stored variant
// share one loop. Ids 0, 7, 0, 7 give 7; 7 followed by 9 gives -1 at once, and later items are not
// read.
int32_t CommonEiId(const UIDList& items, int32_t& eiType, int32_t (DLPageItem::*eiOf)() const)
{
    int32_t common = 0;
    for (UID uid : items) {
        const DLPageItem item(UIDRef(items.GetDataBase(), uid));
        const int32_t id = (item.*eiOf)();
        if (id == 0)
            continue;
        if (common != 0 && id != common) {
            eiType = 0;
            return -1;
        }
        common = id;
        eiType = item.GetEiType();
    }
    return common;
}

bool IsEditableIn(const DLDocument& document, int32_t eiId, bool both)
{
    bool flag2 = false;
    if (!document.GetEiFlagEditable2(eiId, flag2))
        return false;
    if (!both)
        return flag2;
    bool flag = false;
    // The result is not checked: the flag starts as false, so an id for which nothing is written
    // counts as not editable.
    document.GetEiFlagEditable(eiId, flag);
    return flag2 && flag;
}

// The append is unconditional; what happens once is the later processing, because one matching
// entry leaves the work list. An item that is no longer on the list is still appended.
void AppendOnce(std::vector<DLPageItem>& output, std::vector<DLPageItem>& work, const DLPageItem& item)
{
    output.push_back(item);
    const auto found = DLFindPageItem(work, item);
    if (found != work.end())
        work.erase(found);
}

// The story is marked as visited by the first frame that reaches it, so the second frame of a
// thread returns early and the anchored items are not appended again. Items without a story
// contribute nothing.
void TakeStory(const DLPageItem& item, std::set<UID>& visited, bool withAnchored, std::vector<DLPageItem>& output,
               std::vector<DLPageItem>& work)
{
    const UIDRef story = TwGetStoryRef(item.GetUIDRef());
    if (story == UIDRef::gNull || !visited.insert(story.GetUID()).second || !withAnchored)
        return;
    UIDList anchored(story.GetDataBase());
    TwCollectStoryItems(story, anchored, true, true, false, true);
    for (UID uid : anchored)
        AppendOnce(output, work, DLPageItem(UIDRef(anchored.GetDataBase(), uid)));
}

}  // namespace

int32_t DLGetCommonEiId(const UIDList& items, int32_t& eiType)
{
    // The cast fixes the signature, so the address names one function even if the name is
    // overloaded.
    return CommonEiId(items, eiType, static_cast<int32_t (DLPageItem::*)() const>(&DLPageItem::GetEiId));
}

int32_t DLGetCommonRawEiId(const UIDList& items, int32_t& eiType)
{
    return CommonEiId(items, eiType, &DLPageItem::GetEiIdRaw);
}

void DLGetItemsPageInfo(const UIDList& items, int32_t& pageId, int32_t& eiId, std::wstring& pageName)
{
    eiId = 0;
    pageId = 0;
    pageName.clear();
    int lowest = 0;
    for (UID uid : items) {
        const DLPageItem item(UIDRef(items.GetDataBase(), uid));
        // The entity is taken in list order, independently of the page: the first item with a
        // nonzero id decides, even if it lies on no page.
        if (eiId == 0)
            eiId = item.GetEiId();
        DLPage page;
        if (!item.GetPage(page))
            continue;
        const int number = page.GetPageNumber();
        // Zero stands for "no page found yet". Items on pages 5, 3 and 4 set the result at 5,
        // replace it at 3 and leave it alone at 4; id and name change together with the number.
        if (lowest == 0 || number < lowest) {
            lowest = number;
            pageId = page.GetId();
            pageName = page.GetPageName();
        }
    }
}

std::wstring DLMakeEiName(const UIDRef& document, const std::wstring& prefix, int32_t eiType, int32_t pageId,
                          const std::wstring& pageName)
{
    const DLDocument doc(document);
    std::set<int32_t> eis;
    doc.GetEisOfPages({pageId}, eis, false);
    // The set holds each entity once. With types 3, 3 and 1 on page "12", prefix "News" and type
    // 3, the count is 2 and the name becomes "News_3_p12".
    const auto count = std::count_if(eis.begin(), eis.end(), [&](int32_t ei) { return doc.GetEiType(ei) == eiType; });
    return (boost::wformat(L"%s_%d_p%s") % prefix % (count + 1) % pageName).str();
}

bool DLCreateAutotagEi(const UIDRef& document, const UIDList& items, int32_t& eiId, int32_t& secondId)
{
    int32_t pageId = 0;
    int32_t firstEi = 0;
    std::wstring pageName;
    // The page id stays 0 when none of the items lies on a page, and the command is then sent with
    // 0. The entity found along the way is not used.
    DLGetItemsPageInfo(items, pageId, firstEi, pageName);

    DLDocument doc(document);
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    SCCreateEI command;
    command.SetClientKind(login.GetClientType());
    command.SetBoolParam(13, true);
    command.SetEIName(kAutotagEiName);
    command.SetEIType(kAutotagEiType);
    command.SetUserId(login.GetUserId());
    command.SetInstPubId(doc.GetInstPubId());
    command.SetPageId(pageId);
    command.SetBoolParam(11, true);
    command.SetBoolParam(12, true);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    // The command object carries the server's answer as well, so the new id can be read only after
    // Execute has succeeded. On failure both output ids keep the caller's values and the document
    // is left unchanged.
    eiId = command.GetNewEIId();
    secondId = command.GetIntResult1();
    doc.SetEiInfo(eiId, command.GetIntResult3(), 0, true, true);
    doc.SetEiType(eiId, kAutotagEiType);
    return true;
}

void DLAssignEiToPageItems(const UIDList& items, int32_t eiType, int32_t eiId)
{
    // Id and type are written as a pair, because CommonEiId reports the type of the item whose id
    // it has just accepted.
    for (UID uid : items) {
        DLPageItem item(UIDRef(items.GetDataBase(), uid));
        item.SetEiId(eiId);
        item.SetEiType(eiType);
    }
}

void DLAssignAutotagEiToPageItems(const UIDList& items, int32_t eiId)
{
    DLAssignEiToPageItems(items, kAutotagEiType, eiId);
}

bool DLIsItemEditable(const UIDRef& item, bool both)
{
    const DLPageItem box(item);
    const int32_t raw = box.GetEiIdRaw();
    // These cases are settled from the item alone; the document is consulted just for the
    // remaining ones, and with the stored id, not the resolved one.
    if (box.GetEiType() == kPageEiType || raw == 0)
        return true;
    return IsEditableIn(DLDocument(DLDocument::DocumentOfObject(item)), raw, both);
}

bool DLIsItemEditableDeep(const UIDRef& item, bool both)
{
    const OxPageItem box(item);
    if (box.IsSpreadLevelItem())
        return DLIsItemEditable(item, both);
    if (!box.IsTextFrame())
        return true;
    const UIDRef story = TwGetStoryRef(item);
    if (story == UIDRef::gNull)
        return true;
    UIDList anchored(story.GetDataBase());
    TwCollectStoryItems(story, anchored, true, true, false, true);
    // The check stops at the first item that is not editable. A story with nothing anchored
    // passes, since all_of is true for an empty range.
    return std::all_of(anchored.begin(), anchored.end(), [&](UID uid) {
        return DLIsItemEditable(UIDRef(anchored.GetDataBase(), uid), both);
    });
}

void DLCollectRelatedPageItems(const std::vector<DLPageItem>& input, std::vector<DLPageItem>& output,
                               bool withAnchored)
{
    std::vector<DLPageItem> work = input;
    std::set<UID> visited;
    // Each pass removes at least the entry it started from, so the loop ends even when a thread
    // does not list its own frame.
    while (!work.empty()) {
        // This must be a copy: AppendOnce erases from the work list, which would invalidate a
        // reference to its front before TakeStory uses it.
        const DLPageItem item = work.front();
        std::vector<DLPageItem> linked;
        item.GetLinkedItems(linked);
        if (linked.empty()) {
            AppendOnce(output, work, item);
            TakeStory(item, visited, withAnchored, output, work);
            continue;
        }
        // With A and B in one thread and both in the input, the pass for A outputs both and takes
        // both off the list, so B gets no pass of its own that would output the thread again.
        for (const DLPageItem& frame : linked) {
            AppendOnce(output, work, frame);
            TakeStory(frame, visited, withAnchored, output, work);
        }
        // A text frame whose thread does not list it still leaves the work list.
        const auto self = DLFindPageItem(work, item);
        if (self != work.end())
            work.erase(self);
    }
}

void DLUntagPageItems(const std::vector<DLPageItem>& items)
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    InterfacePtr<IDLItemSuite> suite(selection, IID_IDLITEMSUITE);
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // The two services are tested separately, so a missing one does not keep the other from doing
    // its part.
    for (const DLPageItem& item : items) {
        if (suite)
            suite->UntagItem(item.GetUIDRef());
        if (tags && item.IsTextFrame())
            tags->RemoveStoryTags(item.GetUIDRef());
    }
}

void DLRefreshItemTags(const UIDList& items, int32_t eiId, int32_t linkedEiId)
{
    if (items.IsEmpty())
        return;
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    // There is no early return when the suite is missing: it is needed for the frame's own tag,
    // while tags inside the text are removed through the iterator.
    InterfacePtr<IDLItemSuite> suite(selection, IID_IDLITEMSUITE);
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UIDRef ref = items.GetRef(i);
        const int32_t own = DLPageItem(ref).GetEiIdRaw();
        // With own id 5 and the given ids 8 and 9, an entity tag for 7 is stale, while tags for 5,
        // 8, 9 or 0 stay, as do tags of other object types.
        const auto stale = [&](int32_t objectType, int32_t objectId) {
            return objectType == kEntityObjectType && objectId != 0 && objectId != own && objectId != eiId &&
                   objectId != linkedEiId;
        };
        // The inner block ends the life of the item data before UntagItem changes the same item;
        // just the verdict is carried out of it.
        bool frameTagStale = false;
        {
            const TwOxItemData data(ref);
            frameTagStale = data.GetTagIndex() != 0 && stale(data.GetTagObjectType(), data.GetTagObjectId());
        }
        if (frameTagStale && suite)
            suite->UntagItem(ref);
        const UIDRef story = TwGetStoryRef(ref);
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            continue;
        // (A frame that has just left its entity still holds the lock of the
        // entity's content: the locks follow at the next upkeep.)
        std::optional<TwStoryLockLifted> unlocked;
        CTwDLTagIterator tags(story, 0, text->TotalLength());
        while (tags.Next())
            if (stale(tags.GetObjectType(), tags.GetObjectId())) {
                // The lock is lifted at the first stale tag, so a story without one is left
                // locked. The object then lives to the end of this item's pass and covers the
                // remaining removals; the iterator, declared later, is destroyed before it.
                if (!unlocked)
                    unlocked.emplace(story);
                tags.RemoveCurrentTag();
            }
    }
    // One notification serves the whole list, so the items are expected to belong to the document
    // of the first. It is sent even if no tag was stale.
    OxDocument(DLDocument::DocumentOfObject(items.GetRef(0))).NotifyDocumentChanged();
}

void ArdoGetSelectedPageItems(UIDList& items)
{
    // Emptied first, so that each early return below hands back an empty list instead of the
    // caller's old content.
    items = UIDList();
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    if (InterfacePtr<IDLItemSuite> boxes(selection, IID_IDLITEMSUITE); boxes)
        boxes->GetSelectedItems(items);
    if (!items.IsEmpty())
        return;
    InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
    UIDRef column;
    if (!text || !text->HasTextTarget() || text->GetSelectionFrame(column) != kSuccess || column == UIDRef::gNull)
        return;
    // The suite names the column; the page item is the frame around it.
    const UIDRef frame = TwGetEnclosingFrame(column);
    if (frame == UIDRef::gNull)
        return;
    // A UID has meaning only within its database, so the list is made anew over the frame's
    // database before the UID is added.
    items = UIDList(frame.GetDataBase());
    items.Append(frame.GetUID());
}

void ArdoRemoveSelectionTags()
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    // A text target takes precedence and ends the function even when the removal fails; otherwise
    // the box branch could go on to untag a frame while the user meant its text.
    if (InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE); text && text->HasTextTarget()) {
        if (text->RemoveTags() != kSuccess) {
            ARDO_LOG(warning) << L"The tags of the selected text could not all be removed";
        }
        return;
    }
    InterfacePtr<IDLItemSuite> boxes(selection, IID_IDLITEMSUITE);
    if (!boxes)
        return;
    UIDList items;
    boxes->GetSelectedItems(items);
    // The count is tested before the call, so several selected boxes are left untouched. The
    // notification follows only a successful removal.
    if (items.Length() != 1 || boxes->UntagSelectedItem() != kSuccess)
        return;
    OxDocument(DLDocument::DocumentOfObject(items.GetRef(0))).NotifyDocumentChanged();
}

void DLRemapFrameInsPointIds(const UIDRef& frame, const std::map<int32_t, int32_t>& ids)
{
    const UIDRef story = TwGetStoryRef(frame);
    if (story == UIDRef::gNull || ids.empty())
        return;
    ArdoInsPointIterator points(story);
    while (points.Next(false)) {
        // The lookup uses the id the point has now, so running this twice over a story can map an
        // id twice.
        const auto mapped = ids.find(points.GetCurrentId());
        if (mapped != ids.end())
            points.SetCurrentId(mapped->second);
    }
}

void DLRemapInsPointIds(const UIDRef& document, const std::map<int32_t, int32_t>& ids)
{
    std::vector<DLPageItem> items;
    DLDocument(document).GetPageItems(items, true, false, true, false);
    std::set<UID> done;
    // With the map 1 to 2 and 2 to 3, a second pass through another frame of the same thread would
    // turn a fresh 2 into 3; the set of story UIDs prevents that.
    for (const DLPageItem& item : items)
        if (item.IsTextFrame() && done.insert(TwGetStoryRef(item.GetUIDRef()).GetUID()).second)
            DLRemapFrameInsPointIds(item.GetUIDRef(), ids);
}
