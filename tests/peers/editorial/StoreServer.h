#pragma once

// A stand-in editorial server with a store, for a test program: the peer
// started on a free loopback port with its upload folder, the store loaded
// from a fixture folder (see EditorialStore.h) and installed on it, and the
// client configuration pointing at it. Everything lives in a temporary
// folder of its own and goes with the object.

#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "TestSupport.h"

#include <memory>
#include <string>

namespace ardopeer {

class StoreServer {
public:
    // `fixtureFolder` relative to the source tree (or an absolute path);
    // `tag` names the folder.
    StoreServer(const std::string& fixtureFolder, const std::string& tag);
    ~StoreServer();
    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    EditorialPeer& Peer() { return *fPeer; }
    EditorialStore& Store() { return *fStore; }
    // The folder below which the store and the uploads live.
    const ardotest::TempDir& Folder() const { return fDir; }

private:
    ardotest::TempDir fDir;
    std::unique_ptr<EditorialPeer> fPeer;
    std::unique_ptr<EditorialStore> fStore;
};

}  // namespace ardopeer
