#pragma once

// What the notification connection (DLServerClient) tells the objects that
// follow it. Every notification is empty here: a listener overrides only
// what it needs. Notifications come on the thread that caused them: the
// main thread for the first login, the connection's own thread otherwise. A
// listener must not stop the connection from a notification.

class DLServerClientListener {
public:
    virtual ~DLServerClientListener() = default;

    // The connection was found closed; logging in again starts.
    virtual void OnReconnecting() {}
    // One login attempt of the reconnection failed.
    virtual void OnReconnectFailed() {}
    // The reconnection ended (logged in, stopped or failed).
    virtual void OnReconnectEnded() {}
    // The connection ended for good (killed, or its connect step failed).
    virtual void OnClientStopped() {}
    // The client has logged in and connected.
    virtual void OnServerClientConnected() {}
    // Serving the connection ended with an error.
    virtual void OnServerClientLost() {}
};
