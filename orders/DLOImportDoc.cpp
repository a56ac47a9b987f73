/*
 * Runs the import as one straight sequence in Run. A single SCRegisterDocPages command carries the
 * pages and EI groups to the server and afterwards holds the reply, from which the identity, EI
 * table, page data and EI entries are written back. The groups built before the call stay in use
 * after it, because the reply names each new EI by the old id they are keyed on. Template and
 * advertisement work comes after those ids are in place, and a template that cannot be fetched is
 * logged without failing the import.
 */
#include "DLOImportDoc.h"

#include "ArdoCEManager.h"
#include "ArdoContentManagerUtil.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoDocFromServer.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLOrderHooks.h"
#include "TwOxHostUtils.h"
#include "IArdoTagUtils.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwProgressManager.h"
#include "TwTranslate.h"

#include "soapH.h"

#include <boost/filesystem.hpp>

#include <map>

namespace {

constexpr int kNoSuchDocument = 9;
constexpr int kCouldNotSave = 25;
constexpr int kNotSentPosition = 5;
constexpr int kFirstImportedEiType = 101;
constexpr int kTagObjectType = 6;

// The side code the server keeps for a host page side.
int SideCode(int hostSide)
{
    // Sides 2 and 3 trade places (2 is sent as 3, 3 as 2); any other value is sent as 1.
    if (hostSide == 2)
        return 3;
    if (hostSide == 3)
        return 2;
    return 1;
}

// The page items that share one old EI id. `tagged` is the subset of `items` with tagged text,
// kept apart because only those have their tags rewritten once the new EI is known.
struct ImportGroup {
    UIDList items;
    UIDList tagged;
};

// The end of a run: the progress bars close whatever way the run ends.
class ProgressScope {
public:
    ProgressScope(const std::wstring& title, int tasks) { TwProgressManager::BeginTasks(title, tasks); }
    ~ProgressScope() { TwProgressManager::EndTasks(); }
    // A copy would call EndTasks a second time for a single BeginTasks.
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    static void Step(const std::wstring& status)
    {
        TwProgressManager::SetTaskStatus(status);
        TwProgressManager::NextTask();
    }
};

// The template pages of the records fetched, applied, and the fetched
// documents closed. A template that cannot be fetched or has no page is
// skipped (logged).
void ApplyTemplates(DLDocument& document, const SCRegisterDocPages& command, ArdoDocFromServer& templates)
{
    try {
        // A failure here drops the templates of every page, whereas a failing GetPage further down
        // skips only its own record.
        templates.GetDocuments(false, false, false, false);
    } catch (const TwException& error) {
        ARDO_LOG(warning) << L"Templates not fetched: " << TwExceptionText(error);
        return;
    }
    // The fetched documents are closed whatever way this ends.
    struct Closer {
        ArdoDocFromServer& fetched;
        ~Closer()
        {
            // Caught here because an exception leaving a destructor ends the program.
            try {
                fetched.CloseDocuments(true);
            } catch (const TwException& error) {
                ARDO_LOG(warning) << L"Templates not closed: " << TwExceptionText(error);
            }
        }
    } closer{templates};
    for (int i = 0; i < command.GetApplyDocPageCount(); ++i) {
        SDApplyDocPage record;
        // The same test decided which ids were queued for fetching, so only documents that were
        // asked for are looked up.
        if (!command.GetApplyDocPage(i, record) || !record.GetTakeFromDocument() || record.GetDocumentId() == 0)
            continue;
        DLPage page = document.FindPageById(record.GetPageId());
        if (!page.IsValid())
            continue;
        DLPage templatePage;
        try {
            templates.GetPage(record.GetDocumentId(), record.GetPageOrder(), templatePage);
        } catch (const TwException& error) {
            ARDO_LOG(warning) << L"Template " << record.GetDocumentId() << L" of page " << record.GetPageId()
                              << L" not applied: " << TwExceptionText(error);
            continue;
        }
        if (!templatePage.IsValid())
            continue;
        // Reached only with a valid page and a valid template page, so the order and both applied
        // flags stay untouched on the pages skipped above.
        page.ApplyTemplateItems(templatePage);
        page.ApplyReplaceTags(record);
        page.SetOrder(record.GetPageOrder());
        page.SetTemplateApplied(true);
        page.SetOrderApplied(true);
    }
}

void ApplyTemplatesAndAdvertisements(DLDocument& document, const SCRegisterDocPages& command)
{
    ArdoDocFromServer templates;
    bool fetch = false;
    // Advertisements are placed during this pass, while template ids are only collected, so that
    // one fetch afterwards serves all records.
    for (int i = 0; i < command.GetApplyDocPageCount(); ++i) {
        SDApplyDocPage record;
        if (!command.GetApplyDocPage(i, record))
            continue;
        if (record.GetTakeFromDocument() && record.GetDocumentId() != 0) {
            templates.AddDocumentId(record.GetDocumentId());
            fetch = true;
        }
        DLPage page = document.FindPageById(record.GetPageId());
        if (record.GetPlaceAds() && page.IsValid()) {
            page.PlaceAdvertisements(record);
            page.SetAdsPlaced(true);
        }
    }
    if (fetch)
        ApplyTemplates(document, command, templates);
    // Comes after the templates, which set the order of the pages they were applied to. A failed
    // sort is logged and the import goes on.
    if (ArdoCEManager::GetInstance().IsTemplateCE(document.GetCeId())) {
        try {
            document.SortPages();
        } catch (const TwException& error) {
            ARDO_LOG(warning) << L"Pages of document " << document.GetDocumentId()
                              << L" not sorted: " << TwExceptionText(error);
        }
    }
}

}  // namespace

