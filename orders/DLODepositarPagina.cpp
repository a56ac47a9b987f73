#include "DLODepositarPagina.h"

#include "ArdoCheckinMessageScopedPause.h"
#include "ArdoContentManagerUtil.h"
#include "ArdoContentProcess.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLCheckinLocks.h"
#include "DLCheckinRecords.h"
#include "DLOrderHooks.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "DLTagVerifier.h"
#include "DLXMLContentFile.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "TwControlVersionUtil.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwProgressManager.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

namespace {

constexpr int kPageDocument = 1;
constexpr int kNoPresetWarning = 2;
constexpr int kCouldNotSave = 25;
constexpr int kUnableToOpen = 34;
constexpr int kInternalError = 36;
constexpr int kNoSuchEi = 38;
constexpr int kLayoutPrivilege = 57;

std::wstring DocIdText(int32_t id) { return L"Doc Id: " + std::to_wstring(id); }

std::wstring FileNameOf(const std::wstring& path) { return TwPathWide(TwWidePath(path).filename()); }

DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

void Step(const wchar_t* status)
{
    TwProgressManager::SetTaskStatus(status);
    TwProgressManager::NextTask();
}

// Sends one file as an upload of the kind; false when the file does not
// open (`opened` false) or the server refused it. The file goes under its
// own name unless `name` is given.
bool Upload(ArdoServerCall& call, const std::wstring& path, const char* kind, bool& opened, SCUploadFile& command,
            const std::wstring& name = {})
{
    std::unique_ptr<TwFile> file = TwOpenUploadFile(path);
    opened = file != nullptr;
    if (!opened)
        return false;
    command.SetFile(file.release(), kind, name);
    return call.Execute(command, nullptr, true);
}

}  // namespace

DLODepositarPagina::DLODepositarPagina(bool signal, bool revision, bool layout, bool content)
    : DLOrden(kDLODepositarPagina, signal), fRevision(revision), fLayout(layout), fContent(content)
{
}

DLODepositarPagina::~DLODepositarPagina()
{
    DeleteFiles(fPdfFiles);
    DeletePackage();
}

void DLODepositarPagina::DeletePackage()
{
    if (!fPackagePath.empty())
        DeleteFiles({fPackagePath});
    fPackagePath.clear();
}

void DLODepositarPagina::DeleteFiles(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files)
        TwRemoveFileIfExists(file);
}

void DLODepositarPagina::SetCommandFailure(const SoapCommand& command, const std::wstring& fallback)
{
    if (command.HasError() && command.GetErrorCode() != 0)
        SetResult(command.GetErrorCode(), command.GetErrorMessage());
    else
        SetResult(kInternalError, fallback);
}

