// The engine's put of a document back to the server (ArdoModel's build of
// the document fetcher).

#include "ArdoDocFromServer.h"

#include "ArdoContentManagerUtil.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoModelCommands.h"
#include "ArdoPdfPresets.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLCheckinRecords.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <boost/throw_exception.hpp>

#include <functional>

namespace {

constexpr SCErrorTypes kPresetError = static_cast<SCErrorTypes>(20);
constexpr SCErrorTypes kCouldNotSave = static_cast<SCErrorTypes>(25);
constexpr SCErrorTypes kUnableToOpen = SCErrUnableToOpenDocument;
constexpr SCErrorTypes kEngineError = static_cast<SCErrorTypes>(66);
constexpr int32_t kAddEi = 1;
constexpr int32_t kRemoveEi = 2;
// Kinds of the preview records: the page's own preset, and the further presets, whose file names
// carry the preset id.
constexpr int32_t kPutOwnPreset = 1;
constexpr int32_t kFurtherPreset = 2;

const char* const kDocumentFileKind = "DocumentoInDesign";

[[noreturn]] void Fail(SCErrorTypes code, const std::wstring& text)
{
    BOOST_THROW_EXCEPTION(TwSoapException(code, text));
}

std::wstring WithId(const wchar_t* text, int32_t id) { return text + std::to_wstring(id); }

// The server's code and text; 36 when the exchange brought no reply, whose
// code 0 would end the put as if nothing had gone wrong.
[[noreturn]] void FailWith(const SoapCommand& command)
{
    const int code = command.HasError() ? command.GetErrorCode() : 0;
    Fail(code != 0 ? static_cast<SCErrorTypes>(code) : SCErrInternal, command.GetErrorMessage());
}

// The check before the put: fonts, overflowing texts, graphic frames whose
// link is not in order, and the binaries of the graphic frames.
void CheckBeforePut(ArdoServerCall& call, const DLDocument& document,
                    const std::function<void(SoapCommand&)>& stamp)
{
    // The tests on the document come first; the server is asked only when they pass and there are
    // binaries to ask about. A failed test throws, which ends the put.
    if (document.HasMissingFonts())
        Fail(SCErrInternal, TwTranslate(L"Missing fonts"));
    if (document.HasOverflowTexts())
        Fail(SCErrInternal, TwTranslate(L"Overflow texts"));
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, false);
    // A set, so that a binary used in several frames is asked about once: frames with binaries 8,
    // 8 and 0 lead to a request for 8 alone.
    std::set<int32_t> binaries;
    for (const DLPageItem& item : items) {
        if (!item.IsGraphicFrame())
            continue;
        if (!item.IsLinkUpToDate())
            Fail(SCErrInternal, TwTranslate(L"Missing images"));
        if (const int32_t binary = item.GetBinaryId(); binary != 0)
            binaries.insert(binary);
    }
    if (binaries.empty())
        return;
    SCVerifyBinaries verify;
    for (int32_t binary : binaries)
        verify.AddBinaryId(binary);
    // The caller's StampRequest, passed in because this function is not a member of the fetcher.
    stamp(verify);
    if (!call.Execute(verify, nullptr, true))
        FailWith(verify);
    // The request can succeed and still answer that the binaries did not pass.
    if (!verify.GetPassed())
        Fail(SCErrInternal, TwTranslate(L"Binaries not in clossing stage"));
}

// Applies one page record of the synchronisation's answer to the document;
// true when the record asks for the check before the put.
bool ApplySyncRecord(DLDocument& document, const SDInfoSyncDocPages& record)
{
    if (record.GetAction() == kRemoveEi) {
        // A removal ends here: the record's page fields are not applied to the document.
        document.RemoveEi(record.GetActionEIId());
        return record.GetBoolField(19);
    }
    // Positions count from 1: position 1 is index 0, and position 0 gives -1, which fails the
    // range tests here and below.
    const int index = record.GetPagePosition() - 1;
    if (index >= 0 && index < document.GetPageCount()) {
        const DLPage page(document.GetPage(index));
        int32_t lostEi = 0;
        {
            TwOxPageData data(page.GetUIDRef());
            const int32_t oldId = data.GetPageId();
            // The page belonged to another server page, so its old EI has to go. It is read before
            // the record's EI is written over it: a page with id 40 and EI 7 that gets id 55 and
            // EI 9 loses EI 7. A page with id 0 was new and loses nothing.
            if (oldId != 0 && oldId != record.GetPageId())
                lostEi = page.GetEiId();
            data.SetPageId(record.GetPageId());
            data.SetEiId(record.GetEIId());
        }
        // Waits until `data` is out of scope, so that the page data is no longer held while the EI
        // is removed.
        if (lostEi != 0)
            document.RemoveEi(lostEi);
    }
    // Needs no valid page index: the EI is entered even when the position lies outside the
    // document.
    if (record.GetAction() == kAddEi) {
        document.SetEiInfo(record.GetActionEIId(), record.GetEIId(), record.GetPageId(), true, true);
        document.SetEiText(record.GetActionEIId(), record.GetStringField(5));
    }
    // The server asks for the page's files: each frame gets its binary or
    // virtual-path file.
    if (record.GetBoolField(16) && index >= 0 && index < document.GetPageCount()) {
        try {
            DLPage(document.GetPage(index)).ImportFiles(true, true);
        } catch (const TwImportImageException&) {
            // Only the image import's own exception becomes this message; others travel on to
            // PutDocument's handler.
            Fail(SCErrInternal, TwTranslate(L"Missing images"));
        }
    }
    return record.GetBoolField(19);
}

