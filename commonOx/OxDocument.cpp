/*
 * Turns a stored document reference into host commands and queries. Most members first resolve
 * that reference through DocumentOf and fall back to false, zero or an empty result when it names
 * no document. Page items are gathered in two stages, a walk down the spread trees and then a pass
 * over the stories for anchored and table-cell items. The clipboard copy prepares a scrap and
 * hands it to the general scrap copy. Saving and closing wait for the host's background tasks, and
 * closing clears the reference only once the host has really closed the document.
 */
#include "OxDocument.h"

#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDFile.h"
#include "IDocument.h"
#include "IHyperlinks.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "OxPageItem.h"
#include "OxPdfExport.h"
#include "TwOxHostUtils.h"
#include "TwOxUndo.h"

namespace {

// Stronger than IsValid(), which only compares the reference with gNull: here the object must also
// offer IDocument. A null database or an invalid UID gives an empty pointer before the host is
// asked, so a non-empty result also proves that the database pointer is set.
InterfacePtr<IDocument> DocumentOf(const UIDRef& ref)
{
    IDataBase* db = ref.GetDataBase();
    if (db == nullptr || ref.GetUID() == kInvalidUID)
        return InterfacePtr<IDocument>();
    return InterfacePtr<IDocument>(ref, IID_IDOCUMENT);
}

void WaitForBackgroundTasks(const UIDRef& document)
{
    Utils<IBackgroundTaskUtils> tasks;
    // The host is asked again after each wait, so the loop ends only when it reports nothing
    // pending for this document. Without the utility interface it returns at once.
    while (tasks && tasks->HasPendingTasks(document))
        tasks->WaitForPendingTasks(document);
}

// Hands a queried interface to the caller, who must hold it in an InterfacePtr, as
// GetOpenDocuments does, so that it is released. Null when there is no session or no application.
IDocumentList* QueryDocumentList()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    return app ? app->QueryDocumentList() : nullptr;
}

// A group or frame of a spread's tree, once.
void WalkNode(const UIDRef& node, UIDList& items, bool descendGroups)
{
    InterfacePtr<IHierarchy> hierarchy(node, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UIDRef child(node.GetDataBase(), hierarchy->GetChildUID(i));
        if (types->IsGroup(child)) {
            // The group itself is listed whether or not groups are descended; the flag only
            // decides about its members. For a group G holding a frame A, the result is G alone
            // without the flag, and G followed by A with it.
            if (!items.Contains(child.GetUID()))
                items.Append(child.GetUID());
            if (descendGroups)
                WalkNode(child, items, descendGroups);
            continue;
        }
        // A child that is no graphic frame is not listed, yet the recursion below still enters it,
        // so frames nested under such nodes are found. Frames are entered as well, which brings in
        // what is nested inside them.
        if (InterfacePtr<IGraphicFrameData>(child, IID_IGRAPHICFRAMEDATA) && !items.Contains(child.GetUID()))
            items.Append(child.GetUID());
        WalkNode(child, items, descendGroups);
    }
}

}  // namespace

bool OxDocument::Open(const std::wstring& path, bool forUser)
{
    Utils<IDocumentCommands> commands;
    UIDRef opened = UIDRef::gNull;
    const IDFile file(path);
    const ErrorCode result =
        commands ? commands->Open(&opened, file.GetUTF8Path(), 0, 0, 0, forUser, 0) : ErrorCode(kFailure);
    if (result != kSuccess) {
        // Clears the error the failed open may have left behind; otherwise a later check of the
        // global code, such as the one in SaveAs, would report a failure that isn't its own.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return IsValid();
    }
    // The new reference is taken over only when it resolves to a document, so a wrapper that
    // already held one keeps it otherwise.
    if (DocumentOf(opened))
        fRef = opened;
    return IsValid();
}

