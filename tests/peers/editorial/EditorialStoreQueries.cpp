// The stand-in server's stored queries, answered from the configuration
// lists of store.txt (see EditorialStore.h):
// - 154, a query's definition by query id: the "list|154|ID|..." records
//   are its definition lines (ten fields) and its direct parameters (five
//   fields), in order; "int|154|ID|6|TYPE" its type (1 direct), positions 3
//   and 4 its object type and sub id; its name is the one the query list
//   (6) gives the id;
// - 267, a run of a query by query id: the "list|267|ID|..." records are the
//   server objects found, "int|267|ID|1|N" the number of pages (1 unless
//   given); a direct parameter that names the entities' Name field (object
//   type 6, field 2) keeps of them the entities whose name holds the value
//   it was run with, ignoring case; an entity's record says who holds its
//   layout (field 12) and its content (field 34) while the user who
//   checked them out holds its document, and, for an entity with a stage
//   ("stage|..."), that stage (field 4) and its colour (field 5, the
//   colour of the stage in the entity stages, 168, of its CE, field 11, or
//   of the first CE that has the stage when the record names none), and
//   the id its boxes carry (field 33, when not given: the entity's own);
// - 19, the publication-instance auxiliary-data definitions of a CE: each
//   "list|19|CE|..." record's four fields, flat.

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include "ArdoServerObjects.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace ardopeer {

namespace {

constexpr int kGetQueries = 6;
constexpr int kGetQueryDef = 154;
constexpr int kExecuteQuery = 267;
constexpr int kAuxDataInstPub = 19;
constexpr size_t kDefinitionLineFields = 10;
constexpr int kTypePosition = 6;
constexpr size_t kDirectParameterFields = 5;
constexpr int kValuesSlot = 10;
constexpr int kEntityType = 6;
constexpr int kNameField = 2;
constexpr int kGetEiStages = 168;
constexpr int kStageField = 4;          // of an entity's record
constexpr int kStageColourField = 5;
constexpr int kCeField = 11;
constexpr int kLayoutHolderField = 12;
constexpr int kBoxesIdField = 33;
constexpr int kContentHolderField = 34;

// Takes the item at `position` out of the array (null when out of range).
xsd__anyType* TakeItem(tws__array& array, int position)
{
    if (position < 0 || position >= array.__sizeitem)
        return nullptr;
    xsd__anyType* item = *array.GetItemSlot(position);
    *array.GetItemSlot(position) = nullptr;
    return item;
}

tws__CResponseData& Editable(CannedReply& reply) { return const_cast<tws__CResponseData&>(*reply.data); }

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Keeps of the found records the entities whose name holds `part`.
void KeepNamesHolding(tws__array& found, const std::wstring& part)
{
    const std::wstring wanted = Lower(part);
    std::vector<xsd__anyType*> kept;
    for (int i = 0; i < found.__sizeitem; ++i) {
        xsd__anyType* item = TakeItem(found, i);
        auto* record = dynamic_cast<tws__array*>(item);
        if (record != nullptr && record->GetInt(0) == kEntityType &&
            Lower(SOInfEntity(record).GetName()).find(wanted) != std::wstring::npos)
            kept.push_back(item);
        else
            delete item;
    }
    found.Resize(0);
    for (xsd__anyType* item : kept)
        Append(found, item);
}

}  // namespace

CannedReply EditorialStore::QueryDefinition(const RecordedRequest& request)
{
    const int queryId = Params(request)->GetInt(0);
    if (fLists.count({kGetQueryDef, queryId}) == 0)
        return Refuse(kGetQueryDef, kUnknownObject, L"No such query " + std::to_wstring(queryId));
    CannedReply reply = ConfigurationList(request);
    if (!reply.data || reply.data->mData == nullptr || reply.data->mError != nullptr)
        return reply;
    tws__array* old = Editable(reply).mData;
    auto* lines = new tws__array;
    auto* parameters = new tws__array;
    if (tws__array* records = old->GetArray(0)) {
        for (int i = 0; i < records->__sizeitem; ++i) {
            auto* record = static_cast<tws__array*>(TakeItem(*records, i));
            if (record != nullptr)
                Append(record->__sizeitem == kDefinitionLineFields ? *lines : *parameters, record);
        }
    }
    std::wstring name;
    auto queries = fLists.find({kGetQueries, kAnyKey});
    if (queries != fLists.end())
        for (const auto& fields : queries->second.list)
            if (fields.size() > 1 && fields[0] == "i:" + std::to_string(queryId) && fields[1].rfind("s:", 0) == 0)
                name = TwUTF8Conv::Wide(fields[1].substr(2));
    auto* data = new tws__array;
    const auto intAt = [&](int position) { return Int(old->GetInt(static_cast<ULONG64>(position))); };
    Append(*data, intAt(kTypePosition));
    Append(*data, lines);
    Append(*data, parameters);
    Append(*data, intAt(3));
    Append(*data, intAt(4));
    Append(*data, Text(name));
    delete old;
    Editable(reply).mData = data;
    return reply;
}

