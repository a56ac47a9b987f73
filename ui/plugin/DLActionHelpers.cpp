/*
 * Does the user-facing side of checking documents in, undoing check-outs and fetching libraries
 * from the server. A page document's check-in goes from DLCheckInFrontDocument to
 * DLCheckInWithOptions, which runs the autotag pass, gathers eis and pages into one request, asks
 * for stages and hands the request to the installed runner or to RunCheckIn. Questions and
 * messages go through one shared set of prompts, with the Tw dialogs as the fallback for an empty
 * prompt. DLInstallOrderUISteps registers these functions as the orders' UI steps. The library
 * check-out marks each library it opens with its id, and the read-only query finds libraries by
 * that mark.
 */
#include "DLActionHelpers.h"

#include "ArdoClientConfig.h"
#include "ArdoErrorManager.h"
#include "ArdoItemContainer.h"
#include "ArdoLibrary.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "DLOCheckinDocStyles.h"
#include "DLOImportDocStyles.h"
#include "DLODepositarPagina.h"
#include "DLODeshacerRetirarPagina.h"
#include "DLOrden.h"
#include "DLOrderHooks.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "ISession.h"
#include "TwUTF8Conv.h"
#include "InterfacePtr.h"
#include "OxLibrary.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwMessageBox.h"
#include "TwOxPageData.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <set>

namespace {

constexpr int kWarningIcon = 2;
// Codes handed to ArdoReportErrorCode by the library check-out: 36 for a reply record that cannot
// be read, 34 with the file's path for a library that does not open.
constexpr int kInternalError = 36;
constexpr int kUnableToOpen = 34;

// Built anew on each call from the current user name, so a change of user takes effect at the next
// call.
DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

// The libraries open in the host, in the host's order.
std::vector<OxLibrary> OpenLibraries()
{
    std::vector<OxLibrary> libraries;
    for (const UIDRef& library : ArdoOpenLibraries())
        libraries.emplace_back(library);
    return libraries;
}

// "name(<id>).ext" is stored as "name.ext".
std::wstring LibraryFileName(const std::wstring& received, int id)
{
    std::wstring name = TwPlainFileName(received);
    // The marker includes the dot, so only an id directly before a dot is dropped: for id 12,
    // "Logos(12).x" becomes "Logos.x", while "Logos(12)b.x" and "Logos(7).x" stay as they are.
    const std::wstring marker = L"(" + std::to_wstring(id) + L").";
    for (size_t at = name.find(marker); at != std::wstring::npos; at = name.find(marker, at + 1))
        name.replace(at, marker.size(), L".");
    return name;
}

// Returned by mutable reference, so SetDLUIPrompts and the dialog functions work on the same
// object; it is made on first use.
DLUIPrompts& Prompts()
{
    static DLUIPrompts prompts;
    return prompts;
}

// Empty until SetDLCheckInRunner fills it; DLCheckInWithOptions tests it for that.
DLCheckInRunner& CheckInRunner()
{
    static DLCheckInRunner runner;
    return runner;
}

// The check-in order run at once, its result shown.
DLCheckInOutcome RunCheckIn(DLDocument& /*document*/, const DLCheckInRequest& request)
{
    DLODepositarPagina order(false, request.revision, request.layout, request.content);
    for (int ei : request.eiIds)
        order.AddEi(ei);
    for (int page : request.pageIds)
        order.AddPage(page);
    // Stages are passed on only when there are some. The maps stay empty when the stage dialog was
    // not shown or was closed without OK.
    if (!request.pageStages.empty())
        order.SetPageStages(request.pageStages);
    if (!request.eiStages.empty())
        order.SetEiStages(request.eiStages);
    order.Run();
    DLShowOrderResult(order);
    // The outcome carries the order's own code and message, after the user has already been shown
    // them; a caller that shows them again would repeat the message.
    return {order.GetResultCode(), order.GetResultMessage()};
}

// The styles document's check-in or undone check-out, its result shown.
void RunStylesCheckIn(int documentId, bool undo, bool keepCheckedOut)
{
    DLOCheckinDocStyles order(true);
    order.SetDocumentId(documentId);
    order.SetUndoCheckout(undo);
    order.SetKeepCheckedOut(keepCheckedOut);
    order.Run();
    DLShowOrderResult(order);
}

}  // namespace

