#include "TwStartupShutdown.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DLRepositorioLocal.h"
#include "IArdoContentManager.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwUIIDs.h"

#include <boost/filesystem.hpp>

namespace {

// ArdoModel has no server session.
bool IsLocalMode() { return ArdoLoginData::GetInstance().GetServerPref22(); }

bool IsEngineMode() { return ArdoClientConfig::GetInstance().GetEngineMode(); }

// What an earlier run left in the user's read-only and temporary folders
// goes; a folder that cannot be emptied is logged and start-up goes on.
void EmptyWorkFolders(const std::wstring& userName)
{
    try {
        const DLRepositorioLocal repository(TwGetLocalFolder(userName));
        TwRemoveFolderContents(repository.GetReadOnlyRoot());
        TwRemoveFolderContents(repository.GetTempPath());
    } catch (const boost::filesystem::filesystem_error& error) {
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

}  // namespace

void TwStartupShutdown::Startup()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    if (IsLocalMode() || IsEngineMode())
        return;
    ReloadContents();
    if (login.GetSessionId() != 0)
        EmptyWorkFolders(login.GetUserName());
}

void TwStartupShutdown::Shutdown()
{
    ArdoPrivileges::GetInstance().Disconnect();
    ArdoLoginData::GetInstance().Disconnect();
}

CREATE_PMINTERFACE(TwStartupShutdown, kTwStartupShutdownImpl.Get());
