#pragma once

// The logged-in user's privileges (interface 0xC1A37 on the session's
// workspace), loaded once from the server and answered from memory. A
// question names a privilege id and two group contexts, A and B (0 when the
// caller has none; global privileges are asked with 0, 0); the stage variant
// also names the workflow stage of the object concerned.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class IArdoPrivileges : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOPRIVILEGES;

    // Asks the server for the user's privileges and adds them to the table;
    // a failed call leaves the table as it was (and is logged).
    virtual void Load() = 0;
    virtual bool HasPrivilegeAtStage(int32_t privilegeId, int32_t stageId, int32_t groupA, int32_t groupB) const = 0;
    virtual bool HasPrivilege(int32_t privilegeId, int32_t groupA, int32_t groupB) const = 0;
};
