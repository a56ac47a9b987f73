#pragma once

// What the session tests share: one stand-in editorial server for the
// program (with users, sessions and privileges), the client configuration
// pointing at it, and a host session carrying ArdoModel's implementations.

#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "HostSession.h"
#include "ISession.h"
#include "InterfacePtr.h"

#include <memory>

namespace sessiontest {

ardopeer::EditorialPeer& Peer();
ardopeer::EditorialSessions& Sessions();

// A host session whose workspace carries ArdoModel's login data and
// privileges. The login-data facade is disconnected when it goes; the
// privileges facade, which takes the interface at its first use only, is
// left to the tests that use it (each test runs as its own process).
class ModelSession {
public:
    explicit ModelSession(bool withModel = true);
    ~ModelSession();

    IPMUnknown* Workspace() const { return fWorkspace.get(); }
    template <class T>
    InterfacePtr<T> Query() const
    {
        return InterfacePtr<T>(fWorkspace.get(), T::kDefaultIID);
    }
    // The references held on the workspace object.
    int32_t WorkspaceReferences() const;

private:
    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IPMUnknown> fWorkspace;
};

// Logs the user in on the stand-in server (by user id) and stores the
// session and user in the login data through the facade; answers the
// session id (0 when refused).
int LogIn(int userId);

}  // namespace sessiontest
