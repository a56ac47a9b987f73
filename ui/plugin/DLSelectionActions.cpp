/*
 * Carries out the user's commands on the selection, on one document or on all open documents. Most
 * of them collect EIs, boxes or pages, hand them to an order or a server call, and show a message
 * when something is missing or fails. The commands over all documents go through
 * ForEachDocumentWithCheckOuts, which brings each document to the front because the helpers they
 * call take no document. DLChooseCurrentEntity and DLCreateInsertionPoint work as a pair through
 * DLCurrentEntities, keyed by document id: the first stores an entity, the second uses it up.
 */
#include "DLSelectionActions.h"

#include "ArdoCEManager.h"
#include "ArdoClientConfig.h"
#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoOpenURL.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoTagTaskManager.h"
#include "CAlert.h"
#include "DLActionComponent.h"
#include "DLActionHelpers.h"
#include "DLDocStylesCompare.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLODepositarPagina.h"
#include "DLORetirarPagina.h"
#include "DLOrderHooks.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "DLTagVerifier.h"
#include "HostUtils.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "ISession.h"
#include "ITool.h"
#include "ITwDLTextSuite.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <set>
#include <vector>

namespace {

constexpr int kWarningIcon = 2;
constexpr int kInformationIcon = 3;
constexpr int32_t kPageDocument = 1;
constexpr int kExportObjectType = 3;
constexpr int32_t kEiTypeOfBoxes = 1;  // entity types up to this one are the page's own
constexpr int32_t kTextTool = 1;
constexpr int32_t kLayoutPrivilege = 57;

constexpr const wchar_t* kArdo = L"Ardo";

void Inform(const std::wstring& text) { DLShowMessage(kInformationIcon, kArdo, text); }
// A translated text under the translated title.
void InformTranslated(const wchar_t* text) { DLShowMessage(kInformationIcon, TwTranslate(kArdo), TwTranslate(text)); }

// A null document gives an empty list, so callers answer it with the same message as an empty
// selection.
std::vector<DLPageItem> SelectedItems(const UIDRef& document)
{
    std::vector<DLPageItem> items;
    if (document != UIDRef::gNull)
        DLDocument(document).GetSelectedPageItems(items, true, false);
    return items;
}

// The EI ids of the items of an EI type above the page's own, ascending.
std::set<int32_t> EntitiesOf(const std::vector<DLPageItem>& items)
{
    // The set drops duplicates, so an EI with several selected boxes is handled once: items of EIs
    // 7, 5 and 7 give 5 and 7. An item of type 1 adds nothing, one of type 2 adds its EI.
    std::set<int32_t> ids;
    for (const DLPageItem& item : items)
        if (item.GetEiType() > kEiTypeOfBoxes)
            ids.insert(item.GetEiId());
    return ids;
}

// Layout and content check-outs are separate flags, so one EI can appear in both sets.
std::set<int32_t> CheckedOut(const DLDocument& document, bool layout)
{
    std::set<int32_t> ids;
    if (layout)
        document.GetEiIdsWithFlagEditable(ids);
    else
        document.GetEiIdsWithFlagEditable2(ids);
    return ids;
}

bool HoldsCheckedOutEntities(const DLDocument& document)
{
    return document.GetDocumentType() == kPageDocument
           && (!CheckedOut(document, true).empty() || !CheckedOut(document, false).empty());
}

// Every open page document holding checked-out EIs made the front document
// in turn, in the host's order, and handed to `act`.
template <class Act>
void ForEachDocumentWithCheckOuts(Act act)
{
    // The list is taken before the loop, while the check below is made at each document's turn and
    // so sees what `act` did to the earlier ones.
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    for (const OxDocument& each : open) {
        DLDocument document(each);
        if (!HoldsCheckedOutEntities(document))
            continue;
        // Must come before `act`: DLCheckInFrontDocument and DLUndoCheckOutFrontDocument work on
        // whichever document is in front.
        document.RunDocumentCommand();
        act(document);
    }
}

// The desktop's opener, as the configuration names it.
bool FileExists(const std::wstring& path)
{
    // The error_code form keeps is_regular_file from throwing, so a path that cannot be examined
    // counts as missing, as do an empty path and a folder.
    boost::system::error_code error;
    return !path.empty() && boost::filesystem::is_regular_file(TwWidePathToBytes(path), error);
}

// The styles document of the server document downloaded into its page
// folder; its path, or empty when nothing came (the call shows its errors).
std::wstring DownloadStylesDocument(int32_t documentId)
{
    SCDownloadDocStyles command;
    command.AddDocStyleId(documentId);
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const std::wstring temp = TwMakeFolder(repository.GetTempPath());
    SoapUserContext files;
    // The file arrives in the user's temporary folder and is moved to the page folder once the
    // record has told its name.
    files.SetTargetFolder(temp);
    ArdoServerCall call;
    SDDocStyle record;
    // The order of the tests matters: the count is looked at only after a successful call, and the
    // record is read only when there is at least one.
    if (!call.Execute(command, &files, true) || command.GetDocStyleCount() < 1 || !command.GetDocStyle(0, record))
        return {};
    // The server's name stays a plain name inside the page folder.
    const std::wstring name = TwPlainFileName(record.GetFileAttachedName());
    if (name.empty())
        return {};
    const std::wstring path = TwJoinPath(TwMakeFolder(repository.GetPagePath(documentId)), name);
    if (!TwRenameFile(TwJoinPath(temp, name), path, true)) {
        ARDO_LOG(warning) << L"The styles document " << name << L" could not be moved to " << path;
    }
    return path;
}

}  // namespace

