/*
 * Supplies the context menu for each item type and performs the chosen entry. The maker looks up
 * an action by type code; the action fills the menu from its static table, asking each entry
 * whether it is enabled, and later runs the entry whose id was picked. Entity removal works on the
 * front document alone, while renaming, check-out, check-in and deletion go through server
 * commands. After a successful rename, check-in, undo or delete the reply's update group is
 * processed. Local library files are removed only once the server has accepted the change, so a
 * failed call leaves them in place.
 */
#include "ArdoItemMenuActions.h"

#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoLibrary.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLORetirarPagina.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "TwControlVersionUtil.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxItemData.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <set>

namespace {

constexpr int kQuestionIcon = 1;
constexpr int kWarningIcon = 2;
constexpr int kInformationIcon = 3;

constexpr int kFileMissing = 2;
constexpr int kDocumentMissing = 9;
constexpr int kInternalError = 36;

constexpr int kRemovePrivilege = 50;
constexpr int kCheckOutPrivilege = 10;
constexpr int kCheckOutReadOnlyPrivilege = 13;
constexpr int kLibraryCheckOutPrivilege = 1088;
constexpr int kLibraryCheckOutReadOnlyPrivilege = 1089;
constexpr int kLibraryDeletePrivilege = 1092;

bool HasGlobalPrivilege(int privilege) { return ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0); }

// Accepts null. The cast is unchecked, so it relies on the type code belonging to that class
// alone.
template <class Item>
Item* As(ArdoItem* item)
{
    return item != nullptr && item->GetType() == Item::kTypeCode ? static_cast<Item*>(item) : nullptr;
}

// The ids of the selected items of a type, in selection order, each once.
template <class Item>
std::vector<int> IdsOf(const std::vector<ArdoItem*>& items)
{
    // A linear search keeps the selection order: ids 9, 4, 9 give 9, 4, where a set would give 4,
    // 9.
    std::vector<int> ids;
    for (ArdoItem* item : items)
        if (As<Item>(item) != nullptr && std::find(ids.begin(), ids.end(), item->GetId()) == ids.end())
            ids.push_back(item->GetId());
    return ids;
}

// A wrapper that found no open library holds the null reference.
bool IsOpen(const OxLibrary& library) { return library.GetUIDRef() != UIDRef::gNull; }

// The library with that server id open in the host, the copy for editing
// before a read-only copy; an unbound wrapper when none.
ArdoLibrary OpenLibrary(int id)
{
    ArdoLibrary editable(id, ArdoLibrary::kEditable);
    return IsOpen(editable) ? editable : ArdoLibrary(id, ArdoLibrary::kReadOnly);
}

// Closes the library when it is open and deletes its file: the server no
// longer holds it for the user.
void ForceCloseWhenOpen(int id)
{
    // Called only after the server has accepted an undo or a delete, as local changes in the file
    // are lost here.
    ArdoLibrary library = OpenLibrary(id);
    if (IsOpen(library))
        library.CloseAndRemoveFile();
}

// To be called only after Execute has returned true, since the group comes from the reply.
void ApplyUpdateGroup(const SoapCommand& command)
{
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
}

// ---- Enable rules and runs of the entries ----

bool MayRemoveEis(const std::vector<ArdoItem*>& items)
{
    // The privilege is checked with the values of the first item, but the editing flags of all
    // items. An empty selection or a first item of another type disables the entry.
    const ArdoItemEi* first = items.empty() ? nullptr : As<ArdoItemEi>(items.front());
    return first != nullptr
           && ArdoPrivileges::GetInstance().HasPrivilege(kRemovePrivilege, first->GetCEId(),
                                                         first->GetValues().intField10)
           && ArdoMenuActionEI::AreEisEditable(items);
}

bool MayRenameEi(const std::vector<ArdoItem*>& items)
{
    // Limited to one item because RenameEi handles only the first.
    return items.size() == 1 && ArdoMenuActionEI::AreEisEditable(items);
}

// The table stores plain function pointers that receive nothing but the items, so the privilege is
// fixed as a template argument. It is checked without a CE or context.
template <int privilege>
bool Holds(const std::vector<ArdoItem*>&)
{
    return HasGlobalPrivilege(privilege);
}

