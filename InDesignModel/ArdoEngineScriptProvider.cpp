#include "ArdoEngineScriptProvider.h"

#include "ArdoDocFromServer.h"
#include "ArdoLog.h"
#include "ArdoScriptAccess.h"
#include "DLDocument.h"
#include "ImplementationRegistry.h"
#include "TwException.h"
#include "TwModelIDs.h"

#include <functional>

namespace {

const ScriptID kPutDocument = MakeScriptID("Tweb");
const ScriptID kDocumentPreview = MakeScriptID("Twev");

// Runs the transfer; a failure becomes the request's error: "code: text".
ErrorCode Transfer(ScriptRequest& request, const std::function<void()>& work)
{
    try {
        work();
        return kSuccess;
    } catch (const boost::exception& e) {
        const std::wstring text = std::to_wstring(TwExceptionCode(e)) + L": " + TwExceptionText(e);
        ARDO_LOG(error) << L"Engine document transfer: " << text;
        request.SetErrorString(PMString(text, PMString::kDontTranslateDuringCall));
        return kArdoScriptTargetRefuses;
    }
}

}  // namespace

void ArdoEngineScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kDocument, kPutDocument});
    elements.push_back({ScriptObjectKind::kDocument, kDocumentPreview});
}

ErrorCode ArdoEngineScriptProvider::AccessProperty(ScriptRequest& request)
{
    DLDocument document(request.GetTarget().object);
    if (!document.IsValid())
        return kArdoScriptNoTarget;
    if (request.GetProperty() == kPutDocument) {
        bool keepOpen = false;
        if (!request.IsSet())
            return kArdoScriptNotGetOrSet;
        if (!request.GetValue().GetBoolean(keepOpen))
            return ArdoScriptParameterError(request, false);
        return Transfer(request, [&] {
            ArdoDocFromServer fetcher;
            fetcher.PutDocument(document, keepOpen, true);
        });
    }
    int32_t userId = 0;
    if (request.IsSet() && !request.GetValue().GetInt32(userId))
        return ArdoScriptParameterError(request, false);
    if (!request.IsSet() && !request.IsGet())
        return kArdoScriptNotGetOrSet;
    std::wstring name;
    const ErrorCode result = Transfer(request, [&] {
        ArdoDocFromServer fetcher;
        name = fetcher.MakeDocumentPreviewToUser(document.GetDocumentId(), userId);
    });
    if (result == kSuccess && request.IsGet())
        request.SetReturnData(ScriptData::Text(PMString(name, PMString::kDontTranslateDuringCall)));
    return result;
}

CREATE_PMINTERFACE(ArdoEngineScriptProvider, kArdoEngineScriptProviderImpl.Get());