std::vector<std::wstring> EditorialStore::NamesAsked(int queryId, const tws__array* values) const
{
    // The values follow the user id, in the order of the parameters.
    std::vector<std::wstring> names;
    auto definition = fLists.find({kGetQueryDef, queryId});
    if (definition == fLists.end() || values == nullptr)
        return names;
    int parameter = 0;
    for (const auto& fields : definition->second.list) {
        if (fields.size() != kDirectParameterFields)
            continue;
        ++parameter;
        const tws__array* value = values->GetArray(static_cast<ULONG64>(parameter));
        if (value != nullptr && fields[3] == "i:" + std::to_string(kEntityType) &&
            fields[4] == "i:" + std::to_string(kNameField))
            names.push_back(value->GetString(1));
    }
    return names;
}

CannedReply EditorialStore::ExecuteQuery(const RecordedRequest& request)
{
    const int queryId = Params(request)->GetInt(0);
    if (fLists.count({kExecuteQuery, queryId}) == 0 && fLists.count({kGetQueryDef, queryId}) == 0)
        return Refuse(kExecuteQuery, kUnknownObject, L"No such query " + std::to_wstring(queryId));
    CannedReply reply = ConfigurationList(request);
    if (!reply.data || reply.data->mData == nullptr || reply.data->mError != nullptr)
        return reply;
    tws__array* old = Editable(reply).mData;
    const int pages = old->__sizeitem > 1 ? old->GetInt(1) : 1;
    auto* data = new tws__array;
    Append(*data, new tws__array);
    Append(*data, Int(pages));
    xsd__anyType* objects = TakeItem(*old, 0);
    if (auto* found = dynamic_cast<tws__array*>(objects)) {
        for (const std::wstring& name : NamesAsked(queryId, Params(request)->GetArray(kValuesSlot)))
            KeepNamesHolding(*found, name);
        MarkHolders(*found);
    }
    Append(*data, objects != nullptr ? objects : new tws__array);
    delete old;
    Editable(reply).mData = data;
    return reply;
}

void EditorialStore::MarkHolders(tws__array& found) const
{
    // Each field set is there first (records may stop short of it).
    const auto set = [](tws__array& record, int field, int value) {
        if (record.__sizeitem <= field) {
            record.Resize(field + 1);
            record.FillEmpty();
        }
        record.SetInt(field, value);
    };
    for (int i = 0; i < found.__sizeitem; ++i) {
        tws__array* record = found.GetArray(static_cast<ULONG64>(i));
        if (record == nullptr || record->GetInt(0) != kEntityType)
            continue;
        const int id = record->GetInt(1);
        const auto stage = fObjectStages.find({kEntityType, id});
        if (stage != fObjectStages.end()) {
            const int ce = record->GetInt(kCeField);
            set(*record, kStageField, stage->second);
            set(*record, kStageColourField, EiStageColour(ce, stage->second));
        }
        const auto entity = fEntities.find(id);
        if (entity == fEntities.end())
            continue;
        // The store's entities' boxes carry their own ids.
        if (record->GetInt(kBoxesIdField) == 0)
            set(*record, kBoxesIdField, id);
        const auto page = fPages.find(entity->second.page);
        const auto document = page != fPages.end() ? fDocuments.find(page->second.document) : fDocuments.end();
        if (document == fDocuments.end())
            continue;
        const int holder = document->second.holder;
        const int layout = holder != 0 && entity->second.layoutHolder == holder ? holder : 0;
        const int content = holder != 0 && entity->second.contentHolder == holder ? holder : 0;
        if (layout == 0 && content == 0)
            continue;
        set(*record, kLayoutHolderField, layout);
        set(*record, kContentHolderField, content);
    }
}

int EditorialStore::EiStageColour(int ce, int stage) const
{
    const std::string id = "i:" + std::to_string(stage);
    for (auto stages = fLists.lower_bound({kGetEiStages, kAnyKey});
         stages != fLists.end() && stages->first.first == kGetEiStages; ++stages) {
        if (ce != 0 && stages->first.second != ce)
            continue;
        for (const std::vector<std::string>& record : stages->second.list)
            if (record.size() > 2 && record[0] == id && record[2].rfind("i:", 0) == 0)
                return static_cast<int>(std::strtol(record[2].c_str() + 2, nullptr, 10));
    }
    return 0;
}

CannedReply EditorialStore::AuxDataInstPub(const RecordedRequest& request)
{
    CannedReply reply = ConfigurationList(request);
    if (!reply.data || reply.data->mData == nullptr || reply.data->mError != nullptr)
        return reply;
    tws__array* old = Editable(reply).mData;
    auto* data = new tws__array;
    if (tws__array* records = old->GetArray(0))
        for (int i = 0; i < records->__sizeitem; ++i)
            if (tws__array* record = records->GetArray(static_cast<ULONG64>(i)))
                for (int f = 0; f < record->__sizeitem; ++f)
                    Append(*data, TakeItem(*record, f));
    delete old;
    Editable(reply).mData = data;
    return reply;
}

}  // namespace ardopeer