const DLUIPrompts& GetDLUIPrompts() { return Prompts(); }

// Replaces the whole set at once. A member left empty makes its dialog function fall back to the
// Tw dialog, so a default-made DLUIPrompts restores the normal dialogs.
void SetDLUIPrompts(const DLUIPrompts& prompts) { Prompts() = prompts; }

int DLAskYesNo(int icon, const std::wstring& title, const std::wstring& text)
{
    if (Prompts().askYesNo)
        return Prompts().askYesNo(icon, title, text);
    return TwAskYesNo(icon, juce::String(title.c_str()), juce::String(text.c_str()));
}

void DLShowMessage(int icon, const std::wstring& title, const std::wstring& text)
{
    // Logged before the prompt is chosen, so the log has the message even when an installed prompt
    // takes it over.
    ARDO_LOG(info) << L"Message \"" << title << L"\": " << text;
    if (Prompts().showMessage) {
        Prompts().showMessage(icon, title, text);
        return;
    }
    TwShowMessage(icon, juce::String(title.c_str()), juce::String(text.c_str()));
}

// The value is passed by reference to whichever dialog answers, so the caller reads the entered
// text from it.
int DLAskText(int icon, const std::wstring& title, const std::wstring& text, std::wstring& value)
{
    if (Prompts().askText)
        return Prompts().askText(icon, title, text, value);
    return TwAskText(icon, juce::String(title.c_str()), juce::String(text.c_str()), value);
}

int DLAskYesNoWithDetails(int icon, const std::wstring& title, const std::wstring& text, const std::wstring& details)
{
    // There is no separate prompt for details: askYesNo serves both questions and gets the details
    // appended directly to the text, with nothing put between them.
    if (Prompts().askYesNo)
        return Prompts().askYesNo(icon, title, text + details);
    return TwAskYesNoWithDetails(icon, juce::String(title.c_str()), juce::String(text.c_str()),
                                 juce::String(details.c_str()));
}

void DLShowMessageWithDetails(int icon, const std::wstring& title, const std::wstring& text,
                              const std::wstring& details)
{
    // Has its own prompt, showDetails; an installed showMessage alone does not catch these
    // messages.
    if (Prompts().showDetails) {
        Prompts().showDetails(icon, title, text, details);
        return;
    }
    TwShowMessageWithDetails(icon, juce::String(title.c_str()), juce::String(text.c_str()),
                             juce::String(details.c_str()));
}

void DLShowOrderResult(const DLOrden& order)
{
    // An order without a result stays silent. One with a result is shown whatever its code, with
    // the text the error manager makes of code and message.
    if (!order.HasResult())
        return;
    DLShowMessage(kWarningIcon, L"Ardo",
                  ArdoErrorManager::GetInstance()->GetErrorText(order.GetResultCode(), order.GetResultMessage()));
}

std::string DLUrlOpener()
{
    const std::wstring opener = ArdoClientConfig::GetInstance().GetUrlOpener();
    // An empty setting means xdg-open, so the caller gets a command name in either case.
    return TwUTF8Conv::Narrow(opener.empty() ? L"xdg-open" : opener);
}

void ArdoReportErrorCode(int code, const std::wstring& text)
{
    ArdoErrorManager::GetInstance()->ReportError(code, text, {});
}

std::wstring DLGetLocalPageFilePath(int id, const std::wstring& extension)
{
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const boost::filesystem::path folder(repository.GetTempPath());
    // The folder is created here, so a caller can write to the returned path at once;
    // create_directories throws if it fails.
    boost::filesystem::create_directories(folder);
    // The extension comes without its dot: id 42 with "abc" gives "p42(00000).abc".
    const std::wstring name = L"p" + std::to_wstring(id) + L"(00000)." + extension;
    return (folder / name).wstring();
}

namespace {

// Compared with GetDocumentType. A front document of another type, 3 for example, is passed over
// silently by both the check-in and the undo.
constexpr int kPageDocument = 1;
constexpr int kStylesDocument = 9;

}  // namespace

void DLCheckInFrontDocument(bool revision, bool layout, bool content)
{
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return;
    if (document.GetDocumentType() == kPageDocument)
        DLCheckInWithOptions(document, revision, layout, content);
    else if (document.GetDocumentType() == kStylesDocument)
        RunStylesCheckIn(document.GetDocumentId(), false, revision);
}