void DLODepositarPagina::Ejecutar()
{
    ArdoCheckinMessageScopedPause pause;
    ArdoDBObserverLocker observers;
    ArdoServerCall call;
    const int32_t documentId = [&] {
        // 1. The open page document of the first page, else of the first EI.
        if (!fPages.empty())
            DLDocument::FindPageInOpenDocuments(*fPages.begin(), kPageDocument, fDocument);
        else if (!fEis.empty())
            fDocument = DLDocument::FindOpenDocumentWithEi(*fEis.begin(), kPageDocument);
        return fDocument.IsValid() ? fDocument.GetDocumentId() : 0;
    }();
    bool saved = false;  // the run has saved the document as the user had it
    bool progress = false;
    bool noted = false;  // the document is noted as locked by this check-in

    // 19. The final steps, whatever happened, an exception included; in
    // reverse order of declaration: the unlock, the document's data and
    // file (with the check-out flags it holds now), the progress bars.
    const DLFinalStep endProgress([&] {
        if (progress)
            TwProgressManager::EndTasks();
    });
    const DLFinalStep saveDocument([&] {
        if (!fDocument.IsValid())
            return;
        fDocument.SaveData();
        // What the run changed since it saved (the merge, the flags a
        // check-in gave back) reaches the file; a run that stopped before
        // it saved leaves the document alone.
        if (saved)
            fDocument.SaveIfModified();
    });
    const DLFinalStep unlockDocument([&] {
        if (fUnlockAtEnd) {
            fUnlockAtEnd = false;
            SCUnlockDocument unlock;
            unlock.AddDocumentId(documentId);
            call.Execute(unlock, nullptr, false);
        }
        if (noted)
            DLForgetCheckinLock(documentId);
    });

    if (!fDocument.IsValid()) {
        SetResult(kNoSuchEi, {});
        return;
    }
    // 2. The content palette's tree shows the document as it goes in.
    DLRefreshContentTree();
    // 3. Saved as it stands.
    if (!fDocument.SaveIfModified()) {
        SetResult(kCouldNotSave, DocIdText(documentId));
        return;
    }
    saved = true;
    // 4. The checked-out EIs of the pages join.
    fDocument.GetEisOfPages(fPages, fEis, true);
    std::set<int32_t> checkedOut;
    for (int32_t ei : fEis)
        if (fDocument.IsEiEditable(ei))
            checkedOut.insert(ei);
    if (checkedOut.empty()) {
        SetResult(kInternalError, TwTranslate(L"Nothing to checkin"));
        return;
    }
    // 5. Stage information.
    if (!GetStageInfo(call)) {
        SetResult(kInternalError, {});
        return;
    }
    // 6. Tags; a failed commit ends the run here, before anything is sent
    // or locked.
    if (!ArdoLoginData::GetInstance().GetServerPref42()) {
        DLTagVerifier verifier(fDocument.GetUIDRef());
        if (verifier.CommitTags() == 1) {
            SetResult(kInternalError, TwTranslate(L"Error updating XML content"));
            return;
        }
    }
    // 7, 8. The checks; a refusal stops without a result.
    if (!fSkipChecks && !Preflight(call))
        return;
    if (!CheckDocStyles(call))
        return;
    // 9.
    TwProgressManager::BeginTasks(L"Depositar", 14);
    progress = true;
    if (!Previews(call))
        return;
    // 10. From the synchronisation on, the server holds the document
    // locked; the note lets a later start-up unlock it should this run
    // never reach its end.
    Step(L"Sincronizando paginas");
    SCSyncDocPages sync;
    SCCheckIn checkIn;
    DLNoteCheckinLock(documentId);
    noted = true;
    if (!SyncPages(call, sync, checkIn))
        return;
    // 11.
    Step(L"Comprobando cajas");
    if (!RemoveForeignBoxes())
        return;
    fDocument.UpdateEiInfoFromPageItems();
    // 12.
    Step(L"Merge");
    SDInfoDoc serverDocument;
    if (sync.GetInfoDoc(serverDocument) && serverDocument.GetId() != 0 && !MergeServerChanges(serverDocument)) {
        SetResult(kInternalError, TwTranslate(L"Error in merge document"));
        return;
    }
    if (!BackupDocument()) {
        SetResult(kCouldNotSave, DocIdText(documentId));
        return;
    }
    // 13.
    Step(L"Generando PDF");
    if (ArdoLoginData::GetInstance().GetServerPref30() && !fSkipChecks && !MakePagePdfs(checkIn, fPdfFiles))
        return;
    if (!Uploads(call, checkIn))
        return;
    // 14 to 17.
    FillCheckIn(checkIn);
    // 18.
    Step(L"Comunicando con servidor");
    // A refusal has been shown to the user by the call: the caller
    // learns only that the check-in failed.
    if (!call.Execute(checkIn, nullptr, true)) {
        SetResult(kInternalError, {});
        return;
    }
    fUnlockAtEnd = false;
    SDInfoDoc newVersion;
    if (checkIn.GetInfoDoc(newVersion))
        fDocument.SetVersion(newVersion.GetVersion());
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (contents) {
        contents->UploadDocumentContents(documentId);
        contents->ReleaseContentFiles();
    }
    Step(L"Limpiando ficheros");
    FinishCheckin(checkIn);
    TwControlVersionUtil::CleanPageDocuments(documentId);
    // A missing preset was only a warning: the check-in succeeded.
    if (GetResultCode() == kNoPresetWarning) {
        ARDO_LOG(warning) << L"Checked in document " << documentId << L": " << GetResultMessage();
        SetResult(0, {});
    }
}

