/*
 * Checks pages and EIs out with one SCCheckOut call, downloads the files its reply calls for into
 * the temp folder, then opens each document and brings it in line with its record. ListDownloads
 * and OpenDocuments walk the same records and must agree on which documents need a file. A helper
 * that fails stores a result and returns false or an empty path, which ends the work; the stored
 * result then makes the final step give back the check-outs of documents that did not open. Style
 * differences are collected over all documents and shown once.
 */
#include "DLORetirarPagina.h"

#include "ArdoDBObserverLocker.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoPrivileges.h"
#include "ArdoDocFromServer.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocStylesCompare.h"
#include "DLDocument.h"
#include "DLODeshacerRetirarPagina.h"
#include "DLOrderHooks.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "IArdoTagUtils.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwProgressManager.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <exception>
#include <set>

namespace {

constexpr int kWarningIcon = 2;
constexpr int kPageDocument = 1;
constexpr int kStylesDocument = 9;
constexpr int32_t kLayoutPrivilege = 57;
constexpr int32_t kContinueTagPrivilege = 1125;
// Result codes of the error table.
constexpr int kFileDoesNotExist = 2;
constexpr int kCheckOutFailure = 22;
constexpr int kCopyFailure = 31;
constexpr int kUnableToOpen = 34;

DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return TwPathWide(TwWidePath(folder) / TwWidePath(name));
}

bool FileExists(const std::wstring& path)
{
    // With an error code the test does not throw: a path that cannot be examined counts as
    // missing.
    boost::system::error_code error;
    return !path.empty() && boost::filesystem::is_regular_file(TwWidePath(path), error);
}

void Warn(const std::wstring& text) { DLOrderShowMessage(kWarningIcon, TwTranslate(L"Ardo"), text); }

// The host commands of the run are one sequence, with the model's
// observers quiet meanwhile; both end with the scope, in reverse order.
class RunScope {
public:
    RunScope() { TwBeginCommandSequence(fSequence); }
    ~RunScope()
    {
        // Members are destroyed only after this body, so the explicit reset is what frees the
        // observers before the sequence ends.
        fLocker.reset();
        TwEndCommandSequence(fSequence);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    TwCommandSequenceHolder fSequence;
    std::unique_ptr<ArdoDBObserverLocker> fLocker = std::make_unique<ArdoDBObserverLocker>();
};

}  // namespace

DLORetirarPagina::DLORetirarPagina() : DLOrden(kDLORetirarPagina, true) {}

// Only logs and records the failure; stopping is up to the caller. UpdateOpenedDocument, for one,
// carries on after it.
void DLORetirarPagina::Fail(int code, const std::wstring& message)
{
    ARDO_LOG(warning) << L"Check-out failed (" << code << L"): " << message;
    SetResult(code, message);
}

void DLORetirarPagina::Ejecutar()
{
    ArdoServerCall call;  // the reply's records live as long as the call
    SCCheckOut command;
    RunScope scope;
    struct Progress {
        ~Progress() { TwProgressManager::EndTasks(); }
    } progress;

    TwProgressManager::BeginTasks(L"Retirar", 9);
    TwProgressManager::SetTaskStatus(L"Analizando paginas");
    TwProgressManager::NextTask();
    for (int page : fPages)
        command.AddPageId(page);
    for (int ei : fEis)
        command.AddEIId(ei);
    command.SetReadOnly(fReadOnly);
    command.SetCheckoutLayout(fCheckoutLayout);
    command.SetCheckoutContent(fCheckoutContent);
    command.SetCheckoutAllEIs(fAllEis);
    command.SetStageId(fStageId);
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());

    TwProgressManager::SetTaskStatus(L"Comunicando con servidor");
    TwProgressManager::NextTask();
    if (call.Execute(command, nullptr, true)) {
        TwProgressManager::SetTaskStatus(L"Abriendo documentos locales");
        TwProgressManager::NextTask();
        std::vector<Download> downloads;
        // Must be taken before anything is downloaded or opened. Later, a file just put into the
        // page folder would pass for a local copy, and its EIs would not be given back.
        const std::vector<bool> withoutLocalWork = WithoutLocalWork(command);
        // A run that ends early by an exception gives back what it did not
        // open, too.
        const DLFinalStep giveBack([&] {
            // A stored result means a helper failed. During the unwinding from an exception there
            // may be no result yet, so uncaught_exceptions() is asked as well.
            if (HasResult() || std::uncaught_exceptions() > 0)
                GiveBackUnopened(command, withoutLocalWork);
        });
        const std::wstring temp = UserRepository().GetTempPath();
        boost::filesystem::create_directories(TwWidePath(temp));
        // Both conditions must hold, so no document is opened unless the whole list was built and
        // every file arrived.
        if (ListDownloads(command, downloads) && DownloadAll(downloads, temp)) {
            TwProgressManager::SetTaskStatus(L"Abriendo documentos");
            TwProgressManager::NextTask();
            OpenDocuments(command, temp);
        }
    } else {
        SetServerFailure(command, TwTranslate(L"Failure checking out document."));
    }

    // Ended before the styles warning, so that no progress bar stands behind the message.
    TwProgressManager::EndTasks();
    if (fStylesChanged)
        ShowStylesWarning();
    DLRefreshItemsView();
}

