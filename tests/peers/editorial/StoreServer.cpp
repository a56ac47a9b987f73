/*
 * Brings up server, store and client configuration in the constructor, in an order that matters:
 * the port written to the configuration is known only once the peer has started, and the store is
 * installed on that peer.
 */
#include "StoreServer.h"

#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <filesystem>
#include <stdexcept>

namespace ardopeer {

StoreServer::StoreServer(const std::string& fixtureFolder, const std::string& tag) : fDir(tag)
{
    std::filesystem::create_directories(fDir / "uploads");
    fPeer = std::make_unique<EditorialPeer>(TwUTF8Conv::Wide(fDir / "uploads"));
    if (!fPeer->Start())
        throw std::runtime_error("The stand-in editorial server does not start");
    // "data/a" is taken below the source folder, while "/tmp/a" is used as it stands.
    const std::string fixture =
        !fixtureFolder.empty() && fixtureFolder[0] == '/' ? fixtureFolder : ardotest::SourceDir() + "/" + fixtureFolder;
    fStore = std::make_unique<EditorialStore>(fixture, fDir / "store");
    fStore->Install(*fPeer);
    std::filesystem::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                        "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) +
                            "\nConnectTimeout=5\nReceiveTimeout=30\n");
}

StoreServer::~StoreServer()
{
    fPeer.reset();  // stops serving before the store goes
    fStore.reset();
}

}  // namespace ardopeer
