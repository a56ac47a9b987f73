#include "TwStartupShutdown.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DLRepositorioLocal.h"
#include "ImplementationRegistry.h"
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

}  // namespace

void TwStartupShutdown::Startup()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    if (IsLocalMode() || IsEngineMode())
        return;
    if (login.GetSessionId() != 0)
        EmptyWorkFolders(login.GetUserName());
}

void TwStartupShutdown::Shutdown()
{
    ArdoPrivileges::GetInstance().Disconnect();
    ArdoLoginData::GetInstance().Disconnect();
}

CREATE_PMINTERFACE(TwStartupShutdown, kTwStartupShutdownImpl.Get());
