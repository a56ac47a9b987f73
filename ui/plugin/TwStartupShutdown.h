#pragma once

// ArdoUI's start-up and shutdown service (implementation 0x186200). Start-up
// attaches the plug-in's login-data facade to ArdoModel's login data and
// decides the mode of the run: local (ArdoModel has no server session),
// engine (the configuration's engine mode) or client. In client mode it
// reloads the content store, empties the user's read-only and temporary
// repository folders (with a session), installs the idle task, keeps the
// main window's handle and starts the mini server on "HOST.LocalPort1". In
// every mode it closes the server's documents left open and runs the
// deferred initialisers; in client mode it then checks the user's autoload
// libraries out read-only. Shutdown undoes it: the idle task and the mini
// server go, the privileges are released and the login data detached.

#include "CPMUnknown.h"
#include "IK2ServiceRegistry.h"

#include <memory>

class DLMiniSSvrImpl;

class TwStartupShutdown final : public CPMUnknown<IStartupShutdownService> {
public:
    explicit TwStartupShutdown(IPMUnknown* boss);
    ~TwStartupShutdown() override;

    void Startup() override;
    void Shutdown() override;

private:
    void StartClient();
    void StartMiniServer();

    std::unique_ptr<DLMiniSSvrImpl> fMiniServer;
};
