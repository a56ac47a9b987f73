/*
 * Hands check-in messages from the posting threads to their consumer. Post and Take work on one
 * deque under one lock, and TakeMessage reaches that deque through the singleton unless its own
 * paused flag is set.
 */
#include "ArdoCheckinMessage.h"

#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

#include <mutex>

ArdoCheckinMessage& ArdoCheckinMessage::GetInstance()
{
    static ArdoCheckinMessage queue;
    return queue;
}

ArdoCheckinMessage::ArdoCheckinMessage() = default;

ArdoCheckinMessage::~ArdoCheckinMessage() = default;

void ArdoCheckinMessage::Post(const ArdoCheckinMessageData& message)
{
    std::lock_guard<boost::mutex> guard(fLock);
    fMessages.push_back(message);
}

bool ArdoCheckinMessage::Take(ArdoCheckinMessageData& message)
{
    std::lock_guard<boost::mutex> guard(fLock);
    if (fMessages.empty())
        return false;
    message.SetDocumentId(fMessages.front().GetDocumentId());
    fMessages.pop_front();
    return true;
}

ArdoCheckinMessageImpl::ArdoCheckinMessageImpl(IPMUnknown* boss) : CPMUnknown<IArdoCheckinMessage>(boss) {}

bool ArdoCheckinMessageImpl::TakeMessage(ArdoCheckinMessageData& message)
{
    // Pausing leaves the messages in the queue: Post goes on filling it, and the first unpaused
    // call gets the oldest.
    if (fPaused != 0)
        return false;
    return ArdoCheckinMessage::GetInstance().Take(message);
}

void ArdoCheckinMessageImpl::SetPaused(int32_t paused) { fPaused = paused; }

CREATE_PMINTERFACE(ArdoCheckinMessageImpl, kArdoCheckinMessageImpl.Get());