template <bool readOnly>
void CheckOutDocuments(const std::vector<ArdoItem*>& items)
{
    ArdoMenuActionDocument::CheckOutDocuments(items, readOnly);
}

template <bool readOnly>
void CheckOutLibraries(const std::vector<ArdoItem*>& items)
{
    ArdoMenuActionLibrary::CheckOutLibraries(items, readOnly);
}

// Each library is checked in by its own call, so a failure with one does not keep the next from
// being tried. Items of other types are skipped.
template <bool newVersion>
void CheckInLibraries(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items)
        if (ArdoItemLibrary* library = As<ArdoItemLibrary>(item))
            ArdoMenuActionLibrary::CheckinLibrary(*library, newVersion);
}

const ArdoMenuEntry kEiEntries[] = {
    {ArdoMenuActionEI::kRemove, L"Remove", &MayRemoveEis, &ArdoMenuActionEI::RemoveEis},
    {ArdoMenuActionEI::kRename, L"Rename", &MayRenameEi, &ArdoMenuActionEI::RenameEi},
};

const ArdoMenuEntry kDocumentEntries[] = {
    {ArdoMenuActionDocument::kCheckOut, L"Check out", &Holds<kCheckOutPrivilege>, &CheckOutDocuments<false>},
    {ArdoMenuActionDocument::kCheckOutReadOnly, L"Check out read only", &Holds<kCheckOutReadOnlyPrivilege>,
     &CheckOutDocuments<true>},
};

// The rows with id 0 are separators and have null pointers, so a loop over the table must test the
// id before using the other fields.
const ArdoMenuEntry kLibraryEntries[] = {
    {ArdoMenuActionLibrary::kCheckOut, L"Check out", &Holds<kLibraryCheckOutPrivilege>, &CheckOutLibraries<false>},
    {ArdoMenuActionLibrary::kCheckOutReadOnly, L"Check out read only", &Holds<kLibraryCheckOutReadOnlyPrivilege>,
     &CheckOutLibraries<true>},
    {ArdoMenuActionLibrary::kUndoCheckOut, L"Undo check out", &ArdoMenuActionLibrary::IsAnyOpen,
     &ArdoMenuActionLibrary::UndoCheckOut},
    {0, nullptr, nullptr, nullptr},
    {ArdoMenuActionLibrary::kCheckIn, L"Check in", &ArdoMenuActionLibrary::IsAnyOpen, &CheckInLibraries<false>},
    {ArdoMenuActionLibrary::kCheckInVersion, L"Check in version", &ArdoMenuActionLibrary::IsAnyOpen,
     &CheckInLibraries<true>},
    {0, nullptr, nullptr, nullptr},
    {ArdoMenuActionLibrary::kDelete, L"Delete", &Holds<kLibraryDeletePrivilege>,
     &ArdoMenuActionLibrary::DeleteLibraries},
};

// Gives each action class a creation function of the same signature, so they fit in one table.
template <class Action>
std::unique_ptr<ArdoMenuAction> Make()
{
    return std::make_unique<Action>();
}

// The action class of each item type.
const std::pair<int, std::unique_ptr<ArdoMenuAction> (*)()> kActions[] = {
    {ArdoItemPublication::kTypeCode, &Make<ArdoMenuActionPublications>},
    {ArdoItemInstanceGroup::kTypeCode, &Make<ArdoMenuActionGroupInst>},
    {ArdoItemPubInstance::kTypeCode, &Make<ArdoMenuActionInstPub>},
    {ArdoItemObjFunc::kTypeCode, &Make<ArdoMenuActionObjFunc>},
    {ArdoItemPage::kTypeCode, &Make<ArdoMenuActionPage>},
    {ArdoItemEi::kTypeCode, &Make<ArdoMenuActionEI>},
    {ArdoItemDocument::kTypeCode, &Make<ArdoMenuActionDocument>},
    {ArdoItemLibrary::kTypeCode, &Make<ArdoMenuActionLibrary>},
    {ArdoItemPublicity::kTypeCode, &Make<ArdoMenuActionPublicity>},
    {ArdoItemTask::kTypeCode, &Make<ArdoMenuActionTask>},
};

}  // namespace

