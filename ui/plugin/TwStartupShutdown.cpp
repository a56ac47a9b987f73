#include "TwStartupShutdown.h"

#include "ArdoAutotagEngine.h"
#include "ArdoAutotagPanel.h"
#include "ArdoChangeStageDialog.h"
#include "ArdoContentPalette.h"
#include "ArdoTagTaskManager.h"
#include "ArdoClientConfig.h"
#include "ArdoCurrentSelection.h"
#include "ArdoDAMBinaries.h"
#include "ArdoDisplayStatusManager.h"
#include "ArdoItemMenuActions.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoMathManager.h"
#include "ArdoPrivileges.h"
#include "CAlert.h"
#include "DLActionHelpers.h"
#include "DLCheckinLocks.h"
#include "DLDocument.h"
#include "DLMiniRequestHandlers.h"
#include "DLMiniSSvrImpl.h"
#include "DLOrdenManager.h"
#include "DLOrderHooks.h"
#include "DLRepositorioLocal.h"
#include "IArdoContentManager.h"
#include "IIdleTask.h"
#include "IMainWindow.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwDialogPictures.h"
#include "TwFileUtils.h"
#include "TwLayerTools.h"
#include "TwLocalFolder.h"
#include "ISelectionObserver.h"
#include "TwJuceRunLoop.h"
#include "TwModalDialog.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"
#include "TwUIIDs.h"

#include <exception>
#include <set>

namespace {

constexpr int kMiniServerBacklog = 100;

// ArdoModel has no server session.
bool IsLocalMode() { return ArdoLoginData::GetInstance().GetServerPref22(); }

bool IsEngineMode() { return ArdoClientConfig::GetInstance().GetEngineMode(); }

// What an earlier run left in the user's read-only and temporary folders
// goes; a folder that cannot be emptied (or a user's repository that cannot
// be named) is logged and start-up goes on.
void EmptyWorkFolders(const std::wstring& userName)
{
    try {
        const DLRepositorioLocal repository(TwGetLocalFolder(userName));
        TwRemoveFolderContents(repository.GetReadOnlyRoot());
        TwRemoveFolderContents(repository.GetTempPath());
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"Cannot empty the local repository folders: " << error.what();
    }
}

// ArdoModel's content store takes up the contents and pending content files
// that the last run saved.
void ReloadContents()
{
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return;
    InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
    InterfacePtr<IArdoContentManager> contents(workspace, IID_IARDOCONTENTMANAGER);
    if (contents && !contents->LoadContext()) {
        ARDO_LOG(warning) << L"The saved state of the content store could not be read";
    }
}

IIdleTask* QueryIdleTask()
{
    ISession* session = GetExecutionContextSession();
    return session != nullptr ? static_cast<IIdleTask*>(session->QueryInterface(IID_ITWIDLETASK)) : nullptr;
}

IActiveSelectionObserver* QuerySelectionObserver()
{
    ISession* session = GetExecutionContextSession();
    return session != nullptr ? static_cast<IActiveSelectionObserver*>(session->QueryInterface(IID_ITWSELECTIONOBSERVER))
                              : nullptr;
}

void AttachSelectionObserver()
{
    if (InterfacePtr<IActiveSelectionObserver> observer{QuerySelectionObserver()})
        observer->AutoAttach();
}

void KeepMainWindowHandle()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> application(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IMainWindow> window(application, IID_IMAINWINDOW);
    if (window)
        DLSetMainWindowHandle(window->GetMainWindowHandle());
}

// The check-in's stage step: the change-stage dialog, shown only when the
// server reports objects the user may move; true when the user pressed OK.
bool AskStageChanges(int32_t documentId, const std::set<int32_t>& pages, const std::set<int32_t>& eis,
                     DLStageChanges& changes)
{
    ArdoChangeStageDialog dialog(documentId, pages, eis);
    if (!dialog.HasRows() || TwRunModalDialog(&dialog, std::wstring(), false) != 1)
        return false;
    dialog.GetChangedPageStages(changes.pages);
    dialog.GetChangedEIStages(changes.eis);
    return true;
}

// The check-in's autotag pass: the engine over the document.
void RunAutotagPass(DLDocument& document) { ArdoAutotagEngine(document.GetUIDRef()).Run(); }

void SetStageStep(bool installed)
{
    DLOrderHooks hooks = DLGetOrderHooks();
    hooks.changeStage = installed ? &AskStageChanges : nullptr;
    hooks.autotag = installed ? &RunAutotagPass : nullptr;
    DLSetOrderHooks(hooks);
}

// The orders' refresh of the open content palette, and the palette's
// collection of the selected boxes for an entity.
void SetContentPaletteSteps(bool installed)
{
    DLOrderHooks hooks = DLGetOrderHooks();
    hooks.refreshContentTree = nullptr;
    hooks.refreshItemsView = nullptr;
    if (installed) {
        hooks.refreshContentTree = [] {
            if (ArdoContentPalette* palette = ArdoContentPalette::GetInstance())
                palette->RefreshContentTree();
        };
        hooks.refreshItemsView = [] {
            if (ArdoContentPalette* palette = ArdoContentPalette::GetInstance())
                palette->RefreshItemsView();
        };
    }
    DLSetOrderHooks(hooks);
    ArdoContentPalette::SetSelectionCollector(
        installed ? ArdoContentPalette::SelectionCollector(
                        [](UIDList& items) { ArdoTagTaskManager::CollectSelectionForEI(items, nullptr); })
                  : nullptr);
}

void RunDeferredInitialisers()
{
    try {
        TwPostInitManager::GetInstance().RunAll();
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"A deferred initialiser failed: " << error.what();
    }
}

// The user's autoload libraries and those left open read-only by an earlier
// run are checked out read-only afresh, replacing the open copies.
void CheckOutAutoloadLibraries()
{
    try {
        std::set<int> ids;
        ArdoGetAutoloadLibraries(ids);
        ArdoGetOpenReadOnlyLibraries(ids);
        ArdoCheckOutLibraries(ids, true, true, false);
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"The autoload libraries could not be checked out: " << error.what();
    }
}

}  // namespace

