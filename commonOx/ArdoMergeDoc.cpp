/*
 * Brings a server version of a document into the one open here. Page documents are downloaded,
 * opened as a second document, stamped with the server's record and merged box by box in
 * MergePageDocument; content packages go through ArdoContentManagerUtil in MergeContentDocument.
 * Both routes keep observers quiet while they change the target, then refresh its item locks and
 * announce the change. The entity map and work folder are instance state read by the content
 * route, so they must be set before it runs.
 */
#include "ArdoMergeDoc.h"

#include "ArdoContentManagerUtil.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoModelUtilsAccess.h"
#include "ArdoPrivileges.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "DLQuietObserver.h"
#include "DLRepositorioLocal.h"
#include "ICommand.h"
#include "OxPage.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <utility>

namespace {

constexpr int32_t kLayoutPrivilege = 57;

// Folders belong to the logged-in user, so a login must have filled ArdoLoginData before any
// download.
DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

// The model's observer of a downloaded document is detached for good: what
// the merge does to that document is nobody's business.
void DetachObserver(const DLDocument& document)
{
    InterfacePtr<IObserver> observer(document.GetUIDRef(), IID_IDLDOCOBSERVER);
    if (observer)
        observer->AutoDetach();
}

// A file the server names, as a plain name inside the folder.
std::wstring InFolder(const std::wstring& folder, const std::wstring& serverName)
{
    const std::wstring name = TwPlainFileName(serverName);
    // An empty result means the server gave no usable name; callers treat it as a failure instead
    // of using the bare folder.
    return name.empty() ? std::wstring() : TwPathWide(TwWidePath(folder) / TwWidePath(name));
}

}  // namespace

void TwBeginCommandSequence(TwCommandSequenceHolder& holder) { holder.sequence = CmdUtils::BeginCommandSequence(); }