// ---- The table-driven action ----

void ArdoMenuActionTable::FillMenu(juce::PopupMenu& menu, const std::vector<ArdoItem*>& items)
{
    // Enabled states are worked out each time the menu is filled, so they reflect the open
    // documents and privileges at that moment.
    for (const ArdoMenuEntry& entry : fEntries) {
        if (entry.id == 0)
            menu.addSeparator();
        else
            menu.addItem(entry.id, juce::String(TwTranslate(entry.text).c_str()), entry.enabled(items));
    }
}

void ArdoMenuActionTable::Execute(int menuId, const std::vector<ArdoItem*>& items)
{
    // Without the test for 0, a menuId of 0 would match a separator and call its null function.
    // The enabled rule is not asked again here, so the run functions check their own conditions
    // where they need them.
    for (const ArdoMenuEntry& entry : fEntries)
        if (entry.id != 0 && entry.id == menuId)
            entry.run(items);
}

// ---- Information entities ----

ArdoMenuActionEI::ArdoMenuActionEI() : ArdoMenuActionTable(kEiEntries) {}

bool ArdoMenuActionEI::AreEisEditable(const std::vector<ArdoItem*>& items)
{
    DLDocument document;
    if (!document.AttachToFrontDocument() || items.empty())
        return false;
    for (ArdoItem* item : items) {
        bool editable2 = false;
        bool editable = false;
        // Both flags start as false and a failed lookup also rejects, so an entity the document
        // does not hold counts as not editable. One such item is enough to refuse the whole
        // selection.
        if (As<ArdoItemEi>(item) == nullptr || !document.GetEiFlagEditable2(item->GetId(), editable2) || !editable2
            || !document.GetEiFlagEditable(item->GetId(), editable) || !editable)
            return false;
    }
    return true;
}

void ArdoMenuActionEI::RemoveEis(const std::vector<ArdoItem*>& items)
{
    if (DLAskYesNo(kInformationIcon, L"Ardo", TwTranslate(L"Do you want to remove selected EI?")) != 1)
        return;
    // The dialog comes first, and the front document is attached only after it is answered.
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return;
    std::set<int32_t> ids;
    for (ArdoItem* item : items) {
        if (As<ArdoItemEi>(item) == nullptr)
            return;
        document.SetEiRemoveFlag(item->GetId(), true);
        ids.insert(item->GetId());
    }
    // Works outwards from the page items that carry the entities to the items related to them,
    // since those may hold the same link.
    std::vector<DLPageItem> carrying;
    document.GetPageItemsOfEis(ids, carrying, true, true);
    std::vector<DLPageItem> related;
    DLCollectRelatedPageItems(carrying, related, true);
    std::vector<UIDRef> seen;
    std::vector<DLPageItem> cleared;
    // The related items can contain the same page item more than once; each is handled at its
    // first occurrence only.
    for (const DLPageItem& item : related) {
        if (std::find(seen.begin(), seen.end(), item.GetUIDRef()) != seen.end())
            continue;
        seen.push_back(item.GetUIDRef());
        TwOxItemData data(item.GetUIDRef());  // written back when it goes
        // A related item may belong to an entity that is not being removed. With ids 4 and 7
        // selected, an item linked to 9 keeps its link.
        if (ids.count(data.GetEiId()) == 0)
            continue;
        data.SetEiId(0);
        data.SetEiType(0);
        data.SetPreviewName(std::wstring());
        cleared.push_back(item);
    }
    // The cleared items lose the tags of the entities they left, and the
    // lock of their content (an item of no entity is the user's to edit).
    UIDList refreshed(document.GetUIDRef().GetDataBase());
    for (const DLPageItem& item : cleared)
        refreshed.Append(item.GetUIDRef().GetUID());
    // Runs after the loop, when each item's data has been written back, so the tags are refreshed
    // from the cleared values.
    DLRefreshItemTags(refreshed, 0, 0);
    for (DLPageItem& item : cleared)
        item.SetLockState(false);
}