bool OxDocument::AttachToFrontDocument()
{
    IActiveContext* context = GetActiveContext();
    InterfacePtr<IDocument> document(context != nullptr ? context->GetContextDocument() : nullptr, IID_IDOCUMENT);
    if (!document)
        return false;
    fRef = ::GetUIDRef(document);
    return true;
}

bool OxDocument::SaveAs(const std::wstring& path)
{
    Utils<IDocumentCommands> commands;
    InterfacePtr<ICommand> command(commands ? commands->CreateSaveAsCommand() : nullptr);
    InterfacePtr<ISysFileData> file(command, IID_ISYSFILEDATA);
    InterfacePtr<IUIFlagData> uiFlags(command, IID_IUIFLAGDATA);
    // All parts are tested together before the command is filled in. The UI flags are the
    // exception: a command without them is still processed.
    if (!command || !file || !DocumentOf(fRef))
        return false;
    command->SetItemList(UIDList(fRef));
    file->Set(IDFile(path).GetUTF8Path());
    if (uiFlags)
        uiFlags->Set(0);
    // The host's result, not "true in every case".
    return CmdUtils::ProcessCommand(command) == kSuccess && ErrorUtils::PMGetGlobalErrorCode() == kSuccess;
}

// True also when there was nothing to save: no document, or one without changes. A modified
// document goes to its own file, else to the file it was opened from. With neither path no command
// runs and the result is false, so the caller has to pick a path and use SaveAs.
bool OxDocument::SaveIfModified()
{
    InterfacePtr<IDocument> document(DocumentOf(fRef));
    IDataBase* db = fRef.GetDataBase();
    // The order of the tests matters: db is only dereferenced once the document has been resolved,
    // which rules out a null database.
    if (!document || !db->IsModified())
        return true;
    Utils<IDocumentCommands> commands;
    bool saved = false;
    if (!db->GetSysFile().empty()) {
        saved = commands && commands->Save(fRef, 0) == kSuccess;
    } else if (!db->GetOriginalSysFile().empty()) {
        saved = commands && commands->SaveAs(fRef, db->GetOriginalSysFile(), 0) == kSuccess;
    }
    // Runs after a failed save too, so on return no background task of this document is pending,
    // whatever the result.
    WaitForBackgroundTasks(fRef);
    return saved;
}

bool OxDocument::SaveACopy(const std::wstring& path) const
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    if (!files || !DocumentOf(fRef))
        return false;
    // Pending background work is finished first, so that the copy isn't written while the host is
    // still busy with the document.
    WaitForBackgroundTasks(fRef);
    if (files->SaveACopy(fRef, IDFile(path).GetUTF8Path()) == kSuccess)
        return true;
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return false;
}

void OxDocument::Close()
{
    InterfacePtr<IDocument> document(DocumentOf(fRef));
    if (!document)
        return;
    // The interface was needed only for the test above. It is let go here so that this method
    // holds nothing on the document while the host closes it.
    document.reset();
    // With the modified flag cleared, the host sees no unsaved changes; this is what discards
    // them. It happens before the close is attempted, so a document that then stays open counts as
    // unmodified, and SaveIfModified would skip it until its next change.
    fRef.GetDataBase()->SetModified(false);
    WaitForBackgroundTasks(fRef);
    Utils<IDocumentCommands> commands;
    // The reference is dropped only after a successful close. If the host refuses or fails, the
    // wrapper still names the open document and the caller can tell by IsValid().
    if (commands && commands->CanClose(fRef) && commands->Close(fRef, 0, false, 1) == kSuccess)
        fRef = UIDRef::gNull;
}

bool OxDocument::GetFilePath(std::wstring& path) const
{
    if (!DocumentOf(fRef))
        return false;
    IDataBase* db = fRef.GetDataBase();
    // A document never saved under its own path falls back to the file it was opened from; with
    // neither, the result is false and `path` keeps its value.
    const std::string file = !db->GetSysFile().empty() ? db->GetSysFile() : db->GetOriginalSysFile();
    if (file.empty())
        return false;
    path = HostWideFromUTF8(file);
    return true;
}

