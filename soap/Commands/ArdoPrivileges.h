#pragma once

// The process-wide facade over the user's privileges (IArdoPrivileges, which
// ArdoModel implements on the session's workspace). It takes the interface
// at its first use and keeps it until Disconnect; when the interface is
// missing then, every check answers false for the rest of the process.

#include <cstdint>
#include <memory>

class ArdoPrivileges {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void Refresh() = 0;
        virtual bool HasObjectPrivilege(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB) = 0;
        virtual bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) = 0;
        virtual void Disconnect() = 0;
    };

    // Created on first use.
    static ArdoPrivileges& GetInstance();

    virtual ~ArdoPrivileges();
    ArdoPrivileges(const ArdoPrivileges&) = delete;
    ArdoPrivileges& operator=(const ArdoPrivileges&) = delete;

    // Global privileges are asked with groups 0, 0.
    bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB)
    {
        return fImpl->HasPrivilege(privilegeId, groupA, groupB);
    }
    // A privilege at the workflow stage of an object.
    bool HasObjectPrivilege(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB)
    {
        return fImpl->HasObjectPrivilege(privilegeId, stageId, groupA, groupB);
    }
    // Loads the user's privileges from the server (after a login).
    void Refresh() { fImpl->Refresh(); }
    void Disconnect() { fImpl->Disconnect(); }

private:
    ArdoPrivileges();

    std::unique_ptr<Impl> fImpl;
};