bool DLORetirarPagina::ListDownloads(const SCCheckOut& command, std::vector<Download>& downloads)
{
    // Keyed by publication: three documents of publication 4 that name a styles document add one
    // styles download, for the first of them.
    std::set<int> stylesSeen;
    for (int i = 0; i < command.GetInfoDocCount(); ++i) {
        SDInfoDoc record;
        if (!command.GetInfoDoc(i, record)) {
            Fail(SCErrInternal, TwTranslate(L"Invalid document record"));
            return false;
        }
        // A read-only run fetches every document, whatever copies exist here, and the `continue`
        // passes over the styles document too.
        if (fReadOnly) {
            downloads.push_back({record.GetName(), kPageDocument});
            continue;
        }
        const DLDocument open(record.GetId(), kPageDocument);
        bool download = false;
        // The record's second version stands for the copy on this machine, 0 for none. An open
        // document is fetched only if the server is ahead: 7 against 5 downloads, 5 against 5 does
        // not. A closed one is also fetched when the second version is 0 or its file is gone.
        if (open.IsValid())
            download = record.GetVersion() > record.GetSecondVersion();
        else if (record.GetSecondVersion() == 0)
            download = true;
        else
            download = !FileExists(GetLocalCopyPath(record)) || record.GetVersion() > record.GetSecondVersion();
        if (download)
            downloads.push_back({record.GetName(), kPageDocument});
        if (!record.GetRelatedFileName().empty() && stylesSeen.insert(record.GetPublicationId()).second)
            downloads.push_back({record.GetRelatedFileName(), kStylesDocument});
    }
    return true;
}

bool DLORetirarPagina::DownloadAll(const std::vector<Download>& downloads, const std::wstring& tempFolder)
{
    // The files are expected in this folder later: PlaceDownloadedFile takes them from here under
    // their server names.
    SoapUserContext files(tempFolder);
    TwProgressManager::BeginRange(L"Descargando", 1, static_cast<int32_t>(downloads.size()));
    struct Range {
        // Ends the range on the early return after a failed download too.
        ~Range() { TwProgressManager::EndRange(); }
    } range;
    int position = 0;
    for (const Download& entry : downloads) {
        TwProgressManager::SetRangePosition(++position);
        SCDownloadDoc command;
        command.SetFileName(entry.fileName);
        command.SetDocumentType(entry.documentType);
        command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
        ArdoServerCall call;
        // The first failure ends the whole run: documents already fetched are not opened either.
        if (!call.Execute(command, &files, true)) {
            const std::wstring text = TwTranslate(L"Error downloading document");
            Warn(text);
            SetServerFailure(command, text);
            return false;
        }
    }
    return true;
}