void DLCheckOutSelection(const UIDRef& document, bool layout, bool content)
{
    const std::vector<DLPageItem> items = SelectedItems(document);
    if (items.empty()) {
        Inform(L"You must select some items to checkout.");
        return;
    }
    const std::set<int32_t> entities = EntitiesOf(items);
    if (entities.empty()) {
        Inform(L"Selected items does not belongs to any EI.");
        return;
    }
    DLORetirarPagina order;
    order.SetCheckoutLayout(layout);
    order.SetCheckoutContent(content);
    // All the entities go into one order, so there is one run and at most one message for the
    // whole selection.
    for (int32_t ei : entities)
        order.AddEi(ei);
    order.Run();
    // The order's own message says what failed.
    if (order.HasResult())
        DLShowMessage(kWarningIcon, kArdo, order.GetResultMessage());
}

void DLDetachMasterEntities(const UIDRef& document)
{
    const std::vector<DLPageItem> items = SelectedItems(document);
    if (items.empty()) {
        Inform(L"You must select some items to detach.");
        return;
    }
    std::set<int32_t> entities;
    // The whole selection is examined before anything is changed, so one item off the master pages
    // cancels the command for all of them.
    for (const DLPageItem& item : items) {
        if (!item.IsOnMasterPage()) {
            Inform(L"You can only detach EI on master pages.");
            return;
        }
        if (item.GetEiType() > kEiTypeOfBoxes)
            entities.insert(item.GetEiId());
    }
    if (entities.empty()) {
        Inform(L"Selected items does not belongs to any EI.");
        return;
    }
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // Every item of the document: spreads, master spreads and stories.
    std::vector<DLPageItem> all;
    // Both passes fill the same list, so the loop relies on GetPageItems adding to it instead of
    // starting it afresh.
    for (bool masterSpreads : {false, true})
        DLDocument(document).GetPageItems(all, true, masterSpreads, true, false);
    // Detaching works by EI, not by selected box: with one box of EI 12 selected, every item of EI
    // 12 in the document is unlocked and reset, on ordinary spreads too.
    for (DLPageItem& item : all) {
        if (entities.count(item.GetEiId()) == 0)
            continue;
        item.SetLocked(false);
        item.SetLockState(false);
        item.ResetDataKeepBinary();
        // Items without a story have no tags to remove and only lose their entity data.
        const UIDRef story = TwGetStoryRef(item.GetUIDRef());
        if (tags && story != UIDRef::gNull)
            tags->RemoveStoryTags(story);
    }
}

