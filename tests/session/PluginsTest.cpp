// Both plug-ins loaded by the host, each with its own copy of the facades:
// all of them reach the one login data and privileges of the session.

#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "IK2ServiceRegistry.h"
#include "ImplementationRegistry.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwModelIDs.h"
#include "TwUIIDs.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace {

// A plug-in's start-up service, made from its class.
InterfacePtr<IStartupShutdownService> Service(ClassID serviceClass)
{
    return InterfacePtr<IStartupShutdownService>(CreateObject2<IStartupShutdownService>(serviceClass));
}

TEST(SessionPlugins, ValuesWrittenThroughOnePluginAreReadThroughTheOther)
{
    const std::string repository = TwGetUserProfileFolder() + "/Ardo-LOCAL/luis";
    for (const char* leftover : {"/SoloLectura/p12(00001).indd", "/Temp/merge/x.tmp"}) {
        boost::filesystem::create_directories(boost::filesystem::path(repository + leftover).parent_path());
        ardotest::WriteFile(repository + leftover, "old");
    }
    sessiontest::Sessions().AddUser({601, L"luis", L"secret", L"Luis Gil"});
    sessiontest::Sessions().SetPrivileges(601, {{0, {{52, 1}}}}, {});

    HostSession host;
    std::string error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoUI.so", error)) << error;
    InterfacePtr<IStartupShutdownService> model = Service(kArdoMStartupShutdownBoss);
    InterfacePtr<IStartupShutdownService> ui = Service(kTwStartupShutdownBoss);
    ASSERT_TRUE(model && ui);

    // ArdoModel's start-up writes through its facade; this program's own
    // facade (a third copy) reads it.
    ArdoLoginData& mine = ArdoLoginData::GetInstance();
    mine.Connect();
    model->Startup();
    EXPECT_EQ(mine.GetClientType(), 2);
    EXPECT_TRUE(mine.GetServerPref20());

    // This program logs the session in through its facade...
    const int sessionId = sessiontest::LogIn(601);
    ASSERT_NE(sessionId, 0);
    mine.SetUserName(L"luis");
    mine.SetNotLoggedIn(false);

    // ...ArdoModel's server calls stamp it through ArdoModel's facade: the
    // privileges load is the session user's, over the session.
    sessiontest::Peer().ClearRequests();
    ArdoPrivileges::GetInstance().Refresh();
    const auto requests = sessiontest::Peer().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command->mCommandType, 44);
    EXPECT_EQ(requests[0].command->mParams->GetInt(0), 601);
    EXPECT_EQ(requests[0].command->mIdSesion, sessionId);
    EXPECT_TRUE(ArdoPrivileges::GetInstance().HasPrivilege(52, 0, 0));

    // ...and ArdoUI's start-up reads the session and the login name through
    // its facade: it empties the user's read-only and temporary folders.
    ui->Startup();
    EXPECT_TRUE(ardotest::ListFolder(repository + "/SoloLectura").empty());
    EXPECT_TRUE(ardotest::ListFolder(repository + "/Temp").empty());

    ui->Shutdown();
    model->Shutdown();
    ArdoPrivileges::GetInstance().Disconnect();
    mine.Disconnect();
    ui.reset();
    model.reset();
    host.Shutdown();
}

}  // namespace
