#include "ArdoMStartupShutdown.h"

#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

void ArdoMStartupShutdown::Startup()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetServerPref20(true);
    login.SetClientType(2);
    // The session of a client or an engine is opened between here and the
    // privileges, by the notification connection's login.
    if (!login.GetServerPref22())
        ArdoPrivileges::GetInstance().Refresh();
}

void ArdoMStartupShutdown::Shutdown()
{
    ArdoPrivileges::GetInstance().Disconnect();
    ArdoLoginData::GetInstance().Disconnect();
}

CREATE_PMINTERFACE(ArdoMStartupShutdown, kArdoMStartupShutdownImpl.Get());
