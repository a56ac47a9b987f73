#pragma once

// What ArdoModel's script providers share: a get answers the property's
// value into the request's return data (kSuccess); a set hands the
// request's value to the setter, whose result is the answer; any other
// request answers 1.

#include "IScriptProvider.h"

#include <functional>

inline constexpr ErrorCode kArdoScriptNotGetOrSet = 1;
inline constexpr ErrorCode kArdoScriptNoTarget = 30614;
inline constexpr ErrorCode kArdoScriptTargetRefuses = 30615;
// The script error utility's codes of a malformed and of a missing value.
inline constexpr ErrorCode kArdoScriptWrongParameter = 30477;
inline constexpr ErrorCode kArdoScriptMissingParameter = 30478;

inline ErrorCode ArdoAccessProperty(ScriptRequest& request, const std::function<ScriptData()>& get,
                                    const std::function<ErrorCode(const ScriptData&)>& set)
{
    if (request.IsGet()) {
        request.SetReturnData(get());
        return kSuccess;
    }
    if (request.IsSet())
        return set(request.GetValue());
    return kArdoScriptNotGetOrSet;
}

// The script error utility: the request is refused with a wrong or missing
// parameter.
ErrorCode ArdoScriptParameterError(ScriptRequest& request, bool missing);
