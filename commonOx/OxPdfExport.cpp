/*
 * Runs the host's PDF export command for one request. The document's page size is reported first,
 * then the named preset is found and its settings are copied into the command, adjusted and
 * completed with the file and the pages. Items to be hidden are hidden just before the export and
 * shown again after it, even when it failed. The host's global error carries the reason for a
 * failure through these steps to the log, so their order matters.
 */
#include "OxPdfExport.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "HostUtils.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDFile.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "IPDFExport.h"
#include "ISession.h"
#include "InterfacePtr.h"

#include <cwctype>

namespace {

// Maps one character at a time, which is enough to compare preset names without regard to case.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// Runs a command; a failure is kept for the caller but does not stop the
// commands that must follow it.
ErrorCode RunRegardless(ICommand* command)
{
    // The host does not process commands while a global error is set. The pending error is
    // therefore taken away for the run and put back with its text, so that the first failure is
    // the one reported.
    const ErrorCode pending = ErrorUtils::PMGetGlobalErrorCode();
    const PMString message = ErrorUtils::PMGetGlobalErrorString();
    if (pending != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    const ErrorCode result = CmdUtils::ProcessCommand(command);
    if (pending != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(pending, &message);
    return result;
}

// The export's result; a failure is logged with the host's reason (its
// callers only say that it failed).
bool Logged(ErrorCode result, const OxPdfExport& request)
{
    // The reason is read from the global error string, so nothing may clear the error between the
    // export and this call.
    if (result != kSuccess)
        ARDO_LOG(error) << L"PDF export to " << request.path << L" failed: "
                        << ErrorUtils::PMGetGlobalErrorString().GetWideString();
    return result == kSuccess;
}

}  // namespace

bool OxRunPdfExport(const OxPdfExport& request)
{
    // Must stay a named local: progress bars are suppressed for as long as it lives, here until
    // the function returns.
    SuppressProgressBarDisplay noProgress;
    InterfacePtr<IDocument> document(request.document, IID_IDOCUMENT);
    InterfacePtr<IPageSetupPrefs> setup(
        document ? static_cast<IPageSetupPrefs*>(QueryPreferences(IID_IPAGESETUPPREFS, document)) : nullptr);
    if (!setup)
        return false;
    // The sizes are handed out before the preset is looked up, so a caller receives them even if
    // the export then fails.
    if (request.pageWidth != nullptr)
        *request.pageWidth = setup->GetWidth();
    if (request.pageHeight != nullptr)
        *request.pageHeight = setup->GetHeight();

    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCmdBoss));
    InterfacePtr<IPDFExportPrefs> prefs(command, IID_IPDFEXPORTPREFS);
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPMUnknown> workspace(session != nullptr ? session->QueryWorkspace() : nullptr);
    InterfacePtr<IPDFExportStyleList> presets(workspace, IID_IPDFEXPORTSTYLELIST);
    if (!command || !prefs || !presets)
        return false;

    PMString wanted(request.presetName);
    // The name is compared as given and must not be translated as a string key.
    wanted.SetTranslatable(false);
    const std::wstring wantedUpper = Upper(wanted.GetWideString());
    int32_t found = -1;
    // The first match ends the search, so among presets that differ only in case the first one
    // listed wins.
    for (int32_t i = 0; i < presets->GetNumStyles() && found < 0; ++i) {
        if (Upper(presets->GetNthStyleName(i).GetWideString()) == wantedUpper)
            found = i;
    }
    if (found < 0) {
        if (request.logMissingPreset) {
            ARDO_LOG(error) << L"Preset " << request.presetName << L" NO encontrado";
        }
        return false;
    }
    InterfacePtr<IPDFExportPrefs> preset(presets->GetNthStyleRef(found), IID_IPDFEXPORTPREFS);
    if (!preset)
        return false;
    prefs->CopyPrefs(preset);
    // These changes must follow CopyPrefs, which would overwrite them. A page export without the
    // server's setting keeps the preset's own marks and bleed.
    if (!request.pageOptions) {
        prefs->SetBleedMode(2);
    } else if (ArdoLoginData::GetInstance().GetServerPref14()) {
        prefs->SetCropMarks(1);
        prefs->SetBleedMode(2);
    }

    InterfacePtr<IIntData> extra(command, IID_IPDFEXPORTEXTRADATA);
    InterfacePtr<IUIFlagData> uiFlags(command, IID_IUIFLAGDATA);
    InterfacePtr<ISysFileData> file(command, IID_ISYSFILEDATA);
    if (extra)
        extra->Set(0);
    if (uiFlags)
        uiFlags->Set(0);
    // Without a place for the file path there is no export, while the two settings above are
    // optional.
    if (!file)
        return false;
    file->Set(IDFile(request.path).GetUTF8Path());
    InterfacePtr<IOutputPages> pages(command, IID_IOUTPUTPAGES);
    if (pages) {
        pages->SetPages(request.pages);
        pages->SetName(request.name);
    }

    if (request.hidden == nullptr || request.hidden->IsEmpty())
        return Logged(CmdUtils::ProcessCommand(command), request);
    Utils<IPageItemUtils> items;
    InterfacePtr<ICommand> hide(items->CreateShowHideCommand(*request.hidden, true));
    // A hide command that cannot be created counts as a failure: the export is skipped, but the
    // show command still runs, as some items may already be hidden.
    const ErrorCode hidden = hide ? CmdUtils::ProcessCommand(hide) : kFailure;
    // Items that could not be hidden are not exported.
    const ErrorCode exported = hidden == kSuccess ? CmdUtils::ProcessCommand(command) : hidden;
    // The items are shown again whatever the export did.
    InterfacePtr<ICommand> show(items->CreateShowHideCommand(*request.hidden, false));
    // After a failed export an ordinary call would be blocked by the pending error and leave the
    // items hidden.
    if (show)
        RunRegardless(show);
    return Logged(exported, request);
}