std::wstring OxDocument::GetName() const
{
    InterfacePtr<IDocument> document(DocumentOf(fRef));
    return document ? TwPMStringToWString(document->GetName()) : std::wstring();
}

int OxDocument::GetPageCount() const
{
    // A reference that doesn't resolve to a document is replaced by gNull, and a missing page list
    // then counts as zero pages. The same pattern guards the other list queries below.
    InterfacePtr<IPageList> pages(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_IPAGELIST);
    return pages ? pages->Count() : 0;
}

void OxDocument::GetPages(std::vector<OxPage>& pages) const
{
    InterfacePtr<IPageList> list(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_IPAGELIST);
    for (int32_t i = 0; list && i < list->Count(); ++i)
        pages.emplace_back(UIDRef(fRef.GetDataBase(), list->GetNth(i)));
}

OxPage OxDocument::GetPage(int index) const
{
    InterfacePtr<IPageList> list(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_IPAGELIST);
    // Indexes start at 0 and are checked against the current count: with 8 pages, 7 is the last
    // valid index, while 8 and -1 give the empty page.
    if (!list || index < 0 || index >= list->Count() || list->GetNth(index) == kInvalidUID)
        return OxPage();
    return OxPage(UIDRef(fRef.GetDataBase(), list->GetNth(index)));
}

OxPage OxDocument::GetCurrentPage() const
{
    Utils<ILayoutUIUtils> layout;
    InterfacePtr<ILayoutControlData> view(layout ? layout->QueryFrontLayoutData() : nullptr);
    // The front view shows a page of this document only when it is this
    // document's view.
    if (!view || !DocumentOf(fRef) || view->GetDocumentRef() != fRef || view->GetPage() == kInvalidUID)
        return OxPage();
    return OxPage(UIDRef(fRef.GetDataBase(), view->GetPage()));
}

// Appends to `items` without clearing it. Spread trees come first, then items reached only through
// text, since those are not looked for in the hierarchy walk. Master spreads and ordinary spreads
// are alternatives: one call covers one kind, so a caller who needs both calls twice with the same
// list.
void OxDocument::CollectPageItems(UIDList& items, bool descendGroups, bool masterSpreads, bool inlineItems,
                                  bool tableCellItems) const
{
    if (!IsValid())
        return;
    IDataBase* db = fRef.GetDataBase();
    std::vector<UID> spreads;
    if (masterSpreads) {
        InterfacePtr<IMasterSpreadList> list(fRef, IID_IMASTERSPREADLIST);
        for (int32_t i = 0; list && i < list->GetMasterSpreadCount(); ++i)
            spreads.push_back(list->GetNthMasterSpreadUID(i));
    } else {
        InterfacePtr<ISpreadList> list(fRef, IID_ISPREADLIST);
        for (int32_t i = 0; list && i < list->Count(); ++i)
            spreads.push_back(list->GetNth(i));
    }
    for (UID spread : spreads)
        WalkNode(UIDRef(db, spread), items, descendGroups);
    if (!inlineItems && !tableCellItems)
        return;
    InterfacePtr<IStoryList> stories(fRef, IID_ISTORYLIST);
    Utils<IPageUtils> pages;
    for (int32_t i = 0; stories && i < stories->Count(); ++i) {
        const UIDRef story(db, stories->GetNth(i));
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
        // A story without frames stands on no page, so it can't be assigned to either kind of
        // spread and is left out.
        if (story.GetUID() == kInvalidUID || !text || !frames || frames->GetFrameCount() == 0)
            continue;
        // The page of the first frame decides for the whole story, even when its text runs on
        // through further frames.
        InterfacePtr<IHierarchy> firstFrame(db, frames->GetNthFrameUID(0), IID_IHIERARCHY);
        const UID owner = firstFrame ? pages->GetOwnerPageUID(firstFrame) : kInvalidUID;
        // Keeps the story pass in step with the spreads chosen above. With masterSpreads false, a
        // story that starts on a master page compares true with false and is skipped.
        if (pages->IsMasterPage(UIDRef(db, owner)) != masterSpreads)
            continue;
        TwCollectStoryRangeItems(story, 0, text->TotalLength(), items, descendGroups, inlineItems, true,
                                 tableCellItems);
    }
}

