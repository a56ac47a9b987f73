/*
 * Turns the end of a killed notification connection into a message that the user interface can
 * fetch. The holder listens to the connection, stores the message when it stops and gives it out
 * once; the interface class passes its calls on and keeps no state.
 */
#include "ArdoKillUserMessage.h"

#include "ArdoLoginData.h"
#include "DLServerClient.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

namespace {

constexpr int kRefused = 12;  // the runtime's fault code

}  // namespace

ArdoKillUserMessage& ArdoKillUserMessage::GetInstance()
{
    static ArdoKillUserMessage holder;
    return holder;
}

ArdoKillUserMessage::ArdoKillUserMessage() { DLServerClient::GetInstance()->AddListener(this); }

// The connection was made before the holder, so it is still there.
ArdoKillUserMessage::~ArdoKillUserMessage() { DLServerClient::GetInstance()->RemoveListener(this); }

int ArdoKillUserMessage::KillIfCurrentUser(int userId)
{
    std::lock_guard<std::mutex> guard(fLock);
    // Zero is refused by itself, so it cannot match a login record that holds 0.
    if (userId == 0 || userId != ArdoLoginData::GetInstance().GetUserId())
        return kRefused;
    DLServerClient::GetInstance()->Kill();
    return 0;
}

bool ArdoKillUserMessage::Take(ArdoKillUserMessageData& message)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (!fPending)
        return false;
    // Copying and clearing under one lock means that a second call finds nothing.
    message = *fPending;
    fPending.reset();
    return true;
}

void ArdoKillUserMessage::OnClientStopped()
{
    // The connection also ends for good when a connect step failed; that
    // stores nothing.
    if (!DLServerClient::GetInstance()->IsKilled())
        return;
    // Built before locking, so the mutex covers just the assignment, which also frees a message
    // nobody took.
    auto message = std::make_unique<ArdoKillUserMessageData>(ArdoLoginData::GetInstance().GetUserId());
    std::lock_guard<std::mutex> guard(fLock);
    fPending = std::move(message);
}

ArdoKillUserMessageImpl::ArdoKillUserMessageImpl(IPMUnknown* boss) : CPMUnknown<IArdoKillUserMessage>(boss) {}

bool ArdoKillUserMessageImpl::TakeMessage(ArdoKillUserMessageData& message)
{
    return ArdoKillUserMessage::GetInstance().Take(message);
}

bool ArdoKillUserMessageImpl::IsKilled() const { return DLServerClient::GetInstance()->IsKilled(); }

CREATE_PMINTERFACE(ArdoKillUserMessageImpl, kArdoKillUserMessageImpl.Get());
