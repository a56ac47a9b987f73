/*
 * Creates, collects, deletes and duplicates the page items of an EI, keeping the server, the
 * document's EI table and the items' tags in step. Creation asks the server first and changes the
 * document only after it has answered. Deletion and duplication both start from the collected
 * items, and duplication hands its copies to creation, deleting them again if that yields no id.
 */
#include "DLDocumentEis.h"

#include "ArdoDBObserverLocker.h"
#include "ArdoLoginData.h"
#include "ArdoModelUtilsAccess.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "CTwDLTagIterator.h"
#include "DLContentUpdater.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "ICommand.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"

namespace {

constexpr int kInformationEntity = 6;

}  // namespace

int32_t DLCreateEiFromItems(const UIDList& items, bool copyContent, int32_t sourceEiId, int32_t eiType)
{
    // This check must come first, since the document is found through item 0; the remaining items
    // are taken to belong to that same document.
    if (items.IsEmpty())
        return 0;
    ArdoDBObserverLocker locker;
    DLDocument document(DLDocument::DocumentOfObject(items.GetRef(0)));
    int32_t pageId = 0;
    int32_t foundEi = 0;
    std::wstring pageName;
    DLGetItemsPageInfo(items, pageId, foundEi, pageName);
    // A given source wins over the one found on the items: with 7 given and 12 found the source is
    // 7, with 0 given it is 12.
    const int32_t source = sourceEiId != 0 ? sourceEiId : foundEi;

    ArdoLoginData& login = ArdoLoginData::GetInstance();
    SCCreateEI command;
    command.SetIntParam(15, eiType);
    command.SetClientKind(login.GetClientType());
    command.SetUserId(login.GetUserId());
    command.SetInstPubId(document.GetInstPubId());
    command.SetPageId(pageId);
    command.SetIntParam(9, source);
    ArdoServerCall call;
    // Returning here leaves the EI table, the cached contents and the items untouched.
    if (!call.Execute(command, nullptr, true))
        return 0;
    const int32_t created = command.GetNewEIId();
    const int32_t type = command.GetIntResult(2);
    const int32_t linked = command.GetIntResult3();
    document.SetEiLinkedId(created, linked);
    document.SetEiType(created, type);
    document.SetEiEditFlag(created, false, true);
    document.SetEiEditFlag2(created, false, true);

    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (contents) {
        if (DLXMLContent* content = contents->GetContent(kInformationEntity, created, true, false)) {
            content->AddDocument(document.GetDocumentId());
            // GetContent hands over a reference, so it is released once the document is added.
            content->Release();
        }
        if (copyContent && source != 0)
            contents->CopyContent(kInformationEntity, source, created);
    }
    for (UID uid : items) {
        DLPageItem item(UIDRef(items.GetDataBase(), uid));
        if (!item.GetPreviewName().empty())
            item.SetPreviewName(L"");
    }
    // Type and linked id are those the server answered with, not the requested eiType. Items and
    // tags carry the linked id, while the EI table and the content cache are keyed by the created
    // id.
    DLAssignEiToPageItems(items, type, linked);
    DLRetagPageItems(items, linked, kInformationEntity, nullptr);
    return created;
}

UIDList DLCollectEiItems(const DLDocument& document, int32_t eiId)
{
    UIDList items(document.GetUIDRef().GetDataBase());
    std::vector<DLPageItem> carriers;
    document.GetPageItemsOfEis({eiId}, carriers, false, false);
    for (const DLPageItem& carrier : carriers) {
        UIDList threaded(items.GetDataBase());
        OxPageItem(carrier.GetUIDRef()).GetLinkedItems(threaded);
        // An item without a thread yields an empty list and then stands for itself.
        if (threaded.IsEmpty())
            threaded.Append(carrier.GetUIDRef().GetUID());
        // Two carriers in one thread both yield the whole thread: frames A and B, each carrying
        // the EI, give A, B twice, and the check keeps one of each.
        for (UID item : threaded)
            if (!items.Contains(item))
                items.Append(item);
    }
    return items;
}

bool DLDeletePageItems(const UIDList& items)
{
    if (items.IsEmpty())
        return true;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kDeleteCmdBoss));
    if (!command)
        return false;
    command->SetItemList(items);
    const bool done = CmdUtils::ProcessCommand(command) == kSuccess;
    // A global error left set would make the host refuse later commands, so the failure is
    // reported by the return value alone.
    if (!done)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return done;
}

bool DLDeleteEiItems(const DLDocument& document, int32_t eiId)
{
    return DLDeletePageItems(DLCollectEiItems(document, eiId));
}

int32_t DLDuplicateEi(const DLDocument& document, int32_t eiId, UIDList* copies)
{
    const UIDList items = DLCollectEiItems(document, eiId);
    if (items.IsEmpty())
        return 0;
    UIDList duplicated;
    {
        ArdoItemCheckSuspendedScope keepItemData;
        duplicated = DLContentUpdater::DuplicateItems(items);
    }
    if (duplicated.IsEmpty())
        return 0;
    // With source 0, creation looks for the source EI on the copies themselves; no content is
    // copied.
    const int32_t created = DLCreateEiFromItems(duplicated, false, 0, 0);
    if (created == 0) {
        // Copies that no EI of their own took would claim the original's.
        DLDeletePageItems(duplicated);
        return 0;
    }
    // The caller's list is written only on success, so it keeps its old value whenever 0 is
    // returned.
    if (copies != nullptr)
        *copies = duplicated;
    return created;
}
