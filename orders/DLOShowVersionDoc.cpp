/*
 * Turns each requested version into a file in its document's version folder, then into an open
 * document stripped of its editorial data. Ejecutar chooses the route per entry: a server version
 * is downloaded into the temp folder and renamed into place, a local one is copied from the backup
 * folder. Both routes leave a target that is already open alone, and both end in DetachDocument
 * or, when the file does not open, in AskRemoveLocalInfo. An entry with no usable file is passed
 * over and the run goes on with the next.
 */
#include "DLOShowVersionDoc.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLOrderHooks.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "IArdoContentManager.h"
#include "ICommand.h"
#include "IDocumentStructure.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "HostLayoutIDs.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwProgressManager.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <cstdio>

namespace {

constexpr int kQuestionIcon = 1;

DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return TwPathWide(TwWidePath(folder) / TwWidePath(name));
}

// The document's version folder, made when missing.
std::wstring VersionFolder(int documentId)
{
    const std::wstring folder = UserRepository().GetVersionControlPath(documentId);
    boost::filesystem::create_directories(TwWidePath(folder));
    return folder;
}

// Callers test this before renaming or copying onto a path, so that the file behind an open
// document is not replaced.
bool IsOpen(const std::wstring& path) { return DLDocument(path).IsValid(); }

// Removes the tag attribute from the whole text of every story, the last
// story first.
void ClearTagAttributes(const DLDocument& document)
{
    std::vector<UIDRef> stories = TwListedRefs<IStoryList>(document.GetUIDRef());
    for (auto story = stories.rbegin(); story != stories.rend(); ++story) {
        InterfacePtr<ITextModel> text(*story, IID_ITEXTMODEL);
        InterfacePtr<ITextModelCmds> commands(*story, IID_ITEXTMODELCMDS);
        // A story that lacks either interface is skipped and the rest are still cleared.
        if (!text || !commands)
            continue;
        // Starting at 0 with the model's total length covers the whole story, so no tagged run at
        // either end is left.
        InterfacePtr<ICommand> command(
            commands->RemoveAttributesCmd(0, text->TotalLength(), {kTwDLTagAttrBoss}, kCharAttrStrandBoss));
        if (command)
            CmdUtils::ProcessCommand(command.get());
    }
}

// Expects page data and the EI table to be gone already, as DetachDocument arranges. The save here
// stores those earlier changes; what this function changes itself is stored by DetachDocument's
// closing save.
void StripEditorialData(DLDocument& document)
{
    document.SaveIfModified();
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, true);
    for (DLPageItem& item : items) {
        // Both the lock and the lock state are cleared, since the copy must carry neither.
        item.SetLocked(false);
        item.SetLockState(false);
        item.ResetDataKeepBinary();
    }
    ClearTagAttributes(document);
    std::vector<DLPage> pages;
    document.GetPages(pages);
    for (const DLPage& page : pages) {
        TwOxPageData data(page.GetUIDRef());
        data.Remove();
    }
}

}  // namespace

DLOShowVersionDoc::DLOShowVersionDoc(bool signal) : DLOrden(kDLOShowVersionDoc, signal) {}

// Entries are shown in the order they were added, duplicates included. The file name is read only
// for local entries; the version number of a local entry serves only the log message.
void DLOShowVersionDoc::AddVersion(int documentId, int version, bool local, const std::wstring& fileName)
{
    fVersions.push_back({documentId, version, local, fileName});
}

void DLOShowVersionDoc::Ejecutar()
{
    // One step for the analysis plus one per version: three versions give 4 steps.
    TwProgressManager::BeginTasks(L"Mostrando Versiones", static_cast<int32_t>(fVersions.size()) + 1);
    TwProgressManager::SetTaskStatus(L"Analizando versiones");
    TwProgressManager::NextTask();
    for (const Version& entry : fVersions) {
        try {
            if (!entry.local) {
                DownloadVersion(entry.documentId, entry.version);
                TwProgressManager::NextTask();
            } else {
                // A name from outside stays a plain name inside the folder.
                const std::wstring name = TwPlainFileName(entry.fileName);
                if (!name.empty() && !IsOpen(Join(VersionFolder(entry.documentId), name)))
                    OpenLocalVersion(entry.documentId, name);
                TwProgressManager::NextTask();
            }
        } catch (const boost::filesystem::filesystem_error& error) {
            // This entry is skipped; the next ones still run.
            ARDO_LOG(error) << L"Cannot show version " << entry.version << L" of document " << entry.documentId
                            << L": " << error.what();
        }
    }
    TwProgressManager::EndTasks();
}

