/*
 * Turns a document's EI layouts and the binaries of its page items into record objects. One
 * function appends to a record the caller holds, the other hands relation objects one at a time to
 * a callback.
 */
#include "DLCheckinRecords.h"

#include "ArdoRecords.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"

#include <vector>

void DLAddEiLayouts(const DLDocument& document, int32_t eiId, SDInfoEI& record)
{
    const int32_t type = document.GetEiType(eiId);
    if (type == 1 || type == 2)
        return;
    std::vector<DLEiLayout> layouts;
    document.GetEiLayout(eiId, layouts);
    for (const DLEiLayout& entry : layouts) {
        SDInfoEILayout box;
        box.SetEIId(eiId);
        box.SetPageId(entry.pageId);
        box.SetLeft(entry.left);
        box.SetTop(entry.top);
        box.SetWidth(entry.width);
        box.SetHeight(entry.height);
        box.SetMaxTextRuns(entry.stacking);
        record.AddInfoEILayout(box);
    }
}

void DLForEachBinaryRelation(const DLDocument& document, const std::function<void(SDBinaryRelationInfo&)>& add)
{
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, false);
    for (const DLPageItem& item : items) {
        const int32_t binary = item.GetBinaryId();
        // Both 0 and -1 mean that the item has no binary, so it yields no relation.
        if (binary == 0 || binary == -1)
            continue;
        if (const int32_t ei = item.GetEiId(); ei != 0) {
            SDBinaryRelationInfo relation;
            relation.SetKind(1);
            relation.SetOwnerId(ei);
            relation.SetBinaryId(binary);
            // The callback gets a reference to a local object and must copy what it wants to keep.
            add(relation);
        }
        DLPage page;
        // An item with an EI and a page yields two relations, kind 1 first.
        if (item.GetPage(page)) {
            SDBinaryRelationInfo relation;
            relation.SetKind(0);
            relation.SetOwnerId(page.GetId());
            relation.SetBinaryId(binary);
            add(relation);
        }
    }
}