// The page PDFs of the put: for each synchronised page that is not
// left out (field 10) and exists, its own preset and its further presets,
// each kept to the filter when there is one and made known to the host
// first.
void MakePutPdfs(ArdoDocFromServer& fetcher, SCPutDocument& put, const DLDocument& document,
                 const SCSyncDocPages& sync, const std::set<int32_t>& filter,
                 std::vector<std::wstring>& files)
{
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const std::wstring folder = TwMakeFolder(repository.GetPdfPath());
    const int32_t documentId = document.GetDocumentId();
    ArdoPdfPresets presets;
    // False means that the filter leaves the preset out, and the caller just skips it; a preset
    // that the host cannot take over throws and ends the put. The filter is asked first, so that a
    // preset left out is not brought over.
    const auto ensure = [&](int32_t id, const std::wstring& name, int32_t version) {
        if (!filter.empty() && filter.count(id) == 0)
            return false;
        if (!presets.Sync(id, name, version))
            Fail(kPresetError, presets.GetErrorText());
        return true;
    };
    for (int r = 0; r < sync.GetInfoSyncDocPagesCount(); ++r) {
        SDInfoSyncDocPages record;
        if (!sync.GetInfoSyncDocPages(r, record))
            continue;
        const int index = record.GetPagePosition() - 1;
        if (record.GetPdfOnlyWhenCheckedIn() || index < 0 || index >= document.GetPageCount())
            continue;
        const DLPage page(document.GetPage(index));
        const std::wstring exportText = record.GetPdfDocumentName();
        // A page without a preset of its own makes no PDF of it.
        if (record.GetPresetId() != 0 &&
            ensure(record.GetPresetId(), record.GetPresetName(), record.GetPresetValue()))
            fetcher.AddPagePdfPreview(put, folder, documentId, kPutOwnPreset, page, record.GetPresetId(),
                                      record.GetPresetName(), exportText, false, files);
        // The suffix gives each of these PDFs a name of its own: for page 340, presets 5 and 6 end
        // in "_340OP_(P5).pdf" and "_340OP_(P6).pdf", beside "_340.pdf" of the page's own preset.
        // It also keeps AddPagePdfPreview from making low-resolution copies of them.
        for (int i = 0; i < record.GetPresetInfoCount(); ++i) {
            SDPresetInfo preset;
            if (record.GetPresetInfo(i, preset) && ensure(preset.GetId(), preset.GetName(), preset.GetValue()))
                fetcher.AddPagePdfPreview(put, folder, documentId, kFurtherPreset, page, preset.GetId(),
                                          preset.GetName(), exportText, true, files);
        }
    }
}

// One record per EI checked out for layout or content, with its content,
// its unplaced flag and its layout.
void AddPutEis(SCPutDocument& put, const DLDocument& document)
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    std::set<int32_t> eis;
    document.GetEiIds(eis);
    for (int32_t ei : eis) {
        bool layout = false;
        bool content = false;
        document.GetEiFlagEditable(ei, layout);
        document.GetEiFlagEditable2(ei, content);
        if (!layout && !content)
            continue;
        SDInfoEI record;
        record.SetEIId(ei);
        record.SetEditing(layout);
        record.SetSecondEditing(content);
        record.SetDocumentId(document.GetDocumentId());
        record.SetPageId(document.GetEiPageId(ei));
        // Without a content manager in the session the record goes without its content.
        if (contents)
            contents->PutEiContentXml(ei, record);
        // An EI of type 1 or lower is not reported as unplaced, even when it is.
        if (!document.IsEiPlaced(ei) && document.GetEiType(ei) > 1)
            record.SetUnplaced(true);
        DLAddEiLayouts(document, ei, record);
        put.AddInfoEI(record);
    }
}

}  // namespace