TwStartupShutdown::TwStartupShutdown(IPMUnknown* boss) : CPMUnknown(boss) {}

// A mini server still held (no shutdown came) is stopped with its threads.
TwStartupShutdown::~TwStartupShutdown() = default;

void TwStartupShutdown::Startup()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    ArdoDAMInstallItemOperations();
    ArdoInstallItemMenuActions();
    TwInstallDialogPictures(GetExecutionContextSession());
    // The autotag tools' selection shows in the autotag panel.
    gArdoAutotagShowSelection = &ArdoAutotagShowSelection;
    // Without a server session no display state is read or written. The
    // selection observer still follows the front document: its local users
    // decide whether the local user stays logged in.
    if (IsLocalMode()) {
        ArdoDisplayStatusManager::GetInstance().SetDisabled(true);
        AttachSelectionObserver();
    }
    if (!IsLocalMode() && !IsEngineMode())
        StartClient();
    DLDocument::CloseAllServerDocuments();
    RunDeferredInitialisers();
    if (!IsLocalMode() && !IsEngineMode())
        CheckOutAutoloadLibraries();
}

void TwStartupShutdown::StartClient()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    ReloadContents();
    if (login.GetSessionId() != 0) {
        EmptyWorkFolders(login.GetUserName());
        // Documents an unfinished check-in of an earlier run left locked.
        DLReleaseCheckinLocks();
    }
    if (InterfacePtr<IIdleTask> idleTask{QueryIdleTask()}) {
        idleTask->InstallTask(0);
        SetStageStep(true);
        SetContentPaletteSteps(true);
        KeepMainWindowHandle();
        AttachSelectionObserver();
        StartMiniServer();
    }
    // The formula panel's link does not wait on the idle task.
    ArdoMathManager::GetInstance().Start();
}

void TwStartupShutdown::StartMiniServer()
{
    DLInstallMiniRequestHandlers();
    DLOrdenManager::GetInstance().Open();
    auto server = std::make_unique<DLMiniSSvrImpl>("localhost", ArdoClientConfig::GetInstance().GetLocalPort1(),
                                                   kMiniServerBacklog);
    bool started = false;
    try {
        started = server->Start();
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"The mini server's thread could not be started: " << error.what();
    }
    if (started) {
        fMiniServer = std::move(server);
        return;
    }
    const std::wstring text = TwTranslate(L"Error initializing client comunications.\n") + server->GetLastError() +
                              TwTranslate(L"\nArdo will not be available.\nPlease close InDesign and try again.");
    server.reset();
    CAlert::StartupModalAlert(PMString(text, PMString::kDontTranslateDuringCall), 0, 1, 3);
}

void TwStartupShutdown::Shutdown()
{
    if (!IsLocalMode() && !IsEngineMode()) {
        ArdoMathManager::GetInstance().Stop();
        InterfacePtr<IIdleTask> idleTask(QueryIdleTask());
        if (idleTask)
            idleTask->UninstallTask();
        SetStageStep(false);
        SetContentPaletteSteps(false);
    }
    if (InterfacePtr<IActiveSelectionObserver> observer{QuerySelectionObserver()})
        observer->AutoDetach();
    // Whatever the mode says now, a running mini server stops: none of its
    // threads outlives the plug-in.
    if (fMiniServer) {
        fMiniServer->Stop();
        fMiniServer.reset();
    }
    ArdoDAMRemoveItemOperations();
    // The session ends: panels closed after it keep their display state to
    // themselves (a server call now would only fail, in a dialog).
    ArdoDisplayStatusManager::GetInstance().SetDisabled(true);
    ArdoRemoveItemMenuActions();
    TwRemoveDialogPictures(GetExecutionContextSession());
    gArdoAutotagShowSelection = nullptr;
    ArdoPrivileges::GetInstance().Disconnect();
    ArdoCurrentSelection::GetInstance().Clear();
    ArdoLoginData::GetInstance().Disconnect();
    // JUCE's descriptors go back before the host lets go of its session.
    TwDetachJuceRunLoop();
}

CREATE_PMINTERFACE(TwStartupShutdown, kTwStartupShutdownImpl.Get());
