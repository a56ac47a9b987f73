#pragma once

// ArdoUI's start-up and shutdown service (implementation 0x186200). Start-up
// attaches the plug-in's login-data facade to ArdoModel's login data and
// decides the mode of the run: local (ArdoModel has no server session),
// engine (the configuration's engine mode) or client. In client mode with a
// session it empties the user's read-only and temporary repository folders.
// Shutdown releases the privileges and detaches the login data.

#include "CPMUnknown.h"
#include "IK2ServiceRegistry.h"

class TwStartupShutdown final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;

    void Startup() override;
    void Shutdown() override;
};