void ArdoMenuActionEI::RenameEi(const std::vector<ArdoItem*>& items)
{
    ArdoItemEi* ei = items.empty() ? nullptr : As<ArdoItemEi>(items.front());
    if (ei == nullptr)
        return;
    // The current name is handed to the dialog as its starting text, and the same variable
    // afterwards holds what is sent to the server.
    std::wstring name = ei->GetName();
    if (DLAskText(kQuestionIcon, TwTranslate(L"Ardo Rename EI"), TwTranslate(L"Enter the new name for the IE:"), name)
        != 1)
        return;
    SCSetProperty command;
    command.SetObjectType(ArdoItemEi::kTypeCode);
    command.AddObjectId(ei->GetId());
    command.SetPropertyKey("Ei.ItemName");
    command.SetTextValue(name);
    ArdoServerCall call;
    // The item itself is not renamed here; the change arrives through the update group.
    if (call.Execute(command, nullptr, true))
        ApplyUpdateGroup(command);
}

// ---- Template documents ----

ArdoMenuActionDocument::ArdoMenuActionDocument() : ArdoMenuActionTable(kDocumentEntries) {}

// Works in two steps: the server first expands the selected documents into page ids, then a single
// order checks out all those pages with layout and content.
void ArdoMenuActionDocument::CheckOutDocuments(const std::vector<ArdoItem*>& items, bool readOnly)
{
    DLORetirarPagina order;
    order.SetCheckoutLayout(true);
    order.SetCheckoutContent(true);
    order.SetReadOnly(readOnly);
    order.SetAllEis(true);
    std::vector<int> pages;
    {
        SCGetPagesToCheckout command;
        for (int id : IdsOf<ArdoItemDocument>(items))
            command.AddObject(id, ArdoItemDocument::kTypeCode);
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, true))
            return;
        try {
            for (int i = 0; i < command.GetPagesToCheckoutCount(); ++i) {
                SDPagesToCheckout record;
                // A record that cannot be read is skipped, and the remaining pages are still
                // checked out.
                if (command.GetPagesToCheckout(i, record))
                    pages.push_back(record.GetId());
            }
        } catch (const TwException& error) {  // a reply without data
            const std::string* text = TwExceptionMessage(error);
            ArdoReportErrorCode(TwExceptionCode(error), text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring());
            return;
        }
    }
    // Also reached when the selection holds no template document, since no object was then added
    // to the request.
    if (pages.empty()) {
        DLShowMessage(kWarningIcon, L"Ardo", TwTranslate(L"The documents has no pages"));
        return;
    }
    for (int page : pages)
        order.AddPage(page);
    order.Run();  // at once, here on the main thread; a throw becomes its result
    // The order leaves a result only when there is something to tell, so nothing is shown
    // otherwise.
    if (order.HasResult())
        DLShowMessage(kWarningIcon, L"Ardo", order.GetResultMessage());
}

// ---- Libraries ----

ArdoMenuActionLibrary::ArdoMenuActionLibrary() : ArdoMenuActionTable(kLibraryEntries) {}

bool ArdoMenuActionLibrary::IsAnyOpen(const std::vector<ArdoItem*>& items)
{
    // Stops at the first open library. A read-only copy counts as well, because OpenLibrary falls
    // back to it.
    for (int id : IdsOf<ArdoItemLibrary>(items))
        if (IsOpen(OpenLibrary(id)))
            return true;
    return false;
}

void ArdoMenuActionLibrary::CheckOutLibraries(const std::vector<ArdoItem*>& items, bool readOnly)
{
    const std::vector<int> ids = IdsOf<ArdoItemLibrary>(items);
    // The set passes the ids on in ascending order, not in selection order.
    if (!ids.empty())
        ArdoCheckOutLibraries(std::set<int>(ids.begin(), ids.end()), readOnly, false, true);
}