void DLUndoCheckOutFrontDocument()
{
    DLDocument document;
    if (!document.AttachToFrontDocument())
        return;
    if (document.GetDocumentType() == kPageDocument) {
        std::set<int32_t> eis;
        document.GetEiIdsWithFlagEditable(eis);
        document.GetEiIdsWithFlagEditable2(eis);
        // With no editable ei there is nothing to undo, so no order runs and no message appears.
        if (eis.empty())
            return;
        DLODeshacerRetirarPagina order(false);
        for (int ei : eis)
            order.AddEi(ei);
        order.Run();
        DLShowOrderResult(order);
    } else if (document.GetDocumentType() == kStylesDocument) {
        // Undoing uses the same order as the styles check-in, told apart by the undo flag alone.
        RunStylesCheckIn(document.GetDocumentId(), true, false);
    }
}

void DLImportDocumentStyles(const UIDRef& document)
{
    if (document == UIDRef::gNull)
        return;
    DLOImportDocStyles order(document, true);
    order.Run();
    DLShowOrderResult(order);
}

void DLCheckDeletedEis(DLDocument& document)
{
    std::set<int32_t> ids;
    document.GetEiIds(ids);
    std::set<int32_t> deleted;
    // Nothing is reattached if the query returns false or finds no deleted ei.
    if (!DLDocument::AskDeletedEis(ids, deleted))
        return;
    if (!deleted.empty())
        document.ReattachItemsOfDeletedEis(deleted);
}

// Fills the request's ids and the two sets offered in the stage dialog. On false, when the
// document has no editable ei, request and sets are left untouched.
bool DLGetCheckInObjects(DLDocument& document, DLCheckInRequest& request, std::set<int32_t>& stagePages,
                         std::set<int32_t>& stageEis)
{
    std::set<int32_t> eis;
    document.GetEiIdsWithFlagEditable(eis);
    document.GetEiIdsWithFlagEditable2(eis);
    if (eis.empty())
        return false;
    request.eiIds.assign(eis.begin(), eis.end());
    // Eis of type 1 are checked in like the others but are not offered for a stage change.
    for (int32_t ei : eis)
        if (document.GetEiType(ei) != 1)
            stageEis.insert(ei);
    std::vector<DLPage> pages;
    document.GetPagesOfEis(eis, pages);
    for (const DLPage& page : pages) {
        const TwOxPageData data(page.GetUIDRef());
        // A page id of 0 is left out of both lists: pages with ids 7, 0 and 9 give 7 and 9.
        if (data.GetPageId() != 0) {
            request.pageIds.push_back(data.GetPageId());
            stagePages.insert(data.GetPageId());
        }
    }
    return true;
}

void DLInstallOrderUISteps(bool installed)
{
    // Starts out default-made, so installing with false replaces the earlier steps with these
    // defaults.
    DLOrderUISteps steps;
    if (installed) {
        steps.askYesNo = &DLAskYesNo;
        steps.showMessage = &DLShowMessage;
        steps.askYesNoWithDetails = &DLAskYesNoWithDetails;
        steps.showMessageWithDetails = &DLShowMessageWithDetails;
        steps.checkIn = &DLCheckInWithOptions;
        steps.localPageFilePath = &DLGetLocalPageFilePath;
    }
    DLSetOrderUISteps(steps);
}

// An empty runner brings RunCheckIn back.
void SetDLCheckInRunner(DLCheckInRunner runner) { CheckInRunner() = std::move(runner); }

DLCheckInOutcome DLCheckInWithOptions(DLDocument& document, bool revision, bool layout, bool content)
{
    // 1. The autotag pass.
    if (document.IsValid() && !ArdoLoginData::GetInstance().GetServerPref50()) {
        // Pass and save come before DLGetCheckInObjects, so eis and pages are read from the
        // document as the pass left it.
        DLRunAutotagPass(document);
        document.SaveData();
    }
    DLCheckInRequest request;
    request.revision = revision;
    request.layout = layout;
    request.content = content;
    std::set<int32_t> dialogPages;
    std::set<int32_t> dialogEis;
    // Without an editable ei the check-in ends here with a default outcome, though the autotag
    // pass and the save may already have taken place.
    if (!DLGetCheckInObjects(document, request, dialogPages, dialogEis))
        return {};
    // 6. The stages; a dialog closed without OK keeps the server's.
    if (ArdoLoginData::GetInstance().GetServerPref20() && !revision) {
        // Reached only with server preference 20 on and for a check-in that is no revision.
        DLStageChanges changes;
        if (DLAskStageChanges(document.GetDocumentId(), dialogPages, dialogEis, changes)) {
            request.pageStages = changes.pages;
            request.eiStages = changes.eis;
        }
    }
    // The runner takes the place of RunCheckIn entirely, including the showing of the result.
    if (CheckInRunner())
        return CheckInRunner()(document, request);
    return RunCheckIn(document, request);
}

