// The desktop client's session call against the stand-in desktop client:
// its endpoint from the configuration, the answer, and the failures the
// start-up treats as "no session".

#include "DLClientServerCall.h"
#include "DesktopClientPeer.h"
#include "TestSupport.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace {

void Configure(const std::string& host)
{
    boost::filesystem::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", "[HOST]\n" + host + "ConnectTimeout=5\n");
}

TEST(DesktopSession, EndpointIsTheConfiguredLocalPort)
{
    Configure("LocalPort2=12000\n");
    EXPECT_EQ("http://localhost:12000", DLClientServerCall().GetEndpoint());
    DLClientServerProxy plain;
    EXPECT_EQ(nullptr, plain.soap_endpoint);  // the service's own location: port 10355
}

TEST(DesktopSession, DefaultPort)
{
    Configure("");
    EXPECT_EQ("http://localhost:10358", DLClientServerCall().GetEndpoint());
}

TEST(DesktopSession, AnswerAndFailures)
{
    Configure("");
    ardopeer::DesktopClientPeer desktop({900, 31, L"ana\u00f1", 2});
    ASSERT_TRUE(desktop.Start());

    DLClientServerCall call(desktop.Port());
    cdl__DatosSesion_Response session;
    ASSERT_EQ(SOAP_OK, call.GetDatosSesion(session));
    EXPECT_EQ(900, session.m_nSesionID);
    EXPECT_EQ(31, session.m_nIDUsuario);
    EXPECT_EQ(L"ana\u00f1", session.m_sUsuario);
    EXPECT_EQ(2, session.m_nActionCheckin);

    desktop.SetRefuse(true);  // no session: a fault
    DLClientServerCall refused(desktop.Port());
    EXPECT_NE(SOAP_OK, refused.GetDatosSesion(session));
    const int port = desktop.Port();
    desktop.Stop();
    DLClientServerCall nobody(port);  // nothing listens
    EXPECT_NE(SOAP_OK, nobody.GetDatosSesion(session));
    EXPECT_EQ(2, desktop.RequestCount());
}

}  // namespace
