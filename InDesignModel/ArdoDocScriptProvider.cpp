/*
 * Lets scripts read and replace a document's data blob: GetScriptElements registers the property
 * for document objects, and AccessProperty gives ArdoAccessProperty one function to read and one
 * to write, both bound to the request's target.
 */
#include "ArdoDocScriptProvider.h"

#include "ArdoScriptAccess.h"
#include "ImplementationRegistry.h"
#include "TwDocBlackBoxXferBytes.h"
#include "TwMemXferBytes.h"
#include "TwModelIDs.h"

void ArdoDocScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kDocument, MakeScriptID("Twat")});
}

ErrorCode ArdoDocScriptProvider::AccessProperty(ScriptRequest& request)
{
    const UIDRef document = request.GetTarget().object;
    return ArdoAccessProperty(
        request,
        [&document] {
            TwDocBlackBoxXferBytes blob(document, kTwDocDataKey);
            return ScriptData::Stream(TwReadAll(blob));
        },
        [&document](const ScriptData& value) {
            // A value that is not a stream is refused here, before the stored blob is touched.
            std::vector<uint8_t> bytes;
            if (!value.GetStream(bytes))
                return kArdoScriptWrongParameter;
            TwMemXferBytes stream(std::move(bytes));
            TwWriteDocBlackBoxFromStream(document, kTwDocDataKey, &stream);
            return kSuccess;
        });
}

CREATE_PMINTERFACE(ArdoDocScriptProvider, kArdoDocScriptProviderImpl.Get());