void DLOShowVersionDoc::DownloadVersion(int documentId, int version)
{
    const std::wstring temp = UserRepository().GetTempPath();
    // The folder must exist before the call, because the attachment is received there.
    boost::filesystem::create_directories(TwWidePath(temp));
    SCDownloadDocVersion command;
    command.SetIntParam(0, documentId);
    command.SetIntParam(1, version);
    command.SetBoolParam(2, false);
    SoapUserContext files(temp);
    ArdoServerCall call;
    if (!call.Execute(command, &files, true))
        return;
    // The name comes from the reply, so it is reduced to a plain file name before it is joined to
    // a folder; an empty result ends this entry.
    const std::wstring attached = TwPlainFileName(command.GetAttachedFileNameResult(0));
    if (attached.empty())
        return;
    const std::wstring downloaded = Join(temp, attached);
    const std::wstring named = TwPlainFileName(command.GetStringResult(2));
    // The reply's own name is preferred, with the attachment's extension added: "Portada" with
    // attachment "x17.indd" gives "Portada.indd", and an empty name gives "x17.indd".
    const std::wstring target =
        Join(VersionFolder(documentId), named.empty() ? attached : named + TwPathWide(TwWidePath(attached).extension()));
    if (IsOpen(target)) {
        // The open copy stays as it is, so the fresh download is of no use and would otherwise
        // remain in the temp folder.
        TwRemoveFileIfExists(downloaded);
        return;
    }
    TwRenameFile(downloaded, target, true);
    DLDocument document;
    if (!document.Open(target, true)) {
        AskRemoveLocalInfo(documentId, target);
        return;
    }
    DetachDocument(document);
}

void DLOShowVersionDoc::OpenLocalVersion(int documentId, const std::wstring& fileName)
{
    if (fileName.empty())
        return;
    std::wstring source = Join(UserRepository().GetCopyPagesPath(documentId), fileName);
    // Only the source gets the default extension: "copia3" is looked up as "copia3.indd", while
    // the target keeps the name as given, which is the one Ejecutar tested with IsOpen.
    if (!TwWidePath(source).has_extension())
        source += L".indd";
    if (!boost::filesystem::exists(TwWidePath(source)))
        return;
    const std::wstring target = Join(VersionFolder(documentId), fileName);
    if (IsOpen(target))
        return;
    TwCopyFile(source, target, true);
    DLDocument document;
    if (document.Open(target, true))
        DetachDocument(document);
    else
        AskRemoveLocalInfo(documentId, target);
}

void DLOShowVersionDoc::DetachDocument(DLDocument& document)
{
    std::vector<DLPage> pages;
    document.GetPages(pages);
    for (DLPage& page : pages)
        page.RemoveData();
    // Reloaded after the pages have lost their data, so that the document object does not go on
    // working with what it read before.
    document.ReloadData();
    document.ClearEiTable();
    StripEditorialData(document);
    document.RemoveAllAnnotations();
    // Must stay last: a removal placed after it would not reach the file.
    document.SaveIfModified();
}

void DLOShowVersionDoc::AskRemoveLocalInfo(int documentId, const std::wstring& path)
{
    const std::wstring format =
        TwTranslate(L"Can not find document:\n%s\nDo you want to remove local document information?");
    std::wstring text = format;
    const size_t at = text.find(L"%s");
    // The path is put in by plain text replacement, not by a format function, so percent signs in
    // it stay literal. Only the first "%s" is replaced, and a translation without one is shown
    // unchanged.
    if (at != std::wstring::npos)
        text.replace(at, 2, path);
    // Any answer other than 1 leaves the local information untouched.
    if (DLOrderAskYesNo(kQuestionIcon, TwTranslate(L"Ardo"), text) != 1)
        return;
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (contents) {
        contents->ReleaseDocument(documentId);
        // The release is followed by a save of the context, so that it outlasts the session.
        contents->SaveContext();
    }
}