// Adds to the caller's set; if the server call fails, the set stays as it was.
void ArdoGetAutoloadLibraries(std::set<int>& ids)
{
    SCGetAutoloadLibrary command;
    command.SetUserId(ArdoLoginData::GetInstance().GetUserId());
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    for (int i = 0; i < command.GetLibraryIdCount(); ++i)
        ids.insert(command.GetLibraryId(i));
}

void ArdoGetOpenReadOnlyLibraries(std::set<int>& ids)
{
    for (const OxLibrary& library : OpenLibraries()) {
        int id = 0;
        // ArdoCheckOutLibraries stores the id in "ReadOnly" for read-only copies and 0 for
        // editable ones, so a nonzero value both marks the copy and names the library.
        if (library.GetIntProperty(L"ReadOnly", id, 0) && id != 0)
            ids.insert(id);
    }
}

void ArdoCheckOutLibraries(const std::set<int>& ids, bool readOnly, bool replaceOpen, bool showErrors)
{
    SCCheckoutLibraries command;
    for (int id : ids)
        command.AddLibraryId(id);
    command.SetReadOnly(readOnly);
    const DLRepositorioLocal repository = UserRepository();
    const std::wstring temp = repository.GetTempPath();
    // The folder has to exist before the call is given it; the loop below looks there for each
    // received file.
    boost::filesystem::create_directories(TwWidePath(temp));
    SoapUserContext files(temp);
    ArdoServerCall call;
    if (!call.Execute(command, &files, showErrors))
        return;
    // After each library record handled (opened, kept open or failed), the
    // reply's update group reaches the items.
    const auto applyUpdates = [&command] {
        ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
    };
    for (int i = 0; i < command.GetLibraryCount(); ++i) {
        SDLibrary record;
        if (!command.GetLibrary(i, record)) {
            if (showErrors)
                ArdoReportErrorCode(kInternalError, std::wstring());
            break;
        }
        const int id = record.GetId();
        const std::wstring attached = TwPlainFileName(record.GetFileAttachedName());
        const std::wstring received = TwPathWide(TwWidePath(temp) / TwWidePath(attached));
        const int32_t kind = readOnly ? ArdoLibrary::kReadOnly : ArdoLibrary::kEditable;
        // An open copy to be replaced goes with its file; a file is kept
        // while its library stays open.
        if (replaceOpen)
            if (ArdoLibrary open(id, kind); open.GetUIDRef() != UIDRef::gNull)
                open.CloseAndRemoveFile();
        // Looked up again because the copy may just have been closed. If one is still open it
        // wins, and the newly received file is discarded.
        if (ArdoLibrary(id, kind).GetUIDRef() != UIDRef::gNull) {
            TwRemoveFileIfExists(received);
        } else if (!attached.empty()) {
            const boost::filesystem::path folder = TwWidePath(repository.GetLibrariesPath(id));
            boost::filesystem::create_directories(folder);
            const std::wstring target = TwPathWide(folder / TwWidePath(LibraryFileName(attached, id)));
            TwRenameFile(received, target, true);
            OxLibrary library;
            if (library.Open(target)) {
                // One property holds the id and the other 0: library 12 gets ID 0 and ReadOnly 12
                // when read-only, ID 12 and ReadOnly 0 when editable.
                library.SetIntProperty(L"ID", readOnly ? 0 : id);
                library.SetIntProperty(L"ReadOnly", readOnly ? id : 0);
            } else {
                if (showErrors)
                    ArdoReportErrorCode(kUnableToOpen, target);
                // The file that would not open is removed, the updates are still applied, and the
                // remaining records are given up; libraries opened earlier in the loop stay open.
                TwRemoveFileIfExists(target);
                applyUpdates();
                break;
            }
        }
        applyUpdates();
    }
}