bool DLODepositarPagina::Previews(ArdoServerCall& call)
{
    const int32_t documentId = fDocument.GetDocumentId();
    Step(L"Generando previos");
    SCGetDocImagesPref preferences;
    preferences.SetDocumentId(documentId);
    if (!call.Execute(preferences, nullptr, true)) {
        SetResult(kInternalError, {});
        return false;
    }
    fImageResolution = preferences.GetRawResolution();
    if (preferences.GetRawScale() > 0)
        fImageScale = preferences.GetRawScale() / 1000.0;
    fPreviewWidth = preferences.GetThirdValue();
    {
        ArdoContentProcess process(fDocument.GetUIDRef(), fImageScale, fImageResolution, fPreviewWidth);
        process.ProcessImageMaps();
    }
    if (fImageScale == 0)
        fImageScale = 1.0;
    if (fImageResolution == 0)
        fImageResolution = 72.0;
    const std::wstring temp = TwMakeFolder(UserRepository().GetTempPath());
    fDocument.ExportInlinePreviews(temp, fImageScale, fImageResolution, fPreviewWidth);
    fDocument.RemoveOrphanInsertionPoints();
    fDocument.StampInlineUIDs();
    if (!fDocument.SaveIfModified()) {
        SetResult(kCouldNotSave, DocIdText(documentId));
        return false;
    }
    return true;
}

bool DLODepositarPagina::Uploads(ArdoServerCall& call, SCCheckIn& checkIn)
{
    // The document: its copy without check-out flags, under the name of
    // the document's own file.
    Step(L"Uploading document");
    std::wstring path;
    fDocument.GetFilePath(path);
    bool opened = false;
    SCUploadFile document;
    if (!Upload(call, fBackupPath, "PaginaInDesign", opened, document, FileNameOf(path))) {
        if (!opened)
            SetResult(kUnableToOpen, L"Error opening file.");
        else
            SetCommandFailure(document, TwTranslate(L"The document could not be uploaded."));
        return false;
    }
    fDocumentPath = path;

    // The content files waiting in "Temp"; a failed one still gets its
    // record, and the later ones are still sent.
    Step(L"Uploading XML previews");
    bool failed = false;
    std::wstring failure;
    int failedCode = 0;
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    const std::vector<DLXMLContentFile*> files =
        contents ? contents->GetContentFiles() : std::vector<DLXMLContentFile*>();
    TwProgressManager::BeginRange(L"Uploading content file", 1, static_cast<int32_t>(files.size()));
    const std::wstring temp = UserRepository().GetTempPath();
    int position = 0;
    for (const DLXMLContentFile* file : files) {
        ++position;
        if (file->GetState() != DLXMLContentFile::kLocalFile && file->GetState() != DLXMLContentFile::kServerPath)
            continue;
        if (file->GetState() == DLXMLContentFile::kLocalFile) {
            TwProgressManager::SetRangePosition(position);
            // The name stays a plain name inside "Temp".
            const std::wstring name = TwPlainFileName(file->GetPath());
            SCUploadFile upload;
            if (!name.empty() && !Upload(call, TwJoinPath(temp, name), "AdjuntoContenido", opened, upload) && opened) {
                failed = true;
                if (failedCode == 0) {
                    failedCode = upload.HasError() ? upload.GetErrorCode() : 0;
                    failure = upload.HasError() ? upload.GetErrorMessage() : std::wstring();
                }
            }
        }
        SDContentFile record;
        record.SetObjectType(file->GetType());
        record.SetObjectId(file->GetId());
        record.SetFileName(file->GetPath());
        if (file->GetState() == DLXMLContentFile::kServerPath)
            record.SetKindTwo(true);
        checkIn.AddContentFile(record);
    }
    TwProgressManager::EndRange();

    // The page PDFs, until one fails.
    Step(L"Uploading PDF");
    TwProgressManager::BeginRange(L"Uploading preview", 1, static_cast<int32_t>(fPdfFiles.size()));
    position = 0;
    for (const std::wstring& pdf : fPdfFiles) {
        if (failed)
            break;
        TwProgressManager::SetRangePosition(++position);
        SCUploadFile upload;
        if (!Upload(call, pdf, "PrevioPDF", opened, upload) && opened) {
            failed = true;
            failedCode = upload.HasError() ? upload.GetErrorCode() : 0;
            failure = upload.HasError() ? upload.GetErrorMessage() : std::wstring();
        }
    }
    TwProgressManager::EndRange();
    if (failed) {
        // The caller learns that the check-in did not happen.
        SetResult(failedCode != 0 ? failedCode : kInternalError,
                  failedCode != 0 ? failure : TwTranslate(L"A file could not be uploaded."));
        return false;
    }
    return true;
}