void ArdoMenuActionLibrary::CheckinLibrary(ArdoItemLibrary& item, bool newVersion)
{
    const int id = item.GetId();
    ArdoLibrary library = OpenLibrary(id);
    if (!IsOpen(library)) {
        ArdoReportErrorCode(kDocumentMissing, L"Library Id " + std::to_wstring(id));
        return;
    }
    std::wstring path;
    // The path must be read before Close, as the copy, the upload and the later reopening all work
    // on the file by that path.
    if (!library.GetFilePath(path)) {
        ArdoReportErrorCode(kInternalError, L"ArdoMenuJuceActionLibrary::CheckinLibrary");
        return;
    }
    library.Close();

    // A copy stays in the repository's copies, whatever comes of the upload.
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const boost::filesystem::path copies = TwWidePath(repository.GetCopyLibrariesPath(id));
    boost::system::error_code error;
    // The error_code overload does not throw. If the folder cannot be made, the copy below fails
    // and is logged.
    boost::filesystem::create_directories(copies, error);
    const std::wstring copy = TwPathWide(copies / TwWidePath(path).filename());
    // A missing copy is only logged and does not stop the check-in.
    if (!TwCopyFile(path, copy, true)) {
        ARDO_LOG(warning) << L"Cannot keep a copy of the library " << path << L" as " << copy;
    }

    std::unique_ptr<TwFile> file = TwOpenUploadFile(path);
    if (!file) {
        ArdoReportErrorCode(kFileMissing, path);
        return;
    }
    SDLibrary record;
    record.SetId(id);
    // release() gives up ownership of the file object to the record, so it must not be used or
    // deleted here afterwards.
    record.SetFile(file.release());
    SCCheckinLibraries command;
    command.SetNewVersion(newVersion);
    command.AddLibrary(record);
    ArdoServerCall call;
    // Returning here leaves the file on disk with the user's changes, though the library has
    // already been closed.
    if (!call.Execute(command, nullptr, true))  // the call has shown the fault or the reply's error
        return;
    // After a new version the user goes on working with the same file; after a plain check-in the
    // local file is no longer needed.
    if (newVersion)
        OxLibrary().Open(path);
    else
        TwRemoveFileIfExists(path);
    ApplyUpdateGroup(command);
    TwControlVersionUtil::CleanLibraries(id);
}

void ArdoMenuActionLibrary::UndoCheckOut(const std::vector<ArdoItem*>& items)
{
    const std::vector<int> ids = IdsOf<ArdoItemLibrary>(items);
    if (ids.empty())
        return;
    // Undo uses the check-in command with its undo flag set; the records carry only ids, as no
    // file is uploaded.
    SCCheckinLibraries command;
    for (int id : ids) {
        SDLibrary record;
        record.SetId(id);
        command.AddLibrary(record);
    }
    command.SetUndoCheckout(true);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    // All libraries went in one command, so they are closed together after it succeeds; after a
    // failure all stay open.
    for (int id : ids)
        ForceCloseWhenOpen(id);
    ApplyUpdateGroup(command);
}

void ArdoMenuActionLibrary::DeleteLibraries(const std::vector<ArdoItem*>& items)
{
    if (DLAskYesNo(kInformationIcon, TwTranslate(L"Ardo"),
                   TwTranslate(L"Are you sure you want to delete all selected libraries."))
        != 1)
        return;
    // One command per library lets the others go through when one is refused. With 5, 8 and 9
    // selected and 8 refused, only 5 and 9 are closed and removed locally.
    for (int id : IdsOf<ArdoItemLibrary>(items)) {
        SCDeleteLibraries command;
        command.AddLibraryId(id);
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, true))
            continue;
        ForceCloseWhenOpen(id);
        ApplyUpdateGroup(command);
    }
}

// ---- The maker ----

std::unique_ptr<ArdoMenuAction> ArdoMakeItemMenuAction(int typeCode)
{
    // Creates a new action on each call, owned by the caller.
    for (const auto& [code, make] : kActions)
        if (code == typeCode)
            return make();
    return nullptr;
}

// Until this has run, the base class does not have this maker to create item actions with.
void ArdoInstallItemMenuActions() { ArdoMenuAction::SetMaker(&ArdoMakeItemMenuAction); }

// Takes the function pointer out again, so the base class no longer refers to this maker after
// shutdown.
void ArdoRemoveItemMenuActions() { ArdoMenuAction::SetMaker(nullptr); }
