#include "DLPageItem.h"

#include "DLDocument.h"
#include "TwOxItemData.h"

#include <algorithm>

int32_t DLPageItem::GetEiIdRaw() const { return TwOxItemData(fRef).GetEiId(); }

int32_t DLPageItem::GetEiId() const
{
    const int32_t stored = GetEiIdRaw();
    if (stored == 0)
        return 0;
    return DLDocument(DLDocument::DocumentOfObject(fRef)).ResolveEiId(stored);
}

int32_t DLPageItem::GetEiId(const DLDocument& document) const { return document.ResolveEiId(GetEiIdRaw()); }

void DLPageItem::SetEiId(int32_t value) { TwOxItemData(fRef).SetEiId(value); }

int32_t DLPageItem::GetEiType() const { return TwOxItemData(fRef).GetEiType(); }

void DLPageItem::SetEiType(int32_t value) { TwOxItemData(fRef).SetEiType(value); }

int32_t DLPageItem::GetBoxId() const { return TwOxItemData(fRef).GetBoxId(); }

void DLPageItem::SetBoxId(int32_t value) { TwOxItemData(fRef).SetBoxId(value); }

int32_t DLPageItem::GetDocumentId() const { return TwOxItemData(fRef).GetDocumentId(); }

void DLPageItem::SetDocumentId(int32_t value) { TwOxItemData(fRef).SetDocumentId(value); }

int32_t DLPageItem::GetBinaryId() const { return TwOxItemData(fRef).GetBinaryId(); }

int32_t DLPageItem::AssignNewBoxId()
{
    DLDocument document(DLDocument::DocumentOfObject(fRef));
    return AssignNewBoxId(document);
}

int32_t DLPageItem::AssignNewBoxId(DLDocument& document)
{
    const int32_t id = document.AllocateId();
    SetBoxId(id);
    return id;
}

std::vector<DLPageItem> DLCollectRelatedPageItems(const std::vector<DLPageItem>& items, bool descendGroups)
{
    std::vector<DLPageItem> related;
    auto add = [&](const UIDRef& ref) {
        const DLPageItem item(ref);
        if (ref != UIDRef::gNull && std::find(related.begin(), related.end(), item) == related.end())
            related.push_back(item);
    };
    for (const DLPageItem& item : items) {
        add(item.GetUIDRef());
        UIDList parts(item.GetUIDRef().GetDataBase());
        if (item.IsGroup()) {
            std::vector<OxPageItem> members;
            item.CollectItems(members, descendGroups);
            for (const OxPageItem& member : members)
                add(member.GetUIDRef());
        }
        if (item.IsTextFrame()) {
            UIDList thread(item.GetUIDRef().GetDataBase());
            item.GetLinkedItems(thread);
            for (UID uid : thread)
                add(UIDRef(thread.GetDataBase(), uid));
            const UIDRef story = TwGetStoryRef(item.GetUIDRef());
            if (story != UIDRef::gNull)
                TwCollectStoryItems(story, parts, descendGroups, true, false, true);
        }
        for (UID uid : parts)
            add(UIDRef(parts.GetDataBase(), uid));
    }
    return related;
}
