/*
 * Answers privilege checks through one IArdoPrivileges interface, taken from the session's
 * workspace when the singleton is built. The facade forwards to ArdoPrivilegesImpl, where a shared
 * mutex guards the interface pointer: the checks and Refresh hold it shared, Disconnect
 * exclusively. After Disconnect the pointer is null, so checks return false and Refresh does
 * nothing.
 */
#include "ArdoPrivileges.h"

#include "IArdoPrivileges.h"
#include "ISession.h"
#include "InterfacePtr.h"

#include <mutex>
#include <shared_mutex>

class ArdoPrivilegesImpl final : public ArdoPrivileges::Impl {
public:
    // Without a session the pointer stays null, and no later call asks for it again.
    ArdoPrivilegesImpl()
    {
        if (ISession* session = GetExecutionContextSession()) {
            InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
            fPrivileges = InterfacePtr<IArdoPrivileges>(workspace, IID_IARDOPRIVILEGES);
        }
    }
    ~ArdoPrivilegesImpl() override { Disconnect(); }

    void Refresh() override
    {
        std::shared_lock<std::shared_mutex> guard(fLock);
        if (fPrivileges)
            fPrivileges->Load();
    }
    bool HasObjectPrivilege(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB) override
    {
        std::shared_lock<std::shared_mutex> guard(fLock);
        return fPrivileges && fPrivileges->HasPrivilegeAtStage(privilegeId, stageId, groupA, groupB);
    }
    bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) override
    {
        std::shared_lock<std::shared_mutex> guard(fLock);
        return fPrivileges && fPrivileges->HasPrivilege(privilegeId, groupA, groupB);
    }
    void Disconnect() override
    {
        // Declared before the guard and so destroyed after it: the old interface is released once
        // the lock is free.
        InterfacePtr<IArdoPrivileges> previous;
        std::unique_lock<std::shared_mutex> guard(fLock);
        std::swap(fPrivileges, previous);
    }

private:
    std::shared_mutex fLock;
    InterfacePtr<IArdoPrivileges> fPrivileges;
};

ArdoPrivileges& ArdoPrivileges::GetInstance()
{
    static ArdoPrivileges instance;
    return instance;
}

ArdoPrivileges::ArdoPrivileges() : fImpl(std::make_unique<ArdoPrivilegesImpl>()) {}

ArdoPrivileges::~ArdoPrivileges() = default;