void OxDocument::GetPageItems(std::vector<OxPageItem>& items, bool descendGroups, bool masterSpreads,
                              bool inlineItems, bool tableCellItems) const
{
    UIDList list(fRef.GetDataBase());
    CollectPageItems(list, descendGroups, masterSpreads, inlineItems, tableCellItems);
    for (UID uid : list) {
        OxPageItem item(UIDRef(fRef.GetDataBase(), uid));
        // Ignored items are dropped only here, so CollectPageItems can return more entries than
        // this method for the same flags.
        if (!item.IsIgnoredItem())
            items.push_back(item);
    }
}

// Lists each story and, right after it, the text models that hold the cell text of tables anchored
// in it. UIDs already in the list are not added again, so a prefilled list can be passed.
void OxDocument::CollectTextModels(UIDList& textModels) const
{
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<IStoryList> stories(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_ISTORYLIST);
    Utils<ITextUtils> textUtils;
    for (int32_t i = 0; stories && i < stories->Count(); ++i) {
        const UIDRef story(db, stories->GetNth(i));
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            continue;
        if (!textModels.Contains(story.GetUID()))
            textModels.Append(story.GetUID());
        for (const OwnedItemData& owned : textUtils->GetOwnedItems(story, 0, text->TotalLength())) {
            // Each step of this chain starts from the one before. An owned item that isn't a table
            // frame yields nothing at the first step and so ends with an empty cellText, which the
            // test below skips.
            InterfacePtr<ITableFrame> table(db, owned.uid, IID_ITABLEFRAME);
            InterfacePtr<ITableModel> model(table ? table->QueryModel() : nullptr);
            InterfacePtr<ITableTextContainer> container(model, IID_ITABLETEXTCONTAINER);
            InterfacePtr<ITableTextModelRef> cellText(container, IID_ITABLETEXTMODELREF);
            if (cellText && !textModels.Contains(cellText->GetTextModelUID()))
                textModels.Append(cellText->GetTextModelUID());
        }
    }
}

void OxDocument::CollectSelectedItems(UIDList& items, bool descendGroups, bool inlineItems,
                                      bool tableCellItems) const
{
    Utils<ISelectionUtils> selectionUtils;
    ISelectionManager* selection = selectionUtils ? selectionUtils->GetActiveSelection() : nullptr;
    InterfacePtr<ILayoutSelectionSuite> layout(selection, IID_ILAYOUTSELECTIONSUITE);
    InterfacePtr<ILayoutTarget> target(layout, IID_ILAYOUTTARGET);
    if (!target)
        return;
    const UIDList selected = target->GetUIDList();
    // Item references are built with the selection's own database, because the UIDs are only
    // meaningful there; fRef plays no part in this method.
    IDataBase* db = selected.GetDataBase();
    Utils<IPageItemTypeUtils> types;
    for (UID uid : selected) {
        const UIDRef item(db, uid);
        items.Append(uid);
        // A group is expanded only with descendGroups. Everything else, including a group when
        // that flag is off, is asked for its story, and only with inlineItems; the selected item
        // itself is listed in any case.
        if (descendGroups && types->IsGroup(item)) {
            TwCollectChildItems(InterfacePtr<IHierarchy>(item, IID_IHIERARCHY), items, descendGroups, inlineItems,
                                false, tableCellItems);
        } else if (inlineItems) {
            const UIDRef story = TwGetStoryRef(item);
            if (story != UIDRef::gNull)
                TwCollectStoryItems(story, items, descendGroups, inlineItems, false, tableCellItems);
        }
    }
}