void DLCheckInRevisionAndOpenExport(const UIDRef& documentRef)
{
    if (documentRef == UIDRef::gNull)
        return;
    DLDocument document(documentRef);
    // Previews are marked and tags committed before the order runs, so the check-in works on the
    // document with its tags already committed. The outcome of the commit does not stop the
    // check-in.
    document.MarkPreviewsChanged();
    (void)DLTagVerifier(documentRef).CommitTags();

    DLODepositarPagina order(false, true, true, true);
    // Collects the EIs checked out in either way. With 4 and 7 out for layout and 7 and 9 for
    // content, AddEi is called with 4, 7, 7 and 9.
    for (bool layout : {true, false})
        for (int32_t ei : CheckedOut(document, layout))
            order.AddEi(ei);
    order.Run();
    // Any result ends the command here, so the export is not asked for after a check-in that
    // reported something.
    if (order.HasResult()) {
        const ArdoErrorManager* errors = ArdoErrorManager::GetInstance();
        // Without an error manager the order's message is shown alone, without the error table's
        // text for the code.
        DLShowMessage(kWarningIcon, kArdo,
                      errors != nullptr ? errors->GetErrorText(order.GetResultCode(), order.GetResultMessage())
                                        : order.GetResultMessage());
        return;
    }
    // The attribute becomes the export group's id; 0 ends the command quietly, with the check-in
    // already done.
    const int attribute = ArdoCEManager::GetInstance().GetCEAttribute(document.GetCeId());
    if (attribute == 0)
        return;
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    SCExportGroup command;
    command.SetExportGroupId(attribute);
    command.SetObjectType(kExportObjectType);
    command.SetObjectId(document.GetInstPubId());
    // Without the model utilities the request carries 0 as the selected EI.
    command.SetPlaceProcessorValue(utils ? utils->GetSelectedEiId() : 0);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    SDExportParam url;
    // An answer without a URL parameter, or with an empty one, opens nothing and shows no message.
    if (!command.FindExportParam(L"URL", url) || url.GetValue().empty())
        return;
    // The link goes to the opener as its one argument, never through a
    // shell; only web links are opened.
    ArdoOpenWebURL(url.GetValue(), DLUrlOpener());
}

void DLCheckInAllDocuments()
{
    ForEachDocumentWithCheckOuts([](const DLDocument& document) {
        // The options follow each document's own state: one with EIs out for content alone is
        // checked in with layout false and content true.
        DLCheckInFrontDocument(false, !CheckedOut(document, true).empty(), !CheckedOut(document, false).empty());
    });
}

void DLUndoAllCheckOuts()
{
    // Asked once for all documents, before the first is touched; any answer but 1 leaves
    // everything checked out.
    if (DLAskYesNo(kInformationIcon, kArdo, TwTranslate(L"Do you want to undo check out of all documents?")) != 1)
        return;
    ForEachDocumentWithCheckOuts([](const DLDocument&) { DLUndoCheckOutFrontDocument(); });
}

void DLCommitDocumentTags(const UIDRef& document)
{
    if (document == UIDRef::gNull)
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    // Renumbering comes before the commit, so that the tags are committed with their new numbers.
    if (tags)
        tags->RenumberDocumentTags(document);
    // Only the value 1 counts as a failure; any other return shows the completed message.
    const bool failed = DLTagVerifier(document).CommitTags() == 1;
    CAlert::ModalAlert(DLStringKeyText(failed ? "0x186200kCommitFailErrorCodeStringKey"
                                              : "0x186200kCommitCompletedStringKey"),
                       PMString("OK"), PMString(), PMString(), 1, 1);
}