// Puts the document back in two exchanges: the synchronisation, whose answer is applied to the
// document, and the put with the file, PDFs and EIs. With `keepOpen` the document stays open with
// its new version; otherwise it is closed and forgotten. On failure the lock is given back and the
// error thrown on as a TwSoapException.
void ArdoDocFromServer::PutDocument(DLDocument& document, bool keepOpen, bool withEditorPackage)
{
    const int32_t documentId = document.GetDocumentId();
    ArdoServerCall call;
    bool locked = false;  // from the synchronisation on, until the put is done
    // The page PDFs go once their transfer is over, whether the put
    // succeeded or not.
    std::vector<std::wstring> pdfs;
    // Holds a reference because `pdfs` is still empty here and is filled later. It stands outside
    // the try block, so the files go after the handler too has run.
    struct RemoveFiles {
        std::vector<std::wstring>& files;
        ~RemoveFiles()
        {
            for (const std::wstring& file : files) {
                try {
                    TwRemoveFileIfExists(file);
                } catch (const std::exception&) {
                }
            }
        }
    } removePdfs{pdfs};
    try {
        // 1.
        SCPutDocument put;
        put.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
        put.SetEditorMerge(fEditorMerge);
        StampRequest(put);
        for (int32_t id : fExtraIds)
            put.AddExtraId(id);
        // 2. The file goes without the EIs' check-outs.
        if (!document.ResetEiFlags())
            Fail(kCouldNotSave, WithId(L"Doc Id: ", documentId));
        // 3.
        SCSyncDocPages sync;
        sync.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
        StampRequest(sync);
        sync.SetDocumentId(documentId);
        // The version the local copy is based on; after a put with `keepOpen` it is the one taken
        // from that put's answer.
        sync.SetLocalVersion(document.GetVersion());
        sync.SetFirstPageId(document.GetFirstPageId());
        std::vector<DLPage> pages;
        document.GetPages(pages);
        for (const DLPage& page : pages) {
            SDInfoSyncDocPages record;
            // A page without an entry in fPagePrintPresets keeps what this call puts into the
            // record.
            page.FillSyncRecord(record);
            // Field 13 carries the page's print preset here.
            if (auto preset = fPagePrintPresets.find(page.GetId()); preset != fPagePrintPresets.end())
                record.SetStageId(preset->second);
            sync.AddRecordParam2(record);
        }
        // 4. A synchronisation that broke without an answer may have
        // locked the document all the same.
        fEditorDocumentId = 0;
        const bool synced = call.Execute(sync, nullptr, false);
        // Three outcomes: success counts as locked; a failure with the server's error does not, so
        // no unlock follows; a failure without one counts as locked, to be undone in the handler.
        locked = synced || !sync.HasError();
        if (!synced)
            FailWith(sync);
        // Set to 0 before the call, so that a failed synchronisation does not leave the id of an
        // earlier document behind. Step 15 makes an editor package only when it is not 0.
        fEditorDocumentId = sync.GetRelatedEditorDocumentId();
        // 5.
        bool check = false;
        for (int i = 0; i < sync.GetInfoSyncDocPagesCount(); ++i) {
            SDInfoSyncDocPages record;
            if (!sync.GetInfoSyncDocPages(i, record))
                continue;
            put.AddSyncPage(record);
            // ApplySyncRecord must stand on the left: after `check ||` it would be skipped, and
            // its record not applied, once a record had asked for the check.
            check = ApplySyncRecord(document, record) || check;
        }
        // 6.
        if (check)
            CheckBeforePut(call, document, [this](SoapCommand& command) { StampRequest(command); });
        // 7.
        document.UpdateEiInfoFromPageItems();
        // 8.
        SDInfoDoc serverVersion;
        // An answer without a server version, or with one of id 0, leaves nothing to merge.
        if (sync.GetInfoDoc(serverVersion) && serverVersion.GetId() != 0) {
            ArdoMergeDoc merge;
            if (!merge.MergeDocument(serverVersion, document))
                Fail(SCErrInternal, WithId(L"Error merging document Id: ", documentId));
        }
        // 9.
        if (!document.ResetEiFlags())
            Fail(SCErrInternal, WithId(L"Error saving document Id: ", documentId));
        // 10.
        MakePutPdfs(*this, put, document, sync, fPresetFilter, pdfs);
        // 11, 12.
        std::wstring path;
        if (!document.GetFilePath(path))
            Fail(SCErrInternal, WithId(L"Error get full path for document Id: ", documentId));
        // Opened only now, after the synchronisation, the merge and the save, so that the upload
        // has their results.
        std::unique_ptr<TwFile> file = TwOpenUploadFile(path);
        if (!file)
            Fail(kUnableToOpen, path);
        const std::wstring fileName = TwPathWide(TwWidePath(path).filename());
        SDInfoDoc record;
        record.SetId(documentId);
        // release() passes the open file to the record, which then goes into the request.
        record.SetAttachedFileField(5, file.release(), kDocumentFileKind, fileName);
        record.SetName(fileName);
        for (const DLPage& page : pages) {
            SDEngineSyncPage flags;
            flags.SetPageId(page.GetId());
            flags.SetTemplateApplied(page.IsTemplateApplied());
            flags.SetOrderChanged(page.IsOrderApplied());
            flags.SetAdsPlaced(page.IsAdvertisingPlaced());
            record.AppendRecordField(24, flags);
        }
        put.SetFirstPageId(document.GetFirstPageId());
        put.SetInfoDoc(record);
        put.SetKeepOpen(keepOpen);
        // 13, 14, 15.
        AddPutEis(put, document);
        DLForEachBinaryRelation(document, [&put](SDBinaryRelationInfo& relation) { put.AddBinaryRelation(relation); });
        if (withEditorPackage && fEditorDocumentId != 0) {
            ArdoContentManagerUtil package(document, fEditorDocumentId);
            // The package is an extra: when it cannot be written or opened, the put goes on
            // without it. Its path is noted before the opening, so fEditorPackages has it in
            // either case.
            if (package.WritePackage()) {
                fEditorPackages.push_back(package.GetPackagePath());
                if (std::unique_ptr<TwFile> editor = TwOpenUploadFile(package.GetPackagePath()))
                    put.SetEditorPackage(editor.release());
            }
        }
        // 16.
        if (!call.Execute(put, nullptr, false))
            FailWith(put);
        // The put has succeeded: an exception from the steps below is still thrown on, but no
        // unlock is sent for it.
        locked = false;
        if (keepOpen) {
            SDInfoDoc stored;
            // The stored version becomes the local one, which the next synchronisation sends as
            // its starting point.
            if (put.GetResultRecordAt(0, stored))
                document.SetVersion(stored.GetVersion());
            document.SaveData();
        } else {
            // Uses the id read at the start, as does ReleaseDocument below, so neither has to ask
            // a document that is being closed.
            Forget(documentId);
            document.CloseAfterCheckin();
            if (InterfacePtr<IArdoContentManager> contents{TwQuerySessionInterface<IArdoContentManager>()})
                contents->ReleaseDocument(documentId);
        }
    } catch (...) {
        // Rethrows the current exception to sort it by type. boost::exception comes first because
        // what BOOST_THROW_EXCEPTION throws can match std::exception too, and that branch would
        // lose the attached code. Without a code the result is 66.
        const auto [code, text] = [] {
            try {
                throw;
            } catch (const boost::exception& e) {
                const SCErrorTypes* code = boost::get_error_info<ArdoSCErrorCode>(e);
                const std::string* message = TwExceptionMessage(e);
                return std::pair<int, std::wstring>(code != nullptr ? *code : kEngineError,
                                                    message != nullptr ? TwUTF8Conv::Wide(*message) : std::wstring());
            } catch (const std::exception& e) {
                return std::pair<int, std::wstring>(kEngineError, TwUTF8Conv::Wide(e.what()));
            } catch (...) {
                return std::pair<int, std::wstring>(kEngineError, TwTranslate(L"Unknown exception"));
            }
        }();
        // Code 0 ends the put without an exception and without an unlock; this is why FailWith
        // turns a 0 into SCErrInternal.
        if (code == 0)
            return;
        if (locked) {
            SCUnlockDocument unlock;
            unlock.AddDocumentId(documentId);
            StampRequest(unlock);
            // The result is not looked at, so that the caller gets the error that stopped the put
            // and not that of the unlock. `call` is declared before the try block to be usable
            // here.
            call.Execute(unlock, nullptr, false);
        }
        Fail(static_cast<SCErrorTypes>(code), text);
    }
}

// Closes the documents as they are put, with their editor packages. The first put that throws ends
// the loop: the documents before it are already forgotten, those after it are untouched and still
// held.
void ArdoDocFromServer::PutAllDocuments()
{
    // Each put forgets its document: the loop walks a copy.
    for (auto& [id, document] : std::map<int32_t, DLDocument>(fDocuments))
        PutDocument(document, false, true);
}