ErrorCode OxDocument::CopyItemsToClipboard(const UIDList& items) const
{
    InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
    if (!clipboard)
        return kFailure;
    // Preparation has to succeed before a handler is queried and made active; its error code is
    // passed on unchanged, and nothing is copied.
    const ErrorCode prepared = clipboard->PrepareForCopy();
    if (prepared != kSuccess)
        return prepared;
    InterfacePtr<IDataExchangeHandler> scrap(clipboard->QueryHandler(kPageItemFlavor));
    clipboard->SetActiveScrapHandler(scrap);
    return CopyItemsToScrap(items, scrap);
}

// Does the copying for the clipboard as well as for a private scrap. A scrap that offers no page
// item data gives kFailure before any command is processed.
ErrorCode OxDocument::CopyItemsToScrap(const UIDList& items, IDataExchangeHandler* scrap) const
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kCopyCmdBoss));
    InterfacePtr<ICopyCmdData> data(command, IID_ICOPYCMDDATA);
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    if (!command || !data || !scrapData)
        return kFailure;
    data->Set(command, items, scrapData->GetRootNode(), scrap, true);
    return CmdUtils::ProcessCommand(command);
}

bool OxDocument::DeletePageItems(const std::vector<OxPageItem>& items) const
{
    UIDList list(fRef.GetDataBase());
    for (const OxPageItem& item : items)
        list.Append(item.GetUIDRef().GetUID());
    // Nothing to delete counts as success, and no command is made for an empty list.
    if (list.IsEmpty())
        return true;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kDeleteCmdBoss));
    if (!command)
        return false;
    command->SetItemList(list);
    // The host's result, not "true in every case".
    return CmdUtils::ProcessCommand(command) == kSuccess;
}

bool OxDocument::HasMissingFonts() const
{
    InterfacePtr<IUsedFontList> fonts(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_IUSEDFONTLIST);
    return fonts && fonts->GetMissingFontCount(true) > 0;
}

bool OxDocument::HasOverflowTexts() const
{
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<IStoryList> stories(DocumentOf(fRef) ? fRef : UIDRef::gNull, IID_ISTORYLIST);
    Utils<ITextUtils> textUtils;
    // Counts down to 0: with three stories, i takes the values 2, 1 and 0. The order doesn't
    // affect the answer, as one match is enough.
    for (int32_t i = stories ? stories->Count() : 0; i-- > 0;) {
        InterfacePtr<ITextModel> text(db, stories->GetNth(i), IID_ITEXTMODEL);
        InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
        if (!frames || !textUtils->IsOverset(frames) || frames->GetFrameCount() == 0)
            continue;
        InterfacePtr<ITextFrameColumn> first(db, frames->GetNthFrameUID(0), IID_ITEXTFRAMECOLUMN);
        const UIDRef frame = first ? TwGetEnclosingFrameOf(first) : UIDRef::gNull;
        // Overset text that starts in a frame on a master page doesn't count, so the search goes
        // on with the next story.
        if (!OxPageItem(frame).IsOnMasterPage())
            return true;
    }
    return false;
}

void OxDocument::NotifyDocumentChanged() const
{
    Utils<ILayoutUIUtils> layout;
    if (layout && DocumentOf(fRef))
        layout->InvalidateViews(fRef);
}

void OxDocument::RunDocumentCommand() const
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kUpdateDocumentCmdBoss));
    if (!command || !DocumentOf(fRef))
        return;
    command->SetItemList(UIDList(fRef));
    CmdUtils::ExecuteCommand(command);
}

