// The stand-in server's template documents, the objects that store.txt
// lists for the template search ("list|173|*|i:7|i:ID|..."):
// - 171 on template documents: "documentos.ItemName" renames each template
//   of slot 1 to the text of slot 3 (the name the search finds from then
//   on), answered as modified objects of the update group; another key, or
//   a template the store does not list, is refused.

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include "TwUTF8Conv.h"

namespace ardopeer {

namespace {

constexpr int kTemplateSetProperty = 171;
constexpr int kGetTemplates = 173;
constexpr size_t kIdField = 1;
constexpr size_t kNameField = 5;

}  // namespace

std::vector<std::string>* EditorialStore::TemplateFields(int templateId)
{
    const auto listed = fLists.find({kGetTemplates, kAnyKey});
    if (listed == fLists.end())
        return nullptr;
    for (std::vector<std::string>& fields : listed->second.list)
        if (fields.size() > kNameField && fields[kIdField] == "i:" + std::to_string(templateId))
            return &fields;
    return nullptr;
}

CannedReply EditorialStore::SetTemplateProperty(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    if (params->GetCString(2) != "documentos.ItemName")
        return Refuse(kTemplateSetProperty, kUnknownObject, L"The store keeps no such property");
    const tws__array* ids = params->GetArray(1);
    std::vector<std::vector<std::string>*> renamed;
    for (int i = 0; ids != nullptr && i < ids->__sizeitem; ++i) {
        std::vector<std::string>* fields = TemplateFields(ids->GetInt(static_cast<uint64_t>(i)));
        if (fields == nullptr)
            return Refuse(kTemplateSetProperty, kUnknownObject, L"No such template document");
        renamed.push_back(fields);
    }
    auto* modified = new tws__array;
    for (std::vector<std::string>* fields : renamed) {
        (*fields)[kNameField] = "s:" + TwUTF8Conv::Narrow(params->GetString(3));
        Append(*modified, MakeRecord(*fields));
    }
    auto reply = Reply(kTemplateSetProperty);
    SetUpdateGroup(*reply, modified, List({}), List({}));
    return CannedReply{reply};
}

std::wstring EditorialStore::TemplateName(int templateId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const std::vector<std::string>* fields = const_cast<EditorialStore*>(this)->TemplateFields(templateId);
    return fields != nullptr ? TwUTF8Conv::Wide((*fields)[kNameField].substr(2)) : std::wstring();
}

}  // namespace ardopeer