DLOImportDoc::DLOImportDoc(const mdl__ImportDocument_Request* request, bool signal)
    : DLOrden(kDLOImportDoc, signal), fRequest(request)
{
}

void DLOImportDoc::Ejecutar()
{
    // Without a request the order ends at once, with no result set and no document touched.
    if (fRequest == nullptr)
        return;
    // Declared before the progress scope and so released after it, when Run is over and the bars
    // are closed.
    ArdoDBObserverLocker observers;
    ProgressScope progress(L"Importar documento",
                           3 + (fRequest->m_asTemplate ? 1 : 0) + (fRequest->m_createArdoEditorDocument ? 1 : 0));
    Run();
}

void DLOImportDoc::Run()
{
    const mdl__ImportDocument_Request& request = *fRequest;
    ArdoLoginData& login = ArdoLoginData::GetInstance();

    // 1. The open document of that window name; its extension is kept.
    ProgressScope::Step(L"Analizando paginas");
    DLDocument document(OxDocument::FindOpenDocumentByName(request.m_NombreDoc));
    // Step 16 appends this to the server's name: a window name "cover.indd" gives ".indd", a name
    // without a dot gives nothing.
    const std::wstring extension = TwPathWide(TwWidePath(TwPlainFileName(request.m_NombreDoc)).extension());

    SCRegisterDocPages command;
    command.SetClientKind(login.GetClientType());
    command.SetFileName(request.m_NombreDoc);
    command.SetAsTemplate(request.m_asTemplate);
    if (!document.IsValid()) {
        SetResult(kNoSuchDocument, std::wstring());
        return;
    }

    // 4. Stale plug-in data goes.
    document.ResetAutotagData();
    document.RunStoryCommand();
    document.ApplyStoryCommandFlag(false);
    // No tag index goes to the server twice.
    if (InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>()); tags)
        tags->RenumberDocumentTags(document.GetUIDRef());
    std::vector<DLPage> pages;
    document.GetPages(pages);
    for (DLPage& page : pages)
        page.RemoveData();
    document.ReloadData();

    // 5. First saved among the temporary files.
    ProgressScope::Step(L"Guardando documento");
    // Kept in the member because the end of the run deletes this file and the annotation file
    // beside it, and callers can ask for the path.
    fTemporaryPath = DLOrderLocalPageFilePath(login.GetSessionId(), L"indd");
    if (!document.SaveAs(fTemporaryPath)) {
        SetResult(kCouldNotSave, std::wstring());
        return;
    }

    // 6. The pages the program describes, but those it inserts at position 5.
    for (int i = 0; i < request.__sizem_InfoImportDoc && request.m_InfoImportDoc != nullptr; ++i) {
        // The count and the array are separate fields of the request, so a null array is tested in
        // the loop condition and null entries are passed over here.
        const mdl__InfoImportDoc* entry = request.m_InfoImportDoc[i];
        if (entry == nullptr || entry->m_PosInsert == kNotSentPosition)
            continue;
        SDInfoPages record;
        record.SetPageId(entry->m_idPagina);
        record.SetInsertPosition(entry->m_PosInsert);
        record.SetHGutter(entry->m_nMedianilH);
        record.SetVGutter(entry->m_nMedianilV);
        record.SetHModules(entry->m_nModulosH);
        record.SetVModules(entry->m_nModulosV);
        record.SetNumInks(entry->m_nNumTintas);
        record.SetPagePosition(entry->m_NumPagDoc);
        // The request counts pages from 1 and the document from 0, so m_NumPagDoc 3 reads page 2.
        // When no such page exists the record is still sent, only without a side code.
        const OxPage local = document.GetPage(entry->m_NumPagDoc - 1);
        if (local.IsValid())
            record.SetSideCode(SideCode(local.GetSide()));
        command.AddInfoPages(record);
    }

    // 7. Items of imported EIs form one group per EI id; the others lose
    // their EI.
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, true);
    std::map<int32_t, ImportGroup> groups;
    for (DLPageItem& item : items) {
        const int32_t eiId = item.GetEiIdRaw();
        // An item needs both a non-zero id and a type of at least 101 to be imported: id 7 with
        // type 101 joins group 7, id 7 with type 100 loses id and type.
        if (eiId == 0 || item.GetEiType() < kFirstImportedEiType) {
            item.SetEiType(0);
            item.SetEiId(0);
        } else {
            // try_emplace makes the group for its first item only, so the server gets one
            // SDCreateEI however many items share the id. Three items with id 7 give one record
            // and a list of three UIDs.
            auto [group, made] = groups.try_emplace(eiId);
            if (made) {
                // A UID has meaning only inside its database, so both lists are rebuilt with the
                // item's database before anything is appended.
                group->second.items = UIDList(item.GetUIDRef().GetDataBase());
                group->second.tagged = UIDList(item.GetUIDRef().GetDataBase());
                SDCreateEI record;
                record.SetEIId(eiId);
                command.AddCreateEI(record);
            }
            group->second.items.Append(item.GetUIDRef().GetUID());
            if (DLHasTaggedText(item.GetUIDRef()))
                group->second.tagged.Append(item.GetUIDRef().GetUID());
        }
        // Applies to grouped and loose items alike: neither keeps a box id or preview name from
        // before the import. The test spares a write on items without a preview name.
        item.SetBoxId(0);
        if (!item.GetPreviewName().empty())
            item.SetPreviewName(std::wstring());
    }

    // 8. Registration.
    ProgressScope::Step(L"Comunicando con servidor");
    command.SetInstPubId(request.m_idInstPub);
    command.SetObjFuncId(request.mIdObjFunc);
    // Stays alive to the end of Run, since the reply's records, read in nearly all the steps
    // below, last only as long as the call.
    ArdoServerCall call;
    SDInfoDoc info;
    // A reply without a document record counts as a failure as well, because every id written
    // below comes from it. If the command then has neither code nor message, the connection code
    // and the general text are reported.
    if (!call.Execute(command, nullptr, false) || command.HasError() || !command.GetInfoDoc(info)) {
        // A registration that failed without a reply is still a failure.
        const int code = command.GetErrorCode() != 0 ? command.GetErrorCode() : SCErrSoapConnection;
        std::wstring text = command.GetErrorMessage();
        if (text.empty())
            text = TwTranslate(L"The server did not register the document.");
        SetResult(code, text);
        return;
    }

    // 9. The document's identity.
    const int32_t documentId = info.GetId();
    ArdoDocFromServer::ApplyRegisteredIdentity(document, info);
    document.SaveData();

    // 10. The EIs the server made for the imported groups.
    std::map<int32_t, int32_t> renamed;
    // Each record pairs an old id with a new one: for 7 and 4120, all items of group 7 get EI 4120
    // and the created type. A record whose old id matches no group is skipped.
    for (int i = 0; i < command.GetCreateEICount(); ++i) {
        SDCreateEI created;
        if (!command.GetCreateEI(i, created))
            continue;
        const auto group = groups.find(created.GetEIId());
        if (group == groups.end())
            continue;
        renamed[created.GetEIId()] = created.GetNewEIId();
        DLAssignEiToPageItems(group->second.items, created.GetCreatedEIType(), created.GetNewEIId());
        if (!group->second.tagged.IsEmpty())
            DLRetagPageItems(group->second.tagged, created.GetCreatedEIId(), kTagObjectType, nullptr);
    }
    // The pairs are gathered first and handed over together. Renaming record by record could turn
    // 7 into 9 and then, with a pair 9 and 12, the same id into 12.
    if (!renamed.empty())
        DLRemapInsPointIds(document.GetUIDRef(), renamed);

    // 11. The EI table.
    document.ClearEiTable();
    ArdoDocFromServer::ApplyEiTable(document, info);

    // 12. The pages' data.
    for (int i = 0; i < info.GetInfoPagesCount(); ++i) {
        SDInfoPages record;
        if (!info.GetInfoPages(i, record))
            continue;
        // Positions in the reply start at 1 as well: position 4 addresses page 3, and 3 is also
        // the index stored below. A record whose position has no page is skipped.
        const OxPage page = document.GetPage(record.GetPagePosition() - 1);
        if (!page.IsValid())
            continue;
        TwOxPageData data(page.GetUIDRef());
        data.SetPageId(record.GetPageId());
        data.SetOrder(record.GetPageOrder());
        data.SetIndex(record.GetPagePosition() - 1);
        data.SetEiId(record.GetEIId());
        // Only the first record can set the first page id, and only when its page was found.
        if (i == 0)
            document.SetFirstPageId(record.GetPageId());
    }

    // 13. The EI entries of this document.
    SDArrayInfoEI entries;
    if (command.GetArrayInfoEI(entries)) {
        for (int i = 0; i < entries.GetInfoEICount(); ++i) {
            SDInfoEI ei;
            if (!entries.GetInfoEI(i, ei) || ei.GetDocumentId() != documentId)
                continue;
            // Each entry is written through several setters that must agree: SetEiInfo takes
            // second editing before editing, SetEiEditFlag stores editing, and SetEiEditFlag2
            // stores second editing.
            document.SetEiInfo(ei.GetEIId(), ei.GetLinkedId(), ei.GetPageId(), ei.GetSecondEditing(), ei.GetEditing());
            document.SetEiEditFlag(ei.GetEIId(), ei.GetFirstFlag(), ei.GetEditing());
            document.SetEiEditFlag2(ei.GetEIId(), ei.GetFirstFlag(), ei.GetSecondEditing());
            document.SetEiType(ei.GetEIId(), ei.GetEIType());
            document.NotifyDocumentChanged();
        }
    }

    // 14. Templates and advertisements; a template CE's pages in server
    // order.
    if (!request.m_asTemplate) {
        // A document imported as a template itself gets neither templates nor advertisements.
        ProgressScope::Step(L"Aplicando plantilla y publicidad");
        ApplyTemplatesAndAdvertisements(document, command);
    }

    // 15. Entries and page items follow the server's ids.
    document.UpdateEiInfoFromPageItems();
    // Has to follow the identity from step 9, and stands after step 14 so that items which
    // templates or advertisements put on the pages are covered too.
    document.StampDocumentIdOnPageItems();

    // 16. Saved under the server's name in the document's page folder.
    std::wstring name = TwPlainFileName(info.GetOverrideName());
    // The override name wins, then the server's own name, then "p" with the id, such as "p812".
    // The test follows TwPlainFileName, so a name it reduces to nothing also falls through to the
    // next choice.
    if (name.empty())
        name = TwPlainFileName(info.GetName());
    if (name.empty())
        name = L"p" + std::to_wstring(documentId);
    const DLRepositorioLocal repository(TwGetLocalFolder(login.GetUserName()));
    const boost::filesystem::path folder = TwWidePath(repository.GetPagePath(documentId));
    // A folder that already exists is no error here; one that cannot be made throws.
    boost::filesystem::create_directories(folder);
    // The server has registered the document by now. A failed save reports 25 and does not take
    // that registration back.
    if (!document.SaveAs(TwPathWide(folder / TwWidePath(name + extension)))) {
        SetResult(kCouldNotSave, std::wstring());
        return;
    }

    // 17. The related editor document.
    if (request.m_createArdoEditorDocument) {
        ProgressScope::Step(L"Creando documento ArdoEditor");
        // The import still counts as done when this fails; only the log tells of it.
        if (!ArdoContentManagerUtil(document, 0).CreateRelatedEditorDocument()) {
            ARDO_LOG(warning) << L"The related editor document of document " << documentId << L" was not made";
        }
    }

    // 18, 19.
    document.SaveData();
    document.NotifyDocumentChanged();
    ProgressScope::Step(L"Finalizando");
    // The temporary file can go only now, because until step 16 it was the file the document had
    // been saved to. Its annotation file has the same path apart from the extension.
    TwRemoveFileIfExists(fTemporaryPath);
    boost::filesystem::path annotations = TwWidePath(fTemporaryPath);
    annotations.replace_extension(".xal");
    TwRemoveFileIfExists(TwPathWide(annotations));
    DLRefreshItemsView();
}