void TwEndCommandSequence(TwCommandSequenceHolder& holder)
{
    if (holder.sequence == nullptr)
        return;
    // The host rolls a sequence back when it ends with the global error code set. Clearing the
    // code first is what keeps the commands that succeeded.
    if (ErrorUtils::PMGetGlobalErrorCode() != kSuccess) {
        ARDO_LOG(info) << L"A host command of the sequence failed; what succeeded is kept";
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
    // The holder is emptied as the sequence ends, so a second call for the same holder does
    // nothing.
    CmdUtils::EndCommandSequence(std::exchange(holder.sequence, nullptr));
}

bool ArdoMergeDoc::MergeIntoDocument(int32_t documentId)
{
    DLDocument target(documentId, kTwDocTypePage);
    if (!target.IsValid())
        return false;
    DLDocument downloaded;
    if (!DownloadLastDocument(downloaded, target))
        return false;
    // The second document is needed only as the source of the merge; it is closed whatever the
    // merge returned.
    const bool merged = MergePageDocument(downloaded, target);
    if (downloaded.IsValid())
        downloaded.CloseSilently();
    return merged;
}

bool ArdoMergeDoc::DownloadLastDocument(DLDocument& downloaded, DLDocument& target)
{
    SCGetLastDocument command;
    command.SetDocumentId(target.GetDocumentId());
    // The server is told which version is open here. MergePageDocument raises that number after a
    // merge, so the next request starts from the merged version.
    command.SetLocalVersion(target.GetVersion());
    fDocumentsFolder = UserRepository().GetDocumentsPath(target.GetDocumentId());
    SoapUserContext files(fDocumentsFolder);
    SDInfoDoc record;
    ArdoServerCall call;  // the reply, and the record in it, live as long as the call
    if (!call.Execute(command, &files, false) || !command.GetInfoDoc(record))
        return false;
    // The path is built from the folder handed to the call and the plain part of the name in the
    // reply.
    fDownloadedPath = InFolder(fDocumentsFolder, record.GetFileAttachedName());
    if (fDownloadedPath.empty() || !downloaded.Open(fDownloadedPath, false))
        return false;
    ApplyDocInfo(downloaded, record);
    DetachObserver(downloaded);
    return true;
}

bool ArdoMergeDoc::ApplyDocInfo(DLDocument& document, const SDInfoDoc& record)
{
    document.SetDocumentId(record.GetId());
    // MergePageDocument later copies this version from the downloaded document to the target, so
    // the record must be applied before the merge.
    document.SetVersion(record.GetVersion());
    document.SetDocumentType(record.GetDocumentType());
    ApplyPageInfo(document, record);
    // Saving comes last, when the ids are set and every page's data object has gone out of scope
    // and written itself back.
    document.SaveData();
    return true;
}

void ArdoMergeDoc::ApplyPageInfo(DLDocument& document, const SDInfoDoc& record)
{
    for (int i = 0; i < record.GetInfoPagesCount(); ++i) {
        SDInfoPages info;
        if (!record.GetInfoPages(i, info))
            continue;
        // Positions in the record count from 1 and pages in the document from 0: position 3
        // addresses page 2, and 2 is also the index stored.
        const OxPage page = document.GetPage(info.GetPagePosition() - 1);
        if (!page.IsValid())
            continue;
        TwOxPageData data(page.GetUIDRef());  // written back when it goes
        data.SetPageId(info.GetPageId());
        data.SetOrder(info.GetPageOrder());
        data.SetIndex(info.GetPagePosition() - 1);
        data.SetEiId(info.GetEIId());
    }
}

bool ArdoMergeDoc::MergeDocument(const SDInfoDoc& record, DLDocument& target)
{
    const std::wstring folder = UserRepository().GetTempPath();
    const std::wstring path = InFolder(folder, record.GetName());
    SCDownloadDoc command;
    command.SetFileName(record.GetName());
    command.SetDocumentType(record.GetDocumentType());
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    SoapUserContext files(folder);
    {
        ArdoServerCall call;
        if (!call.Execute(command, &files, true))
            return false;
    }
    if (path.empty())
        return false;
    switch (record.GetDocumentType()) {
    case kTwDocTypePage: {
        DLDocument downloaded;
        if (!downloaded.Open(path, true))
            return false;
        DetachObserver(downloaded);
        ApplyDocInfo(downloaded, record);
        // A fresh instance does the merge, so an entity map or work folder set on this one plays
        // no part in either case. The merge's result is not looked at, as MergePageDocument
        // returns true whenever it returns.
        ArdoMergeDoc().MergePageDocument(downloaded, target);
        downloaded.CloseSilently();
        return true;
    }
    case kTwDocTypeContent:
        return ArdoMergeDoc().MergeContentDocument(path, target);
    default:
        return false;
    }
}

bool ArdoMergeDoc::MergePageDocument(DLDocument& source, DLDocument& target)
{
    {
        // The block bounds the quiet time: the sequence is ended while the locker and both quiet
        // observers still stand, and they are released before the target is saved.
        TwCommandSequenceHolder sequence;
        TwBeginCommandSequence(sequence);
        ArdoDBObserverLocker locker;
        QuietDocumentObserver quietTarget(target.GetUIDRef());
        QuietDocumentObserver quietSource(source.GetUIDRef());

        target.CopyAnnotationsFrom(source, ArdoLoginData::GetInstance().GetUserId());
        // Both flag queries fill the one set that is handed to the merge, whereas
        // MergeContentDocument asks for the second flag only.
        std::set<int32_t> editable;
        target.GetEiIdsWithFlagEditable(editable);
        target.GetEiIdsWithFlagEditable2(editable);
        // A false result does not stop the merge; it is logged, and locks, version and
        // notification follow as usual.
        if (!target.MergePageItemsFrom(editable, source, true)) {
            ARDO_LOG(info) << L"Merge of document " << target.GetDocumentId() << L": a text thread was not rebuilt";
        }
        // Locks are worked out after the merge, on the items it leaves behind. The privilege is
        // checked for the target's own CE and group, not for the source's.
        target.UpdatePageItemLocks(
            ArdoPrivileges::GetInstance().HasPrivilege(kLayoutPrivilege, target.GetCeId(), target.GetGroupId()));
        target.SetVersion(source.GetVersion());
        target.RunDocumentCommand();
        target.NotifyDocumentChanged();
        TwEndCommandSequence(sequence);
    }
    target.SaveData();
    target.SaveIfModified();
    return true;
}

bool ArdoMergeDoc::MergeContentDocument(const std::wstring& path, DLDocument& target)
{
    ArdoDBObserverLocker locker;
    QuietDocumentObserver quiet(target.GetUIDRef());
    // Holds the model's item check off while the package's items are added. Like the two guards
    // above it is undone on each way out, the failed merge included.
    const ArdoItemCheckSuspendedScope copying;
    std::set<int32_t> contentEis;
    target.GetEiIdsWithFlagEditable2(contentEis);
    try {
        // Exclusions, entity map and source must all be set before MakeMerge, which does the work
        // with them.
        ArdoContentManagerUtil util(target, 0);
        util.SetExcludedEis(contentEis);
        util.SetEIMap(std::map<int32_t, int32_t>(fEiMap.begin(), fEiMap.end()));
        util.SetSource(fSourceFlag ? 1 : 0, fSourceText);
        util.MakeMerge(path);
    } catch (const TwException& error) {
        // The exception may carry no message; the package path is logged in its place.
        const std::string* message = TwExceptionMessage(error);
        ARDO_LOG(warning) << L"Content package not merged: " << (message ? TwUTF8Conv::Wide(*message) : path);
        return false;
    }
    target.UpdatePageItemLocks(
        ArdoPrivileges::GetInstance().HasPrivilege(kLayoutPrivilege, target.GetCeId(), target.GetGroupId()));
    target.RunDocumentCommand();
    target.NotifyDocumentChanged();
    // Unlike the page merge, this route neither changes the target's version nor saves it; that is
    // left to the caller.
    return true;
}

void ArdoMergeDoc::SetEiMapping(int32_t editorEiId, int32_t placedEiId) { fEiMap[editorEiId] = placedEiId; }

void ArdoMergeDoc::SetWorkFolder(bool useFolder, const std::wstring& folder)
{
    fSourceFlag = useFolder;
    fSourceText = folder;
}

bool ArdoMergeDoc::MergeEditorDocument(int32_t userId, const std::wstring& fileName, DLDocument& document)
{
    const std::wstring folder = UserRepository().GetTempPath();
    // Only the name's plain part counts: the server cannot send the file
    // anywhere but into the temporary folder.
    const std::wstring downloaded = InFolder(folder, fileName);
    if (downloaded.empty())
        return false;
    SCDownloadDoc command;
    command.SetFileName(fileName);
    command.SetDocumentType(kTwDocTypeContent);
    // The user's id travels in the command's document id field.
    command.SetDocumentId(userId);
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    SoapUserContext files(folder);
    ArdoServerCall call;
    if (!call.Execute(command, &files, false))
        return false;
    // Runs on this instance, so pairs given to SetEiMapping and the folder given to SetWorkFolder
    // take effect here.
    const bool merged = MergeContentDocument(downloaded, document);
    // The package is removed whether or not the merge succeeded.
    TwRemoveFileIfExists(downloaded);
    return merged;
}
