// The boxes of another document's pages pasted onto this document's pages
// (the engine's paste of document boxes): copied page by page, given new
// box ids, and their entities registered anew on the server.

#include "DLBoxCopy.h"

#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoModelUtilsAccess.h"
#include "IArdoModelUtils.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "CTwDLTagIterator.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "TwException.h"

#include <algorithm>
#include <map>

namespace {

constexpr int32_t kInformationEntityObject = 6;

// Takes the vector by value, so sourcePages keeps its order; pages with equal order numbers stay
// in the sequence they came in.
std::vector<DLPage> SortedByOrder(std::vector<DLPage> pages)
{
    std::stable_sort(pages.begin(), pages.end(),
                     [](const DLPage& a, const DLPage& b) { return a.GetOrder() < b.GetOrder(); });
    return pages;
}

// An item whose entity the server registers for its copy: it carries an
// entity of a type above 100.
bool IsRegistered(const DLPageItem& item)
{
    // The comparison is unsigned: 100 fails, 101 passes, and a negative type such as -1 becomes
    // 4294967295 and passes too.
    return item.GetEiIdRaw() != 0 && static_cast<uint32_t>(item.GetEiType()) > 100u;
}

void ClearPreviewName(DLPageItem& item)
{
    if (!item.GetPreviewName().empty())
        item.SetPreviewName(L"");
}

bool HoldsItem(const UIDList& list, const DLPageItem& item) { return list.Contains(item.GetUIDRef().GetUID()); }

// The copies of each entity, and the registration request that names every
// entity once with the page of its first copy.
class EntityLists {
public:
    explicit EntityLists(SCRegisterDocBoxes& request, IDataBase* db) : fRequest(request), fDb(db) {}

    bool Holds(int32_t eiId, const DLPageItem& item) const
    {
        const auto found = fLists.find(eiId);
        return found != fLists.end() && HoldsItem(found->second, item);
    }

    // Files a copy under an entity and adds a record to the request only at the entity's first
    // appearance. Entity 40 added for page 7 and then for page 9 gives one record with page 7 and
    // a list of both items. Repeated items are not filtered here; callers ask Holds first where
    // they can occur.
    void Add(int32_t eiId, const DLPageItem& item, int32_t pageId)
    {
        auto found = fLists.find(eiId);
        if (found == fLists.end()) {
            found = fLists.emplace(eiId, UIDList(fDb)).first;
            SDCreateEI record;
            record.SetEIId(eiId);
            record.SetIntField(5, pageId);
            fRequest.AddCreateEI(record);
        }
        found->second.Append(item.GetUIDRef().GetUID());
    }

    const std::map<int32_t, UIDList>& Lists() const { return fLists; }

private:
    SCRegisterDocBoxes& fRequest;
    IDataBase* fDb;
    std::map<int32_t, UIDList> fLists;
};

// Items inside the copy: the members of a group, or the frames anchored in
// a text frame's story.
std::vector<DLPageItem> InnerItems(const DLPageItem& copy, bool group)
{
    std::vector<DLPageItem> inner;
    UIDList found(copy.GetUIDRef().GetDataBase());
    if (group) {
        std::vector<OxPageItem> members;
        copy.CollectItems(members, true);
        // The group itself is left out because DLPasteBoxes has already given it a box id and
        // filed it.
        for (const OxPageItem& member : members)
            if (!(member == copy))
                inner.emplace_back(member);
        return inner;
    }
    const UIDRef story = TwGetStoryRef(copy.GetUIDRef());
    if (story == UIDRef::gNull)
        return inner;
    TwCollectStoryItems(story, found, true, true, true, false);
    for (UID uid : found)
        inner.emplace_back(UIDRef(found.GetDataBase(), uid));
    return inner;
}

}  // namespace

