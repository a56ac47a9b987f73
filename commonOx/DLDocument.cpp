#include "DLDocument.h"

#include "DLPageItem.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "TwOxDocData.h"

DLDocument::DLDocument(const UIDRef& document) { Bind(document); }

DLDocument::~DLDocument() { ArdoReleaseDocData(fData); }

UIDRef DLDocument::DocumentOfObject(const UIDRef& object)
{
    IDataBase* db = object.GetDataBase();
    if (db == nullptr)
        return UIDRef::gNull;
    const UIDRef root(db, db->GetRootUID());
    InterfacePtr<IDocument> document(root, IID_IDOCUMENT);
    return document ? root : UIDRef::gNull;
}

void DLDocument::Bind(const UIDRef& document)
{
    ArdoReleaseDocData(fData);
    fData = nullptr;
    fRef = document;
    if (IsValid())
        fData = ArdoAcquireDocData(fRef);
}

bool DLDocument::Open(const std::wstring& path, bool forUser)
{
    if (!OxDocument::Open(path, forUser))
        return false;
    Bind(fRef);
    return true;
}

bool DLDocument::AttachToFrontDocument()
{
    if (!OxDocument::AttachToFrontDocument())
        return false;
    Bind(fRef);
    return true;
}

void DLDocument::Close()
{
    if (fData != nullptr)
        fData->Save();
    ArdoReleaseDocData(fData);
    fData = nullptr;
    OxDocument::Close();
}

int32_t DLDocument::GetDocumentId() const { return fData != nullptr ? fData->GetDocumentId() : 0; }

int32_t DLDocument::GetLastTextFlowId() const { return fData != nullptr ? fData->GetLastTextFlowId() : 0; }

void DLDocument::SetLastTextFlowId(int32_t value)
{
    if (fData != nullptr)
        fData->SetLastTextFlowId(value);
}

int32_t DLDocument::AllocateId()
{
    if (fData == nullptr)
        return 0;
    const int32_t id = fData->GetLastId() + 1;
    fData->SetLastId(id);
    return id;
}

int32_t DLDocument::ResolveEiId(int32_t id) const
{
    if (id == 0 || fData == nullptr)
        return id;
    const TwDocEiInfo* linked = fData->FindEiByLinkedId(id);
    return linked != nullptr ? linked->GetId() : id;
}

void DLDocument::GetPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool masterSpreads,
                              bool inlineItems, bool tableCellItems) const
{
    std::vector<OxPageItem> found;
    OxDocument::GetPageItems(found, descendGroups, masterSpreads, inlineItems, tableCellItems);
    for (const OxPageItem& item : found)
        items.emplace_back(item.GetUIDRef());
}

void DLDocument::GetPageItemsOfPage(std::vector<DLPageItem>& items, bool descendGroups, bool inlineItems) const
{
    UIDList selected(fRef.GetDataBase());
    CollectSelectedItems(selected, descendGroups, inlineItems, false);
    for (UID uid : selected)
        items.emplace_back(UIDRef(selected.GetDataBase(), uid));
}

void DLDocument::GetPageItemsOfEis(const std::set<int32_t>& eiIds, std::vector<DLPageItem>& items,
                                   bool descendGroups, bool inlineItems) const
{
    std::vector<DLPageItem> all;
    GetPageItems(all, descendGroups, false, inlineItems, false);
    for (DLPageItem& item : all)
        if (eiIds.count(item.GetEiId(*this)) != 0)
            items.push_back(item);
}
