#pragma once

// ArdoModel's privileges (implementation 0xC1A9B of IArdoPrivileges on the
// session's workspace). The table is loaded on the main thread and read from
// any thread; a load builds its groups first and adds them under the lock,
// so a check never sees a half-built table.

#include "ArdoPrivilegeTable.h"
#include "CPMUnknown.h"
#include "IArdoPrivileges.h"

#include <shared_mutex>

class ArdoPrivilegesModelImpl final : public CPMUnknown<IArdoPrivileges> {
public:
    explicit ArdoPrivilegesModelImpl(IPMUnknown* boss);

    // The user is the one of the login data on the same workspace.
    void Load() override;
    bool HasPrivilegeAtStage(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB) const override;
    bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) const override;

private:
    mutable std::shared_mutex fLock;
    ArdoPrivilegeTable fTable;
};
