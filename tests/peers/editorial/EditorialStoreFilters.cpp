// The stand-in server's saved filters and library properties:
// - 191 (load): the filters stored for the user (slot 0) and object type
//   (slot 1), in id order, each as the client sent it with its id;
// - 192 (save): the filter record of slot 0 stored under a new id (from
//   301), answered as a list holding the stored record; a hidden filter
//   (the field values a user left) replaces the hidden filter of its user
//   and object type, so that one is kept for each;
// - 193 (delete): the filter of slot 0 removed; an unknown id is refused;
// - 171 on libraries: "Library.ItemName" renames each library of slot 1 to
//   the text of slot 3, "Library.AuxData" sets the auxiliary value that the
//   record of slot 3 names (definition id, value) to its text; answered as
//   modified objects of the update group; another key, a library the store
//   does not hold or one without that auxiliary value is refused.

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include <algorithm>

namespace ardopeer {

namespace {

constexpr int kLoadFilter = 191;
constexpr int kSaveFilter = 192;
constexpr int kDeleteFilter = 193;
constexpr int kSetProperty = 171;

}  // namespace

CannedReply EditorialStore::LoadFilters(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    auto* found = new tws__array;
    for (const auto& [id, filter] : fFilters)
        if (filter->GetInt(2) == params->GetInt(0) && filter->GetInt(3) == params->GetInt(1))
            Append(*found, filter->Clone(nullptr));
    return CannedReply{Reply(kLoadFilter, {found})};
}

CannedReply EditorialStore::SaveFilter(const RecordedRequest& request)
{
    const tws__array* asked = Params(request)->GetArray(0);
    const tws__array* record = asked != nullptr ? asked->GetArray(0) : nullptr;
    if (record == nullptr || record->__sizeitem < 7)
        return Refuse(kSaveFilter, kUnknownObject, L"No filter to save");
    std::shared_ptr<tws__array> stored(static_cast<tws__array*>(record->Clone(nullptr)));
    if (stored->GetBool(5))
        std::erase_if(fFilters, [&](const auto& filter) {
            return filter.second->GetBool(5) && filter.second->GetInt(2) == stored->GetInt(2) &&
                   filter.second->GetInt(3) == stored->GetInt(3);
        });
    const int id = fNextFilter++;
    stored->SetInt(0, id);
    fFilters[id] = stored;
    return CannedReply{Reply(kSaveFilter, {List({stored->Clone(nullptr)})})};
}

CannedReply EditorialStore::DeleteFilter(const RecordedRequest& request)
{
    if (fFilters.erase(Params(request)->GetInt(0)) == 0)
        return Refuse(kDeleteFilter, kUnknownObject, L"No such filter");
    return CannedReply{Reply(kDeleteFilter)};
}

CannedReply EditorialStore::SetLibraryProperty(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const std::string key = params->GetCString(2);
    const tws__array* auxRecord = key == "Library.AuxData" ? params->GetArray(3) : nullptr;
    if (key != "Library.ItemName" && auxRecord == nullptr)
        return Refuse(kSetProperty, kUnknownObject, L"The store keeps no such property");
    const int definition = auxRecord != nullptr ? auxRecord->GetInt(0) : 0;
    const tws__array* ids = params->GetArray(1);
    std::vector<std::wstring*> targets;
    for (int i = 0; ids != nullptr && i < ids->__sizeitem; ++i) {
        const auto library = fLibraries.find(ids->GetInt(static_cast<uint64_t>(i)));
        if (library == fLibraries.end())
            return Refuse(kSetProperty, kUnknownObject, L"No such library");
        if (auxRecord == nullptr) {
            targets.push_back(&library->second.name);
            continue;
        }
        auto& auxData = library->second.auxData;
        const auto aux = std::find_if(auxData.begin(), auxData.end(),
                                      [&](const AuxValue& value) { return value.definition == definition; });
        if (aux == auxData.end())
            return Refuse(kSetProperty, kUnknownObject, L"The library has no such auxiliary value");
        targets.push_back(&aux->value);
    }
    const std::wstring value = auxRecord != nullptr ? auxRecord->GetString(1) : params->GetString(3);
    for (std::wstring* target : targets)
        *target = value;
    auto* modified = new tws__array;
    for (int i = 0; ids != nullptr && i < ids->__sizeitem; ++i) {
        const int id = ids->GetInt(static_cast<uint64_t>(i));
        Append(*modified, LibraryObject(id, fLibraries.at(id)));
    }
    auto reply = Reply(kSetProperty);
    SetUpdateGroup(*reply, modified, List({}), List({}));
    return CannedReply{reply};
}

std::wstring EditorialStore::LibraryName(int libraryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto library = fLibraries.find(libraryId);
    return library != fLibraries.end() ? library->second.name : std::wstring();
}

std::wstring EditorialStore::LibraryAuxValue(int libraryId, int definitionId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto library = fLibraries.find(libraryId);
    if (library != fLibraries.end())
        for (const AuxValue& aux : library->second.auxData)
            if (aux.definition == definitionId)
                return aux.value;
    return std::wstring();
}

int EditorialStore::HiddenFilterCount(int userId, int objectType) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return static_cast<int>(std::count_if(fFilters.begin(), fFilters.end(), [&](const auto& filter) {
        return filter.second->GetBool(5) && filter.second->GetInt(2) == userId && filter.second->GetInt(3) == objectType;
    }));
}

std::vector<std::wstring> EditorialStore::FilterNames() const
{
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<std::wstring> names;
    for (const auto& [id, filter] : fFilters)
        names.push_back(filter->GetString(1));
    return names;
}

}  // namespace ardopeer