bool OxDocument::ExportPdf(const std::wstring& path, const std::wstring& presetName, const UIDList* hiddenItems) const
{
    if (!DocumentOf(fRef))
        return false;
    OxPdfExport request;
    request.document = fRef;
    request.path = path;
    request.presetName = presetName;
    InterfacePtr<IPageList> pages(fRef, IID_IPAGELIST);
    request.pages = UIDList(fRef.GetDataBase());
    for (int32_t i = 0; pages && i < pages->Count(); ++i)
        request.pages.Append(pages->GetNth(i));
    // The flag keeps the host from treating the document name as a translatable string key.
    request.name = PMString(GetName(), PMString::kDontTranslateDuringCall);
    // Only the pointer is handed over, so the caller's list has to stay alive until OxRunPdfExport
    // returns.
    request.hidden = hiddenItems;
    return OxRunPdfExport(request);
}

void OxDocument::GetOpenDocuments(std::vector<OxDocument>& documents)
{
    InterfacePtr<IDocumentList> list(QueryDocumentList());
    for (int32_t i = 0; list && i < list->GetDocCount(); ++i)
        documents.emplace_back(::GetUIDRef(list->GetNthDoc(i)));
}

OxDocument OxDocument::FindOpenDocumentByName(const std::wstring& name)
{
    std::vector<OxDocument> documents;
    GetOpenDocuments(documents);
    for (const OxDocument& document : documents) {
        // Compares exactly, including letter case: "Report" does not find a document named
        // "report".
        if (document.GetName() == name)
            return document;
    }
    return OxDocument();
}

ArrayPtrIDHyperlink OxDocument::GetHyperlinks(UID story) const
{
    auto hyperlinks = std::make_shared<std::vector<std::shared_ptr<IDHyperlink>>>();
    InterfacePtr<IHyperlinkTable> table(fRef.GetDataBase() != nullptr ? fRef : UIDRef::gNull, IID_IHYPERLINKTABLE);
    for (int32_t i = 0; table && i < table->GetHyperlinkCount(); ++i) {
        // The wrapper has to be built before its source story can be read. One from another story
        // is dropped at the end of the pass.
        auto hyperlink = std::make_shared<IDHyperlink>(fRef.GetDataBase(), table->GetNthHyperlinkUID(i));
        if (hyperlink->GetSourceStoryUID() == story)
            hyperlinks->push_back(hyperlink);
    }
    return hyperlinks;
}

ArrayPtrIDHyperlinkDestination OxDocument::GetHyperlinkDestinations(UID story) const
{
    auto destinations = std::make_shared<std::vector<std::shared_ptr<IDHyperlinkDestination>>>();
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<IHyperlinkTable> table(db != nullptr ? fRef : UIDRef::gNull, IID_IHYPERLINKTABLE);
    if (!table)
        return destinations;
    for (UID uid : table->GetDestinations()) {
        auto destination = std::make_shared<IDHyperlinkDestination>(db, uid);
        if (!destination->IsTextAnchor() || destination->GetStoryUID() != story)
            continue;
        for (int32_t i = 0; i < table->GetBookmarkCount(); ++i) {
            const UID bookmarkUID = table->GetNthBookmarkUID(i);
            InterfacePtr<IHyperlinkBookmark> bookmark(db, bookmarkUID, IID_IHYPERLINKBOOKMARK);
            // The search stops at the first bookmark that points to this destination, so later
            // ones have no influence on the referrer. A destination no bookmark points to is still
            // returned, with HasReferrer() false.
            if (bookmark && bookmark->GetDestinationUID() == uid) {
                if (bookmarkUID != kInvalidUID)
                    destination->SetReferrer(bookmarkUID);
                break;
            }
        }
        destinations->push_back(destination);
    }
    return destinations;
}

void OxDocument::UndoSteps(int steps) const
{
    InterfacePtr<IUndoFacility> undo(TwQueryUndoFacility());
    IDataBase* db = fRef.GetDataBase();
    // Zero or negative step counts do nothing, and the host is asked first whether this database
    // has anything to undo.
    if (undo && db != nullptr && steps > 0 && undo->CanUndo(db))
        undo->UndoSteps(db, steps);
}
