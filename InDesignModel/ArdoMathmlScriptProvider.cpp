/*
 * Offers two properties on page items and routes each request through ArdoAccessProperty, which
 * gets one function to read the value and one to write it. Both work on a TwOxMathData made for
 * the target item.
 */
#include "ArdoMathmlScriptProvider.h"

#include "ArdoScriptAccess.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"
#include "TwOxMathData.h"

void ArdoMathmlScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kPageItem, MakeScriptID("Twar")});
    elements.push_back({ScriptObjectKind::kPageItem, MakeScriptID("Twas")});
}

ErrorCode ArdoMathmlScriptProvider::AccessProperty(ScriptRequest& request)
{
    const UIDRef item = request.GetTarget().object;
    // Whatever is not 'Twar' is handled as 'Twas' below, so a further property needs its own
    // branch here.
    if (request.GetProperty() == MakeScriptID("Twar")) {
        return ArdoAccessProperty(
            request, [&item] { return ScriptData::Boolean(TwOxMathData(item).IsMath()); },
            [&item](const ScriptData& value) {
                bool flag = false;
                int32_t number = 0;
                // A script may give a boolean or a number: true and 2 both set the flag, 0 clears
                // it, and a value of neither kind is refused.
                if (!value.GetBoolean(flag) && !value.GetInt32(number))
                    return kArdoScriptWrongParameter;
                TwOxMathData(item).SetIsMath(flag || number != 0);
                return kSuccess;
            });
    }
    return ArdoAccessProperty(
        request,
        [&item] { return ScriptData::Text(PMString(TwOxMathData(item).GetEquation().c_str())); },
        [&item](const ScriptData& value) {
            PMString text;
            if (!value.GetText(text))
                return kArdoScriptWrongParameter;
            TwOxMathData(item).SetEquation(text.GetUTF8String());
            return kSuccess;
        });
}

CREATE_PMINTERFACE(ArdoMathmlScriptProvider, kArdoMathmlScriptProviderImpl.Get());
