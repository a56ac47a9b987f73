/*
 * Sends an open styles document back to the server or gives up its check-out. Ejecutar finds the
 * document by id and type, then either sends a bare record for the undo or leaves the work to
 * CheckinStyles, which saves the file, gathers the character styles, keeps a local copy and
 * uploads. The document is closed only after the server call has succeeded.
 */
#include "DLOCheckinDocStyles.h"

#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLOImportDocStyles.h"
#include "DLRepositorioLocal.h"
#include "TwControlVersionUtil.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

namespace {

constexpr int kFileDoesNotExist = 2;
constexpr int kDocumentDoesNotExist = 9;

}  // namespace

DLOCheckinDocStyles::DLOCheckinDocStyles(bool signal) : DLOrden(kDLOCheckinDocStyles, signal) {}

void DLOCheckinDocStyles::Ejecutar()
{
    fDocument = DLDocument(fDocumentId, kTwDocTypeStyles);
    if (!fDocument.IsValid()) {
        SetResult(kDocumentDoesNotExist, L"Document Id " + std::to_wstring(fDocumentId));
        return;
    }
    if (!fUndoCheckout) {
        CheckinStyles();
        return;
    }
    // The undo sends the id alone, with no file and no styles. If the call fails, the document
    // stays open.
    SCCheckinDocStyles command;
    SDDocStyle record;
    record.SetId(fDocumentId);
    command.AddDocStyle(record);
    command.SetPlainCheckin(true);
    ArdoServerCall call;
    if (call.Execute(command, nullptr, true))
        fDocument.CloseAfterCheckin();
}

void DLOCheckinDocStyles::CheckinStyles()
{
    std::wstring path;
    if (!DLSavedStylesFile(*this, fDocument, L"DLOCheckinDocStyles::Ejecutar", path))
        return;
    SCCheckinDocStyles command;
    DLAddCharacterStyles(fDocument, command);
    // A copy of what is sent; a failed copy is no failure.
    try {
        // Making the backup folder is inside the try as well, so a standard exception there does
        // not stop the check-in either.
        const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
        const std::wstring backup = TwMakeFolder(repository.GetCopyDocStylesPath(fDocumentId));
        TwCopyFile(path, TwJoinPath(backup, TwPlainFileName(path)), true);
    } catch (const std::exception&) {
    }
    std::unique_ptr<TwFile> file = TwOpenUploadFile(path);
    if (!file) {
        SetResult(kFileDoesNotExist, path);
        return;
    }
    SDDocStyle record;
    record.SetId(fDocumentId);
    record.SetFile(file.release(), TwPlainFileName(path));
    command.AddDocStyle(record);
    command.SetWithStyleInfo(fKeepCheckedOut);
    ArdoServerCall call;
    // A document kept checked out stays open with its local files, as it does after a failed call.
    if (!call.Execute(command, nullptr, true) || fKeepCheckedOut)
        return;
    fDocument.CloseAfterCheckin();
    TwControlVersionUtil::CleanDocStyles(fDocumentId);
}
