/*
 * Gives the plug-in one facade that forwards login values to the session's data interface and
 * supplies the session and user ids for server calls. Connect fetches the interface and Disconnect
 * drops it, both swapping fData under the exclusive lock, while setters and getters share that
 * lock. The facade's constructor registers the id source, so GetInstance must have run before
 * server calls can obtain ids from it.
 */
#include "ArdoLoginData.h"

#include "ArdoServerCall.h"
#include "ISession.h"
#include "InterfacePtr.h"

#include <mutex>
#include <shared_mutex>

// Forwards every call to the kept interface, or answers the value of a
// facade without a session. The lock only keeps the reference from being
// released while another thread forwards through it.
class ArdoLoginDataImpl final : public ArdoLoginData::Impl {
public:
    ~ArdoLoginDataImpl() override { Disconnect(); }

// A forwarded call must not lead back into Connect or Disconnect on the same thread: they need
// exclusively the lock it still shares.
#define ARDO_LOGIN_FORWARD(pair, kind, setter, getter, facadeGetter, initial, detached) \
    void setter(ArdoLogin##kind::Arg value) override                                   \
    {                                                                                  \
        std::shared_lock<std::shared_mutex> guard(fLock);                              \
        if (fData)                                                                     \
            fData->setter(value);                                                      \
    }                                                                                  \
    ArdoLogin##kind::Result getter() override                                          \
    {                                                                                  \
        std::shared_lock<std::shared_mutex> guard(fLock);                              \
        return fData ? fData->getter() : ArdoLogin##kind::Result(detached);            \
    }
    ARDO_LOGIN_DATA_PAIRS(ARDO_LOGIN_FORWARD)
#undef ARDO_LOGIN_FORWARD

    void Connect() override
    {
        // The lookup runs before the lock is taken. Without a session `data` stays empty, and the
        // swap then drops any earlier interface.
        InterfacePtr<IArdoLoginData> data;
        if (ISession* session = GetExecutionContextSession()) {
            InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
            data = InterfacePtr<IArdoLoginData>(workspace, IID_IARDOLOGINDATA);
        }
        {
            std::unique_lock<std::shared_mutex> guard(fLock);
            std::swap(fData, data);
        }
        // `data` now holds the previous reference, released here.
    }

    void Disconnect() override
    {
        // Declared outside the locked block so that the release happens after unlocking.
        InterfacePtr<IArdoLoginData> previous;
        {
            std::unique_lock<std::shared_mutex> guard(fLock);
            std::swap(fData, previous);
        }
    }

private:
    std::shared_mutex fLock;
    InterfacePtr<IArdoLoginData> fData;
};

namespace {

// The session that every server call of this plug-in stamps.
ArdoServerCall::SessionIds CurrentSession()
{
    // Reads the ids afresh at each call, so a new login needs no new registration.
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    return {login.GetSessionId(), login.GetUserId()};
}

}  // namespace

ArdoLoginData& ArdoLoginData::GetInstance()
{
    static ArdoLoginData instance;
    return instance;
}

ArdoLoginData::ArdoLoginData() : fImpl(std::make_unique<ArdoLoginDataImpl>())
{
    ArdoServerCall::SetSessionSource(&CurrentSession);
}

// Unregisters before fImpl is destroyed, since CurrentSession would read through it.
ArdoLoginData::~ArdoLoginData() { ArdoServerCall::SetSessionSource(nullptr); }

void ArdoLoginData::Connect() { fImpl->Connect(); }

void ArdoLoginData::Disconnect() { fImpl->Disconnect(); }