// Works in three stages: copy the boxes onto the paired pages, register their entities in one
// request, then write the answered ids and types into the copies and the document's table. Until
// the last stage the entity ids brought from the source are the keys that match the answer to the
// copies. Throws TwSoapException when the registration fails; the copies have been made by then.
void DLPasteBoxes(DLDocument& target, const std::vector<DLPage>& sourcePages, int32_t firstTargetPageId)
{
    // The copies keep the editorial data they bring (the document observer
    // stands aside) until they are registered below.
    const ArdoItemCheckSuspendedScope copying;

    std::vector<DLPage> targets;
    target.GetPages(targets);
    targets = SortedByOrder(std::move(targets));
    // Pages ahead of the first target are dropped: orders 1 to 4 with the start at 3 leave 3 and
    // 4. An unknown id finds the end, so all pages are dropped and no source page gets a target.
    const auto first = std::find_if(targets.begin(), targets.end(),
                                    [firstTargetPageId](const DLPage& page) { return page.GetId() == firstTargetPageId; });
    targets.erase(targets.begin(), first);
    const std::vector<DLPage> sources = SortedByOrder(sourcePages);

    std::vector<DLPageItem> copyList;
    DLBoxMap sourceItems;
    std::map<int32_t, int32_t> pageMap;
    auto nextTarget = targets.begin();
    for (const DLPage& source : sources) {
        std::vector<DLPageItem> items;
        source.GetPageItems(items, true);
        for (const DLPageItem& item : items) {
            if ((item.GetEiIdRaw() == 0 && item.GetBoxId() == 0) || item.IsTemplate())
                continue;
            OxPageItem group;
            if (!item.FindAncestorGroup(&group, true)) {
                // An item inside a frame is not listed by itself; InnerItems looks for such items
                // later in the copied frame's story.
                if (!item.IsInFrame()) {
                    copyList.push_back(item);
                    sourceItems.insert_or_assign(item.GetBoxKey(), item);
                }
                continue;
            }
            const DLPageItem outer(group);
            // Several members can lead to the same group, and the search keeps it from being
            // listed once for each of them.
            if (!outer.IsInFrame() && !outer.IsTemplate() && DLFindPageItem(copyList, outer) == copyList.end())
                copyList.push_back(outer);
        }
        // Pages are paired by position, even when a source page has nothing to copy. With three
        // sources and two targets, the third source gets no entry.
        if (nextTarget != targets.end()) {
            pageMap[source.GetId()] = nextTarget->GetId();
            ++nextTarget;
        }
    }

    DLBoxMap copies;
    DLLocatePastePage locate(&target, pageMap);
    DLMovePageItemsToPages(copyList, copies, locate);
    DLRelinkCopiedItems(copies, sourceItems, false);

    SCRegisterDocBoxes request;
    EntityLists lists(request, target.GetUIDRef().GetDataBase());
    for (auto& [key, copied] : copies) {
        DLPageItem copy = copied;
        // Outer copies get a new box id whether registered or not; inner items get one only if
        // registered.
        copy.AssignNewBoxId(target);
        DLPage page;
        copy.GetPage(page);
        const int32_t pageId = page.GetId();
        if (!IsRegistered(copy))
            continue;
        const int32_t eiId = copy.GetEiIdRaw();
        lists.Add(eiId, copy, pageId);
        if (copy.IsGroup()) {
            // Members are filed under the group's entity even if they carry another, so the answer
            // gives them the group's new id.
            for (DLPageItem& member : InnerItems(copy, true)) {
                if (!IsRegistered(member) || lists.Holds(eiId, member))
                    continue;
                member.AssignNewBoxId(target);
                lists.Add(eiId, member, pageId);
                ClearPreviewName(member);
            }
        } else {
            ClearPreviewName(copy);
        }
        for (DLPageItem& anchored : InnerItems(copy, false)) {
            if (!IsRegistered(anchored) || lists.Holds(eiId, anchored))
                continue;
            anchored.AssignNewBoxId(target);
            // Unlike a group member, an anchored item is filed under its own entity, with the page
            // of the outer copy.
            lists.Add(anchored.GetEiIdRaw(), anchored, pageId);
            ClearPreviewName(anchored);
        }
    }

    // Goes out with the request and later selects the table rows to take over; 0 without document
    // data.
    const int32_t documentId = target.GetDocData() != nullptr ? target.GetDocumentId() : 0;
    request.SetDocumentId(documentId);
    request.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    ArdoServerCall call;
    if (!call.Execute(request, nullptr, false) || request.HasError())
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, request.GetErrorMessage()));

    struct Created {
        int32_t eiId;
        int32_t type;
    };
    std::map<int32_t, Created> created;
    // The answer is read from the request object itself; each record pairs the id sent with the
    // created id and type.
    for (int i = 0; i < request.GetCreateEICount(); ++i) {
        SDCreateEI record;
        if (request.GetCreateEI(i, record))
            created.insert_or_assign(record.GetEIId(), Created{record.GetCreatedEIId(), record.GetCreatedEIType()});
    }
    std::map<int32_t, int32_t> renamed;
    for (const auto& [eiId, items] : lists.Lists()) {
        const auto found = created.find(eiId);
        // Copies of an entity that the answer leaves out are not reassigned.
        if (found == created.end())
            continue;
        DLAssignEiToPageItems(items, found->second.type, found->second.eiId);
        DLRetagPageItems(items, found->second.eiId, kInformationEntityObject, nullptr);
    }
    // Maps old ids to new ones, such as 40 to 90, and is complete before the remap so that one
    // call covers them all.
    for (const auto& [eiId, entity] : created)
        renamed[eiId] = entity.eiId;
    if (!renamed.empty())
        DLRemapInsPointIds(target.GetUIDRef(), renamed);

    SDArrayInfoEI table;
    request.GetArrayInfoEI(table);
    for (int i = 0; i < table.GetInfoEICount(); ++i) {
        SDInfoEI info;
        if (!table.GetInfoEI(i, info) || info.GetDocumentId() != documentId)
            continue;
        const int32_t linked = info.GetLinkedId();
        // This entry is stored under the row's entity id, but the flags and type below go to the
        // linked id: a row for 90 linked to 40 sets them for 40.
        target.SetEiInfo(info.GetEIId(), linked, info.GetPageId(), info.GetSecondEditing(), info.GetEditing());
        target.SetEiEditFlag(linked, info.GetFirstFlag(), info.GetEditing());
        target.SetEiEditFlag2(linked, info.GetFirstFlag(), info.GetSecondEditing());
        target.SetEiType(linked, info.GetEIType());
    }
    // The document's file, saved when it goes back, carries the table.
    target.SaveData();
}
