#include "ArdoMStartupShutdown.h"

#include "ArdoClientConfig.h"
#include "ArdoEngine.h"
#include "ArdoEngineCommangManager.h"
#include "ArdoEngineExec.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "CAlert.h"
#include "DLClientServerCall.h"
#include "DLServerClient.h"
#include "IArdoContentManager.h"
#include "IIdleTask.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "SoapExchangeGuard.h"
#include "TwGhostscriptLoader.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <Magick++.h>

#include <dlfcn.h>

namespace {

// The model's idle task on the session, when the session has it.
InterfacePtr<IIdleTask> QueryIdleTask()
{
    ISession* session = GetExecutionContextSession();
    return InterfacePtr<IIdleTask>(session, IID_IARDOENGINEIDLETASK);
}

// The image library keeps process-wide state once it is initialised, as a
// host process that never unloads it expects: it stays loaded even when this
// plug-in's file is unloaded.
void KeepImageLibraryLoaded()
{
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&Magick::InitializeMagick), &library) != 0 && library.dli_fname != nullptr)
        dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::string PluginFile()
{
    InterfacePtr<IPlugInList> plugins(GetExecutionContextSession(), IID_IPLUGINLIST);
    std::string file;
    if (!plugins || plugins->GetPluginFile(kArdoModelPluginID, file) != 1)
        return std::string();
    return file;
}

}  // namespace

void ArdoMStartupShutdown::Startup()
{
    const std::string pluginFile = PluginFile();
    Magick::InitializeMagick(pluginFile.c_str());
    KeepImageLibraryLoaded();
    // PostScript, EPS and PDF images render through the Ghostscript library.
    TwRedirectPostscriptDelegate();

    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetServerPref20(true);
    login.SetClientType(2);

    if (InterfacePtr<IIdleTask> idleTask = QueryIdleTask())
        idleTask->InstallTask(0);

    // Each call of the start-up has the short limit, and an interruption of
    // the host ends the one waiting and skips the rest.
    ArdoStartupExchanges startup(ArdoClientConfig::GetInstance().GetStartupTimeout());
    if (ArdoClientConfig::GetInstance().GetEngineMode())
        StartEngine();
    else
        StartClient();

    if (!login.GetServerPref22())  // logged in
        ArdoPrivileges::GetInstance().Refresh();
}

void ArdoMStartupShutdown::StartClient()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.SetNotLoggedIn(true);

    // Who is logged in on this machine: a desktop client that does not
    // answer leaves the model without a session, and says nothing.
    cdl__DatosSesion_Response session;
    {
        DLClientServerCall call;
        if (call.GetDatosSesion(session) != SOAP_OK)
            return;
    }
    // No user (an id below 1) is no session: nothing to log in with.
    if (session.m_nIDUsuario < 1)
        return;

    ArdoEngine::GetInstance()->StartThread();
    login.SetUserId(session.m_nIDUsuario);
    login.SetUserName(session.m_sUsuario);
    DLServerClient* client = DLServerClient::GetInstance();
    client->SetClientKind(login.GetClientType());
    if (client->Login()) {
        login.SetNotLoggedIn(false);
        client->Start();
        return;
    }
    ArdoEngine::GetInstance()->Stop();
    CAlert::StartupModalAlert(PMString(TwTranslate(kLoginErrorText), PMString::kDontTranslateDuringCall), 0, 1, 3);
}

void ArdoMStartupShutdown::StartEngine()
{
    ARDO_LOG(info) << L"Initializing Ardo Engine";
    // (The model's database observers are suspended here for the whole
    // engine session once the model utilities exist.)
    const ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    DLServerClient* client = DLServerClient::GetInstance();
    client->SetClientKind(4);
    client->SetUserName(config.GetEngineUserName());
    client->SetPassword(config.GetEnginePassword());
    ArdoEngine::GetInstance()->StartThread();
    // Whatever the login answers, the connection keeps trying.
    client->Login();
    client->Start();
}

void ArdoMStartupShutdown::Shutdown()
{
    // What the shutdown needs of the session is taken before anything lets
    // go of it: the last release of the login data or of an idle task may
    // take the session with it, and the content manager is reached through
    // the session.
    InterfacePtr<IArdoContentManager> contents{TwQuerySessionInterface<IArdoContentManager>()};
    if (InterfacePtr<IIdleTask> idleTask = QueryIdleTask())
        idleTask->UninstallTask();
    // No idle pass runs the engine's commands any more: those still queued
    // are answered with an error, so that no request thread waits for ever.
    ArdoEngineCommangManager::GetInstance().Close(TwTranslate(L"The engine stopped before running the command"));
    ArdoEngineLocalRequests::GetInstance().JoinAll();
    // (The text update manager's edit state is reset here once it keeps one.)
    // The calls of the shutdown (unregistering, logging out) have the short
    // limit and end on an interruption.
    ArdoStartupExchanges shutdown(ArdoClientConfig::GetInstance().GetStartupTimeout());
    ArdoEngine::GetInstance()->Stop();
    if (ArdoClientConfig::GetInstance().GetEngineMode()) {
        ARDO_LOG(info) << L"Stopping Ardo Engine";
    }
    ArdoPrivileges::GetInstance().Disconnect();
    DLServerClient::GetInstance()->Stop();
    ArdoLoginData::GetInstance().Disconnect();
    if (contents)
        contents->ReleaseAll();
    TwRestorePostscriptDelegate();
}

CREATE_PMINTERFACE(ArdoMStartupShutdown, kArdoMStartupShutdownImpl.Get());
