/*
 * Lets a script read and replace a page's stored data as one run of raw bytes: a get drains a page
 * stream into the return data, a set copies the script's bytes into memory and writes them to the
 * page from there, and ArdoAccessProperty chooses between the two.
 */
#include "ArdoPageScriptProvider.h"

#include "ArdoScriptAccess.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwMemXferBytes.h"
#include "TwModelIDs.h"
#include "TwPageBlackBoxXferBytes.h"

#include <utility>

void ArdoPageScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kPage, MakeScriptID("Twau")});
}

ErrorCode ArdoPageScriptProvider::AccessProperty(ScriptRequest& request)
{
    const UIDRef page = request.GetTarget().object;
    return ArdoAccessProperty(
        request,
        [&page] {
            TwPageBlackBoxXferBytes stream(page);
            return ScriptData::Stream(TwReadAll(stream));
        },
        [&page](const ScriptData& value) {
            std::vector<uint8_t> bytes;
            // A value that is not a stream is refused here, before anything is written to the
            // page.
            if (!value.GetStream(bytes))
                return kArdoScriptWrongParameter;
            TwMemXferBytes stream(std::move(bytes));
            TwWritePageDataFromStream(page, stream);
            return kSuccess;
        });
}

CREATE_PMINTERFACE(ArdoPageScriptProvider, kArdoPageScriptProviderImpl.Get());
