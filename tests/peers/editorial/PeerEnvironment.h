#pragma once

// One stand-in editorial server for a whole test program, started before
// the first test, with the client configuration pointing at it:
//
//     ardopeer::EditorialPeer* const& gPeer = ardopeer::PeerEnvironment::Install("tag");
//
// The program links the peer library, ardo_common and the test support.

#include "EditorialPeer.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <string>

namespace ardopeer {

class PeerEnvironment : public testing::Environment {
public:
    // Registers the environment; the reference names the peer once it runs.
    static EditorialPeer* const& Install(const std::string& tag)
    {
        static auto* environment = static_cast<PeerEnvironment*>(testing::AddGlobalTestEnvironment(new PeerEnvironment(tag)));
        return environment->fPeer;
    }

    void SetUp() override
    {
        fDir = new ardotest::TempDir(fTag);
        fPeer = new EditorialPeer(TwUTF8Conv::Wide(fDir->Path()));
        ASSERT_TRUE(fPeer->Start());
        boost::filesystem::create_directories(TwGetConfigFolder());
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(fPeer->Port()) + "\n");
    }
    void TearDown() override
    {
        delete fPeer;
        fPeer = nullptr;
        delete fDir;
        fDir = nullptr;
    }

private:
    explicit PeerEnvironment(std::string tag) : fTag(std::move(tag)) {}

    std::string fTag;
    ardotest::TempDir* fDir = nullptr;
    EditorialPeer* fPeer = nullptr;
};

}  // namespace ardopeer
