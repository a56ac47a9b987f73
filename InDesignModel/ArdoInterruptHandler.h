#pragma once

// ArdoModel's part in an interruption of the host (SIGINT, SIGTERM): the
// exchanges of its start-up and shutdown, which may wait on a desktop client
// or a server that does not answer, end at once (ArdoInterruptExchanges), so
// the host can go on with its own shutdown. The host's own handling of the
// signal follows, as before: its handler is called, a default action is
// taken (the process ends), an ignored signal stays ignored (and breaks
// nothing).

class ArdoInterruptHandler {
public:
    // Installs the handler in front of the present actions.
    static void Install();
    // Puts the earlier actions back when ours is still in place. For a
    // plug-in file that is unloaded: its handler must not outlive its code.
    static void Uninstall();
};