void DLODepositarPagina::FillCheckIn(SCCheckIn& checkIn)
{
    const int32_t documentId = fDocument.GetDocumentId();
    // 14. The related editor document.
    Step(L"Generating related document");
    if (fRelatedEditorDocId != 0) {
        ArdoContentManagerUtil package(fDocument, fRelatedEditorDocId);
        if (package.WritePackage()) {
            fPackagePath = package.GetPackagePath();
            if (auto file = std::make_unique<TwFile>(fPackagePath, TwFile::kReadMode, false))
                checkIn.SetEditorDocument(file.release());
        }
    }
    // 15. One record per EI of the document.
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    std::set<int32_t> eis;
    fDocument.GetEiIds(eis);
    for (int32_t ei : eis) {
        SDInfoEI record;
        bool layout = false;
        bool content = false;
        fDocument.GetEiFlagEditable(ei, layout);
        fDocument.GetEiFlagEditable2(ei, content);
        const bool ordered = fEis.count(ei) != 0;
        record.SetEditing(fLayout && ordered && layout);
        record.SetSecondEditing(fContent && ordered && content);
        record.SetEIId(ei);
        record.SetDocumentId(documentId);
        record.SetPageId(fDocument.GetEiPageId(ei));
        if (contents)
            contents->PutEiContentXml(ei, record);
        const int32_t type = fDocument.GetEiType(ei);
        DLAddEiLayouts(fDocument, ei, record);
        if ((!fDocument.IsEiPlaced(ei) && type >= 2) || fDocument.GetEiRemoveFlag(ei))
            record.SetUnplaced(true);
        checkIn.AddInfoEIParam(record);
    }
    // 16. The document record and the command's own values.
    SDInfoDoc document;
    document.SetId(documentId);
    document.SetName(FileNameOf(fDocumentPath));
    document.SetDocumentType(1);
    if (const TwOxDocData* data = fDocument.GetDocData()) {
        document.SetPublicationId(data->GetPublicationId());
        document.SetPublicationId2(data->GetPublicationId2());
    }
    checkIn.SetRevision(fRevision);
    checkIn.SetInfoDocParam(document);
    checkIn.SetFirstPageId(fDocument.GetFirstPageId());
    // 17. Binaries by EI and by page.
    Step(L"Generating association of binaries");
    DLForEachBinaryRelation(fDocument, [&checkIn](SDBinaryRelationInfo& relation) {
        checkIn.AddBinaryRelationInfo(relation);
    });
}

void DLODepositarPagina::FinishCheckin(SCCheckIn& checkIn)
{
    const bool mayEditLayout =
        ArdoPrivileges::GetInstance().HasPrivilege(kLayoutPrivilege, fDocument.GetCeId(), fDocument.GetGroupId());
    const int count = checkIn.GetParamListCount(10);
    for (int i = 0; i < count; ++i) {
        SDInfoEI record;
        if (!checkIn.GetInfoEIParam(i, record))
            continue;
        if (record.GetUnplaced())
            fDocument.RemoveEi(record.GetEIId());
        else if (!fRevision && record.GetEditing())
            fDocument.SetEiEditFlag(record.GetEIId(), false, false);
        if (!fRevision && !record.GetUnplaced() && record.GetSecondEditing())
            fDocument.SetEiEditFlag2(record.GetEIId(), false, false);
    }
    if (fRevision) {
        fDocument.UpdatePageItemLocks(mayEditLayout);
        return;
    }
    const int32_t documentId = fDocument.GetDocumentId();
    std::wstring annotations;
    if (fDocument.GetFilePath(annotations))
        annotations = TwPathWide(TwWidePath(annotations).replace_extension(".xal"));
    if (fDocument.CountEditableEis() == 0) {
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        if (contents) {
            contents->ReleaseDocument(documentId);
            contents->SaveContext();
        }
        fDocument.SaveData();
        fDocument.CloseAfterCheckin();
    } else {
        fDocument.UpdatePageItemLocks(mayEditLayout);
    }
    if (fDocument.IsValid()) {
        fDocument.RunDocumentCommand();
        fDocument.NotifyDocumentChanged();
    }
    if (!annotations.empty())
        TwRemoveFileIfExists(annotations);
    DeleteFiles(fPdfFiles);
    DeletePackage();
}
