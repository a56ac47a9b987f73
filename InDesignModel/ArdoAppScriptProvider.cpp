#include "ArdoAppScriptProvider.h"

#include "ArdoLoginData.h"
#include "ArdoScriptAccess.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

void ArdoAppScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Twap")});
    elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Twaq")});
}

ErrorCode ArdoAppScriptProvider::AccessProperty(ScriptRequest& request)
{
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

CREATE_PMINTERFACE(ArdoAppScriptProvider, kArdoAppScriptProviderImpl.Get());
