#pragma once

// The host's numeric identifiers. Classes, implementations, interfaces,
// black-box keys, plug-ins, services and UIDs are separate spaces in which
// the same number means different things (0xC1A09 is both a class and an
// interface), so each is its own type: a number of one space cannot be passed
// where another is expected.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

template <class Space>
class HostId {
public:
    constexpr HostId() = default;
    constexpr explicit HostId(uint32_t value) : fValue(value) {}

    constexpr uint32_t Get() const { return fValue; }

    friend constexpr bool operator==(HostId, HostId) = default;
    friend constexpr auto operator<=>(HostId, HostId) = default;

private:
    uint32_t fValue = 0;
};

template <class Space>
struct std::hash<HostId<Space>> {
    size_t operator()(HostId<Space> id) const noexcept { return std::hash<uint32_t>()(id.Get()); }
};

using PMIID = HostId<struct InterfaceIdSpace>;
using ClassID = HostId<struct ClassIdSpace>;
using ImplementationID = HostId<struct ImplementationIdSpace>;
using BlackBoxKey = HostId<struct BlackBoxKeySpace>;
using PluginID = HostId<struct PluginIdSpace>;
using ServiceID = HostId<struct ServiceIdSpace>;
using UID = HostId<struct UIDSpace>;

inline constexpr ClassID kInvalidClass{0};
inline constexpr ImplementationID kInvalidImpl{0};
inline constexpr PMIID kInvalidInterfaceID{0};
inline constexpr ServiceID kInvalidService{0};
inline constexpr PluginID kInvalidPlugin{0};
inline constexpr UID kInvalidUID{0};

// Results of host operations; anything but kSuccess is a failure.
using ErrorCode = int32_t;
inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kFailure = 1;
inline constexpr ErrorCode kCancel = 2;
