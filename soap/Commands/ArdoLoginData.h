#pragma once

// The process-wide facade over the session's login data (IArdoLoginData,
// which ArdoModel implements on the session's workspace). Each plug-in
// carries its own facade; both reach the one object of the session.
//
// Until Connect, after Disconnect, or when ArdoModel is absent, every getter
// answers 0, false or an empty text (the getter of pair 22 answers 72) and
// every setter does nothing. Values are never cached here: each read goes to
// the interface. Connect, Disconnect and the calls may come from any thread.

#include "IArdoLoginData.h"

#include <memory>

class ArdoLoginData {
public:
    // The forwarding behind the facade: pairs 1 to 26, Connect and
    // Disconnect, then pairs 27 to 40.
    class Impl {
    public:
        virtual ~Impl() = default;
#define ARDO_LOGIN_FACADE_IMPL_PAIR(pair, kind, setter, getter, facadeGetter, initial, detached) \
    virtual void setter(ArdoLogin##kind::Arg value) = 0;                                          \
    virtual ArdoLogin##kind::Result getter() = 0;
        ARDO_LOGIN_DATA_PAIRS_1_TO_26(ARDO_LOGIN_FACADE_IMPL_PAIR)
        virtual void Connect() = 0;
        virtual void Disconnect() = 0;
        ARDO_LOGIN_DATA_PAIRS_27_TO_40(ARDO_LOGIN_FACADE_IMPL_PAIR)
#undef ARDO_LOGIN_FACADE_IMPL_PAIR
    };

    // Created on first use.
    static ArdoLoginData& GetInstance();

    virtual ~ArdoLoginData();
    ArdoLoginData(const ArdoLoginData&) = delete;
    ArdoLoginData& operator=(const ArdoLoginData&) = delete;

    // Fetches the session's login data and keeps it (releasing any kept
    // before); keeps nothing when the session lacks it.
    void Connect();
    // Releases the kept login data, if any.
    void Disconnect();

    // One setter and one getter per value, named as on the interface; the
    // not-logged-in flag (pair 11) is read with GetServerPref22.
#define ARDO_LOGIN_FACADE_PAIR(pair, kind, setter, getter, facadeGetter, initial, detached) \
    void setter(ArdoLogin##kind::Arg value) { fImpl->setter(value); }                      \
    ArdoLogin##kind::Result facadeGetter() { return fImpl->getter(); }
    ARDO_LOGIN_DATA_PAIRS(ARDO_LOGIN_FACADE_PAIR)
#undef ARDO_LOGIN_FACADE_PAIR

    // The login stores the int at position 2 of the login reply here.
    void SetLoginInt2(int32_t value) { SetServerPref52(value); }

private:
    ArdoLoginData();

    std::unique_ptr<Impl> fImpl;
};
