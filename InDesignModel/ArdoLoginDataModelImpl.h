#pragma once

// ArdoModel's login data (implementation 0xC1A84 of IArdoLoginData on the
// session's workspace): plain storage, no validation, no notification, no
// persistence; the values live as long as the host session.
//
// The values are written on the main thread at start-up and again by the
// login of the notification connection after a reconnection, while any
// thread reads them: numbers and flags are atomic, each text is copied under
// a lock, so no reader ever sees half of a value.

#include "CPMUnknown.h"
#include "IArdoLoginData.h"

#include <atomic>
#include <mutex>

// One stored value of a kind.
template <class Kind>
class ArdoLoginValue {
public:
    explicit ArdoLoginValue(typename Kind::Result initial) : fValue(initial) {}
    void Set(typename Kind::Arg value) { fValue.store(value, std::memory_order_relaxed); }
    typename Kind::Result Get() const { return fValue.load(std::memory_order_relaxed); }

private:
    std::atomic<typename Kind::Result> fValue;
};

template <>
class ArdoLoginValue<ArdoLoginText> {
public:
    explicit ArdoLoginValue(const wchar_t* initial) : fValue(initial) {}
    void Set(const std::wstring& value)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fValue = value;
    }
    std::wstring Get() const
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fValue;
    }

private:
    mutable std::mutex fLock;
    std::wstring fValue;
};

class ArdoLoginDataModelImpl final : public CPMUnknown<IArdoLoginData> {
public:
    explicit ArdoLoginDataModelImpl(IPMUnknown* boss);

#define ARDO_LOGIN_DATA_OVERRIDE(pair, kind, setter, getter, facadeGetter, initial, detached)       \
    void setter(ArdoLogin##kind::Arg value) override { f##getter.Set(value); }                      \
    ArdoLogin##kind::Result getter() const override { return f##getter.Get(); }
    ARDO_LOGIN_DATA_PAIRS(ARDO_LOGIN_DATA_OVERRIDE)
#undef ARDO_LOGIN_DATA_OVERRIDE

private:
#define ARDO_LOGIN_DATA_MEMBER(pair, kind, setter, getter, facadeGetter, initial, detached) \
    ArdoLoginValue<ArdoLogin##kind> f##getter{initial};
    ARDO_LOGIN_DATA_PAIRS(ARDO_LOGIN_DATA_MEMBER)
#undef ARDO_LOGIN_DATA_MEMBER
};