void DLORetirarPagina::OpenDocuments(const SCCheckOut& command, const std::wstring& tempFolder)
{
    for (int i = 0; i < command.GetInfoDocCount(); ++i) {
        SDInfoDoc record;
        if (!command.GetInfoDoc(i, record))
            return;  // ListDownloads has read every record already
        DLDocument document;
        bool alreadyLocal = false;
        std::wstring path;
        // A read-only run does not look for an open working document, so it opens the file it has
        // just downloaded instead.
        if (!fReadOnly) {
            document = DLDocument(record.GetId(), kPageDocument);
            alreadyLocal = document.IsValid();
        }
        if (!document.IsValid()) {
            // Follows the choice made in ListDownloads. With second version 0 the path stays
            // empty, FileExists says no, and the downloaded file is used.
            const std::wstring local = fReadOnly || record.GetSecondVersion() == 0 ? std::wstring()
                                                                                    : GetLocalCopyPath(record);
            // A local copy is preferred even when the server has a newer version, since replacing
            // the file would lose the work in it. UpdateOpenedDocument merges the newer version
            // in.
            if (FileExists(local)) {
                path = local;
                alreadyLocal = true;
            } else {
                path = PlaceDownloadedFile(record, tempFolder);
                if (path.empty())
                    return;
            }
            // On failure OpenPath has stored a result, as PlaceDownloadedFile does above, so
            // documents not reached by this loop are given back as well.
            if (!OpenPath(path, document))
                return;
        }
        UpdateOpenedDocument(document, record, alreadyLocal);
    }
}

// One flag per record in the reply's order, so that GiveBackUnopened can use the record's index.
// True means neither an open document nor a local file was there, so giving the EIs back drops no
// local work. An unreadable record or a read-only run gives false.
std::vector<bool> DLORetirarPagina::WithoutLocalWork(const SCCheckOut& command) const
{
    std::vector<bool> result;
    for (int i = 0; i < command.GetInfoDocCount(); ++i) {
        SDInfoDoc record;
        const bool readable = command.GetInfoDoc(i, record);
        result.push_back(readable && !fReadOnly && !DLDocument(record.GetId(), kPageDocument).IsValid() &&
                         (record.GetSecondVersion() == 0 || !FileExists(GetLocalCopyPath(record))));
    }
    return result;
}

void DLORetirarPagina::GiveBackUnopened(const SCCheckOut& command, const std::vector<bool>& withoutLocalWork)
{
    std::vector<DLCheckedOutEi> eis;
    for (int i = 0; i < command.GetInfoDocCount() && i < static_cast<int>(withoutLocalWork.size()); ++i) {
        SDInfoDoc record;
        // Leaves out documents that had local work before the run and those that are open by now.
        // With three new documents of which the second fails to open, the second and third are
        // given back and the first stays checked out.
        if (!withoutLocalWork[static_cast<size_t>(i)] || !command.GetInfoDoc(i, record) ||
            DLDocument(record.GetId(), kPageDocument).IsValid())
            continue;
        for (int e = 0; e < record.GetInfoEICount(); ++e) {
            SDInfoEI ei;
            // An EI with neither flag was not checked out for editing and is left alone.
            // DLCheckedOutEi takes content before layout, so second editing fills `content` and
            // editing fills `layout`.
            if (record.GetInfoEI(e, ei) && (ei.GetEditing() || ei.GetSecondEditing()))
                eis.push_back({ei.GetEIId(), ei.GetSecondEditing(), ei.GetEditing()});
        }
    }
    if (eis.empty())
        return;
    ARDO_LOG(info) << L"Check-out: " << eis.size() << L" EIs of documents that did not open are given back";
    // No callback is passed: the run already has its result or is unwinding, and a refused request
    // would change neither.
    DLGiveBackCheckOuts(eis, nullptr);
}

bool DLORetirarPagina::OpenPath(const std::wstring& path, DLDocument& document)
{
    if (document.Open(path, true))
        return true;
    Warn(TwTranslate(L"Error opening document"));
    Fail(kUnableToOpen, path);
    return false;
}

std::wstring DLORetirarPagina::GetLocalCopyPath(const SDInfoDoc& record) const
{
    // A local name that TwPlainFileName reduces to nothing yields an empty path, which FileExists
    // reports as missing.
    std::wstring name;
    if (!record.GetLocalName().empty()) {
        name = TwPlainFileName(record.GetLocalName());
        if (name.empty())
            return {};
        name += L".indd";
    } else {
        wchar_t buffer[64];
        // Id 812 with second version 7 gives "p812(00007).indd". Two ints and the fixed characters
        // stay far below 64.
        std::swprintf(buffer, 64, L"p%d(%05d).indd", record.GetId(), record.GetSecondVersion());
        name = buffer;
    }
    return Join(UserRepository().GetPagePath(record.GetId()), name);
}

