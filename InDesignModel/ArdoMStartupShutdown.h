#pragma once

// ArdoModel's start-up and shutdown service (implementation 0xC1A88): it
// attaches the plug-in's login-data facade to the session's login data,
// marks the model started as a desktop client, loads the user's privileges
// when a session is logged in, and detaches both facades at shutdown.

#include "CPMUnknown.h"
#include "IK2ServiceRegistry.h"

class ArdoMStartupShutdown final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;

    void Startup() override;
    void Shutdown() override;
};
