/*
 * Sets up server connections with the caller's transfer modes and the configured receive bounds.
 */
#include "ArdoServer.h"

#include "ArdoClientConfig.h"

ArdoServer::ArdoServer(soap_mode imode, soap_mode omode)
    : ArdoServer(ArdoClientConfig::GetInstance().GetHost(), ArdoClientConfig::GetInstance().GetPort(), imode, omode)
{
}

ArdoServer::ArdoServer(const std::wstring& host, int port, soap_mode imode, soap_mode omode)
    : DLSSvrProxyConnect(host, port, imode, omode)
{
    ArdoApplyConfiguredBounds(this);
    // The setting counts units of 1048576 bytes, so 8 becomes 8388608; widening first makes the
    // shift run in 64 bits.
    ArdoSetMaxAttachments(this, static_cast<uint64_t>(ArdoClientConfig::GetInstance().GetMaxAttachmentSize()) << 20);
}

ArdoServer::~ArdoServer() = default;