void DLChooseCurrentEntity(const UIDRef& documentRef)
{
    // The selected boxes, or the frame of the selected text.
    UIDList list;
    ArdoGetSelectedPageItems(list);
    int32_t type = 0;
    // An empty list is not looked up and gives 0, which is refused below like a selection without
    // a common EI.
    const int32_t shared = list.IsEmpty() ? 0 : DLGetCommonRawEiId(list, type);
    // The limit here is 100, not kEiTypeOfBoxes: an entity of type 50 can be checked out from the
    // selection but cannot be chosen as the current one.
    if (shared == 0 || type <= 100) {
        InformTranslated(L"You must select one entity information.");
        return;
    }
    const int32_t documentId = DLDocument(documentRef).GetDocumentId();
    // A document has at most one current entity, so a new choice replaces the earlier one.
    DLCurrentEntities().erase(documentId);
    DLCurrentEntities()[documentId] = shared;
}

void DLCreateInsertionPoint(const UIDRef& documentRef)
{
    if (documentRef == UIDRef::gNull)
        return;
    const DLDocument document(documentRef);
    if (document.GetDocumentType() != kPageDocument)
        return;
    const int32_t documentId = document.GetDocumentId();
    const auto current = DLCurrentEntities().find(documentId);
    if (current == DLCurrentEntities().end()) {
        InformTranslated(L"You must select one entity information.");
        return;
    }
    // Copied out first, because the erase below makes the iterator invalid.
    const int32_t entity = current->second;
    // Whatever comes of it, the user chooses the entity again next time.
    DLCurrentEntities().erase(documentId);
    // From here each step depends on the one before: a selection, then the text tool as the active
    // tool, then a text suite on that selection. The first one missing decides the message.
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr) {
        InformTranslated(L"You must select one text item.");
        return;
    }
    InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
    InterfacePtr<ITool> active(tools ? tools->QueryActiveTool() : nullptr);
    if (!active || active->GetToolType() != kTextTool) {
        InformTranslated(L"The text selection tool must be active.");
        return;
    }
    InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
    // The tests run left to right, so the insertion is tried only when the suite allows it. All
    // three failures share one message, and success shows none.
    if (!text || !text->CanInsertInsPoint() || text->InsertInsPoint(entity) != kSuccess)
        InformTranslated(L"Cannot create insertion point.");
}

void DLRemoveSelectionFromEntity(const UIDRef& documentRef, bool withAnchored)
{
    if (documentRef == UIDRef::gNull)
        return;
    DLDocument document(documentRef);
    // When nothing was detached the command ends without a message.
    if (document.DetachSelectedItemsFromEi(withAnchored))
        DLShowMessage(kInformationIcon, kArdo,
                      TwTranslate(L"The selected boxes have been correctly removed from the information entity."));
}

void DLRemoveOrphanInsertionPoints(const UIDRef& documentRef)
{
    if (documentRef == UIDRef::gNull)
        return;
    DLDocument(documentRef).RemoveOrphanInsertionPoints();
    InformTranslated(L"Process completed.");
}

void DLUpdateDocumentStyles(const UIDRef& documentRef)
{
    if (documentRef == UIDRef::gNull)
        return;
    const int32_t documentId = DLDocument(documentRef).GetDocumentId();
    // A document with id 0 is not asked for at the server; its empty path then fails the
    // FileExists test and leads to the same message as a failed download.
    const std::wstring path = documentId != 0 ? DownloadStylesDocument(documentId) : std::wstring();
    const std::wstring title = TwTranslate(L"Document styles");
    if (!FileExists(path)) {
        DLShowMessage(kWarningIcon, title, TwTranslate(L"Error: styles document does not exists."));
        return;
    }
    DLDocStylesCompare(documentRef).UpdateDocumentStyles(path, true);
    DLShowMessage(kInformationIcon, title, TwTranslate(L"Document styles succesfully updated"));
}

