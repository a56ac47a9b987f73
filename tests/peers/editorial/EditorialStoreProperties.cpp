// The stand-in server's property searches and auxiliary-data definitions:
// - 221 (entities), 173 (template documents) and 159 (libraries): the
//   objects that store.txt lists for the code ("list|221|*|..."; for 159
//   also every library the store holds) that meet every filter record of
//   the request: "ID" columns compare the id, "NOMBRE"/"NAME" columns the
//   name (equal, contains, starts with, ends with; other operators and
//   columns let every object through);
// - 222, 174 and 163: the definitions store.txt lists for the code.

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include "TwUTF8Conv.h"

#include <string>

namespace ardopeer {

namespace {

constexpr int kGetEIs = 221;
constexpr int kGetLibraries = 159;

// Where each searched type keeps its name.
int NameField(int code) { return code == kGetEIs ? 8 : 5; }

template <class Text>
bool EndsWith(const Text& text, const Text& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the object meets the filter record (operator, aux-data id, flag,
// kind, value, second value, key).
bool Meets(const tws__array& object, int nameField, const tws__array& filter)
{
    const std::string key = filter.GetCString(6);
    const auto endsWith = [&](const char* column) { return EndsWith(key, std::string(column)); };
    const std::wstring wanted = filter.GetString(4);
    std::wstring value;
    if (endsWith(".ID"))
        value = std::to_wstring(object.GetInt(1));
    else if (endsWith(".NOMBRE") || endsWith(".NAME"))
        value = object.GetString(static_cast<uint64_t>(nameField));
    else
        return true;
    switch (filter.GetInt(0)) {
    case 6: return value == wanted;
    case 12: return value.find(wanted) != std::wstring::npos;
    case 13: return value.rfind(wanted, 0) == 0;
    case 16: return EndsWith(value, wanted);
    default: return true;
    }
}

}  // namespace

CannedReply EditorialStore::SearchObjects(const RecordedRequest& request)
{
    const int code = request.command->mCommandType;
    CannedReply reply = ConfigurationList(request);
    auto& data = const_cast<tws__CResponseData&>(*reply.data);
    if (data.mData == nullptr || data.mError != nullptr)
        return reply;
    tws__array* listed = data.mData->GetArray(0);
    if (code == kGetLibraries)
        for (const auto& [id, library] : fLibraries)
            Append(*listed, LibraryObject(id, library));
    std::vector<const tws__array*> filters;
    const tws__array* asked = Params(request)->GetArray(0);
    for (int i = 0; asked != nullptr && i < asked->__sizeitem; ++i)
        if (const tws__array* fields = asked->GetArray(static_cast<uint64_t>(i)))
            filters.push_back(fields);
    auto* found = new tws__array;
    for (int i = 0; i < listed->__sizeitem; ++i) {
        tws__array* object = listed->GetArray(static_cast<uint64_t>(i));
        bool meets = object != nullptr;
        for (const tws__array* filter : filters)
            meets = meets && Meets(*object, NameField(code), *filter);
        if (meets)
            found->Add(object);
    }
    delete *data.mData->GetItemSlot(0);
    *data.mData->GetItemSlot(0) = found;
    return reply;
}

}  // namespace ardopeer
