/*
 * Puts a privilege service on the host session's workspace that answers from one set shared by the
 * whole process. RegisterTestPrivileges empties that set and registers the module, whose resources
 * tie the class to the workspace by implementation id. Both queries look at the privilege id
 * alone, so a change to the set counts from the next query on.
 */
#include "TestPrivileges.h"

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "HostSession.h"
#include "IArdoPrivileges.h"
#include "ImplementationRegistry.h"

namespace {

class TestPrivileges final : public CPMUnknown<IArdoPrivileges> {
public:
    using CPMUnknown::CPMUnknown;
    void Load() override {}
    bool HasPrivilegeAtStage(int32_t id, int32_t, int32_t, int32_t) const override { return Holds(id); }
    bool HasPrivilege(int32_t id, int32_t, int32_t) const override { return Holds(id); }

private:
    static bool Holds(int32_t id) { return TestPrivilegesHeld().count(id) != 0; }
};

ImplementationRecord gPrivilegesRecord =
    MakeImplementationRecord<TestPrivileges, ImplKind::kPlain>(0x7F2101, "TestPrivileges");

const PluginResources& PrivilegeResources()
{
    static const PluginResources resources{
        PluginID(0x7F2100),
        "TestPrivileges",
        {},
        {{kWorkspaceBoss, {{IID_IARDOPRIVILEGES, ImplementationID(0x7F2101)}}}}};
    return resources;
}

}  // namespace

std::set<int32_t>& TestPrivilegesHeld()
{
    static std::set<int32_t> held;
    return held;
}

bool RegisterTestPrivileges(HostSession& session, std::string& error)
{
    // The set outlives a session, so ids left by an earlier test are dropped.
    TestPrivilegesHeld().clear();
    return session.RegisterModule(&PrivilegeResources(), &gPrivilegesRecord, error);
}