// Makes a new EI from the selected boxes in four steps: check out the pages' EIs if boxes of other
// EIs are involved, widen the selection to the related items, create the EI, and check the pages
// in again. A failed check-out skips the creation and the check-in, but the locks are still
// updated.
void DLCreateEntityFromSelection(const UIDRef& document)
{
    if (document == UIDRef::gNull)
        return;
    DLDocument doc(document);
    UIDList boxes(document.GetDataBase());
    std::set<int32_t> boxIds;
    ArdoTagTaskManager::CollectSelectionForEI(boxes, &boxIds);

    // Boxes of other EIs on checked-out pages: the pages' EIs are checked
    // out for the time it takes, and the boxes found again by their ids
    // (the check-out may replace the page items).
    std::set<int32_t> checkedOutPages;
    // Stays false when no box belongs to another EI, so the creation below goes ahead without any
    // check-out.
    bool failed = false;
    if (!boxIds.empty()) {
        DLORetirarPagina checkOut;
        checkOut.SetCheckoutLayout(true);
        checkOut.SetCheckoutContent(true);
        std::vector<DLPage> pages;
        doc.GetPages(pages);
        for (const DLPage& page : pages) {
            const int32_t ei = page.GetEiId();
            // Both start as false, so a page EI the document has no flags for counts as not
            // checked out. A page is skipped only when it is out for layout and content; one out
            // for layout alone joins the order.
            bool layout = false;
            bool content = false;
            doc.GetEiFlagEditable(ei, layout);
            doc.GetEiFlagEditable2(ei, content);
            if (layout && content)
                continue;
            checkOut.AddEi(ei);
            // Page ids are kept instead of page references, because AddPage takes ids at the
            // check-in.
            checkedOutPages.insert(TwOxPageData(page.GetUIDRef()).GetPageId());
        }
        checkOut.Run();
        failed = checkOut.HasResult();
        if (failed) {
            DLShowMessage(kWarningIcon, kArdo, checkOut.GetResultMessage());
        } else {
            // Only the boxes found again: those listed before may be gone.
            boxes.Clear();
            std::vector<DLPageItem> all;
            doc.GetPageItems(all, true, false, true, false);
            for (const DLPageItem& item : all)
                if (boxIds.count(item.GetBoxId()) != 0)
                    boxes.Append(item.GetUIDRef().GetUID());
        }
    }

    // Every box with the items that belong with it, once.
    std::vector<DLPageItem> chosen;
    for (UID uid : boxes)
        chosen.emplace_back(UIDRef(boxes.GetDataBase(), uid));
    std::vector<DLPageItem> related;
    DLCollectRelatedPageItems(chosen, related, true);
    UIDList items(document.GetDataBase());
    // Related items can be reached from more than one chosen box; the test keeps each once, so 10,
    // 11, 10 becomes 10, 11.
    for (const DLPageItem& item : related)
        if (!items.Contains(item.GetUIDRef().GetUID()))
            items.Append(item.GetUIDRef().GetUID());

    int32_t newEi = 0;
    // CreateEI stands last so that it is not called for an empty list or after a failed check-out.
    // The items view is refreshed only when an EI was made.
    if (!items.IsEmpty() && !failed && ArdoTagTaskManager::CreateEI(document, items, newEi))
        DLRefreshItemsView();
    // Runs whatever happened above, since the check-out and the new EI can both change which items
    // the user may move.
    doc.UpdatePageItemLocks(
        ArdoPrivileges::GetInstance().HasPrivilege(kLayoutPrivilege, doc.GetCeId(), doc.GetGroupId()));

    // Depends on the check-out alone, not on CreateEI: pages taken out for this command go back
    // even when no EI was made.
    if (!checkedOutPages.empty() && !failed) {
        DLODepositarPagina checkIn(false, false, true, true);
        checkIn.SetSkipChecks(true);
        for (int32_t page : checkedOutPages)
            checkIn.AddPage(page);
        checkIn.Run();
        if (checkIn.HasResult())
            DLShowMessage(kWarningIcon, kArdo, checkIn.GetResultMessage());
    }
}
