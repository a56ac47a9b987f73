// The merge of the server's newer version of a page document into the open
// document: boxes exchanged, chosen, deleted and copied page by page, and
// the copied text threads rebuilt.

#include "DLDocument.h"

#include "ArdoLog.h"
#include "DLBoxCopy.h"
#include "DLBoxKey.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "ICommand.h"

#include <map>

namespace {

using BoxMap = DLBoxMap;

// The merge runs in one command sequence, where a failed host command
// leaves the global error set and no later command would run: a failed step
// is logged and the merge goes on with the next.
void GoOn(const wchar_t* step)
{
    if (ErrorUtils::PMGetGlobalErrorCode() == kSuccess)
        return;
    ARDO_LOG(info) << L"Merge: " << step << L" failed";
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

enum class Editing { kNone, kLayoutOnly, kContentOnly, kBoth };

struct EditableSet {
    const std::set<int32_t>& ids;
    const DLDocument& target;

    Editing Of(int32_t eiId) const
    {
        if (ids.count(eiId) == 0)
            return Editing::kNone;
        bool layout = false;
        bool content = false;
        target.GetEiFlagEditable(eiId, layout);
        target.GetEiFlagEditable2(eiId, content);
        if (layout && content)
            return Editing::kBoth;
        return layout ? Editing::kLayoutOnly : content ? Editing::kContentOnly : Editing::kNone;
    }
};

// The first item of a key stays.
BoxMap MapByKey(const std::vector<DLPageItem>& items)
{
    BoxMap map;
    for (const DLPageItem& item : items)
        map.emplace(item.GetBoxKey(), item);
    return map;
}

// The frames of the item's thread, one per frame (a frame of several
// columns counts once), in thread order.
std::vector<DLPageItem> ThreadOf(const DLPageItem& item)
{
    std::vector<DLPageItem> columns;
    item.GetLinkedItems(columns);
    std::vector<DLPageItem> frames;
    for (const DLPageItem& frame : columns)
        if (frames.empty() || !(frames.back() == frame))
            frames.push_back(frame);
    return frames;
}

bool IsFirstOfThread(const std::vector<DLPageItem>& thread, const DLPageItem& item)
{
    return !thread.empty() && thread.front() == item;
}

const DLPageItem* Find(const BoxMap& map, const DLBoxKey& key)
{
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// The source item that stands for a threaded target frame: the one with its
// key, else the one of the first later frame of its thread whose key the
// source has.
const DLPageItem* SourceForThread(const std::vector<DLPageItem>& thread, const BoxMap& source)
{
    for (const DLPageItem& frame : thread)
        if (const DLPageItem* found = Find(source, frame.GetBoxKey()))
            return found;
    return nullptr;
}

// A layout-only EI's box keeps its place and takes the server's content.
void KeepLocalLayout(DLPageItem& target, const BoxMap& source, bool flag)
{
    const std::vector<DLPageItem> thread = ThreadOf(target);
    if (thread.size() < 2) {
        const DLPageItem* found = Find(source, target.GetBoxKey());
        if (found == nullptr)
            return;
        DLPageItem from = *found;
        const std::vector<DLPageItem> sourceThread = ThreadOf(from);
        if (sourceThread.size() < 2 || IsFirstOfThread(sourceThread, from))
            target.CopyDataFrom(from, flag);
        GoOn(L"taking the server's content");
        return;
    }
    if (!IsFirstOfThread(thread, target))
        return;
    if (const DLPageItem* found = SourceForThread(thread, source)) {
        DLPageItem from = *found;
        target.CopyDataFrom(from, flag);
        GoOn(L"taking the server's content");
    }
}

// A content-only EI's box: the server's box takes the local content and
// replaces the local box later.
void KeepLocalContent(DLPageItem& target, const BoxMap& source, const BoxMap& targets, bool flag)
{
    const std::vector<DLPageItem> thread = ThreadOf(target);
    if (thread.size() < 2) {
        const DLPageItem* found = Find(source, target.GetBoxKey());
        if (found == nullptr)
            return;
        DLPageItem server = *found;
        const std::vector<DLPageItem> serverThread = ThreadOf(server);
        if (serverThread.size() >= 2) {
            if (!IsFirstOfThread(serverThread, server))
                return;
            for (size_t i = 0; i + 1 < serverThread.size(); ++i) {
                const DLPageItem* first = Find(targets, serverThread[i].GetBoxKey());
                const DLPageItem* second = Find(targets, serverThread[i + 1].GetBoxKey());
                if (first == nullptr || second == nullptr)
                    break;
                DLPageItem from = *first;
                DLPageItem to = *second;
                from.ThreadTo(to);
                GoOn(L"threading a local frame");
            }
        }
        server.CopyDataFrom(target, flag);
        GoOn(L"keeping the local content");
        return;
    }
    if (!IsFirstOfThread(thread, target))
        return;
    if (const DLPageItem* found = SourceForThread(thread, source)) {
        DLPageItem server = *found;
        server.CopyDataFrom(target, flag);
        GoOn(L"keeping the local content");
    }
}

// The items of a top-level list that the merge takes (from the source) or
// drops (from the target): items in groups, nested or inline stand for their
// outermost group; boxes without EI and box id are never taken.
std::vector<DLPageItem> Select(const std::vector<DLPageItem>& items, const DLDocument& owner,
                               const EditableSet& editable)
{
    std::vector<DLPageItem> selected;
    for (const DLPageItem& item : items) {
        const int32_t eiId = item.GetEiId(owner);
        if (eiId == 0 && item.GetBoxId() == 0)
            continue;
        DLPageItem chosen = item;
        OxPageItem group;
        const bool inGroup = item.FindAncestorGroup(&group, false);
        if (inGroup || item.IsInsideInline() || !item.IsSpreadLevelItem()) {
            if (!item.FindAncestorGroup(&group, true) || !group.IsSpreadLevelItem()
                || DLFindPageItem(selected, group) != selected.end())
                continue;
            chosen = DLPageItem(group);
        }
        const Editing editing = editable.Of(eiId);
        if (item.IsTemplate() || editing == Editing::kNone || editing == Editing::kContentOnly)
            selected.push_back(chosen);
    }
    return selected;
}

}  // namespace

DLPage DLLocatePastePage::Locate(int32_t pageId)
{
    const auto mapped = fPageMap.find(pageId);
    return LocatePage::Locate(mapped != fPageMap.end() ? mapped->second : pageId);
}

void DLMovePageItemsToPages(const std::vector<DLPageItem>& items, BoxMap& copied, DLDocument::LocatePage& locate)
{
    size_t i = 0;
    while (i < items.size()) {
        DLPage page;
        if (!items[i].GetPage(page)) {
            ++i;  // on no page: dropped
            continue;
        }
        std::vector<DLPageItem> group;
        for (; i < items.size(); ++i) {
            DLPage next;
            if (!items[i].GetPage(next) || !(next.GetUIDRef() == page.GetUIDRef()))
                break;
            group.push_back(items[i]);
        }
        DLPage targetPage = locate.Locate(page.GetId());
        if (!targetPage.IsValid()) {  // the target lacks that page
            ARDO_LOG(info) << L"Merge: page " << page.GetId() << L" is not in the document; " << group.size()
                           << L" boxes not copied";
            continue;
        }
        std::vector<DLPageItem> copies;
        targetPage.CopyItemsToPage(group, page, &copies);
        GoOn(L"copying the server's boxes");
        for (const DLPageItem& copy : copies)
            copied.insert_or_assign(copy.GetBoxKey(), copy);
    }
}

bool DLRelinkCopiedItems(const BoxMap& copied, const BoxMap& source, bool flag)
{
    bool result = true;
    for (const auto& [key, copy] : copied) {
        const DLPageItem* found = Find(source, key);
        if (found == nullptr)
            continue;
        const std::vector<DLPageItem> thread = ThreadOf(*found);
        if (thread.size() < 2 || !IsFirstOfThread(thread, *found))
            continue;
        for (size_t i = 0; i + 1 < thread.size(); ++i) {
            const DLPageItem* a = Find(copied, thread[i].GetBoxKey());
            const DLPageItem* b = Find(copied, thread[i + 1].GetBoxKey());
            if (a == nullptr || b == nullptr) {
                ARDO_LOG(info) << L"Merge: a thread of box " << thread[i].GetBoxId() << L" was not copied whole";
                result = false;
                break;
            }
            DLPageItem first = *a;
            DLPageItem second = *b;
            const std::vector<DLPageItem> built = ThreadOf(first);
            const auto at = DLFindPageItem(built, first);
            if (at != built.end() && at + 1 != built.end() && *(at + 1) == second)
                continue;  // already threaded in this order
            // A frame that an earlier pair threaded keeps its place in that
            // thread; only a frame that starts one gives up its own text.
            if (i == 0)
                first.ClearFrameContent();
            second.ClearText(flag ? 1 : 0);
            GoOn(L"clearing a copied frame");
            first.ThreadTo(second);
            GoOn(L"threading the copied frames");
            DLPageItem from = thread[i];
            first.CopyDataFrom(from, flag);
            GoOn(L"threading the copied frames");
        }
    }
    return result;
}

bool DLDocument::MergePageItemsFrom(const std::set<int32_t>& editable, DLDocument& source, bool flag)
{
    std::vector<DLPageItem> sourceItems;
    std::vector<DLPageItem> targetItems;
    std::vector<DLPageItem> sourceTop;
    std::vector<DLPageItem> targetTop;
    source.GetPageItems(sourceItems, true, false, true, false);
    GetPageItems(targetItems, true, false, true, false);
    source.GetPageItems(sourceTop, false, false, true, false);
    GetPageItems(targetTop, false, false, true, false);

    // Boxes the server gave another EI follow it. Box id 0 is no box id:
    // boxes without one are not matched with each other.
    std::map<int32_t, DLPageItem> byBoxId;
    for (const DLPageItem& item : targetItems)
        if (item.GetBoxId() != 0)
            byBoxId.insert_or_assign(item.GetBoxId(), item);
    for (const DLPageItem& item : sourceItems) {
        auto found = item.GetBoxId() != 0 ? byBoxId.find(item.GetBoxId()) : byBoxId.end();
        if (found != byBoxId.end() && item.GetEiId(source) != found->second.GetEiId(*this))
            found->second.SetEiId(item.GetEiIdRaw());
    }

    const BoxMap sourceBoxes = MapByKey(sourceItems);
    const BoxMap targetBoxes = MapByKey(targetItems);
    const EditableSet editing{editable, *this};
    for (const auto& [key, item] : targetBoxes) {
        if (item.IsTemplate())
            continue;
        DLPageItem box = item;
        switch (editing.Of(item.GetEiId(*this))) {
        case Editing::kLayoutOnly:
            KeepLocalLayout(box, sourceBoxes, flag);
            break;
        case Editing::kContentOnly:
            KeepLocalContent(box, sourceBoxes, targetBoxes, flag);
            break;
        case Editing::kBoth:
        case Editing::kNone:
            break;
        }
    }

    const BoxMap sourceTopBoxes = MapByKey(sourceTop);
    const std::vector<DLPageItem> toCopy = Select(sourceTop, source, editing);
    const std::vector<DLPageItem> toDelete = Select(targetTop, *this, editing);
    DeletePageItems(std::vector<OxPageItem>(toDelete.begin(), toDelete.end()));
    GoOn(L"deleting the replaced boxes");
    BoxMap copied;
    LocatePage locate(this);
    DLMovePageItemsToPages(toCopy, copied, locate);
    const bool result = DLRelinkCopiedItems(copied, sourceTopBoxes, flag);
    for (const auto& [key, copy] : copied) {
        if (copy.GetBoxId() != 0)
            continue;
        DLPageItem box = copy;
        box.AssignNewBoxId(*this);
        box.SetPreviewName(std::wstring());
    }
    return result;
}
