/*
 * Publishes three script properties on the application and answers requests for them.
 * AccessProperty splits off the set-only 'Twen', which starts a local engine request, and serves
 * the other two through ArdoAccessProperty with a getter that reads the login data and a setter
 * that refuses.
 */
#include "ArdoAppScriptProvider.h"

#include "ArdoEngineExec.h"
#include "ArdoLoginData.h"
#include "ArdoScriptAccess.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

#include <system_error>

void ArdoAppScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Twap")});
    elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Twaq")});
    elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Twen")});
}

ErrorCode ArdoAppScriptProvider::AccessProperty(ScriptRequest& request)
{
    if (request.GetProperty() == MakeScriptID("Twen"))
        return RequestEngineCommand(request);
    // Anything but 'Twap' gets the second preference here, so a property added to
    // GetScriptElements needs its own branch before this line.
    const bool pref64 = request.GetProperty() == MakeScriptID("Twap");
    return ArdoAccessProperty(
        request,
        [pref64] {
            ArdoLoginData& login = ArdoLoginData::GetInstance();
            return ScriptData::Text(PMString(pref64 ? login.GetServerPref64() : login.GetServerPref82(),
                                             PMString::kDontTranslateDuringCall));
        },
        [](const ScriptData&) { return kArdoScriptNotGetOrSet; });
}

ErrorCode ArdoAppScriptProvider::RequestEngineCommand(ScriptRequest& request)
{
    if (!request.IsSet())
        return kArdoScriptNotGetOrSet;
    int32_t code = 0;
    if (!request.GetValue().GetInt32(code))
        return ArdoScriptParameterError(request, request.GetValue().IsEmpty());
    try {
        // kSuccess below means that the request was started; the engine's answer is not reported
        // to the script.
        ArdoEngineLocalRequests::GetInstance().Start(code);
    } catch (const std::system_error&) {
        return kArdoScriptTargetRefuses;  // no thread to answer it on
    }
    return kSuccess;
}

CREATE_PMINTERFACE(ArdoAppScriptProvider, kArdoAppScriptProviderImpl.Get());
