// The editorial document's upkeep before check-out and check-in: the EI
// table, box ids, locks, deleted EIs and insertion points brought in line
// with the page items, and the layout of an EI for the server.

#include "DLDocument.h"

#include "ArdoInsPointIterator.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "CTwDLTagIterator.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostLayoutIDs.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDocumentStructure.h"
#include "IItemAdornmentList.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwDocEiInfo.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwOxTextEdits.h"
#include "TwTranslate.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

constexpr int32_t kEiObjectType = 6;
// Type of a box that has no EI of its own and goes by the EI of its page: wherever it is set here,
// the page's EI id is set with it.
constexpr int32_t kPageEiType = 1;
// The host's mark of a box checked out for editing, its order, and the
// orders a query for it looks at.
constexpr ClassID kEditingMark{11445};
constexpr uint32_t kEditingMarkOrder = 1;
constexpr uint32_t kAnyMarkOrder = 0x3fff;

// 0 for a story without text model, which leaves the iterators below an empty range.
int32_t StoryLength(const UIDRef& story)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    return text ? text->TotalLength() : 0;
}

// The page on which the item's thread starts (its own page for items
// without a thread); false when none.
bool ThreadStartPage(const DLPageItem& item, DLPage& page)
{
    const OxPageItem first = item.GetFirstLinkedItem();
    return first.IsValid() && DLPageItem(first).GetPage(page);
}

}  // namespace

// Goes through the boxes once and works both ways: EIs found on boxes are marked placed in the
// table, with the page they start on, while boxes without EI or of the page type get the EI of
// their page. Boxes without box id get one on the way.
void DLDocument::UpdateEiInfoFromPageItems()
{
    if (fData == nullptr)
        return;
    // Has to come before the loop, which marks only those EIs as placed again that still have a
    // box.
    fData->ResetEiPlacements();
    std::map<int32_t, int> lowestPage;  // EI id -> lowest page number with a thread start
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, false);
    for (DLPageItem& item : items) {
        const int32_t ei = item.GetEiId(*this);
        const int32_t type = item.GetEiType();
        const int32_t boxId = item.GetBoxId();
        // The box's own id is the fallback: if its thread starts on no page, a page-type box is
        // given back the id it had.
        int32_t raw = item.GetEiIdRaw();
        DLPage page;
        const bool onPage = ThreadStartPage(item, page);
        if (onPage)
            raw = page.GetEiIdRaw();
        if (ei != 0) {
            // The entry is changed as a copy and takes effect only with PutEi below.
            if (const TwDocEiInfo* found = fData->FindEi(ei)) {
                TwDocEiInfo entry = *found;
                entry.SetPlaced(true);
                if (type == kPageEiType) {
                    item.SetEiType(kPageEiType);
                    item.SetEiId(raw);
                } else if (onPage) {
                    const int number = page.GetPageNumber();
                    const auto seen = lowestPage.find(ei);
                    // The EI's page is the one with the lowest number on which a thread of it
                    // starts. With boxes met on pages 5, 3 and 8, page 5 is set first, 3 replaces
                    // it and 8 changes nothing. A page number of 0 doesn't count.
                    if (number != 0 && (seen == lowestPage.end() || number < seen->second)) {
                        lowestPage[ei] = number;
                        entry.SetPageId(page.GetId());
                    }
                }
                fData->PutEi(entry);
            } else if (type == kPageEiType && !item.IsInFrame()) {
                item.SetEiId(raw);
            }
        } else if (onPage && !item.IsInFrame()) {
            item.SetEiType(kPageEiType);
            item.SetEiId(raw);
        }
        if (boxId == 0)
            item.AssignNewBoxId(*this);
    }
}

// Ordinary and master spreads are listed by separate calls of GetPageItems, hence the two rounds.
void DLDocument::StampDocumentIdOnPageItems()
{
    const int32_t documentId = GetDocumentId();
    for (bool masterSpreads : {false, true}) {
        std::vector<DLPageItem> items;
        GetPageItems(items, true, masterSpreads, true, true);
        for (DLPageItem& item : items)
            item.SetDocumentId(documentId);
    }
}

