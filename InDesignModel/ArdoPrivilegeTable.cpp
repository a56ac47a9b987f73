/*
 * Answers whether a user holds a privilege, from two lists of groups filled from a server reply.
 * Load makes the call and passes the reply to Append, which turns its records into owned objects
 * and adds them behind the groups already there. Both checks ask the list B group first and turn
 * to list A only when B gave no answer; no answer from either means not granted. As lookups take
 * the first match, a group loaded earlier wins over a later one with the same key.
 */
#include "ArdoPrivilegeTable.h"

#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"

#include <optional>

namespace {

const ArdoPrivilegeGroup* FindGroup(const ArdoPrivilegeGroups& groups, int32_t key)
{
    for (const auto& group : groups) {
        if (group->key == key)
            return group.get();
    }
    return nullptr;
}

// The first privilege with the id decides; none: no answer.
std::optional<bool> DecideGlobal(const ArdoPrivilegeGroup* group, int32_t privilegeId)
{
    // A missing group gives no answer instead of a refusal, so the caller can still ask the other
    // list.
    if (group == nullptr)
        return std::nullopt;
    for (const auto& privilege : group->privileges) {
        // A refusal is an answer too: with grant 0 in the list B group and grant 1 in the list A
        // group, HasPrivilege returns false without asking list A.
        if (privilege->id == privilegeId)
            return privilege->IsGranted();
    }
    return std::nullopt;
}

// Entries with the id that are not granted are passed over; the first
// granted one decides, by its stage when it is limited to stages.
std::optional<bool> DecideAtStage(const ArdoPrivilegeGroup* group, int32_t privilegeId, int32_t stageId)
{
    if (group == nullptr)
        return std::nullopt;
    for (const auto& privilege : group->privileges) {
        // Here a refused entry leaves the question open: grant 0 in list B and an unlimited grant
        // 1 in list A come out as true, where DecideGlobal would have said false.
        if (privilege->id != privilegeId || !privilege->IsGranted())
            continue;
        if (privilege->stageLimited == 0)
            return true;
        // A stage without a record counts as refused, and that is final: if only stage 3 is
        // granted, asking for stage 5 gives false, and neither later entries nor list A are
        // consulted.
        auto stage = privilege->stages.find(stageId);
        return stage != privilege->stages.end() && stage->second->IsGranted();
    }
    return std::nullopt;
}

std::unique_ptr<ArdoPrivilege> ReadPrivilege(const SDPrivilege& record)
{
    auto privilege = std::make_unique<ArdoPrivilege>();
    privilege->id = record.GetPrivilegeId();
    privilege->grant = record.GetValue();
    privilege->stageLimited = record.GetStageLimited();
    for (int i = 0; i < record.GetPermisoEtapaCount(); ++i) {
        SDPermisoEtapa stage;
        if (record.GetPermisoEtapa(i, stage))  // a later record of the same stage wins
            privilege->stages[stage.GetStageId()] = std::make_unique<Etapa>(stage.GetStageId(), stage.GetPermission());
    }
    return privilege;
}

ArdoPrivilegeGroups ReadGroups(const SCGetUserPrivileges& reply, int list)
{
    ArdoPrivilegeGroups groups;
    for (int i = 0; i < reply.GetGroupCount(list); ++i) {
        SDPrivilegeGroup record;
        if (!reply.GetGroup(list, i, record))
            continue;
        auto group = std::make_unique<ArdoPrivilegeGroup>();
        group->key = record.GetGroupId();
        for (int j = 0; j < record.GetPrivilegeCount(); ++j) {
            SDPrivilege privilege;
            if (record.GetPrivilege(j, privilege))
                group->privileges.push_back(ReadPrivilege(privilege));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

void AppendGroups(ArdoPrivilegeGroups& target, ArdoPrivilegeGroups groups)
{
    for (auto& group : groups)
        target.push_back(std::move(group));
}

}  // namespace

bool ArdoPrivilegeTable::Load(int32_t userId)
{
    SCGetUserPrivileges command;
    command.SetUserId(userId);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return false;
    Append(command);  // while the call, and with it the reply, lives
    return true;
}

void ArdoPrivilegeTable::Append(const SCGetUserPrivileges& reply) { Append(ReadGroups(reply, 0), ReadGroups(reply, 1)); }

void ArdoPrivilegeTable::Append(ArdoPrivilegeGroups listA, ArdoPrivilegeGroups listB)
{
    AppendGroups(fListA, std::move(listA));
    AppendGroups(fListB, std::move(listB));
}

bool ArdoPrivilegeTable::HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) const
{
    std::optional<bool> answer;
    // Group 0 means that there is no second context, so list B is not searched.
    if (groupB != 0)
        answer = DecideGlobal(FindGroup(fListB, groupB), privilegeId);
    if (!answer)
        answer = DecideGlobal(FindGroup(fListA, groupA), privilegeId);
    return answer.value_or(false);
}

bool ArdoPrivilegeTable::HasPrivilegeAtStage(int32_t privilegeId, int32_t stageId, int32_t groupA,
                                             int32_t groupB) const
{
    std::optional<bool> answer;
    if (groupB != 0)
        answer = DecideAtStage(FindGroup(fListB, groupB), privilegeId, stageId);
    if (!answer)
        answer = DecideAtStage(FindGroup(fListA, groupA), privilegeId, stageId);
    return answer.value_or(false);
}
