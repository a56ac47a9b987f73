#pragma once

// The session's login data (interface 0xC1A28 on the session's workspace):
// who is logged in, the server session, the kind of client, the user's names
// and the server preferences received at login. ArdoModel implements it;
// both plug-ins reach it through the ArdoLoginData facade.
//
// Forty values, each a setter and a getter, in this order. The list below
// declares them once for the interface, its implementation and the facades:
//     X(pair, kind, setter, getter, facade getter, default, answer while the
//       facade is not connected)
// Kinds: Int (32-bit), Bool, Text (wide string). Texts are returned by value:
// a reader on another thread gets a whole copy even while the login of the
// notification connection writes the value.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>
#include <string>

#define ARDO_LOGIN_DATA_PAIRS_1_TO_26(X)                                                        \
    X(1, Int, SetUserId, GetUserId, GetUserId, 0, 0)                                            \
    X(2, Int, SetSessionId, GetSessionId, GetSessionId, 0, 0)                                   \
    X(3, Int, SetClientType, GetClientType, GetClientType, 0, 0)                                \
    X(4, Text, SetUserName, GetUserName, GetUserName, L"", L"")                                 \
    X(5, Int, SetAutoSaveMinutes, GetAutoSaveMinutes, GetAutoSaveMinutes, 0, 0)                 \
    X(6, Text, SetUserFullName, GetUserFullName, GetUserFullName, L"", L"")                     \
    X(7, Bool, SetServerPref14, GetServerPref14, GetServerPref14, false, false)                 \
    X(8, Int, SetServerPref16, GetServerPref16, GetServerPref16, 0, 0)                          \
    X(9, Int, SetServerPref18, GetServerPref18, GetServerPref18, 0, 0)                          \
    X(10, Bool, SetServerPref20, GetServerPref20, GetServerPref20, true, false)                 \
    X(11, Bool, SetNotLoggedIn, GetNotLoggedIn, GetServerPref22, true, false)                   \
    X(12, Bool, SetServerPref24, GetServerPref24, GetServerPref24, false, false)                \
    X(13, Bool, SetServerPref26, GetServerPref26, GetServerPref26, false, false)                \
    X(14, Int, SetAdornmentColour, GetAdornmentColour, GetAdornmentColour, 0, 0)                \
    X(15, Bool, SetServerPref30, GetServerPref30, GetServerPref30, false, false)                \
    X(16, Bool, SetServerPref32, GetServerPref32, GetServerPref32, false, false)                \
    X(17, Int, SetServerPref34, GetServerPref34, GetServerPref34, 0, 0)                         \
    X(18, Int, SetServerPref36, GetServerPref36, GetServerPref36, 0, 0)                         \
    X(19, Int, SetServerPref38, GetServerPref38, GetServerPref38, 0, 0)                         \
    X(20, Int, SetServerPref40, GetServerPref40, GetServerPref40, 0, 0)                         \
    X(21, Bool, SetServerPref42, GetServerPref42, GetServerPref42, false, false)                \
    X(22, Int, SetServerPref44, GetServerPref44, GetServerPref44, 72, 72)                       \
    X(23, Int, SetPageSize, GetPageSize, GetPageSize, 0, 0)                                     \
    X(24, Bool, SetServerPref48, GetServerPref48, GetServerPref48, false, false)                \
    X(25, Bool, SetServerPref50, GetServerPref50, GetServerPref50, false, false)                \
    X(26, Int, SetServerPref52, GetServerPref52, GetServerPref52, 0, 0)

#define ARDO_LOGIN_DATA_PAIRS_27_TO_40(X)                                                       \
    X(27, Text, SetServerPref56, GetServerPref56, GetServerPref56, L"", L"")                    \
    X(28, Text, SetServerPref58, GetServerPref58, GetServerPref58, L"", L"")                    \
    X(29, Text, SetServerPref60, GetServerPref60, GetServerPref60, L"", L"")                    \
    X(30, Text, SetServerPref62, GetServerPref62, GetServerPref62, L"", L"")                    \
    X(31, Text, SetServerPref64, GetServerPref64, GetServerPref64, L"", L"")                    \
    X(32, Int, SetServerPref66, GetServerPref66, GetServerPref66, 0, 0)                         \
    X(33, Int, SetAdBoxColour, GetAdBoxColour, GetAdBoxColour, 0xFFFFFF, 0)                     \
    X(34, Text, SetServerPref70, GetServerPref70, GetServerPref70, L"", L"")                    \
    X(35, Text, SetServerPref72, GetServerPref72, GetServerPref72, L"", L"")                    \
    X(36, Text, SetServerPref74, GetServerPref74, GetServerPref74, L"", L"")                    \
    X(37, Int, SetServerPref76, GetServerPref76, GetServerPref76, 8080, 0)                      \
    X(38, Bool, SetServerPref78, GetServerPref78, GetServerPref78, false, false)                \
    X(39, Bool, SetServerPref80, GetServerPref80, GetServerPref80, false, false)                \
    X(40, Text, SetServerPref82, GetServerPref82, GetServerPref82, L"", L"")

#define ARDO_LOGIN_DATA_PAIRS(X) ARDO_LOGIN_DATA_PAIRS_1_TO_26(X) ARDO_LOGIN_DATA_PAIRS_27_TO_40(X)

// How a value of each kind is passed in and handed out.
struct ArdoLoginInt {
    using Arg = int32_t;
    using Result = int32_t;
};
struct ArdoLoginBool {
    using Arg = bool;
    using Result = bool;
};
struct ArdoLoginText {
    using Arg = const std::wstring&;
    using Result = std::wstring;
};

class IArdoLoginData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOLOGINDATA;

#define ARDO_LOGIN_DATA_DECLARE(pair, kind, setter, getter, facadeGetter, initial, detached) \
    virtual void setter(ArdoLogin##kind::Arg value) = 0;                                     \
    virtual ArdoLogin##kind::Result getter() const = 0;
    ARDO_LOGIN_DATA_PAIRS(ARDO_LOGIN_DATA_DECLARE)
#undef ARDO_LOGIN_DATA_DECLARE
};