// Sets two independent locks in two passes. The position lock goes on the top-level boxes only and
// depends on the first edit flag or the user's right to edit the layout; the content lock goes on
// nested boxes too and depends on the second flag alone.
void DLDocument::UpdatePageItemLocks(bool mayEditLayout)
{
    if (fData == nullptr)
        return;
    // Positions: boxes of EIs checked out for editing may move, and so may
    // every box for a user allowed to edit the layout.
    for (bool masterSpreads : {false, true}) {
        std::vector<DLPageItem> items;
        GetPageItems(items, false, masterSpreads, true, false);
        for (DLPageItem& item : items) {
            const int32_t ei = item.GetEiId(*this);
            // The position lock of a box without EI is left as it is.
            if (ei == 0)
                continue;
            // Preset to false, so that an EI for which the lookup sets nothing counts as not
            // editable.
            bool editable = false;
            GetEiFlagEditable(ei, editable);
            item.SetLocked(!(editable || mayEditLayout));
            // Boxes checked out for editing carry the editing mark.
            InterfacePtr<IItemAdornmentList> marks(item.GetUIDRef(), IID_IITEMADORNMENTLIST);
            // Looked up first so that repeated calls don't add the mark twice. The mark follows
            // the EI's flag alone: a box that only mayEditLayout unlocks gets none.
            const bool marked = marks && marks->Has(kEditingMark, kAnyMarkOrder);
            if (marks && editable && !marked)
                marks->Add(kEditingMark, kEditingMarkOrder);
            else if (marks && !editable && marked)
                marks->Remove(kEditingMark, kEditingMarkOrder);
        }
    }
    // Contents: only boxes of EIs checked out with edit flag 2 may change.
    for (bool masterSpreads : {false, true}) {
        std::vector<DLPageItem> items;
        GetPageItems(items, true, masterSpreads, true, false);
        for (DLPageItem& item : items) {
            const int32_t ei = item.GetEiId(*this);
            bool editable2 = false;
            GetEiFlagEditable2(ei, editable2);
            // Boxes without EI are always open for content changes; a box with an EI is open only
            // while that EI has the second flag.
            item.SetLockState(ei != 0 && !editable2);
        }
    }
}

// Sends all the ids in one server command and adds those that come back to the set. If the call
// fails, the set is left untouched and the result is false.
bool DLDocument::AskDeletedEis(const std::set<int32_t>& ids, std::set<int32_t>& deleted)
{
    SCCheckDeletedObjects command;
    for (int32_t id : ids) {
        SDObject object;
        object.SetObjectType(kEiObjectType);
        object.SetId(id);
        command.AddObject(object);
    }
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    for (int i = 0; i < command.GetObjectCount(); ++i) {
        SDObject object;
        if (command.GetObject(i, object))
            deleted.insert(object.GetId());
    }
    return true;
}

void DLDocument::CheckDeletedObjects()
{
    // Collected from the EI table and from the boxes, since a box may carry an EI that the table
    // lacks.
    std::set<int32_t> ids;
    GetEiIds(ids);
    for (bool masterSpreads : {false, true}) {
        std::vector<DLPageItem> items;
        GetPageItems(items, true, masterSpreads, true, false);
        for (DLPageItem& item : items)
            if (const int32_t ei = item.GetEiId(*this); ei != 0)
                ids.insert(ei);
    }
    std::set<int32_t> deleted;
    // The result needs no test: after a failed call the set is empty, so no EI is taken for
    // deleted just because the server didn't answer.
    AskDeletedEis(ids, deleted);
    if (!deleted.empty())
        ReattachItemsOfDeletedEis(deleted);
    // Comes after the boxes have changed their EI, so that insertion points of the deleted EIs no
    // longer find a box and go too. It runs even when nothing was deleted.
    RemoveOrphanInsertionPoints();
}

// Removes the traces of the given EIs in three steps: their boxes go over to the EI of the page
// where the thread starts, their tags are taken off the text of every story, and their entries
// leave the EI table.
void DLDocument::ReattachItemsOfDeletedEis(const std::set<int32_t>& eiIds)
{
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, false);
    for (DLPageItem& item : items) {
        if (eiIds.count(item.GetEiId(*this)) == 0)
            continue;
        DLPage page;
        // Without a page, or on a page without EI, there is nothing to attach the box to, and it
        // stays as it is.
        if (!ThreadStartPage(item, page) || page.GetEiIdRaw() == 0)
            continue;
        item.SetEiType(kPageEiType);
        item.SetEiId(page.GetEiIdRaw());
        // With type and id at 0, ExportInlinePreviews registers the box's preview under its EI and
        // no longer under the old tagged object.
        item.SetTagObjectType(0);
        item.SetTagObjectId(0);
        item.SetTagIndex(0);
        item.SetTagName(std::wstring());
    }
    for (const UIDRef& story : TwListedRefs<IStoryList>(fRef)) {
        CTwDLTagIterator tags(story, 0, StoryLength(story));
        while (tags.Next())
            if (tags.GetObjectType() == kEiObjectType && eiIds.count(tags.GetObjectId()) != 0)
                tags.UntagCurrent();
    }
    for (int32_t id : eiIds)
        RemoveEi(id);
}

