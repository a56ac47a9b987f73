// ArdoModel's own server connection against the stand-in editorial server:
// it keeps one connection open across calls.

#include "ArdoServer.h"
#include "EditorialPeer.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

namespace {

int Exec(DLSSvrProxy& proxy, int commandType)
{
    tws__CRequest request;
    request.mCommandType = commandType;
    nsdl__ExecCommandResponse response;
    return proxy.ExecCommand(&request, response);
}

}  // namespace

TEST(ArdoServer, TwoCallsShareOneConnection)
{
    ardotest::TempDir uploads("ardo-server");
    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide(uploads.Path()));
    ASSERT_TRUE(peer.Start());
    {
        ArdoServer server(L"127.0.0.1", peer.Port(), ArdoServer::kKeepAliveMode, ArdoServer::kKeepAliveMode);
        ASSERT_EQ(Exec(server, 120), SOAP_OK);
        ASSERT_EQ(Exec(server, 121), SOAP_OK);
        ASSERT_TRUE(peer.WaitForRequests(2));
        EXPECT_EQ(peer.AcceptedConnections(), 1);
        // A connection made with the pooled calls' modes closes after each
        // call.
        DLSSvrProxyConnect pooled(L"127.0.0.1", peer.Port());
        ASSERT_EQ(Exec(pooled, 120), SOAP_OK);
        ASSERT_EQ(Exec(pooled, 121), SOAP_OK);
        EXPECT_EQ(peer.AcceptedConnections(), 3);
    }
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].command->mCommandType, 120);
    EXPECT_EQ(requests[1].command->mCommandType, 121);
    peer.Stop();
}
