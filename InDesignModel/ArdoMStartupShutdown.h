#pragma once

// ArdoModel's start-up and shutdown service (implementation 0xC1A88).
//
// Start-up sets up the image library, attaches the login-data facade, marks
// the model started as a desktop client and installs the model's idle task;
// then, by the configuration's engine mode, it starts as an engine (the
// configured engine user logs in and the notification connection starts,
// whatever the login answered) or as a client: it asks the desktop client of
// the editorial system for the user of this machine's session, starts the
// engine thread and logs that user in on the notification connection. A
// desktop client that does not answer leaves the model without a session,
// silently; a refused login stops the engine thread again and shows one
// start-up alert. With a session, the user's privileges are loaded.
//
// Shutdown, in order: idle task uninstalled, engine stopped, privileges
// released, notification connection stopped (logging out), login data
// detached.

#include "CPMUnknown.h"
#include "IK2ServiceRegistry.h"

class ArdoMStartupShutdown final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;

    void Startup() override;
    void Shutdown() override;

    // The start-up alert of a refused login (English; shown translated).
    static constexpr const wchar_t* kLoginErrorText =
        L"Ardo Server login error.\nArdo will not be available.\nPlease close InDesign and try again.";

private:
    void StartClient();
    void StartEngine();
};