void DLDocument::RemoveOrphanInsertionPoints()
{
    // The EIs that still have a box on an ordinary spread; an insertion point with any other id is
    // an orphan.
    std::set<int32_t> placed;
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, false);
    for (DLPageItem& item : items)
        placed.insert(item.GetEiId(*this));
    for (const UIDRef& story : TwListedRefs<IStoryList>(fRef)) {
        // Up to the final return; the iterator's end follows each deletion.
        ArdoInsPointIterator points(story, 0, std::max(0, StoryLength(story) - 1));
        // Filled at the first deletion only, so a story without orphans is never unlocked. It
        // lives until the end of this story's turn and so covers all further deletions in it.
        std::optional<TwStoryLockLifted> unlocked;
        while (points.Next(false))
            if (placed.count(points.GetCurrentId()) == 0) {
                if (!unlocked)
                    unlocked.emplace(story);
                points.DeleteCurrent();
            }
    }
}

void DLDocument::UnlinkFromServer()
{
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, true);
    for (DLPageItem& item : items) {
        item.ResetDataKeepBinary();
        item.SetLocked(false);
        item.SetLockState(false);
    }
    std::vector<DLPage> pages;
    GetPages(pages);
    for (DLPage& page : pages)
        page.RemoveData();
    ReloadData();
}

// Turns the edit flags off, writes the document data and the copy, and turns the flags on again,
// so that the copy lacks them while the open document keeps them. An exception from saving is
// passed on after the flags are back.
bool DLDocument::SaveCopyWithoutEditFlags(const std::wstring& path)
{
    // Kept as two sets because an EI may have one flag without the other; each flag is given back
    // only to the EIs that had it.
    std::set<int32_t> edited;
    std::set<int32_t> edited2;
    GetEiIdsWithFlagEditable(edited);
    GetEiIdsWithFlagEditable2(edited2);
    for (int32_t id : edited)
        SetEiEditFlag(id, false, false);
    for (int32_t id : edited2)
        SetEiEditFlag2(id, false, false);
    const auto restore = [&] {
        for (int32_t id : edited)
            SetEiEditFlag(id, false, true);
        for (int32_t id : edited2)
            SetEiEditFlag2(id, false, true);
        SaveData();
    };
    bool saved = false;
    try {
        // Must come before SaveACopy, so that the copy is made from data with the flags already
        // off.
        SaveData();
        saved = SaveACopy(path);
    } catch (...) {
        restore();  // the open document never stays without its flags
        throw;
    }
    restore();
    return saved;
}

// Like SaveCopyWithoutEditFlags, but it saves the document itself and also clears flag A. The file
// is saved without the flags; the open document gets them back, whether saving succeeded, failed
// or threw.
bool DLDocument::ResetEiFlags()
{
    std::vector<TwDocEiInfo> kept;
    if (fData != nullptr) {
        std::set<int32_t> ids;
        GetEiIds(ids);
        for (int32_t id : ids) {
            const TwDocEiInfo* entry = fData->FindEi(id);
            if (entry == nullptr || (!entry->GetFlagA() && !entry->GetEditFlag() && !entry->GetEditFlag2()))
                continue;
            // The whole entry is copied before PutEi overwrites it, so that restoring brings back
            // exactly the flags it had. Entries with no flag set are passed over.
            kept.push_back(*entry);
            TwDocEiInfo cleared = *entry;
            cleared.SetFlagA(false);
            cleared.SetEditFlag(false);
            cleared.SetEditFlag2(false);
            fData->PutEi(cleared);
        }
    }
    const auto restore = [&] {
        // Runs only for entries collected above, so fData is never touched here when it is null.
        for (const TwDocEiInfo& entry : kept)
            fData->PutEi(entry);
        SaveData();
    };
    bool saved = false;
    try {
        SaveData();
        saved = SaveIfModified();
    } catch (...) {
        restore();  // the open document never stays without its flags
        throw;
    }
    restore();
    return saved;
}

// The result tells only whether anything was selected, not whether a box had an EI to lose.
bool DLDocument::DetachSelectedItemsFromEi(bool withAnchored)
{
    std::vector<DLPageItem> selected;
    GetSelectedPageItems(selected, true, false);
    if (selected.empty())
        return false;
    for (const DLPageItem& item : selected) {
        const int32_t raw = item.GetEiIdRaw();
        std::vector<DLPageItem> related;
        DLCollectRelatedPageItems({item}, related, withAnchored);
        std::vector<DLPageItem> changed;
        for (DLPageItem& each : related) {
            // Related boxes of another EI keep it: if the selected box has EI 12 and the related
            // ones 12, 12 and 30, only the first two are detached and untagged.
            if (each.GetEiIdRaw() != raw)
                continue;
            each.SetEiId(0);
            each.SetEiType(0);
            each.SetPreviewName(std::wstring());
            changed.push_back(each);
        }
        DLUntagPageItems(changed);
    }
    return true;
}

