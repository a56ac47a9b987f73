/*
 * Saves the document, gathers its character style names and uploads both with the file in one
 * command; a document that cannot be saved, located or read sets a result before the server is
 * called.
 */
#include "DLOImportDocStyles.h"

#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

namespace {

constexpr int kFileDoesNotExist = 2;
constexpr int kCouldNotSave = 25;
constexpr int kInternalError = 36;

}  // namespace

DLOImportDocStyles::DLOImportDocStyles(const UIDRef& document, bool signal)
    : DLOrden(kDLOImportDocStyles, signal), fDocument(document)
{
}

bool DLSavedStylesFile(DLOrden& order, DLDocument& document, const wchar_t* where, std::wstring& path)
{
    if (!document.SaveIfModified()) {
        order.SetResult(kCouldNotSave, {});
        return false;
    }
    if (!document.GetFilePath(path)) {
        order.SetResult(kInternalError, where);
        return false;
    }
    return true;
}

void DLOImportDocStyles::Ejecutar()
{
    SCImportDocStyles command;
    std::wstring path;
    if (!DLSavedStylesFile(*this, fDocument, L"DLOImportDocStyles::Ejecutar", path))
        return;
    DLAddCharacterStyles(fDocument, command);
    std::unique_ptr<TwFile> file = TwOpenUploadFile(path);
    if (!file) {
        SetResult(kFileDoesNotExist, path);
        return;
    }
    ArdoServerCall call;
    // release() gives up ownership, so `file` is empty from here on and the null check has to
    // stand before this line.
    command.SetFile(file.release(), TwPlainFileName(path));
    command.SetFileName(TwPlainFileName(path));
    // Closed only after a successful upload; otherwise the document stays open for the user.
    if (call.Execute(command, nullptr, true))
        fDocument.Close();
}
