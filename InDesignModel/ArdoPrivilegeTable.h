#pragma once

// The logged-in user's privileges as the server grants them: two ordered
// lists of privilege groups. List A holds the groups looked up by the first
// group context, list B those looked up by the second. Nothing is sorted or
// merged: the first group with the key, and in it the first privilege with
// the id, decides. A privilege is granted only when its value is exactly 1.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SCGetUserPrivileges;

// A privilege's permission at one workflow stage.
class Etapa {
public:
    Etapa(int32_t stageId, int32_t permission) : fStageId(stageId), fPermission(permission) {}
    virtual ~Etapa() = default;

    int32_t GetStageId() const { return fStageId; }
    bool IsGranted() const { return fPermission == 1; }

private:
    int32_t fStageId;
    int32_t fPermission;
};

struct ArdoPrivilege {
    int32_t id = 0;
    int32_t grant = 0;         // 1: granted
    int32_t stageLimited = 0;  // not 0: holds only at the stages granted below
    std::map<int32_t, std::unique_ptr<Etapa>> stages;

    bool IsGranted() const { return grant == 1; }
};

struct ArdoPrivilegeGroup {
    int32_t key = 0;
    std::vector<std::unique_ptr<ArdoPrivilege>> privileges;
};

using ArdoPrivilegeGroups = std::vector<std::unique_ptr<ArdoPrivilegeGroup>>;

class ArdoPrivilegeTable {
public:
    // Asks the server for the user's privileges (errors reported to the
    // log) and appends them; false, with the table unchanged, when the call
    // fails.
    bool Load(int32_t userId);
    // Appends the groups of a privileges reply: its list 0 to list A, its
    // list 1 to list B. Entries that are not records are skipped.
    void Append(const SCGetUserPrivileges& reply);
    void Append(ArdoPrivilegeGroups listA, ArdoPrivilegeGroups listB);
    // Moves the other table's groups behind this table's.
    void Append(ArdoPrivilegeTable&& other) { Append(std::move(other.fListA), std::move(other.fListB)); }

    bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) const;
    bool HasPrivilegeAtStage(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB) const;

    const ArdoPrivilegeGroups& GetListA() const { return fListA; }
    const ArdoPrivilegeGroups& GetListB() const { return fListB; }

private:
    ArdoPrivilegeGroups fListA;
    ArdoPrivilegeGroups fListB;
};