// Appends one record for each page that has boxes of the EI: the rectangle around all of them in
// percent of the page size, and their highest stacking position. An EI missing from the table is
// still measured; one of type 1 or 2 is refused. True only if at least one record was added.
bool DLDocument::GetEiLayout(int32_t eiId, std::vector<DLEiLayout>& records) const
{
    if (const TwDocEiInfo* entry = FindEi(eiId); entry != nullptr && (entry->GetType() == 1 || entry->GetType() == 2))
        return false;
    struct PageBoxes {
        double width = 0;
        double height = 0;
        std::vector<DLPageItem> items;
    };
    std::map<int32_t, PageBoxes> byPage;
    std::vector<DLPageItem> items;
    GetPageItemsOfEis({eiId}, items, false, false);
    for (const DLPageItem& item : items) {
        DLPage page;
        if (!item.GetPage(page))
            continue;
        PageBoxes& boxes = byPage[page.GetId()];
        // The page size is read once, with the first box found on the page.
        if (boxes.items.empty())
            page.GetBoundsSize(boxes.width, boxes.height);
        boxes.items.push_back(item);
    }
    const size_t before = records.size();
    for (const auto& [pageId, boxes] : byPage) {
        double left = 0, top = 0, width = 0, height = 0;
        // The first box's bounds start the rectangle, so a page on which they can't be had is
        // skipped. So is a page without width or height, by which the percentages are reckoned.
        if (boxes.width == 0 || boxes.height == 0 || !boxes.items.front().GetBoundsOnPage(left, top, width, height))
            continue;
        double right = left + width;
        double bottom = top + height;
        // The lowest possible value, so that any real position replaces it, negative ones too;
        // stacked tells whether one did.
        int32_t stacking = std::numeric_limits<int32_t>::min();
        bool stacked = false;
        for (const DLPageItem& item : boxes.items) {
            double x = 0, y = 0, w = 0, h = 0;
            if (!item.GetBoundsOnPage(x, y, w, h))
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + w);
            bottom = std::max(bottom, y + h);
            int32_t position = 0;
            if (item.GetZOrder(position)) {
                stacking = std::max(stacking, position);
                stacked = true;
            }
        }
        if (!stacked)
            continue;
        // On a page of 200 by 400, boxes at (20, 40) sized 60 by 80 and at (60, 100) sized 100 by
        // 60 span 20 to 160 across and 40 to 160 down. That is left 10, top 10, width 70 and
        // height 30 percent.
        records.push_back({eiId, pageId, TwRoundPercent(left, boxes.width), TwRoundPercent(top, boxes.height),
                           TwRoundPercent(right - left, boxes.width), TwRoundPercent(bottom - top, boxes.height),
                           stacking});
    }
    // Only the new records are sorted, lowest stacking first; those the caller already had keep
    // their places. Equal positions stay in order of page id.
    std::stable_sort(records.begin() + static_cast<std::ptrdiff_t>(before), records.end(),
                     [](const DLEiLayout& a, const DLEiLayout& b) { return a.stacking < b.stacking; });
    return records.size() > before;
}

// Makes the next ExportInlinePreviews write every box that has a preview, since it skips those not
// marked. Table previews are not affected.
void DLDocument::MarkPreviewsChanged()
{
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, true);
    for (DLPageItem& item : items)
        if (item.HasPreview())
            item.SetPreviewChanged(true);
}

void DLDocument::RunStoryCommand()
{
    // The count is read again after each command: a story may come or go.
    for (int32_t i = 0;; ++i) {
        // The story list is queried anew each round too, and the loop ends once the index reaches
        // the current count.
        InterfacePtr<IStoryList> stories(fRef, IID_ISTORYLIST);
        if (!stories || i >= stories->Count())
            return;
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kStoryRefreshCmdBoss));
        if (!command)
            return;
        command->SetItemList(UIDList(UIDRef(fRef.GetDataBase(), stories->GetNth(i))));
        CmdUtils::ProcessCommand(command);
    }
}

// Unlike RunStoryCommand, this hands all stories to a single command, so the list can be gathered
// beforehand.
void DLDocument::ApplyStoryCommandFlag(bool flag)
{
    UIDList stories(fRef.GetDataBase());
    for (const UIDRef& story : TwListedRefs<IStoryList>(fRef))
        stories.Append(story.GetUID());
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kStoryFlagCmdBoss));
    InterfacePtr<IBoolData> data(command, IID_IBOOLDATA);
    if (!command || !data)
        return;
    data->Set(flag);
    command->SetItemList(stories);
    CmdUtils::ProcessCommand(command);
}