std::wstring DLORetirarPagina::PlaceDownloadedFile(const SDInfoDoc& record, const std::wstring& tempFolder)
{
    try {
        const DLRepositorioLocal repository = UserRepository();
        // Read-only copies have a folder of their own, so they do not replace the working copy of
        // the same document.
        const std::wstring folder =
            fReadOnly ? repository.GetReadOnlyPath(record.GetId()) : repository.GetPagePath(record.GetId());
        // Names from the server stay plain names inside their folders.
        const std::wstring serverName = TwPlainFileName(record.GetName());
        const std::wstring givenName = TwPlainFileName(record.GetOverrideName());
        // A missing override name is fine, but one that was sent and is no plain name stops the
        // run rather than being quietly replaced by the server's name.
        if (serverName.empty() || (givenName.empty() && !record.GetOverrideName().empty())) {
            Warn(TwTranslate(L"Error downloading document"));
            Fail(kFileDoesNotExist, record.GetName() + L" " + record.GetOverrideName());
            return {};
        }
        const std::wstring source = Join(tempFolder, serverName);
        // The override name takes the extension of the downloaded file: "sports" with "p812.indd"
        // becomes "sports.indd".
        const std::wstring name =
            givenName.empty() ? serverName : givenName + TwPathWide(TwWidePath(serverName).extension());
        const std::wstring target = Join(folder, name);
        boost::filesystem::create_directories(TwWidePath(folder));
        if (!TwRenameFile(source, target, true)) {
            Warn(TwTranslate(L"Error downloading document"));
            Fail(kFileDoesNotExist, source);
            return {};
        }
        return target;
    } catch (const boost::filesystem::filesystem_error& error) {
        // create_directories throws when it cannot make the folder. Caught here, that reaches the
        // caller as an empty path with a result stored, like the failures above.
        const std::wstring text = TwUTF8Conv::Wide(error.what());
        Warn(text);
        Fail(kCopyFailure, text);
        return {};
    }
}

void DLORetirarPagina::UpdateOpenedDocument(DLDocument& document, const SDInfoDoc& record, bool alreadyLocal)
{
    document.SetReadOnly(fReadOnly);
    bool current = true;
    // Only a working copy that was here before can be behind: stored version 5 against the
    // server's 7 is merged, 7 against 7 is not. The comparison has to come before SetVersion,
    // which would hide the difference.
    if (alreadyLocal && !fReadOnly && document.GetVersion() < record.GetVersion()) {
        // A merge that failed leaves the stored version as it was, so the
        // copy is never taken for the server's version.
        current = ArdoMergeDoc().MergeIntoDocument(document.GetDocumentId());
        // The run goes on after this failure: the document still gets its ids, flags and locks,
        // and OpenDocuments moves on to the next record. Being open, it is not given back.
        if (!current)
            Fail(kCheckOutFailure, TwTranslate(L"The server's newer version could not be merged into ") +
                                       document.GetName());
    }
    if (current)
        document.SetVersion(record.GetVersion());
    // Applies the EI table first; the loop below then sets linked ids, editing flags and types
    // entry by entry.
    ApplyDocumentInfo(document, record);
    for (int i = 0; i < record.GetInfoEICount(); ++i) {
        SDInfoEI ei;
        if (!record.GetInfoEI(i, ei))
            continue;
        document.SetEiLinkedId(ei.GetEIId(), ei.GetLinkedId());
        document.SetEiInfo(ei.GetEIId(), ei.GetLinkedId(), ei.GetPageId(), ei.GetSecondEditing(), ei.GetEditing());
        document.SetEiEditFlag(ei.GetEIId(), ei.GetFirstFlag(), ei.GetEditing());
        document.SetEiEditFlag2(ei.GetEIId(), ei.GetFirstFlag(), ei.GetSecondEditing());
        document.SetEiType(ei.GetEIId(), ei.GetEIType());
    }
    document.CheckDeletedObjects();
    // The privilege depends on the CE and group that ApplyDocumentInfo has just stored, so this
    // cannot move above it.
    document.UpdatePageItemLocks(ArdoPrivileges::GetInstance().HasPrivilege(kLayoutPrivilege, document.GetCeId(),
                                                                            document.GetGroupId()));
    CheckDocumentStyles(document, record);
    // The saves stand at the end so that the flags, locks and styles references set above are
    // included.
    document.SaveData();
    document.SaveIfModified();
    document.NotifyDocumentChanged();
}

