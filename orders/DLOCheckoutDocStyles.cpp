/*
 * Fetches all requested styles documents in one server call, then files and opens them one at a
 * time. Attachments land in the user's temporary folder, and each is moved to the folder of its
 * own id before it is opened. The first failure ends the run with a result, leaving the documents
 * already opened as they are.
 */
#include "DLOCheckoutDocStyles.h"

#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "SoapAttachments.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

namespace {

constexpr int kUnableToOpen = 34;
constexpr int kInternalError = 36;

}  // namespace

DLOCheckoutDocStyles::DLOCheckoutDocStyles(bool signal) : DLOrden(kDLOCheckoutDocStyles, signal) {}

void DLOCheckoutDocStyles::Ejecutar()
{
    SCCheckoutDocStyles command;
    for (int32_t id : fDocuments)
        command.AddDocStyleId(id);
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const std::wstring temp = TwMakeFolder(repository.GetTempPath());
    SoapUserContext files;
    files.SetTargetFolder(temp);
    ArdoServerCall call;
    if (!call.Execute(command, &files, true))
        return;
    for (int i = 0; i < command.GetDocStyleCount(); ++i) {
        SDDocStyle record;
        if (!command.GetDocStyle(i, record)) {
            SetResult(kInternalError, {});
            return;
        }
        // The server's name stays a plain name inside the styles folder.
        const std::wstring name = TwPlainFileName(record.GetFileAttachedName());
        const std::wstring folder = TwMakeFolder(repository.GetDocStylesPath(record.GetId()));
        const std::wstring path = TwJoinPath(folder, name);
        // An empty name leaves nothing to move; the test below then reports it as a document that
        // could not be opened.
        if (!name.empty())
            TwRenameFile(TwJoinPath(temp, name), path, true);
        DLDocument document;
        if (name.empty() || !document.Open(path, true)) {
            SetResult(kUnableToOpen, path);
            return;
        }
        // Type and id are set before SaveData so that both are stored; DLOCheckinDocStyles later
        // looks the document up by this pair.
        document.SetDocumentType(kTwDocTypeStyles);
        document.SetDocumentId(record.GetId());
        document.SaveData();
    }
}
