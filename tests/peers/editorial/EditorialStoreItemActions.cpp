// What the item lists' context menus ask of the store: the pages of
// template documents to check out (133: the pages of each document asked
// for, in page-number order, as records of page id and type 5; documents
// the store does not hold have none) and the rename of entities (171 with
// type 6 and the key "Ei.ItemName": each entity takes the text of slot 3 as
// its name, answered as a modified object of the update group, with its
// stage, colour and holders as a query's run gives them; an entity
// the store does not hold, another type or another key is refused; libraries
// are renamed in EditorialStoreFilters.cpp).

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include <algorithm>

namespace ardopeer {

namespace {

constexpr int kGetPagesToCheckout = 133;
constexpr int kSetProperty = 171;
constexpr int kTemplateDocument = 7;
constexpr int kPageObject = 5;
constexpr int kEntityObject = 6;
constexpr int kLibraryObject = 8;

tws__array* EntityObject(int id, const std::wstring& name)
{
    return List({Int(kEntityObject), Int(id), Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), Text(name)});
}

}  // namespace

CannedReply EditorialStore::PagesToCheckout(const RecordedRequest& request)
{
    auto* answered = new tws__array;
    const tws__array* asked = Params(request)->GetArray(0);
    for (int i = 0; asked != nullptr && i < asked->__sizeitem; ++i) {
        const tws__array* record = asked->GetArray(static_cast<uint64_t>(i));
        if (record == nullptr || record->GetInt(1) != kTemplateDocument)
            continue;
        std::vector<std::pair<int, int>> pages;  // number, id
        for (const auto& [id, page] : fPages)
            if (page.document == record->GetInt(0))
                pages.emplace_back(page.number, id);
        std::sort(pages.begin(), pages.end());
        for (const auto& [number, id] : pages)
            Append(*answered, List({Int(id), Int(kPageObject)}));
    }
    return CannedReply{Reply(kGetPagesToCheckout, {answered})};
}

CannedReply EditorialStore::SetProperty(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    if (params->GetInt(0) == kLibraryObject)
        return SetLibraryProperty(request);
    if (params->GetInt(0) == kTemplateDocument)
        return SetTemplateProperty(request);
    if (params->GetInt(0) != kEntityObject || params->GetCString(2) != "Ei.ItemName")
        return Refuse(kSetProperty, kUnknownObject, L"The store keeps no such property");
    const tws__array* ids = params->GetArray(1);
    std::vector<int> renamed;
    for (int i = 0; ids != nullptr && i < ids->__sizeitem; ++i) {
        const int id = ids->GetInt(static_cast<uint64_t>(i));
        if (fEntities.count(id) == 0)
            return Refuse(kSetProperty, kUnknownObject, L"No such entity");
        renamed.push_back(id);
    }
    auto* modified = new tws__array;
    for (int id : renamed) {
        Entity& entity = fEntities.at(id);
        entity.name = params->GetString(3);
        Append(*modified, EntityObject(id, entity.name));
    }
    // As a query finds them: with their stages and holders.
    MarkHolders(*modified);
    auto reply = Reply(kSetProperty);
    SetUpdateGroup(*reply, modified, List({}), List({}));
    return CannedReply{reply};
}

std::wstring EditorialStore::EntityName(int entityId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto entity = fEntities.find(entityId);
    return entity != fEntities.end() ? entity->second.name : std::wstring();
}

}  // namespace ardopeer