void DLORetirarPagina::ApplyDocumentInfo(DLDocument& document, const SDInfoDoc& record)
{
    document.SetDocumentId(record.GetId());
    document.SetDocumentType(kPageDocument);
    document.SetCeId(record.GetCEId());
    document.SetGroupId(record.GetGroupId());
    document.SetInstPubId(record.GetInstPubId());
    document.SetFirstPageId(record.GetFirstPageId());
    document.SetAssetOption(record.GetServerValue());

    std::vector<DLPage> pages;
    document.GetPages(pages);
    // The old page data goes before ApplyPageInfo writes the record's, so a page the record does
    // not mention keeps nothing stale.
    for (DLPage& page : pages)
        page.RemoveData();
    ArdoDocFromServer::ApplyEiTable(document, record);
    ArdoMergeDoc::ApplyPageInfo(document, record);
    // Takes no id of its own, so SetDocumentId must have run before it.
    document.StampDocumentIdOnPageItems();
    document.ApplyStoryCommandFlag(record.GetStoryCommandFlag());
    document.UpdateEiInfoFromPageItems();
    document.SaveData();

    // The setting belongs to the session, not to the document, and is only turned on here: a later
    // document without the privilege does not turn it off.
    if (ArdoPrivileges::GetInstance().HasPrivilege(kContinueTagPrivilege, document.GetCeId(), document.GetGroupId())) {
        InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
        if (tags)
            tags->SetContinueTag(true);
    }
}

void DLORetirarPagina::CheckDocumentStyles(DLDocument& document, const SDInfoDoc& record)
{
    if (record.GetRelatedFileName().empty())
        return;
    const std::wstring name = TwPlainFileName(record.GetRelatedFileName());
    DLDocStylesCompare compare(document.GetUIDRef());
    bool compared = false;
    if (!name.empty()) {
        // The downloaded styles document serves every document of the run
        // that names it; each comparison opens a copy in a folder of its
        // own, which goes when that copy is closed after the comparison.
        const std::wstring temp = UserRepository().GetTempPath();
        const std::wstring folder = Join(temp, L"Styles-" + std::to_wstring(record.GetId()));
        const std::wstring copy = Join(folder, name);
        try {
            boost::filesystem::create_directories(TwWidePath(folder));
            // Compare runs only after a successful copy. If either fails, or the folder cannot be
            // made, `compared` stays false and the document is reported in the log below.
            compared = TwCopyFile(Join(temp, name), copy, true) && compare.Compare(copy, true);
        } catch (const boost::filesystem::filesystem_error& error) {
            ARDO_LOG(warning) << L"Cannot copy the styles document: " << error.what();
        }
    }
    // The references are stored before the outcome is looked at, so the document names its styles
    // document even when the comparison could not be made.
    document.SetStylesDocRef1(record.GetPublicationId());
    document.SetStylesDocRef2(record.GetPublicationId2());
    document.SetStylesDocName(record.GetRelatedFileName());
    if (!compared) {
        ARDO_LOG(warning) << L"The styles document " << record.GetRelatedFileName() << L" of document "
                          << record.GetId() << L" was not compared";
        return;
    }
    if (compare.HasObsoleteStyles() || compare.HasModifiedStyles()) {
        // Appended rather than assigned, because one report gathers the findings of all documents
        // until Ejecutar shows it.
        fStylesReport += TwTranslate(L"Document ") + document.GetName() + L":\n" + compare.GetReport();
        fStylesChanged = true;
    }
}

void DLORetirarPagina::ShowStylesWarning() const
{
    DLOrderShowMessageWithDetails(kWarningIcon, TwTranslate(L"Document Styles check"),
                             TwTranslate(L"Some styles have changed.\nPlease veriry the documents.\nHere are the list "
                                         L"of obsolete styles and modified styles.\n\n"),
                             fStylesReport);
}
