/*
 * Gives the session tests one peer server for the whole program and a host session for each
 * ModelSession they make. The environment starts the peer before the first test and writes its
 * port into the client's configuration file, where server calls find it. Peer and Sessions hand
 * out the shared objects, so users, replies and recorded requests last from one test to the next.
 * LogIn stores its ids through the login data facade, which must be connected first.
 */
#include "SessionTestSupport.h"

#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"
#include "HostBoss.h"
#include "ImplementationRegistry.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace sessiontest {

namespace {

ardotest::TempDir* gPeerDir = nullptr;
ardopeer::EditorialPeer* gPeer = nullptr;
ardopeer::EditorialSessions* gSessions = nullptr;

class PeerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gPeerDir = new ardotest::TempDir("session-peer");
        gPeer = new ardopeer::EditorialPeer(TwUTF8Conv::Wide(gPeerDir->Path()));
        ASSERT_TRUE(gPeer->Start());
        gSessions = new ardopeer::EditorialSessions;
        gSessions->Install(*gPeer);
        boost::filesystem::create_directories(TwGetConfigFolder());
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(gPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\n");
    }
    void TearDown() override
    {
        // The peer goes before the sessions installed in it, and its folder goes last.
        delete gPeer;
        delete gSessions;
        delete gPeerDir;
    }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new PeerEnvironment);

}  // namespace

ardopeer::EditorialPeer& Peer() { return *gPeer; }

ardopeer::EditorialSessions& Sessions() { return *gSessions; }

ModelSession::ModelSession(bool withModel) : fSession(std::make_unique<HostSession>())
{
    if (withModel) {
        std::string error;
        EXPECT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    }
    fWorkspace.reset(GetExecutionContextSession()->QueryWorkspace());
}

ModelSession::~ModelSession()
{
    // The facade outlives the session, so its reference must be released while the session still
    // exists.
    ArdoLoginData::GetInstance().Disconnect();
    fWorkspace.reset();
}

int32_t ModelSession::WorkspaceReferences() const
{
    return static_cast<const HostBoss*>(fWorkspace.get())->GetRefCount();
}

int LogIn(int userId)
{
    SCLogin login;
    login.SetClientKind(2);
    login.SetMachineId(L"test-machine");
    login.SetUserId(userId);
    login.SetClientVersion(5, 10, 77);
    ArdoServerCall call;
    // Zero tells the caller that the login failed; the login data then stays unchanged.
    if (!call.Execute(login, nullptr, false))
        return 0;
    ArdoLoginData& data = ArdoLoginData::GetInstance();
    data.SetSessionId(login.GetSessionId());
    data.SetUserId(login.GetUserId());
    return login.GetSessionId();
}

}  // namespace sessiontest
