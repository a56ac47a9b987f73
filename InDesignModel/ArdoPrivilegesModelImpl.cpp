/*
 * Serves privilege checks from one shared table that Load extends. Checks take the lock shared and
 * can run side by side; Load takes it exclusively, and just for the append, so no check waits for
 * the server.
 */
#include "ArdoPrivilegesModelImpl.h"

#include "IArdoLoginData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <mutex>

ArdoPrivilegesModelImpl::ArdoPrivilegesModelImpl(IPMUnknown* boss) : CPMUnknown<IArdoPrivileges>(boss) {}

void ArdoPrivilegesModelImpl::Load()
{
    InterfacePtr<IArdoLoginData> login(this, IID_IARDOLOGINDATA);
    ArdoPrivilegeTable loaded;
    // Without login data the request goes out for user 0. A failed call leaves the shared table as
    // it was.
    if (!loaded.Load(login ? login->GetUserId() : 0))
        return;
    std::unique_lock<std::shared_mutex> guard(fLock);
    fTable.Append(std::move(loaded));
}

bool ArdoPrivilegesModelImpl::HasPrivilegeAtStage(int32_t privilegeId, int32_t stageId, int32_t groupA,
                                                  int32_t groupB) const
{
    std::shared_lock<std::shared_mutex> guard(fLock);
    return fTable.HasPrivilegeAtStage(privilegeId, stageId, groupA, groupB);
}

bool ArdoPrivilegesModelImpl::HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) const
{
    std::shared_lock<std::shared_mutex> guard(fLock);
    return fTable.HasPrivilege(privilegeId, groupA, groupB);
}

CREATE_PMINTERFACE(ArdoPrivilegesModelImpl, kArdoPrivilegesModelImpl.Get());
